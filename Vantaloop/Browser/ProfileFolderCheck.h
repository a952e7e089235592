#pragma once

#include <QString>

#include <optional>

namespace vl {

// Whether the page engine can keep site data (sign-ins, cookies, storage) in `folder`: the
// folder is made when missing and a small file is written, flushed and removed there. The
// engine itself says nothing when it cannot write. The failure's reason, or none when writable.
std::optional<QString> profileFolderProblem(const QString& folder);

// Checks the folder once per run: a failure is logged and told to the user once, as the store's
// and the settings' write failures are. Main thread.
void checkProfileFolderOnce(const QString& folder);

} // namespace vl
