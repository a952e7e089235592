/*
 * Runs the one-line search box, whose text and focus flag live in a SearchFieldState. Edits pass
 * through singleLine into the state, and changes of the state come back into the line edit; both
 * directions compare first, which ends the loop. Focus is taken through applyFocusFlag on a later
 * turn of the main queue. Key presses are shared out between the callbacks, the window and the
 * line edit.
 */
#include "Launcher/Window/SearchInputView.h"

#include "Base/MainQueue.h"
#include "Components/KitStyle.h"
#include "Components/Symbol.h"
#include "Launcher/Window/SearchFieldState.h"
#include "Platform/InputEvent.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace vl {

namespace {
constexpr qreal kSidePadding = 10;
constexpr qreal kInputSpacing = 2;

// Puts Qt's modifiers in the EventFlags form that tabSwitchesMode tests; Alt becomes Option and
// Meta becomes Command.
std::uint64_t flagsOf(Qt::KeyboardModifiers modifiers) {
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= EventFlags::Shift;
    if (modifiers & Qt::ControlModifier) flags |= EventFlags::Control;
    if (modifiers & Qt::AltModifier) flags |= EventFlags::Option;
    if (modifiers & Qt::MetaModifier) flags |= EventFlags::Command;
    return flags;
}

// Typed text is one line: breaks and tabs of pasted text become spaces, other controls go.
QString singleLine(const QString& text) {
    // Breaks are replaced one for one, so a carriage return with a line feed leaves two spaces.
    // Surrogate halves are neither controls nor noncharacters, so emoji survive.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            out.append(u' ');
        else if (!c.isNonCharacter() && c.category() != QChar::Other_Control)
            out.append(c);
    }
    return out;
}

int symbolSideFor(qreal fontSize) {
    return qRound(fontSize - 2);
}
} // namespace

// The state is held by reference and must outlive the box.
SearchInputView::SearchInputView(SearchFieldState& state, LauncherTheme theme, Look look, Actions actions,
                                 QWidget* parent)
    : QLineEdit(parent), state_(state), theme_(std::move(theme)), look_(look), actions_(std::move(actions)) {
    setFrame(false);
    setFixedHeight(look_.height);
    // No menu of its own: a right click goes on to the window, as over the rest of the launcher.
    setContextMenuPolicy(Qt::NoContextMenu);
    QFont font = this->font();
    font.setPixelSize(qRound(look_.fontSize));
    font.setWeight(QFont::Medium);
    setFont(font);
    // The left margin clears the magnifying glass: at font size 16 it is 10 + 14 + 2 = 26.
    setTextMargins(int(kSidePadding + symbolSideFor(look_.fontSize) + kInputSpacing), 0, int(kSidePadding),
                   0);
    applyLook();
    // Set before the connections below, so the initial text is not sent back to the state.
    setText(state_.text());
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Text dropped or pasted by the mouse keeps to one line too.
        const QString clean = singleLine(text);
        if (clean != text) {
            // Read before setText, which moves the caret to the end, and capped because cleaning
            // can shorten the text.
            const int cursor = int(qMin(qsizetype(cursorPosition()), clean.size()));
            // Emits textChanged again; that nested call finds the text clean and stores it, so
            // this one returns without storing.
            setText(clean);
            setCursorPosition(cursor);
            return;
        }
        state_.setText(text);
    });
    connect(&state_, &SearchFieldState::textChanged, this, [this](const QString& text) {
        // Without the comparison, the echo of each typed letter would reset the line edit,
        // throwing the caret to the end and clearing the undo history.
        if (text != this->text()) setText(text);
    });
    connect(&state_, &SearchFieldState::focusedChanged, this,
            [this](bool focused) { applyFocusFlag(focused); });
    // A request made while the flag is off only repaints.
    connect(&state_, &SearchFieldState::focusRequested, this, [this] { applyFocusFlag(state_.isFocused()); });
}

void SearchInputView::setTheme(const LauncherTheme& theme) {
    theme_ = theme;
    applyLook();
    update();
}

void SearchInputView::applyLook() {
    QPalette colors = palette();
    const QColor text = theme_.panelTextColor;
    QColor selection = text;
    selection.setAlphaF(0.25f);
    QColor placeholder = text;
    placeholder.setAlphaF(0.5f);
    // All three groups get the same colours, so the box looks alike when its window is inactive.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The line edit paints after the rounded field, and an opaque base would cover it.
        colors.setColor(group, QPalette::Base, Qt::transparent);
        colors.setColor(group, QPalette::Text, text);
        colors.setColor(group, QPalette::Highlight, selection);
        colors.setColor(group, QPalette::HighlightedText, text);
        colors.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    setPalette(colors);
}

QSize SearchInputView::sizeHint() const {
    return {320, look_.height};
}

void SearchInputView::applyFocusFlag(bool focused) {
    // Focus changes wait for the next turn, never from inside another widget's update.
    QPointer<SearchInputView> self(this);
    // The box may be deleted before the turn comes, hence the guarded pointer.
    MainQueue::async([self, focused] {
        if (!self) return;
        // Boxes that share the state all hear the flag, so a hidden one must not take the
        // keyboard. Clearing the flag does not drop the focus, it only repaints.
        if (focused && self->isVisible() && self->isEnabled() && !self->hasFocus())
            self->setFocus(Qt::OtherFocusReason);
        self->update();
    });
}

void SearchInputView::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    // Catches up with a flag set while the box was hidden, which applyFocusFlag passed over.
    if (state_.isFocused()) applyFocusFlag(true);
}

void SearchInputView::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The flag also follows focus that Qt gave directly; the queued call then finds the focus in
    // place and only repaints.
    if (!state_.isFocused()) state_.setFocused(true);
}

void SearchInputView::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    event->accept();
    state_.setFocused(true);
    // Called directly too, since setFocused emits nothing when the flag was already set.
    applyFocusFlag(true);
}

void SearchInputView::pastePlain() {
    const QString clean = singleLine(QGuiApplication::clipboard()->text());
    // Inserting an empty string still deletes the selection, so an empty paste replaces selected
    // text but otherwise does nothing. Cleaning beforehand spares the setText in the textChanged
    // handler, which would clear the undo history.
    if (!clean.isEmpty() || hasSelectedText()) insert(clean);
}

void SearchInputView::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers();
    // Plain arrows move through the results; with Shift (or Ctrl) they edit the text.
    const bool plain = !(mods & (Qt::ShiftModifier | Qt::ControlModifier));
    // The key is accepted even when no callback is set, so it does not travel on to the parent.
    const auto act = [event](const std::function<void()>& action) {
        if (action) action();
        event->accept();
    };
    switch (event->key()) {
    case Qt::Key_Up:
        return act(actions_.up);
    case Qt::Key_Down:
        return act(actions_.down);
    case Qt::Key_Left:
        // Without a callback the arrow falls through to the line edit and moves the caret.
        if (plain && actions_.left) return act(actions_.left);
        break;
    case Qt::Key_Right:
        if (plain && actions_.right) return act(actions_.right);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab arrives here because focusNextPrevChild refuses to move the focus. It is accepted
        // whatever follows, so Shift+Tab ends here without effect.
        event->accept();
        if (actions_.tabTakenByWindow && actions_.tabTakenByWindow(flagsOf(mods))) return;
        if (event->key() == Qt::Key_Tab && !(mods & (Qt::ShiftModifier | Qt::ControlModifier)))
            act(actions_.tab);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return act(actions_.submit);
    case Qt::Key_Escape:
        event->accept(); // the window reacts to Escape
        return;
    default:
        break;
    }
    // Caught before the line edit's own paste, so the text goes in already cleaned.
    if (event->matches(QKeySequence::Paste)) {
        pastePlain();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SearchInputView::inputMethodEvent(QInputMethodEvent* event) {
    QLineEdit::inputMethodEvent(event);
    // A commit carries an empty composing string, which clears this again.
    preedit_ = event->preeditString();
    event->accept();
}

void SearchInputView::paintEvent(QPaintEvent* event) {
    {
        // The braces end this painter before the line edit opens its own on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = theme_.panelBackgroundColor;
        // The sum can pass 1, as with 0.95 + 0.1, so it is bounded to a valid alpha.
        fill.setAlphaF(float(qBound(0.0, theme_.panelBackgroundOpacity + look_.opacityAdd, 1.0)));
        // Half the height is the largest radius that fits: 17 for a box 34 high.
        kit::paintRoundedRectPicture(painter, rect(), qMin(look_.cornerRadius, height() / 2.0), fill);

        const int symbolSide = symbolSideFor(look_.fontSize);
        QColor symbolColor = theme_.panelTextColor;
        symbolColor.setAlphaF(0.8f);
        const QPixmap glass =
            symbolPixmap(QStringLiteral("magnifyingglass"), symbolSide, symbolColor, devicePixelRatioF());
        // Centred vertically: a 14 point glass in a height of 34 starts at 10.
        if (!glass.isNull()) painter.drawPixmap(QPointF(kSidePadding, (height() - symbolSide) / 2.0), glass);
    }
    // The text, its selection, the composing text and the caret.
    QLineEdit::paintEvent(event);
}

} // namespace vl
