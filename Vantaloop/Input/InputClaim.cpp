/*
 * Turns a claim on a key combination or the right button into a movable object that gives it back
 * once. The factories ask the source for the claim; the destructor, reset() and move assignment
 * all release it by the same path. The source is held weakly, so a claim may outlive it and then
 * has nothing to release.
 */
#include "Input/InputClaim.h"

#include "Base/Debug.h"
#include "Input/Keyboard.h"

#include <set>
#include <utility>

namespace vl {

namespace {

// Said once a run for each combination: claims come again on every settings change.
void logHeldByAnotherProgram(KeyCombination combination) {
    static std::set<KeyCombination> logged;
    if (!logged.insert(combination).second) return;
    Debug::log("Shortcut " + Keyboard::shortcutText(combination.keyCode, combination.modifiers) +
               " is held by another program; it cannot be kept from it");
}

} // namespace

InputClaim InputClaim::key(std::shared_ptr<InputSource> source, KeyCombination combination) {
    InputClaim claim;
    if (!source) return claim;
    // Masked before claiming and storing, so that the later release names exactly the combination
    // that was claimed.
    combination.modifiers &= EventFlags::ShortcutModifiers;
    claim.availableAtClaim_ = source->claimKey(combination);
    if (!claim.availableAtClaim_) logHeldByAnotherProgram(combination);
    claim.source_ = source;
    claim.key_ = combination;
    // Held even if the source reported it as not available: it is still released later, and
    // isAvailable() can ask again.
    claim.held_ = true;
    return claim;
}

InputClaim InputClaim::rightButton(std::shared_ptr<InputSource> source) {
    InputClaim claim;
    if (!source) return claim;
    claim.availableAtClaim_ = source->claimRightButton();
    claim.source_ = source;
    claim.held_ = true;
    return claim;
}

InputClaim& InputClaim::operator=(InputClaim&& other) noexcept {
    if (this != &other) {
        // The old claim goes first, because reset() needs the source and key that are overwritten
        // next.
        reset();
        source_ = std::move(other.source_);
        key_ = other.key_;
        held_ = std::exchange(other.held_, false);
        availableAtClaim_ = other.availableAtClaim_;
    }
    return *this;
}

InputClaim::~InputClaim() {
    reset();
}

bool InputClaim::isAvailable() const {
    if (!held_) return false;
    const auto source = source_.lock();
    if (!source) return false;
    return key_ ? source->isKeyAvailable(*key_) : source->isRightButtonAvailable();
}

void InputClaim::reset() {
    if (!std::exchange(held_, false)) return;
    if (const auto source = source_.lock()) {
        if (key_)
            source->releaseKey(*key_);
        else
            source->releaseRightButton();
    }
}

} // namespace vl
