#pragma once

#include <QObject>
#include <QString>

namespace vl {

// The one search text and focus flag of a launcher window, shared by the search box of the main
// view and the one of the search view: switching between them keeps the typed text, and the
// caret always stands at its end.
class SearchFieldState final : public QObject {
    Q_OBJECT
public:
    explicit SearchFieldState(QObject* parent = nullptr) : QObject(parent) {}

    const QString& text() const { return text_; }
    void setText(const QString& text) {
        if (text == text_) return;
        text_ = text;
        emit textChanged(text_);
    }
    bool isFocused() const { return focused_; }
    void setFocused(bool focused) {
        if (focused == focused_) return;
        focused_ = focused;
        emit focusedChanged(focused_);
    }
    // Asks the current box to take the keyboard focus again, even when the flag was already set.
    void requestFocus() { emit focusRequested(); }

signals:
    void textChanged(const QString& text);
    void focusedChanged(bool focused);
    void focusRequested();

private:
    QString text_;
    bool focused_ = false;
};

} // namespace vl
