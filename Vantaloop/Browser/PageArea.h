#pragma once

#include "Platform/EmbeddedClient.h"

#include <QEvent>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace vl {

// Where a page shows whose view another process owns (the page host). It holds the native slot
// the host puts the view into, and the page's share of the keyboard: the window keeps the
// desktop's keyboard focus, and while this area has Qt's focus every key that reaches it (after
// the app's filters and shortcuts had their turn) goes on to the page, Tab included, as the page
// moves between its own fields with it. The page is told when it holds the keyboard and when the
// window is active. Without a client (or without a display) keys are dropped.
class PageArea final : public QWidget {
    Q_OBJECT
public:
    explicit PageArea(std::shared_ptr<EmbeddedClient> embedding, QWidget* parent = nullptr);

    // The native window the host puts the page's view into (made when first asked).
    WindowNumber slotWindow();
    // The host's window for the page, now a child of the slot; again whenever the host reports a
    // new one. It is told it is embedded and the window's activation and focus as they stand.
    // 0: the host is gone.
    void setClient(WindowNumber client);
    WindowNumber client() const { return client_; }

    // A mouse press in the page (the host saw it, not us): the page takes the keyboard.
    void pagePressed();
    // A modal dialog of the page (a window of the host's over ours, which the desktop gives the
    // keyboard) is up, or no longer is. Meanwhile the page hears of no activation and no focus:
    // the host would move its keyboard from the dialog to the page, which the dialog blocks. As
    // the dialog goes, the page is told the window's activation and focus as they stand.
    void setPageModal(bool up);
    // Tab (forward) or Shift+Tab left the page past its last or first field: the window's next
    // or previous widget takes the keyboard. Nothing when the page no longer has it.
    void tabOut(bool forward);

    // The slot's size changed, in the window's points.
    std::function<void(QSize size)> onSlotResized;
    // The toolkit made the slot's native window anew (the page's view must go into the new one).
    // The page's window is then told it is embedded in the new one, and the activation and focus.
    std::function<void(WindowNumber slot)> onSlotWindowChanged;
    // A modal dialog of the app blocks this area's window, or no longer does.
    std::function<void(bool blocked)> onBlockedChanged;

    // Where this area's window is, for the page's own windows (dialogs, tools) that go over it:
    // its frame on the screen in the desktop's pixels, whether it is kept above other windows,
    // and its native window (0 while it has none).
    struct WindowPlace {
        QRect frame;
        bool keptAbove = false;
        WindowNumber window = 0;
        friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
    };
    WindowPlace windowPlace() const;
    // The window was shown, moved or resized, or its native window was made anew.
    std::function<void()> onWindowPlaced;

    // A drag of another program over the area, which goes on to the page: where it is in the slot,
    // the actions offered, its data when it enters and when it is dropped (else null).
    enum class DragStep { Over, Left, Dropped };
    struct Drag {
        DragStep step = DragStep::Over;
        QPoint point;
        Qt::DropActions actions;
        const QMimeData* data = nullptr;
    };
    // Without it the area takes no drops.
    std::function<void(const Drag& drag)> onDrag;
    // The page's answer to the drag so far: the action it would take, IgnoreAction for none.
    void setDragAnswer(Qt::DropAction action) { dragAnswer_ = action; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The page's own fields take Tab; leaving the page is its call (tabOut).
    bool focusNextPrevChild(bool next) override;

private:
    void watchWindow();
    void windowEvent(QEvent::Type type);
    void windowPlaced();
    void tell(EmbeddedClient::Notice notice);
    // The window's activation and this area's focus as they stand (nothing of what is not).
    void tellStanding();

    std::shared_ptr<EmbeddedClient> embedding_;
    QWidget* slot_;
    WindowNumber client_ = 0;
    QPointer<QWidget> watchedWindow_;
    bool blocked_ = false;
    bool pageModal_ = false;
    Qt::DropAction dragAnswer_ = Qt::IgnoreAction;
};

} // namespace vl
