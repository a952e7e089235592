#pragma once

#include "Launcher/Data/LauncherTypes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace vl {

// Holder of the launcher window: built on every show, torn down on every hide.
class LauncherWin {
public:
    static LauncherWin& shared();

    void toggle(LauncherMode mode, bool debounce);
    void hide();
    // Tears the window down at once, without the fade (the launcher stopped).
    void close();
    bool isShown() const { return window_ && window_->isVisible(); }
    LauncherMode mode() const { return mode_; }
    bool isLauncherWindow(std::uint64_t windowNumber,
                          const std::optional<QString>& title = std::nullopt) const;

private:
    LauncherWin() = default;
    void show(LauncherMode mode);

    QPointer<QWidget> window_;
    LauncherMode mode_ = LauncherMode::launcher;
    bool hiding_ = false;
    double lastShow_ = -1e9;
    double lastHide_ = -1e9;
};

} // namespace vl
