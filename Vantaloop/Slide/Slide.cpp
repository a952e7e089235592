#include "Slide/Slide.h"

#include "Base/SettingsStore.h"

namespace vl {

Slide::Slide()
    : FeatureSwitch({"slide",
                     true,
                     "SlideConfigChanged",
                     [] { SettingsStore::shared().setIfMissing("slide", true); },
                     {},
                     {}}) {}

Slide& Slide::shared() {
    static Slide instance;
    return instance;
}

bool Slide::isEnabled() {
    return SettingsStore::shared().boolOr("slide", true);
}

} // namespace vl
