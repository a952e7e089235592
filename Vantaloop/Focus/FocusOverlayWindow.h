#pragma once

#include "Platform/WindowSystem.h"

#include <QWidget>

namespace vl {

class FocusOverlayView;

// One overlay window: borderless, click-through, never active, outside the window manager's
// stacking (so it can stand directly below another application's window), covering one screen.
// Translucent with a compositor; otherwise opaque, showing a still of the screen.
// It is in the own-window registry for as long as it exists, fading out and waiting hidden
// for its next use included.
class FocusOverlayWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* registryRole = "FocusOverlay";

    // `screen` in the points our windows are placed in.
    FocusOverlayWindow(const QString& title, const QRect& screen, bool translucent);
    ~FocusOverlayWindow() override;

    // A window taken again for another front window carries that use's title.
    void setTitle(const QString& title);
    // Out of sight until its next use. A translucent window stays mapped, fully transparent and
    // outside every screen: moving it back costs far less than mapping it again.
    void park();
    // Maps a translucent window that was never shown straight into its parked place.
    void prepareParked();
    // Over its screen again (shown, when it never was or was hidden).
    void present();
    bool isOnScreen() const { return isVisible() && !parked_; }
    // Directly below `anchor`. False when this window could not be placed.
    bool placeBelow(WindowNumber anchor);

    FocusOverlayView* view() const { return view_; }
    WindowNumber number() const { return number_; }
    bool isTranslucent() const { return translucent_; }

private:
    FocusOverlayView* view_;
    WindowNumber number_ = 0;
    QRect screen_;
    bool translucent_;
    bool parked_ = false;
};

} // namespace vl
