#include "App/Controller/AppRuntime.h"

#include "Platform/CapabilityProbe.h"
#include "Platform/Sim/SimDesktopBundle.h"
#include "Platform/WindowSystem.h"

#include <gtest/gtest.h>

using namespace vl;

// The runtime takes the whole desktop as one bundle and every part of the app then talks
// to that desktop: here the simulated one, as the real one in the app.
TEST(AppRuntimeDesktop, OneBundleReachesEveryPartAndIsHandedBackAtTheEnd) {
    sim::SimDesktopBundle bundle;
    bundle.capabilities->set(Capabilities{true, false, true, true});
    {
        AppRuntime runtime;
        runtime.useDesktop(bundle.desktop());
        EXPECT_EQ(WindowSystem::shared(), bundle.windows);
        EXPECT_EQ(CapabilityProbe::shared().probe().missing(), QStringList{"xinput22"});
    }
    // The runtime hands the desktop back when it goes.
    EXPECT_NE(WindowSystem::shared(), bundle.windows);
}
