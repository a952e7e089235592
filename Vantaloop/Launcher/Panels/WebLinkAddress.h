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

// Whether two stored addresses name the same page: scheme and host compared without case,
// everything after the host (port, path, query) as typed.
bool sameAddress(const QString& a, const QString& b);

// Title and address both trimmed of white space and line breaks.
QString trimmed(const QString& text);

} // namespace vl::weblinkaddress
