/*
 * Builds the settings page from the stored values and wires its controls back to storage. Both
 * chord sections work on one shared choice object, so a pick in one can change the other.
 * Everything below the header sits in a single container, which lets one call disable and cover it
 * as a whole. The feature switch stores its value, announces the change and then updates the page,
 * while the tip switch only stores.
 */
#include "Magnet/MagnetSettingView.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/Backgrounds.h"
#include "Components/DisabledOverlay.h"
#include "Components/KitStyle.h"
#include "Components/SwitchToggle.h"
#include "Components/ToggleRowButton.h"
#include "Magnet/GridSection.h"
#include "Magnet/Magnet.h"
#include "Magnet/MagnetShortcutChoice.h"
#include "Magnet/MagnetShortcutSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vl {

namespace {
// The page's colours: the grids in blue, the drag chord in green, the resize chord in orange.
const QColor kGridColor(0, 122, 255);
const QColor kDragColor(52, 199, 89);
const QColor kResizeColor(255, 149, 0);
} // namespace

MagnetSettingView::MagnetSettingView(QWidget* parent) : QWidget(parent) {
    setFixedWidth(kWidth);
    background_ =
        new BlurredBackground(VisualMaterial::underWindowBackground, BlendingMode::behindWindow, 1.0, this);
    // The background is not part of the layout: it stays beneath its siblings, and resizeEvent
    // fits it to the page.
    background_->lower();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);

    // Each show builds the page anew, so it starts from what is stored.
    const bool enabled = Magnet::isEnabled();
    auto* header = new QHBoxLayout();
    header->setSpacing(5);
    auto* title = new QLabel(localized("vantaloop.struct.feature.magnet.title"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(kit::systemFont(kFontSize + 1, QFont::Medium));
    header->addWidget(title);
    header->addStretch(1);
    enable_ = new SwitchToggle(enabled, this);
    header->addWidget(enable_);
    layout->addLayout(header);

    sections_ = new QWidget(this);
    auto* stack = new QVBoxLayout(sections_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    GridSet grids;
    for (const GridType type : kOfferedGrids)
        grids.set(type, Magnet::isGridOn(type));
    grids_ = new GridSection(kGridColor, kFontSize, grids, sections_);
    // Must exist before both sections, which are given a reference to it and read their first
    // chord from it.
    choice_ = new MagnetShortcutChoice(Magnet::magnetDragShortcut(), Magnet::magnetResizeShortcut(), this);
    drag_ = new MagnetShortcutSection(*choice_, MagnetShortcutChoice::Operation::drag, kDragColor, kFontSize,
                                      sections_);
    resize_ = new MagnetShortcutSection(*choice_, MagnetShortcutChoice::Operation::resize, kResizeColor,
                                        kFontSize, sections_);
    tip_ = new ToggleRowButton(localized("quova.message.tip"), kFontSize, Magnet::magnetTip(), sections_);
    stack->addWidget(grids_);
    stack->addWidget(drag_);
    stack->addWidget(resize_);
    stack->addWidget(tip_);
    layout->addWidget(sections_);
    // Created after the sections and outside their layout, so it lies over them instead of taking
    // a row of its own.
    overlay_ = new DisabledOverlay(8, sections_);

    // The tip is read when a window is taken: it needs no announcement.
    connect(tip_, &ToggleRowButton::toggled, this,
            [](bool on) { SettingsStore::shared().setValue(QStringLiteral("magnetTip"), on); });
    // The value is stored before the post, so code that reads the setting in answer to it finds
    // the new one.
    connect(enable_, &QAbstractButton::toggled, this, [this](bool on) {
        SettingsStore::shared().setValue(QStringLiteral("magnet"), on);
        NotificationCenter::shared().post(QStringLiteral("MagnetConfigChanged"));
        applyEnabled(on);
    });
    // The switch got its first state before the connection was made, so that state has to be
    // applied here by hand.
    applyEnabled(enabled);
}

void MagnetSettingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
}

void MagnetSettingView::applyEnabled(bool on) {
    sections_->setEnabled(on);
    overlay_->setVisible(!on);
    if (!on) overlay_->raise();
}

// isHidden tells whether the overlay itself was hidden, so the answer also holds while the page is
// not on screen.
bool MagnetSettingView::sectionsCovered() const {
    return !overlay_->isHidden() && !sections_->isEnabled();
}

} // namespace vl
