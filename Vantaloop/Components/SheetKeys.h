#pragma once

class QDialog;
class QPushButton;
class QWidget;

namespace vl::kit {

// The keys of every sheet, dialog and alert of ours, for the whole application at once: Return
// and keypad Enter that no field took press the button drawn as the default when it is enabled
// (nothing else, whatever the dialog's own key handling), Escape is left to the dialog (it
// answers Cancel), a dialog that shows gives its first text field the keyboard, and one that
// closes with the keyboard gives it back to the window it was opened from. Installed once at
// start; repeated calls change nothing.
void installSheetKeys();

// The button Return presses: the dialog's shown default button, enabled or not.
QPushButton* defaultButton(const QDialog& dialog);

// Gives the first enabled, editable text field of `window` (in the order Tab walks) the keyboard,
// unless a text field already has it. False when it has none.
bool focusFirstField(QWidget* window);

} // namespace vl::kit
