#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vl {

// The face of one of several exclusive choices. It only draws: the caller decides what a click
// (clicked()) does and which choice is selected. The whole rectangle is the hit area.
class ChoiceLabel : public QAbstractButton {
    Q_OBJECT
public:
    ChoiceLabel(const QString& text, bool selected, const QColor& color, qreal textSize, QWidget* parent);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    const QColor& color() const { return color_; }

private:
    bool selected_;
    QColor color_;
};

// The pill-shaped radio face of mutually exclusive modes; text 1 point under the row's size.
class ModeButtonLabel final : public ChoiceLabel {
    Q_OBJECT
public:
    ModeButtonLabel(const QString& text, bool selected, const QColor& color, qreal fontSize,
                    QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The face of a selectable shortcut choice: text on a rounded box, filled with the colour when selected.
class ShortcutButtonLabel final : public ChoiceLabel {
    Q_OBJECT
public:
    ShortcutButtonLabel(const QString& text, bool selected, const QColor& color, qreal fontSize,
                        QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vl
