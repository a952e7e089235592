// Drops, adds, moves and reorders while the store's queue is busy: the model shows each at once,
// the writes run later in the order made, and a refused one leaves the model as stored.
#include "LauncherDataFixture.h"

#include "Base/Localization.h"
#include "Store/DatabaseManager.h"

#include <QFileInfo>

using namespace vl;
using namespace vl::test;

namespace {

class QueuedWrites : public LauncherDataFixture {
protected:
    // Two new panels, "Work" with folder links A, B, C (order 1, 2, 3) and "Other" with M, in
    // a folder of their own, and the model loaded; `round` keeps cases apart.
    void arrange(int round) {
        prefix = QString("round%1/").arg(round);
        panel = addPanel("Work " + prefix);
        other = addPanel("Other " + prefix);
        int order = 1;
        for (const char* name : {"A", "B", "C"})
            store->insertFolderLink(makeFolder(prefix + name), panel, order++);
        store->insertFolderLink(makeFolder(prefix + "M"), other, 1);
        settle(*store);
        loadModel();
        notices.clear();
    }

    QString path(const QString& name) { return dir.filePath("files/" + prefix + name); }
    static QString label(const QString& path) { return QFileInfo(path).completeBaseName(); }

    // The panel's links by name, in the model's order.
    QStringList shown(qint64 panelId) {
        QStringList names;
        for (const LinkData& link : model->linksInPanel(panelId))
            names << label(link.path);
        return names;
    }
    // The same from the rows; each order index once.
    QStringList stored(qint64 panelId) {
        const QByteArray where = "FROM links WHERE panel_id = " + QByteArray::number(panelId);
        RawDb raw(storeFixture.path());
        EXPECT_EQ(raw.number("SELECT COUNT(*) " + where),
                  raw.number("SELECT COUNT(DISTINCT order_index) " + where))
            << "two rows share an order index";
        QStringList names;
        for (const QString& p : raw.column("SELECT path " + where + " ORDER BY order_index"))
            names << label(p);
        return names;
    }
    // Whether every link shown in the panel has its row id and its stored order index.
    bool mirrorsTheRows(qint64 panelId) {
        for (const LinkData& link : model->linksInPanel(panelId)) {
            const QByteArray sql = "SELECT order_index FROM links WHERE id = " + QByteArray::number(link.id);
            if (link.id <= 0 || RawDb(storeFixture.path()).number(sql) != link.orderIndex) return false;
        }
        return true;
    }
    void dropFiles(const QStringList& names, const QString& after) {
        QList<NewLinkRow> rows;
        for (const QString& name : names)
            rows.append({makeFile(prefix + name + ".txt"), LinkType::file});
        model->insertLinksAt(rows, panel, int(record(path(after)).orderIndex) + 1, path(after));
    }
    int indexShown(const QString& name) { return int(shown(panel).indexOf(name)); }
    // The order index after the panel's last link, as a sheet's add at the end asks for it.
    int nextIndex() {
        int next = 1;
        for (const LinkData& link : model->linksInPanel(panel))
            next = std::max(next, int(link.orderIndex) + 1);
        return next;
    }

    QString prefix;
    qint64 panel = 0;
    qint64 other = 0;
};

} // namespace

TEST_F(QueuedWrites, QuickSuccessiveChangesShowAtOnceAndAreStoredInTheOrderMade) {
    struct Case {
        const char* label;
        std::function<void()> act;
        QStringList atOnce; // shown before the queue answers; empty: not checked
        QStringList work;   // shown and stored at the end
        QStringList other;
    };
    const QList<Case> cases{
        {"two drops on one tile",
         [this] {
             dropFiles({"X"}, "A");
             dropFiles({"Y"}, "A");
         },
         {"A", "Y", "X", "B", "C"},
         {"A", "Y", "X", "B", "C"},
         {"M"}},
        {"a drop, then a reorder of the dropped tile",
         [this] {
             dropFiles({"X", "Y"}, "A");
             model->reorderLink(panel, indexShown("X"), 4);
         },
         {"A", "Y", "B", "C", "X"},
         {"A", "Y", "B", "C", "X"},
         {"M"}},
        {"a drop, then an add: the add's index counts the drop",
         [this] {
             dropFiles({"X"}, "B");
             model->addFileLink(makeFile(prefix + "P.txt"), panel);
         },
         {"A", "B", "X", "C", "P"},
         {"A", "B", "X", "C", "P"},
         {"M"}},
        {"an add at the end, then at once a drop on a tile: the added link moves with the rest",
         [this] {
             model->addFolderLink(makeFolder(prefix + "P"), panel);
             dropFiles({"X"}, "A");
         },
         {"A", "X", "B", "C", "P"},
         {"A", "X", "B", "C", "P"},
         {"M"}},
        {"a move from another panel, then a drop after the moved tile",
         [this] {
             model->moveLink(path("M"), panel, int(record(path("A")).orderIndex) + 1, false);
             dropFiles({"X"}, "M");
         },
         {"A", "M", "X", "B", "C"},
         {"A", "M", "X", "B", "C"},
         {}},
        {"a reorder, then a drop after a tile it moved (placed where the tile is now)",
         [this] {
             const int stale = int(record(path("A")).orderIndex) + 1;
             model->reorderLink(panel, 0, 2);
             model->insertLinksAt({{makeFile(prefix + "X.txt"), LinkType::file}}, panel, stale, path("A"));
         },
         {"B", "C", "A", "X"},
         {"B", "C", "A", "X"},
         {"M"}},
        {"a drop naming a new application, then a drop on the same tile",
         [this] {
             const QString app =
                 writeEntry("Editor", "[Desktop Entry]\nType=Application\nName=Editor\nExec=e\n");
             model->insertLinksAt({{app, LinkType::application}}, panel, 2, path("A"));
             dropFiles({"X"}, "A");
         },
         {},
         {"A", "X", "Editor", "B", "C"},
         {"M"}},
        {"an add of a new application at the end, then at once a drop on a tile",
         [this] {
             const QString app =
                 writeEntry("Viewer", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=v\n");
             model->insertApplicationLink(app, panel, nextIndex());
             dropFiles({"X"}, "A");
         },
         {},
         {"A", "X", "B", "C", "Viewer"},
         {"M"}},
        {"a drop naming a new application, then at once an added folder at the end",
         [this] {
             const QString app =
                 writeEntry("Player", "[Desktop Entry]\nType=Application\nName=Player\nExec=p\n");
             model->insertLinksAt({{app, LinkType::application}}, panel, 2, path("A"));
             model->addFolderLink(makeFolder(prefix + "P"), panel);
         },
         {},
         {"A", "Player", "B", "C", "P"},
         {"M"}},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        arrange(i);
        {
            QueueHold hold(*store);
            c.act();
            if (!c.atOnce.isEmpty()) {
                EXPECT_EQ(shown(panel), c.atOnce);
            }
            EXPECT_FALSE(hold.timedOut()) << "the interface thread waited for the store";
        }
        ASSERT_TRUE(waitUntil([&] {
            settleAll();
            return shown(panel) == c.work && mirrorsTheRows(panel);
        })) << shown(panel).join(' ').toStdString();
        EXPECT_EQ(stored(panel), c.work);
        EXPECT_EQ(stored(other), c.other);
        EXPECT_EQ(shown(other), c.other);
        EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    }
}

TEST_F(QueuedWrites, ARefusedWriteTellsTheUserAndLeavesTheModelAsStored) {
    const char* refuseInserts =
        "CREATE TRIGGER refuse BEFORE INSERT ON links BEGIN SELECT RAISE(ABORT, 'refused'); END";
    const char* refuseUpdates =
        "CREATE TRIGGER refuse BEFORE UPDATE ON links BEGIN SELECT RAISE(ABORT, 'refused'); END";
    struct Case {
        const char* label;
        const char* refusal;
        std::function<void()> act;
        QString notice; // the message key, with what it names
        QString names;
        QStringList work; // shown and stored at the end
        QStringList other;
    };
    const QList<Case> cases{
        {"new files dropped",
         refuseInserts,
         [this] {
             dropFiles({"X", "Y"}, "A");
         },
         "launcher.add.failed",
         "X, Y",
         {"A", "B", "C"},
         {"M"}},
        {"a link of another panel dropped again",
         refuseInserts,
         [this] {
             model->insertLinksAt({{path("M"), LinkType::folder}}, panel, 2, path("A"));
         },
         "launcher.add.failed",
         "M",
         {"A", "B", "C"},
         {"M"}},
        {"a reorder",
         refuseUpdates,
         [this] { model->reorderLink(panel, 0, 2); },
         "launcher.edit.failed",
         "A",
         {"A", "B", "C"},
         {"M"}},
        {"a move from another panel",
         refuseUpdates,
         [this] { model->moveLink(path("M"), panel, 2, false); },
         "launcher.edit.failed",
         "M",
         {"A", "B", "C"},
         {"M"}},
        {"an added file",
         refuseInserts,
         [this] { model->addFileLink(makeFile(prefix + "P.txt"), panel); },
         "launcher.add.failed",
         "P",
         {"A", "B", "C"},
         {"M"}},
        {"a refused drop, then a reorder queued behind it that is stored",
         refuseInserts,
         [this] {
             dropFiles({"X"}, "A");
             model->reorderLink(panel, indexShown("C"), 0);
         },
         "launcher.add.failed",
         "X",
         {"C", "A", "B"},
         {"M"}},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        arrange(i);
        ASSERT_TRUE(RawDb(storeFixture.path()).exec(c.refusal));
        {
            QueueHold hold(*store);
            c.act();
            EXPECT_FALSE(hold.timedOut()) << "the interface thread waited for the store";
        }
        ASSERT_TRUE(waitUntil([&] {
            settleAll();
            return !notices.isEmpty() && shown(panel) == c.work && shown(other) == c.other &&
                   mirrorsTheRows(panel) && mirrorsTheRows(other);
        })) << shown(panel).join(' ').toStdString()
            << " / " << shown(other).join(' ').toStdString();
        EXPECT_EQ(stored(panel), c.work);
        EXPECT_EQ(stored(other), c.other);
        EXPECT_EQ(notices, QStringList{localized(c.notice).arg(c.names)});
        for (const char* gone : {"X", "Y", "P"})
            EXPECT_FALSE(model->link(path(QString(gone) + ".txt")).has_value()) << gone;
        EXPECT_TRUE(model->newlyAddedLinks().isEmpty());
        ASSERT_TRUE(RawDb(storeFixture.path()).exec("DROP TRIGGER refuse"));
    }
}

TEST_F(QueuedWrites, AnAppendedLinkTakesTheOrderIndexTheStoreGivesIt) {
    arrange(0);
    // A row the model has not read yet sits at the panel's end: the store's index wins.
    ASSERT_TRUE(
        RawDb(storeFixture.path())
            .exec(QByteArray(
                      "INSERT INTO links (path, panel_id, order_index, link_type) VALUES ('/elsewhere', ") +
                  QByteArray::number(panel) + ", 9, 2)"));
    const QString added = makeFile(prefix + "P.txt");
    model->addFileLink(added, panel);
    EXPECT_EQ(record(added).orderIndex, 4); // shown at the end at once
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return record(added).id > 0;
    }));
    EXPECT_EQ(record(added).orderIndex, 10);
    EXPECT_EQ(shown(panel), (QStringList{"A", "B", "C", "P"}));
}
