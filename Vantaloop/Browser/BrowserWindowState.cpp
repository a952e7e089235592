/*
 * Turns a window frame into text and back, and picks and fits the rectangle a window gets on the
 * current screens. Stored text goes through parse inside frameFor, which falls back to
 * defaultFrame when the text is unusable or its place is gone. The functions keep no state, and
 * fitting is a separate step: frameFor returns a stored frame unchanged.
 */
#include "Browser/BrowserWindowState.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vl::BrowserWindowState {

namespace {

QString number(double value) {
    QString text = QString::number(value, 'g', 17);
    // The shortest text that reads back to the same double.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(value, 'g', precision);
        if (candidate.toDouble() == value) {
            text = candidate;
            break;
        }
    }
    // 250 is found at precision 2 as "2.5e+02", so it is written again in plain form: "250.0".
    if (text.contains('e')) text = QString::number(value, 'f', 1);
    if (!text.contains('.')) text += QStringLiteral(".0");
    return text;
}

} // namespace

QString format(const QRectF& frame) {
    return QStringList{number(frame.x()), number(frame.y()), number(frame.width()), number(frame.height())}
        .join(',');
}

std::optional<QRectF> parse(const QString& text) {
    const QStringList pieces = text.split(',', Qt::SkipEmptyParts);
    if (pieces.size() != 4) return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = pieces[i].toDouble(&ok);
        if (!ok || !std::isfinite(values[i])) return std::nullopt;
    }
    if (values[2] < minimumWidth || values[3] < minimumHeight) return std::nullopt;
    return QRectF(values[0], values[1], values[2], values[3]);
}

QRectF defaultFrame(const QRectF& mainVisibleFrame) {
    // On a small screen (960×540 points at twice the scale) a new window leaves a margin of the
    // work area free, so a panel that reserves no room of its own, and its tray, stay in sight.
    const double width = std::min(defaultWidth, mainVisibleFrame.width() * defaultShare);
    // A 960×540 area at the origin gives 816×459, placed at (72, 40.5).
    const double height = std::min(defaultHeight, mainVisibleFrame.height() * defaultShare);
    const QPointF centre = mainVisibleFrame.center();
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

std::optional<QRectF> frameFor(const std::optional<QString>& text, const std::vector<QRectF>& visibleFrames,
                               const std::optional<QRectF>& mainVisibleFrame) {
    if (text)
        if (const auto frame = parse(*text)) {
            // Only the centre counts, so a frame partly off a screen is still restored.
            const QPointF centre = frame->center();
            for (const QRectF& visible : visibleFrames)
                if (visible.contains(centre)) return frame;
        }
    if (!mainVisibleFrame) return std::nullopt;
    return defaultFrame(*mainVisibleFrame);
}

QRectF fitted(const QRectF& frame, const QRectF& visible) {
    const double width = std::min(frame.width(), visible.width());
    const double height = std::min(frame.height(), visible.height());
    double x = frame.x();
    // With x 1500 and width 1000 in an area from 0 to 1920, x becomes 920. The width is already
    // capped, so the left check cannot push the right edge out again.
    if (x + width > visible.right()) x = visible.right() - width;
    if (x < visible.left()) x = visible.left();
    double y = frame.y();
    if (y + height > visible.bottom()) y = visible.bottom() - height;
    if (y < visible.top()) y = visible.top();
    return {x, y, width, height};
}

} // namespace vl::BrowserWindowState
