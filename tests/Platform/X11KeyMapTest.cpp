/*
 * Checks the lookup between evdev key codes and virtual key codes in both directions, and the
 * event flags of several modifier keys. One test walks the whole key list for a round trip, the
 * other pins known pairs and codes that have no partner.
 */
#include "Platform/X11/X11KeyMap.h"
#include "Input/Keyboard.h"
#include "Platform/InputEvent.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::x11;

TEST(X11KeyMap, EveryNamedKeyHasAPositionThatMapsBack) {
    for (const auto& key : Keyboard::keys()) {
        SCOPED_TRACE(std::string(key.name));
        const auto evdev = evdevForVirtualKey(key.code);
        // Stops the test on a missing position, as the next line dereferences it.
        ASSERT_TRUE(evdev);
        EXPECT_EQ(virtualKeyForEvdev(*evdev), key.code);
    }
}

TEST(X11KeyMap, KnownPositionsAndModifiers) {
    struct Case {
        std::uint32_t evdev;
        std::uint16_t virtualKey;
    };
    // Virtual key 0 is a real key, the partner of evdev 30, so a failed lookup has to be an empty
    // optional and not 0.
    const Case cases[] = {{30, 0},
                          {16, 12},
                          {57, 49},
                          {28, 36},
                          {96, 76},
                          {14, 51},
                          {111, 117},
                          {125, ModifierKey::Command},
                          {56, ModifierKey::Option},
                          {29, ModifierKey::Control},
                          {54, ModifierKey::RightShift},
                          {59, 122},
                          {88, 111}};
    for (const auto& c : cases) {
        EXPECT_EQ(virtualKeyForEvdev(c.evdev), c.virtualKey) << c.evdev;
        EXPECT_EQ(evdevForVirtualKey(c.virtualKey), c.evdev) << c.virtualKey;
    }
    // Print Screen and F13 share a position; the virtual code maps back to the first.
    EXPECT_EQ(virtualKeyForEvdev(183), 105);
    // The round trip does not hold from this side: 183 gives 105, but 105 gives 99.
    EXPECT_EQ(evdevForVirtualKey(105), 99u);
    EXPECT_FALSE(virtualKeyForEvdev(0));
    EXPECT_FALSE(virtualKeyForEvdev(100000));
    EXPECT_FALSE(evdevForVirtualKey(0xFFFF));
    EXPECT_FALSE(evdevForVirtualKey(127));

    EXPECT_EQ(modifierFlagForVirtualKey(ModifierKey::Command), EventFlags::Command);
    EXPECT_EQ(modifierFlagForVirtualKey(ModifierKey::RightOption), EventFlags::Option);
    EXPECT_EQ(modifierFlagForVirtualKey(ModifierKey::CapsLock), EventFlags::AlphaShift);
    EXPECT_EQ(modifierFlagForVirtualKey(0), 0u);
}
