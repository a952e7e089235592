// The two keyboard sections of the gesture settings: what they store and announce, and how
// they look (light and dark pictures under build/screenshots/).
#include "GestureTestSupport.h"

#include "Base/AppIdentity.h"
#include "Components/CustomSlider.h"
#include "Components/KitTestSupport.h"
#include "Components/ModeButtonLabel.h"
#include "Gestures/SwiftKeyboard.h"
#include "Gestures/SwiftKeyboardDetectionSection.h"
#include "Gestures/SwiftKeyboardMonitor.h"
#include "Gestures/SwiftKeyboardShortcutSection.h"
#include "Input/InputEventManager.h"
#include "support/Screenshots.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

using namespace vl;
using namespace vl::test;

namespace {

using A = SwiftKeyboardAction;
// The same numbers index the shortcut buttons. A link picker holds one more entry, none, at index
// 0, so Option is button 2 but picker entry 3.
constexpr int command = 0, control = 1, option = 2; // indices into the offered modifiers

const SwiftKeyboardShortcutColors colors{QColor(52, 199, 89), QColor(255, 149, 0), QColor(175, 82, 222),
                                         QColor(0, 122, 255)};
const QColor indigo(88, 86, 214);

GestureLink makeLink(qint64 id, qint64 panelId, qint64 orderIndex, const QString& name, LinkType type,
                     std::optional<QString> title = {}) {
    GestureLink link;
    link.id = id;
    link.path = "/links/" + name;
    link.panelId = panelId;
    link.orderIndex = orderIndex;
    link.name = name;
    link.title = title;
    link.linkType = type;
    return link;
}

// True only when the widget is both disabled and dimmed to exactly half opacity. A widget with no
// opacity effect, or with another kind of effect, counts as not inert.
bool isInert(QWidget* widget) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return !widget->isEnabled() && effect && effect->opacity() == 0.5;
}

class SwiftKeyboardSectionsTest : public GestureTest {
protected:
    // The hooks capture the fixture and read its members when they are called, so a test can
    // change launcherOn or links after this point. start() runs on a temporary feature: what
    // matters here are the defaults it leaves in the settings, which give Launcher Command, Space
    // Control and Focus Option.
    void SetUp() override {
        GestureTest::SetUp();
        auto& hooks = gestureHooks();
        hooks.isLauncherEnabled = [this] { return launcherOn; };
        hooks.isSpaceEnabled = [] { return true; };
        hooks.isSlideEnabled = [] { return false; };
        hooks.isSwitcherEnabled = [] { return true; };
        hooks.links = [this] { return links; };
        SwiftKeyboard(monitor).start(); // the defaults of a fresh installation
        // The order is shuffled on purpose for the sorting test, and Calc has the id -1, which
        // keeps it out of the section's list. Five links go in and four come out.
        links = {makeLink(12, 3, 0, "Mail", LinkType::application),
                 makeLink(-1, -1, 0, "Calc", LinkType::application),
                 makeLink(11, -1, 2, "Docs", LinkType::folder, QString("My documents")),
                 makeLink(10, -1, 1, "notes.txt", LinkType::file), makeLink(13, 3, 1, "Site", LinkType::web)};
        // Drops whatever the setup announced.
        posted.clear();
    }

    // The bindings are read from the settings here, once, so a test must write the settings it
    // wants shown before it calls this. The links arrive later than loadData() returns, hence the
    // wait for the four with a real id. Announcements are cleared last, so each test counts from
    // zero after its latest section was made.
    std::unique_ptr<SwiftKeyboardShortcutSection> makeSection(std::optional<QString> subTab = {}) {
        const auto opts = SwiftKeyboardShortcutSection::defaultOptions();
        auto section = std::make_unique<SwiftKeyboardShortcutSection>(
            colors, 12, opts, SwiftKeyboardBindings::load(opts), subTab);
        section->resize(560, 400);
        section->loadData();
        EXPECT_TRUE(waitUntil([&] { return section->sortedLinks().size() == 4; })) << "links not loaded";
        posted.clear();
        return section;
    }

    // An unknown id gives the first link, not a failure, so a mistyped id makes a test work on
    // link 12. The list must not be empty.
    const GestureLink& link(qint64 id) const {
        for (const auto& l : links)
            if (l.id == id) return l;
        return links.front();
    }

    // Must stay above the monitor, which is built from a reference to it and has to be destroyed
    // first.
    InputEventManager events;
    SwiftKeyboardMonitor monitor{events};
    bool launcherOn = true;
    std::vector<GestureLink> links;
};

} // namespace

TEST_F(SwiftKeyboardSectionsTest, TheDetectionSliderStoresEachNewStepAndAnnouncesIt) {
    SwiftKeyboardDetectionSection section(indigo, 12, 0.5);
    section.resize(300, 80);
    section.show();
    CustomSlider* slider = section.slider();
    // The positions below are fractions of this width: 0 stands for 0.3 and the full width for
    // 1.0, so a fifth of the way is 0.3 + 0.2 * 0.7 = 0.44.
    const double width = slider->width();
    sendClick(slider, {0, 8});
    EXPECT_EQ(settings().doubleValue("swiftKeyboardDetection"), 0.3);
    EXPECT_TRUE(section.valueLabel()->text().contains("0.3"));
    EXPECT_EQ(count("SwiftKeyboardConfigChanged"), 1);

    sendClick(slider, {1, 8}); // still 0.3: nothing written
    EXPECT_EQ(count("SwiftKeyboardConfigChanged"), 1);

    sendClick(slider, {width * 0.2, 8}); // 0.44 lies between steps: 0.4
    EXPECT_EQ(settings().doubleValue("swiftKeyboardDetection"), 0.4);
    sendClick(slider, {width + 50, 8}); // past the end: 1.0
    EXPECT_EQ(settings().doubleValue("swiftKeyboardDetection"), 1.0);
    EXPECT_TRUE(section.valueLabel()->text().contains("1.0"));
    // One announcement each for 0.3, 0.4 and 1.0; the second click at the left end added none.
    EXPECT_EQ(count("SwiftKeyboardConfigChanged"), 3);
    EXPECT_EQ(section.detection(), 1.0);

    // A drag writes every step it crosses, once each.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(width, 8), slider->mapToGlobal(QPointF(width, 8)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The slider already stands at 1.0, so the press itself changes nothing and the drag starts
    // from the count of 3.
    QCoreApplication::sendEvent(slider, &press);
    // Moves of 2 pixels are much smaller than a step, which takes a seventh of the width, so no
    // step is jumped over. The drag ends near 0.3 + 0.55 * 0.7 = 0.685, which rounds to 0.7. It
    // crosses 0.9, 0.8 and 0.7, and those three bring the count from 3 to 6.
    for (double x = width; x >= width * 0.55; x -= 2)
        sendDrag(slider, {x, 8});
    EXPECT_EQ(settings().doubleValue("swiftKeyboardDetection"), 0.7);
    EXPECT_EQ(count("SwiftKeyboardConfigChanged"), 6);
}

TEST_F(SwiftKeyboardSectionsTest, AModifierMovesToTheActionChosenLast) {
    auto section = makeSection();
    // Launcher holds Command by default; minimize takes it.
    section->selectShortcut(command, A::minimize);
    EXPECT_EQ(text(A::minimize), "Command");
    EXPECT_EQ(text(A::launcher), "Disabled");
    EXPECT_FALSE(section->shortcutButton(A::launcher, command)->isSelected());
    EXPECT_TRUE(section->shortcutButton(A::minimize, command)->isSelected());
    // Two settings changed, minimize and launcher, but the move is announced once.
    EXPECT_EQ(count("SwiftKeyboardConfigChanged"), 1);

    // The selected button again turns the action off and touches nothing else.
    section->selectShortcut(command, A::minimize);
    EXPECT_EQ(text(A::minimize), "Disabled");
    EXPECT_EQ(text(A::space), "Control");
    EXPECT_EQ(text(A::focus), "Option");
    EXPECT_EQ(count("SwiftKeyboardConfigChanged"), 2);

    // A click on a button does the same as the call.
    section->setSelectedTab(SwiftKeyboardShortcutSection::featuresTab);
    sendClick(section->shortcutButton(A::switcher, control), {3, 3});
    EXPECT_EQ(text(A::switcher), "Control");
    EXPECT_EQ(text(A::space), "Disabled");
    // An action that is off is stored as the text Disabled, while the bindings hold no modifier
    // for it at all.
    EXPECT_EQ(section->bindings().of(A::space), std::nullopt);
}

TEST_F(SwiftKeyboardSectionsTest, LinksAndActionsShareOneModifierPool) {
    // Written before the section is made, so that the pickers show these rows from the start.
    store().setSwiftKeyboardLink(10, "Shift");
    store().setSwiftKeyboardLink(11, "Disabled"); // shows as none
    auto section = makeSection();
    section->setSelectedTab(SwiftKeyboardShortcutSection::linksTab);
    ASSERT_NE(section->linkPicker(10), nullptr);
    EXPECT_EQ(section->linkPicker(10)->currentText(), "Shift");
    EXPECT_EQ(section->linkPicker(11)->currentIndex(), 0);

    // An action taking a link's modifier deletes the link's row.
    section->selectShortcut(3, A::restore);
    settleStore();
    EXPECT_FALSE(store().getSwiftKeyboardLinks().contains(10));
    EXPECT_EQ(section->linkPicker(10)->currentIndex(), 0);

    // A link taking Focus's modifier disables Focus and stores the link.
    section->setLinkShortcut(link(12), option);
    settleStore();
    EXPECT_EQ(text(A::focus), "Disabled");
    EXPECT_EQ(store().getSwiftKeyboardLinks().value(12), "Option");

    // Another link taking it removes it from the first.
    section->linkPicker(13)->activated(option + 1);
    settleStore();
    // Link 12 has lost its row altogether, while the Disabled row of link 11 stays, because nobody
    // took a modifier from it.
    EXPECT_EQ(store().getSwiftKeyboardLinks(), (QHash<qint64, QString>{{11, "Disabled"}, {13, "Option"}}));
    EXPECT_EQ(section->linkPicker(12)->currentIndex(), 0);
    // One each for the restore action, link 12 and link 13, however many settings and rows each
    // change touched.
    EXPECT_EQ(count("SwiftKeyboardConfigChanged"), 3);

    // None for a link without one, or the modifier it has: nothing written, nothing posted.
    section->setLinkShortcut(link(10), std::nullopt);
    // Unlike an action's button, where choosing the held modifier again turns it off, a link keeps
    // its modifier when the same one is set again.
    section->setLinkShortcut(link(13), option);
    EXPECT_EQ(count("SwiftKeyboardConfigChanged"), 3);
}

TEST_F(SwiftKeyboardSectionsTest, ModesAreInertWhileTheirActionIsOff) {
    // Stored before the section is made, because the section loads its modes together with its
    // bindings.
    settings().setValue("swiftKeyboardMaximizeMode", "Fullscreen");
    auto section = makeSection();
    EXPECT_TRUE(section->modeButton(SwiftMaximizeMode::full)->isSelected());
    for (SwiftMaximizeMode mode : {SwiftMaximizeMode::max, SwiftMaximizeMode::full})
        EXPECT_TRUE(isInert(section->modeButton(mode)));
    // Qt does not deliver mouse input to a disabled widget, so the stored mode must survive this
    // click. The stored mode also stays marked as selected while the action is off.
    sendClick(section->modeButton(SwiftMaximizeMode::max), {3, 3});
    EXPECT_EQ(text("swiftKeyboardMaximizeMode"), "Fullscreen");

    // Giving the action any modifier is what wakes its mode buttons. Control comes from Space
    // here.
    section->selectShortcut(control, A::maximize);
    EXPECT_FALSE(isInert(section->modeButton(SwiftMaximizeMode::max)));
    sendClick(section->modeButton(SwiftMaximizeMode::max), {3, 3});
    EXPECT_EQ(text("swiftKeyboardMaximizeMode"), "Maximize");

    EXPECT_TRUE(isInert(section->modeButton(SwiftCloseMode::force)));
    section->selectShortcut(option, A::close);
    section->setCloseMode(SwiftCloseMode::force);
    EXPECT_EQ(text("swiftKeyboardCloseMode"), "Force");
    EXPECT_EQ(section->bindings().closeMode, SwiftCloseMode::force);
    // Maximize's modifier, its mode, close's modifier and its mode make four; the click on the
    // inert button adds nothing.
    EXPECT_EQ(count("SwiftKeyboardConfigChanged"), 4);
}

TEST_F(SwiftKeyboardSectionsTest, RowsOfFeaturesThatAreOffAreInert) {
    // Slide is off already through the hook in SetUp, so two features are off here. The links tab
    // goes inert along with the launcher.
    launcherOn = false;
    auto section = makeSection();
    EXPECT_TRUE(isInert(section->tabButton(SwiftKeyboardShortcutSection::linksTab)));
    EXPECT_TRUE(isInert(section->shortcutButton(A::launcher, command)));
    EXPECT_TRUE(isInert(section->shortcutButton(A::slide, command)));
    EXPECT_FALSE(isInert(section->shortcutButton(A::focus, command)));
    EXPECT_FALSE(isInert(section->shortcutButton(A::space, command)));
    launcherOn = true; // read again at the next drawing of a tab
    // Choosing a tab draws it anew, and that is when the hook is asked again; changing the flag
    // alone would leave the row inert.
    section->setSelectedTab(SwiftKeyboardShortcutSection::featuresTab);
    EXPECT_FALSE(isInert(section->shortcutButton(A::launcher, command)));
}

TEST_F(SwiftKeyboardSectionsTest, TheAppNameAsSubTabOpensTheFeaturesTab) {
    EXPECT_EQ(makeSection(AppIdentity::appName())->selectedTab(), SwiftKeyboardShortcutSection::featuresTab);
    // A sub-tab name the section does not know opens the window tab.
    EXPECT_EQ(makeSection(QString("Magnet"))->selectedTab(), SwiftKeyboardShortcutSection::windowTab);
}

TEST_F(SwiftKeyboardSectionsTest, StoredLinksAreListedByPanelThenPlace) {
    auto section = makeSection();
    std::vector<qint64> ids;
    for (const auto& l : section->sortedLinks())
        ids.push_back(l.id);
    // Panel -1 comes before panel 3. Within panel -1, link 10 has place 1 and link 11 place 2;
    // within panel 3, link 12 has place 0 and link 13 place 1. Calc would come first by panel and
    // place but is left out because of its id.
    EXPECT_EQ(ids, (std::vector<qint64>{10, 11, 12, 13}));
}

namespace {

// A section on a plain page with a margin, as wide as a settings page.
std::unique_ptr<QWidget> onPage(QWidget* section) {
    auto page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 20, 20, 20);
    // The layout makes the page the section's parent, so the page deletes it and the caller must
    // not.
    layout->addWidget(section);
    // The height is asked for only after the section is in the layout, otherwise it would cover
    // the margins alone. The width of 600 less two margins of 20 leaves the section 560, the width
    // makeSection() uses.
    page->resize(600, page->sizeHint().height());
    return page;
}

} // namespace

TEST_F(SwiftKeyboardSectionsTest, Screenshots) {
    settings().setValue(settingsKey(A::maximize), "Shift");
    store().setSwiftKeyboardLink(13, "Esc");
    EXPECT_TRUE(saveScreenshots("swift-keyboard-detection-section",
                                [] { return onPage(new SwiftKeyboardDetectionSection(indigo, 12, 0.5)); }));
    // Indexed by tab number, so the names must stay in the order of the tabs.
    const char* names[] = {"window", "features", "links"};
    for (int tab = 0; tab < 3; ++tab) {
        EXPECT_TRUE(saveScreenshots(QString("swift-keyboard-shortcut-section-%1").arg(names[tab]), [&] {
            auto section = makeSection();
            section->setSelectedTab(tab);
            // release() gives up ownership because the page takes the section over; keeping the
            // pointer as well would delete it twice.
            return onPage(section.release());
        }));
    }
}

TEST_F(SwiftKeyboardSectionsTest, ModifiersAreShownByTheNamesEveryPageUsesAndStoredAsBefore) {
    auto section = makeSection();
    // In index order, so Super stands for Command, Ctrl for Control and Alt for Option. These are
    // display names only and never reach the settings.
    const QStringList shown{"Super", "Ctrl", "Alt", "Shift", "Esc"};
    for (int index = 0; index < shown.size(); ++index)
        EXPECT_EQ(section->shortcutButton(A::launcher, index)->text(), shown[index]);
    QComboBox* picker = section->linkPicker(12);
    ASSERT_NE(picker, nullptr);
    for (int index = 0; index < shown.size(); ++index)
        EXPECT_EQ(picker->itemText(index + 1), shown[index]);
    // Choosing one stores the modifier's own text.
    section->selectShortcut(command, A::minimize);
    // The button pressed reads Super, yet the stored text must stay Command, or settings saved
    // earlier would no longer be recognized.
    EXPECT_EQ(text(A::minimize), "Command");
}
