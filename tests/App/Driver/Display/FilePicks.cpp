/*
 * Adds a file or folder to a panel through the app's own windows and checks that the dialog, the
 * sheet and the database agree. Widgets are found on the accessibility bus, while windows, grabs
 * and focus are read from the X server; a click needs both to place the target in one of our
 * windows. A play runs in a fixed order: free the keyboard, reach panel editing, open the sheet
 * from the panel's menu, choose or cancel in the dialog, compare, then close what it opened.
 * Trouble before the sheet is up skips the step; from then on it is a fault.
 */
#include "FilePicks.h"

#include "Base/Localization.h"
#include "Launcher/Panels/PanelMenu.h"
#include "StoreReader.h"
#include "support/Wait.h"
#include "support/XTestInput.h"
#include "support/Xdotool.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>

#include <algorithm>
#include <iostream>

namespace vl::driver {

using test::AccessibleNode;
using test::AccessibleTree;

namespace {

constexpr uint8_t kEscape = 9, kDown = 116, kReturn = 36;
// AT-SPI's "enabled" state.
constexpr int kEnabled = 8;
// Generous: the machine the driver runs on is often loaded.
constexpr int kWindowMs = 10000;

// Widgets are matched by the text they show, so labels are looked up by key and not written out
// here.
QString text(const char* key) {
    return localized(QString::fromLatin1(key));
}

bool isField(const AccessibleNode& n) {
    return n.role == AccessibleTree::kRoleText || n.role == AccessibleTree::kRoleEntry;
}

// The panel's menu as the app lays its rows out, for the place of a row in it (a menu is not on the
// accessibility bus). Kept for the driver's whole run.
QMenu& localPanelMenu() {
    // Built on the first call and never shown. A widget is normally polished when it is first
    // shown, so it is polished by hand here to give the rows the style's sizes.
    static QMenu* menu = [] {
        auto* built = new QMenu;
        PanelTable panel;
        panel.isVisible = true;
        panelmenu::build(*built, panel, {});
        built->ensurePolished();
        return built;
    }();
    return *menu;
}

} // namespace

FilePicks::FilePicks(x11::XConnection& x, DesktopProbe& probe, StepPlayer& player, AppSession& app)
    : x_(x), probe_(probe), player_(player), app_(app) {}

AccessibleTree& FilePicks::tree() {
    // A different pid means the app has restarted, and the old tree would describe a process that
    // is gone.
    if (!tree_ || treePid_ != app_.processId()) {
        tree_.reset(); // one connection at a time: it is named after the pid
        treePid_ = app_.processId();
        tree_ = std::make_unique<AccessibleTree>(treePid_);
    }
    return *tree_;
}

std::optional<AccessibleNode> FilePicks::inWindow(const OurWindow& window,
                                                  const std::function<bool(const AccessibleNode&)>& match) {
    const QRect frame = window.rect.adjusted(-2, -2, 2, 2); // points to pixels round on a 2x desktop
    bool inside = false;
    // The list is flat: a node at depth 0 decides whether it and the nodes after it count, until
    // the next one at depth 0.
    for (const AccessibleNode& n : tree().shown()) {
        // Each window of the app heads its widgets at depth 0.
        if (n.depth == 0)
            inside = frame.contains(QRect(pixels(n.extents.topLeft()), pixels(n.extents.bottomRight())));
        if (inside && match(n)) return n;
    }
    return std::nullopt;
}

// Each pass overwrites `found`, so the result is the latest look and not an earlier match. Callers
// pass 0 for a look without waiting, which needs spinUntil to test at least once.
std::optional<AccessibleNode> FilePicks::button(const QString& label, int ms) {
    std::optional<AccessibleNode> found;
    test::spinUntil(
        [&] {
            found = tree().find([&](const AccessibleNode& n) {
                return (n.name == label || n.description == label) && !n.extents.isEmpty() &&
                       n.role == AccessibleTree::kRolePushButton;
            });
            return found.has_value();
        },
        ms);
    return found;
}

// The ratio is that of the driver's own QGuiApplication, which must exist and see the same scale
// as the app.
QPoint FilePicks::pixels(const QPoint& points) {
    return test::desktopPixels(points, qGuiApp->devicePixelRatio());
}

// `at` is in pixels; a place taken from the tree goes through pixels() first. False means that
// nothing was clicked or that xdotool failed.
bool FilePicks::clickAt(const QPoint& at) {
    // Only where one of our windows shows: a launcher on another workspace still says it shows.
    const auto windows = probe_.windows();
    if (std::none_of(windows.begin(), windows.end(), [&](const OurWindow& w) { return w.rect.contains(at); }))
        return false;
    return test::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// The button and the windows are read afresh on each pass, so a launcher that is still opening is
// noticed as soon as both agree.
bool FilePicks::inReach(const QString& label, int ms) {
    return test::spinUntil(
        [&] {
            const auto found = button(label, 0);
            const auto windows = probe_.windows();
            return found && std::any_of(windows.begin(), windows.end(), [&](const OurWindow& w) {
                       return w.rect.contains(pixels(found->extents.center()));
                   });
        },
        ms);
}

// inReach tells only that the button was there, so it is looked up again for its present place,
// and clickAt checks the windows once more.
bool FilePicks::press(const QString& label, int ms) {
    if (!inReach(label, ms)) return false;
    const auto found = button(label, 0);
    return found && clickAt(pixels(found->extents.center()));
}

bool FilePicks::keyboardFree(int ms) {
    return test::spinUntil([&] { return !probe_.grabs().keyboard; }, ms);
}

// 0 stands for a failed reply. No window has that id, so comparing it with one fails as it should.
uint32_t FilePicks::inputFocus() {
    x11::XcbPtr<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(x_.get(), xcb_get_input_focus(x_.get()), nullptr));
    return reply ? reply->focus : 0;
}

// `before` must be taken ahead of the click, or the new window would already be in it. Popups are
// passed over while waiting, so a menu on the way to a sheet is not taken for the sheet. Focus is
// asked for because callers type next, and the keys go wherever the focus is.
std::optional<OurWindow> FilePicks::opened(const std::vector<OurWindow>& before,
                                           const std::function<bool()>& open) {
    if (!open()) return std::nullopt;
    std::optional<OurWindow> found;
    test::spinUntil(
        [&] {
            found = probe_.newWindow(before, 60);
            return found && !found->popup && inputFocus() == found->id;
        },
        kWindowMs);
    return found && inputFocus() == found->id ? found : std::nullopt;
}

// Finds the row in the local copy of the menu and clicks the same spot in the real one. The '&'
// marking a shortcut letter is removed first, so "Add &file" matches "Add file". False when the
// row, the gear or the menu is not found.
bool FilePicks::panelMenuRow(const QString& label) {
    QMenu& local = localPanelMenu();
    QAction* action = nullptr;
    for (QAction* a : local.actions())
        if (a->text().remove('&') == label) action = a;
    const auto gear = button(text("launcher.button.panel_settings"), 3000);
    if (!action || !gear) return false;
    const QPoint at = pixels(gear->extents.center());
    const auto before = probe_.windows();
    if (!clickAt(at)) return false;
    std::optional<OurWindow> menu;
    if (!test::spinUntil([&] { return (menu = probe_.newMenuAt(before, at)).has_value(); }, 5000))
        return false;
    test::spinUntil([&] { return probe_.grabs().pointer; }, 2000); // it takes the pointer once mapped
    // The geometry is in points relative to the menu, so it is turned into pixels and added to the
    // menu's corner. The click goes 40 points into the row, or to its middle when that is nearer:
    // a row 200 wide is clicked at 40, one 60 wide at 30.
    const QRect r = local.actionGeometry(action);
    return test::xdotool(
        {"mousemove",
         QString::number(menu->rect.left() + pixels(QPoint(r.left() + qMin(40, r.width() / 2), 0)).x()),
         QString::number(menu->rect.top() + pixels(QPoint(0, r.center().y())).y()), "click", "1"});
}

// The New panel button serves as the sign that panel editing is on. It is looked for first because
// Edit panels is a toggle: pressing it while editing is on would turn editing off. `entered`
// becomes true only after the press has worked, so the caller can put back the state it found.
bool FilePicks::reachPanelEditing(QString& skip, bool& entered) {
    entered = false;
    if (!button(text("launcher.add.panel.dialog.title"), 300)) {
        if (!inReach(text("launcher.button.edit_panels"), 1000)) {
            // The launcher hidden or elsewhere: the tray menu's first row opens it.
            if (player_.openTrayMenu(3000)) {
                test::spinUntil([&] { return probe_.grabs().keyboard; }, 2000); // the menu takes the keys
                player_.pressKey(kDown);
                player_.pressKey(kReturn);
            }
        }
        // The longer wait leaves time for a launcher just opened from the tray menu.
        if (!press(text("launcher.button.edit_panels"), 5000)) {
            skip = "the launcher's Edit panels is not in reach";
            return false;
        }
        if (!button(text("launcher.add.panel.dialog.title"), 5000)) {
            skip = "Edit panels did not open panel editing";
            return false;
        }
        entered = true;
    }
    if (button(text("launcher.button.panel_settings"), 500)) return true;
    // No panel yet: one is made, as a person would before adding to it.
    const auto sheet =
        opened(probe_.windows(), [&] { return press(text("launcher.add.panel.dialog.title")); });
    if (!sheet) {
        skip = "New panel did not open";
        return false;
    }
    // opened() has made sure the sheet holds the keyboard, so the name and Return go there. The
    // gear appearing afterwards shows that the panel was made.
    test::xdotool({"type", "--delay", "20", "Picks"});
    test::xdotool({"key", "--clearmodifiers", "Return"});
    if (!button(text("launcher.button.panel_settings"), 5000)) {
        skip = "no panel's gear after New panel";
        return false;
    }
    return true;
}

// Reads the database as it is now, without waiting for the app. An unreadable store gives the same
// empty list as one without links, so a caller expecting a link polls, and one expecting none
// waits for the writes to end first.
std::vector<QString> FilePicks::linkPaths() const {
    std::vector<QString> paths;
    const auto stored = readStoredRows(app_.databasePath());
    if (!stored || !stored->count(QStringLiteral("links"))) return paths;
    // A row is its fields joined by '|': id, then path (which may hold '|' itself), then eleven more.
    for (const QString& row : stored->at(QStringLiteral("links"))) {
        const QStringList fields = row.split(QLatin1Char('|'));
        // 14 pieces give a path of one piece. 15 mean one '|' inside the path, so two pieces are
        // joined again; shorter rows are passed over.
        if (fields.size() >= 14) paths.push_back(fields.mid(1, fields.size() - 13).join(QLatin1Char('|')));
    }
    return paths;
}

// Files and folders share one counter, as in "a note 3.txt" and then "a folder 4". No name comes
// twice, so a link from an earlier pick cannot satisfy this one's check.
QString FilePicks::makePick(bool folder) {
    QDir home(app_.home());
    home.mkpath(QStringLiteral("Picked things"));
    const QString path =
        home.filePath(QStringLiteral("Picked things/%1 %2").arg(folder ? "a folder" : "a note").arg(++made_) +
                      (folder ? QString() : QStringLiteral(".txt")));
    if (folder) {
        QDir().mkpath(path);
    } else {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write("picked\n");
    }
    return path;
}

QStringList FilePicks::play(const Step& step) {
    // `count` 1 picks a folder and other values a file; `button` 1 accepts the dialog and other
    // values cancel it.
    const bool folder = step.count == 1, takes = step.button == 1;
    // An open menu of ours holds the keyboard: closed first, as a person would.
    for (int i = 0; i < 5 && !keyboardFree(200); ++i)
        player_.pressKey(kEscape);
    const auto skipped = [](const QString& why) {
        std::cout << "  no pick: " << why.toStdString() << std::endl;
        return QStringList();
    };
    if (!tree().valid()) return skipped("no accessibility bus on this desktop");
    // A grab that outlasts five Escapes is taken to be another program's.
    if (!keyboardFree(2000)) return skipped("another client holds the keyboard");
    QString skip;
    bool entered = false;
    if (!reachPanelEditing(skip, entered)) return skipped(skip);
    // Later exits call this so that the launcher is left in the mode it was found in.
    const auto leave = [&] {
        if (entered) press(text("launcher.button.edit_panels"), 2000);
    };

    const auto sheet = opened(probe_.windows(), [&] {
        return panelMenuRow(
            text(folder ? "launcher.panel.settings.add_folder" : "launcher.panel.settings.add_file"));
    });
    if (!sheet) {
        leave();
        return skipped("the panel's menu did not open the sheet");
    }
    // Made only once the sheet is open, so a skipped step leaves no file behind.
    const QString path = makePick(folder);

    QStringList faults;
    const QString choose =
        text(folder ? "launcher.add.folder.dialog.choose_folder" : "launcher.add.file.dialog.choose_file");
    const auto chooser = opened(probe_.windows(), [&] { return press(choose); });
    if (!chooser) {
        faults << QStringLiteral("%1 in the Add sheet brought up no file dialog").arg(choose);
    } else {
        // The dialog's name field has the keyboard: what is there is replaced by the path.
        test::xdotool({"key", "--clearmodifiers", "ctrl+a", "BackSpace"});
        test::xdotool({"type", "--delay", "10", path});
        // Waits until the whole path can be read back before the next key, since Return on half a
        // path would choose something else.
        const bool typed = test::spinUntil(
            [&] {
                return tree()
                    .find([&](const AccessibleNode& n) { return isField(n) && tree().text(n) == path; })
                    .has_value();
            },
            5000);
        if (!typed) faults << QStringLiteral("the file dialog's field never read the typed path");
        const auto gone = [&](uint32_t id) {
            const auto now = probe_.windows();
            return std::none_of(now.begin(), now.end(), [&](const OurWindow& w) { return w.id == id; });
        };
        if (takes) {
            test::xdotool({"key", "--clearmodifiers", "Return"});
            test::spinUntil([&] { return gone(chooser->id); }, kWindowMs);
        } else {
            // The first Escape may only close the list of names the field offers as it is typed in.
            for (int i = 0; i < 3 && !gone(chooser->id); ++i) {
                test::xdotool({"key", "--clearmodifiers", "Escape"});
                // The first two tries wait 2 seconds each, as an Escape may have closed just the
                // list; the third gets the full 10.
                test::spinUntil([&] { return gone(chooser->id); }, i == 2 ? kWindowMs : 2000);
            }
        }
        if (!gone(chooser->id))
            faults << QStringLiteral("the file dialog stayed open after %1").arg(takes ? "Return" : "Escape");
    }

    // The sheet's path field: the only text field of the sheet.
    const auto field = [&]() -> QString {
        // A missing field reads as "(no field)" and not as empty, so the check after a cancel
        // reports it instead of passing.
        const auto node = inWindow(*sheet, isField);
        return node ? tree().text(*node) : QStringLiteral("(no field)");
    };
    const auto add = [&] {
        return inWindow(*sheet, [&](const AccessibleNode& n) {
            return n.role == AccessibleTree::kRolePushButton && n.name == text("quova.message.add");
        });
    };
    const auto sheetGone = [&] {
        const auto now = probe_.windows();
        return std::none_of(now.begin(), now.end(), [&](const OurWindow& w) { return w.id == sheet->id; });
    };
    if (faults.isEmpty() && takes) {
        // The checks follow the path's way: the sheet's field, Add turned on, the sheet closed,
        // the link stored. The store is looked at only when the earlier ones passed, so one
        // failure is not reported again as a missing link.
        if (!test::spinUntil([&] { return field() == path; }, 5000))
            faults << QStringLiteral("chose \"%1\"; the sheet's field shows \"%2\"").arg(path, field());
        const auto addButton = add();
        if (!addButton || !addButton->has(kEnabled))
            faults << QStringLiteral("Add is off with \"%1\" chosen").arg(path);
        else if (!clickAt(pixels(addButton->extents.center())) || !test::spinUntil(sheetGone, kWindowMs))
            faults << QStringLiteral("Add did not close the sheet");
        // Polled, because the app may write the link some time after the sheet has closed.
        const auto holds = [&] {
            const auto now = linkPaths();
            return std::find(now.begin(), now.end(), path) != now.end();
        };
        if (faults.isEmpty() && !test::spinUntil(holds, kWindowMs))
            faults << QStringLiteral("added \"%1\"; the store holds no link with that path").arg(path);
    } else if (faults.isEmpty()) {
        // After a cancel the sheet must be as it was before the dialog: an empty field and Add
        // off.
        if (const QString shown = field(); !shown.isEmpty())
            faults << QStringLiteral("Escape in the file dialog; the sheet's field shows \"%1\"").arg(shown);
        if (const auto addButton = add(); addButton && addButton->has(kEnabled))
            faults << QStringLiteral("Escape in the file dialog left Add on");
    }
    // True after each cancel and after a failed add. The sheet is closed here so that it does not
    // cover the launcher or take the next step's keys.
    if (!sheetGone()) {
        player_.pressKey(kEscape);
        if (!test::spinUntil(sheetGone, kWindowMs))
            faults << QStringLiteral("Escape did not close the Add sheet");
    }
    if (!takes) {
        // A link's absence proves something only after the last write; an earlier read could miss
        // one still on its way.
        app_.settledStore(); // once the app has stopped writing
        const auto now = linkPaths();
        if (std::find(now.begin(), now.end(), path) != now.end())
            faults << QStringLiteral("a cancelled pick added \"%1\"").arg(path);
    }
    // Comes after the sheet is closed, as the button it presses is in the launcher.
    leave();
    std::cout << "  " << (folder ? "folder" : "file") << " \"" << path.toStdString() << "\" "
              << (takes ? "chosen" : "typed, then Escape")
              << (faults.isEmpty() ? (takes ? ": the field shows it, the store holds it" : ": nothing added")
                                   : ": FAULT")
              << std::endl;
    return faults;
}

} // namespace vl::driver
