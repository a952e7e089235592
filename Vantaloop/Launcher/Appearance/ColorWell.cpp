/*
 * A button that shows a colour and opens a colour dialog when clicked. Picks take effect at once:
 * each change in the dialog is stored, repainted and announced through colorPicked, with no
 * confirming step.
 */
#include "Launcher/Appearance/ColorWell.h"

#include "Components/KitStyle.h"
#include "Components/WindowLevel.h"

#include <QColorDialog>
#include <QPainter>

namespace vl {

ColorWell::ColorWell(const QColor& colour, QWidget* parent) : QAbstractButton(parent), colour_(colour) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &ColorWell::openChooser);
}

void ColorWell::setColor(const QColor& colour) {
    // An equal colour costs no repaint. This setter itself does not emit colorPicked.
    if (colour_ == colour) return;
    colour_ = colour;
    update();
}

void ColorWell::openChooser() {
    if (!chooser_) {
        chooser_ = new QColorDialog(colour_, this);
        chooser_->setWindowFlag(Qt::Window);
        chooser_->setOption(QColorDialog::ShowAlphaChannel);
        chooser_->setOption(QColorDialog::NoButtons);
        // Closing destroys the dialog, so the null test above depends on chooser_ being cleared
        // when that happens.
        chooser_->setAttribute(Qt::WA_DeleteOnClose);
        connect(chooser_, &QColorDialog::currentColorChanged, this, [this](QColor picked) {
            // The dialog can stay open after the well is disabled; its changes are then ignored.
            if (!isEnabled() || !picked.isValid()) return;
            picked.setAlphaF(1);
            colour_ = picked;
            update();
            emit colorPicked(picked);
        });
    }
    chooser_->setCurrentColor(colour_);
    chooser_->show();
    WindowLevel::set(chooser_, WindowLevel::popUpMenu);
    chooser_->raise();
    chooser_->activateWindow();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a one-pixel outline on whole pixels, so it stays sharp under
    // antialiasing.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    kit::paintRoundedRect(painter, outer, 5, kit::secondary(this, 0.12), kit::secondary(this, 0.5));
    QColor fill = colour_;
    // Fades only the local copy, so colour_ keeps its value while the well is disabled.
    if (!isEnabled()) fill.setAlphaF(0.45);
    kit::paintRoundedRect(painter, outer.adjusted(3, 3, -3, -3), 3, fill, kit::secondary(this, 0.35));
}

} // namespace vl
