// The page area on the real X server. The test stands in for the page host with a second X
// client of its own: it makes a window inside the area's slot that selects no keys (as the host
// does with its page's view) and reads what arrives there, while xdotool, run as its own
// program, clicks and types as a person would.
#include "Browser/PageArea.h"
#include "Platform/X11/X11EmbeddedClient.h"
#include "Platform/X11/XConnection.h"
#include "support/Display.h"
#include "support/Wait.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <xcb/xcb.h>

namespace vl {
namespace {

using test::waitUntil;

// The page host's side: its page window inside our slot, on a connection of its own.
class HostStandIn {
public:
    HostStandIn() { std::tie(connection_, screen_) = x11::XConnection::connectBare(); }
    ~HostStandIn() {
        if (connection_) xcb_disconnect(connection_);
    }
    bool connected() const { return connection_ && screen_; }

    // Its window as a child of the slot, mapped: it selects presses (to report them, as the host
    // reports a press in the page) and no keys.
    xcb_window_t embedInto(WindowNumber slot, QSize pixels) {
        window_ = xcb_generate_id(connection_);
        const std::uint32_t mask = XCB_EVENT_MASK_BUTTON_PRESS;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, slot, 0, 0,
                          std::uint16_t(pixels.width()), std::uint16_t(pixels.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_map_window(connection_, window_);
        static constexpr char name[] = "_XEMBED";
        x11::XcbPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr));
        xembed_ = atom ? atom->atom
                       : xcb_atom_t(XCB_ATOM_NONE); // a round trip: the window is there for the app now
        return window_;
    }

    // The key code of the key whose first symbol is `keysym`; 0 when no key has it.
    std::uint32_t keyCodeOf(std::uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        x11::XcbPtr<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, std::uint8_t(count)),
            nullptr));
        if (!map) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int i = 0; i < count; ++i)
            if (syms[i * map->keysyms_per_keycode] == keysym) return std::uint32_t(setup->min_keycode + i);
        return 0;
    }

    // What reached its window so far, read from its own connection: "embedded in <window>",
    // "window activate", "focus in <detail>", "focus out", "key press <code> state <state>".
    const QStringList& heard() {
        while (auto* raw = xcb_poll_for_event(connection_)) {
            x11::XcbPtr<xcb_generic_event_t> event(raw);
            note(*event);
        }
        return heard_;
    }
    int presses() {
        heard();
        return presses_;
    }

private:
    void note(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (message.type != xembed_ || message.window != window_) return;
            const std::uint32_t* data = message.data.data32;
            switch (data[1]) {
            case 0:
                heard_ << QStringLiteral("embedded in %1").arg(data[3]);
                break;
            case 1:
                heard_ << QStringLiteral("window activate");
                break;
            case 2:
                heard_ << QStringLiteral("window deactivate");
                break;
            case 4:
                heard_ << QStringLiteral("focus in %1").arg(data[2]);
                break;
            case 5:
                heard_ << QStringLiteral("focus out");
                break;
            default:
                heard_ << QStringLiteral("xembed %1").arg(data[1]);
                break;
            }
            return;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
            heard_ << QStringLiteral("key %1 %2 state %3")
                          .arg((event.response_type & 0x7f) == XCB_KEY_PRESS ? "press" : "release")
                          .arg(key.detail)
                          .arg(key.state);
            return;
        }
        case XCB_BUTTON_PRESS:
            ++presses_;
            return;
        default:
            return;
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t xembed_ = XCB_ATOM_NONE;
    QStringList heard_;
    int presses_ = 0;
};

// One line per event, readable in a failure.
std::string lines(const QStringList& heard) {
    return heard.join(QStringLiteral(", ")).toStdString();
}
std::string keyLines(const QStringList& heard) {
    return lines(heard.filter(QRegularExpression(QStringLiteral("^key "))));
}

TEST(PageAreaDesktop, KeysReachThePageOnlyWhileItHasTheKeyboardWhereverThePointerIs) {
    VL_REQUIRE_DISPLAY();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "the toolkit is not on X";
    auto embedding = x11::X11EmbeddedClient::open();
    ASSERT_NE(embedding, nullptr);
    HostStandIn host;
    ASSERT_TRUE(host.connected());

    QWidget window;
    window.setWindowTitle(QStringLiteral("Page area"));
    auto* field = new QLineEdit(&window);
    auto* area = new PageArea(embedding, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(area, 1);
    window.resize(420, 320);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }, 10000));
    area->setFocus();

    // The host plugs its window into the slot and reports it; the app adopts it.
    const WindowNumber slot = area->slotWindow();
    QGuiApplication::sync(); // the slot is at the server before another client uses it
    const xcb_window_t page = host.embedInto(slot, area->size() * area->devicePixelRatioF());
    // A press in the page reaches the host, which tells the app; the app gives the page the keyboard.
    int pressesSeen = 0;
    QTimer pressReports;
    QObject::connect(&pressReports, &QTimer::timeout, [&] {
        if (host.presses() > pressesSeen) {
            pressesSeen = host.presses();
            area->pagePressed();
        }
    });
    pressReports.start(5);
    area->setClient(page);
    const QStringList told{QStringLiteral("embedded in %1").arg(slot), "window activate", "focus in 0"};
    ASSERT_TRUE(waitUntil([&] { return host.heard().size() >= 3; }));
    EXPECT_EQ(lines(host.heard()), lines(told));

    // Shift+a, then Tab, typed while the page has the keyboard arrive there with their key codes
    // and state; Tab stays with the page, which moves between its own fields with it.
    const std::uint32_t a = host.keyCodeOf('a'), shift = host.keyCodeOf(0xffe1 /* Shift_L */),
                        tab = host.keyCodeOf(0xff09 /* Tab */);
    ASSERT_TRUE(a && shift && tab);
    ASSERT_TRUE(test::xdotool({"key", "shift+a", "Tab"}));
    // xdotool lets go of the keys in the order it pressed them.
    const QStringList typed{QStringLiteral("key press %1 state 0").arg(shift),
                            QStringLiteral("key press %1 state 1").arg(a),
                            QStringLiteral("key release %1 state 1").arg(shift),
                            QStringLiteral("key release %1 state 0").arg(a),
                            QStringLiteral("key press %1 state 0").arg(tab),
                            QStringLiteral("key release %1 state 0").arg(tab)};
    EXPECT_TRUE(waitUntil([&] { return host.heard().filter(QStringLiteral("key ")).size() >= typed.size(); }))
        << lines(host.heard());
    EXPECT_EQ(keyLines(host.heard()), lines(typed));
    EXPECT_TRUE(area->hasFocus());
    EXPECT_TRUE(field->text().isEmpty());

    // A click into the field takes the keyboard from the page; a click into the page gives it back.
    ASSERT_TRUE(test::clickAt(test::onScreen(field, field->rect())));
    ASSERT_TRUE(waitUntil([&] {
        return field->hasFocus() && host.heard().size() == told.size() + typed.size() + 1;
    })) << lines(host.heard());
    EXPECT_EQ(host.heard().last(), QStringLiteral("focus out"));
    ASSERT_TRUE(test::clickAt(test::onScreen(area, area->rect())));
    ASSERT_TRUE(waitUntil([&] {
        return area->hasFocus() && host.heard().size() == told.size() + typed.size() + 2;
    })) << lines(host.heard());
    EXPECT_EQ(host.heard().last(), QStringLiteral("focus in 0"));
    EXPECT_EQ(pressesSeen, 1);

    // Back in the field, the pointer resting over the page: typing goes to the field, as the
    // page's window takes no keys from the server.
    ASSERT_TRUE(test::clickAt(test::onScreen(field, field->rect())));
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    const QPoint over = test::onScreen(area, area->rect());
    ASSERT_TRUE(test::xdotool({"mousemove", "--sync", QString::number(over.x()), QString::number(over.y())}));
    ASSERT_TRUE(test::xdotool({"type", "xyz"}));
    EXPECT_TRUE(waitUntil([&] { return field->text() == QStringLiteral("xyz"); }))
        << field->text().toStdString();
    EXPECT_EQ(keyLines(host.heard()), lines(typed)) << "no key of the field's reached the page";
    EXPECT_EQ(host.heard().last(), QStringLiteral("focus out"));
}

} // namespace
} // namespace vl
