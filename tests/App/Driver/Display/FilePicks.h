#pragma once
// The driver's picks through Qt's own file dialog, as a new user adds a file or a folder to a
// panel: the launcher's panel editing, a panel's menu, Add file… or Add folder…, Choose, a path
// typed into the dialog. What was chosen must be what the sheet's field shows and what is stored.
#include "AppSession.h"
#include "DesktopProbe.h"
#include "Model/DriverStep.h"
#include "StepPlayer.h"

#include "support/AccessibleTree.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace vl::driver {

class FilePicks {
public:
    FilePicks(x11::XConnection& x, DesktopProbe& probe, StepPlayer& player, AppSession& app);

    // Plays the pick; what is wrong afterwards: a path taken that the field does not show or the
    // store does not hold, a cancelled pick that filled the field or added a link. A desktop that
    // keeps the sheet out of reach (the launcher hidden or on another workspace, a grab) skips it.
    QStringList play(const Step& step);

private:
    // The app's tree on the accessibility bus, made anew for each run of the app.
    test::AccessibleTree& tree();
    // A shown button whose name or tooltip is `label`, once there is one within `ms`.
    std::optional<test::AccessibleNode> button(const QString& label, int ms);
    // The first widget `match` accepts among those of our window `window` (not of one it covers).
    std::optional<test::AccessibleNode>
    inWindow(const OurWindow& window, const std::function<bool(const test::AccessibleNode&)>& match);
    // The bus gives places in Qt's points; the pointer moves in the desktop's pixels.
    static QPoint pixels(const QPoint& points);
    // A click by xdotool, run as its own program, where one of our windows shows.
    bool clickAt(const QPoint& at);
    // Whether that button shows within `ms` where one of our shown windows lies.
    bool inReach(const QString& label, int ms);
    bool press(const QString& label, int ms = 3000);
    bool keyboardFree(int ms);
    uint32_t inputFocus();
    // Clicks the panel menu's row `label` (its gear, the first panel's).
    bool panelMenuRow(const QString& label);
    // The window our click brought up, once the window manager holds it and it has the keyboard.
    std::optional<OurWindow> opened(const std::vector<OurWindow>& before, const std::function<bool()>& open);
    // The launcher in panel editing, with a panel; false (and why, in `skip`) when out of reach.
    // `entered` when this step turned panel editing on (and so turns it off at its end).
    bool reachPanelEditing(QString& skip, bool& entered);
    // The paths of the stored links, read from the app's database beside it.
    std::vector<QString> linkPaths() const;
    // A new file (or folder) to pick, with a space in its name, in the app's home.
    QString makePick(bool folder);

    x11::XConnection& x_;
    DesktopProbe& probe_;
    StepPlayer& player_;
    AppSession& app_;
    std::unique_ptr<test::AccessibleTree> tree_;
    qint64 treePid_ = 0;
    int made_ = 0;
};

} // namespace vl::driver
