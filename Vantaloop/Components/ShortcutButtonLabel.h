#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vl {

// A chord or modifier choice drawn as a rounded chip: filled with the colour and white text when
// selected, a faint secondary fill with primary text when not. Emits clicked() on click.
class ShortcutButtonLabel final : public QAbstractButton {
    Q_OBJECT
public:
    ShortcutButtonLabel(const QString& text, bool selected, const QColor& color, qreal fontSize,
                        QWidget* parent = nullptr);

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
