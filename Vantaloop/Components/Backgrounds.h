#pragma once

#include <QWidget>

namespace vl {

// The system materials a visual-effect background can show (raw values of the platform list).
enum class VisualMaterial {
    titlebar = 3,
    selection = 4,
    menu = 5,
    popover = 6,
    sidebar = 7,
    headerView = 10,
    sheet = 11,
    windowBackground = 12,
    hudWindow = 13,
    fullScreenUI = 15,
    toolTip = 17,
    contentBackground = 18,
    underWindowBackground = 21,
    underPageBackground = 22,
};
enum class BlendingMode { behindWindow = 0, withinWindow = 1 };
enum class SwiftMaterial { ultraThin, thin, regular, thick, ultraThick };

// A material background. Without live blur on this desktop the material is a tint of the
// window colour; `blur` is the layer's alpha, 1 fully visible, 0 invisible.
class BlurredBackground final : public QWidget {
    Q_OBJECT
public:
    BlurredBackground(VisualMaterial material, BlendingMode blendingMode, double blur,
                      QWidget* parent = nullptr);

    void update(VisualMaterial material, BlendingMode blendingMode, double blur);
    VisualMaterial material() const { return material_; }
    BlendingMode blendingMode() const { return blendingMode_; }
    double blur() const { return blur_; }
    // The tint painted for the current palette.
    QColor tint() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VisualMaterial material_;
    BlendingMode blendingMode_;
    double blur_;
};

// The translucent material of the launcher, browser and switcher views, with an extra opacity.
class SwiftBlurBackground final : public QWidget {
    Q_OBJECT
public:
    SwiftBlurBackground(SwiftMaterial material, double opacity, QWidget* parent = nullptr);

    void setMaterial(SwiftMaterial material, double opacity);
    QColor tint() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SwiftMaterial material_;
    double opacity_;
};

// The 1-point divider of the settings pages: the secondary colour at 10 %.
class Line final : public QWidget {
    Q_OBJECT
public:
    explicit Line(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vl
