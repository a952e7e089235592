#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QScreen;

namespace vl {

// Owns one settings window: builds it on show (bringing an existing one to the front),
// posts "FunctionExecuted" with its source (by default the localized title + "Setting"), and forgets the
// window when it closes.
class SettingsWindowHolder {
public:
    using PageFactory = std::function<QWidget*(QWidget* parent)>;

    SettingsWindowHolder(QString source, QString titleKey, PageFactory page);
    virtual ~SettingsWindowHolder();

    void show();
    void close();
    // Set while the window exists, visible or not.
    QWidget* window() const { return window_.data(); }

protected:
    virtual void windowWillClose() {}
    // A new window before it is first shown: flags set later would unmap and map it again.
    virtual void prepareWindow(QWidget* /*window*/) {}

private:
    QString source_;
    QString titleKey_;
    PageFactory page_;
    QPointer<QWidget> window_;
};

// Sizes a holder's window to what its page asks for, within the work area of the screen
// (the page scrolls beyond it); with growOnly the window only ever grows. A shown window is moved
// as little as it takes to lie inside the work area with its frame. Any other window takes its
// own size hint.
void fitToPage(QWidget* window, QScreen* screen, bool growOnly = false);

// The frame the window manager puts around a window (an assumed title bar and borders while it
// has none yet).
QMargins frameOf(const QWidget* window);

// Moves the window so that its frame's top left corner lies at the point. A window shown but not
// framed yet goes by its assumed frame: a plain move would put its inside at the point, and the
// title bar the window manager adds later would stand above it.
void moveFrameTo(QWidget* window, QPoint frameTopLeft);

// The rectangle moved, not resized, as little as it takes to lie inside the area (its top left
// corner wins where it is larger).
QRect keptInside(QRect rect, const QRect& area);

// Puts a page of a set size into a new window as a holder does: the window takes the page's
// size within the work area of the screen under the pointer (on a small or scaled screen the
// page scrolls) and is not resizable.
void holdFixedSizePage(QWidget* window, QWidget* page);

// Brings an existing window back in front of the user: un-minimised, on the current workspace,
// raised and active.
void bringBack(QWidget* window);

// A frame of that size centred in the area, its top-left corner never before the area's.
QRect centredIn(const QRect& area, QSize size);

// Centres the window on the screen under the pointer, shows it in front and activates it.
void presentCenteredUnderPointer(QWidget* window);

// A settings page that holds the feature's enable switch: writes the Bool key and posts
// the feature's configuration notification.
QWidget* makeEnableSwitchPage(QWidget* parent, const QString& titleKey, const QString& enableKey,
                              bool enabledWhenAbsent, const QString& notification);

} // namespace vl
