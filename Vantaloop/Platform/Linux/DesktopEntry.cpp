/*
 * Reads freedesktop .desktop files and turns their Exec lines into argument lists that can be
 * started without a shell. Text is first reduced to the raw key/value pairs of one group; the
 * accessors undo escapes only when a value is asked for. For Exec, splitExec cuts the command into
 * tokens that keep field codes apart from literal text, and expandExec then fills in documents,
 * icon, name and path. Because splitting comes first, blanks or quotes in a document's name can
 * never create further arguments.
 */
#include "Platform/Linux/DesktopEntry.h"

#include "Base/Debug.h"
#include "Base/FileNameBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace vl {

namespace {

QString unescape(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // A backslash at the very end has nothing to escape and is kept as it stands.
        if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw[++i];
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            out += QLatin1Char('\\') + next;
            break; // unknown escapes stay as written
        }
    }
    return out;
}

// Candidate keys for a locale, most specific first.
QStringList localeKeys(const QString& key, const QString& locale) {
    // For "sr_RS.UTF-8@latin" this leaves "sr_RS", while the modifier is taken from the full
    // locale because it stands behind the encoding. The keys for Name are then Name[sr_RS@latin],
    // Name[sr_RS], Name[sr@latin], Name[sr] and Name.
    QString lang = locale.section(QLatin1Char('.'), 0, 0); // drop the encoding
    QString modifier;
    if (const qsizetype at = locale.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = locale.mid(at + 1);
        lang = lang.section(QLatin1Char('@'), 0, 0);
    }
    const QString language = lang.section(QLatin1Char('_'), 0, 0);
    const QString country = lang.contains(QLatin1Char('_')) ? lang.section(QLatin1Char('_'), 1) : QString();
    QStringList keys;
    auto add = [&](const QString& suffix) {
        if (!suffix.isEmpty()) keys << key + QLatin1Char('[') + suffix + QLatin1Char(']');
    };
    if (!country.isEmpty() && !modifier.isEmpty())
        add(language + QLatin1Char('_') + country + QLatin1Char('@') + modifier);
    if (!country.isEmpty()) add(language + QLatin1Char('_') + country);
    if (!modifier.isEmpty()) add(language + QLatin1Char('@') + modifier);
    // With an empty locale add() skips the empty suffix, which leaves just the plain key.
    add(language);
    keys << key;
    return keys;
}

// One piece of an Exec argument: literal text, or a field code still to expand.
struct ExecPiece {
    QChar code; // null for literal text
    QString text;
};

struct ExecToken {
    QList<ExecPiece> pieces;
    bool literal = false; // had text or quotes: kept even when its codes expand to nothing
};

// Exec split at unquoted blanks, quotes and backslash escapes undone; %% is a literal percent
// sign, every other %x a code (also inside quotes, where our own writer doubles percent signs).
// None when a quote is left open.
std::optional<QList<ExecToken>> splitExec(const QString& command) {
    // For example, app --title="a b" %U gives three tokens: app, --title=a b as one word, and a
    // lone code U. A quote in the middle of a word continues that word.
    QList<ExecToken> tokens;
    ExecToken current;
    bool open = false;
    bool inQuotes = false;
    auto literal = [&](QChar c) {
        // Neighbouring characters gather in one piece; a new one starts after a code, so text and
        // codes keep their order within the word.
        if (current.pieces.isEmpty() || !current.pieces.last().code.isNull())
            current.pieces.append(ExecPiece{});
        current.pieces.last().text += c;
        current.literal = true;
        open = true;
    };
    auto finish = [&] {
        // An empty pair of quotes sets open and so yields an empty argument, while a run of
        // several blanks yields none.
        if (open) tokens.append(current);
        current = {};
        open = false;
    };
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        // Tested before the quote state so that codes and %% work inside quotes too. A percent
        // sign that ends the command falls through and is taken as text.
        if (c == QLatin1Char('%') && i + 1 < command.size()) {
            const QChar code = command[++i];
            if (code == QLatin1Char('%'))
                literal(code);
            else
                current.pieces.append(ExecPiece{code, {}});
            // A code opens the token without marking it literal, which lets expandExec drop the
            // argument when the code gives nothing.
            open = true;
        } else if (inQuotes) {
            if (c == QLatin1Char('"'))
                inQuotes = false;
            else if (c == QLatin1Char('\\') && i + 1 < command.size())
                literal(command[++i]);
            else
                literal(c);
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            finish();
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            current.literal = true;
            open = true;
        } else if (c == QLatin1Char('\\') && i + 1 < command.size()) {
            literal(command[++i]); // as a shell would read it
        } else {
            literal(c);
        }
    }
    if (inQuotes) return std::nullopt;
    finish();
    return tokens;
}

// Whether a document is given as a URI ("file:///x", "https://…") rather than a path.
bool isUri(const QString& document) {
    if (document.startsWith(QLatin1Char('/'))) return false;
    const QUrl url(document, QUrl::StrictMode);
    // A one-letter scheme is not accepted, so a name such as "c:notes" is taken for a path.
    return url.isValid() && url.scheme().size() > 1;
}

// The document as a local path for %f/%F; empty for a URI that names no local file.
QString localPathOf(const QString& document) {
    if (!isUri(document)) return document;
    const QUrl url(document);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// The document as a URI for %u/%U: a local path becomes a file:// URI.
QString uriOf(const QString& document) {
    if (isUri(document)) return document;
    return QUrl::fromLocalFile(QFileInfo(document).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

struct ExecValues {
    QString icon;
    QString name;
    QString desktopPath;
};

// Builds the arguments of one run. Values are inserted as whole strings and never split or
// unquoted again.
QStringList expandExec(const QList<ExecToken>& tokens, const QStringList& documents,
                       const ExecValues& values) {
    QStringList arguments;
    auto appendIfSet = [&arguments](const QString& value) {
        if (!value.isEmpty()) arguments << value;
    };
    for (const ExecToken& token : tokens) {
        if (!token.literal && token.pieces.size() == 1) {
            // A code that is the whole argument may give several arguments, or none.
            switch (token.pieces.first().code.unicode()) {
            case 'F':
                // A URI that names no local file is left out here, whereas %U passes it on
                // unchanged.
                for (const QString& document : documents)
                    appendIfSet(localPathOf(document));
                break;
            case 'U':
                for (const QString& document : documents)
                    arguments << uriOf(document);
                break;
            case 'f':
                if (!documents.isEmpty()) appendIfSet(localPathOf(documents.first()));
                break;
            case 'u':
                if (!documents.isEmpty()) arguments << uriOf(documents.first());
                break;
            case 'i':
                // This code gives two arguments, the option and its value, or neither when the
                // entry has no icon.
                if (!values.icon.isEmpty()) arguments << QStringLiteral("--icon") << values.icon;
                break;
            case 'c':
                appendIfSet(values.name);
                break;
            case 'k':
                appendIfSet(values.desktopPath);
                break;
            default:
                break; // deprecated and unknown codes are removed
            }
            continue;
        }
        // Inside a word a code gives text only; a file code there takes one document.
        QString argument;
        for (const ExecPiece& piece : token.pieces) {
            switch (piece.code.unicode()) {
            case 0:
                argument += piece.text;
                break;
            case 'f':
            case 'F':
                // With documents /a and /b, --file=%F becomes --file=/a; with no document it
                // becomes --file=, which is kept because the word has literal text.
                if (!documents.isEmpty()) argument += localPathOf(documents.first());
                break;
            case 'u':
            case 'U':
                if (!documents.isEmpty()) argument += uriOf(documents.first());
                break;
            case 'c':
                argument += values.name;
                break;
            case 'k':
                argument += values.desktopPath;
                break;
            default:
                break;
            }
        }
        // A word made only of codes, such as %f%c, disappears when all of them expand to nothing.
        if (token.literal || !argument.isEmpty()) arguments << argument;
    }
    return arguments;
}

} // namespace

// Values are returned as written, with escapes still in place, so that desktopFileList can tell an
// escaped semicolon from a separator. Callers that want plain text must unescape them.
QHash<QString, QString> desktopFileGroup(const QByteArray& text, const QString& group) {
    QHash<QString, QString> values;
    bool inGroup = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Worked out anew at each heading, so keys of other groups, such as an action's own
            // Exec, do not mix with the entry's.
            inGroup = line.mid(1, line.size() - 2) == group;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without an equals sign and lines with nothing before it.
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed()); // the first definition counts
    }
    return values;
}

QStringList desktopFileList(const QString& raw) {
    QStringList items;
    QString current;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // Just the escaped semicolon is resolved while splitting; other escapes wait until the
        // item is complete. The text a\;b;c; gives "a;b" and "c".
        if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size() && raw[i + 1] == QLatin1Char(';')) {
            current += QLatin1Char(';');
            ++i;
        } else if (raw[i] == QLatin1Char(';')) {
            items << unescape(current);
            current.clear();
        } else {
            current += raw[i];
        }
    }
    // The last item counts even when no semicolon closes it.
    if (!current.isEmpty()) items << unescape(current);
    items.removeAll(QString());
    return items;
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& text, const QString& locale) {
    // A NUL would cut a path or argument taken from it short, to name another file.
    if (!text.contains("[Desktop Entry]") || text.contains('\0')) return std::nullopt;
    DesktopEntry entry;
    entry.values_ = desktopFileGroup(text, QStringLiteral("Desktop Entry"));
    entry.locale_ = locale;
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::fromFile(const QString& path, const QString& locale) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = file.read(1 << 20); // desktop files are small; a huge one is cut, not read whole
    // parse() would refuse such a file as well, but it does not know the path; checking here
    // allows the log to name the file.
    if (text.contains('\0')) {
        Debug::log(
            QStringLiteral("Refused the desktop entry %1: it holds a NUL byte").arg(filenames::shown(path)));
        return std::nullopt;
    }
    return parse(text, locale);
}

QString DesktopEntry::localeForLanguage(const QString& language) {
    // Language tags that name a script are mapped to the country form that localeKeys can split at
    // the underscore; other tags pass through unchanged.
    if (language == QLatin1String("zh-Hans")) return QStringLiteral("zh_CN");
    if (language == QLatin1String("zh-Hant")) return QStringLiteral("zh_TW");
    return language;
}

// A missing key and an empty value both give an empty string.
QString DesktopEntry::string(const QString& key) const {
    return unescape(values_.value(key));
}

QString DesktopEntry::localeString(const QString& key) const {
    // The test is for presence, not content: an empty translation ends the search and is returned.
    for (const QString& candidate : localeKeys(key, locale_))
        if (values_.contains(candidate)) return unescape(values_.value(candidate));
    return {};
}

QStringList DesktopEntry::list(const QString& key) const {
    return desktopFileList(values_.value(key));
}

bool DesktopEntry::boolean(const QString& key) const {
    // Only the exact lower-case word counts; a missing key or "True" reads as false.
    return values_.value(key) == QLatin1String("true");
}

// On success the list holds at least one command, and each command starts with a non-empty program
// name. It is none when Exec is empty, leaves a quote open, or expands to no program.
std::optional<QList<QStringList>> DesktopEntry::execCommands(const QStringList& paths,
                                                             const QString& desktopPath) const {
    const auto tokens = splitExec(exec());
    if (!tokens || tokens->isEmpty()) return std::nullopt;
    bool takesList = false;
    bool takesOne = false;
    for (const ExecToken& token : *tokens)
        for (const ExecPiece& piece : token.pieces) {
            takesList = takesList || piece.code == QLatin1Char('F') || piece.code == QLatin1Char('U');
            takesOne = takesOne || piece.code == QLatin1Char('f') || piece.code == QLatin1Char('u');
        }
    // A program that takes a single file is started once for each.
    QList<QStringList> runs;
    // Two paths give two runs for %f but a single run for %F, and a list code wins when both kinds
    // occur. Without paths there is still one run with an empty list, so the program starts
    // without a document. An Exec with no file code also runs once, and the paths go unused.
    if (takesOne && !takesList && paths.size() > 1)
        for (const QString& path : paths)
            runs.append(QStringList{path});
    else
        runs.append(paths);

    const ExecValues values{icon(), name(), desktopPath};
    QList<QStringList> commands;
    for (const QStringList& run : std::as_const(runs)) {
        QStringList arguments = expandExec(*tokens, run, values);
        // One run without a program voids the whole result, so callers never receive a partial
        // list.
        if (arguments.isEmpty() || arguments.first().isEmpty()) return std::nullopt;
        commands.append(arguments);
    }
    return commands;
}

// Gives callers outside the Exec expansion the same URI form that %u and %U produce.
QString DesktopEntry::documentUri(const QString& document) {
    return uriOf(document);
}

std::optional<QStringList> DesktopEntry::execArguments(const QStringList& paths,
                                                       const QString& desktopPath) const {
    const auto commands = execCommands(paths, desktopPath);
    if (!commands) return std::nullopt;
    // The first run alone: for an Exec with %f and several paths, the commands for the later paths
    // are dropped, and execCommands is the call that returns them all.
    return commands->first();
}

} // namespace vl
