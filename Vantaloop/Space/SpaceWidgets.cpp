/*
 * Builds the plain-text labels and the height-limited row list of the Space pages. An ElidedLabel
 * makes its one-line form once, at construction, and updateShown derives the visible text and the
 * tooltip again after a change of size, font or tip setting. The size hint is measured on the
 * one-line form rather than on the shortened text, so a label that was cut asks for its full width
 * again.
 */
#include "Space/SpaceWidgets.h"

#include "Base/ShownText.h"
#include "Components/KitStyle.h"
#include "Components/TextTone.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace vl::SpaceWidgets {

namespace {
void styleLabel(QLabel* label, qreal size, bool secondary, QFont::Weight weight) {
    label->setTextFormat(Qt::PlainText);
    label->setFont(kit::systemFont(size, weight));
    if (secondary) {
        kit::setTextTone(label, kit::TextTone::secondary);
    }
}
} // namespace

QLabel* plainLabel(const QString& text, qreal size, QWidget* parent, bool secondary, QFont::Weight weight) {
    auto* label = new QLabel(text, parent);
    styleLabel(label, size, secondary, weight);
    return label;
}

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    // Cut only where the end goes anyway: a path elided in its middle keeps its file name.
    : QLabel(parent), full_(text),
      line_(mode == Qt::ElideRight ? shownLine(text) : shownLine(text, text.size())), mode_(mode) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateShown();
}

void ElidedLabel::setAlwaysTipped(bool always) {
    alwaysTipped_ = always;
    updateShown();
}

// An advance of 61.2 becomes a text width of 63, to which both kinds of margins are added.
QSize ElidedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    // Rounded up, so that the text elides only when the row really is narrower.
    const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(line_))) + 1;
    return {textWidth + 2 * margin() + margins.left() + margins.right(), QLabel::sizeHint().height()};
}

// QLabel's own minimum is the width of its unwrapped text, which would stop the row from
// shrinking; one wide letter and the ellipsis are enough here.
QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateShown();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // elidedLabel sets the font after the constructor has already cut the text, so the cut must be
    // measured again.
    if (event->type() == QEvent::FontChange) updateShown();
}

void ElidedLabel::updateShown() {
    const QString shown = fontMetrics().elidedText(line_, mode_, contentsRect().width() - 2 * margin());
    if (shown != text()) setText(shown);
    // Outside text: escaped, so a tooltip never reads it as markup.
    const bool tipped = alwaysTipped_ || shown != full_;
    // The comparison is with full_, not line_: a text whose line breaks became spaces gets a
    // tooltip even if its line fits.
    setToolTip(tipped ? Qt::convertFromPlainText(full_, Qt::WhiteSpaceNoWrap) : QString());
}

ElidedLabel* elidedLabel(const QString& text, qreal size, QWidget* parent, Qt::TextElideMode mode,
                         bool secondary, QFont::Weight weight) {
    auto* label = new ElidedLabel(text, mode, parent);
    styleLabel(label, size, secondary, weight);
    return label;
}

// The layout must already sit on a widget, which becomes the parent. The rows are not counted
// here: a rowCount of 4 adds them directly, 5 makes them scroll.
void addBoundedList(QVBoxLayout* layout, QWidget* rows, int rowCount) {
    QWidget* holder = layout->parentWidget();
    if (rowCount < 5) {
        rows->setParent(holder);
        layout->addWidget(rows);
        return;
    }
    auto* scroll = new QScrollArea(holder);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(140);
    layout->addWidget(scroll);
}

} // namespace vl::SpaceWidgets
