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
#include <QTextBoundaryFinder>

namespace vl {

namespace {
constexpr qreal kSidePadding = 10;
constexpr qreal kInputSpacing = 2;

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

void call(const std::function<void()>& action) {
    if (action) action();
}
} // namespace

SearchInputView::SearchInputView(SearchFieldState& state, LauncherTheme theme, Look look, Actions actions,
                                 QWidget* parent)
    : QWidget(parent), state_(state), theme_(std::move(theme)), look_(look), actions_(std::move(actions)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFixedHeight(look_.height);
    setCursor(Qt::IBeamCursor);
    connect(&state_, &SearchFieldState::textChanged, this, [this] { update(); });
    connect(&state_, &SearchFieldState::focusedChanged, this,
            [this](bool focused) { applyFocusFlag(focused); });
    connect(&state_, &SearchFieldState::focusRequested, this, [this] { applyFocusFlag(state_.isFocused()); });
    blink_ = Clock::shared().repeating(0.5, [this] { tick(); });
}

void SearchInputView::setTheme(const LauncherTheme& theme) {
    theme_ = theme;
    update();
}

QFont SearchInputView::textFont() const {
    QFont font = this->font();
    font.setPixelSize(qRound(look_.fontSize));
    font.setWeight(QFont::Medium);
    return font;
}

QSize SearchInputView::sizeHint() const {
    return {320, look_.height};
}

void SearchInputView::applyFocusFlag(bool focused) {
    // Focus changes wait for the next turn, never from inside another widget's update.
    QPointer<SearchInputView> self(this);
    MainQueue::async([self, focused] {
        if (!self) return;
        if (focused && self->isVisible() && self->isEnabled()) {
            if (!self->hasFocus()) self->setFocus(Qt::OtherFocusReason);
            self->caretLit_ = true;
        } else if (!focused) {
            self->caretLit_ = false;
        }
        self->update();
    });
}

void SearchInputView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (state_.isFocused()) {
        caretLit_ = true;
        applyFocusFlag(true);
    }
}

void SearchInputView::tick() {
    caretLit_ = state_.isFocused() ? !caretLit_ : false;
    update();
}

void SearchInputView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (!state_.isFocused()) state_.setFocused(true);
    caretLit_ = true;
    update();
}

void SearchInputView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void SearchInputView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    state_.setFocused(true);
    applyFocusFlag(true);
}

void SearchInputView::insertText(const QString& text) {
    const QString clean = singleLine(text);
    if (clean.isEmpty()) return;
    state_.setText(state_.text() + clean);
}

void SearchInputView::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Up:
        return call(actions_.up);
    case Qt::Key_Down:
        return call(actions_.down);
    case Qt::Key_Left:
        return call(actions_.left);
    case Qt::Key_Right:
        return call(actions_.right);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (actions_.tabTakenByWindow && actions_.tabTakenByWindow(flagsOf(mods))) return;
        if (event->key() == Qt::Key_Tab && !(mods & (Qt::ShiftModifier | Qt::ControlModifier)))
            call(actions_.tab);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return call(actions_.submit);
    case Qt::Key_Escape:
        return; // the window reacts to Escape
    case Qt::Key_Backspace: {
        QString text = state_.text();
        if (text.isEmpty()) return;
        // One user-perceived character at a time.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        finder.toEnd();
        const qsizetype previous = finder.toPreviousBoundary();
        text.truncate(previous < 0 ? 0 : previous);
        state_.setText(text);
        return;
    }
    default:
        break;
    }
    if (event->matches(QKeySequence::Paste)) {
        insertText(QGuiApplication::clipboard()->text());
        return;
    }
    if (mods & (Qt::ControlModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        insertText(event->text());
        return;
    }
    event->ignore();
}

void SearchInputView::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty()) insertText(event->commitString());
    preedit_ = event->preeditString();
    update();
    event->accept();
}

QVariant SearchInputView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return caretRect().toRect();
    case Qt::ImFont:
        return textFont();
    case Qt::ImSurroundingText:
        return state_.text();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return int(state_.text().size());
    case Qt::ImHints:
        return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

QRectF SearchInputView::caretRect() const {
    const QFontMetricsF metrics(textFont());
    const qreal symbolSide = look_.fontSize - 2;
    const QString shown = state_.text().isEmpty() ? QStringLiteral(" ") : state_.text();
    const qreal x = kSidePadding + symbolSide + kInputSpacing + metrics.horizontalAdvance(shown) +
                    metrics.horizontalAdvance(preedit_);
    const qreal h = look_.fontSize;
    return {qMin(x, width() - kSidePadding), (height() - h) / 2, 2, h};
}

void SearchInputView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme_.panelBackgroundColor;
    fill.setAlphaF(float(qBound(0.0, theme_.panelBackgroundOpacity + look_.opacityAdd, 1.0)));
    kit::paintRoundedRectPicture(painter, rect(), qMin(look_.cornerRadius, height() / 2.0), fill);

    const int symbolSide = qRound(look_.fontSize - 2);
    QColor symbolColor = theme_.panelTextColor;
    symbolColor.setAlphaF(0.8f);
    const QPixmap glass =
        symbolPixmap(QStringLiteral("magnifyingglass"), symbolSide, symbolColor, devicePixelRatioF());
    if (!glass.isNull()) painter.drawPixmap(QPointF(kSidePadding, (height() - symbolSide) / 2.0), glass);

    const QFont font = textFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal textX = kSidePadding + symbolSide + kInputSpacing;
    const qreal baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    const qreal available = width() - textX - kSidePadding - 2;
    painter.setClipRect(QRectF(textX, 0, available + 2, height()));
    painter.setPen(theme_.panelTextColor);
    // Drawn as plain text, one line; the end stays in sight when the text is longer than the box.
    const QString shown = state_.text();
    const qreal fullWidth = metrics.horizontalAdvance(shown) + metrics.horizontalAdvance(preedit_);
    const qreal shift = fullWidth > available ? fullWidth - available : 0;
    painter.drawText(QPointF(textX - shift, baseline), shown);
    qreal x = textX - shift + metrics.horizontalAdvance(shown.isEmpty() ? QStringLiteral(" ") : shown);
    if (!preedit_.isEmpty()) {
        painter.drawText(QPointF(x, baseline), preedit_);
        const qreal w = metrics.horizontalAdvance(preedit_);
        painter.drawLine(QPointF(x, baseline + 2), QPointF(x + w, baseline + 2));
        x += w;
    }
    if (state_.isFocused() && caretLit_)
        painter.fillRect(QRectF(x, (height() - look_.fontSize) / 2, 2, look_.fontSize),
                         theme_.panelTextColor);
}

} // namespace vl
