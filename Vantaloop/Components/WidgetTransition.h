#pragma once

#include "Components/EasedValue.h"
#include "Components/Motion.h"

#include <QGraphicsEffect>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace vl {

// Draws its widget with a transition look (opacity, scale about the centre, offset).
class TransitionEffect final : public QGraphicsEffect {
    Q_OBJECT
public:
    using QGraphicsEffect::QGraphicsEffect;
    void setLook(const motion::TransitionLook& look);
    const motion::TransitionLook& look() const { return look_; }

protected:
    void draw(QPainter* painter) override;

private:
    motion::TransitionLook look_;
};

// A widget's way in and out: `enter` shows it and eases it into place, `leave` eases it out and
// then hides it. Either may come while the other runs; it turns round from where the widget is.
// The effect sits on the widget only while it moves, so a widget at rest paints as before, and
// nothing ticks then. Owned by the widget (a child object).
class WidgetTransition final : public QObject {
    Q_OBJECT
public:
    WidgetTransition(QWidget* target, motion::Transition kind, double seconds);

    // The transition of a widget, made on first use.
    static WidgetTransition& of(QWidget* target, motion::Transition kind, double seconds);

    // Shown and eased into place from where it is (from nothing while hidden).
    void enter();
    // Comes in again from nothing, also when it is shown already.
    void enterAnew();
    // Eased out, then hidden; `gone` runs then (not when an enter comes first).
    void leave(std::function<void()> gone = {});
    // In place or gone at once (a widget built in its final state).
    void settle(bool shown);

    // 0 gone ... 1 in place.
    double shown() const { return shown_.value(); }
    bool isMoving() const { return shown_.isMoving(); }
    bool isLeaving() const { return shown_.target() == 0 && shown_.isMoving(); }
    motion::TransitionLook look() const;

private:
    void apply();

    QWidget* target_;
    motion::Transition kind_;
    double seconds_;
    EasedValue shown_{1};
    QPointer<TransitionEffect> effect_;
};

} // namespace vl
