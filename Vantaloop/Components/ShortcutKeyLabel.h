#pragma once

#include <QColor>
#include <QWidget>

namespace vl {

// One key or key combination drawn as a key cap: tinted text in a lightly tinted, outlined
// rounded box. Text too long for the row wraps onto centred lines.
class ShortcutKeyLabel final : public QWidget {
    Q_OBJECT
public:
    ShortcutKeyLabel(const QString& text, const QColor& color, qreal paddingX, qreal paddingY, qreal fontSize,
                     QWidget* parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF textBounds(int width) const;

    QString text_;
    QColor color_;
    qreal paddingX_;
    qreal paddingY_;
};

} // namespace vl
