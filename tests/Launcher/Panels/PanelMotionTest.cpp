#include "PanelsFixture.h"

#include "Components/WidgetTransition.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/MainPanelView.h"
#include "Launcher/Panels/PanelHeader.h"
#include "Launcher/Panels/PanelLinkList.h"
#include "Launcher/Panels/PanelSymbolButton.h"
#include "Launcher/Panels/SubPanelView.h"
#include "Store/DatabaseManager.h"

#include <QBuffer>
#include <QPainter>

using namespace vl;
using namespace vl::test;

namespace {

// The panels' motion, stepped on the test clock: header controls, the drag highlight, the
// newly-added border and the icon's shadow.
class PanelMotionTest : public PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        panel = addPanel("Work");
        sub = store->addSubPanel("Sub", panel);
        store->loadPanels();
        settleViews();
    }

    PanelTable panelRow(qint64 id) const {
        for (const PanelTable& row : store->panels())
            if (row.id == id) return row;
        return {};
    }

    // Time passes and the views take the publishes that came with it.
    void step(double seconds) {
        clock->advance(seconds);
        settleViews();
    }

    static double shownOf(QWidget* control) {
        auto* transition = control->findChild<WidgetTransition*>(QString(), Qt::FindDirectChildrenOnly);
        if (!transition) return control->isHidden() ? 0 : 1;
        return transition->shown();
    }

    qint64 panel = 0;
    qint64 sub = 0;
};

} // namespace

TEST_F(PanelMotionTest, HeaderControlsFadeAndScaleInAndOutWithPanelEditing) {
    MainPanelView column(*env, panelRow(panel));
    column.resize(230, 200);
    // Away from the pointer: a control that appears under it waits on the clock to show its
    // tooltip, which is no motion of the controls.
    column.move(3000, 3000);
    column.show();
    settleViews();
    PanelHeader* header = column.header();
    PanelHeader* subHeader = column.subPanelViews().first()->header();
    const QList<QWidget*> controls = {header->addSubPanelButton(), header->menuButton(), header->dragHandle(),
                                      subHeader->menuButton(), subHeader->dragHandle()};
    for (QWidget* control : controls)
        ASSERT_TRUE(control->isHidden());
    const int timersAtRest = clock->pendingTimers();

    model->setLauncherMode(LauncherMode::settings);
    settleViews();
    for (QWidget* control : controls) {
        EXPECT_TRUE(control->isVisible());
        EXPECT_DOUBLE_EQ(shownOf(control), 0) << "the start";
    }
    step(0.05);
    for (QWidget* control : controls) {
        EXPECT_NEAR(shownOf(control), 0.5, 0.05) << "the middle";
        auto* effect = qobject_cast<TransitionEffect*>(control->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_NEAR(effect->look().opacity, effect->look().scale, 1e-9) << "fades and scales together";
    }
    step(0.05);
    for (QWidget* control : controls)
        EXPECT_DOUBLE_EQ(shownOf(control), 1) << "the end";
    step(EasedValue::frameInterval);
    for (QWidget* control : controls)
        EXPECT_EQ(control->graphicsEffect(), nullptr) << "at rest the control paints by itself";
    EXPECT_EQ(clock->pendingTimers(), timersAtRest) << "nothing ticks once the controls are in place";

    // Leaving panel editing, then coming back half-way: the controls stay.
    const double titleWidthWithControls = header->sizeHint().width();
    model->setLauncherMode(LauncherMode::launcher);
    settleViews();
    step(0.05);
    EXPECT_TRUE(header->menuButton()->isVisible()) << "still on its way out";
    model->setLauncherMode(LauncherMode::settings);
    settleViews();
    step(0.2);
    for (QWidget* control : controls) {
        EXPECT_TRUE(control->isVisible());
        EXPECT_DOUBLE_EQ(shownOf(control), 1);
    }

    // Leaving for good: hidden at the end, the header takes no pointer events.
    model->setLauncherMode(LauncherMode::launcher);
    settleViews();
    step(0.2);
    for (QWidget* control : controls)
        EXPECT_TRUE(control->isHidden());
    EXPECT_TRUE(header->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(header->sizeHint().width(), titleWidthWithControls);
    EXPECT_EQ(clock->pendingTimers(), timersAtRest);
}

TEST_F(PanelMotionTest, TheDragHighlightEasesInAndOutAndEndsWhereTheHoverIs) {
    MainPanelView column(*env, panelRow(panel));
    settleViews();
    SubPanelView* subView = column.subPanelViews().first();
    struct Target {
        const char* name;
        std::function<void(bool)> hover;
        std::function<double()> highlight;
    };
    for (const Target& target : {
             Target{"main panel", [&](bool on) { column.setDragHovered(on); },
                    [&] { return column.dragHighlight(); }},
             Target{"sub-panel", [&](bool on) { subView->setDragHovered(on); },
                    [&] { return subView->dragHighlight(); }},
         }) {
        SCOPED_TRACE(target.name);
        target.hover(true);
        EXPECT_DOUBLE_EQ(target.highlight(), 0) << "the start";
        step(0.1);
        EXPECT_NEAR(target.highlight(), 0.5, 0.05) << "the middle of 0.2 s";
        step(0.1);
        EXPECT_DOUBLE_EQ(target.highlight(), 1) << "the end";

        // The drag leaves half-way through the next ease in: the outline goes from there.
        target.hover(false);
        step(0.2);
        EXPECT_DOUBLE_EQ(target.highlight(), 0);
        target.hover(true);
        step(0.08);
        const double reached = target.highlight();
        EXPECT_GT(reached, 0.1);
        EXPECT_LT(reached, 0.9);
        target.hover(false);
        EXPECT_DOUBLE_EQ(target.highlight(), reached) << "no jump";
        step(0.05);
        EXPECT_LT(target.highlight(), reached);
        step(0.2);
        EXPECT_DOUBLE_EQ(target.highlight(), 0);
    }
}

TEST_F(PanelMotionTest, TheNewlyAddedBorderFadesInAndOutWithTheMark) {
    const QString folder = makeFolder("Fresh");
    model->addFolderLink(folder, panel);
    ASSERT_TRUE(waitUntil([&] {
        settleViews();
        return model->link(folder) && model->link(folder)->id > 0;
    }));
    step(1); // the add's own mark has run out
    MainPanelView column(*env, panelRow(panel));
    settleViews();
    ASSERT_EQ(column.links()->tiles().size(), 1);
    LinkButton* tile = column.links()->tiles().first();
    const double full = std::min(1.0, env->theme().linkBackgroundOpacity * 2);
    EXPECT_DOUBLE_EQ(tile->look().borderOpacity, 0);

    // The link is marked again (moved back in, say): its tile eases the border in over 0.2 s.
    model->markLinkNewlyAdded(folder);
    settleViews();
    EXPECT_DOUBLE_EQ(tile->markOpacity(), 0) << "the start";
    step(0.1);
    EXPECT_NEAR(tile->look().borderOpacity, full * 0.5, full * 0.06) << "the middle";
    EXPECT_EQ(tile->look().borderWidth, 2);
    step(0.09);
    EXPECT_GT(tile->markOpacity(), 0.95);
    // The mark runs out at 0.2 s: the border eases out over the plain look, then is gone.
    step(0.02);
    EXPECT_FALSE(model->newlyAddedLinks().contains(folder));
    EXPECT_EQ(tile->look().state, LinkTileLook::State::plain);
    EXPECT_GT(tile->markOpacity(), 0.95) << "the way out starts from the full border";
    step(0.1);
    EXPECT_NEAR(tile->look().borderOpacity, full * 0.5, full * 0.1) << "half-way out";
    step(0.1);
    EXPECT_DOUBLE_EQ(tile->look().borderOpacity, 0);
    EXPECT_DOUBLE_EQ(tile->look().borderWidth, 0);

    // A tile built while the link is marked shows the border at once.
    model->markLinkNewlyAdded(folder);
    LinkButton fresh(*env, record(folder), LinkButton::Options::panelTile());
    EXPECT_DOUBLE_EQ(fresh.look().borderOpacity, full);
    step(1);
}

TEST_F(PanelMotionTest, AnIconCastsAFaintShadowJustOutsideItsEdge) {
    QImage square(64, 64, QImage::Format_ARGB32);
    square.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "PNG");
    LinkData web = linkRecord("https://example.org", LinkType::web);
    web.iconData = bytes;
    web.icon = square; // as the model holds it: the bytes decoded on a worker
    LinkButton tile(*env, web, LinkButton::Options::panelTile());
    tile.resize(230, tile.heightForWidth(230));
    ASSERT_FALSE(tile.showsPlaceholder());

    QImage canvas(tile.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    tile.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    // A web link's icon is drawn at 0.8 of its square, centred in it.
    const double edge = tile.iconEdge();
    const int left = int(std::round(tile.padding() + edge * 0.1));
    const int middle = canvas.height() / 2;
    EXPECT_EQ(canvas.pixelColor(left + 4, middle), QColor(Qt::white)) << "the icon itself";
    const QColor shadow = canvas.pixelColor(left - 1, middle);
    EXPECT_LT(shadow.lightness(), 255) << "a shadow just outside the icon";
    EXPECT_GT(shadow.lightness(), 225) << "a faint one";
    EXPECT_EQ(canvas.pixelColor(left - 4, middle), QColor(Qt::white)) << "and soon nothing";
}
