#pragma once

#include "Base/NotificationCenter.h"
#include "Browser/BrowserHooks.h"
#include "Browser/BrowserLoadingView.h"
#include "Browser/BrowserMoreMenu.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QHBoxLayout;

namespace vl {

class BrowserToolbarButton;
class DraggableArea;
class ResizeHandle;
class WebViewModel;

// The whole content of a browser window: the theme's background with round corners, the
// 42-point toolbar (also the window's drag area), the page below it and the resize grip.
class LauncherBrowserView final : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString urlString;
        QString title;
        QImage icon;
        bool initialKeepAlive = false;
        bool initialIsMobileMode = false;
        bool initialShowInMenuBar = false;
        bool initialIsPinned = false;
    };
    struct Callbacks {
        std::function<void(bool)> onPin;
        std::function<void(bool)> onKeepAlive;
        std::function<void(bool)> onMobileMode;
        std::function<void(bool)> onShowInMenuBar;
        std::function<void()> onMinimize;
        std::function<void()> onClose;
    };

    LauncherBrowserView(Setup setup, Callbacks callbacks, QWidget* parent = nullptr);
    ~LauncherBrowserView() override;

    WebViewModel& model() { return *model_; }
    const QString& currentKey() const { return currentKey_; }
    bool isPinned() const { return isPinned_; }
    bool isKeepAlive() const { return isKeepAlive_; }
    bool isMobileMode() const { return isMobileMode_; }
    bool isShowInMenuBar() const { return isShowInMenuBar_; }
    // The toolbar button with that symbol, if shown.
    BrowserToolbarButton* button(const QString& symbol) const;
    bool showsTitle() const;
    BrowserMoreMenu* moreMenu() const { return moreMenu_; }
    void openMoreMenu();
    // Removes the page (the window is closing).
    void dismantle();
    // The window is on screen. While the engine is not up the view shows its loading state;
    // once that has been painted, the engine starts on a later turn of the event loop and
    // the page replaces the loading state when it is up.
    void windowShown();
    // The loading state, while it is shown.
    BrowserLoadingView* loadingView() const { return loadingView_; }

    static constexpr int toolbarHeight = 42;
    static constexpr int titleMinimumWidth = 500;
    static constexpr qreal cornerRadius = 20;

protected:
    // While the page's own modal dialog is up: input to this window goes nowhere.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolbar();
    // The page of the link's current address on the link's route, in place of any before it.
    void makePage();
    void startEngineOncePainted();
    void engineStarted();
    // The engine's process went with the page: the loading state again until a new one is up.
    void engineLost();
    void showPage();
    // The page's modal dialog came or went: the window takes no input meanwhile, as a window
    // under an application-modal dialog of ours.
    void pageModalChanged(bool up);
    void refreshToolbar();
    void refreshTitle();
    void toggle(bool& state, const std::function<void(bool)>& callback);
    std::optional<BrowserLink> record() const;
    void setAsDefault();
    void copyURL();
    void openSettings();

    Setup setup_;
    Callbacks callbacks_;
    QString currentKey_;
    bool isPinned_ = false;
    bool isKeepAlive_ = false;
    bool isMobileMode_ = false;
    bool isShowInMenuBar_ = false;
    WebViewModel* model_;
    QWidget* toolbar_ = nullptr;
    DraggableArea* dragArea_ = nullptr;
    QWidget* titleRow_ = nullptr;
    QLabel* iconLabel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QWidget* pageHost_ = nullptr;
    QPointer<BrowserLoadingView> loadingView_;
    // Where the page was when its engine went, loaded instead of the link once it is back.
    QString resumeAt_;
    bool shown_ = false;
    bool painted_ = false;
    bool engineAsked_ = false;
    QPointer<QObject> engineWait_;
    ResizeHandle* grip_ = nullptr;
    std::map<QString, BrowserToolbarButton*> buttons_;
    BrowserToolbarButton* moreButton_ = nullptr;
    QPointer<BrowserMoreMenu> moreMenu_;
    Observation themeObservation_;
};

} // namespace vl
