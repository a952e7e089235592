#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vl {

// Starts applications whose desktop entry says DBusActivatable=true: the application named by
// its desktop-file id is asked over the session bus to activate, or to open documents.
class BusActivation {
public:
    virtual ~BusActivation() = default;

    // Sends Activate, or Open with `uris` when there are any. False when nothing could be sent
    // (no bus, or an id that names no bus service); otherwise `failed` runs later on the main
    // thread when the application could not be reached or refused the call.
    virtual bool activate(const QString& desktopId, const QStringList& uris,
                          std::function<void()> failed) = 0;
};

} // namespace vl
