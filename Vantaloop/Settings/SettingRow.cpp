/*
 * Lays out a settings row and paints the card that stacks such rows. Font and symbol sizes are the
 * style's base size plus a step, so one constructor serves both the app settings look and the
 * onboarding look. The subtitle's colour and the symbol's pixmap are fixed when they are set, so
 * changeEvent works both out again when the palette changes. The symbol is drawn in updateSymbol
 * alone, which reads the style and the enabled state.
 */
#include "Settings/SettingRow.h"

#include "Components/KitStyle.h"
#include "Components/Symbol.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vl {

namespace {
QLabel* textLabel(const QString& text, qreal size, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(kit::systemFont(size, weight));
    label->setWordWrap(true);
    return label;
}

// A one-pixel line between rows, in the secondary colour.
class RowDivider final : public QWidget {
public:
    explicit RowDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    // The colour is worked out at each paint, so the line follows a palette change by itself.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kit::secondary(this, 0.2)); }
};
} // namespace

SettingRow::SettingRow(QString symbol, const QString& title, const QString& subtitle, QWidget* trailing,
                       SettingRowStyle style, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), style_(style), trailing_(trailing) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(style_.padding);
    row->setSpacing(style_.spacing);
    symbolLabel_ = new QLabel(this);
    // The box has a floor of 20 so that small symbols still leave the texts at the same indent:
    // app settings give 13 + 1 = 14 in a box of 20, onboarding 12 + 16 = 28 in a box of 28.
    const int side = qRound(style_.fz + style_.symbolStep);
    symbolLabel_->setFixedSize(qMax(20, side), qMax(20, side));
    symbolLabel_->setAlignment(Qt::AlignCenter);
    row->addWidget(symbolLabel_);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(style_.textSpacing);
    auto* titleLabel = textLabel(title, style_.fz + style_.titleStep, style_.titleWeight, this);
    titleLabel->setObjectName("title");
    texts->addWidget(titleLabel);
    subtitleLabel_ = textLabel(subtitle, style_.fz + style_.subtitleStep, QFont::Normal, this);
    subtitleLabel_->setObjectName("subtitle");
    QPalette secondary = subtitleLabel_->palette();
    secondary.setColor(QPalette::WindowText, kit::secondary(this));
    subtitleLabel_->setPalette(secondary);
    // Hidden rather than left blank: the layout then gives it neither a line nor the spacing above
    // it.
    subtitleLabel_->setVisible(!subtitle.isEmpty());
    texts->addWidget(subtitleLabel_);
    row->addLayout(texts, 1);
    // The control may be null. Otherwise the row becomes its parent and deletes it; the texts'
    // stretch of 1 pushes it to the end.
    if (trailing_) {
        trailing_->setParent(this);
        row->addWidget(trailing_, 0, Qt::AlignVCenter);
    }
    updateSymbol();
}

void SettingRow::setSubtitle(const QString& subtitle) {
    subtitleLabel_->setText(subtitle);
    subtitleLabel_->setVisible(!subtitle.isEmpty());
}

QString SettingRow::subtitle() const {
    return subtitleLabel_->text();
}

void SettingRow::setSymbolEnabled(bool enabled, const QColor& disabledColor) {
    symbolEnabled_ = enabled;
    disabledColor_ = disabledColor;
    updateSymbol();
}

void SettingRow::changeEvent(QEvent* event) {
    // Setting the label's palette sends the change event to the label, not to this row, so this
    // does not call itself.
    if (event->type() == QEvent::PaletteChange) {
        QPalette secondary = subtitleLabel_->palette();
        secondary.setColor(QPalette::WindowText, kit::secondary(this));
        subtitleLabel_->setPalette(secondary);
        updateSymbol();
    }
    QWidget::changeEvent(event);
}

void SettingRow::updateSymbol() {
    // Without accentSymbol the enabled state has no effect on the colour. With it, a disabled
    // symbol takes the given colour, or the secondary one when that colour is invalid.
    QColor color = kit::secondary(this);
    if (style_.accentSymbol)
        color = symbolEnabled_ ? kit::accent(this) : (disabledColor_.isValid() ? disabledColor_ : color);
    symbolLabel_->setPixmap(
        symbolPixmap(symbol_, qRound(style_.fz + style_.symbolStep), color, devicePixelRatioF()));
}

AppSettingsCard::AppSettingsCard(QWidget* parent) : QFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    // Keeps the rows off the one-pixel border that paintEvent draws.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
}

void AppSettingsCard::addRow(QWidget* row) {
    // The cast relies on the constructor's QVBoxLayout. Dividers are counted as items too: three
    // rows make five.
    auto* rows = static_cast<QVBoxLayout*>(layout());
    if (rows->count() > 0) rows->addWidget(new RowDivider(this));
    row->setParent(this);
    rows->addWidget(row);
}

void AppSettingsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::paintRoundedRect(painter, QRectF(rect()), 6, kit::secondary(this, 0.05), kit::secondary(this, 0.2),
                          1);
}

} // namespace vl
