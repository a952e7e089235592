#pragma once

#include "Browser/Engine/PageServer.h"
#include "Browser/Wire/PageWire.h"
#include "PageHost/PageDragWatch.h"

#include <QList>
#include <QObject>
#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QWindow;

namespace vl::pagehost {

class PageHolder;

// The page host's embedding: each page's view is made in a native holder of its own, kept
// hidden until the app names the slot window it goes into; then the holder's window is made a
// child of that slot (it never is a top-level the window manager would frame), sized as the
// app last said, and shown. The app learns the holder's window, again whenever the toolkit
// makes it anew, and of every mouse press in a page and of Tab leaving a page. While the app
// says a modal dialog blocks the page, the page takes no mouse input.
//
// The windows a page opens itself (its developer tools and source, a script's dialogs, a file
// chooser) are top-levels of this process while the app's browser window may be kept above
// every other: each stands for the window manager as the app's window's transient, over its
// middle and at its level, as the app last said of it. While a modal one is up the app is told,
// so it takes no input in the browser window meanwhile.
class PageWindows final : public QObject, public PageEmbedding {
    Q_OBJECT
public:
    PageWindows();
    ~PageWindows() override;

    // Where the pages' events go (the server, once it serves).
    std::function<void(quint32 page, PageMessage event)> send;

    QWidget* holderFor(quint32 page) override;
    void windowCall(quint32 page, const PageMessage& call) override;
    void pageGoing(quint32 page) override;
    void pageGone(quint32 page) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The browser window the page is shown in, as the app last said.
    struct Opener {
        QRect frame;                     // on screen, in the desktop's pixels
        bool above = false;              // kept above other windows
        std::unique_ptr<QWindow> window; // the app's top-level, known to the toolkit as a foreign one
    };
    struct Page {
        std::unique_ptr<QWindow> slot; // the app's window, known to the toolkit as a foreign one
        std::unique_ptr<PageHolder> holder;
        QRect rect; // in the slot, as the app last said
        bool plugged = false;
        bool blocked = false;
        quint64 reported = 0; // the holder's window the app was told of last
        bool reportQueued = false;
        Opener opener;
        QList<const QWindow*> modal; // the page's modal windows that are up
        // A drag of another program the app passes on, from its entering to its end.
        std::unique_ptr<QMimeData> dragData;
    };

    void plug(quint32 id, Page& page, quint64 slot);
    void reportWindow(quint32 id, Page& page);
    void sendPlain(quint32 id, PageMessage::Kind kind, bool flag = false);
    Page* pageOfWindow(const QObject* window, quint32* id);
    void setOpener(Page& page, const PageMessage& hints);
    // A step of a drag of another program over the page, as the app saw it; the page's answer
    // goes back.
    void passDrag(quint32 id, Page& page, const PageMessage& step);
    // A top-level window about to be mapped: a page's own window stands over its opener.
    void windowShowing(QWindow* window);
    void windowGone(const QWindow* window);
    // The page a top-level window of this process belongs to, if any.
    std::optional<quint32> ownerOf(const QWindow* window) const;

    std::map<quint32, Page> pages_;
    // However a drag of the page's ends, the app takes drops again.
    PageDragWatch dragWatch_{[this] { sendPlain(0, PageMessage::Kind::PageDrag, false); }};
    quint32 lastPressed_ = 0;  // the page pressed last: a window no page owns came of that
    bool passingDrag_ = false; // while passDrag hands a step of another program's drag to a page
};

} // namespace vl::pagehost
