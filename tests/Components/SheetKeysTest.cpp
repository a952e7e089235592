// The kit's keys of every dialog: Return and keypad Enter press the enabled default button
// whatever the dialog does with the key itself, a field that takes Return keeps it, a disabled
// default is not pressed, Escape cancels, and a dialog that shows gives its first text field the
// keyboard.
#include "Components/SheetKeys.h"
#include "KitTestSupport.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>
#include <memory>

namespace vl {
namespace {

// A sheet as the launcher's once were: it swallows Return itself, so without the kit's keys
// Return did nothing.
class SwallowingSheet final : public QDialog {
public:
    SwallowingSheet() {
        auto* row = new QHBoxLayout(this);
        field = new QLineEdit(this);
        area = new QPlainTextEdit(this);
        cancel = new QPushButton("Cancel", this);
        confirm = new QPushButton("Add", this);
        for (QPushButton* button : {cancel, confirm})
            button->setAutoDefault(false);
        confirm->setDefault(true);
        row->addWidget(cancel); // before the fields: the first focus stop is no text field
        row->addWidget(field);
        row->addWidget(area);
        row->addWidget(confirm);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(confirm, &QPushButton::clicked, this, [this] {
            ++confirmed;
            accept();
        });
    }
    QLineEdit* field;
    QPlainTextEdit* area;
    QPushButton* cancel;
    QPushButton* confirm;
    int confirmed = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return event->accept();
        QDialog::keyPressEvent(event);
    }
};

void sendKey(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers,
                    key == Qt::Key_Escape ? QString() : QStringLiteral("\r"));
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(to, &release);
}

TEST(SheetKeys, ReturnPressesTheEnabledDefaultOnly) {
    kit::installSheetKeys();
    kit::installSheetKeys(); // a second install changes nothing: one press, one answer
    struct Case {
        const char* name;
        std::function<QWidget*(SwallowingSheet&)> target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool defaultEnabled;
        int confirmed;
        QDialog::DialogCode result; // Rejected also while still open
        bool open;
    };
    const Case cases[] = {
        {"Return in the field",
         [](SwallowingSheet& s) { return s.field; },
         Qt::Key_Return,
         {},
         true,
         1,
         QDialog::Accepted,
         false},
        {"keypad Enter in the field", [](SwallowingSheet& s) { return s.field; }, Qt::Key_Enter,
         Qt::KeypadModifier, true, 1, QDialog::Accepted, false},
        {"Return on the dialog itself",
         [](SwallowingSheet& s) { return &s; },
         Qt::Key_Return,
         {},
         true,
         1,
         QDialog::Accepted,
         false},
        {"Return with the default disabled",
         [](SwallowingSheet& s) { return s.field; },
         Qt::Key_Return,
         {},
         false,
         0,
         QDialog::Rejected,
         true},
        {"Return in a text area, which takes it",
         [](SwallowingSheet& s) { return s.area; },
         Qt::Key_Return,
         {},
         true,
         0,
         QDialog::Rejected,
         true},
        {"Ctrl+Return", [](SwallowingSheet& s) { return s.field; }, Qt::Key_Return, Qt::ControlModifier, true,
         0, QDialog::Rejected, true},
        {"Escape",
         [](SwallowingSheet& s) { return s.field; },
         Qt::Key_Escape,
         {},
         true,
         0,
         QDialog::Rejected,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwallowingSheet sheet;
        sheet.confirm->setEnabled(c.defaultEnabled);
        sheet.show();
        test::drain();
        sendKey(c.target(sheet), c.key, c.modifiers);
        test::drain();
        EXPECT_EQ(sheet.confirmed, c.confirmed);
        EXPECT_EQ(sheet.result(), c.result);
        EXPECT_EQ(sheet.isVisible(), c.open);
    }
}

TEST(SheetKeys, TheDefaultOfADialogOpenedOnItIsNotItsOwn) {
    kit::installSheetKeys();
    SwallowingSheet outer;
    outer.confirm->setDefault(false);
    auto* inner = new QDialog(&outer);
    auto* innerDefault = new QPushButton("OK", inner);
    innerDefault->setDefault(true);
    outer.show();
    inner->show();
    test::drain();
    EXPECT_EQ(kit::defaultButton(outer), nullptr);
    EXPECT_EQ(kit::defaultButton(*inner), innerDefault);
    sendKey(&outer, Qt::Key_Return);
    test::drain();
    EXPECT_TRUE(inner->isVisible()) << "Return in the outer dialog pressed the inner dialog's button";
}

TEST(SheetKeys, TheFirstTextFieldTakesTheKeyboard) {
    SwallowingSheet sheet;
    sheet.area->setReadOnly(true);
    sheet.show();
    test::drain();
    EXPECT_TRUE(kit::focusFirstField(&sheet));
    EXPECT_EQ(sheet.focusWidget(), sheet.field);

    // A text field with the keyboard keeps it.
    sheet.field->setEnabled(false);
    sheet.area->setReadOnly(false);
    sheet.area->setFocus();
    EXPECT_TRUE(kit::focusFirstField(&sheet));
    EXPECT_EQ(sheet.focusWidget(), sheet.area);

    QDialog empty;
    new QPushButton("OK", &empty);
    empty.show();
    EXPECT_FALSE(kit::focusFirstField(&empty));
}

} // namespace
} // namespace vl
