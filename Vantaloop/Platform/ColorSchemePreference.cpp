/*
 * Keeps the process-wide colour scheme source in a slot that starts empty.
 */
#include "Platform/ColorSchemePreference.h"

namespace vl {

namespace {
std::shared_ptr<ColorSchemePreference>& sharedColorSchemeSlot() {
    static std::shared_ptr<ColorSchemePreference> source;
    return source;
}
} // namespace

// The slot has no lock, and the returned pointer does not own the source.
ColorSchemePreference* ColorSchemePreference::shared() {
    return sharedColorSchemeSlot().get();
}

void ColorSchemePreference::setShared(std::shared_ptr<ColorSchemePreference> source) {
    sharedColorSchemeSlot() = std::move(source);
}

} // namespace vl
