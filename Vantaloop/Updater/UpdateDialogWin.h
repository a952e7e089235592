#pragma once

#include "Components/SettingsWindowHolder.h"

namespace vl {

// Holder of the update dialog.
class UpdateDialogWin final : public SettingsWindowHolder {
public:
    static UpdateDialogWin& shared();

private:
    UpdateDialogWin();
};

} // namespace vl
