#pragma once

#include "Base/Clock.h"
#include "Launcher/Appearance/LauncherTheme.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace vl {

class SearchFieldState;

// The launcher's search box: no system text field, but the typed text, a magnifying glass and a
// blinking caret drawn in the theme's colours. It takes the keys itself: arrows, Tab and Return
// become callbacks, Escape does nothing here (the window handles it), the caret stays at the end,
// and an input method's composing text is shown underlined until it is committed.
class SearchInputView final : public QWidget {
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
    bool isCaretLit() const { return caretLit_; }
    void setTheme(const LauncherTheme& theme);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {80, look_.height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }
    void showEvent(QShowEvent* event) override;

private:
    void applyFocusFlag(bool focused);
    void insertText(const QString& text);
    void tick();
    QRectF caretRect() const;
    QFont textFont() const;

    SearchFieldState& state_;
    LauncherTheme theme_;
    Look look_;
    Actions actions_;
    QString preedit_;
    bool caretLit_ = false;
    TimerHandle blink_;
};

} // namespace vl
