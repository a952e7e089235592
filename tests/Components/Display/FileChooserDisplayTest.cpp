// The app's file chooser is Qt's own dialog on the real desktop, driven by xdotool as its own
// program: whichever way a person picks (a typed path and Return, a double click, Open, Cancel),
// the answer is what was picked, once.
#include "Base/FileNameBytes.h"
#include "Components/Dialog.h"
#include "Components/FileChooser.h"
#include "Components/WindowLevel.h"
#include "support/Display.h"
#include "support/FileChooserInput.h"
#include "support/Wait.h"

#include <QTemporaryDir>

namespace vl {
namespace {

using Button = QDialogButtonBox::StandardButton;
using Mode = kit::FileChooserMode;
using test::waitUntil;

// Gives each test a fresh temporary folder holding one folder and one empty file, and a visible
// window to own the chooser. The folder is removed with the fixture.
class FileChooserDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir("pictures"));
        QFile notes(dir_.filePath("notes.txt"));
        // Opening for writing is what creates the file. It is closed when notes goes out of scope
        // at the end of SetUp.
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        owner_.setWindowTitle("Owner");
        owner_.resize(300, 200);
        owner_.show();
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    QWidget owner_;
};

TEST_F(FileChooserDisplay, EveryWayOfPickingAnswersWhatWasPicked) {
    VL_REQUIRE_DISPLAY();
    // One way of picking and the paths it must answer. pick tells only whether the input could be
    // given; the answer itself comes later through the callback. An empty expected list, as for
    // Cancel, still means that the callback is called.
    struct Case {
        const char* name;
        Mode mode;
        std::function<bool(QFileDialog*)> pick;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"a typed path and Return",
         Mode::file,
         [&](QFileDialog* d) { return test::typePath(d, path("notes.txt")); },
         {path("notes.txt")}},
        {"a double click",
         Mode::file,
         [](QFileDialog* d) { return test::clickRow(d, "notes.txt", 2); },
         {path("notes.txt")}},
        {"a click and Open",
         Mode::file,
         [](QFileDialog* d) { return test::clickRow(d, "notes.txt") && test::clickButton(d, Button::Open); },
         {path("notes.txt")}},
        {"a folder and Choose",
         Mode::folder,
         [](QFileDialog* d) { return test::clickRow(d, "pictures") && test::clickButton(d, Button::Open); },
         {path("pictures")}},
        {"a typed folder and Return",
         Mode::folder,
         [&](QFileDialog* d) { return test::typePath(d, path("pictures")); },
         {path("pictures")}},
        {"Cancel", Mode::file, [](QFileDialog* d) { return test::clickButton(d, Button::Cancel); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::FileChooserSetup setup(c.mode);
        setup.folder = dir_.path();
        // Both are new for each case and captured by reference. The body therefore waits for the
        // dialog to be gone before it ends, so that no late answer can reach variables that no
        // longer exist.
        int answers = 0;
        QStringList chosen;
        kit::chooseFiles(setup, &owner_, [&](const QStringList& paths) {
            ++answers;
            chosen = paths;
        });
        QFileDialog* dialog = test::openFileChooser();
        ASSERT_NE(dialog, nullptr) << "no chooser on the screen";
        // The picks look for rows and buttons inside the dialog, which exist as widgets only when
        // Qt draws the dialog itself.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        ASSERT_TRUE(c.pick(dialog));
        // The input comes from another program and takes effect only as events are handled, so the
        // answer has to be waited for.
        ASSERT_TRUE(waitUntil([&] { return answers > 0; })) << "no answer";
        // This must stop the test on a difference, because the loop below uses the same index for
        // both lists.
        ASSERT_EQ(chosen.size(), c.expected.size());
        // Names are compared as bytes, so two names that merely look alike do not pass. Hex keeps
        // a mismatch readable in the failure message.
        for (int i = 0; i < chosen.size(); ++i)
            EXPECT_EQ(filenames::toBytes(chosen[i]).toHex(), filenames::toBytes(c.expected[i]).toHex())
                << chosen[i].toStdString();
        // Once: nothing more when the dialog goes.
        ASSERT_TRUE(waitUntil([] { return test::openFileChooser(0) == nullptr; }));
        // Carries out the deletions still waiting from deleteLater now. If destroying the dialog
        // gave a second answer, it would be counted before the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(answers, 1);
    }
}

// The open panels' file chooser (the launcher's background picture, a web link's icon) stands
// free at its level and answers the picked file's URL.
TEST_F(FileChooserDisplay, TheFreeStandingChooserAnswersThePickedFilesUrl) {
    VL_REQUIRE_DISPLAY();
    std::optional<QUrl> answer;
    int answers = 0;
    // Unlike chooseFiles above, this call is given no owner window, only a level. The level is
    // read back from the dialog below.
    Dialog::chooseFile({"txt"}, WindowLevel::popUpMenu, [&](std::optional<QUrl> url) {
        ++answers;
        answer = url;
    });
    QFileDialog* dialog = test::openFileChooser();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowLevel::of(dialog), WindowLevel::popUpMenu);
    ASSERT_TRUE(test::typePath(dialog, path("notes.txt")));
    ASSERT_TRUE(waitUntil([&] { return answers == 1; }));
    // The callback may also bring no URL, so this is checked before the value is used on the next
    // line.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->toLocalFile(), path("notes.txt"));
}

} // namespace
} // namespace vl
