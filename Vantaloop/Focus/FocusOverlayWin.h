#pragma once

#include "Base/Clock.h"
#include "Components/ClockAnimation.h"
#include "Focus/FocusOverlayMath.h"
#include "Input/Windows/WindowData.h"

#include <QImage>
#include <QObject>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vl {

class FocusOverlayWindow;
struct ScreenChange;

// Owns the overlay windows. Every new front window gets an overlay over its screen, placed
// directly below it, that fades in while the earlier one dims and fades out on its own; at most
// a current and a next overlay are held, older ones only until their fade ends. Without a
// compositor nothing fades: the overlay is an opaque still of the screen with the front window
// cut out, and it is swapped at once. Windows are costly to build and map, so they are reused:
// where the swap is at once, the overlay on screen is moved below the new window and cut anew;
// a faded-out window waits hidden for the next cross-fade. Main thread.
class FocusOverlayWin final : public QObject {
    Q_OBJECT
public:
    static FocusOverlayWin& shared();
    ~FocusOverlayWin() override;

    bool isShowing() const { return isShowing_; }
    // Puts a new overlay up behind `front`; `frontToBack` is the current window list. Nothing
    // while Focus is off. True when the overlay could be stacked directly below the window.
    bool show(const WindowData& front, const std::vector<WindowData>& frontToBack);
    void hide();
    // Takes every overlay down; fades already running finish first.
    void closeAll();
    // Takes every overlay off the screen at once, fading ones included (the user switched
    // workspaces: nothing of the old one may stand over the new front window).
    void hideAtOnce();
    // Something changed on screen. An opaque overlay reads the screen again where it did, once
    // the changes have settled: the area is opened in the overlay for a moment so the windows
    // below show, read, and closed again with the new picture.
    void screenChanged(const ScreenChange& change);
    // Re-reads of the opaque overlay's picture since the start (tests wait on it).
    int stillRefreshes() const { return stillRefreshes_; }
    // Quiet time after the last change before the screen is read again.
    static constexpr double stillSettleDelay = 0.15;
    // How long the windows below an opened area get to draw themselves before it is read.
    static constexpr double exposeDelay = 0.1;
    // What background windows draw is read into the opaque overlay's picture from the copy the
    // window system keeps of them (nothing on screen opens): first a moment after a change, then
    // at most once per interval however busy they are (a video behind the overlay): each read
    // draws the whole overlay anew, so the interval is what a busy window costs.
    static constexpr double contentSettle = 0.1;
    static constexpr double contentInterval = 2.0;
    // Background windows' contents read into the picture since the start (tests wait on it).
    int contentReads() const { return contentReads_; }
    // The front window moved or the windows were restacked: stay directly below it, and for an
    // opaque overlay take the screen again and move the cut-out.
    void follow(const WindowData& front, const std::vector<WindowData>& frontToBack);

    // The window an overlay behind `front` stands directly below, when that is not the front
    // window itself: a panel behind it, so the overlay never covers the panel.
    void setAnchor(WindowNumber front, WindowNumber anchor);

    // Whether the current or next overlay has that number, or (when given) that title.
    bool isOwnWindow(WindowNumber number, const std::optional<QString>& title) const;
    // The next overlay's number, else the current one's, else 0.
    WindowNumber overlayWindowNumber() const;
    // Whether the overlay on screen is an opaque still (no compositor when it was built).
    bool showsStill() const;
    // The opaque overlay on screen still waits for its first picture (it shows a plain dim).
    bool awaitsPicture() const;

    int fadingOutWindowsCount() const { return fadingOutCount_; }
    // Hidden windows kept for the next front-window change.
    std::size_t spareWindowsCount() const { return spare_.size(); }
    // The hidden windows go this long after the last of them was hidden or built, whether an
    // overlay shows or not: the first change after a rest builds its window anew.
    static constexpr double spareKeep = 10.0;
    FocusOverlayWindow* currentWindow() const;
    FocusOverlayWindow* nextWindow() const;
    // The window the current overlay stands behind.
    std::optional<WindowData> coveredWindow() const;

private:
    struct Overlay;
    FocusOverlayWin();
    // Frees every overlay at once, with no fade and nothing told to the window system.
    void dropWindows();

    // Puts a new overlay up as the current or next one; true when it stands directly below the
    // window. Nothing when the overlays were taken down while it was made (the screen's copy
    // turns the event loop): it is let go unseen.
    std::optional<bool> makeWindow(const WindowData& front, const std::vector<WindowData>& frontToBack,
                                   bool isNext);
    // A hidden window kept for that screen and kind, else a new one.
    std::unique_ptr<Overlay> takeOverlay(const ScreenRect& screen, bool translucent, const QString& title);
    // Moves the overlay below another front window: new still, new cut-out, content anew.
    bool retarget(Overlay& overlay, const WindowData& front, const std::vector<WindowData>& frontToBack);
    // Builds a hidden window ahead of the first cross-fade.
    void prepareSpare();
    // Off screen; kept for reuse while Focus shows, otherwise let go.
    void retire(std::unique_ptr<Overlay> overlay);
    // Lets the hidden windows go spareKeep from now, Focus shown or not, unless one is hidden or
    // built meanwhile.
    void dropSparesAtRest();
    void crossfade();
    void fadeOut(bool slow);
    // Fades the overlay to 0, then takes it off screen and lets it go.
    void release(std::unique_ptr<Overlay> overlay, double duration, bool counted);
    // Reads the overlay's picture again where the screen shows real pixels over it (the cut-out,
    // windows above it) before it moves; copied now, read and put in on the worker.
    void retakeStill(Overlay& overlay, const std::vector<WindowData>& frontToBack);
    // Copies the whole screen now (before the overlay shows) and reads it on the worker; the
    // overlay shows a plain dim until the picture is in.
    void takeWholeStill(Overlay& overlay);
    // Pixels read from the screen, standing at `at` in the picture, to be put in within `region`.
    struct ReadPixels {
        std::shared_ptr<QImage> pixels;
        QPoint at;
        QRegion region;
    };
    // Puts `composed` (the read put into the picture as it was at `generation`) in as the
    // overlay's picture; when the picture was replaced meanwhile, the read is put into the new
    // one on the worker first. `stored` runs once it is in.
    void storeStill(Overlay* raw, int request, int generation, QImage composed, ReadPixels read,
                    std::function<void()> stored);
    void cutOut(Overlay& overlay);
    void setStill(Overlay& overlay, QImage still);
    bool isOverlayWindow(WindowNumber number) const;
    WindowNumber anchorOf(const WindowData& front) const;
    void refreshStill();
    void contentChanged(WindowNumber window);
    void scheduleContentRead();
    void readContent();
    // Content is watched while an opaque overlay shows.
    void updateContentWatch();
    std::vector<WindowNumber> ownWindowNumbers() const;
    void readOpenedArea(const QRegion& area);
    static FadeTiming timing();

    bool isShowing_ = false;
    int takeDowns_ = 0; // counts hide() and hideAtOnce(), so a show sees one made under it
    std::unique_ptr<Overlay> current_;
    std::unique_ptr<Overlay> next_;
    std::vector<std::unique_ptr<Overlay>> fading_;
    std::vector<std::unique_ptr<Overlay>> spare_;
    static constexpr std::size_t maxSpare = 2;
    TimerHandle spareRestTimer_;
    int fadingOutCount_ = 0;

    // Re-reading the opaque overlay's picture.
    QRegion dirty_; // window-system pixels, waiting to be read
    TimerHandle stillTimer_;
    bool refreshing_ = false;
    int stillGeneration_ = 0; // counts every new picture, so a late read of an old one is dropped
    int stillRefreshes_ = 0;
    int wholeStillRequests_ = 0; // never reused, so a late picture never lands on another use
    WindowNumber coveredTopLevel_ = 0;

    // Background windows whose content changed, waiting to be read.
    std::set<WindowNumber> pendingContent_;
    TimerHandle contentTimer_;
    bool contentScheduled_ = false;
    double nextContentRead_ = 0;
    int contentReads_ = 0;
    bool contentWatched_ = false;
    std::pair<WindowNumber, WindowNumber> anchor_; // front window, the window to stand below
};

} // namespace vl
