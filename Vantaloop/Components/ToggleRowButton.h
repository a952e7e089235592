#pragma once

#include <QWidget>

namespace vl {

class SquareToggle;

// A full-width row with a label and a square check box bound to one setting. A click anywhere
// on the row flips the setting; the colours follow the setting and the hover state.
class ToggleRowButton final : public QWidget {
    Q_OBJECT
public:
    ToggleRowButton(const QString& text, qreal fontSize, bool isOn, QWidget* parent = nullptr);

    bool isOn() const;
    // Changing the value from any source reports it through toggled().
    void setOn(bool on);
    bool isHovered() const { return hovered_; }
    SquareToggle* checkBox() const { return toggle_; }

    QSize sizeHint() const override;

signals:
    void toggled(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF labelRect() const;

    QString text_;
    bool hovered_ = false;
    SquareToggle* toggle_;
};

} // namespace vl
