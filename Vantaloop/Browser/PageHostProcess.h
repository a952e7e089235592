#pragma once

// The process the page engine runs in, as the app starts, watches and ends it. The app and the
// host talk over a socket pair the app makes: the host inherits its end across exec and learns
// only that end's number from its command line (which anyone on the machine can read); the
// engine's settings, tokens included, are the first message on the connection. Main thread.

#include "Browser/BrowserEngine.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class QProcess;

namespace vl {

class PageWire;
class RemoteEngine;

class PageHostProcess final : public QObject {
    Q_OBJECT
public:
    // How long a host that was let go, or has failed or been lost, has to end by itself before
    // it is killed: as long as the app waits for it at quit.
    static constexpr std::chrono::milliseconds endBound{3000};

    enum class State { idle, starting, up, failed, lost, shutDown };

    PageHostProcess(QString hostPath, BrowserEngineConfig config, QObject* parent = nullptr);
    // Closes the connection and lets the host go without waiting for it: it ends on the
    // connection's end, or is killed after endBound; either way it is reaped.
    ~PageHostProcess() override;

    // Starts a host. After a failure or a loss this is the restart: the old host is let go as
    // on destruction and its engine (see engine()) is deleted later. Nothing while starting or up.
    void start();
    State state() const { return state_; }
    // The engine over this host's connection from start() on: pages may be made before it is
    // up (their calls wait on the connection). Replaced by the next start(); null when no
    // connection could be made.
    RemoteEngine* engine() const { return engine_; }
    // The host's process id while it runs (0 otherwise).
    qint64 processId() const;
    // The process of this start has ended by a signal (killed or crashed), not by its own exit.
    bool endedBySignal() const;

    // Each runs at most once per start, from the event loop, never from inside a call of this
    // object. Not to delete this object from (deleteLater).
    // The engine is up: pages can be made and shown.
    std::function<void()> onUp;
    // The host did not come up: it could not be started, said its engine cannot start, or
    // ended (or its connection did) before it was up.
    std::function<void(const QString& why)> onFailed;
    // The host was up and has gone: it ended, was killed, or its connection ended. Everything
    // pending on its engine has been answered by then.
    std::function<void()> onLost;

    // At quit only: asks the host to quit and waits up to `bound` for it to end, then kills it
    // and reaps it. Waits without running the event loop. Nothing is reported after, and the
    // host is not started again.
    void shutdown(std::chrono::milliseconds bound = endBound);

private:
    void processEnded();
    void connectionEnded();
    QString endedBeforeUp() const;
    // The outcome of this start, unless it is known already.
    void settle(State outcome, const QString& why = {});
    // A host whose outcome is known but that still runs gets endBound to end by itself.
    void killIfStillRunning();
    // Hands the process and the connection of the last start over to ending by themselves.
    void letGo();

    QString hostPath_;
    BrowserEngineConfig config_;
    State state_ = State::idle;
    quint64 start_ = 0; // which start a queued report belongs to
    QPointer<QProcess> process_;
    QPointer<PageWire> wire_;
    QPointer<RemoteEngine> engine_;
    qint64 pid_ = 0;
    bool ended_ = false; // the process of this start has ended
};

} // namespace vl
