#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vl {

// One freedesktop desktop entry (the [Desktop Entry] group of a .desktop file).
class DesktopEntry {
public:
    // None when the text has no [Desktop Entry] group. `locale` picks localized keys
    // ("de_DE@euro" tries de_DE@euro, de_DE, de@euro, de, then the plain key).
    static std::optional<DesktopEntry> parse(const QByteArray& text, const QString& locale);
    static std::optional<DesktopEntry> fromFile(const QString& path, const QString& locale);

    // The locale name for an interface language of the app ("zh-Hans" -> "zh_CN").
    static QString localeForLanguage(const QString& language);

    QString type() const { return string(QStringLiteral("Type")); }
    QString name() const { return localeString(QStringLiteral("Name")); }
    QString icon() const { return localeString(QStringLiteral("Icon")); }
    QString exec() const { return string(QStringLiteral("Exec")); }
    QString tryExec() const { return string(QStringLiteral("TryExec")); }
    QStringList categories() const { return list(QStringLiteral("Categories")); }
    QStringList mimeTypes() const { return list(QStringLiteral("MimeType")); }
    bool noDisplay() const { return boolean(QStringLiteral("NoDisplay")); }
    bool hidden() const { return boolean(QStringLiteral("Hidden")); }

    // Exec split into arguments by the quoting rules, with the field codes expanded, as the
    // commands that start the entry with `paths` (local paths or URIs): %F/%U take them all
    // in one command; %f/%u take one, so several paths give one command per path. %u/%U pass
    // URIs (file:// for local paths), %f/%F local paths (a path that is no local file is left
    // out there). %i gives "--icon" and the icon, %c the name, %k `desktopPath`, %% a percent
    // sign; deprecated and unknown codes are removed. Each result is an argument list for a
    // program started without a shell. None when Exec is missing or badly quoted.
    std::optional<QList<QStringList>> execCommands(const QStringList& paths = {},
                                                   const QString& desktopPath = {}) const;
    // The first of execCommands: the command for a start without paths, or with one.
    std::optional<QStringList> execArguments(const QStringList& paths = {},
                                             const QString& desktopPath = {}) const;

    // A document as %u/%U pass it: a local path becomes a file:// URI, a URI stays as it is.
    static QString documentUri(const QString& document);

    // Value readers with the escapes of the format (\s \n \t \r \\; lists split at
    // unescaped ';').
    QString string(const QString& key) const;
    QString localeString(const QString& key) const;
    QStringList list(const QString& key) const;
    bool boolean(const QString& key) const;

private:
    QHash<QString, QString> values_; // raw values of the group
    QString locale_;
};

// The raw key/value pairs of one group of a desktop-format file (also mimeapps.list).
QHash<QString, QString> desktopFileGroup(const QByteArray& text, const QString& group);
// A list value split at unescaped semicolons, with the format's escapes undone.
QStringList desktopFileList(const QString& raw);

} // namespace vl
