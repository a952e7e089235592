#pragma once

#include "Browser/BrowserHooks.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <optional>

namespace vl {

// The colours of a round toolbar icon in one state.
struct BrowserIconColors {
    QColor foreground;
    QColor background;
};
// Disabled wins over active and pressed; active and pressed look the same.
BrowserIconColors browserIconColors(const BrowserTheme& theme, const QColor& accent, bool isEnabled,
                                    bool isActive, bool isPressed, const std::optional<QColor>& pressedColor,
                                    const std::optional<QColor>& iconColor);

// A round 26-point icon button of the browser toolbar, coloured from the launcher theme.
class BrowserToolbarButton final : public QAbstractButton {
    Q_OBJECT
public:
    BrowserToolbarButton(QString symbol, std::optional<QColor> pressedColor, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return active_; }
    QString symbol() const { return symbol_; }
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    std::optional<QColor> pressedColor_;
    bool active_ = false;
};

// A full-width text row of the more menu with a hover highlight; the whole row is clickable.
class BrowserMenuButton final : public QAbstractButton {
    Q_OBJECT
public:
    BrowserMenuButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool isHovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};

} // namespace vl
