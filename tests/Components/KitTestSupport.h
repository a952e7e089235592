#pragma once

#include "Base/Clock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

#include <memory>

namespace vl::test {

// Runs queued main-queue work (several passes, since hops may queue further hops).
inline void drain(int passes = 4) {
    for (int i = 0; i < passes; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

inline void sendClick(QWidget* widget, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

inline void sendDrag(QWidget* widget, QPointF to) {
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// A palette as the theme manager applies it (accent = highlight).
inline QPalette themePalette(QColor window, QColor text, QColor base, QColor button, QColor accent) {
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Button, button);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

inline QPalette lightPalette() {
    return themePalette(QColor(236, 236, 236), QColor(0, 0, 0, 217), Qt::white, Qt::white,
                        QColor(0, 122, 255));
}

inline QPalette darkPalette() {
    return themePalette(QColor(40, 40, 40), QColor(255, 255, 255, 217), QColor(30, 30, 30),
                        QColor(60, 60, 60), QColor(10, 132, 255));
}

// Installs a manual clock for the test and restores the system clock afterwards.
class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
    }
    void TearDown() override {
        drain();
        Clock::setShared(nullptr);
    }
    // Moves time forward and runs what the timers queued.
    void advance(double seconds) {
        clock->advance(seconds);
        drain();
    }

    std::shared_ptr<ManualClock> clock;
};

} // namespace vl::test
