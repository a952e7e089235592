#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace vl::BrowserRules {

// The page's user agent: our own product token on a desktop or a phone platform.
// The page engine's own user agent (`engineUserAgent`) for desktop, or the same engine's mobile
// form, with our app's token added: sites see the engine they serve.
QString userAgent(bool mobile, const QString& engineUserAgent);

// An address typed or saved by the user: taken as it is when it starts with "http://" or
// "https://" (any case), else with "https://" in front. Nothing when it does not parse.
std::optional<QUrl> typedAddress(const QString& text);

// What a page's request for a new window becomes: only web addresses the user asked for
// go to the desktop's default handler; anything else is refused.
enum class NewWindow { openExternally, refuse };
NewWindow newWindowDecision(const QUrl& url, bool userInitiated);

// A download's suggested name made safe to propose in a save dialog: no folder separators,
// no control characters, no leading dots; "download" when nothing is left.
QString safeDownloadName(const QString& suggested);

// The time a first load may take before it is stopped, in seconds.
inline constexpr double loadTimeout = 60;

} // namespace vl::BrowserRules
