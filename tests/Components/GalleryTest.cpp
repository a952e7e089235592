// Renders every kit component in each of its states, in light and dark, to
// <build>/gallery/<family>-<theme>.png so a person can look at the kit.
#include "Base/Localization.h"
#include "Components/AlertSupport.h"
#include "Components/Backgrounds.h"
#include "Components/ColorPresetView.h"
#include "Components/CommonButton.h"
#include "Components/CustomPicker.h"
#include "Components/CustomSlider.h"
#include "Components/Dialog.h"
#include "Components/DotGridView.h"
#include "Components/GrainGradient.h"
#include "Components/ModeButtonLabel.h"
#include "Components/SegmentedControl.h"
#include "Components/SelectAddButton.h"
#include "Components/SettingsCard.h"
#include "Components/ShortcutButton.h"
#include "Components/ShortcutDialog.h"
#include "Components/ShortcutKeyLabel.h"
#include "Components/SquareToggle.h"
#include "Components/Toast.h"
#include "Components/ToggleRowButton.h"
#include "Components/Tooltip.h"
#include "KitTestSupport.h"
#include "Platform/InputEvent.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace vl {
namespace {

// Finds the output folder by walking up from the test binary's directory to the first one that
// holds CMakeCache.txt, so the pictures land in the build root however deep the binary sits. The
// result of mkpath() is not looked at here; a folder that can't be made shows up later as a failed
// image.save() in Sheet::save().
QString galleryDir() {
    QDir dir(QCoreApplication::applicationDirPath());
    // The condition does all the work, so the body stays empty: cdUp() moves one level up, and
    // returns false at the root, which ends the loop even when no CMakeCache.txt was met.
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) {
    }
    const QString path = dir.absoluteFilePath(QStringLiteral("gallery"));
    QDir().mkpath(path);
    return path;
}

// True when rendering the widget alone on a transparent canvas leaves a visible pixel.
bool rendersSomething(QWidget* widget) {
    // An image of empty size would be null and have nothing to scan, so a widget that the layout
    // collapsed counts as rendering nothing.
    if (widget->size().isEmpty()) return false;
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawWindowBackground is left out on purpose: with it the window colour would be filled in
    // behind the widget, and even a blank component would leave visible pixels.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // One pixel with any alpha at all is enough, so a faint translucent component passes and the
    // scan stops there. Only a blank widget costs the full pass.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

// A page of captioned rows; every component placed on it is checked for an empty render.
class Sheet {
public:
    // The page gets the theme's palette before any component is added, and children without a
    // palette of their own inherit it. The page has no parent, so the Sheet owns it.
    explicit Sheet(const QPalette& palette) : page_(new QWidget()) {
        page_->setPalette(palette);
        // Fills the page with the palette's Window colour, so the picture shows the components on
        // the theme's own background.
        page_->setAutoFillBackground(true);
        layout_ = new QVBoxLayout(page_);
        layout_->setContentsMargins(16, 16, 16, 16);
        layout_->setSpacing(10);
    }
    // Deleting the page deletes every component that row() placed on it. The pointers in
    // components_ own nothing and are valid only until here.
    ~Sheet() { delete page_; }

    QWidget* page() const { return page_; }

    // Puts a caption and the given widgets on one line. The page takes ownership through the
    // layout, so callers pass freshly made widgets and must not delete them. With stretch the
    // widgets share the spare width, which suits sliders and other controls that fill a row;
    // without it they stay packed to the left.
    void row(const QString& caption, std::initializer_list<QWidget*> widgets, bool stretch = false) {
        auto* line = new QHBoxLayout();
        line->setSpacing(12);
        auto* label = new QLabel(caption);
        // Each row is a layout of its own, so only a fixed caption width makes the components of
        // different rows start at the same x.
        label->setFixedWidth(210);
        label->setFont(QFont(label->font().family(), 9));
        line->addWidget(label);
        for (QWidget* w : widgets) {
            line->addWidget(w, stretch ? 1 : 0);
            // Only the components are recorded, not the caption, so a visible caption can't hide
            // an empty component from the check in save().
            components_.push_back(w);
        }
        // The trailing stretch takes up the spare width, which would otherwise be spread over the
        // row.
        if (!stretch) line->addStretch(1);
        layout_->addLayout(line);
    }

    // Lays the page out, checks each component and writes the picture.
    void save(const QString& name) {
        // Keeps the height of the size hint but makes the page at least 560 wide: a hint of 430 x
        // 300 becomes 560 x 300, one of 700 x 300 stays as it is.
        page_->resize(page_->sizeHint().expandedTo(QSize(560, 0)));
        // The page is never shown, so the layout has to be run by hand. rendersSomething() reads
        // each widget's size before it renders, and without this step it would see the sizes from
        // before the layout.
        page_->layout()->activate();
        page_->ensurePolished();
        // These are EXPECTs, so one blank component is reported by class name and the picture is
        // still written, which is when it is most useful to look at.
        for (QWidget* w : components_)
            EXPECT_TRUE(rendersSomething(w)) << name.toStdString() << ": " << w->metaObject()->className();
        const QImage image = page_->grab().toImage();
        EXPECT_FALSE(image.isNull());
        const QString file = galleryDir() + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }

private:
    // Created and deleted by the Sheet, and the Qt parent of everything placed on it.
    QWidget* page_;
    QVBoxLayout* layout_;
    std::vector<QWidget*> components_;
};

// Holds the clock of the running test where both the fixture and the free function inBothThemes()
// can reach it. It is empty outside a test, between TearDown() and the next SetUp().
std::shared_ptr<Clock>& galleryClock() {
    static std::shared_ptr<Clock> clock;
    return clock;
}

// Every gallery test runs on a manual clock, so fades and state animations are moved to their end.
class Gallery : public ::testing::Test {
protected:
    void SetUp() override {
        // A new clock for each test, so no timer or elapsed time carries over from the one before.
        galleryClock() = std::make_shared<ManualClock>();
        Clock::setShared(galleryClock());
    }
    void TearDown() override {
        // Queued work is run while the manual clock is still the shared one; after the next line
        // it would find a different clock.
        test::drain();
        Clock::setShared(nullptr);
        galleryClock().reset();
    }
};

// Builds one family's sheet in light and in dark.
void inBothThemes(const QString& family, const std::function<void(Sheet&)>& build) {
    for (const auto& [theme, palette] : {std::pair{QStringLiteral("light"), test::lightPalette()},
                                         std::pair{QStringLiteral("dark"), test::darkPalette()}}) {
        SCOPED_TRACE(theme.toStdString());
        // The application palette is set as well as the page's, and before build() runs, since
        // some builders read their accent from it and the tooltip and the chooser are windows
        // outside the page.
        QApplication::setPalette(palette);
        Sheet sheet(palette);
        build(sheet);
        // Let state animations (the disabled buttons' shrink) reach their end.
        if (auto clock = std::dynamic_pointer_cast<ManualClock>(galleryClock())) clock->advance(1);
        // Timers that fired during the advance may have queued further work, which has to run
        // before the components are checked and drawn.
        test::drain();
        sheet.save(family + QLatin1Char('-') + theme);
    }
}

// Returns the widget so that a disabled component can be written straight into a row's list.
QWidget* disabled(QWidget* w) {
    w->setEnabled(false);
    return w;
}

// Delivers an enter event directly, with no pointer involved. sendEvent() is synchronous, so the
// widget has handled it by the time this returns.
void hover(QWidget* w) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(w, &enter);
}

TEST_F(Gallery, Buttons) {
    inBothThemes("buttons", [](Sheet& s) {
        for (auto style : {ButtonStyle::primary, ButtonStyle::secondary}) {
            const QString name = style == ButtonStyle::primary ? "primary" : "secondary";
            s.row("CommonButton " + name, {new CommonButton("Tiny", style, ButtonSize::tiny),
                                           new CommonButton("Small", style, ButtonSize::small),
                                           new CommonButton("Normal", style, ButtonSize::normal),
                                           new CommonButton("Medium", style, ButtonSize::medium),
                                           new CommonButton("Large", style, ButtonSize::large)});
        }
        auto* off = new CommonButton("Disabled", ButtonStyle::primary);
        off->setDisabled(true);
        auto* off2 = new CommonButton("Disabled", ButtonStyle::secondary);
        off2->setDisabled(true);
        s.row("CommonButton disabled", {off, off2});
        s.row("SelectAddButton",
              {new SelectAddButton(QColor(0, 122, 255), 12, SelectAddButtonStyle::icon),
               new SelectAddButton(QColor(52, 199, 89), 12, SelectAddButtonStyle::button)});
        // The first button has no key at all, the second a key with two modifiers, so both the
        // empty and the filled look are on the sheet.
        s.row("ShortcutButton",
              {new ShortcutButton(std::nullopt, 0),
               new ShortcutButton(std::uint16_t(49), EventFlags::Command | EventFlags::Shift)},
              true);
        auto* hovered = new ToggleRowButton("Hovered, on", 13, true);
        // Sent before the clock is moved on in inBothThemes(), so if the hover look is animated on
        // the shared clock, it is at its end in the picture.
        hover(hovered);
        s.row("ToggleRowButton",
              {new ToggleRowButton("Off", 13, false), new ToggleRowButton("On", 13, true), hovered}, true);
        auto* on = new SquareToggle();
        on->setChecked(true);
        auto* labelled = new SquareToggle();
        labelled->setText("With label");
        s.row("SquareToggle", {new SquareToggle(), on, labelled});
    });
}

TEST_F(Gallery, Controls) {
    inBothThemes("controls", [](Sheet& s) {
        // The first argument is the value, as the caption says: both ends of the range and one
        // value between them, since the ends are where a handle or fill is most easily cut off.
        s.row("CustomSlider 0 / 0.35 / 1",
              {new CustomSlider(0, 0, 1, 0.01), new CustomSlider(0.35, 0, 1, 0.01),
               new CustomSlider(1, 0, 1, 0.01)},
              true);
        s.row("CustomSlider disabled", {disabled(new CustomSlider(0.6, 0, 1, 0.01))}, true);
        const std::vector<SegmentedControlTab> tabs{
            {"general", "General"}, {"content", "Content"}, {"more", "More"}};
        // Makes a new label for each call and writes the tab's id on it, so the picture shows
        // which pane the control asked for.
        auto pane = [](const QString& id) { return new QLabel("Pane: " + id); };
        s.row("SegmentedControl", {new SegmentedControl(tabs, "general", 12, pane)}, true);
        s.row("SegmentedControl other", {new SegmentedControl(tabs, "more", 12, pane)}, true);
        // A single tab is the smallest list a control can show, with no neighbour to switch to.
        s.row("SegmentedControl one tab", {new SegmentedControl({{"only", "Only"}}, "only", 12, pane)}, true);
        s.row("CustomPicker auto / custom", {new CustomPicker(13, true), new CustomPicker(13, false)});
    });
}

TEST_F(Gallery, ColoursAndLabels) {
    inBothThemes("labels", [](Sheet& s) {
        QStringList presets = ColorPresetView::launcherPresets();
        s.row("ColorPresetView", {new ColorPresetView(presets, Qt::red, 12)}, true);
        // None of these is a six-digit hex colour: the first has five digits, the second has no
        // hex digits, the third has three. The view still has to draw something for them, or
        // save() reports it.
        s.row("ColorPresetView invalid", {new ColorPresetView({"#12345", "zzzzzz", "F80"}, Qt::red, 12)},
              true);
        // inBothThemes() has already set the application palette, so this is QColor(0, 122, 255)
        // in the light pass and QColor(10, 132, 255) in the dark one.
        const QColor accent = QApplication::palette().color(QPalette::Highlight);
        s.row("ModeButtonLabel", {new ModeButtonLabel("Keep", true, accent, 13),
                                  new ModeButtonLabel("Enable", false, accent, 13)});
        s.row("ShortcutButtonLabel", {new ShortcutButtonLabel("Super", true, accent, 12),
                                      new ShortcutButtonLabel("Alt", false, accent, 12)});
        // The last label passes 0 for the two numbers the others set to 6, 2 and 8, 3, which shows
        // the tightest form beside the roomy ones.
        s.row("ShortcutKeyLabel", {new ShortcutKeyLabel("Ctrl", QColor(255, 149, 0), 6, 2, 12),
                                   new ShortcutKeyLabel("Ctrl + Shift", accent, 8, 3, 12),
                                   new ShortcutKeyLabel("Tight", accent, 0, 0, 12)});
    });
}

// Stripes behind a translucent background, so the material shows what it covers.
class Backdrop final : public QWidget {
public:
    // Without margins the content covers the whole backdrop, so every stripe is seen through it.
    // The layout takes ownership of the content and passes its minimum size on to this widget.
    explicit Backdrop(QWidget* content) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }

protected:
    // Qt paints a parent before its children, so the stripes are already there when the content is
    // drawn over them.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor stripes[] = {QColor(255, 69, 58), QColor(255, 214, 10), QColor(48, 209, 88),
                                  QColor(10, 132, 255)};
        // Each stripe leans to the left by the full height, so the starting points must run on
        // past the right edge to reach the lower right corner. At 120 x 40 the last i is 13: that
        // line starts at x = 156 and ends at x = 116 on the bottom edge. Stopping at the width
        // would leave that corner bare.
        for (int i = 0; i * 12 < width() + height(); ++i) {
            painter.setPen(QPen(stripes[i % 4], 6));
            painter.drawLine(i * 12, 0, i * 12 - height(), height());
        }
    }
};

TEST_F(Gallery, Backgrounds) {
    inBothThemes("backgrounds", [](Sheet& s) {
        // Gives a widget an area of at least 120 by h, since a bare surface may have no size of
        // its own and an empty one fails the check in save().
        auto sized = [](QWidget* w, int h = 40) {
            w->setMinimumSize(120, h);
            return w;
        };
        // The size is set on the content, not on the Backdrop, whose layout takes its minimum from
        // what it holds.
        auto backed = [&](QWidget* w) {
            sized(w);
            return new Backdrop(w);
        };
        // The case for 0 is a plain QWidget, so the stripes show uncovered next to the other two.
        // What save() checks here is the Backdrop, which always has its stripes; how the material
        // looks is for the eye to judge.
        s.row("BlurredBackground 1 / 0.5 / 0",
              {backed(new BlurredBackground(VisualMaterial::underWindowBackground, BlendingMode::behindWindow,
                                            1.0)),
               backed(new BlurredBackground(VisualMaterial::hudWindow, BlendingMode::withinWindow, 0.5)),
               new Backdrop(sized(new QWidget()))});
        s.row("SwiftBlurBackground thin / thick",
              {backed(new SwiftBlurBackground(SwiftMaterial::ultraThin, 1.0)),
               backed(new SwiftBlurBackground(SwiftMaterial::ultraThick, 1.0))});
        auto* grid = new DotGridView();
        auto* dense = new DotGridView();
        dense->setGrid(8, 3, QColor(0, 122, 255), 0.6);
        s.row("DotGridView default / dense", {sized(grid, 80), sized(dense, 80)}, true);
        // The gradient comes as an image and not as a widget, so a label carries it onto the page.
        auto* grain = new QLabel();
        grain->setPixmap(QPixmap::fromImage(grainGradientImage(QSize(240, 80), 0.33)));
        s.row("grainGradientStyle 0.33", {grain});
        // A minimum height of 1 in place of the usual 40 lets the line keep its thinness.
        s.row("Line", {sized(new Line(), 1)}, true);
        auto* content = new QLabel("Card content");
        s.row("SettingsCard", {settingsCard(content)}, true);
    });
}

TEST_F(Gallery, Alerts) {
    inBothThemes("alerts", [](Sheet& s) {
        QMessageBox* question =
            AlertSupport::makePanel(nullptr, "Change language?", true, "The app restarts to apply it.");
        AlertSupport::addButton(*question, localized("quova.message.confirm"), AlertSupport::firstButton);
        AlertSupport::addButton(*question, localized("quova.message.cancel"), AlertSupport::secondButton);
        // The page deletes the boxes along with the sheet, so they must not delete themselves on
        // closing.
        question->setAttribute(Qt::WA_DeleteOnClose, false);
        QMessageBox* notice = AlertSupport::makePanel(nullptr, "Shared", true, "The link was copied.");
        AlertSupport::addButton(*notice, localized("quova.message.confirm"), AlertSupport::firstButton);
        notice->setAttribute(Qt::WA_DeleteOnClose, false);
        QMessageBox* loading = AlertSupport::makePanel(nullptr, "", false, "Adding web link…");
        AlertSupport::addButton(*loading, localized("quova.message.cancel"), AlertSupport::secondButton)
            ->setEnabled(false);
        loading->setAttribute(Qt::WA_DeleteOnClose, false);
        for (QMessageBox* box : {question, notice, loading}) {
            // As plain widgets the boxes take their place in the row as part of the page, instead
            // of being windows of their own.
            box->setWindowFlags(Qt::Widget);
            box->ensurePolished();
        }
        s.row("CancelAlert", {question});
        s.row("OkAlert", {notice});
        s.row("LoadingAlert", {loading});
    });
}

TEST_F(Gallery, ShortcutDialog) {
    inBothThemes("shortcut-dialog", [](Sheet& s) {
        StoredShortcut stored{40, EventFlags::Command | EventFlags::Option};
        // Reading always gives the same shortcut and writing is ignored, so clearing one dialog
        // can't change what the next one loads. The shortcut is captured by value because the
        // dialogs live on after this function has returned, until the sheet is deleted.
        ShortcutDialog::Binding binding{[stored] { return stored; }, [](StoredShortcut) {}};
        auto* idle =
            new ShortcutDialog(localized("quova.shortcut.dialog.title"), "Opens the launcher", binding);
        idle->setWindowFlags(Qt::Widget);
        idle->loadCurrent();
        auto* cleared = new ShortcutDialog(localized("quova.shortcut.dialog.title"), "", binding);
        cleared->setWindowFlags(Qt::Widget);
        cleared->loadCurrent();
        // Must come after loadCurrent(), which would otherwise bring the stored shortcut back.
        cleared->clearShortcut();
        test::drain();
        // The dialog gets a pointer to the recorder and is drawn only after this function has
        // returned, so the recorder has to outlive it. Being static, it serves both theme passes.
        static ShortcutRecorder recorder;
        auto* recording =
            new ShortcutDialog(localized("quova.shortcut.dialog.title"), "", binding, {}, nullptr, &recorder);
        recording->setWindowFlags(Qt::Widget);
        recording->loadCurrent();
        recording->toggleRecording();
        test::drain();
        s.row("ShortcutDialog stored", {idle});
        s.row("ShortcutDialog cleared", {cleared});
        s.row("ShortcutDialog recording", {recording});
    });
}

TEST_F(Gallery, FloatingWindows) {
    inBothThemes("floating", [&](Sheet& s) {
        Tooltip::shared().present("Reload page", TooltipEdge::top, QRectF(10, 10, 20, 20),
                                  QRectF(300, 300, 200, 100), 11, 0);
        QWidget* bubble = Tooltip::shared().tooltipWindow();
        // A failed ASSERT leaves only this lambda: inBothThemes() still saves the sheet without
        // these rows and goes on to the next theme.
        ASSERT_NE(bubble, nullptr);
        EXPECT_TRUE(rendersSomething(bubble));
        // The bubble's window belongs to the shared tooltip and can't be moved onto the page, so a
        // picture of it is placed there. It must be grabbed before fadeOut() takes the bubble
        // away.
        auto* bubbleShot = new QLabel();
        bubbleShot->setPixmap(bubble->grab());
        Tooltip::shared().fadeOut(0);

        auto* toast = new ToastView();
        toast->setContent("Link copied", QIcon());
        auto* toastWithIcon = new ToastView();
        QPixmap dot(16, 16);
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setBrush(Qt::black);
        painter.drawEllipse(2, 2, 12, 12);
        // The drawing has to be finished before the pixmap is handed to the icon.
        painter.end();
        toastWithIcon->setContent("Moving window — release to drop", QIcon(dot));
        s.row("Tooltip bubble", {bubbleShot});
        s.row("ToastView", {toast, toastWithIcon});
    });
}

TEST_F(Gallery, OpenPanels) {
    inBothThemes("open-panels", [](Sheet& s) {
        // A fixed list keeps the picture the same on every machine, whatever is installed there.
        Dialog::setApplicationProvider([] {
            return std::vector<Dialog::InstalledApplication>{
                {"Editor", "/usr/share/applications/editor.desktop", {}},
                {"Files", "/usr/share/applications/files.desktop", {}},
                {"Terminal", "/usr/share/applications/term.desktop", {}}};
        });
        Dialog::chooseApplication(std::nullopt, 101, [](std::optional<QUrl>) {});
        QDialog* chooser = nullptr;
        // chooseApplication() gives back no dialog, so it is looked up among the visible top-level
        // windows. The last visible QDialog wins, so no other dialog may be open at this point.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) chooser = d;
        ASSERT_NE(chooser, nullptr);
        chooser->resize(360, 260);
        auto* shot = new QLabel();
        // Grabbed while the chooser is still open; the label keeps the picture after reject().
        shot->setPixmap(chooser->grab());
        chooser->reject();
        // Clears the provider so that the made-up applications don't reach later tests.
        Dialog::setApplicationProvider({});
        s.row("Dialog.chooseApplication", {shot});
    });
    test::drain();
}

} // namespace
} // namespace vl
