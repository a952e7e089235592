// A link's hotkey saved while the store's queue is busy: the tile shows it at once, the write
// lands later, and a refused one tells the user and shows the stored hotkey again.
#include "LauncherDataFixture.h"

#include "Base/Localization.h"
#include "Store/DatabaseManager.h"

using namespace vl;
using namespace vl::test;

namespace {

constexpr quint64 kCtrlAlt = 0x40000 | 0x80000;

class ShortcutSaves : public LauncherDataFixture {
protected:
    // A panel with folder link "Docs"; its stored hotkey Ctrl+Alt+`storedKey` (none: 0).
    void arrange(int round, quint16 storedKey) {
        // All cases share one store, so the round number keeps their panels and folders apart:
        // round 2 works on "round2/Docs" and can't pick up the hotkey that round 1 left on
        // "round1/Docs".
        const qint64 panel = addPanel(QString("Work %1").arg(round));
        docs = makeFolder(QString("round%1/Docs").arg(round));
        store->insertFolderLink(docs, panel, 1);
        if (storedKey != 0) store->setLinkShortcut(docs, std::nullopt, storedKey, kCtrlAlt, LinkType::folder);
        settle(*store);
        loadModel();
        // Cleared last, so a case counts just the notices raised after its setup.
        notices.clear();
    }
    // The key of the hotkey the tile shows; 0 for none.
    quint16 shownKey() {
        const auto shortcut = record(docs).shortcut;
        return shortcut ? shortcut->keyCode : 0;
    }
    quint16 storedKey() {
        // Reads the table directly instead of asking the model, so it shows what was really
        // written. COALESCE turns a missing row into 0, the value shownKey() gives for a link with
        // no hotkey.
        const QByteArray sql = "SELECT COALESCE((SELECT key_code FROM link_shortcuts WHERE link_path = '" +
                               docs.toUtf8() + "'), 0)";
        return quint16(RawDb(storeFixture.path()).number(sql.constData()));
    }
    void save(std::optional<quint16> key) {
        model->updateLinkShortcut(docs, std::nullopt, key,
                                  key ? std::optional<quint64>(kCtrlAlt) : std::nullopt, LinkType::folder);
    }

    QString docs;
};

} // namespace

TEST_F(ShortcutSaves, AHotkeySavedWhileTheStoreIsBusyShowsAtOnceAndARefusedOneIsToldAndUndone) {
    const char* refuseKey7 = "CREATE TRIGGER refuse BEFORE INSERT ON link_shortcuts WHEN NEW.key_code = 7 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END";
    // Fires on an UPDATE alone: a change that reached the table as a delete and an insert would
    // slip past it, and the refused change would then end as stored.
    const char* refuseChanges = "CREATE TRIGGER refuse BEFORE UPDATE ON link_shortcuts "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END";
    const char* refuseClears = "CREATE TRIGGER refuse BEFORE DELETE ON link_shortcuts "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END";
    struct Case {
        const char* label;
        quint16 before;      // stored when the case starts; 0: none
        const char* refusal; // a trigger, or none
        std::function<void()> act;
        quint16 atOnce; // shown before the store answers
        quint16 after;  // shown and stored at the end
        bool told;      // "launcher.edit.failed" once
    };
    const QList<Case> cases{
        {"a new hotkey is stored", 0, nullptr, [this] { save(quint16(5)); }, 5, 5, false},
        {"a changed hotkey is stored", 5, nullptr, [this] { save(quint16(6)); }, 6, 6, false},
        {"a cleared hotkey is stored", 5, nullptr, [this] { save(std::nullopt); }, 0, 0, false},
        {"a refused change shows the stored hotkey again", 5, refuseChanges, [this] { save(quint16(6)); }, 6,
         5, true},
        {"a refused clear shows the stored hotkey again", 5, refuseClears, [this] { save(std::nullopt); }, 0,
         5, true},
        {"a refused new hotkey, then one that is stored", 0, refuseKey7,
         [this] {
             // Both saves are made before either is answered. The refusal of 7 arrives when 8 is
             // already on the tile and must not put the old state, no hotkey, back.
             save(quint16(7));
             save(quint16(8));
         },
         8, 8, true},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        arrange(i, c.before);
        if (c.refusal) {
            // Added after arrange(), so the setup's own writes don't meet the trigger.
            ASSERT_TRUE(RawDb(storeFixture.path()).exec(c.refusal));
        }
        {
            // The queue stays held until this block ends, so the check inside sees the tile before
            // the store has answered.
            QueueHold hold(*store);
            c.act();
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(shownKey(), c.atOnce);
            EXPECT_FALSE(hold.timedOut()) << "the interface thread waited for the store";
        }
        const QStringList told{localized("launcher.edit.failed").arg("Docs")};
        // Where nothing is refused this can hold on the first pass, as the tile already shows the
        // final key. That is why the checks below settle once more and look again: a late notice
        // or a late step back would show there.
        ASSERT_TRUE(waitUntil([&] {
            settleAll();
            return shownKey() == c.after && notices.size() == (c.told ? 1 : 0);
        })) << shownKey()
            << " " << notices.join('\n').toStdString();
        settleAll();
        EXPECT_EQ(shownKey(), c.after);
        EXPECT_EQ(storedKey(), c.after);
        EXPECT_EQ(notices, c.told ? told : QStringList{});
        if (c.refusal) {
            // The triggers share one name, so the next case's CREATE would fail if this one
            // stayed.
            ASSERT_TRUE(RawDb(storeFixture.path()).exec("DROP TRIGGER refuse"));
        }
    }
}
