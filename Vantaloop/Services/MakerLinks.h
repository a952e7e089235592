#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace vl {

// The maker's pages and feedback mailbox, from the site and address the app was built with
// (AppSettings::makerSite, AppSettings::feedbackAddress).
enum class MakerLink { website, feedback, terms, privacy };

// The address of a link for the given site and feedback address; none when the setting it
// needs is empty or does not make a web (http, https) or mail address.
std::optional<QUrl> makerLink(MakerLink link, const QString& site, const QString& feedbackAddress);
// The same from the stored settings.
std::optional<QUrl> makerLink(MakerLink link);

} // namespace vl
