#pragma once

#include "Base/Clock.h"
#include "Base/NotificationCenter.h"
#include "Components/ClockAnimation.h"
#include "Launcher/Data/LauncherTypes.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace vl {

class DataManager;
class DatabaseManager;
class SpaceManager;
class KeyboardListener;
class MouseListener;
class LauncherView;
struct InputEvent;

// Holder of the one launcher window. The window and its views are built on the first show and
// kept, hidden, between showings (only `close` destroys them); each show starts the views
// afresh (empty search, closed sheets) and they follow the model while hidden, so a show only
// places and fades in. It places the window for each mode (centred on the screen under the
// pointer, or covering that screen's visible frame for the search), fades it, watches clicks
// outside it and Escape and Tab through the shared input tap, and gives way when another
// feature runs. Main thread, except isLauncherWindow.
class LauncherWin final : public QObject {
    Q_OBJECT
public:
    static LauncherWin& shared();
    ~LauncherWin() override;

    // The model and store the window shows (tests and benchmarks use their own); the shared
    // ones unless set. Only while no window exists (after `close`).
    void useModel(DataManager* model, DatabaseManager* store);
    // The snapshots the space view lists and restores; the shared ones unless set.
    void useSpaces(SpaceManager* spaces) { spaces_ = spaces; }
    SpaceManager& spaces() const;

    void toggle(LauncherMode mode, bool debounce);
    void show(LauncherMode mode, bool animate = true);
    // Shown as the settings window's preview: below the window that asked for it, which keeps
    // the keyboard. A click on the launcher brings it forward as any window.
    void showAsPreview();
    // The one hide: fades out (0.03 s) or goes at once, then puts the window away (kept for the
    // next show).
    void hide(bool animated = true);
    // Without a fade, and only while the launcher is up (the active desktop changed).
    void hideIfShown();
    // Destroys the window and its views at once (the launcher stopped).
    void close();
    // Re-measures the content and re-centres the window when its size changed; 0.1 s later
    // when delayed; also while not visible when forced.
    void updateLayout(bool delayed, bool force);

    // Up: faded in and not yet torn down.
    bool isShown() const { return onShow_; }
    bool isHiding() const { return isHiding_; }
    LauncherMode mode() const;
    // The window while it is open (appearing, up or hiding); none while put away.
    QWidget* window() const { return open_ ? window_.data() : nullptr; }
    // The window and its views, also while put away between showings.
    QWidget* keptWindow() const { return window_.data(); }
    LauncherView* rootView() const;
    // Any thread, without waiting on the main thread.
    bool isLauncherWindow(std::uint64_t windowNumber,
                          const std::optional<QString>& title = std::nullopt) const;
    // The window's title: the app's name followed by the launcher's.
    static QString windowTitle();

    // Tests: the listeners' bodies, as the input tap calls them.
    const InputEvent* handleMouseEvent(const InputEvent& event);
    const InputEvent* handleKeyEvent(const InputEvent& event, bool keyUp);

signals:
    // The window painted for the first time after a show.
    void firstPainted();
    // The window was put away or destroyed.
    void closed();

protected:
    // Notes an Escape that Qt hands to a sheet, an alert or a menu of ours before the window's
    // key listener hears of it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LauncherWin();
    DataManager& model() const;
    DatabaseManager& store() const;
    bool createWindow();
    void showFor(LauncherMode mode, bool animate, bool toFront);
    void didShow(LauncherMode mode, bool toFront);
    void closeThen();
    void installListeners();
    void removeListeners();
    void handleFunctionExecuted(const QVariantMap& info);
    void recenterIfSizeChanged();
    QSize contentSize();
    void applyMask();
    // Qt's idea of where the shown window is made the X server's, where the two differ.
    void takeShownPosition();
    void placeForMode(LauncherMode requested, LauncherMode current);
    void followScreens();
    // Places the open window again, as it opens, when the screen it was placed on went or changed.
    void placeAfterScreenChange();
    void expandToSearchFrame();
    void restoreLauncherFrame();
    void animateFrame(const QRect& target, std::function<void()> done);
    void activate();
    bool settingsWindowOpen() const;
    bool pointInsideOwnDialog(const QPoint& point) const;
    bool modalHoldsKeys() const;

    DataManager* model_ = nullptr;
    DatabaseManager* store_ = nullptr;
    SpaceManager* spaces_ = nullptr;
    QPointer<QWidget> window_;
    QPointer<QWidget> root_; // the LauncherView
    bool open_ = false;      // shown or appearing or hiding; false while put away
    bool onShow_ = false;
    bool isHiding_ = false;
    double lastShowTime_ = 0;
    double lastHideTime_ = 0;
    QSize lastWindowSize_;
    std::optional<QRect> savedLauncherFrame_;
    // The visible frame (points) of the screen the window was last placed on.
    std::optional<QRect> placedIn_;
    bool screenCheckQueued_ = false;
    std::shared_ptr<MouseListener> mouseListener_;
    std::shared_ptr<KeyboardListener> keyboardListener_;
    Observation functionExecuted_;
    Observation gestureStarted_;
    TimerHandle layoutTimer_;
    ClockAnimation frameAnimation_;
    // Escape went down while one of our menus, sheets or alerts was open: its key-up closes
    // nothing more.
    bool escapeTaken_ = false;
    // The desktop's Escape is down (seen by the key listener, not yet up).
    bool escapeDown_ = false;
    // A sheet or alert took an Escape before the key listener saw it go down: that press is
    // theirs, matched by the desktop's time stamp (0 when unknown).
    bool sheetEscapeAhead_ = false;
    std::uint32_t sheetEscapeTime_ = 0;
};

} // namespace vl
