#pragma once

#include <QString>

namespace vl {

// The "trusted" check: the features may run only when the desktop offers what they need
// (X11 session, XInput 2.2, XTest, an EWMH window manager), as the capability probe reports.
class PermissionManager {
public:
    static PermissionManager& shared();

    bool isAccessibilityTrusted() const;
    // Shows our own help that says what the desktop lacks.
    void openAccessibilitySettings() const;
    // The help text: one localized line per missing capability, or the all-present text.
    QString helpText() const;
    // One line per missing piece, with what to install or change; empty when nothing is missing.
    QString missingSummary() const;
};

} // namespace vl
