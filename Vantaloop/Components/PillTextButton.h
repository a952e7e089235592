#pragma once

#include <QAbstractButton>
#include <QColor>
#include <optional>

namespace vl {

// A full-width pill with white centred text on a fill (the accent colour unless set), 10 points
// of padding above and below. The face of the shortcut button and the shortcut dialog's record button.
class PillTextButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PillTextButton(QWidget* parent = nullptr);

    // Nothing: the palette's accent colour.
    void setFill(std::optional<QColor> fill);
    QColor fill() const;

    QSize sizeHint() const override;

    static constexpr int verticalPadding = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> fill_;
};

} // namespace vl
