#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vl::linktarget {

// What the file system says about a link's target.
struct Facts {
    bool exists = false;
    std::optional<QDateTime> modified; // none when missing or unknown
};

// Looks at the target (one stat). Blocking: for workers.
Facts look(const QString& path);

} // namespace vl::linktarget
