#pragma once

#include <QString>

#include <optional>

namespace vl::weblinkaddress {

// A web-link address as the user typed it, made ready to store: trimmed, "https://" put in
// front only when it names no scheme, and refused unless it is an http or https address with
// a host. `error` is the message key of a refusal.
struct Result {
    QString address;
    std::optional<QString> error;
    bool ok() const { return !error; }
};
Result normalize(const QString& typed);

// Title and address both trimmed of white space and line breaks.
QString trimmed(const QString& text);

} // namespace vl::weblinkaddress
