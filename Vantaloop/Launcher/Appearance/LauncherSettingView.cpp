/*
 * Builds the settings page and keeps its switch, tabs and cover in step with one
 * LauncherSettingModel. A flip of the switch goes to the model, and showEnabled takes the state
 * back from the model's changed signal. The cards inside the tabs get the same model by reference.
 * A show made by the program has the model read its values again, and a change of tab refits the
 * surrounding window.
 */
#include "Launcher/Appearance/LauncherSettingView.h"

#include "Base/Localization.h"
#include "Components/Backgrounds.h"
#include "Components/DisabledOverlay.h"
#include "Components/SegmentedControl.h"
#include "Components/SettingsWindowHolder.h"
#include "Components/SwitchToggle.h"
#include "Launcher/Appearance/LauncherBackgoundSeciton.h"
#include "Launcher/Appearance/LauncherGeneralSection.h"
#include "Launcher/Appearance/LauncherLinkSection.h"
#include "Launcher/Appearance/LauncherPanelSection.h"
#include "Launcher/Appearance/LauncherSettingRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace vl {

namespace {
const QColor sectionAccent(0, 122, 255);
}

LauncherSettingView::LauncherSettingView(LauncherSettingModel::Hooks hooks, QWidget* parent)
    : QWidget(parent), model_(new LauncherSettingModel(std::move(hooks), this)) {
    setFixedWidth(pageWidth);
    background_ =
        new BlurredBackground(VisualMaterial::underWindowBackground, BlendingMode::behindWindow, 1.0, this);
    background_->lower();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(15, 15, 15, 15);
    page->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setSpacing(5);
    header->addWidget(launchersettings::label(localized("vantaloop.struct.feature.launcher.title"),
                                              fontSize + 1, QFont::Medium));
    header->addStretch();
    enable_ = new SwitchToggle(model_->state().launcher, this);
    header->addWidget(enable_);
    page->addLayout(header);
    connect(enable_, &QAbstractButton::toggled, this, [this](bool on) { model_->setLauncherEnabled(on); });

    // The switch stays outside this widget: showEnabled disables it with all its children, and a
    // switch in here could not turn the launcher on again.
    sections_ = new QWidget(this);
    auto* sections = new QVBoxLayout(sections_);
    sections->setContentsMargins(0, 0, 0, 0);
    tabs_ = new SegmentedControl(
        {{"general", localized("launcher.settings.button.general")},
         {"content", localized("launcher.settings.button.content")}},
        "general", fontSize, [this](const QString& id) { return buildTab(id); }, sections_);
    sections->addWidget(tabs_);
    page->addWidget(sections_);
    overlay_ = new DisabledOverlay(8, sections_);
    connect(tabs_, &SegmentedControl::selectedTabChanged, this, [this] {
        // The window takes the height of the new tab once it is laid out.
        QTimer::singleShot(0, this, [this] {
            // A page shown as its own window has no holder window around it and is left as it is.
            if (QWidget* w = window(); w && w != this) fitToPage(w, w->screen());
        });
    });
    connect(model_, &LauncherSettingModel::changed, this, [this] { showEnabled(model_->state().launcher); });
    // The signal reports later changes only, so the first state is applied by hand.
    showEnabled(model_->state().launcher);
}

// The ids must match those given to the tabs above; another id yields an empty pane. The pane has
// no parent yet, so the caller has to take it over.
QWidget* LauncherSettingView::buildTab(const QString& id) {
    auto* pane = new QWidget();
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (id == QLatin1String("general")) {
        layout->addWidget(new LauncherGeneralSection(*model_, sectionAccent, fontSize, pane));
        layout->addWidget(new LauncherBackgoundSeciton(*model_, fontSize, pane));
    } else if (id == QLatin1String("content")) {
        layout->addWidget(new LauncherLinkSection(*model_, fontSize, pane));
        layout->addWidget(new LauncherPanelSection(*model_, fontSize, pane));
    }
    return pane;
}

void LauncherSettingView::showEnabled(bool on) {
    // Without the blocker setChecked would emit toggled and send the model's own state back to it
    // as a user's choice.
    const QSignalBlocker block(enable_);
    enable_->setChecked(on);
    sections_->setEnabled(on);
    overlay_->setVisible(!on);
    overlay_->raise();
}

void LauncherSettingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; those do not reload.
    if (!event->spontaneous()) model_->reloadValues();
}

void LauncherSettingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The background is in no layout, so it has to follow the page's size here.
    background_->setGeometry(rect());
}

} // namespace vl
