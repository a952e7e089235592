#pragma once
// The driver's answer to a sheet of ours left open by a step: Return or Escape, as a person
// closes a dialog with the keyboard, and what must hold afterwards.
#include "DesktopProbe.h"
#include "Platform/X11/XConnection.h"
#include "StepPlayer.h"

#include <QStringList>

namespace vl::driver {

class SheetAnswers {
public:
    SheetAnswers(x11::XConnection& x, DesktopProbe& probe, StepPlayer& player)
        : x_(x), probe_(probe), player_(player) {}

    // With a sheet of ours open and holding the keyboard after step `step`: Return after an odd
    // step, Escape after an even one. Escape must close it within a moment (the shortcut dialog,
    // which records Escape as a key, excepted). What is wrong; empty otherwise.
    QStringList answer(int step);

private:
    std::optional<OurWindow> sheetWithKeyboard();

    x11::XConnection& x_;
    DesktopProbe& probe_;
    StepPlayer& player_;
};

} // namespace vl::driver
