#pragma once

#include "Browser/BrowserEngine.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace vl {

// What the browser knows of one web link of the launcher.
struct BrowserLink {
    QString path;
    std::optional<QString> title;
    QString name;
    QImage icon;
    std::optional<QByteArray> iconData;
    bool keepAlive = false;
    bool isMobileMode = false;
    bool showInMenuBar = false;
    bool isPinned = false;
    bool useProxy = false;
    double zoom = 1.0;
    std::optional<QString> windowState;
};

// The colours of the browser's chrome, taken from the launcher's appearance.
struct BrowserTheme {
    QColor backgroundColor;
    double backgroundColorOpacity = 1.0;
    double backgroundBlur = 0.0;
    QColor panelTextColor;
};

// What the browser asks of the rest of the app, wired by the app at start. Every hook may be
// left empty; the browser then does without (no link record, nothing stored).
struct BrowserHooks {
    std::function<std::optional<BrowserLink>(const QString& path)> link;
    std::function<void(const QString& path, bool)> updatePinned;
    std::function<void(const QString& path, bool)> updateKeepAlive;
    std::function<void(const QString& path, bool)> updateMobileMode;
    std::function<void(const QString& path, bool)> updateShowInMenuBar;
    std::function<void(const QString& path, double)> updateZoom;
    std::function<void(const QString& path, std::optional<QString>)> updateWindowState;
    // Stores `newUrl` as the address of the link stored under `oldPath` (its icon fetched
    // anew); `done` runs on the main thread once the link is stored under the new address.
    std::function<void(const BrowserLink& link, const QString& newUrl, std::function<void()> done)>
        setLinkAddress;
    // Opens the link's edit sheet (the launcher's web-link dialog) over `parent`; `saved`
    // gets the saved address when the user saved the link.
    std::function<void(const QString& path, QWidget* parent,
                       std::function<void(const QString& savedUrl)> saved)>
        editLink;
    // The launcher's appearance; the palette's colours without it.
    std::function<BrowserTheme()> theme;

    // Replaceable for tests; by default the desktop's handler, a save dialog, the page engine
    // and the screens of the desktop.
    std::function<void(const QUrl& url)> openExternally;
    // Asks the user whether a page's address of another scheme goes to the desktop.
    std::function<bool(const QUrl& url)> confirmOpenExternally;
    std::function<QString(const QString& suggestedName, QWidget* parent)> chooseSavePath;
    std::function<std::unique_ptr<BrowserPage>(bool proxied, BrowserPage::Events events, QWidget* parent)>
        createPage;
    std::function<void(std::function<void()> done)> clearAllData;
    // Whether the engine is up, and its start (`ready` runs once it is up). Without them, pages
    // come from `createPage` at once when that is set, else from the engine.
    std::function<bool()> engineStarted;
    std::function<void(std::function<void()> ready)> startEngine;
    // Runs `lost` each time the engine that made the pages has gone, while `owner` lives.
    std::function<void(QObject* owner, std::function<void()> lost)> watchEngineLoss;
    // Visible frames of the attached screens and of the main screen (points, top-left origin).
    std::function<std::vector<QRectF>()> visibleFrames;
    std::function<std::optional<QRectF>()> mainVisibleFrame;
};

BrowserHooks& browserHooks();
BrowserTheme currentBrowserTheme(const QWidget* widget);

} // namespace vl
