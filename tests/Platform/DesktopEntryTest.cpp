// Desktop entries and the installed applications read from the XDG data dirs.
#include "Platform/Linux/DesktopEntry.h"
#include "Platform/Linux/ExecQuoting.h"
#include "Platform/Linux/InstalledApps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vl;

namespace {

// Puts `body` between a comment line and an action group that has a Name and an Exec of its own,
// so the tests built on it also notice keys leaking in from a later group: entry("Name=x") must
// have no command although the action says Exec=other. The parse result is dereferenced unchecked,
// so `body` has to be something parse() accepts.
DesktopEntry entry(const QByteArray& body, const QString& locale = "en") {
    return *DesktopEntry::parse(
        "# comment\n[Desktop Entry]\n" + body + "\n[Desktop Action New]\nName=Other\nExec=other\n", locale);
}

// Makes the parent folders first, since opening a file does not create them; the scan tests rely
// on this for subfolders such as kde/. An existing file is overwritten.
void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

} // namespace

TEST(DesktopEntryParse, LocalizedNamesFollowTheMatchingOrder) {
    const QByteArray names =
        "Name=Files\nName[de]=Dateien\nName[de_AT]=Dateien AT\nName[sr@latin]=Datoteke\nName[zh_CN]=文件";
    struct Case {
        const char* locale;
        const char* expected;
    };
    // The encoding is ignored, so de_AT.UTF-8 finds Name[de_AT]. de_DE has no name of its own and
    // falls back to Name[de]; sr_RS@latin drops the country but keeps the modifier and finds
    // Name[sr@latin]. French and the empty locale get the plain Name.
    const Case cases[] = {{"de_AT.UTF-8", "Dateien AT"},
                          {"de_DE", "Dateien"},
                          {"sr_RS@latin", "Datoteke"},
                          {"zh_CN", "文件"},
                          {"fr_FR", "Files"},
                          {"", "Files"}};
    for (const Case& c : cases)
        EXPECT_EQ(entry(names, c.locale).name(), QString::fromUtf8(c.expected)) << c.locale;
    // Blanks around the key and the value are trimmed, and of two equal keys the first counts.
    EXPECT_EQ(entry("Name = Spaced \nName=Second").name(), "Spaced");
    // Without a [Desktop Entry] group the result is no entry at all, not an empty one.
    EXPECT_FALSE(DesktopEntry::parse("[Other]\nName=x\n", "en"));
}

TEST(DesktopEntryParse, ValuesListsAndBooleansUndoTheirEscapes) {
    const auto e = entry("Type=Application\nComment=a\\sb\\\\c\nCategories=Utility;Calc\\;ulator;;"
                         "\nNoDisplay=true\nHidden=false\nIcon=calc");
    EXPECT_EQ(e.string("Comment"), "a b\\c");
    EXPECT_EQ(e.categories(), (QStringList{"Utility", "Calc;ulator"}));
    EXPECT_TRUE(e.noDisplay());
    EXPECT_FALSE(e.hidden());
    EXPECT_EQ(e.icon(), "calc");
}

TEST(DesktopEntryParse, ExecIsSplitByTheQuotingRulesWithFieldCodesExpanded) {
    struct Case {
        const char* exec;
        QStringList expected;
    };
    const QStringList files{"/tmp/a b.txt", "/tmp/c.txt"};
    // execArguments gives one command, so %f takes just the first of the two files. Four bare
    // backslashes come out as one, halved once as a value of the file and once by the Exec
    // quoting. %i becomes two arguments, --icon and the icon's name; the codes from %d to %z
    // vanish without leaving an empty argument, while a written "" stays as one. A single % at the
    // end is kept as it is.
    const Case cases[] = {
        {"viewer %f", {"viewer", "/tmp/a b.txt"}},
        {"app --file=%f --x", {"app", "--file=/tmp/a b.txt", "--x"}},
        {R"("/opt/My App/bin/app" "quoted \"arg\"" \\\\)", {"/opt/My App/bin/app", "quoted \"arg\"", "\\"}},
        {R"(sh -c "echo \$HOME")", {"sh", "-c", "echo $HOME"}},
        {"app %i %c %k 100%% %d %D %n %N %v %m %z", {"app", "--icon", "ic", "Name", "/x.desktop", "100%"}},
        {"app \"50%% off\" %", {"app", "50% off", "%"}},
        {"app \"\" tail", {"app", "", "tail"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry(QByteArray("Name=Name\nIcon=ic\nExec=") + c.exec).execArguments(files, "/x.desktop"),
                  c.expected)
            << c.exec;
    // Without documents a %F standing alone leaves no argument.
    EXPECT_EQ(entry("Exec=app %F").execArguments(), QStringList{"app"});
    // A code inside a word leaves the rest of the word, here "--file=". %c and %i vanish because
    // this entry has neither Name nor Icon; the action's Name=Other must not fill in.
    EXPECT_EQ(entry("Exec=app --file=%f %c %i").execArguments(), (QStringList{"app", "--file="}));
    // Three ways to have no command: a quote left open, no Exec key, and an Exec with no program
    // left once %f has expanded to nothing.
    EXPECT_FALSE(entry("Exec=app \"open").execArguments());
    EXPECT_FALSE(entry("Name=x").execArguments());
    EXPECT_FALSE(entry("Exec=%f").execArguments());
}

// %F/%U take every document in one start, %f/%u one document per start; the U forms pass URIs.
TEST(DesktopEntryParse, FileCodesGiveEveryDocumentOnceOrAllAtOnce) {
    struct Case {
        const char* exec;
        QStringList documents;
        QList<QStringList> expected;
    };
    const QString web = "https://example.test/a?b=1";
    // A %f line with two documents gives two starts, each repeating the fixed arguments such as
    // --x; with no documents it still gives one start. "player" has no code, so it starts once and
    // the documents are dropped. In the last row %f takes the first document and %F both, which
    // gives /a, /a, /b.
    const Case cases[] = {
        {"editor %F", {"/tmp/a b.txt", "/tmp/c.txt"}, {{"editor", "/tmp/a b.txt", "/tmp/c.txt"}}},
        {"editor %U",
         {"/tmp/a b.txt", "/tmp/100%.txt", web},
         {{"editor", "file:///tmp/a%20b.txt", "file:///tmp/100%25.txt", web}}},
        {"viewer %f --x",
         {"/tmp/a.txt", "/tmp/b.txt"},
         {{"viewer", "/tmp/a.txt", "--x"}, {"viewer", "/tmp/b.txt", "--x"}}},
        {"viewer %u",
         {"/tmp/a.txt", "/tmp/b c.txt"},
         {{"viewer", "file:///tmp/a.txt"}, {"viewer", "file:///tmp/b%20c.txt"}}},
        {"viewer --open=%u", {"/tmp/ä.txt"}, {{"viewer", "--open=file:///tmp/%C3%A4.txt"}}},
        {"viewer %f", {"/tmp/one.txt"}, {{"viewer", "/tmp/one.txt"}}},
        {"viewer %f", {}, {{"viewer"}}},
        {"editor %F", {}, {{"editor"}}},
        {"player", {"/tmp/a.txt", "/tmp/b.txt"}, {{"player"}}},
        // A local path is taken from a file URI; a web address is no file.
        {"editor %F", {"file:///tmp/x%20y.txt", web}, {{"editor", "/tmp/x y.txt"}}},
        // Both kinds in one line: the list code decides, so the program starts once.
        {"both %f %F", {"/a", "/b"}, {{"both", "/a", "/a", "/b"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry(QByteArray("Exec=") + c.exec).execCommands(c.documents), c.expected) << c.exec;
}

// Documents reach the program as they are, one argument each: nothing reads them as shell
// words, quotes or field codes.
TEST(DesktopEntryParse, DocumentsWithShellCharactersStayOneArgumentEach) {
    // The names hold what a second pass over the finished arguments would change: "100%f %U.txt"
    // would lose its codes, the blanks and quotes would split or join words, and the backslash
    // would be taken for an escape.
    const QStringList paths{"/tmp/with space.txt",      "/tmp/it's \"quoted\".txt",
                            "/tmp/$HOME and $(id).txt", "/tmp/`tick`;rm -rf x|y&z.txt",
                            "/tmp/100%f %U.txt",        "/tmp/new\nline.txt",
                            "/tmp/back\\slash.txt",     "-starts-with-dash"};
    // Each name is tried as an argument of its own and joined to a prefix, since a code inside a
    // word is expanded in place.
    for (const QString& path : paths) {
        EXPECT_EQ(entry("Exec=editor %F").execCommands({path}), (QList<QStringList>{{"editor", path}}))
            << path.toStdString();
        EXPECT_EQ(entry("Exec=viewer --file=%f").execCommands({path}),
                  (QList<QStringList>{{"viewer", "--file=" + path}}))
            << path.toStdString();
    }
    // The eight names in one start make nine arguments with the program, in the order given.
    EXPECT_EQ(entry("Exec=editor %F").execCommands(paths), QList<QStringList>{QStringList{"editor"} + paths});
}

// What our own autostart file writes, our reader gives back argument for argument.
TEST(DesktopEntryParse, ExecWrittenByOurQuotingReadsBackUnchanged) {
    // The percent signs have to be written doubled: execArguments is called without documents
    // below, so a bare %f would vanish from "50% off, %f". The dollar, backtick, quote and
    // backslash have to survive both the quoting and the escapes of the file's values.
    const QStringList args{"/opt/My App/vantaloop",
                           "--name=it's \"quoted\"",
                           "$HOME",
                           "100%",
                           "50% off, %f",
                           "back\\slash",
                           "`tick`",
                           "tab\there"};
    // execLine brings the "Exec=" key itself, so none is added here.
    const QByteArray text =
        "[Desktop Entry]\nType=Application\n" + desktopentry::execLine(args).toUtf8() + "\n";
    EXPECT_EQ(DesktopEntry::parse(text, "en")->execArguments(), args);
}

TEST(LinuxInstalledAppsScan, EarlierDataDirsWinAndHiddenOrNoDisplayEntriesAreLeftOut) {
    QTemporaryDir dir;
    const QString home = dir.filePath("home/applications/");
    const QString system = dir.filePath("system/applications/");
    writeFile(home + "org.example.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=My Editor\nExec=editor\n");
    writeFile(system + "org.example.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n");
    // Hidden=true in the earlier folder removes the application altogether: the system's valid
    // entry of the same id must not take its place.
    writeFile(home + "org.example.Gone.desktop",
              "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    writeFile(system + "org.example.Gone.desktop",
              "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\n");
    // A subfolder becomes part of the id, with a dash for the slash: kde/calc.desktop is
    // "kde-calc".
    writeFile(system + "kde/calc.desktop",
              "[Desktop Entry]\nType=Application\nName=Calc\nName[de]=Rechner\nIcon=accessories-calculator\n"
              "Categories=Utility;Calculator;\nExec=calc\n");
    writeFile(system + "helper.desktop",
              "[Desktop "
              "Entry]\nType=Application\nName=Helper\nNoDisplay=true\nExec=h\nMimeType=inode/directory;\n");
    writeFile(system + "missing.desktop",
              "[Desktop Entry]\nType=Application\nName=Missing\nTryExec=/no/such/program\nExec=x\n");
    writeFile(system + "link.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.test\n");

    // The order of the data dirs is their precedence, so home is given before system.
    const LinuxInstalledApps apps({{dir.filePath("home"), dir.filePath("system")}, {}, {}, "de_DE"});
    const auto list = apps.applications();
    QStringList ids;
    for (const auto& app : list)
        ids << app.id;
    // Of the six ids written two remain: Gone is hidden, helper asks not to be displayed, missing
    // names a program that does not exist in TryExec, and link is not an application.
    EXPECT_EQ(ids, (QStringList{"org.example.Editor", "kde-calc"}));
    EXPECT_EQ(list[0].name, "My Editor");
    EXPECT_EQ(list[0].desktopPath, QFileInfo(home + "org.example.Editor.desktop").absoluteFilePath());
    EXPECT_EQ(list[1].name, "Rechner");
    EXPECT_EQ(list[1].iconName, "accessories-calculator");
    EXPECT_EQ(list[1].categories, (QStringList{"Utility", "Calculator"}));
}

TEST(LinuxInstalledAppsScan, DefaultApplicationComesFromMimeappsListsInPrecedenceOrder) {
    QTemporaryDir dir;
    const QString apps = dir.filePath("data/applications/");
    writeFile(apps + "org.example.Files.desktop",
              "[Desktop Entry]\nType=Application\nName=Files\nExec=files\nMimeType=inode/directory;\n");
    writeFile(apps + "org.example.Other.desktop",
              "[Desktop Entry]\nType=Application\nName=Other\nExec=other\nMimeType=inode/directory;\n");
    // Just the locations are kept; each check below builds a new LinuxInstalledApps from them, so
    // it sees the lists written since the one before.
    LinuxInstalledApps::Locations where{{dir.filePath("data")}, {dir.filePath("config")}, {"xfce"}, "en"};

    // Without any list: the first application declaring the type.
    EXPECT_EQ(LinuxInstalledApps(where).defaultApplication("inode/directory")->id, "org.example.Files");

    writeFile(apps + "mimeapps.list", "[Default Applications]\ninode/directory=org.example.Other.desktop\n");
    EXPECT_EQ(LinuxInstalledApps(where).defaultApplication("inode/directory")->id, "org.example.Other");

    // A user's desktop-specific list comes first; an uninstalled id is passed over.
    writeFile(
        dir.filePath("config/xfce-mimeapps.list"),
        "[Added Associations]\ninode/directory=org.example.Other.desktop;\n"
        "[Default Applications]\ninode/directory=org.example.Nope.desktop;org.example.Files.desktop;\n");
    // The config folder's list beats the data folder's, which still names Other. Nope has no entry
    // and is skipped for the next id, Files; the line under [Added Associations] must not be read
    // as a default.
    EXPECT_EQ(LinuxInstalledApps(where).defaultApplication("inode/directory")->id, "org.example.Files");
    // A type that no list names and no application declares has no default.
    EXPECT_FALSE(LinuxInstalledApps(where).defaultApplication("text/x-none").has_value());
}

TEST(LinuxInstalledAppsScan, EachDiscoveryKeyDecidesWhetherTheApplicationIsListed) {
    struct Row {
        const char* key;      // the lines that make the difference
        const char* desktops; // $XDG_CURRENT_DESKTOP
        bool listed;
    };
    // The first row is the plain entry, which is listed, so a difference in the others comes from
    // their key. "ubuntu:GNOME" is two desktop names, and a match with either counts. With no
    // desktop known, OnlyShowIn hides the entry and NotShowIn does not. TryExec=sh has no path and
    // is looked up as a program name.
    const Row rows[] = {
        {"", "XFCE", true},
        {"Hidden=true", "XFCE", false},
        {"Hidden=false", "XFCE", true},
        {"NoDisplay=true", "XFCE", false},
        {"TryExec=/no/such/program", "XFCE", false},
        {"TryExec=sh", "XFCE", true},
        {"OnlyShowIn=GNOME;KDE;", "XFCE", false},
        {"OnlyShowIn=GNOME;XFCE;", "XFCE", true},
        {"OnlyShowIn=xfce;", "XFCE", true}, // desktop names compared without case
        {"OnlyShowIn=GNOME;", "ubuntu:GNOME", true},
        {"OnlyShowIn=GNOME;", "", false},
        {"NotShowIn=XFCE;", "XFCE", false},
        {"NotShowIn=KDE;", "XFCE", true},
        {"NotShowIn=KDE;", "", true},
        {"NotShowIn=GNOME;", "ubuntu:GNOME", false},
        {"DBusActivatable=true", "XFCE", true},
    };
    for (const Row& row : rows) {
        // A new folder for each row, so no entry of an earlier row is found.
        QTemporaryDir dir;
        writeFile(dir.filePath("data/applications/org.example.Tool.desktop"),
                  QByteArray("[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\n") + row.key + "\n");
        QStringList desktops;
        // An empty variable gives an empty list here, not a list with one empty name. The names
        // are passed in lower case, so "XFCE" arrives as "xfce" and must still match the XFCE
        // written in the entry.
        for (const QString& name : QString::fromLatin1(row.desktops).split(':', Qt::SkipEmptyParts))
            desktops << name.toLower();
        const LinuxInstalledApps apps({{dir.filePath("data")}, {}, desktops, "en"});
        EXPECT_EQ(apps.applications().size(), row.listed ? 1 : 0) << row.key << " in " << row.desktops;
    }
}
