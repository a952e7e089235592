#pragma once

#include "Base/Clock.h"
#include "Base/NotificationCenter.h"
#include "Input/InputClaim.h"
#include "Input/InputListeners.h"
#include "Input/Windows/HiddenWindow.h"
#include "Platform/InputPad.h"
#include "Platform/OverlayStacking.h"
#include "Slide/SlideRecordWriter.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vl {

// Owns the windows slid to a screen edge: the shortcut that slides and unslides the window
// under the pointer, the edge reveal and hide on pointer moves, and the restoring of every
// slid window when the feature stops or the app quits, and the placing of every slid window
// within reach when the screens change.
// A slid window is recorded, not moved: the first pointer move outside it slides it away.
// While parked, its visible strip lies under an input pad of ours: a click there reveals it and
// a drag pulls it out, and no press reaches the window's own strip (title-bar buttons, text).
// Main thread only; no move lock is ever waited on.
class SlideMonitor final : public QObject {
    Q_OBJECT
public:
    static constexpr double pruneInterval = 60;
    static constexpr double waitInterval = 0.1;
    static constexpr int waitTries = 10;
    static constexpr double holdTime = 0.05;
    static constexpr double measureInterval = 0.05;
    static constexpr int measureTries = 20; // the bottom-edge measurement gives up after 1 s

    // Built-in browser windows are marked docked while slid (no-ops until wired).
    struct BrowserHooks {
        std::function<bool(WindowNumber)> isBrowserWindow;
        std::function<void(WindowNumber, bool docked)> setDocked;
    };
    // Shows a short message (text, seconds); by default the toast.
    using ToastSink = std::function<void(const QString& text, double seconds)>;

    static SlideMonitor& shared();
    SlideMonitor();
    ~SlideMonitor() override;

    const std::vector<std::shared_ptr<HiddenWindow>>& hiddenWindows() const { return hiddenWindows_; }
    // The frame a slid window shows at when revealed, wherever it is parked now; nothing for a
    // window not slid. Safe from any thread: snapshots are captured off the main thread.
    std::optional<QRectF> shownFrame(WindowNumber window) const;

    // Installs the shortcut, the screen observer and the pointer spacing; restores windows a
    // crashed run left at their edges.
    void start();
    // Removes every listener and observer and brings every slid window back.
    void stop();
    void relayoutHiddenWindows();

    // False when the window cannot be slid (no edge near, too wide, not answering).
    bool slideWindow(const WindowData& window);
    void unslideWindow(const WindowData& window, bool keepInPlace);
    const InputEvent* handleKeyEvent(EventType type, const InputEvent& event);
    void handleMouseMove(const QPointF& pointer);
    void handleScreenChange();
    // Drops records whose windows are gone; a list that cannot be read keeps them all.
    void pruneClosedWindows();
    // Claims the current shortcut so the focused application does not see it as well.
    void refreshShortcutClaim();

    bool hasKeyboardListener() const { return keyboardListener_ != nullptr; }
    bool hasMouseListener() const { return mouseListener_ != nullptr; }
    std::size_t holdsUnderWay() const { return holds_.size(); }

    void setBrowserHooks(BrowserHooks hooks) { browser_ = std::move(hooks); }
    void setToastSink(ToastSink sink) { toast_ = std::move(sink); }
    // Where the slid windows are written down in case the app dies; empty: nowhere.
    void setRecordPath(const QString& path) { recordPath_ = path; }
    // Returns once the record on disk lists the windows slid now (it is written off this thread).
    bool waitForRecord() { return recordWriter_.flush(); }
    static QString defaultRecordPath();
    // Puts back the windows a run that died left at their edges, and forgets them.
    void restoreFromRecord();

private:
    // A bounded poll: the tick runs every interval until it reports done or tries run out.
    struct Wait {
        TimerHandle timer;
        int remaining = 0;
        std::function<bool(bool last)> tick;
    };

    void startMouseListener();
    void stopMouseListener();
    void removeKeyboardListener();
    void addScreenObserver();
    void removeScreenObserver();
    void refreshWindowStates();
    void removeRecord(const std::shared_ptr<HiddenWindow>& record, bool undock);
    void restoreAll();

    // The pad over a parked window's strip (SlideStrip.cpp).
    struct Strip {
        std::unique_ptr<InputPad> pad;
        // A left press on the pad under way: where it went down and the window's frame then;
        // `held` once the pointer went far enough for a drag, `target` the frame last asked for.
        // A drag lasts past the release until the window got there.
        struct Press {
            QPointF at;
            QRectF frame;
            std::optional<HeldFrame> held;
            QRectF target;
            bool released = false;
        };
        std::optional<Press> press;
    };
    // Gives the window a pad over its strip while it is parked and on screen, else none; from
    // a fresh read of the window or from one just made.
    void updateStrip(const std::shared_ptr<HiddenWindow>& record);
    void updateStrip(const std::shared_ptr<HiddenWindow>& record, const std::optional<WindowInfo>& info);
    // The last read of a slid window (read now if there is none yet), and a fresh read of it.
    const std::optional<WindowInfo>& knownInfo(const std::shared_ptr<HiddenWindow>& record);
    const std::optional<WindowInfo>& readInfo(const std::shared_ptr<HiddenWindow>& record);
    void handleStackingChange(const ScreenChange& change);
    bool isParked(const HiddenWindow& record, const std::optional<WindowInfo>& info) const;
    void handleStripEvent(const std::shared_ptr<HiddenWindow>& record, const PadEvent& event);
    void settleDrop(const std::shared_ptr<HiddenWindow>& record);
    bool isStripPressed(const HiddenWindow& record) const;
    bool isOwnPad(WindowNumber window) const;
    bool isSlid(const HiddenWindow& record) const;
    // about: the frame of the window the message is about, whose screen the toast goes on.
    void showToast(const QString& key, double seconds, const QString& suffix, const QRectF& about);
    void writeRecord();
    QRectF screenFrameOf(const HiddenWindow& record) const;

    // Moves (SlideWindow.cpp).
    bool guardedMove(const std::shared_ptr<HiddenWindow>& record, const QRectF& frame);
    void hide(const std::shared_ptr<HiddenWindow>& record);
    void show(const std::shared_ptr<HiddenWindow>& record, bool activate);
    void measureBottomHideFrame(const std::shared_ptr<HiddenWindow>& record);
    bool measureStep(const std::shared_ptr<HiddenWindow>& record, int generation, bool last);
    void waitUntil(const std::shared_ptr<HiddenWindow>& record, bool hidden);
    void refuseSlide(const std::shared_ptr<HiddenWindow>& record);
    int startWait(int tries, double interval, std::function<bool(bool last)> tick);

    std::vector<std::shared_ptr<HiddenWindow>> hiddenWindows_;
    std::shared_ptr<KeyboardListener> keyboardListener_;
    std::shared_ptr<MouseListener> mouseListener_;
    InputClaim shortcutClaim_;
    QPointF lastMousePosition_;
    double lastActionTime_ = 0;
    std::vector<QMetaObject::Connection> screenConnections_;
    std::vector<ScreenRect> lastScreens_;
    bool screenChangeQueued_ = false;
    Observation windowChanges_;
    // Every move and restack on screen, heard while windows are slid: the pads follow.
    Observation screenChanges_;
    std::unordered_map<const HiddenWindow*, Strip> strips_;
    // What is known of each slid window between reads: the top-level window that screen changes
    // name for it (its frame), and the last read of it. A pointer move reads nothing: the window
    // is read again when a screen change names its frame (it moved, was restacked, minimized).
    struct Known {
        WindowNumber frame = 0;
        std::optional<WindowInfo> info;
    };
    std::unordered_map<const HiddenWindow*, Known> known_;
    // Slid windows that a screen change took off their screen: the edge and shown frame they had
    // there, to go back to when that screen returns.
    struct Home {
        DockAreaType edge = DockAreaType::none;
        QRectF showFrame;
    };
    std::unordered_map<const HiddenWindow*, Home> homes_;
    // Moves per record: a wait only judges the move that started it.
    std::unordered_map<const HiddenWindow*, int> moveGeneration_;
    std::map<int, std::unique_ptr<Wait>> waits_;
    // Records with a hide on its way: not sent again until its wait has judged it.
    std::unordered_set<const HiddenWindow*> hiding_;
    // The move holds under way, each ending itself (its timer releases the record's lock).
    std::map<int, TimerHandle> holds_;
    int nextHold_ = 1;
    int nextWait_ = 1;
    BrowserHooks browser_;
    ToastSink toast_;
    QString recordPath_;
    // The slid windows' shown frames as last written down, for readers on other threads.
    mutable std::mutex shownFramesMutex_;
    std::unordered_map<WindowNumber, QRectF> shownFrames_;
    // Last member: gone first, it waits for the newest record before anything else goes.
    SlideRecordWriter recordWriter_;
};

} // namespace vl
