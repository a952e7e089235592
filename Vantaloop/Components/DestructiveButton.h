#pragma once

class QPalette;
class QColor;
class QPushButton;

namespace vl::kit {

// Red for an answer that removes or clears something, readable as body text on a light and on a
// dark window (4.5:1).
QColor destructive(const QPalette& palette);

// Draws the button's text in that red, following the theme while it shows. The button is never
// made the default: Return must not remove anything.
void markDestructive(QPushButton* button);
bool isMarkedDestructive(const QPushButton* button);

} // namespace vl::kit
