#pragma once

// The connection between the app and the process that runs the page engine: one connected
// local socket (made by the app, inherited by the host), carrying length-prefixed messages in
// order. Each side treats the other's bytes as untrusted: a message that does not decode, is
// too large or is of an unknown kind ends the connection.

#include <QByteArray>
#include <QMimeData>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QLocalSocket;

namespace vl {

// What a page shows that the app reads without asking: sent with every page event.
struct PageState {
    bool canGoBack = false;
    bool canGoForward = false;
    QUrl url;
    double zoom = 1.0;
    // How many of the app's zoom calls the page had been given: a zoom the app set later is
    // not undone by an event that crossed it.
    quint32 zoomsApplied = 0;
};

struct PageMessage {
    enum class Kind : quint8 {
        // From the app to the engine process.
        CreatePage = 1, // flag: proxied
        DestroyPage,
        Load,             // url
        ShowHtml,         // text
        ReplaceErrorPage, // text
        Back,
        Forward,
        Reload,
        Stop,
        SetZoom,          // number
        SetUserAgent,     // text
        DownloadChosen,   // ticket, text: the path, empty to cancel
        AskCookieDomains, // ticket
        ClearSite,        // ticket, list: the cookie domains to remove
        ClearAll,         // ticket
        // The engine's settings, the first message: number: the forwarding proxy's port, text:
        // the storage path, list: the direct and the proxied route's tokens.
        Configure,
        Plug,           // window: the app's native slot the page's view goes into
        Resize,         // rect: the slot's size
        SetWindowHints, // rect: the browser window's frame on screen, flag: kept above others
        SetBlocked,     // flag: a modal dialog of the app blocks the page's window
        Quit,           // the engine closes its profiles (their data written) and its process ends
        // From the engine process to the app.
        EngineUp,                // text: the engine's own user agent
        LoadStarted,             // state
        LoadFinished,            // state, flag: ok
        TunnelFailed,            // state, url
        NavigationChanged,       // state
        NewWindowRequested,      // url, flag: user initiated
        ExternalSchemeRequested, // url, flag: user initiated
        DownloadRequested,       // ticket, text: the suggested name
        CookieDomains,           // ticket, list
        SiteCleared,             // ticket
        AllCleared,              // ticket, flag: cleared
        EngineFailed,            // text: why the engine could not start
        PageWindow,              // window: the page's own window, again whenever the engine remakes it
        Pressed,                 // a mouse button went down in the page
        TabOut,                  // flag: forward; Tab left the page's last (or first) field
        LogLine,                 // text: one line for the app's log
        PageModal,               // flag: a modal dialog of the page (an alert, a file chooser) is up
        PageDrag,                // flag: a drag the page started is over its window; false: left it or ended
        // From the app: a drag of another program over the page's slot. rect: the point in the
        // slot; number: the actions offered; flag: it just entered, and list holds its data as
        // pairs of type and text (also with DropHere).
        DragOver,
        DragLeft,
        DropHere,
        // From the engine process: the action the page takes for the drag as it stands, 0 none.
        DragAnswer, // number
    };
    static constexpr quint8 kLastKind = quint8(Kind::DragAnswer);

    Kind kind = Kind::Stop;
    quint32 page = 0;   // the page it is about; 0 for the engine
    quint32 ticket = 0; // pairs an answer with its request
    bool flag = false;
    double number = 0;
    QString text;
    QUrl url;
    QStringList list;
    PageState state;
    quint64 window = 0; // a native window id
    QRect rect;
};

namespace PageWireFormat {
// A frame is a 4-byte big-endian length, then that many bytes of body.
inline constexpr quint32 kMaxBody = 16 * 1024 * 1024;
QByteArray frame(const PageMessage& message);
// The message of one frame's body, or nothing when the body is malformed.
std::optional<PageMessage> decode(const QByteArray& body);
} // namespace PageWireFormat

// What of a drag's data crosses to the page: text of a few types only, each of bounded size.
namespace PageDragData {
inline constexpr qsizetype kMaxText = 1024 * 1024;
// The pairs of type and text to send; types the page does not need and overlong texts are left out.
QStringList pack(const QMimeData& data);
// The data of pairs from the other side, or nothing when they break the rules above.
std::unique_ptr<QMimeData> unpack(const QStringList& pairs);
} // namespace PageDragData

// One end of the connection. Messages are read as they arrive and handed on one at a time;
// the owner must not delete the wire from inside onMessage or onClosed (deleteLater).
class PageWire final : public QObject {
    Q_OBJECT
public:
    // Takes over `socketDescriptor`, one end of a connected stream socket pair.
    explicit PageWire(int socketDescriptor, QObject* parent = nullptr);
    ~PageWire() override;

    bool isOpen() const;
    // Queued on the socket in order; nothing is sent once the connection has ended.
    void send(const PageMessage& message);
    // Ends the connection; onClosed runs once, whichever side ended it.
    void close();
    // Without waiting: writes what is queued as far as the socket takes it now, and hands on
    // what has arrived but not been read yet (its end included). For when no event loop runs
    // before the peer is gone or the connection is closed.
    void flush();
    void readArrived();

    std::function<void(const PageMessage&)> onMessage;
    std::function<void()> onClosed;

private:
    void readFrames();
    void end();

    QLocalSocket* socket_;
    QByteArray buffer_;
    bool closed_ = false;
};

} // namespace vl
