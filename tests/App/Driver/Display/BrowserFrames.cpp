#include "BrowserFrames.h"

#include "Store/DatabaseManager.h"
#include "Store/StoreTestSupport.h"
#include "support/RunningApp.h"
#include "support/Xdotool.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <sqlite3.h>

#include <algorithm>
#include <iostream>

namespace vl::driver {

namespace {

qreal desktopScale() {
    return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
}

// The text the app stores for a frame the desktop shows at `pixels`.
QString storedText(const QRect& pixels, qreal scale) {
    const QRectF points(QPointF(pixels.topLeft()) / scale, QSizeF(pixels.size()) / scale);
    return QStringLiteral("%1,%2,%3,%4")
        .arg(points.x(), 0, 'f', 1)
        .arg(points.y(), 0, 'f', 1)
        .arg(points.width(), 0, 'f', 1)
        .arg(points.height(), 0, 'f', 1);
}

// xdotool's --sync waits for the pointer to move: it is not asked to where the pointer is.
bool pointerTo(QPoint p) {
    const QPoint now = QCursor::pos() * desktopScale();
    if ((now - p).manhattanLength() <= 1) return true;
    return test::xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
}

// Pressed at `from`, moved by `travel` in three moves, released.
bool drag(QPoint from, QPoint travel) {
    if (!pointerTo(from) || !test::xdotool({"mousedown", "1"})) return false;
    for (const int part : {1, 2, 3})
        if (!pointerTo(from + travel * part / 3)) break;
    return test::xdotool({"mouseup", "1"});
}

// A travel in whole points (even pixels on a 2x desktop) within [low, high] (0 when none fits).
int travelWithin(int wanted, int low, int high, int scale) {
    if (low > high) return 0;
    const int within = std::clamp(wanted, low, high);
    return within / scale * scale;
}

constexpr uint8_t kB = 56, kEscape = 9;
constexpr quint16 kVirtualB = 11;
constexpr quint64 kControlOption = 0x40000 | 0x80000;

} // namespace

BrowserFrames::BrowserFrames(DesktopProbe& probe, StepPlayer& player, AppSession& app)
    : probe_(probe), player_(player), app_(app),
      seeded_(qEnvironmentVariableIntValue("VL_DRIVER_BROWSER") == 1) {
    if (!seeded_) return;
    QDir().mkpath(QFileInfo(app_.databasePath()).absolutePath());
    DatabaseManager store(app_.databasePath());
    // In a hidden panel: the launcher shows what it shows a new user, and the link opens by its hotkey.
    const qint64 panel = store.addPanel(QStringLiteral("Web"));
    store.updatePanelVisibility(panel, false);
    const QString url = QStringLiteral("http://127.0.0.1:%1/Driven").arg(pages_.port());
    qint64 id = 0;
    store.insertWebLink(url, panel, 1, QStringLiteral("Driven page"), false, false, std::nullopt,
                        [&](qint64 rowId) { id = rowId; });
    test::waitUntil([&] { return id > 0; });
    store.updateLinkKeepAlive(url, true);
    store.updateLinkWindowState(url, QStringLiteral("100.0,80.0,600.0,400.0")); // on a 2x screen too
    store.setLinkShortcut(url, id, kVirtualB, kControlOption, LinkType::web);
    test::settle(store);
}

std::optional<OurWindow> BrowserFrames::browserWindow(qreal scale) {
    const QStringList stored = storedFrames();
    for (const auto& w : probe_.targets())
        if (!w.popup && stored.contains(storedText(w.rect, scale))) return w;
    return std::nullopt;
}

QStringList BrowserFrames::storedFrames() {
    QStringList frames;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(app_.databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT window_state FROM links WHERE window_state IS NOT NULL", -1,
                               &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                frames << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return frames;
}

QRect BrowserFrames::monitorAt(QPoint p) {
    for (const QRect& monitor : probe_.monitors())
        if (monitor.contains(p)) return monitor;
    return probe_.screen();
}

QRect BrowserFrames::frameOnceAt(uint32_t window, const QRect& expected) {
    QRect now;
    test::spinUntil(
        [&] {
            for (const auto& w : probe_.windows())
                if (w.id == window) now = w.rect;
            return now == expected;
        },
        3000);
    return now;
}

QStringList BrowserFrames::play(const Step& step) {
    const qreal scale = desktopScale();
    const int whole = qRound(scale);
    std::optional<OurWindow> browser = browserWindow(scale);
    if (!browser && seeded_) {
        player_.pressKey(kB, Ctrl | Alt);
        test::spinUntil([&] { return (browser = browserWindow(scale)).has_value(); }, 5000);
    }
    if (!browser) { // none open (or the hotkey went to a window that holds the keyboard)
        std::cout << "  no browser window to drag" << std::endl;
        return {};
    }
    // A menu left open holds the pointer: a press would only close it. A person closes it first.
    for (int i = 0; i < 3 && probe_.grabs().pointer; ++i) {
        player_.pressKey(kEscape);
        test::spinUntil([&] { return !probe_.grabs().pointer; }, 1000);
    }
    QStringList faults;
    const QRect screen = probe_.screen();
    const QRect start = browser->rect;

    // By its top bar, from the middle of it (between the button groups); kept on the screen.
    const QPoint travel(
        travelWithin(step.dx, screen.left() - start.left(), screen.right() - start.right(), whole),
        travelWithin(step.dy, screen.top() - start.top(), screen.bottom() - start.bottom(), whole));
    drag(QPoint(start.center().x(), start.top() + qRound(21 * scale)), travel);
    const QRect moved = start.translated(travel);
    if (const QRect now = frameOnceAt(browser->id, moved); now != moved)
        faults << QStringLiteral(
                      "a drag of the browser window's bar by %1,%2 left it at %3,%4 %5x%6, not at %7,%8")
                      .arg(travel.x())
                      .arg(travel.y())
                      .arg(now.x())
                      .arg(now.y())
                      .arg(now.width())
                      .arg(now.height())
                      .arg(moved.x())
                      .arg(moved.y());

    // By its grip (on its ridges, 15 points in from the corner); no smaller than 400×300 points,
    // the corner kept on the monitor under the window's top-left corner, where the grip holds it:
    // once the pointer moves, a window that reaches past that monitor is pulled back to its edge.
    const QSize smallest = QSize(400, 300) * scale;
    const QRect monitor = monitorAt(moved.topLeft());
    const QPoint growth(
        travelWithin(step.x2, smallest.width() - moved.width(), monitor.right() - moved.right(), whole),
        travelWithin(step.y2, smallest.height() - moved.height(), monitor.bottom() - moved.bottom(), whole));
    drag(moved.topLeft() + QPoint(moved.width(), moved.height()) - QPoint(15, 15) * scale, growth);
    const auto side = [](int size, int by, int least, int most) {
        return std::clamp(size + by, least, std::max(least, most));
    };
    const QRect resized =
        growth.isNull() ? moved
                        : QRect(moved.topLeft(), QSize(side(moved.width(), growth.x(), smallest.width(),
                                                            monitor.right() + 1 - moved.left()),
                                                       side(moved.height(), growth.y(), smallest.height(),
                                                            monitor.bottom() + 1 - moved.top())));
    const QRect shown = frameOnceAt(browser->id, resized);
    if (shown != resized)
        faults << QStringLiteral(
                      "a drag of the browser window's grip by %1,%2 made it %3x%4 at %5,%6, not %7x%8")
                      .arg(growth.x())
                      .arg(growth.y())
                      .arg(shown.width())
                      .arg(shown.height())
                      .arg(shown.x())
                      .arg(shown.y())
                      .arg(resized.width())
                      .arg(resized.height());

    // What is stored is what is shown, once the app has written it (half a second after the last move).
    const QString expected = storedText(shown, scale);
    if (!test::spinUntil([&] { return storedFrames().contains(expected); }, 5000))
        faults << QStringLiteral("the browser window shows at %1 points; its link stores %2")
                      .arg(expected, storedFrames().join(QLatin1String(" / ")));
    std::cout << "  browser window dragged to " << expected.toStdString() << " points"
              << (faults.isEmpty() ? "" : ": FAULT") << std::endl;
    return faults;
}

} // namespace vl::driver
