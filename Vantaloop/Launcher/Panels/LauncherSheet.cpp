/*
 * Builds the dialog frame that editing sheets fill in. The constructor puts the title into a
 * vertical layout, a subclass adds its content through body(), and addButtonRow appends the
 * buttons; the order of these calls is the order on screen.
 */
#include "Launcher/Panels/LauncherSheet.h"

#include "Base/Localization.h"
#include "Components/Backgrounds.h"
#include "Components/KitStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl {

LauncherSheet::LauncherSheet(const QString& title, int width, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    setFixedWidth(width);
    background_ =
        new BlurredBackground(VisualMaterial::underWindowBackground, BlendingMode::behindWindow, 1.0, this);
    // Kept beneath the other children, which it would otherwise cover.
    background_->lower();
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(20, 20, 20, 20);
    body_->setSpacing(20);
    titleLabel_ = plainLabel(title, 17, QFont::DemiBold);
    titleLabel_->setAlignment(Qt::AlignCenter);
    body_->addWidget(titleLabel_);
}

void LauncherSheet::present() {
    // The sheet must be created with new, and its pointer is not to be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    if (parentWidget()) {
        setWindowModality(Qt::WindowModal);
        // Returns at once, so results have to come through signals, not a return value.
        open();
    } else {
        show();
        raise();
        activateWindow();
    }
}

QLabel* LauncherSheet::plainLabel(const QString& text, qreal size, QFont::Weight weight) {
    auto* label = new QLabel(text, this);
    // By default QLabel guesses the format, and a name such as "<b>x</b>" would be shown as bold
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(kit::systemFont(size, weight));
    return label;
}

QPushButton* LauncherSheet::addButton(QHBoxLayout* row, const QString& text) {
    auto* button = new QPushButton(text, this);
    // Push buttons in a dialog are auto-default, so Return would press whichever has the focus
    // instead of the one chosen by setProminent.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

LauncherSheet::ButtonRow LauncherSheet::addButtonRow(const QString& leadingText, const QString& confirmText) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    ButtonRow buttons;
    // Without a leading text, buttons.leading stays null.
    if (!leadingText.isEmpty()) {
        buttons.leading = addButton(row, leadingText);
        row->addStretch(1);
    }
    buttons.cancel = addButton(row, localized("quova.message.cancel"));
    if (leadingText.isEmpty()) row->addStretch(1);
    buttons.confirm = addButton(row, confirmText);
    body_->addLayout(row);
    // Only cancel is connected here; the caller connects confirm and leading.
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    return buttons;
}

void LauncherSheet::setProminent(QPushButton* button, bool prominent) {
    button->setDefault(prominent);
}

void LauncherSheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The background is in no layout, so it has to follow the size by hand.
    background_->setGeometry(rect());
}

} // namespace vl
