#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace vl {

class CustomSlider;

// The keyboard tab's section for the double-tap detection time: a header with the value and
// a slider from 0.3 to 1.0 s in steps of 0.1. Every new value is stored and announced at once.
class SwiftKeyboardDetectionSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr double lower = 0.3;
    static constexpr double upper = 1.0;
    static constexpr double step = 0.1;

    SwiftKeyboardDetectionSection(const QColor& color, qreal fz, double detection, QWidget* parent = nullptr);

    double detection() const { return detection_; }
    // The page's value changed elsewhere; stores nothing.
    void setDetection(double detection);
    // Writes "swiftKeyboardDetection" and posts "SwiftKeyboardConfigChanged".
    static void saveDetection(double value);
    // "quova.message.delay.seconds" with every "%@" replaced by the value as "%.1f".
    static QString valueText(double value);

    CustomSlider* slider() const { return slider_; }
    QLabel* valueLabel() const { return valueLabel_; }

signals:
    void detectionChanged(double detection);

private:
    void sliderWritten(double value);

    double detection_;
    CustomSlider* slider_;
    QLabel* valueLabel_;
};

} // namespace vl
