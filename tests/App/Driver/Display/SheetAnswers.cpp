#include "SheetAnswers.h"

#include "Base/Localization.h"
#include "support/XTestInput.h"

#include <algorithm>

namespace vl::driver {

namespace {
constexpr uint8_t kReturn = 36, kEscape = 9;
} // namespace

std::optional<OurWindow> SheetAnswers::sheetWithKeyboard() {
    x11::XcbPtr<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(x_.get(), xcb_get_input_focus(x_.get()), nullptr));
    if (!focus) return std::nullopt;
    // Raised for a window of ours that shows: Qt makes every window transient for its unmapped
    // group leader, which is no sheet's opener.
    const auto ours = probe_.windows();
    const auto shown = [&](uint32_t id) {
        return std::any_of(ours.begin(), ours.end(), [id](const OurWindow& w) { return w.id == id; });
    };
    // And by the same client as its opener: a page's source or developer tools, which the page host
    // shows over a browser window, are windows of their own, not sheets that Escape answers.
    const uint32_t client = ~xcb_get_setup(x_.get())->resource_id_mask;
    const auto sameClient = [&](const OurWindow& w) { return (w.id & client) == (w.transientFor & client); };
    for (const OurWindow& w : ours)
        if (!w.popup && w.takesInput && w.id == focus->focus && shown(w.transientFor) && sameClient(w))
            return w;
    return std::nullopt;
}

QStringList SheetAnswers::answer(int step) {
    const auto sheet = sheetWithKeyboard();
    if (!sheet) return {};
    const bool escape = step % 2 == 0;
    player_.pressKey(escape ? kEscape : kReturn);
    if (!escape) return {};
    const auto gone = [&] {
        for (const OurWindow& w : probe_.windows())
            if (w.id == sheet->id) return false;
        return true;
    };
    if (test::spinUntil(gone, 3000)) return {};
    if (test::windowName(x_, sheet->id) == localized(QStringLiteral("quova.shortcut.dialog.title")))
        return {};
    return {QStringLiteral("Escape left the sheet 0x%1 (\"%2\") open")
                .arg(sheet->id, 0, 16)
                .arg(test::windowName(x_, sheet->id))};
}

} // namespace vl::driver
