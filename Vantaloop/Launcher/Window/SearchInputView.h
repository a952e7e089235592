#pragma once

#include "Launcher/Appearance/LauncherTheme.h"

#include <QLineEdit>

#include <cstdint>
#include <functional>

namespace vl {

class SearchFieldState;

// The launcher's search box: a frameless line edit over a rounded field with a magnifying glass,
// in the theme's colours. Every editing key a line edit offers works (select all, copy, cut,
// paste, undo, word delete, Home/End, Shift+arrows); the plain arrows, Tab and Return become
// callbacks, and Escape is left to the window. Pasted line breaks and tabs become spaces. The
// text lives in the shared state, so the boxes of both views show the same text.
class SearchInputView final : public QLineEdit {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> up, down, left, right, tab, submit;
        // True when the window switches modes on this Tab (the box then leaves it alone).
        std::function<bool(std::uint64_t flags)> tabTakenByWindow;
    };
    struct Look {
        qreal fontSize = 16;
        int height = 34;
        double opacityAdd = 0;
        qreal cornerRadius = 8;
    };

    SearchInputView(SearchFieldState& state, LauncherTheme theme, Look look, Actions actions,
                    QWidget* parent = nullptr);

    QString preeditText() const { return preedit_; }
    void setTheme(const LauncherTheme& theme);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {80, look_.height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }
    void showEvent(QShowEvent* event) override;

private:
    void applyFocusFlag(bool focused);
    void applyLook();
    void pastePlain();

    SearchFieldState& state_;
    LauncherTheme theme_;
    Look look_;
    Actions actions_;
    QString preedit_;
};

} // namespace vl
