// Modifier keys as the keyboard maps them on the test desktop: remapped with setxkbmap while the
// input source runs, and put back after each test.
#include "KeymapOption.h"
#include "X11SourceFixture.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

namespace {

// The key code that claims and listener events carry for K; the injector and the client's counts
// take the X code kXKeyK instead.
constexpr std::uint16_t kKeyK = 40;

class RemappedModifiers : public X11SourceFixture {
protected:
    void SetUp() override {
        X11SourceFixture::SetUp();
        // A fatal assertion or a skip in the base SetUp only returns from that function, so this
        // one has to stop by itself before it uses `client`.
        if (setUpStopped()) return;
        ASSERT_TRUE(client->isFocused());
        listener = manager->addKeyboardListener(
            {KeyboardEventType::all}, [this](EventType type, const InputEvent& e) -> const InputEvent* {
                // Recorded before the verdict, so swallowed events are in `events` too; typeK
                // relies on that to see the release of a swallowed K.
                events.push_back({type, e.keyCode, e.flags});
                // The link shortcut Control+Alt+K, matched as listeners do: by the flags.
                const bool shortcut =
                    type != EventType::FlagsChanged && e.keyCode == kKeyK &&
                    (e.flags & EventFlags::ShortcutModifiers) == (EventFlags::Control | EventFlags::Option);
                // Both press and release are swallowed, but only the press counts, so one tap adds
                // one.
                if (shortcut && type == EventType::KeyDown) ++shortcutsFired;
                return shortcut ? nullptr : &e;
            });
        // The listener's nullptr keeps K from the application only while the combination is
        // claimed.
        claims.push_back(manager->claimKey({kKeyK, EventFlags::Control | EventFlags::Option}));
    }

    // The flags of the last flags change, after waiting for `count` of them.
    std::optional<std::uint64_t> flagsAfter(std::size_t count) {
        // `count` starts at 1. A timeout gives nullopt, which equals no expected flags, so the
        // caller's check fails instead of reading past the end.
        if (!pumpUntil([&] { return flagChanges().size() >= count; })) return std::nullopt;
        return flagChanges()[count - 1].flags;
    }
    struct Seen {
        EventType type;
        std::uint16_t keyCode;
        std::uint64_t flags;
    };
    std::vector<Seen> flagChanges() const {
        std::vector<Seen> found;
        for (const auto& e : events)
            if (e.type == EventType::FlagsChanged) found.push_back(e);
        return found;
    }
    // Holds the modifiers, taps K, releases them; true once the K release was seen.
    bool typeK(std::initializer_list<std::uint8_t> modifiers) {
        for (const std::uint8_t key : modifiers)
            injector.key(key, true);
        injector.tap(kXKeyK);
        // Released in reverse: the modifier named last goes up first after K, and the tests wait
        // for its release at the client.
        for (auto key = std::rbegin(modifiers); key != std::rend(modifiers); ++key)
            injector.key(*key, false);
        // Any K release in `events` satisfies this, so clear `events` before calling it a second
        // time in one test.
        return pumpUntil([&] {
            return std::any_of(events.begin(), events.end(), [](const Seen& e) {
                return e.type == EventType::KeyUp && e.keyCode == kKeyK;
            });
        });
    }

    std::shared_ptr<KeyboardListener> listener;
    std::vector<Seen> events;
    int shortcutsFired = 0;
};

} // namespace

TEST_F(RemappedModifiers, CapsLockMadeControlIsControlForFlagsHeldKeysAndShortcuts) {
    KeymapOption option(QStringLiteral("ctrl:nocaps"));
    ASSERT_TRUE(option.ok());
    injector.key(kXCapsLock, true);
    EXPECT_EQ(flagsAfter(1), EventFlags::Control);
    EXPECT_EQ(flagChanges()[0].keyCode, ModifierKey::Control);
    EXPECT_EQ(manager->heldModifierFlags(), EventFlags::Control);
    injector.key(kXCapsLock, false);
    EXPECT_EQ(flagsAfter(2), 0u) << "no Caps Lock toggled on the way";

    client->clear();
    ASSERT_TRUE(typeK({kXCapsLock, kXAltL}));
    EXPECT_EQ(shortcutsFired, 1);
    // This release was injected after K, so a K press let through would already be counted when it
    // arrives.
    client->waitFor([&] { return client->count(XCB_KEY_RELEASE, kXAltL) == 1; });
    EXPECT_EQ(client->count(XCB_KEY_PRESS, kXKeyK), 0) << "the shortcut reached the application";
}

TEST_F(RemappedModifiers, SwappedAltAndSuperKeysSetEachOthersFlags) {
    KeymapOption option(QStringLiteral("altwin:swap_alt_win"));
    ASSERT_TRUE(option.ok());
    injector.key(kXAltL, true);
    EXPECT_EQ(flagsAfter(1), EventFlags::Command);
    injector.key(kXAltL, false);
    injector.key(kXSuperL, true);
    // Changes 1 and 2 are the Alt key's press and release, so the Super key's press is the third,
    // at index 2.
    EXPECT_EQ(flagsAfter(3), EventFlags::Option);
    EXPECT_EQ(flagChanges()[2].keyCode, ModifierKey::Option);
    injector.key(kXSuperL, false);
    ASSERT_TRUE(flagsAfter(4));

    // Control with the key that now types Alt is the shortcut; with the Alt key's old place it is not.
    client->clear();
    ASSERT_TRUE(typeK({kXControlL, kXSuperL}));
    EXPECT_EQ(shortcutsFired, 1);
    client->waitFor([&] { return client->count(XCB_KEY_RELEASE, kXSuperL) == 1; });
    EXPECT_EQ(client->count(XCB_KEY_PRESS, kXKeyK), 0);
    // Without this the first K release would end the next wait at once. shortcutsFired is not
    // reset, so it must still be 1 below.
    events.clear();
    ASSERT_TRUE(typeK({kXControlL, kXAltL}));
    EXPECT_EQ(shortcutsFired, 1);
    EXPECT_TRUE(client->waitFor([&] { return client->count(XCB_KEY_PRESS, kXKeyK) == 1; }))
        << "Control+Super+K is no shortcut of ours and belongs to the application";
}

TEST_F(RemappedModifiers, AltGrIsNoAlt) {
    KeymapOption option(QStringLiteral("lv3:ralt_switch"));
    ASSERT_TRUE(option.ok());
    client->clear();
    ASSERT_TRUE(typeK({kXControlL, kXAltR}));
    for (const auto& e : events)
        EXPECT_EQ(e.flags & EventFlags::Option, 0u) << "AltGr counted as Alt";
    EXPECT_EQ(shortcutsFired, 0);
    // The right Alt key adds no flags change of its own.
    EXPECT_EQ(flagChanges().size(), 2u) << "Control down and up only";
}

TEST_F(RemappedModifiers, AMappingChangedWhileRunningIsFollowedAndPutBack) {
    {
        // The inner block ends the option's life, and so restores the plain keymap, before the
        // next tap.
        KeymapOption option(QStringLiteral("ctrl:nocaps"));
        ASSERT_TRUE(option.ok());
        injector.tap(kXCapsLock);
        EXPECT_EQ(flagsAfter(1), EventFlags::Control);
        // Waits until the release is read while the remapping still holds.
        ASSERT_TRUE(flagsAfter(2));
    }
    // The plain keymap again: Caps Lock toggles Caps Lock.
    injector.tap(kXCapsLock);
    EXPECT_EQ(flagsAfter(3), EventFlags::AlphaShift);
    // The second tap turns the lock off again: change 3 carried AlphaShift, change 4 carries
    // nothing.
    injector.tap(kXCapsLock);
    EXPECT_EQ(flagsAfter(4), 0u);
}
