#pragma once

#include "Browser/Engine/PageServer.h"
#include "Browser/Wire/PageWire.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <map>
#include <memory>

class QWindow;

namespace vl::pagehost {

class PageHolder;

// The page host's embedding: each page's view is made in a native holder of its own, kept
// hidden until the app names the slot window it goes into; then the holder's window is made a
// child of that slot (it never is a top-level the window manager would frame), sized as the
// app last said, and shown. The app learns the holder's window, again whenever the toolkit
// makes it anew, and of every mouse press in a page and of Tab leaving a page. While the app
// says a modal dialog blocks the page, the page takes no mouse input.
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
    struct Page {
        std::unique_ptr<QWindow> slot; // the app's window, known to the toolkit as a foreign one
        std::unique_ptr<PageHolder> holder;
        QRect rect; // in the slot, as the app last said
        bool plugged = false;
        bool blocked = false;
        quint64 reported = 0; // the holder's window the app was told of last
        bool reportQueued = false;
    };

    void plug(quint32 id, Page& page, quint64 slot);
    void reportWindow(quint32 id, Page& page);
    void sendPlain(quint32 id, PageMessage::Kind kind, bool flag = false);
    Page* pageOfWindow(const QObject* window, quint32* id);

    std::map<quint32, Page> pages_;
};

} // namespace vl::pagehost
