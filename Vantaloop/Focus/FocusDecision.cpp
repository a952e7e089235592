/*
 * Decides what the focus overlay does from the front window, the window order and the state left
 * by earlier calls. The state remembers the window the overlay was last shown for and the last
 * order recorded. A new standard front window gives show, a move or reorder under the same one
 * gives follow, and having no front window any more gives hide.
 */
#include "Focus/FocusDecision.h"

namespace vl {

namespace {
std::vector<WindowNumber> numbersOf(const std::vector<WindowData>& list) {
    std::vector<WindowNumber> numbers;
    numbers.reserve(list.size());
    for (const auto& w : list)
        numbers.push_back(w.wid);
    return numbers;
}
} // namespace

FocusAction decideFocus(FocusDecisionState& state, const std::optional<WindowData>& front,
                        const std::vector<WindowData>& frontToBack, std::optional<bool> frontStandard,
                        bool frontExcluded) {
    if (!front) {
        if (!state.lastAboveWindow) return FocusAction::none;
        state.lastAboveWindow.reset();
        state.lastWids.reset();
        return FocusAction::hide;
    }
    if (frontExcluded) {
        state.lastAboveWindow.reset();
        state.lastWids.reset();
        return FocusAction::hide;
    }
    const auto numbers = numbersOf(frontToBack);
    if (state.lastAboveWindow) {
        if (front->wid == state.lastAboveWindow->wid) {
            const bool moved = front->bounds != state.lastAboveWindow->bounds;
            const bool reordered = state.lastWids && *state.lastWids != numbers;
            state.lastWids = numbers;
            if (moved) state.lastAboveWindow = *front;
            return moved || reordered ? FocusAction::follow : FocusAction::none;
        }
        // A new front number with an unchanged order is ignored until the list catches up: after
        // [5, 8], front 8 waits for a list such as [8, 5].
        if (!state.lastWids || *state.lastWids == numbers) return FocusAction::none;
        // The front window changed.
        if (!frontStandard) return FocusAction::none; // unreadable: asked again next time
        if (!*frontStandard || state.paused) {
            // Dialogs and panels leave the overlay behind the earlier window.
            state.lastWids = numbers;
            return FocusAction::none;
        }
        state.lastAboveWindow = *front;
        state.lastWids = numbers;
        return FocusAction::show;
    }
    // An unreadable answer counts as not standard here; nothing is recorded, so the next call
    // tries again.
    if (state.paused || !frontStandard.value_or(false)) return FocusAction::none;
    state.lastAboveWindow = *front;
    state.lastWids = numbers;
    return FocusAction::show;
}

} // namespace vl
