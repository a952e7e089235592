#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace vl {

// One running copy per user and display: the first launch listens on a local socket named
// for both; a later launch on the same display sends it the one message it understands and exits.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* reopenMessage = "reopen\n";

    explicit SingleInstance(QString socketPath);
    ~SingleInstance() override;

    // The socket path for this user and the display in DISPLAY (in the user's runtime folder).
    static QString defaultSocketPath();
    // The part of the socket name that tells displays apart: "host:N.S" gives "N" on this
    // machine and "host-N" for another host; the screen number does not count.
    static QString displayKey(const QString& display);

    // Asks a running copy to handle a reopen; true when one answered.
    bool notifyRunning(int timeoutMs = 1000) const;
    // Starts listening; false when another live copy already listens.
    bool listen();
    // Stops listening (before a relaunch, so the new process can take over).
    void release();
    bool isListening() const;

signals:
    void reopenRequested();

private:
    void acceptConnection();
    bool someoneListens(int timeoutMs) const;

    QString socketPath_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace vl
