#include "Platform/AppOpener.h"

#include <mutex>

namespace vl {

namespace {
class NoAppOpener final : public AppOpener {
public:
    bool isInstalled(const QString&) override { return false; }
    bool launch(const QString&, const QStringList&) override { return false; }
    bool hasNewWindowAction(const QString&) override { return false; }
    bool launchNewWindowAction(const QString&) override { return false; }
    bool showFolders(const QStringList&) override { return false; }
};

std::mutex openerMutex;

std::shared_ptr<AppOpener>& openerSlot() {
    static std::shared_ptr<AppOpener> opener = std::make_shared<NoAppOpener>();
    return opener;
}
} // namespace

bool AppOpener::isValidAppId(const QString& appId) {
    // "a..b" is refused here although the loop would accept each of its characters; "a/b" passes
    // here and fails in the loop.
    if (appId.isEmpty() || appId.size() > 255 || appId.contains(QStringLiteral(".."))) return false;
    for (const QChar c : appId) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

// The lock covers only the lookup, and the reference owns nothing: it is sure to hold only until
// the next setShared.
AppOpener& AppOpener::shared() {
    std::lock_guard lock(openerMutex);
    return *openerSlot();
}

void AppOpener::setShared(std::shared_ptr<AppOpener> opener) {
    std::lock_guard lock(openerMutex);
    openerSlot() = opener ? std::move(opener) : std::make_shared<NoAppOpener>();
}

} // namespace vl
