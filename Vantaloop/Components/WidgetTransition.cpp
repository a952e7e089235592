/*
 * Eases a widget in and out through one value, shown_, from 0 (gone) to 1 (in place). Changes of
 * the value run apply(), which turns it into a look and hands it to a TransitionEffect that paints
 * the widget as a scaled, faded and shifted pixmap. The effect is put on for the movement and
 * taken off at either end.
 */
#include "Components/WidgetTransition.h"

#include <QPainter>
#include <QWidget>

namespace vl {

void TransitionEffect::setLook(const motion::TransitionLook& look) {
    look_ = look;
    update();
}

void TransitionEffect::draw(QPainter* painter) {
    if (look_.opacity >= 1 && look_.scale == 1 && look_.offset.isNull()) {
        drawSource(painter);
        return;
    }
    if (look_.opacity <= 0 || look_.scale <= 0) return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setOpacity(painter->opacity() * look_.opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Moves the centre to the origin, scales, then moves it back with the offset added: with
    // centre (50, 20), offset (0, 8) and scale 0.5 the corner (0, 0) lands at (25, 18).
    painter->translate(centre + look_.offset);
    painter->scale(look_.scale, look_.scale);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

WidgetTransition::WidgetTransition(QWidget* target, motion::Transition kind, double seconds)
    : QObject(target), target_(target), kind_(kind), seconds_(seconds) {
    shown_.jumpTo(target->isHidden() ? 0 : 1);
    shown_.onChange([this] { apply(); });
}

WidgetTransition& WidgetTransition::of(QWidget* target, motion::Transition kind, double seconds) {
    // An existing transition keeps its own kind and seconds; the arguments passed now are ignored.
    if (auto* existing = target->findChild<WidgetTransition*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new WidgetTransition(target, kind, seconds);
}

motion::TransitionLook WidgetTransition::look() const {
    return motion::transitionLook(kind_, shown_.value(), QSizeF(target_->size()));
}

void WidgetTransition::enter() {
    if (target_->isHidden()) shown_.jumpTo(0);
    target_->show();
    shown_.animateTo(1, seconds_);
    apply(); // the first frame already shows the start of the way in
}

void WidgetTransition::enterAnew() {
    shown_.jumpTo(0);
    enter();
}

void WidgetTransition::leave(std::function<void()> gone) {
    if (target_->isHidden()) {
        shown_.jumpTo(0);
        if (gone) gone();
        return;
    }
    QPointer<QWidget> target(target_);
    shown_.animateTo(0, seconds_, [target, gone = std::move(gone)] {
        if (target) target->hide();
        if (gone) gone();
    });
    apply();
}

void WidgetTransition::settle(bool shown) {
    shown_.jumpTo(shown ? 1 : 0);
    target_->setVisible(shown);
    apply();
}

void WidgetTransition::apply() {
    // The value is still 1 when a way out begins, so isMoving() must be asked too.
    const bool atRest = !shown_.isMoving() && (shown_.value() == 1 || shown_.value() == 0);
    if (atRest) {
        // At rest the widget paints by itself again.
        if (effect_) target_->setGraphicsEffect(nullptr);
        return;
    }
    // setGraphicsEffect(nullptr) deletes the effect and so empties this guarded pointer; the next
    // movement then builds a new one.
    if (!effect_) {
        effect_ = new TransitionEffect();
        target_->setGraphicsEffect(effect_);
    }
    effect_->setLook(look());
}

} // namespace vl
