// Paths that hold a NUL: the system reads such a path only up to the NUL, so
// "<folder>/passwd\0.png" is "<folder>/passwd". However one comes in, it is refused with a line in
// the log and never stored, listed, opened or started.
#include "LauncherDataFixture.h"

#include "Base/Debug.h"
#include "Base/FileNameBytes.h"
#include "Store/DatabaseManager.h"

using namespace vl;
using namespace vl::test;

namespace {

class NulPaths : public LauncherDataFixture {
protected:
    void SetUp() override {
        LauncherDataFixture::SetUp();
        panel = addPanel("Work");
        hidden = makeFile("passwd", "secret\n");
        nulPath = hidden + QChar(0) + ".png";
        QFile::remove(Debug::logFilePath());
    }

    static QString logged() {
        QFile log(Debug::logFilePath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    qint64 panel = 0;
    QString hidden;
    QString nulPath;
};

} // namespace

TEST_F(NulPaths, ARowInTheStoreWhosePathHoldsANulIsLeftOutOfTheLauncher) {
    const QString plain = makeFile("plain.txt");
    model->addFileLink(plain, panel);
    settleAll();
    // Written by hand into the database, as another program could.
    const QByteArray sql = "INSERT INTO links (path, panel_id, order_index, link_type) VALUES (CAST(X'" +
                           filenames::toBytes(nulPath).toHex() + "' AS TEXT), " + QByteArray::number(panel) +
                           ", 2, 2)";
    ASSERT_TRUE(storeFixture.raw().exec(sql.constData()));
    loadModel();
    QStringList listed;
    for (const LinkData& link : model->linksInPanel(panel))
        listed << link.path;
    EXPECT_EQ(listed, QStringList{plain});
    EXPECT_FALSE(model->link(nulPath).has_value());
    EXPECT_FALSE(model->link(hidden).has_value());
    EXPECT_TRUE(logged().contains("Store: Left out a link whose path holds a NUL byte"))
        << logged().toStdString();
}

TEST_F(NulPaths, AnAddAnOpenAndAStartOfAPathHoldingANulAreRefusedWithOneLineEach) {
    model->addFileLink(nulPath, panel);
    model->insertLinksAt({{nulPath, LinkType::file}}, panel, 1, {});
    settleAll();
    EXPECT_EQ(storeFixture.raw().number("SELECT COUNT(*) FROM links"), 0);
    EXPECT_FALSE(model->link(nulPath).has_value());

    std::optional<LaunchResult> outcome;
    launch->openPath(nulPath, LinkType::file, [&](LaunchResult result) { outcome = result; });
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return outcome.has_value();
    }));
    EXPECT_FALSE(outcome->success);
    EXPECT_TRUE(opened.isEmpty());

    // A desktop entry given by a path with a NUL: the start would read the entry before it.
    const QString entry =
        writeEntry("viewer", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer\n");
    QFile::setPermissions(entry, QFile::permissions(entry) | QFileDevice::ExeOwner);
    EXPECT_FALSE(launch->launchApplication(entry + QChar(0) + "x").success);
    EXPECT_TRUE(started.isEmpty());

    const QString log = logged();
    EXPECT_EQ(log.count("Refused a new link: its path holds a NUL byte"), 2) << log.toStdString();
    EXPECT_EQ(log.count("Refused a path to open: its path holds a NUL byte"), 1) << log.toStdString();
    EXPECT_EQ(log.count("Refused an application to start: its path holds a NUL byte"), 1)
        << log.toStdString();
    // Shown with the NUL visible, not cut at it.
    EXPECT_TRUE(log.contains(hidden + QChar(0x2400) + ".png")) << log.toStdString();
}

// An entry that holds a NUL byte (in its Exec, say) would start a program with a cut argument.
TEST_F(NulPaths, ADesktopEntryHoldingANulByteIsNoEntry) {
    const QString entry =
        writeEntry("evil", QByteArray("[Desktop Entry]\nType=Application\nName=Evil\nExec=cat ") +
                               QFile::encodeName(hidden) + QByteArray("\0.png\n", 6));
    QFile::setPermissions(entry, QFile::permissions(entry) | QFileDevice::ExeOwner);
    EXPECT_FALSE(launch->launchApplication(entry).success);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(launch->displayName(entry), "evil");
    EXPECT_TRUE(logged().contains("Refused the desktop entry " + entry + ": it holds a NUL byte"))
        << logged().toStdString();
}
