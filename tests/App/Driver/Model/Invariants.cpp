/*
 * Judges what was read from the desktop, the log, the database and the process status, without
 * touching any of them. The checks on windows, log and rows each return a list of readable lines
 * in which empty means no fault, so a caller can join or count them. They keep no state between
 * calls beyond compiled patterns.
 */
#include "Invariants.h"

#include <QRegularExpression>

#include <algorithm>

namespace vl::driver {

namespace {

QString hex(uint32_t id) {
    return QStringLiteral("0x") + QString::number(id, 16);
}

// Written as X geometry. A negative number brings its own minus sign, so a plus is added just for
// the others: 100 by 100 at (-1, 10) reads "100x100-1+10".
QString describe(const QRect& rect) {
    return QStringLiteral("%1x%2%3%4%5%6")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x() < 0 ? "" : "+")
        .arg(rect.x())
        .arg(rect.y() < 0 ? "" : "+")
        .arg(rect.y());
}

} // namespace

QStringList transientsBeneathTheirWindows(const std::vector<OurWindow>& windows,
                                          const std::vector<uint32_t>& stacking) {
    QStringList faults;
    const auto position = [&](uint32_t id) { return std::find(stacking.begin(), stacking.end(), id); };
    for (const auto& window : windows) {
        if (!window.transientFor) continue;
        const auto self = position(window.id);
        const auto parent = position(window.transientFor);
        if (self == stacking.end() || parent == stacking.end()) continue;
        // The list runs from bottom to top, so the earlier place is the lower one. With 3, 2, 1
        // and each window raised for the one numbered before it, both 2 and 3 are faults.
        if (self < parent)
            faults << QStringLiteral("window %1 (%2) is stacked beneath %3, the window it was raised for")
                          .arg(hex(window.id), describe(window.rect), hex(window.transientFor));
    }
    return faults;
}

QStringList windowsOffScreen(const std::vector<OurWindow>& windows, const std::vector<QRect>& screens) {
    QStringList faults;
    for (const auto& window : windows) {
        const bool offEvery = std::none_of(screens.begin(), screens.end(),
                                           [&](const QRect& s) { return s.intersects(window.rect); });
        // An overlay parked at -20000 is skipped here, but one at -100 still meets a screen and is
        // judged like other windows.
        if (!window.takesInput && offEvery) continue;
        // One single screen must hold the whole window: a 40 pixel wide one at x 1900 crosses a
        // seam at 1920 and fails, although the two screens together cover it.
        const bool onOne = std::any_of(screens.begin(), screens.end(), [&](const QRect& s) {
            return window.movedByUser ? s.intersects(window.rect) : s.contains(window.rect);
        });
        if (!onOne)
            faults << QStringLiteral("window %1 (%2) is not wholly on a screen")
                          .arg(hex(window.id), describe(window.rect));
    }
    return faults;
}

QStringList qtWarnings(const QString& log) {
    // Qt's own messages: a category ("qt.qpa.xcb: …"), a class and member ("QWidget::setGeometry: …"),
    // or the prefixes of its default format.
    static const QRegularExpression qtLine(QStringLiteral(
        R"(^\s*(qt\.[\w.]+:|Q[A-Z]\w*::\w+|QObject::|QPainter|QFont::|QPixmap|QImage|QLayout|)"
        R"(QXcb|QSqlDatabase|QSocketNotifier|QBasicTimer|QThread|Warning:|Critical:|Fatal:))"));
    // Qt 6.4's line edit asks for a slot of its own by a name that version no longer has, each time
    // its window is activated; the slot only dropped a selection, so nothing is lost.
    static const QRegularExpression qtsOwnSlip(
        QStringLiteral(R"(QMetaObject::invokeMethod: No such method \S+::_q_handleWindowActivate\(\))"));
    QStringList lines;
    for (const auto& line : log.split(QLatin1Char('\n')))
        if (qtLine.match(line).hasMatch() && !qtsOwnSlip.match(line).hasMatch()) lines << line.trimmed();
    return lines;
}

QStringList storeChanges(const StoredRows& before, const StoredRows& after) {
    QStringList faults;
    for (const auto& [table, rows] : before) {
        const auto now = after.find(table);
        if (now == after.end()) {
            faults << QStringLiteral("table %1 is gone").arg(table);
            continue;
        }
        // Rows are compared as a bag: order is ignored, and each match strikes out one copy, so a
        // lost duplicate still shows. A changed row counts as one lost and one gained, which makes
        // two faults.
        QStringList lost = rows, added = now->second;
        for (const auto& row : now->second)
            lost.removeOne(row);
        for (const auto& row : rows)
            added.removeOne(row);
        // Each arg fills the lowest marker left, so the row's text goes in last and a "%1" stored
        // in it stays as it is.
        if (!lost.isEmpty())
            faults << QStringLiteral("table %1 lost %2 of its %3 rows, first: %4")
                          .arg(table)
                          .arg(lost.size())
                          .arg(rows.size())
                          .arg(lost.first());
        if (!added.isEmpty())
            faults << QStringLiteral("table %1 gained %2 rows at quit, first: %3")
                          .arg(table)
                          .arg(added.size())
                          .arg(added.first());
    }
    return faults;
}

qint64 residentKilobytes(const QString& procStatus) {
    // VmRSS is not the first line of the status text, so ^ has to match at each line's start.
    static const QRegularExpression rss(QStringLiteral(R"(^VmRSS:\s+(\d+)\s+kB)"),
                                        QRegularExpression::MultilineOption);
    const auto match = rss.match(procStatus);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

} // namespace vl::driver
