#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vl {

// The pill-shaped radio face of mutually exclusive choices. It only draws: the caller decides
// what a click (clicked()) does and which choice is selected.
class ModeButtonLabel final : public QAbstractButton {
    Q_OBJECT
public:
    ModeButtonLabel(const QString& text, bool selected, const QColor& color, qreal fontSize, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    bool selected_;
    QColor color_;
};

// The face of a selectable shortcut choice: text on a rounded box, filled with the colour when selected.
class ShortcutButtonLabel final : public QAbstractButton {
    Q_OBJECT
public:
    ShortcutButtonLabel(const QString& text, bool selected, const QColor& color, qreal fontSize, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
    QColor color_;
};

} // namespace vl
