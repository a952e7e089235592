// The page connection's framing: what crosses, and what from the peer ends the connection.
#include "Browser/Wire/PageWire.h"
#include "support/Wait.h"

#include <QDataStream>
#include <QMimeData>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/socket.h>
#include <unistd.h>

namespace vl {
namespace {

using Kind = PageMessage::Kind;
using test::waitUntil;

// Puts a four-byte big-endian length before any body, valid or not, so a test can send a malformed
// body under a correct length. A 6-byte body goes out behind 00 00 00 06, and the prefix does not
// count itself.
QByteArray frameOf(const QByteArray& body) {
    QByteArray bytes(4, '\0');
    qToBigEndian(quint32(body.size()), bytes.data());
    return bytes + body;
}

QByteArray bodyOf(const PageMessage& message) {
    return PageWireFormat::frame(message).mid(4);
}

PageMessage messageOf(Kind kind, quint32 page = 1) {
    PageMessage message;
    message.kind = kind;
    message.page = page;
    return message;
}

// A body laid out as the format does up to a list's count, which is ours, and no items.
QByteArray bodyWithListCount(quint32 count) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    // The stream version fixes how strings and numbers are encoded, so it has to match the one the
    // wire reads with.
    out.setVersion(QDataStream::Qt_6_0);
    out << quint8(Kind::ClearSite) << quint32(1) << quint32(1) << false << 0.0 << QString() << QString()
        << count;
    return body;
}

// One end of a socket pair as a wire, the other as raw bytes.
struct RawPeer {
    // Both descriptors start at -1, so if the pair cannot be made the destructor has nothing to
    // close.
    RawPeer() {
        int fds[2] = {-1, -1};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        raw = fds[0];
        wire = std::make_unique<PageWire>(fds[1]);
        // Both callbacks hold this object's address, so a RawPeer must stay where it was built
        // while the wire lives.
        wire->onMessage = [this](const PageMessage& message) { received.push_back(message); };
        wire->onClosed = [this] { ++closings; };
    }
    // The wire goes first, while the list and counter its callbacks write to still exist. Left to
    // member order, received would be destroyed before wire.
    ~RawPeer() {
        wire.reset();
        if (raw >= 0) ::close(raw);
    }
    // A failed assertion here returns from this function only; the calling test runs on and is
    // marked failed.
    void write(const QByteArray& bytes) {
        ASSERT_EQ(::write(raw, bytes.constData(), bytes.size()), bytes.size());
    }

    // Owned here; -1 means there is nothing to close, which is what a test leaves after closing
    // this end itself.
    int raw = -1;
    std::unique_ptr<PageWire> wire;
    std::vector<PageMessage> received;
    int closings = 0;
};

TEST(PageWire, EveryFieldCrossesAsSent) {
    RawPeer peer;
    PageMessage sent;
    sent.kind = Kind::ClearSite;
    sent.page = 0xfffffffe;
    sent.ticket = 7;
    sent.flag = true;
    // Compared exactly below, so a trip through single precision would fail.
    sent.number = 0.3333;
    // Zero characters inside and at the end survive only if the text travels with its length
    // instead of stopping at a terminator.
    sent.text = QStringLiteral("ünïcode \0 text").append(QChar(0));
    sent.url = QUrl("https://user@例え.jp:8443/a b?q=1#frag");
    sent.list = {QStringLiteral(".example.com"), QString(), QStringLiteral("b")};
    sent.state = {true, false, QUrl("data:text/html,<p>x</p>"), 2.5, 9};
    sent.window = 0x1c0000aULL;
    sent.rect = QRect(-20, 30, 1400, 900);
    // Two frames in one write: the second is read correctly only if the first consumes exactly its
    // own bytes.
    peer.write(PageWireFormat::frame(sent) + PageWireFormat::frame(messageOf(Kind::EngineUp, 0)));
    ASSERT_TRUE(waitUntil([&] { return peer.received.size() == 2; }));
    const PageMessage& got = peer.received[0];
    EXPECT_EQ(got.kind, sent.kind);
    EXPECT_EQ(got.page, sent.page);
    EXPECT_EQ(got.ticket, sent.ticket);
    EXPECT_EQ(got.flag, sent.flag);
    EXPECT_EQ(got.number, sent.number);
    EXPECT_EQ(got.text, sent.text);
    EXPECT_EQ(got.url, sent.url);
    EXPECT_EQ(got.list, sent.list);
    EXPECT_EQ(got.state.canGoBack, true);
    EXPECT_EQ(got.state.canGoForward, false);
    EXPECT_EQ(got.state.url, sent.state.url);
    EXPECT_EQ(got.state.zoom, 2.5);
    EXPECT_EQ(got.state.zoomsApplied, 9u);
    EXPECT_EQ(got.window, sent.window);
    EXPECT_EQ(got.rect, sent.rect);
    EXPECT_EQ(peer.received[1].kind, Kind::EngineUp);
    EXPECT_EQ(peer.closings, 0);
}

// Every kind, the last one added included, is one the other end reads.
TEST(PageWire, EveryKindCrosses) {
    RawPeer peer;
    QByteArray bytes;
    // Kinds start at 1, as zero is refused. The quint8 counter needs kLastKind below 255, or it
    // would wrap and the loop would not end.
    for (quint8 kind = 1; kind <= PageMessage::kLastKind; ++kind)
        bytes += PageWireFormat::frame(messageOf(Kind(kind)));
    peer.write(bytes);
    ASSERT_TRUE(waitUntil([&] { return peer.received.size() == PageMessage::kLastKind; }));
    for (quint8 kind = 1; kind <= PageMessage::kLastKind; ++kind)
        EXPECT_EQ(peer.received[kind - 1].kind, Kind(kind));
    // Names the last kind by hand, so moving kLastKind on to a new kind fails here until this line
    // follows.
    EXPECT_EQ(PageMessage::kLastKind, quint8(Kind::DragAnswer));
    EXPECT_EQ(peer.closings, 0);
}

TEST(PageWire, MessagesArrivingByteByByteAreReadWhole) {
    RawPeer peer;
    PageMessage load = messageOf(Kind::Load);
    load.url = QUrl("https://example.com/path");
    const QByteArray bytes = PageWireFormat::frame(messageOf(Kind::Stop)) + PageWireFormat::frame(load);
    for (char byte : bytes) {
        peer.write(QByteArray(1, byte));
        // Lets the wire run between bytes, so it meets a split length prefix as well as a split
        // body; without this the bytes could pile up and be read together.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return peer.received.size() == 2; }));
    EXPECT_EQ(peer.received[0].kind, Kind::Stop);
    EXPECT_EQ(peer.received[1].url, load.url);
}

TEST(PageWire, InputThatDoesNotFollowTheFormatEndsTheConnection) {
    PageMessage nanZoom = messageOf(Kind::SetZoom);
    nanZoom.number = std::nan("");
    PageMessage infiniteState = messageOf(Kind::LoadFinished);
    infiniteState.state.zoom = INFINITY;
    // The valid body that several cases damage. Kind takes byte 0, page 1 to 4, ticket 5 to 8,
    // flag 9 and number 10 to 17; the empty text's length is at 18 and the url's at 22. Cutting at
    // 6 therefore ends inside the ticket, and replacing bytes 22 to 25 gives the url a length of
    // 3, which cannot hold whole two-byte characters.
    const QByteArray stop = bodyOf(messageOf(Kind::Stop));
    // The second length, 0x01000001, is 16777217, which puts the largest accepted one at 16777216.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"length beyond the largest message", QByteArray(4, '\xff') + QByteArray(64, 'x')},
        {"length one past the largest", QByteArray("\x01\x00\x00\x01", 4) + QByteArray(64, 'x')},
        {"body shorter than its fields", frameOf(stop.left(6))},
        {"empty body", frameOf(QByteArray())},
        {"kind zero", frameOf(QByteArray(1, '\0') + stop.mid(1))},
        {"kind past the last", frameOf(QByteArray(1, char(PageMessage::kLastKind + 1)) + stop.mid(1))},
        {"bytes after the fields", frameOf(stop + "junk")},
        {"list count far beyond the body", frameOf(bodyWithListCount(0x7fffffff))},
        {"list count one past its items", frameOf(bodyWithListCount(1))},
        {"odd string length", frameOf(stop.left(22) + QByteArray("\x00\x00\x00\x03", 4) + stop.mid(26))},
        {"zoom not a number", PageWireFormat::frame(nanZoom)},
        {"page zoom infinite", PageWireFormat::frame(infiniteState)},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        // A new connection for each case, since the bad input ends it.
        RawPeer peer;
        // A good message before is delivered; nothing after the bad one is.
        peer.write(PageWireFormat::frame(messageOf(Kind::Back)) + bad.bytes +
                   PageWireFormat::frame(messageOf(Kind::Forward)));
        ASSERT_TRUE(waitUntil([&] { return peer.closings > 0; }));
        // From the third case on the bad frame's length is true, so the Forward after it could be
        // found and read; a count of one shows the wire does not pick up again at the next frame.
        ASSERT_EQ(peer.received.size(), 1u);
        EXPECT_EQ(peer.received[0].kind, Kind::Back);
        EXPECT_FALSE(peer.wire->isOpen());
        peer.wire->send(messageOf(Kind::Stop)); // goes nowhere, harmlessly
        QCoreApplication::processEvents();
        EXPECT_EQ(peer.closings, 1);
    }
}

TEST(PageWire, ThePeerClosingEndsTheConnectionOnce) {
    RawPeer peer;
    peer.write(PageWireFormat::frame(messageOf(Kind::Reload)));
    ::close(std::exchange(peer.raw, -1));
    ASSERT_TRUE(waitUntil([&] { return peer.closings > 0; }));
    // The message was still unread in the socket when the peer closed, and is delivered all the
    // same.
    EXPECT_EQ(peer.received.size(), 1u);
    // Closing an already ended connection from this side must not report a second closing.
    peer.wire->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(peer.closings, 1);
}

// When no event loop runs before the peer is gone (it ended; the app quits): what it sent last
// is still read, and what is sent now still reaches it.
TEST(PageWire, WithoutAnEventLoopWhatArrivedIsReadAndWhatIsSentIsWritten) {
    RawPeer peer;
    const PageMessage last = messageOf(Kind::EngineFailed, 0);
    peer.write(PageWireFormat::frame(last));
    ::shutdown(peer.raw, SHUT_WR);
    // Reads the message and then the end of stream left by the shutdown, both within this call, so
    // the checks below need no waiting.
    peer.wire->readArrived();
    ASSERT_EQ(peer.received.size(), 1u);
    EXPECT_EQ(peer.received[0].kind, Kind::EngineFailed);
    EXPECT_EQ(peer.closings, 1);

    RawPeer other;
    const QByteArray quit = PageWireFormat::frame(messageOf(Kind::Quit, 0));
    other.wire->send(messageOf(Kind::Quit, 0));
    other.wire->flush();
    QByteArray got(quit.size(), '\0');
    // MSG_DONTWAIT makes a missing write fail at once instead of hanging the test.
    ASSERT_EQ(::recv(other.raw, got.data(), size_t(got.size()), MSG_DONTWAIT), quit.size());
    EXPECT_EQ(got, quit);
}

// A drag's data: text of the page's few types crosses; anything else does not, and the receiving
// end turns down pairs that break the rules rather than passing part of them on.
TEST(PageDragData, OnlyBoundedTextOfKnownTypesCrosses) {
    QMimeData source;
    source.setText("dragged words");
    source.setData("text/uri-list", "https://example.com/\r\n");
    source.setData("application/x-secret", "not for the page");
    // A known type, left out only because its text is one past the limit.
    source.setData("text/html", QByteArray(PageDragData::kMaxText + 1, 'x'));
    // The list alternates type and text, so its length is even.
    const QStringList pairs = PageDragData::pack(source);
    EXPECT_EQ(pairs,
              (QStringList{"text/plain", "dragged words", "text/uri-list", "https://example.com/\r\n"}));
    const std::unique_ptr<QMimeData> back = PageDragData::unpack(pairs);
    // Null means the pairs were refused, so this must stop the test before the pointer is used.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text(), "dragged words");
    EXPECT_EQ(back->formats().size(), 2);

    const QString tooLong(PageDragData::kMaxText + 1, 'x');
    // Each list breaks a rule as a whole: a valid first pair does not save it. The last one has
    // four pairs for three types, so it also repeats text/plain.
    const struct {
        const char* why;
        QStringList pairs;
    } refused[] = {
        {"a type without its text", {"text/plain"}},
        {"a type the page does not need", {"application/octet-stream", "x"}},
        {"one type twice", {"text/plain", "a", "text/plain", "b"}},
        {"an overlong text", {"text/plain", tooLong}},
        {"more pairs than types",
         {"text/plain", "a", "text/html", "b", "text/uri-list", "c", "text/plain", "d"}},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(PageDragData::unpack(c.pairs)) << c.why;
    EXPECT_TRUE(PageDragData::unpack({})) << "a drag with no text for the page is still a drag";
}

} // namespace
} // namespace vl
