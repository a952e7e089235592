/*
 * Puts a step into one line of English for a run's log, and tells whether a key step is Slide's
 * shortcut. The text is chosen by the step's kind, and the same field means different things under
 * different kinds: count is a number of clicks, a workspace or a choice between file and folder.
 */
#include "DriverStep.h"

#include <sstream>

namespace vl::driver {

namespace {

// The prefix has a fixed order whatever the bits: 10, which is Shift and Super, gives
// "Shift+Super+".
std::string modifierPrefix(int modifiers) {
    std::string text;
    if (modifiers & Ctrl) text += "Ctrl+";
    if (modifiers & Alt) text += "Alt+";
    if (modifiers & Shift) text += "Shift+";
    if (modifiers & Super) text += "Super+";
    return text;
}

// The window is the step's index into our windows, not an X id. With window -1, x 500 and y 250
// this reads "the screen at 500,250‰".
std::string where(const Step& step) {
    std::ostringstream out;
    out << (step.window < 0 ? "the screen" : "window " + std::to_string(step.window)) << " at " << step.x
        << "," << step.y << "‰";
    return out.str();
}

} // namespace

std::string describe(const Step& step) {
    std::ostringstream out;
    switch (step.kind) {
    case StepKind::TrayMenuRow:
        out << "tray menu row " << step.row;
        // A subRow of 0 means no walk into a submenu, so nothing is added; row 3 with subRow 2
        // reads "tray menu row 3 > 2".
        if (step.subRow > 0) out << " > " << step.subRow;
        break;
    case StepKind::TrayClick:
        out << "tray icon button " << step.button;
        break;
    case StepKind::Click:
        out << (step.count == 2 ? "double click" : "click") << " button " << step.button << " on "
            << where(step);
        break;
    case StepKind::Drag:
        out << "drag button " << step.button << " on " << where(step) << " to " << step.x2 << "," << step.y2
            << "‰";
        break;
    case StepKind::Key:
        // The key is a uint8_t, which a stream would print as a character: without the cast 65
        // would come out as "A".
        out << "key " << modifierPrefix(step.modifiers) << int(step.key);
        break;
    case StepKind::DoubleTap:
        out << "double tap key " << int(step.key);
        break;
    case StepKind::MoveRelative:
        out << "move by " << step.dx << "," << step.dy << " px in " << step.count << " relative steps";
        break;
    case StepKind::MoveAbsolute:
        out << "move to " << where(step) << " in " << step.count << " absolute steps";
        break;
    case StepKind::Warp:
        out << "warp to " << where(step);
        break;
    case StepKind::WarpStroke:
        out << "right-button stroke of warps on " << where(step) << " to " << step.x2 << "," << step.y2
            << "‰";
        break;
    case StepKind::OtherWindow:
        out << "open or close another program's window";
        break;
    case StepKind::Workspace:
        out << "switch to workspace " << step.count;
        break;
    case StepKind::Monitor:
        out << "unplug a monitor, or plug it in again";
        break;
    case StepKind::Theme:
        out << "switch the desktop's colour scheme";
        break;
    case StepKind::FocusBurst:
        out << "Focus shortcut " << step.count << " times, " << step.paceMs << " ms apart"
            << (step.altTab ? ", Alt+Tab between" : "");
        break;
    case StepKind::PickFile:
        out << "Add " << (step.count == 1 ? "folder" : "file") << " through the chooser, "
            << (step.button == 1 ? "a typed path and Return" : "then Escape");
        break;
    // Here x2 and y2 are pixels, unlike in a drag, where they are thousandths of the target.
    case StepKind::BrowserFrame:
        out << "drag a browser window's bar by " << step.dx << "," << step.dy << " px and its grip by "
            << step.x2 << "," << step.y2 << " px";
        break;
    case StepKind::DropFile:
        out << "drop from another program of "
            << (step.count == 0 ? "a URL with a NUL" : "a name with an override") << " at " << step.x << ","
            << step.y << " of our biggest window";
        break;
    }
    return out.str();
}

bool slidesTheWindowUnderThePointer(const Step& step) {
    constexpr uint8_t kSpace = 65;
    // Just the Shift bit is tested, so modifiers 3 (Ctrl and Shift) count and 1 (Ctrl alone) does
    // not.
    return step.kind == StepKind::Key && step.key == kSpace && (step.modifiers & Shift);
}

} // namespace vl::driver
