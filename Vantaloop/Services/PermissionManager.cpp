/*
 * Turns the capability probe's result into a yes or no and into text for the user. Every query
 * asks the probe again, so no answer is kept here. openAccessibilitySettings() changes nothing on
 * the desktop; it shows helpText() in an alert.
 */
#include "Services/PermissionManager.h"

#include "Base/Localization.h"
#include "Platform/CapabilityProbe.h"
#include "Services/AppPrompts.h"

#include <QStringList>

namespace vl {

PermissionManager& PermissionManager::shared() {
    static PermissionManager manager;
    return manager;
}

bool PermissionManager::isAccessibilityTrusted() const {
    return CapabilityProbe::shared().probe().allPresent();
}

namespace {
// Each missing piece with what to install or change.
QString summaryOf(const QStringList& missing) {
    QStringList lines;
    // The capability's name is the end of two text keys, one for what is missing and one for the
    // remedy, so a new capability needs both texts.
    for (const QString& name : missing)
        lines << "• " + localized("vantaloop.permission.missing." + name) + " — " +
                     localized("vantaloop.permission.fix." + name);
    return lines.join('\n');
}
} // namespace

QString PermissionManager::helpText() const {
    const QStringList missing = CapabilityProbe::shared().probe().missing();
    if (missing.isEmpty()) return localized("vantaloop.permission.help.all_present");
    QStringList lines{localized("vantaloop.permission.help.intro")};
    lines << summaryOf(missing);
    return lines.join('\n');
}

QString PermissionManager::missingSummary() const {
    return summaryOf(CapabilityProbe::shared().probe().missing());
}

void PermissionManager::openAccessibilitySettings() const {
    AppPrompts::showOkAlert({localized("vantaloop.permission.help.title"), helpText()});
}

} // namespace vl
