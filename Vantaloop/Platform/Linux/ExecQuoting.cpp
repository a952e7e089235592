/*
 * Turns an argument list into the Exec line of a desktop file in two layers of escaping. Each
 * argument is quoted first and the results are joined with blanks, then the whole line is escaped
 * as a string value, so a reader must undo the string layer before it splits arguments.
 */
#include "Platform/Linux/ExecQuoting.h"

namespace vl::desktopentry {

namespace {
const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
const QString escapedInQuotes = QStringLiteral("\"`$\\");
} // namespace

QString quoteExecArgument(const QString& argument) {
    QString body = argument;
    body.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // An empty argument needs quotes too, or it would vanish between the joining blanks.
    bool needsQuotes = body.isEmpty();
    for (QChar c : body)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes) return body;
    QString quoted = QStringLiteral("\"");
    for (QChar c : body) {
        if (escapedInQuotes.contains(c)) quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString execCommandLine(const QStringList& arguments) {
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted << quoteExecArgument(argument);
    return quoted.join(QLatin1Char(' '));
}

QString escapeStringValue(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString execLine(const QStringList& arguments) {
    // The argument a$b is quoted as "a\$b", then the string layer doubles the backslash:
    // Exec="a\\$b".
    return QStringLiteral("Exec=") + escapeStringValue(execCommandLine(arguments));
}

} // namespace vl::desktopentry
