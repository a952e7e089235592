/*
 * Tracks in one flag whether the user is editing; a click or a printable key sets it, and Return,
 * Escape or focus loss clears it.
 */
#include "Launcher/Appearance/HexColorField.h"

#include <QKeyEvent>

namespace vl {

HexColorField::HexColorField(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("#ffffff"));
    connect(this, &QLineEdit::returnPressed, this, [this] {
        // Cleared before the signal, so listeners already see editing as over and a later focus
        // loss emits no `editingEnded`.
        editing_ = false;
        emit submitted(text());
    });
}

void HexColorField::endEditing() {
    if (!editing_) return;
    editing_ = false;
    emit editingEnded();
}

void HexColorField::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (!editing_) {
        editing_ = true;
        emit editingStarted();
    }
}

void HexColorField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && editing_) {
        // Ending comes first, so the focus loss that follows finds the flag clear and
        // `editingEnded` is emitted once.
        endEditing();
        clearFocus();
        event->accept();
        return;
    }
    if (!editing_ && event->text().size() > 0 && event->text().at(0).isPrint()) {
        editing_ = true; // typing after tabbing in is editing too
        emit editingStarted();
    }
    QLineEdit::keyPressEvent(event);
}

void HexColorField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    endEditing();
}

} // namespace vl
