/*
 * Ends the process from inside Qt's message handler when Qt warns that the X connection broke;
 * other messages go on to the handler installed before.
 */
#include "Platform/X11/DisplayLoss.h"

#include "Base/ExitDeadline.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

#include <unistd.h>

namespace vl::x11 {

namespace {

std::atomic<QtMessageHandler> previousHandler{nullptr};
std::atomic<bool> quietEnd{false};

// Qt's own words for a broken connection to the X server, just before it exits.
bool saysDisplayWentAway(const QString& message) {
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && saysDisplayWentAway(message)) {
        // _exit runs no static destructors or exit handlers.
        if (quietEnd) ::_exit(1);
        ExitDeadline::endNow(1, QStringLiteral("the X display went away"));
    }
    if (const QtMessageHandler previous = previousHandler.load()) previous(type, context, message);
}

} // namespace

void endCleanlyOnDisplayLoss() {
    const QtMessageHandler previous = qInstallMessageHandler(handleMessage);
    // A repeated call gets handleMessage itself back; storing that would make it forward to itself
    // without end.
    if (previous != handleMessage) previousHandler = previous;
}

void endQuietlyOnDisplayLoss() {
    quietEnd = true;
    endCleanlyOnDisplayLoss();
}

} // namespace vl::x11
