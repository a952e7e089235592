/*
 * Builds a section's row of chord buttons and the line that explains the chosen chord. A click
 * changes nothing on screen directly: it goes to the shared choice object, whose changed signal
 * then makes the selectors and info lines read their chord again. That way a swap shows up in both
 * sections at once, and chords loaded from outside take the same path.
 */
#include "Magnet/MagnetShortcutSection.h"

#include "Base/Localization.h"
#include "Components/KitStyle.h"
#include "Components/ModeButtonLabel.h"
#include "Components/SettingsCard.h"
#include "Components/ShortcutKeyLabel.h"
#include "Components/TextTone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vl {

using Operation = MagnetShortcutChoice::Operation;

// The choice is kept by reference and used on every click, so it must outlive this view.
ShortcutSelectorView::ShortcutSelectorView(MagnetShortcutChoice& choice, Operation operation,
                                           const QColor& color, qreal fontSize, QWidget* parent)
    : QWidget(parent), choice_(choice), operation_(operation) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The equal stretches at both ends keep the buttons centred in the row.
    layout->addStretch(1);
    for (const MagnetShortcut shortcut : kAllMagnetShortcuts) {
        // Each button starts unselected; the refresh at the end of the constructor marks the right
        // one.
        auto* button = new ShortcutButtonLabel(label(shortcut), false, color, fontSize, this);
        connect(button, &QAbstractButton::clicked, this,
                [this, shortcut] { choice_.choose(operation_, shortcut); });
        layout->addWidget(button);
        buttons_[shortcut] = button;
    }
    layout->addStretch(1);
    connect(&choice_, &MagnetShortcutChoice::changed, this, [this] { refresh(); });
    refresh();
}

// Sets every button, not just the clicked one, so the former selection is cleared in the same
// pass.
void ShortcutSelectorView::refresh() {
    for (const auto& [shortcut, button] : buttons_)
        button->setSelected(choice_.shortcut(operation_) == shortcut);
}

ShortcutInfoView::ShortcutInfoView(const QString& shortcut, const QString& description, const QColor& color,
                                   qreal fontSize, QWidget* parent)
    : QWidget(parent), color_(color), fontSize_(fontSize) {
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(5);
    layout_->addStretch(1);
    key_ = new ShortcutKeyLabel(shortcut, color, 6, 2, fontSize, this);
    layout_->addWidget(key_);
    // The two texts are joined as they stand, so any space between them has to come from the texts
    // themselves.
    auto* text = new QLabel(localized("magnet.settings.shortcut_info") + description, this);
    text->setTextFormat(Qt::PlainText);
    text->setFont(kit::systemFont(fontSize));
    kit::setTextTone(text, kit::TextTone::secondary);
    layout_->addWidget(text);
    layout_->addStretch(1);
}

void ShortcutInfoView::setShortcut(const QString& shortcut) {
    // Every change reaches both sections, even when only one chord is different. The unaffected
    // section stops here and keeps its key cap.
    if (shortcut == key_->text()) return;
    // The key cap sizes itself from its text: a new one replaces it in place.
    auto* replacement = new ShortcutKeyLabel(shortcut, color_, 6, 2, fontSize_, this);
    // The layout hands back the old cap's item, which is ours to free.
    delete layout_->replaceWidget(key_, replacement);
    // The old cap is destroyed only once control is back in the event loop. The pointer must move
    // to the new cap right away, because shortcut() and the next comparison read the text from it.
    key_->deleteLater();
    key_ = replacement;
}

QString ShortcutInfoView::shortcut() const {
    return key_->text();
}

MagnetShortcutSection::MagnetShortcutSection(MagnetShortcutChoice& choice, Operation operation,
                                             const QColor& color, qreal fontSize, QWidget* parent)
    : QWidget(parent) {
    const bool drag = operation == Operation::drag;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* title = new QLabel(drag ? localized("magnet.settings.magnet_drag.title")
                                  : localized("magnet.settings.magnet_resize.title"),
                             this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(kit::systemFont(fontSize + 1, QFont::Medium));
    layout->addWidget(title);

    auto* content = new QWidget();
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    // The title is one step larger than the given size and the card's content one step smaller: 12
    // gives 13 and 11.
    selector_ = new ShortcutSelectorView(choice, operation, color, fontSize - 1, content);
    info_ = new ShortcutInfoView(label(choice.shortcut(operation)),
                                 drag ? localized("magnet.settings.magnet_drag.description")
                                      : localized("magnet.settings.magnet_resize.description"),
                                 color, fontSize - 1, content);
    stack->addWidget(selector_);
    stack->addWidget(info_);
    layout->addWidget(settingsCard(content, 10));
    // The chord is read again when the signal arrives, so this also catches a chord that changed
    // through a swap in the other section.
    connect(&choice, &MagnetShortcutChoice::changed, this,
            [this, &choice, operation] { info_->setShortcut(label(choice.shortcut(operation))); });
}

} // namespace vl
