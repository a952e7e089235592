#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QPointer>

namespace vl {

// A small swatch of a colour; a click opens the colour chooser (with its opacity control), whose
// every choice is handed on at once. The chosen opacity is dropped: settings store colours opaque.
class ColorWell final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorWell(const QColor& colour, QWidget* parent = nullptr);

    QColor color() const { return colour_; }
    // Shows a colour without reporting it.
    void setColor(const QColor& colour);
    QColorDialog* chooser() const { return chooser_; }

    QSize sizeHint() const override { return {38, 22}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void colorPicked(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openChooser();

    QColor colour_;
    QPointer<QColorDialog> chooser_;
};

} // namespace vl
