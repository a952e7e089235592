// Launcher window timings: from the toggle to the window's first paint with 20 panels and 1,000
// links, and with 500 panels and 10,000 links, and 300 applications (median and p95 over the
// runs, the first toggle, which builds the window, and the process's resident memory before the
// first toggle and after the runs), a character typed into a freshly
// opened search over 10,000 links and 300 applications while the model publishes (after the
// search has painted, and ahead of its first paint), and entering
// panel editing; and the first show after a start, with link targets and a background picture
// still to be read.
#include "Base/SettingsStore.h"
#include "Components/Compositor.h"
#include "Input/InputEventManager.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LaunchManager.h"
#include "Launcher/Data/LauncherBackground.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/LauncherBenchStore.h"
#include "Launcher/Window/LauncherSearchView.h"
#include "Launcher/Window/LauncherView.h"
#include "Launcher/Window/LauncherWin.h"
#include "Launcher/Window/SearchFieldState.h"
#include "Launcher/Window/SearchInputView.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/XConnection.h"
#include "Store/DatabaseManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace vl;

namespace {

constexpr int kApps = 300;

// A store of `links` links over `panels` panels and 300 installed applications, loaded into a
// model with its apps list.
struct World {
    QTemporaryDir dir{QDir::currentPath() + "/launcher-window-bench-XXXXXX"};
    QString dataDir = dir.filePath("data");
    QString dbPath = dir.filePath("Bench.db");
    QStringList apps;
    std::unique_ptr<DatabaseManager> store;
    std::unique_ptr<LaunchManager> launch;
    std::unique_ptr<DataManager> model;

    World(int panels, int links) {
        SettingsStore::useFile(dir.filePath("defaults.json"));
        registerLauncherDefaults(SettingsStore::shared());
        SettingsStore::shared().setValue("launcherSearchScope", int(SearchScope::all));
        apps = bench::writeBenchApps(dataDir, kApps);
        {
            bench::BulkRows rows(dbPath);
            const auto run = [&rows](const QString& sql) { rows.run(sql); };
            rows.addPanels(panels);
            for (int l = 0; l < links; ++l) {
                const int kind = l % 3; // application, folder, file
                const QString path = kind == 0   ? apps[l % kApps] + QString("#%1").arg(l)
                                     : kind == 1 ? dir.filePath(QString("folders/Folder %1").arg(l))
                                                 : dir.filePath(QString("files/Document %1.txt").arg(l));
                run(QString("INSERT INTO links (path, panel_id, order_index, link_type) VALUES ('%1', %2, "
                            "%3, %4)")
                        .arg(path)
                        .arg(l % panels + 1)
                        .arg(l / panels)
                        .arg(kind));
            }
        }
        store = std::make_unique<DatabaseManager>(dbPath);
        launch = bench::benchLaunch(dataDir);
        model = std::make_unique<DataManager>(*store, *launch);
        bool done = false;
        model->loadData([&] { done = true; });
        spin([&] { return done; });
        bool merged = false;
        model->updateAppsList(launch->applicationPaths(), [&] { merged = true; });
        spin([&] { return merged; });
        model->waitForWorkers();
        QCoreApplication::sendPostedEvents();
    }

    static void spin(const std::function<bool()>& done) {
        while (!done()) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QThread::usleep(100);
        }
    }
};

// The desktop the benchmarks run on: the X server's, else none.
Desktop& desktop() {
    static Desktop desktop = x11::makeDesktop();
    return desktop;
}

// The screens of the desktop the benchmark runs on (a simulated 1920 x 1080 one without a display).
void useDesktopScreens() {
    const Desktop& desktop = ::desktop();
    if (desktop.windows) {
        WindowSystem::setShared(desktop.windows);
        // As the app does: whether the window can be see-through decides how it is made and drawn.
        Compositor::setProbe(desktop.compositorRunning);
        return;
    }
    auto sim = std::make_shared<sim::SimDesktop>();
    sim->addScreen({0, 0, 1920, 1080}, {0, 0, 1920, 1080});
    sim->setPointer({960, 540});
    WindowSystem::setShared(sim);
}

void closeLauncher() {
    LauncherWin::shared().close();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

double percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    const auto index =
        std::size_t(std::min<double>(double(samples.size() - 1), p * double(samples.size() - 1) + 0.5));
    return samples[index];
}

// One round's time since `start`: the iteration's time and a sample.
void recordSample(benchmark::State& state, std::vector<double>& samples,
                  std::chrono::steady_clock::time_point start) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(ms / 1000.0);
    samples.push_back(ms);
}

// The median and 95th percentile of the samples, as the benchmark's figures.
void reportFigures(benchmark::State& state, const std::vector<double>& samples) {
    state.counters["median_ms"] = percentile(samples, 0.5);
    state.counters["p95_ms"] = percentile(samples, 0.95);
}

// Runs the event loop for `ms` milliseconds: worker results and the model's publishes land.
void idleFor(double ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
}

// Toggles the launcher and times it until its first paint: the round's time, and one sample.
void timeToggleToFirstPaint(LauncherWin& win, const bool& painted, benchmark::State& state,
                            std::vector<double>& samples) {
    const auto start = std::chrono::steady_clock::now();
    win.toggle(LauncherMode::launcher, false);
    World::spin([&] { return painted; });
    recordSample(state, samples, start);
}

// Resident memory of this process in MB (the model, the store and the window: what the app holds
// for the launcher, besides its other tools).
double residentMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Arguments: panels and links (with 300 applications).
void BM_ToggleToFirstPaint(benchmark::State& state) {
    useDesktopScreens();
    World world(int(state.range(0)), int(state.range(1)));
    const double modelMB = residentMB();
    auto& win = LauncherWin::shared();
    win.useModel(world.model.get(), world.store.get());
    bool painted = false;
    QObject context; // the connection ends with this benchmark
    QObject::connect(&win, &LauncherWin::firstPainted, &context, [&] { painted = true; });
    std::vector<double> samples;
    for (auto _ : state) {
        painted = false;
        timeToggleToFirstPaint(win, painted, state, samples);
        state.PauseTiming();
        // Hidden the way a user hides it (the window is kept for the next toggle), and past the
        // 0.2 s in which a reopen after a hide is ignored.
        World::spin([&] { return win.isShown(); });
        win.toggle(LauncherMode::launcher, false);
        World::spin([&] { return !win.isShown() && !win.isHiding(); });
        idleFor(50);
        state.ResumeTiming();
    }
    reportFigures(state, samples);
    state.counters["rss_MB"] = residentMB();
    state.counters["rss_before_window_MB"] = modelMB;
    state.counters["first_ms"] = samples.front();
    closeLauncher();
    win.useModel(nullptr, nullptr);
}
BENCHMARK(BM_ToggleToFirstPaint)
    ->Args({20, 1000})
    ->Args({500, 10000})
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

// Where the launcher window of the benchmark above stands once shown: 20 panels, 1,000 links.
QRect shownLauncherFrame() {
    static QRect frame;
    if (frame.isValid()) return frame;
    World world(20, 1000);
    auto& win = LauncherWin::shared();
    win.useModel(world.model.get(), world.store.get());
    win.show(LauncherMode::launcher, false);
    World::spin([&] { return win.isShown() && win.window(); });
    idleFor(300); // placed and sized
    frame = win.window()->geometry();
    closeLauncher();
    win.useModel(nullptr, nullptr);
    return frame;
}

// For reading the number above: the same toggle-to-first-paint of an empty borderless window
// where the launcher window stands and as large (with 20 panels it fills the screen). `kept`:
// one window hidden and shown again, as the launcher keeps its window between showings; else a
// new window made and destroyed in every round, which adds making the window and its
// screen-sized buffer: mostly this process's own work on new memory (page faults and filling
// it), which the launcher no longer pays and which is slow on a busy virtual machine.
void timeEmptyWindowFirstPaint(benchmark::State& state, bool kept) {
    useDesktopScreens();
    class Surface final : public QWidget {
    public:
        Surface() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {}
        bool painted = false;

    protected:
        void paintEvent(QPaintEvent*) override { painted = true; }
    };
    const QRect frame = shownLauncherFrame();
    std::unique_ptr<Surface> surface;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!surface) {
            surface = std::make_unique<Surface>();
            surface->setGeometry(frame);
        }
        surface->painted = false;
        surface->show();
        World::spin([&] { return surface->painted; });
        recordSample(state, samples, start);
        state.PauseTiming();
        if (kept) {
            surface->hide();
            idleFor(50); // as the launcher rests between its rounds
        } else {
            surface.reset();
            QCoreApplication::processEvents();
        }
        state.ResumeTiming();
    }
    reportFigures(state, samples);
}

void BM_EmptyWindowFirstPaint(benchmark::State& state) {
    timeEmptyWindowFirstPaint(state, false);
}
BENCHMARK(BM_EmptyWindowFirstPaint)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_KeptEmptyWindowFirstPaint(benchmark::State& state) {
    timeEmptyWindowFirstPaint(state, true);
}
BENCHMARK(BM_KeptEmptyWindowFirstPaint)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// Waits for the next paint of `widget` (with the events of the turn processed around it).
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override {
        if (widget_) widget_->removeEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) painted = true;
        return false;
    }

private:
    QPointer<QWidget> widget_;
};

// Notes the first paint in a search view's window once the view holds the results of `query`.
// Qt paints all of a window's changes of one turn in one frame, so that frame shows the refilled
// grid (or the not-found text) with the typed text: the frame the user sees. The frame is handed
// to the window system before the loop delivers anything else, so the first event after its
// paints ends it: work the loop does after it (another publish of the model) is not the key's.
class ResultPaintWatch final : public QObject {
public:
    explicit ResultPaintWatch(LauncherSearchView* view) : view_(view) { qApp->installEventFilter(this); }
    ~ResultPaintWatch() override { qApp->removeEventFilter(this); }
    QString query;
    bool painted = false;
    // When the frame was handed over, once an event came after it.
    std::optional<std::chrono::steady_clock::time_point> framed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool inWindow = widget && view_ && widget->window() == view_->window();
        if (painted) {
            if (!framed && !(inWindow && event->type() == QEvent::Paint))
                framed = std::chrono::steady_clock::now();
            return false;
        }
        if (event->type() == QEvent::Paint && inWindow && view_->shownQuery() == query) painted = true;
        return false;
    }

private:
    QPointer<LauncherSearchView> view_;
};

// A user's keyboard: keys pressed through XTest on a connection of its own, so they come from the X
// server to the window that has the keyboard, as a user's do. Without a display, none.
class Keyboard {
public:
    Keyboard() {
        if (!desktop().windows) return;
        x_ = x11::XConnection::open();
        if (x_) symbols_ = xcb_key_symbols_alloc(x_->get());
    }
    ~Keyboard() {
        if (symbols_) xcb_key_symbols_free(symbols_);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    bool real() const { return symbols_ != nullptr; }
    // The key that types `c` (a lower-case letter or a digit: their key symbols are their codes).
    void press(QChar c, bool down) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, xcb_keysym_t(c.unicode()));
        if (!codes) return;
        xcb_test_fake_input(x_->get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        std::free(codes);
        x_->flush();
    }

private:
    std::unique_ptr<x11::XConnection> x_;
    xcb_key_symbols_t* symbols_ = nullptr;
};

// The typing benchmarks' desktop: 10,000 links over 50 panels and 300 applications, in a
// launcher kept between rounds. On a display the app's keyboard tap runs too, as it does in the
// app: every key also goes to the launcher's global key handling.
struct TypingRig {
    bool screens = (useDesktopScreens(), true); // before the model, as the benchmarks above
    World world{50, 10000};
    LauncherWin& win = LauncherWin::shared();
    Keyboard keyboard;
    bool painted = false;
    QObject context; // the connection ends with the rig

    TypingRig() {
        if (keyboard.real()) InputEventManager::shared().setSource(desktop().input);
        win.useModel(world.model.get(), world.store.get());
        QObject::connect(&win, &LauncherWin::firstPainted, &context, [this] { painted = true; });
    }
    ~TypingRig() {
        closeLauncher();
        win.useModel(nullptr, nullptr);
        InputEventManager::shared().setSource(nullptr);
    }
    // Whether the search box has the keyboard: on a display, the window has the X input focus and
    // the box Qt's focus (the window activates itself as it shows; waited for up to 5 s).
    bool searchHasKeyboard(LauncherSearchView* view) {
        if (!keyboard.real()) return true;
        const auto has = [view] { return view->window()->isActiveWindow() && view->searchBox()->hasFocus(); };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        World::spin([&] { return has() || std::chrono::steady_clock::now() > until; });
        return has();
    }
    // Opens the search fresh; the show rescans the installed applications and loads missing
    // icons, so the model publishes while the user types.
    LauncherSearchView* open() {
        painted = false;
        win.show(LauncherMode::search, false);
        World::spin([&] { return win.isShown() && win.rootView() && win.rootView()->searchView(); });
        return win.rootView()->searchView();
    }
    void close() {
        win.hide(false);
        World::spin([&] { return !win.isShown() && !win.isHiding(); });
        idleFor(20);
        // On a display, until Qt has seen the window lose the keyboard: shown again sooner, it
        // takes the X focus back while Qt still counts it as focused, and never becomes active.
        if (keyboard.real()) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            World::spin(
                [&] { return !QGuiApplication::focusWindow() || std::chrono::steady_clock::now() > until; });
        }
    }
};

// The time from pressing a key (behind whatever the event queue holds) until the window has painted
// the new query's results, and until the view first held them.
struct KeyTiming {
    double painted_ms = -1;
    double held_ms = -1;
};

// Presses `key` (through the X server with a `keyboard`, else posted to the search box) and waits
// for its results to be painted; the key goes up after that.
KeyTiming typeKey(Keyboard* keyboard, LauncherSearchView* view, const QString& before, QChar key) {
    QPointer<LauncherSearchView> guarded(view);
    ResultPaintWatch watch(view);
    watch.query = before + key;
    KeyTiming timing;
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    if (keyboard)
        keyboard->press(key, true);
    else
        QCoreApplication::postEvent(view->searchBox(),
                                    new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, key));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5); // a key lost fails
    World::spin([&] {
        if (!guarded || std::chrono::steady_clock::now() > until) return true;
        if (timing.held_ms < 0 && guarded->shownQuery() == watch.query) timing.held_ms = since();
        return watch.painted;
    });
    if (guarded && watch.painted)
        timing.painted_ms =
            watch.framed ? std::chrono::duration<double, std::milli>(*watch.framed - start).count() : since();
    if (keyboard) keyboard->press(key, false);
    return timing;
}

const char* const kTypedWords[] = {"doc", "fol", "app", "123", "ent"};

// A user opening the search and typing: the search is opened fresh in every round and, once its
// window has painted, the window system has taken that frame and the window has the keyboard (the
// user sees the search), three characters are typed 40 ms apart, with the events of those 40 ms
// processed (the rescan's and icon batches' publishes land between and behind the keys). On a
// display each key is pressed through the X server (XTest), which sends it to the launcher window
// as a user's key, and the app's keyboard tap sees it too; without one the key is posted to the
// search box. A sample runs from pressing the key until the window has painted the frame that
// shows the new query's results in the grid (or the not-found text) and handed it to the window
// system, the frame the user sees; the production matcher and grid do the work. median_ms and p95_ms are
// these samples; held_median_ms and held_p95_ms end earlier, at the end of the event-loop pass in which the
// view first holds the results (in most samples the same pass paints them). 10,000 links over 50 panels and
// 300 applications. Holds Qt's wait for the X server before it paints over a frame the server may still be
// reading. Leaves out the keyboard's own delay, and the X server's and a compositor's work after Qt has
// handed the frame over.
void BM_SearchTypedCharacter(benchmark::State& state) {
    TypingRig rig;
    std::vector<double> samples, held;
    int round = 0;
    for (auto _ : state) {
        LauncherSearchView* view = rig.open();
        World::spin([&] { return rig.painted; });
        // Seen: the window system has taken the search's first frame (one round trip).
        QGuiApplication::sync();
        if (!rig.searchHasKeyboard(view)) {
            state.SkipWithError("the search box never had the keyboard");
            break;
        }
        const QString word = QString::fromLatin1(kTypedWords[round++ % 5]);
        double slowest = 0;
        for (int c = 0; c < word.size(); ++c) {
            const KeyTiming timing =
                typeKey(rig.keyboard.real() ? &rig.keyboard : nullptr, view, word.left(c), word[c]);
            if (timing.painted_ms < 0) {
                state.SkipWithError(
                    "the key's results were not painted (the view went away or the key was lost)");
                break;
            }
            samples.push_back(timing.painted_ms);
            held.push_back(timing.held_ms);
            slowest = std::max(slowest, timing.painted_ms);
            idleFor(40);
        }
        state.SetIterationTime(std::max(slowest, 0.001) / 1000.0);
        rig.close();
    }
    reportFigures(state, samples);
    state.counters["held_median_ms"] = percentile(held, 0.5);
    state.counters["held_p95_ms"] = percentile(held, 0.95);
}
BENCHMARK(BM_SearchTypedCharacter)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// A key typed ahead of the search's first paint: the search is opened fresh in every round, and
// one character is posted to the search box as soon as the launcher counts as shown, before its
// window has mapped and painted (the X server would not yet send it a key). A sample runs until
// the window has painted that character's results, so it holds the map, the window system's
// expose and the window's whole first paint. Same model as above; leaves out the window system's
// key delivery, and the same as above after the frame.
void BM_SearchTypeaheadCharacter(benchmark::State& state) {
    TypingRig rig;
    std::vector<double> samples;
    int round = 0;
    for (auto _ : state) {
        LauncherSearchView* view = rig.open();
        const QString word = QString::fromLatin1(kTypedWords[round++ % 5]);
        const KeyTiming timing = typeKey(nullptr, view, QString(), word[0]);
        if (timing.painted_ms < 0) {
            state.SkipWithError("the search view went away while typing");
            break;
        }
        samples.push_back(timing.painted_ms);
        state.SetIterationTime(std::max(timing.painted_ms, 0.001) / 1000.0);
        idleFor(40);
        rig.close();
    }
    reportFigures(state, samples);
}
BENCHMARK(BM_SearchTypeaheadCharacter)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Entering panel editing from the shown launcher (the editing button) until the window paints
// with the apps column and the hidden panels: 20 panels, 1,000 links, 300 applications. Leaving
// editing again is not timed.
void BM_EnterPanelEditing(benchmark::State& state) {
    useDesktopScreens();
    World world(20, 1000);
    auto& win = LauncherWin::shared();
    win.useModel(world.model.get(), world.store.get());
    win.show(LauncherMode::launcher, false);
    World::spin([&] { return win.isShown(); });
    idleFor(100);
    std::vector<double> samples;
    for (auto _ : state) {
        PaintWatch watch(win.rootView());
        const auto start = std::chrono::steady_clock::now();
        world.model->setLauncherMode(LauncherMode::settings);
        World::spin([&] { return watch.painted; });
        recordSample(state, samples, start);
        state.PauseTiming();
        idleFor(150);
        world.model->setLauncherMode(LauncherMode::launcher);
        idleFor(150);
        state.ResumeTiming();
    }
    reportFigures(state, samples);
    closeLauncher();
    win.useModel(nullptr, nullptr);
}
BENCHMARK(BM_EnterPanelEditing)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The first show after the program starts: the window and all its views are built anew in every
// round (the kept window is closed between rounds), the 333 file links' files and 333 folders
// exist, and a 3,840 x 2,160 background picture is stored and not read yet. Timed from the
// toggle to the window's first paint, 20 panels, 1,000 links, 300 applications. The picture and
// the link targets may still be on their way then: what this times is how long the user waits
// for the window. Leaves out the program's start itself.
void BM_FirstShowToFirstPaint(benchmark::State& state) {
    useDesktopScreens();
    World world(20, 1000);
    for (const LinkData& link : world.model->linkData()) {
        if (link.linkType == LinkType::folder) QDir().mkpath(link.path);
        if (link.linkType != LinkType::file) continue;
        QDir().mkpath(QFileInfo(link.path).absolutePath());
        QFile file(link.path);
        if (file.open(QIODevice::WriteOnly)) file.write("text");
    }
    const QString picture = world.dir.filePath("background.png");
    {
        QImage image(3840, 2160, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7 + y) & 0xff, (y * 3) & 0xff, (x ^ y) & 0xff));
        image.save(picture, "PNG");
    }
    auto& win = LauncherWin::shared();
    win.useModel(world.model.get(), world.store.get());
    bool painted = false;
    QObject context; // the connection ends with this benchmark
    QObject::connect(&win, &LauncherWin::firstPainted, &context, [&] { painted = true; });
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        closeLauncher();
        // A stored picture nobody has read yet, as after a start.
        removeLauncherBackgroundImage();
        QDir().mkpath(QFileInfo(launcherBackgroundImagePath()).absolutePath());
        QFile::copy(picture, launcherBackgroundImagePath());
        idleFor(50);
        painted = false;
        state.ResumeTiming();
        timeToggleToFirstPaint(win, painted, state, samples);
        state.PauseTiming();
        World::spin([&] { return win.isShown(); });
        idleFor(300); // the picture and the link targets land before the window goes
        state.ResumeTiming();
    }
    reportFigures(state, samples);
    closeLauncher();
    removeLauncherBackgroundImage();
    win.useModel(nullptr, nullptr);
}
BENCHMARK(BM_FirstShowToFirstPaint)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
