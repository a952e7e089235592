// A stand-in for the page engine's process in the app's tests. It reads the app's first
// message from the connection it inherits (--fd N) and reports what it got, and which
// descriptors it was given, as log lines; then it behaves as the environment variable
// VL_FAKE_PAGE_HOST says (the app puts nothing but the descriptor on the command line):
//   normal   serves recording pages (a load finishes at once) until the app goes or says quit
//   fail     says its engine cannot start, then ends
//   exit     ends with code 3 without a word
//   crash    is killed by SIGKILL without a word
//   up-exit  says it is up, then ends with code 0
//   up-close says it is up, then closes its connection and runs on
//   hang     says it is up, then ignores the connection and SIGTERM
#include "../RecordingEngine.h"
#include "Browser/Engine/PageServer.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

namespace {

using vl::PageMessage;
using vl::PageWireFormat::decode;
using vl::PageWireFormat::frame;
using Kind = PageMessage::Kind;

// Taken before this program opens anything of its own.
QString openDescriptors() {
    QList<int> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return QStringLiteral("unknown");
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        if (fd != own) fds << fd;
    }
    ::closedir(dir);
    std::sort(fds.begin(), fds.end());
    QStringList names;
    for (int fd : fds)
        names << QString::number(fd);
    return names.join(QLatin1Char(' '));
}

bool readFully(int fd, char* to, qsizetype size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, to, size_t(size));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        to += got;
        size -= got;
    }
    return true;
}

// Blocking: nothing else of this program reads the connection yet.
std::optional<PageMessage> readMessage(int fd) {
    char length[4];
    if (!readFully(fd, length, sizeof length)) return std::nullopt;
    const quint32 size = qFromBigEndian<quint32>(length);
    if (size > vl::PageWireFormat::kMaxBody) return std::nullopt;
    QByteArray body(qsizetype(size), Qt::Uninitialized);
    if (!readFully(fd, body.data(), body.size())) return std::nullopt;
    return decode(body);
}

void sendNow(int fd, Kind kind, const QString& text) {
    PageMessage message;
    message.kind = kind;
    message.text = text;
    const QByteArray bytes = frame(message);
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        sent += wrote;
    }
}

} // namespace

int main(int argc, char** argv) {
    const QString descriptors = openDescriptors();
    int fd = -1;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--fd") == 0) fd = std::atoi(argv[i + 1]);
    if (fd < 0) return 2;
    const QByteArray mode = qgetenv("VL_FAKE_PAGE_HOST");
    const std::optional<PageMessage> first = readMessage(fd);
    if (!first) return 4;
    if (mode == "exit") ::_exit(3);
    if (mode == "crash") ::raise(SIGKILL);
    if (mode == "stall") // never says whether its engine came up
        for (;;)
            ::pause();

    const qint64 pid = ::getpid();
    sendNow(fd, Kind::LogLine,
            QStringLiteral("fake host %1: first message kind %2, port %3, storage %4, tokens %5")
                .arg(pid)
                .arg(int(first->kind))
                .arg(first->number)
                .arg(first->text, first->list.join(QLatin1Char('|'))));
    sendNow(fd, Kind::LogLine, QStringLiteral("fake host %1: descriptors %2").arg(pid).arg(descriptors));
    // A line with line breaks of its own, which must not make lines of the app's log.
    sendNow(fd, Kind::LogLine, QStringLiteral("fake host %1: one\rline\u2028only").arg(pid));
    if (mode == "fail") {
        sendNow(fd, Kind::EngineFailed, QStringLiteral("no graphics here"));
        return 1;
    }
    if (mode == "up-exit" || mode == "up-close") {
        sendNow(fd, Kind::EngineUp, QString::fromLatin1(vl::test::kAgent));
        if (mode == "up-exit") ::_exit(0);
        ::close(fd);
        for (;;)
            ::pause();
    }
    if (mode == "hang") {
        ::signal(SIGTERM, SIG_IGN);
        sendNow(fd, Kind::EngineUp, QString::fromLatin1(vl::test::kAgent));
        for (;;)
            ::pause();
    }

    QCoreApplication app(argc, argv);
    vl::test::RecordingEngine engine;
    engine.onCreated = [](vl::test::RecordingPage& page) {
        page.onLoad = [&page](const QUrl& url) {
            page.state.url = url;
            page.events.loadStarted();
            page.events.loadFinished(true);
        };
    };
    vl::PageServer server(engine, fd, QString::fromLatin1(vl::test::kAgent), {});
    server.onAppGone = [] { QCoreApplication::exit(0); };
    return app.exec();
}
