/*
 * Checks the texts that launcher drags carry and how such drags are told apart from those of other
 * programs. The builders and parsers are tried on plain strings first, then inside QMimeData,
 * where ownPayload gives back a text that makeMimeData wrapped. File URLs from elsewhere take a
 * second route: offeredLocalPaths picks the local paths from the drag data, and lookAtDroppedPaths
 * then drops the missing ones and finds the kind of the rest.
 */
#include "Base/FileNameBytes.h"
#include "Launcher/Data/BlockingWork.h"
#include "Launcher/Panels/LauncherDragPayload.h"
#include "Launcher/Panels/LauncherDropTargets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace vl {
namespace {

using namespace dragpayload;

// A path may hold colons itself: "APP:3:/home/me/a:b" gives panel 3 and "/home/me/a:b". A panel
// part that is empty, no number or too large for qint64 reads as 0 and the payload stays valid,
// while a missing second colon or another prefix, even "app" in lower case, refuses it.
TEST(DragPayload, AppPayloadIsSplitAtItsFirstTwoSeparatorsOnly) {
    struct Case {
        const char* text;
        bool valid;
        qint64 panel;
        const char* path;
    };
    const Case cases[] = {
        {"APP:12:/usr/share/applications/mail.desktop", true, 12, "/usr/share/applications/mail.desktop"},
        {"APP::/usr/share/applications/notes.desktop", true, 0, "/usr/share/applications/notes.desktop"},
        {"APP:3:/home/me/a:b", true, 3, "/home/me/a:b"},
        {"APP:-1:https://example.com:8080/x", true, -1, "https://example.com:8080/x"},
        {"APP:+4:/x", true, 4, "/x"},
        {"APP:x1:/x", true, 0, "/x"},
        {"APP:99999999999999999999:/x", true, 0, "/x"},
        {"APP:7", false, 0, ""},
        {"app:1:/x", false, 0, ""},
        {"PANEL:1", false, 0, ""},
    };
    for (const Case& c : cases) {
        const auto parsed = parseAppPayload(QString::fromUtf8(c.text));
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->sourcePanelId, c.panel) << c.text;
        EXPECT_EQ(parsed->path, QString::fromUtf8(c.path)) << c.text;
    }
    EXPECT_EQ(appDragPayload(-1, "/a:b"), "APP:-1:/a:b");
    // The address comes back whole although it adds two colons to those of the payload.
    EXPECT_EQ(parseAppPayload(appDragPayload(42, "https://x.test/a:b"))->path, "https://x.test/a:b");
}

TEST(DragPayload, PanelPayloadsNeedExactlyTwoParts) {
    // A part that is no number gives 0 and not an empty result, so 0 has to be expected from a
    // payload that parsed.
    EXPECT_EQ(parsePanelPayload("PANEL:5"), 5);
    EXPECT_EQ(parsePanelPayload("PANEL:five"), 0);
    EXPECT_EQ(parsePanelPayload("PANEL:5:6"), std::nullopt);
    EXPECT_EQ(parsePanelPayload("SUBPANEL:5"), std::nullopt);
    EXPECT_EQ(parseSubPanelPayload("SUBPANEL:9"), 9);
    EXPECT_EQ(parseSubPanelPayload(subPanelDragPayload(-3)), -3);
    EXPECT_EQ(parsePanelPayload(panelDragPayload(7)), 7);
}

TEST(DragPayload, OnlyOurOwnDragDataCarriesAPayload) {
    std::unique_ptr<QMimeData> own(makeMimeData("APP:1:/x"));
    EXPECT_EQ(ownPayload(own.get()), "APP:1:/x");
    EXPECT_FALSE(own->hasText()); // nothing for other programs to read as text
    // A tile of a file whose name is not UTF-8 moves as that very file.
    const QString rawNamed = appDragPayload(2, filenames::fromBytes("/files/caf\xe9.txt"));
    std::unique_ptr<QMimeData> tile(makeMimeData(rawNamed));
    EXPECT_EQ(ownPayload(tile.get()), rawNamed);

    QMimeData plain; // another program's text that looks like a payload
    plain.setText("APP:1:/x");
    EXPECT_EQ(ownPayload(&plain), std::nullopt);

    QMimeData forged; // our type, but not made by this run
    // The payload type alone is not enough: the origin value has to match as well, and "guess"
    // does not.
    forged.setData(kMimeType, "APP:1:/x");
    forged.setData(kOriginMimeType, "guess");
    EXPECT_EQ(ownPayload(&forged), std::nullopt);
    EXPECT_FALSE(isAcceptable(&forged));
}

TEST(DragPayload, OnlyExistingLocalFilesAreTakenFromOtherPrograms) {
    QTemporaryDir dir;
    const QString file = dir.filePath("notes.txt");
    QFile(file).open(QIODevice::WriteOnly);
    const QString folder = dir.filePath("folder");
    QDir().mkpath(folder);
    const QString entry = dir.filePath("tool.desktop");
    QFile(entry).open(QIODevice::WriteOnly);
    const QString gone = dir.filePath("gone.txt");
    QMimeData data;
    // The http and sftp URLs drop out although their paths exist on this machine. The missing file
    // stays in the offer, because nothing has looked for it yet.
    data.setUrls({QUrl::fromLocalFile(file), QUrl("http://example.test" + file), QUrl::fromLocalFile(folder),
                  QUrl::fromLocalFile(gone), QUrl("sftp://host" + folder), QUrl::fromLocalFile(entry)});
    // While the drag moves only the URLs count; the files are looked at after the drop.
    const int onMainBefore = blockingwork::countOnMainThread();
    const QStringList offered = offeredLocalPaths(&data);
    EXPECT_EQ(offered, (QStringList{file, folder, gone, entry}));
    EXPECT_TRUE(isAcceptable(&data));
    EXPECT_EQ(blockingwork::countOnMainThread(), onMainBefore);
    QStringList found;
    // Joining path and kind checks order and type at once. The missing file falls out here, and
    // the empty "tool.desktop" still counts as an application.
    for (const DroppedPath& dropped : droptargets::lookAtDroppedPaths(offered))
        found << dropped.path + "=" + QString::number(int(dropped.kind));
    EXPECT_EQ(found, (QStringList{file + "=" + QString::number(int(LinkType::file)),
                                  folder + "=" + QString::number(int(LinkType::folder)),
                                  entry + "=" + QString::number(int(LinkType::application))}));
    QMimeData web;
    web.setUrls({QUrl("https://example.test/")});
    EXPECT_FALSE(isAcceptable(&web));
}

} // namespace
} // namespace vl
