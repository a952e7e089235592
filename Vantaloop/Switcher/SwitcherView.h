#pragma once

#include "Launcher/Appearance/LauncherTheme.h"
#include "Switcher/SwitcherLayout.h"

#include <QColor>
#include <QWidget>

namespace vl {

class SwitcherManager;

// The colours the panel is drawn in: the launcher theme's, over a veil of the window colour
// that stands in for the frosted material.
struct SwitcherTheme {
    QColor veilColor;
    double veilOpacity = 0;
    QColor backgroundColor;
    double backgroundOpacity = 0;
    QColor panelTextColor;
    QColor linkTextColor;
    QColor linkBackgroundColor;
    double linkBackgroundOpacity = 0;
    static SwitcherTheme from(const LauncherTheme& theme, const QPalette& palette);
};

// The panel's content: the items of the switcher's model in a grid of columns, the selected
// and the hovered item highlighted. Clicking a row picks it.
class SwitcherView final : public QWidget {
    Q_OBJECT
public:
    explicit SwitcherView(SwitcherManager& manager, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Lays the grid out again from the model and the settings, never larger than
    // `largestPanel` (the visible frame of the panel's screen); the panel takes the new size.
    void relayout(std::optional<QSizeF> largestPanel = std::nullopt);
    const SwitcherGrid& grid() const { return grid_; }
    // The first column shown; the selected item's column is always among those shown.
    int firstColumn() const { return firstColumn_; }
    void scrollTo(int firstColumn);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::optional<int> indexAt(const QPointF& point) const;
    void followSelection();
    void publishItemFrames();

    SwitcherManager& manager_;
    SwitcherSize size_;
    SwitcherGrid grid_;
    int firstColumn_ = 0;
    double wheelTravel_ = 0;          // scroll not yet turned into a column
    std::optional<int> pressedIndex_; // the row under the last left press
};

} // namespace vl
