// Store timings: loading a full file, single writes, a 1,000-link reorder, and the
// journal mode / synchronous choice measured on the same operations.
#include "Store/DatabaseManager.h"
#include "Store/SnapshotJson.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

using namespace vl;

namespace {

constexpr int kLinks = 10000;
constexpr int kPanels = 200;
constexpr int kSpaces = 100;

// Waits for the store in two steps: the empty job comes back once the queue has run what was put
// there before it, then the events posted to this thread are delivered, which publishes the loaded
// lists. Call it on the main thread; in the other order the lists could still be the old ones.
void settle(DatabaseManager& store) {
    store.onQueue([] {});
    QCoreApplication::sendPostedEvents();
}

// A database file holding 200 panels, 10,000 links and 100 snapshots, written once.
const QString& populatedFile() {
    // Declared before the path, whose initializer uses it, and static so that the file lasts until
    // the program exits. It lies under the current directory, so the timings depend on that
    // filesystem.
    static QTemporaryDir dir(QDir::currentPath() + "/store-bench-XXXXXX");
    static const QString path = [] {
        const QString file = dir.filePath("Bench.db");
        { DatabaseManager create(file); }
        sqlite3* db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        // One transaction for all 10,300 rows; without it each insert would be a commit of its
        // own.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        auto run = [&](const QString& sql) {
            sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        };
        // Panels 1 to 50 are top level and the other 150 are sub-panels of them: panel 51 gets
        // parent 2, panel 100 parent 1. This counts on a fresh table numbering its rows from 1 in
        // insertion order.
        for (int p = 1; p <= kPanels; ++p)
            run(QString("INSERT INTO panels (name, is_sub, parent_id, order_index) VALUES ('Panel %1', %2, "
                        "%3, %1)")
                    .arg(p)
                    .arg(p > 50 ? 1 : 0)
                    .arg(p > 50 ? QString::number(p % 50 + 1) : "NULL"));
        // Links are dealt to the panels in turn, 50 to each, and every third has a title. Link 405
        // goes to panel 6 at order 2 with type 1 and the title 'Title 405'.
        for (int l = 0; l < kLinks; ++l)
            run(QString("INSERT INTO links (path, panel_id, order_index, link_type, title) VALUES "
                        "('/usr/share/applications/app-%1.desktop', %2, %3, %4, %5)")
                    .arg(l)
                    .arg(l % kPanels + 1)
                    .arg(l / kPanels)
                    .arg(l % 4)
                    .arg(l % 3 == 0 ? QString("'Title %1'").arg(l) : "NULL"));
        QList<ScreenInfo> screens{{0, QRectF(0, 0, 2560, 1440), true},
                                  {1, QRectF(2560, 0, 1920, 1080), false}};
        QList<WindowSnapshot> windows;
        for (int w = 0; w < 8; ++w)
            windows.append({QString("org.example.App%1").arg(w),
                            "App",
                            QRectF(10 * w, 20, 800, 600),
                            w % 2,
                            false,
                            QString("Window %1").arg(w),
                            {"/home/u/doc.txt"}});
        // Encoded once, so all snapshots hold the same two texts. They are pasted between single
        // quotes below, so the sample names must contain no apostrophe.
        const QString screensText = QString::fromUtf8(*SnapshotJson::encodeScreens(screens));
        const QString windowsText = QString::fromUtf8(*SnapshotJson::encodeWindows(windows));
        for (int s = 0; s < kSpaces; ++s)
            run(QString("INSERT INTO spaces (name, order_index, focus, version, screens, windows) VALUES "
                        "('Space %1', %1, 1, 2, '%2', '%3')")
                    .arg(s)
                    .arg(screensText, windowsText));
        // Has to come before the close, which would roll back an open transaction and leave the
        // tables empty.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return file;
    }();
    return path;
}

// The position in this list is the benchmark argument, 0 to 3; the names in modeName and the
// DenseRange calls must follow any change to it.
const DatabaseOptions kModes[] = {
    {JournalMode::wal, SyncMode::normal},
    {JournalMode::wal, SyncMode::full},
    {JournalMode::rollback, SyncMode::full}, // SQLite's own default
    {JournalMode::rollback, SyncMode::normal},
};

const char* modeName(int index) {
    static const char* names[] = {"WAL+NORMAL", "WAL+FULL", "DELETE+FULL", "DELETE+NORMAL"};
    return names[index];
}

// A store on a copy of the populated file in the given journal mode.
std::unique_ptr<DatabaseManager> storeInMode(int mode, QTemporaryDir& dir) {
    const QString file = dir.filePath("Copy.db");
    // QFile::copy does not overwrite an existing file.
    QFile::remove(file);
    QFile::copy(populatedFile(), file);
    auto store = std::make_unique<DatabaseManager>(file, kModes[mode]);
    // Lets the load begun by opening finish here, outside the timed loop.
    settle(*store);
    return store;
}

} // namespace

// Open (check, create, migrate) and load everything until the lists are published.
static void BM_OpenAndLoad(benchmark::State& state) {
    // Fetched before the loop so that filling the file is not timed. The store's destructor, at
    // the end of each pass, is.
    const QString file = populatedFile();
    for (auto _ : state) {
        DatabaseManager store(file);
        settle(store);
        if (store.links().size() != kLinks || store.panels().size() != kPanels ||
            store.spaces().size() != kSpaces)
            state.SkipWithError("bad fixture");
    }
}
BENCHMARK(BM_OpenAndLoad)->Unit(benchmark::kMillisecond);

// The reloads on a warm, open file, until the main thread has the new lists:
// all three, then panels, links and snapshots alone.
static void BM_Reload(benchmark::State& state) {
    DatabaseManager store(populatedFile());
    settle(store);
    // 0 runs all three loads, 1 to 3 just one of them; the labels below stand in the same order.
    const auto which = state.range(0);
    for (auto _ : state) {
        if (which == 0 || which == 1) store.loadPanels();
        if (which == 0 || which == 2) store.loadLinks();
        if (which == 0 || which == 3) store.loadSpaces();
        settle(store);
    }
    static const char* labels[] = {"all", "panels", "links", "spaces"};
    state.SetLabel(labels[which]);
}
BENCHMARK(BM_Reload)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One waiting write (order, then visibility) by path, committed.
static void BM_LinkWrite(benchmark::State& state) {
    QTemporaryDir dir(QDir::currentPath() + "/store-bench-XXXXXX");
    auto store = storeInMode(static_cast<int>(state.range(0)), dir);
    int i = 0;
    for (auto _ : state) {
        const QString path = QString("/usr/share/applications/app-%1.desktop").arg(i % kLinks);
        // The panel is the one the link already has, because 10,000 is a multiple of 200: at i =
        // 10,405 the link is 405 and the panel 6, as in the file. Only the order index moves.
        store->updateLinkOrder(path, i % kPanels + 1, i);
        store->updateLinkVisibility(path, i % 2 == 0);
        ++i;
    }
    state.SetLabel(modeName(static_cast<int>(state.range(0))));
    // Two writes per iteration, shown as time per write instead of writes per second: 1,000
    // iterations in 0.5 s are 4,000 writes a second, inverted to 0.00025 s.
    state.counters["writes"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LinkWrite)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// One queued write (pinned) measured until the queue has run it.
static void BM_QueuedLinkWrite(benchmark::State& state) {
    QTemporaryDir dir(QDir::currentPath() + "/store-bench-XXXXXX");
    auto store = storeInMode(static_cast<int>(state.range(0)), dir);
    int i = 0;
    for (auto _ : state) {
        // The zoom runs through 1.0 to 1.4 in steps of 0.1, so i = 7 writes 1.2.
        store->updateLinkZoom(QString("/usr/share/applications/app-%1.desktop").arg(i % kLinks),
                              1.0 + (i % 5) / 10.0);
        // The empty job returns after the write queued ahead of it, which brings that write into
        // the measured time.
        store->onQueue([] {});
        ++i;
    }
    state.SetLabel(modeName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_QueuedLinkWrite)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Reordering 1,000 links of the file in one transaction.
static void BM_Reorder1000Links(benchmark::State& state) {
    QTemporaryDir dir(QDir::currentPath() + "/store-bench-XXXXXX");
    auto store = storeInMode(static_cast<int>(state.range(0)), dir);
    QList<LinkOrderChange> changes;
    // Paths and panels are built once, outside the timing; the panels match the file, so links
    // stay where they are. The order index of 0 is replaced in each round.
    for (int l = 0; l < 1000; ++l)
        changes.append({QString("/usr/share/applications/app-%1.desktop").arg(l), l % kPanels + 1, 0});
    int round = 0;
    // The indexes rotate by one place per round, so each link gets a value other than its last:
    // link 999 has 999 in the first round and 0 in the second.
    for (auto _ : state) {
        for (int n = 0; n < changes.size(); ++n)
            changes[n].orderIndex = (n + round) % changes.size();
        store->updateLinkOrders(changes);
        ++round;
    }
    state.SetLabel(modeName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Reorder1000Links)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Adding a web link with its icon (two statements, one transaction) until its completion.
static void BM_InsertWebLink(benchmark::State& state) {
    QTemporaryDir dir(QDir::currentPath() + "/store-bench-XXXXXX");
    auto store = storeInMode(static_cast<int>(state.range(0)), dir);
    const QByteArray icon(4096, 'i');
    int i = 0;
    for (auto _ : state) {
        // The counter gives each iteration an address of its own, so no insert meets a link added
        // earlier in the run.
        store->insertWebLink(QString("https://site%1.test").arg(i++), 1, 0, "Site", false, false, icon);
        store->onQueue([] {});
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(); // the follow-up reload is not part of the write
        state.ResumeTiming();
    }
    state.SetLabel(modeName(static_cast<int>(state.range(0))));
}
// The fixed count limits the growth of the table, from 10,000 links to 10,050, so late inserts
// meet nearly the same file as early ones.
BENCHMARK(BM_InsertWebLink)->DenseRange(0, 3)->Iterations(50)->Unit(benchmark::kMillisecond);

// The links query stepped through without building records: SQLite's share of a reload.
static void BM_StepLinksQueryOnly(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(populatedFile().toUtf8().constData(), &db);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // Prepared and finalized in each iteration, so compiling the statement is part of the
        // measured time.
        sqlite3_prepare_v2(db,
                           "SELECT id, path, panel_id, order_index, link_type, title, window_state, "
                           "keep_alive, is_mobile_mode, "
                           "show_in_menubar, is_pinned, use_proxy, zoom, is_visible FROM links ORDER BY "
                           "panel_id, order_index",
                           -1, &stmt, nullptr);
        qint64 sum = 0;
        // Column 1 is the path, counting from 0. Asking for its length reads the value without
        // making a QString of it, and the sum gives the loop a result to keep.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            sum += sqlite3_column_bytes(stmt, 1);
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_StepLinksQueryOnly)->Unit(benchmark::kMillisecond);
