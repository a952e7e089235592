// The real executable as a new user meets it: a fresh home, onboarding gone through at its
// defaults with Return, then every sheet, dialog and alert the launcher, Space, the tray and a
// browser window open, each opened as a person opens it (a click with the pointer on the button
// or menu row, found as a screen reader finds it), answered with keys from xdotool run as its own
// program, and checked from outside the app: the window manager stacks it above the window it came
// from and it lies whole in the work area, the X keyboard focus is in it and typed text lands in
// its first field, Return presses the enabled default (Cancel in a question that removes
// something, which then removes nothing), keypad Enter too, Escape cancels. ctest runs it at 1x
// and again at 2x; pictures go to screenshots/app-sheet-*.
#include "App/Controller/StatusBarView.h"
#include "Base/Localization.h"
#include "Launcher/Panels/LinkContextMenu.h"
#include "Launcher/Panels/PanelMenu.h"
#include "Platform/X11/XConnection.h"
#include "support/AccessibleTree.h"
#include "support/Display.h"
#include "support/LocalHttpServer.h"
#include "support/RunningApp.h"
#include "support/Screenshots.h"
#include "support/XTestInput.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QSystemTrayIcon>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <iostream>

using namespace vl;

namespace {

using test::AccessibleNode;
using test::AccessibleTree;
using test::FoundWindow;
using test::key;
using test::spinUntil;

QString text(const char* key) {
    return localized(QString::fromLatin1(key));
}

bool type(const QString& letters) {
    return test::xdotool({"type", "--delay", "40", letters});
}

class SheetsInTheApp : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
        x_ = x11::XConnection::open().release();
        server_ = new LocalHttpServer;
        // The page leaves a cookie: website data that clearing removes.
        server_->answer("/page", {200, "<html><title>Sheet page</title><body>page</body></html>", false,
                                  "Set-Cookie: kept=1; Max-Age=3600\r\n"});
        app_ = new test::RunningApp({{"appFirstRun", QJsonObject{{"type", "bool"}, {"value", true}}}});
        // As a screen reader asks for it: the app tells its widgets on the accessibility bus.
        app_->setEnvironment("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        startup_ = startAsNewUser();
    }
    static void TearDownTestSuite() {
        if (app_ && app_->running()) {
            EXPECT_TRUE(app_->stop()) << app_->output().toStdString();
        }
        delete tree_;
        delete app_;
        delete server_;
        delete x_;
        tree_ = nullptr;
        app_ = nullptr;
        server_ = nullptr;
        x_ = nullptr;
    }
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        ASSERT_TRUE(startup_.isEmpty()) << startup_.toStdString() << "\n" << app_->output().toStdString();
        ASSERT_TRUE(app_->running()) << app_->output().toStdString();
    }
    void TearDown() override {
        if (HasFailure()) std::cerr << dump().toStdString() << app_->output().right(3000).toStdString();
    }

    // Onboarding at its defaults: Return on the welcome page, Return on the tools page. An empty
    // string once the app has started and the launcher is shown.
    static QString startAsNewUser() {
        if (!x_) return "no X connection";
        if (!app_->start(false)) return "the executable did not start";
        tree_ = new AccessibleTree(app_->processId());
        if (!tree_->valid()) return "no accessibility bus on this desktop";
        for (const char* page : {"vantaloop.onboarding.start", "vantaloop.onboarding.launch"}) {
            if (!buttonNamed(text(page), 15000))
                return QStringLiteral("onboarding shows no %1").arg(text(page));
            key("Return");
        }
        if (!app_->hasStarted()) return "no start line after onboarding";
        if (!spinUntil([] { return launcher().has_value(); }, 10000)) return "no launcher after onboarding";
        return {};
    }

    // A shown button whose name or tooltip is `label`, once there is one.
    static std::optional<AccessibleNode> buttonNamed(const QString& label, int ms = 5000) {
        std::optional<AccessibleNode> found;
        spinUntil(
            [&] {
                found = tree_->find([&](const AccessibleNode& n) {
                    return (n.name == label || n.description == label) && !n.extents.isEmpty() &&
                           n.role == AccessibleTree::kRolePushButton;
                });
                return found.has_value();
            },
            ms);
        return found;
    }
    static bool pointerHeld() { return test::pointerHeld(*x_); }
    // Clicks a row of the menu `open` pops up. A menu is not on the accessibility bus (Qt leaves
    // popups out), so the same menu laid out here, `local`, gives the row's place in it.
    static bool clickMenuRow(const std::function<bool()>& open, QMenu& local, const QString& row) {
        QAction* action = nullptr;
        for (QAction* a : local.actions())
            if (a->text().remove('&') == row) action = a;
        return action && clickMenuRow(open, local, action);
    }
    static bool clickMenuRow(const std::function<bool()>& open, QMenu& local, QAction* action) {
        const QSet<xcb_window_t> before = shownIds();
        std::optional<FoundWindow> menu;
        // Again only when the click was lost: a menu slow to come would be closed by a second click.
        for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
            if (!open()) return false;
            spinUntil(
                [&] {
                    // Not a toast or an alert that came meanwhile: a window as tall as the menu.
                    const int height = pixels(QPoint(0, local.sizeHint().height())).y();
                    for (const auto& w : test::appWindows(*x_, x_->root()))
                        if (!before.contains(w.id) && qAbs(w.rect.height() - height) <= 2) menu = w;
                    return menu.has_value();
                },
                5000);
        }
        if (!menu) {
            for (const auto& w : test::appWindows(*x_, x_->root()))
                if (!before.contains(w.id))
                    std::cerr << "new window " << w.rect.width() << "x" << w.rect.height() << ", the menu is "
                              << pixels(QPoint(0, local.sizeHint().height())).y() << " tall\n";
            return false;
        }
        local.ensurePolished();
        const QRect r = local.actionGeometry(action);
        const QPoint at =
            menu->rect.topLeft() + pixels(QPoint(r.left() + qMin(40, r.width() / 2), r.center().y()));
        spinUntil(pointerHeld, 2000); // the menu takes the pointer a moment after it maps
        return test::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    static bool shows(const QString& label) {
        return tree_->find([&](const AccessibleNode& n) { return n.name == label; }).has_value();
    }

    // The accessibility bus gives places in Qt's points; the pointer moves in the desktop's pixels.
    static QPoint pixels(const QPoint& points) {
        return test::desktopPixels(points, qGuiApp->devicePixelRatio());
    }
    static bool clickOn(const AccessibleNode& node, int button = 1) {
        const QPoint at = pixels(node.extents.center());
        return test::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
                              QString::number(button)});
    }
    // Clicks the button `label` (by name or tooltip); false when none shows. Only once it stands
    // still: found at the same place twice over, in a window whose place the app tells as the
    // server has it. A window the app is still resizing or moving would take the click elsewhere.
    static bool press(const QString& label) {
        std::optional<AccessibleNode> button;
        const bool still = spinUntil(
            [&] {
                const auto before = button;
                button.reset();
                std::optional<AccessibleNode> window;
                for (const AccessibleNode& n : tree_->shown()) {
                    if (n.depth == 0) window = n;
                    if ((n.name == label || n.description == label) && !n.extents.isEmpty() &&
                        n.role == AccessibleTree::kRolePushButton) {
                        button = n;
                        break;
                    }
                }
                if (!button || !window || !before || before->extents != button->extents) return false;
                const QRect onServer(pixels(window->extents.topLeft()),
                                     window->extents.size() * qGuiApp->devicePixelRatio());
                for (const auto& w : test::appWindows(*x_, x_->root()))
                    if ((w.rect.topLeft() - onServer.topLeft()).manhattanLength() <= 2 &&
                        (w.rect.bottomRight() - onServer.bottomRight()).manhattanLength() <= 2)
                        return true;
                return false;
            },
            5000);
        return still && clickOn(*button);
    }

    // The window manager's windows, bottom to top.
    static std::vector<xcb_window_t> stacking() { return test::stackingOrder(*x_); }
    static std::vector<quint32> cardinals(xcb_window_t window, const char* atom) {
        auto cookie = xcb_get_property(x_->get(), 0, window, x_->atom(atom), XCB_ATOM_CARDINAL, 0, 64);
        x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x_->get(), cookie, nullptr));
        if (!reply) return {};
        const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
        return {values, values + xcb_get_property_value_length(reply.get()) / 4};
    }
    // The window with the frame the window manager drew around it.
    static QRect framed(const FoundWindow& window) {
        const auto e = cardinals(window.id, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
        if (e.size() < 4) return window.rect;
        return window.rect.adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
    }
    static QRect workArea() {
        const auto a = cardinals(x_->root(), "_NET_WORKAREA");
        return a.size() >= 4 ? QRect(int(a[0]), int(a[1]), int(a[2]), int(a[3])) : test::rootRect(*x_);
    }
    static xcb_window_t inputFocus() {
        x11::XcbPtr<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(x_->get(), xcb_get_input_focus(x_->get()), nullptr));
        return reply ? reply->focus : XCB_NONE;
    }

    // Our windows the window manager holds, bottom to top.
    static std::vector<FoundWindow> managed() {
        std::vector<FoundWindow> ours;
        const auto all = test::appWindows(*x_, x_->root());
        for (xcb_window_t id : stacking())
            for (const auto& w : all)
                if (w.id == id) ours.push_back(w);
        return ours;
    }
    // The launcher: our largest window the window manager holds, or the floating preview.
    static std::optional<FoundWindow> launcher(xcb_window_t except = XCB_NONE) {
        std::optional<FoundWindow> found;
        for (const auto& w : managed())
            if (w.id != except && w.rect.width() >= 300 && w.rect.height() >= 70 &&
                (!found || w.rect.width() * w.rect.height() > found->rect.width() * found->rect.height()))
                found = w;
        return found;
    }
    static QSet<xcb_window_t> shownIds() {
        QSet<xcb_window_t> ids;
        for (const auto& w : test::appWindows(*x_, x_->root()))
            ids.insert(w.id);
        return ids;
    }
    static bool isShown(xcb_window_t id) { return shownIds().contains(id); }
    // The launcher as the opener of a sheet: the window of the launcher shown now (it is made anew
    // when it changes mode).
    static std::function<xcb_window_t(xcb_window_t)> theLauncher() {
        return [](xcb_window_t sheet) {
            const auto shown = launcher(sheet);
            return shown ? shown->id : XCB_NONE;
        };
    }
    // As the close button of its title bar asks it.
    static void closeWindow(xcb_window_t window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = x_->atom("_NET_CLOSE_WINDOW");
        event.data.data32[1] = 2; // from a pager or the like: a person's request
        xcb_send_event(x_->get(), 0, x_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        x_->flush();
    }

    // The window `open` brings up, once the window manager holds it and it has the keyboard;
    // checked whole in the work area and above `opener`, and pictured.
    std::optional<FoundWindow> sheet(const std::string& name,
                                     const std::function<xcb_window_t(xcb_window_t)>& opener,
                                     const std::function<bool()>& open) {
        const QSet<xcb_window_t> before = shownIds();
        EXPECT_TRUE(open()) << name << ": nothing to open it with";
        std::optional<FoundWindow> found;
        const bool focused = spinUntil(
            [&] {
                found.reset();
                for (const auto& w : managed())
                    if (!before.contains(w.id)) found = w;
                return found && inputFocus() == found->id;
            },
            10000);
        if (!found) {
            picture(name + " not opened");
            ADD_FAILURE() << name << ": no window opened";
            return std::nullopt;
        }
        EXPECT_TRUE(focused) << name << ": the X keyboard focus is in " << inputFocus()
                             << ", not in the sheet " << found->id;
        spinUntil([&] { return framed(*found) != found->rect; }, 2000);
        for (const auto& w : managed())
            if (w.id == found->id) found = w; // where it settled once framed
        const QRect frame = framed(*found);
        EXPECT_TRUE(workArea().contains(frame))
            << name << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << " not inside the work area " << workArea().width() << "x" << workArea().height();
        const auto order = stacking();
        const auto at = [&](xcb_window_t w) {
            return std::find(order.begin(), order.end(), w) - order.begin();
        };
        const xcb_window_t from = opener(found->id);
        EXPECT_LT(at(from), qsizetype(order.size())) << name << ": its opener is not shown";
        EXPECT_GT(at(found->id), at(from)) << name << " lies beneath the window it was opened from";
        picture(name);
        return found;
    }

    // Clicks a row of the first panel's menu (its gear, "Panel settings"), in panel editing.
    static std::function<bool()> panelMenuRow(const char* row) {
        return [row] {
            static QMenu* local = [] {
                auto* menu = new QMenu; // as the panel's menu lays its rows out; kept for the test program
                PanelTable panel;
                panel.isVisible = true;
                panelmenu::build(*menu, panel, {});
                return menu;
            }();
            return clickMenuRow([] { return press(text("launcher.button.panel_settings")); }, *local,
                                text(row));
        };
    }

    // In panel editing, the link `name` to the test server's `path` added with the first panel's
    // Add web link sheet: its first field, then its address, and Return.
    void addWebLink(const QString& name = "Sheet page", const QString& path = "/page") {
        const auto window =
            sheet("Add web link", theLauncher(), panelMenuRow("launcher.panel.settings.add_web"));
        ASSERT_TRUE(window);
        typeIntoFirstField(name, "Add web link");
        key("Tab");
        type(server_->url(path));
        key("Return");
        EXPECT_TRUE(closes(*window)) << "Return did not add the link";
        // The sheet closes once the store has the link, and no waiting sheet comes (shown while a
        // menu is open, one would close the menu).
        const QString adding = name + QLatin1Char(' ') + text("launcher.add.web.adding");
        EXPECT_TRUE(spinUntil([&] { return shows(name) && !shows(adding); }, 10000))
            << "the link " << name.toStdString() << " did not show, or a waiting sheet came";
    }

    // The keyboard in the sheet's first text field: typed text lands there. What the field holds then.
    QString typeIntoFirstField(const QString& letters, const std::string& name) {
        std::optional<AccessibleNode> field;
        spinUntil(
            [&] {
                field = tree_->find([](const AccessibleNode& n) {
                    return n.has(AccessibleNode::kFocused) &&
                           (n.role == AccessibleTree::kRoleText || n.role == AccessibleTree::kRoleEntry);
                });
                return field.has_value();
            },
            3000);
        if (!field) {
            ADD_FAILURE() << name << ": no text field has the keyboard";
            return {};
        }
        const QString before = tree_->text(*field);
        EXPECT_TRUE(type(letters));
        // Added to what it held, or in place of it when the field opened with its text selected.
        const auto landed = [&] {
            const QString now = tree_->text(*field);
            return now == before + letters || now == letters;
        };
        EXPECT_TRUE(spinUntil(landed, 3000))
            << name << ": typed \"" << letters.toStdString() << "\", the field holds \""
            << tree_->text(*field).toStdString() << "\"";
        return tree_->text(*field);
    }

    static bool closes(const FoundWindow& window) {
        return spinUntil([&] { return !isShown(window.id); }, 5000);
    }

    // The screen as the person sees it: screenshots/app-sheet-<name>-<scale>.png.
    static void picture(const std::string& name) {
        QString file = QString::fromStdString(name).toLower().replace(' ', '-');
        const QString scale = QString::number(qApp->devicePixelRatio(), 'f', 1) + QStringLiteral("x");
        QGuiApplication::primaryScreen()->grabWindow(0).save(test::screenshotDir() + "/app-sheet-" + file +
                                                             "-" + scale + ".png");
    }

    // The shown widgets as the accessibility bus tells them, for the report of a failure.
    static QString dump() {
        QString lines = "accessible widgets shown:\n";
        for (const AccessibleNode& n : tree_->shown())
            lines += QString(n.depth * 2, ' ') + QStringLiteral("role %1 \"%2\" (%3) %4,%5 %6x%7 states %8\n")
                                                     .arg(n.role)
                                                     .arg(n.name, n.description)
                                                     .arg(n.extents.x())
                                                     .arg(n.extents.y())
                                                     .arg(n.extents.width())
                                                     .arg(n.extents.height())
                                                     .arg(n.states, 0, 16);
        return lines;
    }

    inline static x11::XConnection* x_ = nullptr;
    inline static LocalHttpServer* server_ = nullptr;
    inline static test::RunningApp* app_ = nullptr;
    inline static AccessibleTree* tree_ = nullptr;
    inline static QString startup_;
};

// Panel editing: New panel (Return, Escape, keypad Enter), from the first panel's menu Add web link
// (the first field, Return adds it), Remove panel (Return and keypad Enter answer Cancel, Escape
// too), Rename and Panel width (Escape), and New sub-panel (Return).
TEST_F(SheetsInTheApp, PanelSheets) {
    const auto opener = theLauncher();
    ASSERT_TRUE(press(text("launcher.button.edit_panels")));
    ASSERT_TRUE(buttonNamed(text("launcher.add.panel.dialog.title")));

    struct NewPanel {
        const char* answer;
        const char* name;
        bool kept;
    };
    for (const NewPanel& round : {NewPanel{"Return", "qwe", true}, NewPanel{"Escape", "asd", false},
                                  NewPanel{"KP_Enter", "zxc", true}}) {
        SCOPED_TRACE(round.answer);
        const auto window =
            sheet("New panel", opener, [] { return press(text("launcher.add.panel.dialog.title")); });
        ASSERT_TRUE(window);
        typeIntoFirstField(QString::fromLatin1(round.name), "New panel");
        key(round.answer);
        EXPECT_TRUE(closes(*window)) << round.answer << " did not answer New panel";
        if (round.kept) {
            EXPECT_TRUE(spinUntil([&] { return shows(round.name); }, 5000)) << "no panel " << round.name;
        } else {
            test::settleFor(500);
            EXPECT_FALSE(shows(round.name)) << "Escape added the panel";
        }
    }

    // The panel's menu: its gear (tooltip "Panel settings") of the first panel, qwe.
    addWebLink();
    // The panel whose gear is the first: its header holds the gear.
    QString first;
    {
        const auto nodes = tree_->shown();
        const auto gear = std::find_if(nodes.begin(), nodes.end(), [](const AccessibleNode& n) {
            return n.description == text("launcher.button.panel_settings");
        });
        ASSERT_NE(gear, nodes.end());
        for (auto it = gear; it != nodes.begin() && first.isEmpty();)
            if ((--it)->depth < gear->depth) first = it->name;
        ASSERT_FALSE(first.isEmpty());
    }
    for (const char* answer : {"Return", "KP_Enter", "Escape"}) {
        SCOPED_TRACE(answer);
        const auto window =
            sheet("Remove panel", opener, panelMenuRow("launcher.panel.settings.remove_panel"));
        ASSERT_TRUE(window);
        key(answer);
        EXPECT_TRUE(closes(*window));
        test::settleFor(500);
        EXPECT_TRUE(shows(first)) << answer << " removed the panel " << first.toStdString();
    }
    {
        const auto window = sheet("Rename panel", opener, panelMenuRow("launcher.panel.settings.edit_name"));
        ASSERT_TRUE(window);
        const QString typed = typeIntoFirstField("x", "Rename panel");
        key("Escape");
        EXPECT_TRUE(closes(*window)) << "Escape did not cancel Rename panel";
        test::settleFor(500);
        EXPECT_TRUE(shows(first) && !shows(typed)) << "Escape renamed the panel";
    }
    {
        const auto window =
            sheet("Panel width", opener, panelMenuRow("launcher.panel.settings.custom_width"));
        ASSERT_TRUE(window);
        key("Escape");
        EXPECT_TRUE(closes(*window)) << "Escape did not cancel Panel width";
    }
    {
        const auto window =
            sheet("New sub-panel", opener, [] { return press(text("launcher.add.subpanel.dialog.title")); });
        ASSERT_TRUE(window);
        typeIntoFirstField("sub", "New sub-panel");
        key("Return");
        EXPECT_TRUE(closes(*window)) << "Return did not answer New sub-panel";
        EXPECT_TRUE(spinUntil([] { return shows("sub"); }, 5000)) << "no sub-panel";
    }
    ASSERT_TRUE(press(text("launcher.button.edit_panels")));
}

// Space: New Snapshot (the first field, Return saves), from the snapshot's own menu Duplicate
// (Return, keypad Enter), Edit Snapshot (Escape) and Delete (Return answers Cancel, Escape too:
// the snapshot stays).
// Escape does nothing in the Space view, before and after the sheets.
TEST_F(SheetsInTheApp, SnapshotSheets) {
    ASSERT_TRUE(press(text("vantaloop.struct.feature.space.title")));
    ASSERT_TRUE(buttonNamed(text("space.dialog.new")));
    const auto opener = theLauncher();
    const auto escapeKeepsTheSpaceView = [&](const char* when) {
        key("Escape");
        test::settleFor(400);
        EXPECT_TRUE(launcher() && buttonNamed(text("space.dialog.new"), 0)) << "Escape " << when;
    };
    escapeKeepsTheSpaceView("before any sheet closed the Space view");
    {
        const auto window = sheet("New Snapshot", opener, [] { return press(text("space.dialog.new")); });
        ASSERT_TRUE(window);
        typeIntoFirstField("qwe", "New Snapshot");
        key("Return");
        EXPECT_TRUE(closes(*window)) << "Return did not save the snapshot";
        ASSERT_TRUE(spinUntil([] { return shows("qwe"); }, 5000)) << "no snapshot qwe";
    }
    // A row of the snapshot qwe's own menu (a right click on it).
    QMenu tileMenu; // as the snapshot's menu lays its rows out
    for (const char* row : {"space.dialog.update", "space.dialog.duplicate", "-", "quova.info.delete"})
        row == QLatin1String("-") ? tileMenu.addSeparator() : tileMenu.addAction(text(row));
    const auto tileMenuRow = [&tileMenu](const char* row) {
        return [&tileMenu, row] {
            const auto rightClick = [] {
                const auto tile =
                    tree_->find([](const AccessibleNode& n) { return n.name == QLatin1String("qwe"); });
                return tile && clickOn(*tile, 3);
            };
            return clickMenuRow(rightClick, tileMenu, text(row));
        };
    };
    for (const char* answer : {"Return", "KP_Enter"}) {
        SCOPED_TRACE(answer);
        const auto window = sheet("Duplicate snapshot", opener, tileMenuRow("space.dialog.duplicate"));
        ASSERT_TRUE(window);
        const QString copy = typeIntoFirstField(QStringLiteral("s"), "Duplicate snapshot");
        key(answer);
        EXPECT_TRUE(closes(*window)) << answer << " did not answer Duplicate snapshot";
        EXPECT_TRUE(spinUntil([&] { return shows(copy); }, 5000)) << "no copy " << copy.toStdString();
    }
    {
        const auto window = sheet("Edit Snapshot", opener, tileMenuRow("space.dialog.update"));
        ASSERT_TRUE(window);
        const QString typed = typeIntoFirstField("x", "Edit Snapshot");
        key("Escape");
        EXPECT_TRUE(closes(*window)) << "Escape did not cancel Edit Snapshot";
        test::settleFor(500);
        EXPECT_TRUE(shows("qwe") && !shows(typed)) << "Escape renamed the snapshot";
    }
    for (const char* answer : {"Return", "Escape"}) {
        SCOPED_TRACE(answer);
        const auto window = sheet("Delete snapshot", opener, tileMenuRow("quova.info.delete"));
        ASSERT_TRUE(window);
        key(answer);
        EXPECT_TRUE(closes(*window));
        test::settleFor(500);
        EXPECT_TRUE(shows("qwe")) << answer << " deleted the snapshot";
    }
    escapeKeepsTheSpaceView("after the sheets closed the Space view");
    ASSERT_TRUE(press(text("vantaloop.struct.feature.launcher.title"))); // back to the panels
}

// The tray menu's Launcher row opens the launcher's settings with the preview launcher beside
// them, the settings above it. Then a browser window (a web link added with its sheet, clicked in
// the launcher): its more menu's Clear all website data asks first; Return and keypad Enter answer
// Cancel, Escape too: the page's cookie is still sent when it is reloaded. Last, Confirm with the
// pointer clears it, so the check would have seen a clearing.
TEST_F(SheetsInTheApp, TraySettingsAndBrowserAlert) {
    // The link the browser window shows, unless an earlier test of this run added it.
    if (!tree_->find([](const AccessibleNode& n) { return n.name == "Sheet page"; })) {
        ASSERT_TRUE(press(text("launcher.button.edit_panels")));
        addWebLink();
        ASSERT_TRUE(press(text("launcher.button.edit_panels")));
    }
    // Hidden, so the launcher does not cover the tray.
    ASSERT_TRUE(
        spinUntil([] { return buttonNamed(text("launcher.button.edit_panels"), 0).has_value(); }, 3000));
    key("Escape");
    ASSERT_TRUE(spinUntil([] { return !launcher().has_value(); }, 5000))
        << "Escape did not hide the launcher";
    std::optional<FoundWindow> icon;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const auto& w : test::appWindows(*x_, x_->root()))
                if (w.parent != x_->root() && w.rect.width() <= 64 && w.rect.height() <= 64 &&
                    !w.rect.isEmpty())
                    icon = w;
            return icon.has_value();
        },
        5000))
        << "no tray icon";
    // The tray menu laid out here gives each row's place, as the tray test does.
    StatusBarView layout([] { return StatusMenuState{}; }, nullptr);
    layout.trayIcon()->hide();
    const auto rightClickIcon = [&] {
        return test::xdotool({"mousemove", QString::number(icon->rect.center().x()),
                              QString::number(icon->rect.center().y()), "click", "3"});
    };
    {
        const QSet<xcb_window_t> before = shownIds();
        ASSERT_TRUE(
            clickMenuRow(rightClickIcon, *layout.menu(), text("vantaloop.struct.feature.launcher.title")));
        std::optional<FoundWindow> settings, preview;
        const QString settingsTitle =
            text("vantaloop.struct.feature.launcher.title") + QStringLiteral(" - " VL_TEST_APP_NAME);
        ASSERT_TRUE(spinUntil(
            [&] {
                settings.reset();
                // Known by its title: on a slow machine the preview may map first.
                for (const auto& w : managed())
                    if (!before.contains(w.id) && test::windowName(*x_, w.id) == settingsTitle) settings = w;
                preview = settings ? launcher(settings->id) : std::nullopt;
                return settings && preview;
            },
            10000))
            << "no settings window with the preview launcher beside it";
        // The preview fades in and is placed beside the settings, which stay above it. The preview
        // shown now: the launcher's window is made anew when it changes mode.
        const auto settingsAbove = [&] {
            preview = launcher(settings->id);
            const auto order = stacking();
            const auto at = [&](xcb_window_t w) {
                return std::find(order.begin(), order.end(), w) - order.begin();
            };
            return preview && at(settings->id) > at(preview->id);
        };
        const auto ours = [] {
            std::string list = "; ours, bottom to top:";
            for (const auto& w : managed())
                list += " " + std::to_string(w.id) + " " + std::to_string(w.rect.width()) + "x" +
                        std::to_string(w.rect.height());
            return list;
        };
        EXPECT_TRUE(spinUntil(settingsAbove, 5000))
            << "the preview launcher covers the settings " << settings->id << ours();
        for (const auto& w : managed())
            if (w.id == settings->id) settings = w;
        EXPECT_TRUE(workArea().contains(framed(*settings)));
        picture("launcher settings");
        EXPECT_TRUE(settingsAbove()) << "the preview launcher came above the settings later" << ours();
        closeWindow(settings->id);
        ASSERT_TRUE(spinUntil([&] { return !isShown(settings->id); }, 5000));
    }

    // The launcher again from the tray menu's first row; a click on the link opens it.
    spinUntil([] { return !launcher().has_value(); }, 3000);
    ASSERT_TRUE(clickMenuRow(rightClickIcon, *layout.menu(), layout.menu()->actions().constFirst()));
    ASSERT_TRUE(spinUntil([] { return launcher().has_value(); }, 10000));
    std::optional<AccessibleNode> link;
    ASSERT_TRUE(spinUntil(
        [&] {
            return (link = tree_->find([](const AccessibleNode& n) { return n.name == "Sheet page"; }))
                .has_value();
        },
        5000));
    // The page engine's own loads of the page: the link's icon fetch, which may come at any time
    // after the link was added, asks for it too, but not as a document to show.
    const auto pageLoads = [] {
        QList<QByteArray> loads = server_->allHeaders("/page");
        loads.removeIf(
            [](const QByteArray& headers) { return !headers.contains("Sec-Fetch-Dest: document"); });
        return loads;
    };
    ASSERT_TRUE(clickOn(*link));
    ASSERT_TRUE(spinUntil(
        [&] { return !pageLoads().isEmpty() && buttonNamed(text("launcher.browser.mobilemode.tooltip"), 0); },
        60000)) // the page engine's first start, on a fresh slow machine many seconds
        << "no browser window with its page";
    // The browser window: the largest of ours (the launcher hid), made anew once the page came in.
    const auto browser = [](xcb_window_t except) {
        const auto shown = launcher(except);
        return shown ? shown->id : XCB_NONE;
    };
    picture("browser window");
    // The more button: the toolbar's last, after the mobile-mode switch.
    const auto moreButton = [] {
        const auto nodes = tree_->shown();
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
            if (nodes[i].description == text("launcher.browser.mobilemode.tooltip"))
                for (std::size_t j = i + 1; j < nodes.size(); ++j)
                    if (nodes[j].depth == nodes[i].depth) return std::optional<AccessibleNode>(nodes[j]);
        return std::optional<AccessibleNode>();
    };
    // The more menu is a popup, which Qt leaves off the accessibility bus: its last row, Clear all
    // website data, lies above the menu's bottom margin (12 points).
    const auto clearAll = [&] {
        const auto more = moreButton();
        const QSet<xcb_window_t> before = shownIds();
        if (!more || !clickOn(*more)) return false;
        std::optional<FoundWindow> menu;
        spinUntil(
            [&] {
                for (const auto& w : test::appWindows(*x_, x_->root()))
                    if (!before.contains(w.id) && w.rect.width() == pixels(QPoint(240, 0)).x()) menu = w;
                return menu.has_value();
            },
            10000);
        if (!menu) return false;
        spinUntil(pointerHeld, 2000); // the popup takes the pointer a moment after it maps
        const QPoint at(menu->rect.center().x(), menu->rect.bottom() - pixels(QPoint(0, 20)).y());
        return test::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    };
    // The toolbar's reload button, before the pin (the first with a tooltip) past the gap.
    const auto reload = [] {
        const auto nodes = tree_->shown();
        for (std::size_t i = 1; i < nodes.size(); ++i)
            if (nodes[i].description == text("launcher.browser.pin.tooltip"))
                for (std::size_t j = i; j-- > 0;)
                    if (nodes[j].depth == nodes[i].depth) return clickOn(nodes[j]);
        return false;
    };
    // Reloaded, the page asks with the cookie it was given (`kept`) or without it.
    const auto reloadedWithCookie = [&](bool kept) {
        const qsizetype loads = pageLoads().size();
        if (!reload()) return ::testing::AssertionFailure() << "no reload button";
        if (!spinUntil([&] { return pageLoads().size() > loads; }, 10000))
            return ::testing::AssertionFailure() << "the page was not reloaded";
        const QByteArray headers = pageLoads().constLast();
        if (headers.contains("kept=1") == kept) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "load " << pageLoads().size() << " of the page asked with the headers "
               << headers.toStdString();
    };
    ASSERT_TRUE(reloadedWithCookie(true)) << "the page's cookie did not come back";
    for (const char* answer : {"Return", "KP_Enter", "Escape"}) {
        SCOPED_TRACE(answer);
        const auto window = sheet("Clear all website data", browser, clearAll);
        ASSERT_TRUE(window);
        key(answer);
        EXPECT_TRUE(closes(*window));
        EXPECT_TRUE(reloadedWithCookie(true)) << answer << " cleared the website data";
    }
    // Confirm with the pointer clears: the cookie is gone, as the checks above would have seen.
    const auto window = sheet("Clear all website data", browser, clearAll);
    ASSERT_TRUE(window);
    const auto clear = buttonNamed(text("launcher.browser.clear_all_data.confirm"));
    ASSERT_TRUE(clear);
    ASSERT_TRUE(clickOn(*clear));
    EXPECT_TRUE(closes(*window));
    // Clearing runs on the page engine and may reload the page itself meanwhile.
    EXPECT_TRUE(spinUntil([&] { return reloadedWithCookie(false); }, 10000)) << "Confirm did not clear";
}

// The app started again on the same home as the last: its tree on the accessibility bus anew.
class WebLinkAcrossRestart : public SheetsInTheApp {
protected:
    // SIGKILL, as a crash or a power-off of the session ends the app: nothing of its own runs.
    static void killApp() {
        ::kill(pid_t(app_->processId()), SIGKILL);
        ASSERT_TRUE(spinUntil([] { return !app_->running(); }, 10000)) << "SIGKILL did not end the app";
    }
    static bool startAgain() {
        delete tree_;
        tree_ = nullptr;
        if (!app_->start()) return false;
        tree_ = new AccessibleTree(app_->processId());
        return tree_->valid();
    }
    // The stored icon of the web link at `url`: nullopt without such a link, an empty array when
    // it has none (the launcher shows the generic one).
    static std::optional<QByteArray> storedIcon(const QString& url) {
        const QString file = app_->home() + "/data/" VL_TEST_BUNDLE_ID "/" VL_TEST_APP_NAME ".db";
        sqlite3* db = nullptr;
        const int opened = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> owned(db, sqlite3_close);
        sqlite3_stmt* raw = nullptr;
        if (opened != SQLITE_OK ||
            sqlite3_prepare_v2(db,
                               "SELECT i.icon FROM links l LEFT JOIN link_icons i ON i.link_id = l.id "
                               "WHERE l.path = ?1",
                               -1, &raw, nullptr) != SQLITE_OK)
            return std::nullopt;
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
        const QByteArray path = url.toUtf8();
        sqlite3_bind_text(raw, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(raw) != SQLITE_ROW) return std::nullopt;
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(raw, 0)),
                          sqlite3_column_bytes(raw, 0));
    }
};

// A web link confirmed with the Add web link sheet while its page, the source of its icon, never
// answers: SIGTERM during that fetch ends the app within its own deadline with code 0, and the app
// started again on the same home shows the link, without an icon (the generic one). The link used
// to be written only once the fetch answered, so the quit lost it.
TEST_F(WebLinkAcrossRestart, ConfirmedDuringItsIconsFetchItIsThereAfterSigtermAndAStartAgain) {
    const QString url = server_->url("/hang");
    server_->answer("/hang", {200, {}, true});
    server_->answer("/favicon.ico", {200, {}, true}); // where the fetch would turn next
    ASSERT_TRUE(press(text("launcher.button.edit_panels")));
    addWebLink("Hang page", "/hang");
    ASSERT_TRUE(spinUntil([&] { return server_->requests("/hang") > 0; }, 10000))
        << "the app did not ask the page for its icon";
    // The app bounds its end at 5 s after the signal, even with a fetch that hangs.
    ASSERT_TRUE(app_->stop(10000)) << "SIGTERM during the fetch: "
                                   << (app_->running() ? "still running" : "ended with another code");
    const auto icon = storedIcon(url);
    ASSERT_TRUE(icon.has_value()) << "the link is not in the store";
    EXPECT_TRUE(icon->isEmpty()) << "an icon was stored for a page that never answered";

    ASSERT_TRUE(startAgain()) << "the app did not start again";
    ASSERT_TRUE(app_->launchAgain()) << "a second launch did not reach the running app";
    EXPECT_TRUE(spinUntil([] { return shows("Hang page"); }, 10000)) << "no link Hang page after the start";
    picture("web link after a restart");
}

// Add web link answered with Return, and SIGKILL the moment its sheet has closed: the app started
// again on the same home shows the link. The sheet used to close half a second before the link
// was written, so a kill then lost it.
TEST_F(WebLinkAcrossRestart, ConfirmedTheMomentBeforeASigkillItIsThereAfterAStartAgain) {
    const QString url = server_->url("/killed");
    server_->answer("/killed", {200, "<html><title>Killed</title><body>page</body></html>", false});
    ASSERT_TRUE(press(text("launcher.button.edit_panels")));
    const auto window = sheet("Add web link", theLauncher(), panelMenuRow("launcher.panel.settings.add_web"));
    ASSERT_TRUE(window);
    typeIntoFirstField("Killed page", "Add web link");
    key("Tab");
    type(url);
    key("Return");
    ASSERT_TRUE(closes(*window)) << "Return did not add the link";
    killApp();
    EXPECT_TRUE(storedIcon(url).has_value()) << "the link the sheet confirmed is not in the store";

    ASSERT_TRUE(startAgain()) << "the app did not start again";
    ASSERT_TRUE(app_->launchAgain()) << "a second launch did not reach the running app";
    EXPECT_TRUE(spinUntil([] { return shows("Killed page"); }, 10000))
        << "no link Killed page after the start";
}

// A web link's address changed in its settings sheet and confirmed with Return while the new
// page, the source of its icon, never answers: the sheet closes at once, and SIGTERM during the
// fetch keeps the new address, which the app started again shows; the old address is gone.
TEST_F(WebLinkAcrossRestart, AnAddressEditedDuringItsIconsFetchIsKeptAcrossSigtermAndAStartAgain) {
    const QString oldUrl = server_->url("/before");
    const QString newUrl = server_->url("/after");
    server_->answer("/before", {200, "<html><title>Before</title><body>page</body></html>", false});
    server_->answer("/after", {200, {}, true});
    server_->answer("/favicon.ico", {200, {}, true});
    ASSERT_TRUE(press(text("launcher.button.edit_panels")));
    addWebLink("Moving page", "/before");
    ASSERT_TRUE(press(text("launcher.button.edit_panels")));
    ASSERT_TRUE(
        spinUntil([] { return buttonNamed(text("launcher.button.edit_panels"), 0).has_value(); }, 3000));

    // The tile's own menu (a right click on it), laid out here as a panel's tile lays it out.
    LinkData web;
    web.linkType = LinkType::web;
    web.isVisible = true;
    QMenu tileMenu;
    for (const LinkMenuEntry& entry : linkMenuEntries(web, false, true))
        entry.action == LinkMenuEntry::Action::separator ? tileMenu.addSeparator()
                                                         : tileMenu.addAction(localized(entry.key));
    const auto settingsRow = [&tileMenu] {
        const auto rightClick = [] {
            const auto tile =
                tree_->find([](const AccessibleNode& n) { return n.name == QLatin1String("Moving page"); });
            return tile && clickOn(*tile, 3);
        };
        return clickMenuRow(rightClick, tileMenu, text("launcher.link.context.settings"));
    };
    const auto window = sheet("Web link settings", theLauncher(), settingsRow);
    ASSERT_TRUE(window);
    key("Tab"); // from the title to the address
    key("ctrl+a");
    type(newUrl);
    key("Return");
    ASSERT_TRUE(closes(*window)) << "Return did not close the settings";
    ASSERT_TRUE(spinUntil([&] { return server_->requests("/after") > 0; }, 10000))
        << "the app did not ask the new page for its icon";
    EXPECT_FALSE(shows("Moving page " + text("launcher.add.web.updating")))
        << "a waiting sheet is up while the icon is fetched";
    ASSERT_TRUE(app_->stop(10000)) << "SIGTERM during the fetch: "
                                   << (app_->running() ? "still running" : "ended with another code");
    EXPECT_TRUE(storedIcon(newUrl).has_value()) << "the edited address is not in the store";
    EXPECT_FALSE(storedIcon(oldUrl).has_value()) << "the store still holds the old address";

    ASSERT_TRUE(startAgain()) << "the app did not start again";
    ASSERT_TRUE(app_->launchAgain()) << "a second launch did not reach the running app";
    EXPECT_TRUE(spinUntil([] { return shows("Moving page"); }, 10000))
        << "no link Moving page after the start";
}

} // namespace
