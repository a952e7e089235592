#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vl {

// The settings pages' slider: a 4-point track with a fill up to the value and a 16-point thumb,
// in the primary and secondary foreground colours. A press or drag anywhere sets the value,
// snapped to the step and kept within the range. It takes the keyboard on a click or Tab, shows
// it with a ring around the thumb, and then the arrow keys move it a step, Page Up and Page Down
// ten, Home and End to its ends.
class CustomSlider final : public QWidget {
    Q_OBJECT
public:
    using Formatter = std::function<QString(double)>;

    CustomSlider(double value, double lower, double upper, double step, Formatter formatter = {},
                 QWidget* parent = nullptr);

    double value() const { return value_; }
    // Set by the caller; drawn as given (a value outside the range is not changed).
    void setValue(double value);
    double lower() const { return lower_; }
    double upper() const { return upper_; }
    double step() const { return step_; }
    const Formatter& valueFormatter() const { return formatter_; }

    // Value for a pointer at x in a slider of width w: mapped over the full width, clamped,
    // snapped to multiples of the step counted from zero, clamped again. Nothing for a width
    // of 0 or less. A step of 0 or less does not snap; an empty range gives its lower end.
    static std::optional<double> valueAt(double x, double width, double lower, double upper, double step);
    // Width of the fill and left edge of the thumb for a value, in a slider of width w.
    static double fillWidth(double value, double width, double lower, double upper);
    static double thumbOffset(double value, double width, double lower, double upper);

    static QString percentFormatter(double value);       // 0.125 -> "13%"
    static QString percentNumberFormatter(double value); // 0.5 -> "50"
    static QString integerFormatter(double value);       // 12.9 -> "12"

    // The value a key moves it to (within the range, snapped to the step), or nothing for a key
    // a slider leaves to others.
    static std::optional<double> valueForKey(int key, double value, double lower, double upper, double step);

    QSize sizeHint() const override { return {200, height_}; }
    QSize minimumSizeHint() const override { return {thumbSize, height_}; }

    static constexpr int height_ = 16;
    static constexpr int thumbSize = 16;
    static constexpr int trackHeight = 4;
    static constexpr int trackInset = 8;

signals:
    // Written on every press and drag step, changed or not.
    void valueWritten(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void writeFromPointer(double x);
    void write(double value);

    double value_;
    double lower_;
    double upper_;
    double step_;
    Formatter formatter_;
};

} // namespace vl
