#include "Launcher/Panels/LinkTextContent.h"

#include "Components/KitStyle.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace vl {
namespace {

constexpr double kBadgePadX = 2;
constexpr double kBadgePadY = 1;

// Lays the name out in lines of at most `width`, breaking at word boundaries or anywhere.
QSizeF layoutName(QTextLayout& layout, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    double used = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        used = std::max(used, line.naturalTextWidth());
    }
    layout.endLayout();
    return {used, y};
}

// The entry of a short list of contexts (a font and a width, mostly) that `matches`, or one
// `make` makes, added in front when none does, the oldest dropped beyond `most`.
template <class Entry, class Matches, class Make>
Entry& keptEntry(std::deque<Entry>& kept, std::size_t most, Matches matches, Make make) {
    const auto found = std::find_if(kept.begin(), kept.end(), matches);
    if (found != kept.end()) return *found;
    if (kept.size() >= most) kept.pop_back();
    kept.push_front(make());
    return kept.front();
}

// Sizes of names laid out, per font, width and mode.
struct MeasuredNames {
    QFont font;
    double width = 0;
    bool multiLine = false;
    QHash<QString, QSizeF> sizes;
};

// Laying a name out is the costly part of measuring a tile, and a panel's rows are measured on
// every show while names rarely change: sizes are kept per font, width and mode (a few of each at
// a time), then per text. Widgets measure on the GUI thread only. Never destroyed: fonts must not
// outlive the application in a destructor at exit.
MeasuredNames& measuredNames(const QFont& font, double width, bool multiLine) {
    static auto& kept = *new std::deque<MeasuredNames>();
    return keptEntry(
        kept, 8,
        [&](const MeasuredNames& m) {
            return m.width == width && m.multiLine == multiLine && m.font == font;
        },
        [&] {
            return MeasuredNames{font, width, multiLine, {}};
        });
}

// The height of a laid-out name's first lines, at most LinkTextContent::kMostNameLines of them.
double heightOfShownLines(const QTextLayout& layout) {
    double height = 0;
    for (int i = 0; i < std::min(layout.lineCount(), LinkTextContent::kMostNameLines); ++i)
        height += layout.lineAt(i).height();
    return height;
}

// The size of a name in a width, laid out anew (on any thread, with a font of its own there): a
// longer name takes the height of the lines a tile shows, and is cut there.
QSizeF layOutName(const QString& text, const QFont& font, double width, bool multiLine) {
    if (multiLine) {
        QTextLayout layout(text, font);
        return {layoutName(layout, width).width(), heightOfShownLines(layout)};
    }
    const QFontMetricsF metrics(font);
    return {std::min(width, metrics.horizontalAdvance(text)), metrics.height()};
}

void keepNameSize(MeasuredNames& context, const QString& text, QSizeF size) {
    if (context.sizes.size() > 20000) context.sizes.clear(); // bounded
    context.sizes.insert(text, size);
}

// The size of a name in a width.
QSizeF nameSize(const QString& text, const QFont& font, double width, bool multiLine) {
    MeasuredNames& context = measuredNames(font, width, multiLine);
    if (const auto it = context.sizes.constFind(text); it != context.sizes.constEnd()) return *it;
    const QSizeF size = layOutName(text, font, width, multiLine);
    keepNameSize(context, text, size);
    return size;
}

// A name laid out for drawing, shared by the tiles that show it: the search grid hands its tiles
// other links on every typed character, and the same names come back as the query changes.
// Laid out from the text, font and width alone, so a kept layout draws what a new one would.
// Bounded: a few screens of names at a time.
struct SharedLayout {
    std::shared_ptr<QTextLayout> layout;
    double height = 0;
};
SharedLayout laidOutName(const QString& text, const QFont& font, double width) {
    struct Kept {
        QFont font;
        double width = 0;
        QHash<QString, SharedLayout> layouts;
    };
    // GUI thread only; never destroyed, as the size cache above.
    static auto& kept = *new std::deque<Kept>();
    Kept& context = keptEntry(
        kept, 4, [&](const Kept& k) { return k.width == width && k.font == font; },
        [&] {
            return Kept{font, width, {}};
        });
    if (const auto it = context.layouts.constFind(text); it != context.layouts.constEnd()) return *it;
    SharedLayout made{std::make_shared<QTextLayout>(text, font), 0};
    // Its shaped glyphs kept too: without, every draw shapes the name again.
    made.layout->setCacheEnabled(true);
    made.height = layoutName(*made.layout, width).height();
    if (context.layouts.size() >= 1000) context.layouts.clear();
    context.layouts.insert(text, made);
    return made;
}

QSizeF badgeSize(const QString& text, const LauncherTheme& theme) {
    const QFontMetricsF metrics(LinkTextContent::badgeFont(theme));
    return {metrics.horizontalAdvance(text) + 2 * kBadgePadX, metrics.height() + 2 * kBadgePadY};
}

// The lines of a laid-out name that fit a height: all of them when they fit, else as many as
// fit with the last one holding the rest of the name, shortened to the width with an ellipsis.
QStringList linesThatFit(const QTextLayout& layout, const QString& text, const QFont& font, double width,
                         double room) {
    QStringList lines;
    double used = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const bool last = i + 1 == layout.lineCount();
        if (!last && used + 2 * line.height() > room + 0.5) {
            lines.append(QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()));
        used += line.height();
    }
    return lines;
}

} // namespace

std::optional<QString> LinkTextContent::badgeText(const LinkData& link) {
    if (!link.shortcut) return std::nullopt;
    return link.shortcut->displayString();
}

QFont LinkTextContent::nameFont(const LauncherTheme& theme) {
    return kit::systemFont(std::max(1.0, theme.textSize), QFont::Medium);
}

QFont LinkTextContent::badgeFont(const LauncherTheme& theme) {
    return kit::systemFont(std::max(1.0, theme.textSize - 4));
}

QSizeF LinkTextContent::size(const LinkData& link, const LauncherTheme& theme, double width) const {
    const QSizeF name = nameSize(nameText(link), nameFont(theme), width, multiLineNames_);
    if (const auto badge = badgeText(link)) {
        const QSizeF b = badgeSize(*badge, theme);
        return {std::max(name.width(), std::min(width, b.width())), name.height() + kSpacing + b.height()};
    }
    return name;
}

void LinkTextContent::measureAhead(const LauncherTheme& theme, const QList<NameInWidth>& names,
                                   const std::function<void()>& meanwhile) const {
    const QFont font = nameFont(theme);
    // What is not measured yet, each text and width once.
    QList<NameInWidth> todo;
    {
        QSet<std::pair<QString, double>> seen;
        for (const NameInWidth& name : names) {
            const MeasuredNames& context = measuredNames(font, name.width, multiLineNames_);
            if (!context.sizes.contains(name.text) && !seen.contains({name.text, name.width})) {
                seen.insert({name.text, name.width});
                todo.append(name);
            }
        }
    }
    constexpr qsizetype kChunk = 128;
    const int workers = todo.size() < 2 * kChunk ? 0 : std::clamp(QThread::idealThreadCount() - 1, 1, 3);
    if (workers == 0) {
        meanwhile();
        for (const NameInWidth& name : std::as_const(todo))
            nameSize(name.text, font, name.width, multiLineNames_);
        return;
    }
    // Chunks taken in turn by the workers, and by this thread once `meanwhile` is done.
    QList<QSizeF> sizes(todo.size());
    std::atomic<qsizetype> next{0};
    const bool multiLine = multiLineNames_;
    const auto work = [&todo, &sizes, &next, multiLine](const QFont& own) {
        for (;;) {
            const qsizetype from = next.fetch_add(kChunk);
            if (from >= todo.size()) return;
            for (qsizetype i = from; i < std::min(todo.size(), from + kChunk); ++i)
                sizes[i] = layOutName(todo.at(i).text, own, todo.at(i).width, multiLine);
        }
    };
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < workers; ++i) {
        // A font of the worker's own: a shared one would hand its loaded engines from thread to
        // thread. Changed and changed back, so it no longer shares, and otherwise the same.
        QFont own = font;
        own.setKerning(!font.kerning());
        own.setKerning(font.kerning());
        own.setResolveMask(font.resolveMask());
        threads.emplace_back(QThread::create(work, own));
        threads.back()->start();
    }
    meanwhile();
    work(font);
    for (const auto& thread : threads)
        thread->wait();
    MeasuredNames* context = nullptr;
    for (qsizetype i = 0; i < todo.size(); ++i) {
        if (!context || context->width != todo.at(i).width) {
            context = &measuredNames(font, todo.at(i).width, multiLineNames_);
            context->sizes.reserve(context->sizes.size() + todo.size() - i); // grown once
        }
        keepNameSize(*context, todo.at(i).text, sizes.at(i));
    }
}

double LinkTextContent::badgeRoom(const LinkData& link, const LauncherTheme& theme) {
    const auto badge = badgeText(link);
    return badge ? kSpacing + badgeSize(*badge, theme).height() : 0;
}

bool LinkTextContent::isNameCut(const LinkData& link, const LauncherTheme& theme, const QSizeF& box) const {
    const QString text = nameText(link);
    const QFont font = nameFont(theme);
    if (!multiLineNames_) return QFontMetricsF(font).horizontalAdvance(text) > box.width();
    // Measured in whole: the kept size stops at the lines a tile shows.
    const SharedLayout laidOut = laidOutName(text, font, box.width());
    return laidOut.layout->lineCount() > kMostNameLines ||
           laidOut.height > box.height() - badgeRoom(link, theme) + 0.5;
}

QStringList LinkTextContent::shownLines(const LinkData& link, const LauncherTheme& theme,
                                        const QSizeF& box) const {
    if (!multiLineNames_) return {elidedName(link, theme, box.width())};
    const QString text = nameText(link);
    const QFont font = nameFont(theme);
    QTextLayout layout(text, font);
    layoutName(layout, box.width());
    return linesThatFit(layout, text, font, box.width(),
                        std::min(box.height() - badgeRoom(link, theme), heightOfShownLines(layout)));
}

QString LinkTextContent::elidedName(const LinkData& link, const LauncherTheme& theme, double width) {
    return QFontMetricsF(nameFont(theme)).elidedText(nameText(link), Qt::ElideMiddle, std::max(0.0, width));
}

void LinkTextContent::paint(QPainter& painter, const QRectF& rect, const LinkData& link,
                            const LauncherTheme& theme, bool shortcutHeld) const {
    painter.save();
    painter.setPen(theme.linkTextColor);
    painter.setFont(nameFont(theme));
    const QSizeF total = size(link, theme, rect.width());
    double y = rect.top() + std::max(0.0, (rect.height() - total.height()) / 2);
    if (multiLineNames_) {
        const QString text = nameText(link);
        const QFont font = nameFont(theme);
        if (!laidOut_.layout || laidOut_.text != text || laidOut_.font != font ||
            laidOut_.width != rect.width()) {
            SharedLayout shared = laidOutName(text, font, rect.width());
            laidOut_ = {text, font, rect.width(), std::move(shared.layout), shared.height};
        }
        const double room =
            std::min(rect.height() - badgeRoom(link, theme), heightOfShownLines(*laidOut_.layout));
        if (laidOut_.height <= room + 0.5) {
            laidOut_.layout->draw(&painter, QPointF(rect.left(), y));
            y += laidOut_.height;
        } else {
            // A name longer than the tile holds: the lines that fit, the last of them ending in
            // an ellipsis (the tile's tooltip says it whole).
            const QStringList lines = linesThatFit(*laidOut_.layout, text, font, rect.width(), room);
            double used = 0;
            for (int i = 0; i < lines.size(); ++i) {
                const double lineHeight = laidOut_.layout->lineAt(i).height();
                painter.drawText(QRectF(rect.left(), y + used, rect.width(), lineHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
                used += lineHeight;
            }
            y += used;
        }
    } else {
        const QFontMetricsF metrics(nameFont(theme));
        painter.drawText(QRectF(rect.left(), y, rect.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, elidedName(link, theme, rect.width()));
        y += metrics.height();
    }
    if (const auto badge = badgeText(link)) {
        y += kSpacing;
        const QSizeF b = badgeSize(*badge, theme);
        const QRectF box(rect.left(), y, std::min(rect.width(), b.width()), b.height());
        QColor fill = theme.linkTextColor;
        fill.setAlphaF(0.05);
        QColor stroke = theme.linkTextColor;
        stroke.setAlphaF(0.1);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(stroke, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        QColor text = theme.linkTextColor;
        text.setAlphaF(0.5);
        painter.setPen(text);
        QFont font = badgeFont(theme);
        font.setStrikeOut(shortcutHeld);
        painter.setFont(font);
        const QFontMetricsF metrics(badgeFont(theme));
        painter.drawText(box.adjusted(kBadgePadX, kBadgePadY, -kBadgePadX, -kBadgePadY), Qt::AlignCenter,
                         metrics.elidedText(*badge, Qt::ElideRight, box.width() - 2 * kBadgePadX));
    }
    painter.restore();
}

} // namespace vl
