#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vl {

class SettingsStore;

// A settings file found unreadable at start: writes it to the log and gives the text that
// tells the user what happened; nothing when the file was fine.
std::optional<QString> settingsDamageNotice(const SettingsStore& settings,
                                            const std::function<void(const QString&)>& log);

} // namespace vl
