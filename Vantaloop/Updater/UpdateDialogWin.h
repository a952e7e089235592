#pragma once

#include "Components/SettingsWindowHolder.h"

namespace vl {

// Holder of the update dialog.
class UpdateDialogWin final : public SettingsWindowHolder {
public:
    static UpdateDialogWin& shared();

    // Opens the dialog or brings it forward; posts "FunctionExecuted" each time.
    void show();

private:
    UpdateDialogWin();
};

} // namespace vl
