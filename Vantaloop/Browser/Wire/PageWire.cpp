/*
 * Turns page messages into length-prefixed frames and back, and carries them over a local socket.
 * Sending frames a message and queues it. Arriving bytes collect in one buffer, from which
 * complete frames are cut, decoded and handed to the owner's callback in order. Oversized or
 * undecodable input ends the connection, and every way of ending meets in one place that tells the
 * owner once. Drag data is reduced to a flat list of type and text pairs, checked again on
 * receipt.
 */
#include "Browser/Wire/PageWire.h"

#include <QDataStream>
#include <QIODevice>
#include <QLocalSocket>
#include <QPointer>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>

namespace vl {

namespace {

// Fixed so that the byte layout does not follow the Qt in use; writer and reader must set the same
// version.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
constexpr qsizetype kLengthSize = sizeof(quint32);
// The least a string takes on the stream (its length); bounds a list's count by the bytes left.
constexpr qint64 kLeastStringSize = sizeof(quint32);

void writeUrl(QDataStream& out, const QUrl& url) {
    out << url.toString(QUrl::FullyEncoded);
}

bool readUrl(QDataStream& in, QUrl& url) {
    QString text;
    in >> text;
    // Empty text passes, since messages that carry no address write an empty one; other text must
    // parse strictly.
    url = QUrl(text, QUrl::StrictMode);
    return text.isEmpty() || url.isValid();
}

// QDataStream's own list reading reserves the count it reads before any item arrives.
bool readList(QDataStream& in, QStringList& list) {
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok) return false;
    const qint64 left = in.device()->bytesAvailable();
    // With 10 bytes left at most 10 / 4 = 2 strings can follow, so a count of 3 is refused before
    // anything is reserved for it.
    if (qint64(count) > left / kLeastStringSize) return false;
    list.reserve(count);
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString item;
        in >> item;
        list.append(std::move(item));
    }
    return in.status() == QDataStream::Ok;
}

} // namespace

QByteArray PageWireFormat::frame(const PageMessage& message) {
    QByteArray bytes(kLengthSize, '\0');
    {
        // Append keeps the four zero bytes in front, which are overwritten once the body's size is
        // known.
        QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(kStreamVersion);
        out << quint8(message.kind) << message.page << message.ticket << message.flag << message.number
            << message.text;
        writeUrl(out, message.url);
        out << quint32(message.list.size());
        for (const QString& item : message.list)
            out << item;
        out << message.state.canGoBack << message.state.canGoForward;
        writeUrl(out, message.state.url);
        out << message.state.zoom << message.state.zoomsApplied << message.window << message.rect;
    }
    // The length leaves out its own prefix: a 120-byte body makes a 124-byte frame that says 120.
    qToBigEndian(quint32(bytes.size() - kLengthSize), bytes.data());
    return bytes;
}

std::optional<PageMessage> PageWireFormat::decode(const QByteArray& body) {
    QDataStream in(body);
    in.setVersion(kStreamVersion);
    PageMessage message;
    quint8 kind = 0;
    in >> kind >> message.page >> message.ticket >> message.flag >> message.number >> message.text;
    // An empty body leaves kind at 0 and fails here. The range check relies on the kinds being
    // numbered without gaps up to kLastKind.
    if (kind < 1 || kind > PageMessage::kLastKind) return std::nullopt;
    message.kind = PageMessage::Kind(kind);
    if (!readUrl(in, message.url) || !readList(in, message.list)) return std::nullopt;
    in >> message.state.canGoBack >> message.state.canGoForward;
    if (!readUrl(in, message.state.url)) return std::nullopt;
    in >> message.state.zoom >> message.state.zoomsApplied >> message.window >> message.rect;
    // Leftover bytes are refused as well as missing ones, so a field added to frame() must be read
    // here at the same position.
    if (in.status() != QDataStream::Ok || !in.atEnd()) return std::nullopt;
    if (!std::isfinite(message.number) || !std::isfinite(message.state.zoom)) return std::nullopt;
    return message;
}

PageWire::PageWire(int socketDescriptor, QObject* parent) : QObject(parent), socket_(new QLocalSocket(this)) {
    connect(socket_, &QLocalSocket::readyRead, this, &PageWire::readFrames);
    connect(socket_, &QLocalSocket::disconnected, this, &PageWire::end);
    connect(socket_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
        if (error != QLocalSocket::OperationError) end();
    });
    // No callback can be set yet, so the owner learns of this failure from isOpen().
    if (!socket_->setSocketDescriptor(socketDescriptor)) closed_ = true;
}

PageWire::~PageWire() {
    onClosed = nullptr;
    onMessage = nullptr;
}

bool PageWire::isOpen() const {
    return !closed_;
}

void PageWire::send(const PageMessage& message) {
    if (closed_) return;
    socket_->write(PageWireFormat::frame(message));
}

void PageWire::close() {
    if (closed_) return;
    socket_->abort();
    end();
}

void PageWire::flush() {
    if (!closed_) socket_->flush();
}

void PageWire::readArrived() {
    // A zero timeout polls: what the kernel holds is read and handed on, nothing waits.
    const QPointer<PageWire> self(this);
    // The loop body is empty because waitForReadyRead emits readyRead, which runs readFrames; a
    // handler may close or delete the wire, hence both checks on each turn.
    while (self && !closed_ && socket_->waitForReadyRead(0)) {
    }
}

void PageWire::end() {
    if (closed_) return;
    // Set before abort(), whose disconnected signal can call end() again; that call then returns
    // at once and onClosed runs a single time.
    closed_ = true;
    buffer_.clear();
    if (socket_->state() != QLocalSocket::UnconnectedState) socket_->abort();
    if (onClosed) onClosed();
}

void PageWire::readFrames() {
    if (closed_) return;
    buffer_.append(socket_->readAll());
    const QPointer<PageWire> self(this);
    qsizetype offset = 0;
    while (!closed_ && buffer_.size() - offset >= kLengthSize) {
        const quint32 length = qFromBigEndian<quint32>(buffer_.constData() + offset);
        // Checked before waiting for the body, so a huge announced length never makes the buffer
        // grow towards it.
        if (length > PageWireFormat::kMaxBody) {
            close();
            return;
        }
        // With 154 bytes buffered and a first frame of 104, the other 50 stay for the next
        // readyRead if their frame is longer.
        if (buffer_.size() - offset - kLengthSize < qsizetype(length)) break;
        const std::optional<PageMessage> message =
            PageWireFormat::decode(buffer_.mid(offset + kLengthSize, length));
        offset += kLengthSize + length;
        if (!message) {
            close();
            return;
        }
        if (onMessage) onMessage(*message);
        if (!self) return;
    }
    if (!closed_) buffer_.remove(0, offset);
}

namespace PageDragData {
namespace {
constexpr std::array kTypes{"text/plain", "text/uri-list", "text/html"};
}

QStringList pack(const QMimeData& data) {
    QStringList pairs;
    for (const char* type : kTypes) {
        if (!data.hasFormat(QLatin1String(type))) continue;
        const QString text = QString::fromUtf8(data.data(QLatin1String(type)));
        // Counted in UTF-16 units, as in unpack(). Three texts at the limit take about 6 MiB on
        // the stream, within kMaxBody.
        if (text.size() > kMaxText) continue;
        pairs << QLatin1String(type) << text;
    }
    return pairs;
}

std::unique_ptr<QMimeData> unpack(const QStringList& pairs) {
    if (pairs.size() % 2 != 0 || pairs.size() > qsizetype(2 * kTypes.size())) return nullptr;
    auto data = std::make_unique<QMimeData>();
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        const QString& type = pairs[i];
        const bool known = std::any_of(kTypes.begin(), kTypes.end(),
                                       [&](const char* t) { return type == QLatin1String(t); });
        // One bad pair rejects the whole drag, a repeated type included; an empty list gives empty
        // data, not null.
        if (!known || data->hasFormat(type) || pairs[i + 1].size() > kMaxText) return nullptr;
        data->setData(type, pairs[i + 1].toUtf8());
    }
    return data;
}
} // namespace PageDragData

} // namespace vl
