#pragma once

#include "Base/ShownText.h"
#include "Launcher/Appearance/LauncherTheme.h"
#include "Launcher/Data/LinkData.h"

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QRectF;
class QTextLayout;

namespace vl {

// The text part of a link tile: the name (the custom title when set) and, below it, the key
// combination of the link's global shortcut. The shortcut comes from the model's in-memory
// record, never from the store, so drawing and measuring touch no disk. Text is plain.
class LinkTextContent {
public:
    static constexpr double kSpacing = 4;
    // A longer name shows this many lines at most, the last ending in an ellipsis (the tooltip
    // says it whole), however tall the tile.
    static constexpr int kMostNameLines = 4;

    explicit LinkTextContent(bool multiLineNames) : multiLineNames_(multiLineNames) {}

    bool multiLineNames() const { return multiLineNames_; }
    void setMultiLineNames(bool multiLine) { multiLineNames_ = multiLine; }

    // Cut before any layout: a name of millions of characters once froze the launcher. Breaks
    // and tabs show as spaces, as in the name field: drawn as they are, a line held several.
    static QString nameText(const LinkData& link) { return shownLine(link.displayName()); }
    // The shortcut badge's text, none without a shortcut.
    static std::optional<QString> badgeText(const LinkData& link);
    static QFont nameFont(const LauncherTheme& theme);
    // The badge is 4 points smaller than the name.
    static QFont badgeFont(const LauncherTheme& theme);

    // A name and the width it is laid out in.
    struct NameInWidth {
        QString text;
        double width = 0;
    };
    // Lays the names out on worker threads while `meanwhile` runs on this one, and keeps their
    // sizes as `size` keeps them, so measuring those names later lays nothing out. The sizes are
    // the ones `size` finds on its own.
    void measureAhead(const LauncherTheme& theme, const QList<NameInWidth>& names,
                      const std::function<void()>& meanwhile) const;
    // The size the text takes in a given width (names wrap in that width when multi-line).
    QSizeF size(const LinkData& link, const LauncherTheme& theme, double width) const;
    // Whether the name is shortened in a text box of this size: wider than one line, or more
    // lines than the box holds.
    bool isNameCut(const LinkData& link, const LauncherTheme& theme, const QSizeF& box) const;
    // The lines of the name drawn in a text box of this size, in order: the lines that fit, the
    // last ending in an ellipsis when the name is cut (one line shortened in the middle when
    // names take one line).
    QStringList shownLines(const LinkData& link, const LauncherTheme& theme, const QSizeF& box) const;
    // The name as one line shortened in the middle to fit (single-line mode).
    static QString elidedName(const LinkData& link, const LauncherTheme& theme, double width);
    // `shortcutHeld`: another program holds the link's shortcut; the badge is struck through.
    void paint(QPainter& painter, const QRectF& rect, const LinkData& link, const LauncherTheme& theme,
               bool shortcutHeld = false) const;

private:
    // The height the shortcut badge and its spacing take below the name (0 without one).
    static double badgeRoom(const LinkData& link, const LauncherTheme& theme);
    // The multi-line name as last laid out: a tile is painted far more often than its name or
    // width change.
    struct LaidOutName {
        QString text;
        QFont font;
        double width = 0;
        std::shared_ptr<QTextLayout> layout;
        double height = 0;
    };

    bool multiLineNames_;
    mutable LaidOutName laidOut_;
};

} // namespace vl
