#include "Components/SheetKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace vl::kit {

namespace {

bool isTextField(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) return !rich->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

bool confirmsByReturn(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Return) return key.modifiers() == Qt::NoModifier;
    if (key.key() == Qt::Key_Enter)
        return key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::KeypadModifier;
    return false;
}

// The window a dialog was opened from: the one that had the keyboard as it showed, else its
// parent's window.
QWidget* openerOf(QDialog* dialog) {
    QWidget* active = QApplication::activeWindow();
    if (active && active != dialog && active->isVisible()) return active;
    return dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
}

// Sees a key after every widget of the dialog passed it on: a field that takes Return (a text
// area, a shortcut recorder) keeps it.
class SheetKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::Show && type != QEvent::Hide) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow()) return false;
        if (type == QEvent::Hide) {
            giveKeyboardBack(dialog);
            return false;
        }
        if (type == QEvent::Show) {
            rememberOpener(dialog);
            // The file chooser puts the keyboard where its own rules say.
            if (qobject_cast<QFileDialog*>(dialog)) return false;
            // After the dialog's own focus step, which runs as it shows.
            QTimer::singleShot(0, dialog, [dialog] { focusFirstField(dialog); });
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (!confirmsByReturn(*key)) return false;
        if (QPushButton* button = defaultButton(*dialog); button && button->isEnabled()) button->click();
        key->accept();
        return true;
    }

private:
    void rememberOpener(QDialog* dialog) {
        if (openers_.contains(dialog)) return;
        openers_.insert(dialog, openerOf(dialog));
        connect(dialog, &QObject::destroyed, this, [this, dialog] { openers_.remove(dialog); });
    }

    // The window manager hands the keyboard on as it likes when a window goes (a sheet's alert
    // left it nowhere): the opener takes it back, unless the keyboard had left the dialog or
    // another dialog, menu or window of ours has it meanwhile.
    void giveKeyboardBack(QDialog* dialog) {
        const QPointer<QWidget> opener = openers_.take(dialog);
        if (!opener || QApplication::activeWindow() != dialog) return;
        QTimer::singleShot(0, opener, [opener] {
            if (!opener->isVisible() || opener->isMinimized() || QApplication::activePopupWidget()) return;
            QWidget* active = QApplication::activeWindow();
            if (active && active != opener && active->isVisible()) return;
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != opener) return;
            opener->activateWindow();
        });
    }

    QHash<const QObject*, QPointer<QWidget>> openers_;
};

} // namespace

void installSheetKeys() {
    static QPointer<SheetKeyFilter> installed;
    if (installed || !qApp) return;
    installed = new SheetKeyFilter(qApp);
    qApp->installEventFilter(installed);
}

QPushButton* defaultButton(const QDialog& dialog) {
    // A button of a dialog opened on this one belongs to that dialog, not to this one.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->isDefault() && button->isVisible() && button->window() == &dialog) return button;
    return nullptr;
}

bool focusFirstField(QWidget* window) {
    if (!window) return false;
    if (QWidget* current = window->focusWidget(); current && isTextField(current)) return true;
    int left = 1000; // the chain is a ring through the window; a guard all the same
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window && --left > 0;
         widget = widget->nextInFocusChain()) {
        if (widget->window() != window || !widget->isVisible() || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus) || !isTextField(widget))
            continue;
        widget->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

} // namespace vl::kit
