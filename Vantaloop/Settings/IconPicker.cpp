/*
 * Lays out a row of clickable icon tiles and reports the clicks. The picker alone holds the
 * selection, and the tiles ask it while painting whether they are the chosen one, so a new choice
 * needs only a repaint.
 */
#include "Settings/IconPicker.h"

#include "Components/KitStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QSvgRenderer>

namespace vl {

namespace {
class IconTile final : public QAbstractButton {
public:
    IconTile(AppIcon icon, int side, const IconPicker* picker, QWidget* parent)
        : QAbstractButton(parent), icon_(std::move(icon)), picker_(picker), renderer_(icon_.resourcePath()) {
        setObjectName(icon_.assetName);
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        setToolTip(icon_.assetName);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Leaves room for the outline, which is 2 wide and centred on the path: in a tile of 48
        // the box runs from 1 to 47 and the outline from 0 to 48.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        const QPainterPath shape = kit::roundedRect(box, 10);
        if (renderer_.isValid()) {
            painter.save();
            painter.setClipPath(shape);
            renderer_.render(&painter, box);
            // Drops the clip, which would otherwise cut off the outer half of the outline.
            painter.restore();
        } else {
            painter.fillPath(shape, QColor(128, 128, 128, 77));
        }
        const bool chosen = picker_->selected() == icon_;
        painter.setPen(QPen(chosen ? kit::accent(this) : Qt::transparent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }

private:
    // Must stay declared before renderer_, whose initializer reads it.
    AppIcon icon_;
    // Not owned; the tile is a child of this picker.
    const IconPicker* picker_;
    QSvgRenderer renderer_;
};
} // namespace

IconPicker::IconPicker(int tileSize, const AppIcon& selected, QWidget* parent)
    : QWidget(parent), selected_(selected) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const AppIcon& icon : AppIcon::allIcons()) {
        auto* tile = new IconTile(icon, tileSize, this, this);
        connect(tile, &QAbstractButton::clicked, this, [this, icon] { choose(icon); });
        row->addWidget(tile);
    }
}

QWidget* IconPicker::tile(const QString& assetName) const {
    return findChild<QWidget*>(assetName, Qt::FindDirectChildrenOnly);
}

void IconPicker::choose(const AppIcon& icon) {
    selected_ = icon;
    update();
    // The tile chosen before has to lose its outline too.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->update();
    // Emitted last, so a receiver that calls selected() gets the new icon.
    emit chosen(icon);
}

} // namespace vl
