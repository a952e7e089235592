/*
 * Draws the tinted shortcut notice and passes a click on its button to a function installed from
 * outside. That function is held once for the whole program, not per view, so the view needs no
 * knowledge of the gesture settings. One colour given at construction tints the symbol, the
 * button, the fill and the outline.
 */
#include "Launcher/Appearance/LauncherShortcutView.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Components/KitStyle.h"
#include "Components/Symbol.h"
#include "Launcher/Appearance/LauncherSettingRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl {

namespace {

// A local static is built on first use, so the opener can be installed before any view exists.
LauncherShortcutView::GestureSettingsOpener& opener() {
    static LauncherShortcutView::GestureSettingsOpener instance;
    return instance;
}

} // namespace

// Replaces the opener for existing views too, since they look it up at each click.
void LauncherShortcutView::setGestureSettingsOpener(GestureSettingsOpener open) {
    opener() = std::move(open);
}

LauncherShortcutView::LauncherShortcutView(const QColor& colour, qreal fontSize, QWidget* parent)
    : QFrame(parent), colour_(colour) {
    using namespace launchersettings;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(5);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(5);
    auto* symbol = new QLabel(this);
    // Rendered for the pixel ratio at construction; the pixmap is not renewed later.
    symbol->setPixmap(symbolPixmap("keyboard", int(fontSize + 2), colour, devicePixelRatioF()));
    titleRow->addWidget(symbol);
    titleRow->addWidget(
        label(localized("launcher.settings.general.shortcut.title"), fontSize, QFont::Medium));
    titleRow->addStretch();
    column->addLayout(titleRow);

    auto* descriptionRow = new QHBoxLayout();
    descriptionRow->setSpacing(5);
    auto* description =
        label(format("launcher.settings.general.shortcut.description", localized("swift.keyboard.title")),
              fontSize - 1);
    description->setWordWrap(true);
    description->setForegroundRole(QPalette::PlaceholderText);
    QSizePolicy wrapping(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The wrapped text needs more lines as it gets narrower; this lets the layout ask for the
    // matching height.
    wrapping.setHeightForWidth(true);
    description->setSizePolicy(wrapping);
    descriptionRow->addWidget(description, 1);
    button_ = new QPushButton(localized("launcher.settings.general.shortcut.go_to_settings"), this);
    button_->setFont(kit::systemFont(fontSize - 1, QFont::Medium));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                                          "border-radius: 5px; padding: 4px 12px; }")
                               .arg(colour.name()));
    connect(button_, &QPushButton::clicked, this, [] {
        // Calling an empty std::function throws, so without an installed opener a click does
        // nothing.
        if (opener()) opener()(QStringLiteral("keyboard"), AppIdentity::appName());
    });
    descriptionRow->addWidget(button_);
    column->addLayout(descriptionRow);
}

void LauncherShortcutView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the edges on pixel centres: a width of 200 runs from 0.5 to 199.5,
    // so a thin outline is not cut off.
    kit::paintRoundedRect(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5,
                          kit::withOpacity(colour_, 0.1), kit::withOpacity(colour_, 0.3));
}

} // namespace vl
