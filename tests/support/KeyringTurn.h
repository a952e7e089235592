#pragma once
// Tests run side by side share the test desktop's one keyring daemon, and some freeze it to play
// a keyring waiting to be unlocked: a call of another test's then goes unanswered and fails it.
// So a test that uses the keyring holds a turn for its whole run, shared with other users of it,
// or alone where it may freeze the daemon.
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vl::test {

class KeyringTurn {
public:
    enum class Use { shared, alone };

    explicit KeyringTurn(Use use) {
        // One turn per desktop, named by its session bus.
        const QByteArray bus =
            QCryptographicHash::hash(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QCryptographicHash::Sha1)
                .toHex()
                .left(16);
        const QByteArray path = QFile::encodeName(
            QDir::tempPath() + QStringLiteral("/vl-keyring-turn-%1.lock").arg(QString(bus)));
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, use == Use::alone ? LOCK_EX : LOCK_SH);
    }
    ~KeyringTurn() {
        if (fd_ >= 0) ::close(fd_);
    }
    KeyringTurn(const KeyringTurn&) = delete;
    KeyringTurn& operator=(const KeyringTurn&) = delete;

private:
    int fd_ = -1;
};

} // namespace vl::test
