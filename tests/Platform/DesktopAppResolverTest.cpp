/*
 * Checks that the resolver from makeDesktopAppResolver finds the installed application behind a
 * window from the hints the window gives. A small application list writes real .desktop files into
 * a temporary folder, so keys such as StartupWMClass and Exec are there to be read at the paths it
 * hands out. A table of hints then goes through the resolver, an empty expected id standing for no
 * match.
 */
#include "Platform/Linux/DesktopAppResolver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vl;

namespace {
// Installed applications backed by real .desktop files in a temporary folder.
class FixtureApps final : public InstalledApps {
public:
    explicit FixtureApps(const QString& folder) : folder_(folder) {}
    void add(const QString& id, const QString& name, const QString& extraLines) {
        const QString path = folder_ + "/" + id + ".desktop";
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(("[Desktop Entry]\nType=Application\nName=" + name + "\n" + extraLines).toUtf8());
        // The last two fields stay empty: StartupWMClass and Exec are not in the record and have
        // to come from the file at `path`.
        apps_.append({id, name, path, {}, {}});
    }
    QList<InstalledApp> applications() const override { return apps_; }
    std::optional<InstalledApp> defaultApplication(const QString&) const override { return std::nullopt; }

private:
    QString folder_;
    QList<InstalledApp> apps_;
};
} // namespace

TEST(DesktopAppResolver, MatchesHintsInOrderAndLeavesUnknownWindowsUnmatched) {
    QTemporaryDir dir;
    auto fixture = std::make_shared<FixtureApps>(dir.path());
    FixtureApps& apps = *fixture;
    apps.add("org.gnome.Nautilus", "Files", "Exec=nautilus --new-window %U\n");
    apps.add("firefox-esr", "Firefox ESR",
             "Exec=/usr/lib/firefox-esr/firefox-esr %u\nStartupWMClass=Firefox-esr\n");
    apps.add("code", "Code", "Exec=\"/opt/my editor/code\" %F\n");
    apps.add("xterm", "XTerm", "Exec=xterm\n");
    // Made after the last add(), so the cases hold whether the resolver reads the list here or at
    // each call.
    const AppResolver resolve = makeDesktopAppResolver(fixture);

    struct Case {
        AppHints hints;
        QString expectedId; // empty: no match
    };
    // The row with /opt/my editor/code needs the Exec line's quotes honoured: cut at the blank,
    // the program would be "/opt/my" and match nothing.
    const Case cases[] = {
        {{"org.gnome.Nautilus", "", "", ""}, "org.gnome.Nautilus"},                   // GTK application id
        {{"", "Navigator", "Firefox-esr", ""}, "firefox-esr"},                        // StartupWMClass
        {{"", "org.gnome.Nautilus", "Org.gnome.Nautilus", ""}, "org.gnome.Nautilus"}, // class = id
        {{"", "nautilus", "Nautilus", ""}, "org.gnome.Nautilus"}, // class = last part of the id
        {{"", "xterm", "XTerm", ""}, "xterm"},
        {{"", "", "", "/opt/my editor/code"}, "code"}, // executable
        {{"", "unknown", "Unknown", "/usr/bin/unknown"}, ""},
        {{"", "", "", ""}, ""},
    };
    for (const auto& c : cases) {
        const auto app = resolve(c.hints);
        if (c.expectedId.isEmpty()) {
            EXPECT_FALSE(app.has_value()) << c.hints.wmClassName.toStdString();
        } else {
            // Ends the test on a missing match, before `app` is dereferenced below.
            ASSERT_TRUE(app.has_value()) << c.expectedId.toStdString();
            EXPECT_EQ(app->desktopId, c.expectedId);
        }
    }
    EXPECT_EQ(resolve({"", "", "Firefox-esr", ""})->name, "Firefox ESR");
}
