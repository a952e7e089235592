#include "Platform/ColorSchemePreference.h"

namespace vl {

namespace {
std::shared_ptr<ColorSchemePreference>& slot() {
    static std::shared_ptr<ColorSchemePreference> source;
    return source;
}
} // namespace

ColorSchemePreference* ColorSchemePreference::shared() {
    return slot().get();
}

void ColorSchemePreference::setShared(std::shared_ptr<ColorSchemePreference> source) {
    slot() = std::move(source);
}

} // namespace vl
