/*
 * Checks which tray icons the link manager keeps, what a click on one opens and how its tooltip
 * reads. The fixture holds the links in a hash that plays the model: rebuild() hands it to the
 * manager, while the lookup callback reads it live whenever it is called. Opened paths are
 * collected in a list instead of being launched. A test fills the hash first, rebuilds, then looks
 * at statusItems(), which is keyed by link id.
 */
#include "Launcher/Data/MenuBarLinkManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTextDocument>

using namespace vl;

namespace {

LinkData link(qint64 id, QString path, bool shown, LinkType type = LinkType::web) {
    LinkData r;
    r.id = id;
    r.path = std::move(path);
    r.showInMenuBar = shown;
    r.linkType = type;
    return r;
}

class TrayLinks : public ::testing::Test {
protected:
    void SetUp() override {
        manager.setLinkLookup([this](qint64 id) -> std::optional<LinkData> {
            for (const LinkData& l : links)
                if (l.id == id) return l;
            return std::nullopt;
        });
        manager.setOpener([this](const QString& path) { opened << path; });
    }
    void rebuild() {
        manager.updateMenuBarLinks(links);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The hash is keyed by path, so putting a link again under the same path replaces it; that is
    // how a test flips the flag.
    void put(const LinkData& l) { links.insert(l.path, l); }

    QHash<QString, LinkData> links;
    MenuBarLinkManager manager;
    QStringList opened;
};

} // namespace

TEST_F(TrayLinks, FlaggedLinksGetOneIconEachNamedByTheirId) {
    put(link(3, "https://a.test", true));
    put(link(4, "/folder", false, LinkType::folder));
    put(link(-1, "/unstored", true, LinkType::folder)); // no stable id yet: no icon
    rebuild();
    rebuild(); // a second rebuild makes no second icon
    ASSERT_EQ(manager.statusItems().size(), 1u);
    QSystemTrayIcon* item = manager.statusItems().at(3);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->objectName(), "vantaloop_link_3");
    EXPECT_TRUE(item->isVisible());
    EXPECT_FALSE(item->icon().isNull()); // the kind's picture when the link has none
}

TEST_F(TrayLinks, UnflaggingHidesTheSameIconAndAnEmptyTableRemovesAll) {
    put(link(3, "https://a.test", true));
    rebuild();
    // A QPointer turns null when the icon is destroyed, so the check below can tell a hidden icon
    // from a deleted one.
    QPointer<QSystemTrayIcon> item = manager.statusItems().at(3).data();
    put(link(3, "https://a.test", false));
    rebuild();
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isVisible());
    put(link(3, "https://a.test", true));
    rebuild();
    EXPECT_EQ(manager.statusItems().at(3).data(), item.data());
    EXPECT_TRUE(item->isVisible());

    links.clear();
    rebuild();
    EXPECT_TRUE(manager.statusItems().empty());
}

TEST_F(TrayLinks, LeftAndRightClicksOpenTheLink) {
    put(link(7, "https://a.test", true));
    rebuild();
    QSystemTrayIcon* item = manager.statusItems().at(7);
    emit item->activated(QSystemTrayIcon::Trigger);
    emit item->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(opened, (QStringList{"https://a.test", "https://a.test"}));
    // No rebuild follows, so the icon is still there; the lookup by id finds nothing and the
    // opener isn't called.
    links.clear(); // the link left the model: a click does nothing
    emit item->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(opened.size(), 2);
}

// A tooltip reads its text as markup when it looks like markup: the name must still show as typed.
TEST(TrayLinkToolTip, ShowsTheNameAsTyped) {
    for (const QString& name : {QStringLiteral("Mail & news"), QStringLiteral("<b>bold</b> page"),
                                QStringLiteral("<img src=x> site"), QStringLiteral("a &lt; b")}) {
        LinkData record = link(3, "https://a.test", true);
        record.title = name;
        const QString tip = MenuBarLinkManager::toolTipFor(record);
        QTextDocument shown;
        // Qt's tooltips make the same choice. Unescaped, the second name would be taken for markup
        // and shown as "bold page".
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        EXPECT_EQ(shown.toPlainText(), name) << name.toStdString();
    }
}
