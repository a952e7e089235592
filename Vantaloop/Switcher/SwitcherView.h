#pragma once

#include "Switcher/SwitcherLayout.h"

#include <QColor>
#include <QWidget>

namespace vl {

class SwitcherManager;

// The colours the panel is drawn in. The launcher's theme supplies them once it exists;
// until then they follow the app's palette.
struct SwitcherTheme {
    QColor backgroundColor;
    double backgroundOpacity = 0.92;
    QColor linkTextColor;
    QColor linkBackgroundColor;
    double linkBackgroundOpacity = 0.35;
    static SwitcherTheme fromPalette(const QPalette& palette);
};

// The panel's content: the items of the switcher's model in a grid of columns, the selected
// and the hovered item highlighted. Clicking a row picks it.
class SwitcherView final : public QWidget {
    Q_OBJECT
public:
    explicit SwitcherView(SwitcherManager& manager, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Lays the grid out again from the model and the settings; the panel takes the new size.
    void relayout();
    const SwitcherGrid& grid() const { return grid_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<int> indexAt(const QPointF& point) const;

    SwitcherManager& manager_;
    SwitcherSize size_;
    SwitcherGrid grid_;
};

} // namespace vl
