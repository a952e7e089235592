#pragma once

#include "Base/Clock.h"
#include "Browser/LauncherBrowserView.h"
#include "Platform/WindowSystem.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <vector>

namespace vl {

class LauncherBrowserWin;
class MouseListener;

// The borderless, floating window of one web link.
class BrowserWindow final : public QWidget {
    Q_OBJECT
public:
    explicit BrowserWindow(QWidget* parent = nullptr);
};

// Drives the browser window of one web link: builds it with its view, restores and fits
// its stored frame, fades it in and out, hides it on a click outside, on Escape and on
// Ctrl+W, and keeps the hidden window with its page (keep-alive) or closes it. The frame is
// stored when a move or resize has settled and when the window hides. Main thread.
class BrowserWindowController final : public QObject {
    Q_OBJECT
public:
    BrowserWindowController(QString url, QString title, LauncherBrowserWin& registry);
    ~BrowserWindowController() override;

    void showWindow(bool animated);
    void hideWindow(bool animated);
    void createWindow();
    void fitToScreen();
    void saveWindowState();
    void screenParametersChanged();

    QWidget* window() const { return window_; }
    LauncherBrowserView* view() const { return view_; }
    WindowNumber windowNumber() const { return number_; }
    const QString& url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }
    const QString& title() const { return title_; }
    bool isPinned() const { return isPinned_; }
    bool isDocked() const { return isDocked_; }
    // Slid to a screen edge (true) or brought back (false). While slid the window's frame is not
    // stored: the link keeps the frame the window was slid from.
    void setDocked(bool docked);
    bool isHidden() const { return isHidden_; }
    bool keepAlive() const { return keepAlive_; }
    void setKeepAlive(bool keepAlive) { keepAlive_ = keepAlive; }
    bool isMobileMode() const { return isMobileMode_; }
    bool hasEventMonitors() const { return monitoring_; }
    bool hasPendingSave() const { return pendingSave_.isActive(); }
    // A modal dialog of the window's page is up (it stands over the window): the window stays
    // until it goes, whatever is pressed outside it, and takes no keys.
    bool pageModal() const;

    // The three monitors, callable directly in tests.
    // A press anywhere on the desktop (in the window system's pixels), from the input layer;
    // presses in our own windows are left to the local monitor.
    void handleGlobalPress(QPointF position);
    // A press in one of our own windows.
    void handleLocalPress(QWidget* target);
    // A key press in one of our own windows; true when it was taken.
    bool handleKeyPress(QWidget* target, int key, Qt::KeyboardModifiers modifiers);

    // How long a frame must stay put before it is stored.
    static constexpr double settleSeconds = 0.5;
    static constexpr double showDuration = 0.06;
    static constexpr double hideDuration = 0.05;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installEventMonitors();
    void removeEventMonitors();
    void windowWillClose();
    // Takes the window from the controller before it goes; the caller deletes it.
    BrowserWindow* releaseWindow();
    // The widget of ours that `watched` is, if it is one.
    static QWidget* ourWidget(const QObject* watched);
    void windowNumberChanged();
    void applyFrame(const QRectF& frame);
    void frameChanged();
    void observeScreens();
    std::vector<QRectF> visibleFrames() const;
    std::optional<QRectF> mainVisibleFrame() const;

    QString url_;
    QString title_;
    LauncherBrowserWin& registry_;
    QPointer<BrowserWindow> window_;
    QPointer<LauncherBrowserView> view_;
    WindowNumber number_ = 0;
    bool isPinned_ = false;
    bool isDocked_ = false;
    bool isHidden_ = false;
    bool keepAlive_ = false;
    bool isMobileMode_ = false;
    bool monitoring_ = false;
    bool applyingFrame_ = false;
    TimerHandle pendingSave_;
    std::shared_ptr<MouseListener> pressMonitor_;
    std::vector<QMetaObject::Connection> screenConnections_;
};

} // namespace vl
