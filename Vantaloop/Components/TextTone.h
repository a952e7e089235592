#pragma once

class QWidget;

namespace vl::kit {

// Which colour of the surrounding palette a text is drawn in.
enum class TextTone { primary, secondary, accent, warning };

// Draws the widget's text (WindowText) in a tone of its parent's palette, and again after
// every palette change: a colour set once would stay from the theme it was set in.
void setTextTone(QWidget* widget, TextTone tone);

} // namespace vl::kit
