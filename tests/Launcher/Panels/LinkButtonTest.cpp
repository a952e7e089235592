#include "PanelsFixture.h"

#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Launcher/Data/BlockingWork.h"
#include "Launcher/Data/CappedImage.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/LinkTextContent.h"

#include <QAction>
#include <QBuffer>
#include <QFontMetricsF>
#include <QMenu>
#include <QTextLayout>

#include <algorithm>

using namespace vl;
using namespace vl::test;

namespace {

class LinkButtonTest : public PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        panel = addPanel("Work");
    }

    // A folder link stored in the panel, as the model holds it.
    LinkData addFolder(const QString& name) {
        const QString path = makeFolder(name);
        model->addFolderLink(path, panel);
        EXPECT_TRUE(waitUntil([&] {
            settleAll();
            return model->link(path) && model->link(path)->id > 0;
        }));
        return record(path);
    }

    qint64 panel = 0;
};

} // namespace

TEST_F(LinkButtonTest, AClickCountsWithinTheTilesCurrentRectangleEdgesIncluded) {
    const LinkData folder = addFolder("Projects");
    LinkButton tile(*env, folder, LinkButton::Options::panelTile());
    tile.resize(200, 60);
    tile.resize(420, 90); // laid out again after it first appeared

    struct Case {
        QPointF at;
        bool opens;
    };
    for (const Case& c : {Case{{410, 80}, true}, Case{{420, 90}, true}, Case{{0, 0}, true},
                          Case{{421, 45}, false}, Case{{300, 91}, false}, Case{{-1, 10}, false}}) {
        opened.clear();
        hides = 0;
        press(tile, {10, 10});
        release(tile, c.at);
        settleAll();
        EXPECT_EQ(hides, c.opens ? 1 : 0) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.at.x() << "," << c.at.y();
    }
    // A release without a press on the tile is no click.
    release(tile, {10, 10});
    settleAll();
    EXPECT_EQ(hides, 0);
}

TEST_F(LinkButtonTest, PanelEditingHasNoClickButADragOfTheLink) {
    const LinkData folder = addFolder("Archive");
    model->setLauncherMode(LauncherMode::settings);
    LinkButton tile(*env, folder, LinkButton::Options::panelTile());
    tile.resize(300, 80);
    click(tile, {20, 20});
    settleAll();
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(tile.dragPayload(), "APP:" + QString::number(panel) + ":" + folder.path);

    LinkData app = linkRecord("/usr/share/applications/a.desktop", LinkType::application);
    app.panelId = DataManager::APPS_PANEL_ID;
    EXPECT_EQ(LinkButton(*env, app, LinkButton::Options::appsTile()).dragPayload(), "APP:-1:" + app.path);
}

TEST_F(LinkButtonTest, TheBadgeComesFromTheInMemoryRecordNotTheStore) {
    const LinkData folder = addFolder("Badge");
    EXPECT_FALSE(LinkTextContent::badgeText(folder));

    // Written behind the model's back: the tile does not go to the store for it.
    store->setLinkShortcut(folder.path, folder.id, 40, kControlFlag | kShiftFlag, LinkType::folder);
    settleAll();
    LinkButton tile(*env, record(folder.path), LinkButton::Options::panelTile());
    EXPECT_FALSE(LinkTextContent::badgeText(tile.link()));

    // Through the model the record carries it, and so does the tile built from it.
    model->updateLinkShortcut(folder.path, std::nullopt, quint16(40), kControlFlag | kShiftFlag,
                              LinkType::folder);
    settleAll();
    tile.setLink(record(folder.path));
    ASSERT_TRUE(LinkTextContent::badgeText(tile.link()));
    EXPECT_EQ(*LinkTextContent::badgeText(tile.link()), record(folder.path).shortcut->displayString());
    // The badge adds a line below the name.
    const LinkTextContent text(false);
    EXPECT_GT(text.size(tile.link(), env->theme(), 200).height(),
              text.size(folder, env->theme(), 200).height());
}

TEST_F(LinkButtonTest, NamesAreShownAsPlainTextAndWrapWhenTheSettingSaysSo) {
    LinkData link =
        linkRecord("/x/y", LinkType::folder, "<b>Quarterly</b> reports of the northern region 2026 final");
    const LinkTextContent single(false);
    const LinkTextContent multi(true);
    const QFontMetricsF metrics(LinkTextContent::nameFont(env->theme()));
    // Markup is not interpreted: the tags are measured as characters.
    EXPECT_DOUBLE_EQ(single.size(link, env->theme(), 10000).width(), metrics.horizontalAdvance(link.name));
    EXPECT_GT(multi.size(link, env->theme(), 120).height(), 2 * metrics.height());
    EXPECT_DOUBLE_EQ(single.size(link, env->theme(), 120).height(), metrics.height());
    const QString elided = LinkTextContent::elidedName(link, env->theme(), 120);
    EXPECT_TRUE(elided.contains(QChar(0x2026)));
    EXPECT_TRUE(elided.startsWith("<b>")) << "the middle is elided, the start kept";

    // A custom title replaces the name; clearing it shows the name again.
    link.title = "Reports";
    EXPECT_EQ(LinkTextContent::nameText(link), "Reports");
    link.title.reset();
    EXPECT_EQ(LinkTextContent::nameText(link), link.name);

    // The setting is read again when the appearance changes, and tiles re-measure.
    SettingsStore::shared().setValue("launcherLinkMultiLine", false);
    NotificationCenter::shared().post("LauncherThemeChanged");
    LinkButton tile(*env, link, LinkButton::Options::panelTile());
    const int oneLine = tile.heightForWidth(250);
    SettingsStore::shared().setValue("launcherLinkMultiLine", true);
    NotificationCenter::shared().post("LauncherThemeChanged");
    EXPECT_TRUE(env->multiLineNames());
    env->theme(); // the tile listens to the environment
    EXPECT_GE(tile.heightForWidth(250), oneLine);
    // Badge text is 4 points smaller than the name.
    EXPECT_EQ(LinkTextContent::badgeFont(env->theme()).pixelSize(), 8);
    EXPECT_EQ(LinkTextContent::nameFont(env->theme()).pixelSize(), 12);
}

// A name from outside (a file's, a desktop entry's, a page's title) holding bidirectional controls
// is drawn in the order it is stored, each control as U+FFFD: a file "\u202Egnp.exe" once read
// "exe.png". Each tile is drawn and compared with a tile named as the name should read.
TEST_F(LinkButtonTest, BidirectionalControlsInANameAreDrawnVisiblyAndReorderNothing) {
    const auto ch = [](char16_t unit) { return QString(QChar(unit)); };
    const QString mark = ch(0xFFFD);
    struct Case {
        const char* what;
        QString stored;
        QString reads;
        bool asTitle; // a page's title, else the name of a file or desktop entry
    };
    const Case cases[] = {
        {"a file named with an override", ch(0x202E) + "gnp.exe", mark + "gnp.exe", false},
        {"a desktop entry's name", ch(0x202E) + "RLO gnp.exe", mark + "RLO gnp.exe", false},
        {"an isolate in a page's title", "Invoice " + ch(0x2067) + "fdp" + ch(0x2069) + ".exe",
         "Invoice " + mark + "fdp" + mark + ".exe", true},
        {"an embedding and its end", "a" + ch(0x202B) + "cod.exe" + ch(0x202C) + "z",
         "a" + mark + "cod.exe" + mark + "z", false},
    };
    const auto drawn = [&](const QString& text, bool asTitle) {
        LinkData link = linkRecord("/x/y", LinkType::file, asTitle ? QStringLiteral("Page") : text);
        if (asTitle) link.title = text;
        LinkButton tile(*env, link, LinkButton::Options::panelTile());
        tile.resize(320, 60);
        settleAll();
        return tile.grab().toImage();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage stored = drawn(c.stored, c.asTitle);
        EXPECT_EQ(stored, drawn(c.reads, c.asTitle));
        EXPECT_NE(stored, drawn(c.asTitle ? QStringLiteral("Page") : QStringLiteral("other"), false));
    }
}

// A title pasted with line breaks and tabs is stored as typed; its tile draws it as the name
// field shows it, wrapped or on one line, instead of stacking lines drawn over one another.
TEST_F(LinkButtonTest, ANameWithBreaksIsDrawnAsTheNameFieldShowsIt) {
    const auto drawn = [&](const QString& title) {
        LinkData link = linkRecord("/x/y", LinkType::file, QStringLiteral("Page"));
        link.title = title;
        LinkButton tile(*env, link, LinkButton::Options::panelTile());
        tile.resize(320, 60);
        settleAll();
        return tile.grab().toImage();
    };
    QString broken, spaced;
    for (int i = 0; i < 30; ++i) {
        broken += QStringLiteral("line\n");
        spaced += QStringLiteral("line ");
    }
    broken += QStringLiteral("end\tof\r\nit");
    spaced += QStringLiteral("end of  it");
    for (const bool multiLine : {true, false}) {
        SCOPED_TRACE(multiLine ? "wrapped" : "one line");
        SettingsStore::shared().setValue("launcherLinkMultiLine", multiLine);
        NotificationCenter::shared().post("LauncherThemeChanged");
        EXPECT_EQ(env->multiLineNames(), multiLine);
        EXPECT_TRUE(drawn(broken) == drawn(spaced));
    }
}

// Names laid out ahead on worker threads (a long row's far columns, as the launcher first opens)
// have the sizes measuring them here finds: wrapped or on one line, in scripts other fonts draw.
TEST_F(LinkButtonTest, NamesLaidOutAheadOnWorkersHaveTheSizesLaidOutHere) {
    const QStringList kinds = {"Ahead document %1.txt",
                               "Ahead quarterly reports of the northern region %1",
                               QString::fromUtf8("\u5831\u544a\u66f8 %1 \u5317\u90e8"),
                               QString::fromUtf8("\u062a\u0642\u0631\u064a\u0631 %1"),
                               QString::fromUtf8("Ahead \U0001F600 %1"),
                               "Aheadaveryverylongnamewithoutanyspaces%1"};
    const QFont font = LinkTextContent::nameFont(env->theme());
    // What one name takes in a width, laid out here and now.
    const auto laidOutHere = [&](const QString& text, double width, bool multiLine) {
        if (!multiLine) {
            const QFontMetricsF metrics(font);
            return QSizeF(std::min(width, metrics.horizontalAdvance(text)), metrics.height());
        }
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double height = 0;
        double shown = 0; // a tile shows the first few lines
        double used = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
            if (line.lineNumber() < LinkTextContent::kMostNameLines) shown = height;
            used = std::max(used, line.naturalTextWidth());
        }
        layout.endLayout();
        return QSizeF(used, shown);
    };
    for (const bool multiLine : {true, false}) {
        QList<LinkTextContent::NameInWidth> names; // enough for the work to be shared out
        for (int i = 0; i < 60; ++i)
            for (const QString& kind : kinds)
                for (const double width : {37.0, 150.0})
                    names.append({kind.arg(i) + (multiLine ? " m" : " s"), width});
        const LinkTextContent text(multiLine);
        bool ranMeanwhile = false;
        text.measureAhead(env->theme(), names, [&] { ranMeanwhile = true; });
        EXPECT_TRUE(ranMeanwhile);
        for (const LinkTextContent::NameInWidth& name : std::as_const(names)) {
            const LinkData link = linkRecord("/x/y", LinkType::folder, name.text);
            EXPECT_EQ(text.size(link, env->theme(), name.width),
                      laidOutHere(name.text, name.width, multiLine))
                << name.text.toStdString() << " in " << name.width
                << (multiLine ? ", wrapped" : ", one line");
        }
    }
}

TEST_F(LinkButtonTest, IconEdgeAndPaddingFollowModeAndSetting) {
    LinkData web = linkRecord("https://example.org", LinkType::web);
    SettingsStore::shared().setValue("launcherLinkIconSize", 160);
    NotificationCenter::shared().post("LauncherThemeChanged");
    LinkButton mini(*env, web, LinkButton::Options::appsTile());
    EXPECT_EQ(mini.iconEdge(), 40);
    EXPECT_EQ(mini.padding(), 8) << "the padding still follows the setting in mini mode";
    SettingsStore::shared().setValue("launcherLinkIconSize", 0);
    NotificationCenter::shared().post("LauncherThemeChanged");
    LinkButton tile(*env, web, LinkButton::Options::panelTile());
    EXPECT_EQ(tile.padding(), 5);
    EXPECT_EQ(tile.iconEdge(), env->theme().linkIconSize);
    // No icon and no icon data: the globe placeholder.
    EXPECT_TRUE(tile.showsPlaceholder());

    QImage png(8, 8, QImage::Format_ARGB32);
    png.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    web.iconData = bytes;
    tile.setLink(web);
    EXPECT_TRUE(tile.showsPlaceholder())
        << "icon bytes are decoded by the model's workers, never by the tile";
}

TEST_F(LinkButtonTest, MenuActionsReachTheModelAndTheHooks) {
    const LinkData folder = addFolder("Menu");
    LinkButton tile(*env, folder, LinkButton::Options::panelTile());

    std::unique_ptr<QMenu> menu(tile.makeContextMenu(nullptr));
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->property("vlMenuKey").toString();
    EXPECT_EQ(texts, QStringList({"launcher.link.context.open_directory",
                                  "launcher.link.context.bind_shortcut", "launcher.link.context.custom_name",
                                  "launcher.link.context.invisible", "launcher.link.context.remove"}));

    tile.trigger(LinkMenuEntry::Action::openDirectory);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(openedFolders, QStringList({QFileInfo(folder.path).absolutePath()}));

    // The custom name is trimmed; blanks only clear it.
    std::function<void(const QString&)> confirm;
    QString initial = "unset";
    env->hooks().editLinkName = [&](QWidget*, const QString& name,
                                    std::function<void(const QString&)> onConfirm) {
        initial = name;
        confirm = std::move(onConfirm);
    };
    tile.trigger(LinkMenuEntry::Action::customName);
    EXPECT_EQ(initial, "");
    ASSERT_TRUE(confirm);
    confirm("  Design  ");
    settleAll();
    EXPECT_EQ(record(folder.path).title, std::optional<QString>("Design"));
    confirm("   ");
    settleAll();
    EXPECT_FALSE(record(folder.path).title);

    tile.trigger(LinkMenuEntry::Action::toggleVisibility);
    settleAll();
    EXPECT_FALSE(record(folder.path).isVisible);

    tile.trigger(LinkMenuEntry::Action::remove);
    settleAll();
    EXPECT_FALSE(model->link(folder.path));
}

TEST_F(LinkButtonTest, RemovingAnApplicationInPanelEditingReturnsItToTheAppsList) {
    const QString entry =
        writeEntry("org.example.Draw", "[Desktop Entry]\nType=Application\nName=Draw\nExec=draw\n");
    model->setLauncherMode(LauncherMode::settings); // scans the installed applications
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return model->updateAppsListCompleted() && model->link(entry);
    }));
    model->moveLink(entry, panel, 0, true);
    settleAll();
    ASSERT_EQ(record(entry).panelId, panel);
    LinkButton(*env, record(entry), LinkButton::Options::panelTile()).trigger(LinkMenuEntry::Action::remove);
    settleAll();
    ASSERT_TRUE(model->link(entry));
    EXPECT_EQ(record(entry).panelId, DataManager::APPS_PANEL_ID);

    // Outside panel editing the same entry deletes the link from its panel.
    model->setLauncherMode(LauncherMode::launcher);
    model->moveLink(entry, panel, 0, true);
    settleAll();
    LinkButton(*env, record(entry), LinkButton::Options::panelTile()).trigger(LinkMenuEntry::Action::remove);
    settleAll();
    EXPECT_TRUE(!model->link(entry) || record(entry).panelId != panel);
}

TEST_F(LinkButtonTest, TheTileLearnsItsIconAndTargetFromWorkersAndDropsAnswersForALinkItLeft) {
    const QString kept = makeFile("kept.txt");
    const QString gone = makeFile("gone.txt");
    const QString later = makeFile("later.txt");
    for (const QString& path : {kept, gone, later})
        model->addFileLink(path, panel);
    settleAll();
    QFile::remove(gone);
    model->thumbnailsConfigChanged(); // file pictures dropped: each tile has to wait for one
    settleAll();
    ASSERT_TRUE(record(kept).icon.isNull());
    const int onMainBefore = blockingwork::countOnMainThread();

    // What is learnt about "gone" first, through a tile of its own.
    LinkButton goneTile(*env, record(gone), LinkButton::Options::panelTile());
    ASSERT_TRUE(waitUntil([&] { return goneTile.targetExists().has_value(); }));
    EXPECT_EQ(goneTile.targetExists(), false);

    // A tile re-bound before the answer about its first link came: that answer is dropped.
    LinkButton tile(*env, record(kept), LinkButton::Options::panelTile());
    EXPECT_TRUE(tile.showsPlaceholder());
    EXPECT_FALSE(tile.targetExists().has_value());
    tile.setLink(record(gone));
    EXPECT_EQ(tile.targetExists(), false); // known already
    const qint64 goneIcon = tile.iconImage().cacheKey();
    ASSERT_TRUE(waitUntil([&] { return model->targetExists(kept).has_value(); }));
    settleAll();
    EXPECT_EQ(model->targetExists(kept), true);
    EXPECT_FALSE(model->iconForPath(kept).isNull());
    EXPECT_EQ(tile.targetExists(), false);
    // Still gone's picture. (Drawn stand-in pictures are shared, so kept's may be the very same one:
    // holding gone's is what shows the answer about kept was dropped.)
    EXPECT_EQ(tile.iconImage().cacheKey(), goneIcon);

    // A fresh tile shows the placeholder until the worker's answer brings its picture.
    LinkButton fresh(*env, record(later), LinkButton::Options::panelTile());
    EXPECT_TRUE(fresh.showsPlaceholder());
    ASSERT_TRUE(waitUntil([&] { return fresh.targetExists().has_value(); }));
    EXPECT_EQ(fresh.targetExists(), true);
    EXPECT_FALSE(fresh.showsPlaceholder());
    EXPECT_EQ(fresh.iconImage().cacheKey(), model->iconForPath(later).cacheKey());
    fresh.grab(); // painted from what it holds

    // A link removed and added again is another link: what was learnt before no longer holds.
    model->removeLink(later);
    settleAll();
    model->addFileLink(later, panel);
    EXPECT_FALSE(model->targetExists(later).has_value());
    settleAll();

    EXPECT_EQ(blockingwork::countOnMainThread(), onMainBefore)
        << "disk or decode work on the interface thread";
}

TEST_F(LinkButtonTest, AThumbnailSettingChangeBuildsTheShownFilePicturesAgain) {
    const QString path = makeFile("notes.txt");
    model->addFileLink(path, panel);
    settleAll();
    LinkButton tile(*env, record(path), LinkButton::Options::panelTile());
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return tile.targetExists() == true && !tile.showsPlaceholder();
    }));
    const int onMainBefore = blockingwork::countOnMainThread();
    model->thumbnailsConfigChanged();
    // Dropped, then built again on a worker for the tile that shows it; not left empty.
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return !record(path).icon.isNull() && !tile.showsPlaceholder();
    }));
    EXPECT_EQ(blockingwork::countOnMainThread(), onMainBefore) << "built on the interface thread";
}

TEST_F(LinkButtonTest, WebIconsAreDecodedOnWorkersAndACorruptOrHugeOneLeavesTheSymbol) {
    auto png = [](QSize size) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    struct Case {
        const char* url;
        QByteArray icon;
        bool shown;
    };
    const Case cases[] = {
        {"https://fine.example/", png({32, 32}), true},
        {"https://corrupt.example/", QByteArray("\x89PNG\r\n\x1a\nnot really", 18), false},
        {"https://huge.example/", png({cappedimage::kMaxSide + 1, 1}), false},
        // Within the side limit, but more memory decoded than an icon may take.
        {"https://heavy.example/", png({4200, 4200}), false},
    };
    const int onMainBefore = blockingwork::countOnMainThread();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        bool added = false;
        model->addWebLink(c.url, "Site", panel, false, false, c.icon, [&](bool) { added = true; });
        ASSERT_TRUE(waitUntil([&] {
            settleAll();
            return added && model->link(c.url);
        }));
        model->waitForWorkers(); // the picture is decoded after the link was stored
        settleAll();
        EXPECT_TRUE(fetched.isEmpty()) << "an icon given is stored without a fetch";
        LinkButton tile(*env, record(c.url), LinkButton::Options::panelTile());
        EXPECT_EQ(!tile.showsPlaceholder(), c.shown);
        tile.grab();
    }
    EXPECT_EQ(blockingwork::countOnMainThread(), onMainBefore) << "an icon decoded on the interface thread";
}
