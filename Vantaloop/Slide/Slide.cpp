#include "Slide/Slide.h"

#include "Platform/SettingsStore.h"

namespace vl {

Slide::Slide()
    : switch_({"slide", true, "SlideConfigChanged",
               [] {
                   SettingsStore::shared().setIfMissing("slide", true);
               },
               {}, {}}) {}

Slide& Slide::shared() {
    static Slide instance;
    return instance;
}

bool Slide::isEnabled() { return SettingsStore::shared().boolOr("slide", true); }

bool Slide::stopWhenDisabled() {
    if (isEnabled() || !switch_.isRunning()) return false;
    switch_.stopIfRunning();
    return true;
}

} // namespace vl
