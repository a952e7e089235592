#include "Components/ThemeIconGuard.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QPointer>
#include <QProxyStyle>

namespace vl::kit {

namespace {

// Looks the icon's files up now, while the lock is held: painting it later, unguarded, then only
// reads what the loader found (until the theme changes, which the app no longer lets happen).
QIcon settled(QIcon icon) {
    (void)icon.availableSizes();
    return icon;
}

// The application style, with Qt's theme lookups for standard icons under the lock.
class GuardedIconStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        const auto lock = themeicons::qtIconLock();
        return settled(QProxyStyle::standardIcon(which, option, widget));
    }

    QPixmap standardPixmap(StandardPixmap which, const QStyleOption* option,
                           const QWidget* widget) const override {
        const auto lock = themeicons::qtIconLock();
        return QProxyStyle::standardPixmap(which, option, widget);
    }
};

// Qt's file icons (theme icons by file type, and the style's), under the lock.
class GuardedFileIconProvider final : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override {
        const auto lock = themeicons::qtIconLock();
        return settled(QFileIconProvider::icon(type));
    }

    QIcon icon(const QFileInfo& info) const override {
        const auto lock = themeicons::qtIconLock();
        return settled(QFileIconProvider::icon(info));
    }
};

} // namespace

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    if (!event || event->type() != QEvent::ContextMenu) return QApplication::notify(receiver, event);
    // Menus open with popup(): the lock is held while the menu is built, not while it is open.
    const auto lock = themeicons::qtIconLock();
    return QApplication::notify(receiver, event);
}

void guardStyleIcons() {
    static QPointer<QStyle> installed;
    if (installed) return;
    // Keeps the style the application runs with (its default, or one named at start).
    auto* style = new GuardedIconStyle(QApplication::style()->name());
    installed = style;
    QApplication::setStyle(style); // the application owns it
}

QAbstractFileIconProvider* guardedFileIconProvider() {
    static auto& provider = *new GuardedFileIconProvider; // never destroyed: see the header
    return &provider;
}

} // namespace vl::kit
