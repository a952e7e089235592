#include "Platform/Linux/DesktopEntry.h"

#include <QFile>

namespace vl {

namespace {

QString unescape(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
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
    add(language);
    keys << key;
    return keys;
}

} // namespace

QHash<QString, QString> desktopFileGroup(const QByteArray& text, const QString& group) {
    QHash<QString, QString> values;
    bool inGroup = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inGroup = line.mid(1, line.size() - 2) == group;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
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
    if (!current.isEmpty()) items << unescape(current);
    items.removeAll(QString());
    return items;
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& text, const QString& locale) {
    if (!text.contains("[Desktop Entry]")) return std::nullopt;
    DesktopEntry entry;
    entry.values_ = desktopFileGroup(text, QStringLiteral("Desktop Entry"));
    entry.locale_ = locale;
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::fromFile(const QString& path, const QString& locale) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return parse(file.read(1 << 20), locale); // desktop files are small; a huge one is cut, not read whole
}

QString DesktopEntry::localeForLanguage(const QString& language) {
    if (language == QLatin1String("zh-Hans")) return QStringLiteral("zh_CN");
    if (language == QLatin1String("zh-Hant")) return QStringLiteral("zh_TW");
    return language;
}

QString DesktopEntry::string(const QString& key) const {
    return unescape(values_.value(key));
}

QString DesktopEntry::localeString(const QString& key) const {
    for (const QString& candidate : localeKeys(key, locale_))
        if (values_.contains(candidate)) return unescape(values_.value(candidate));
    return {};
}

QStringList DesktopEntry::list(const QString& key) const {
    return desktopFileList(values_.value(key));
}

bool DesktopEntry::boolean(const QString& key) const {
    return values_.value(key) == QLatin1String("true");
}

std::optional<QStringList> DesktopEntry::execArguments(const QStringList& files,
                                                       const QString& desktopPath) const {
    const QString command = exec();
    if (command.trimmed().isEmpty()) return std::nullopt;
    QStringList args;
    QString current;
    bool started = false; // an argument is open (even an empty quoted one)
    bool inQuotes = false;
    auto finish = [&] {
        if (started) args << current;
        current.clear();
        started = false;
    };
    auto atTokenEnd = [&](qsizetype i) {
        return i >= command.size() || command[i] == QLatin1Char(' ') || command[i] == QLatin1Char('\t');
    };
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < command.size()) {
                current += command[++i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            finish();
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            started = true;
        } else if (c == QLatin1Char('\\') && i + 1 < command.size()) {
            current += command[++i]; // as a shell would read it
            started = true;
        } else if (c == QLatin1Char('%') && i + 1 < command.size()) {
            const QChar code = command[++i];
            const bool wholeToken = !started && atTokenEnd(i + 1);
            switch (code.unicode()) {
            case 'F':
            case 'U':
                if (wholeToken)
                    args << files;
                else if (!files.isEmpty()) {
                    current += files.join(QLatin1Char(' '));
                    started = true;
                }
                break;
            case 'f':
            case 'u':
                if (!files.isEmpty()) {
                    current += files.first();
                    started = true;
                }
                break;
            case 'i':
                if (wholeToken && !icon().isEmpty()) args << QStringLiteral("--icon") << icon();
                break;
            case 'c':
                current += name();
                started = true;
                break;
            case 'k':
                current += desktopPath;
                started = true;
                break;
            case '%':
                current += QLatin1Char('%');
                started = true;
                break;
            default:
                break; // deprecated or unknown codes expand to nothing
            }
        } else {
            current += c;
            started = true;
        }
    }
    if (inQuotes) return std::nullopt;
    finish();
    if (args.isEmpty()) return std::nullopt;
    return args;
}

} // namespace vl
