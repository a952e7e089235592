// The feature's settings keys: defaults written only where missing, readers with their fallbacks.
#include "Base/SettingsStore.h"
#include "Magnet/Magnet.h"
#include "Magnet/MagnetConfig.h"

#include <gtest/gtest.h>

using namespace vl;

namespace {

// Settings keys the tests in this file write or check. The store is shared by the whole process,
// so a key used here but left off this list would carry its value from one test into the next.
const QStringList kKeys = {"magnet",    "magnetDragShortcut", "magnetResizeShortcut",
                           "magnet2x2", "magnet3x2",          "magnet3x3",
                           "magnet4x2", "magnet4x4",          "magnet6x6",
                           "magnet8x8", "magnet10x10",        "magnet12x12",
                           "magnetTip"};

class MagnetSettings : public ::testing::Test {
protected:
    // Clears before each test instead of after it, so a test starts with missing keys whatever ran
    // earlier. The last test's values stay in the store.
    void SetUp() override {
        for (const QString& key : kKeys)
            SettingsStore::shared().remove(key);
    }
    // Reads the raw value past the fallbacks of the Magnet readers. A removed key is expected to
    // come back as an invalid QVariant, which the reader test compares with its empty cases.
    static QVariant stored(const QString& key) { return SettingsStore::shared().value(key); }
};

} // namespace

// Both values stored first differ from their defaults (3x2 off, ControlOption for dragging), so an
// overwrite by writeDefaults() would show.
TEST_F(MagnetSettings, DefaultsFillOnlyMissingKeys) {
    SettingsStore::shared().setValue("magnet3x2", true);
    SettingsStore::shared().setValue("magnetDragShortcut", "ControlShift");
    Magnet::writeDefaults();
    EXPECT_EQ(stored("magnet"), QVariant(true));
    EXPECT_EQ(stored("magnetDragShortcut"), QVariant("ControlShift")) << "a stored key is never overwritten";
    EXPECT_EQ(stored("magnetResizeShortcut"), QVariant("OptionShift"));
    EXPECT_EQ(stored("magnet2x2"), QVariant(false));
    EXPECT_EQ(stored("magnet3x2"), QVariant(true));
    for (const QString key : {"magnet3x3", "magnet4x2", "magnet4x4", "magnet6x6"})
        EXPECT_EQ(stored(key), QVariant(false)) << key.toStdString();
    for (const QString key : {"magnet8x8", "magnet10x10", "magnet12x12", "magnetTip"})
        EXPECT_EQ(stored(key), QVariant(true)) << key.toStdString();
    // The loaded configuration mixes both origins: the drag chord and 3x2 come from the values
    // stored above, the resize chord and the 8, 10 and 12 grids from the defaults.
    EXPECT_EQ(MagnetConfig::load(),
              (MagnetConfig{MagnetShortcut::controlShift, MagnetShortcut::optionShift,
                            GridSet{GridType::x3x2, GridType::x8, GridType::x10, GridType::x12}}));
}

TEST_F(MagnetSettings, ReadersFallBackOnMissingOrForeignValues) {
    // The first five values are what the store holds, the rest what the readers must return. An
    // invalid QVariant stands for a missing key.
    struct Case {
        const char* name;
        QVariant drag, resize, grid8, grid2, tip;
        MagnetShortcut dragRead, resizeRead;
        bool grid8Read, grid2Read, tipRead;
    };
    // 8x8 falls back to on and 2x2 to off, so the numbers are chosen against them: were 0 and 1
    // taken as booleans, 8x8 would read false and 2x2 true. The expected true and false prove that
    // the numbers are rejected.
    const std::vector<Case> cases = {
        {"all missing",
         {},
         {},
         {},
         {},
         {},
         MagnetShortcut::controlOption,
         MagnetShortcut::optionShift,
         true,
         false,
         true},
        {"stored values", "OptionShift", "ControlShift", false, true, false, MagnetShortcut::optionShift,
         MagnetShortcut::controlShift, false, true, false},
        {"texts that are no chord, numbers that are no Bool", "Control+Option", "", 0, 1, "yes",
         MagnetShortcut::controlOption, MagnetShortcut::optionShift, true, false, true},
        {"a chord key holding a Bool", true, 3, "true", QVariant(), QVariant(), MagnetShortcut::controlOption,
         MagnetShortcut::optionShift, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the key for an invalid value also wipes what the previous case stored, so the
        // cases do not depend on their order.
        const auto put = [](const QString& key, const QVariant& value) {
            if (value.isValid())
                SettingsStore::shared().setValue(key, value);
            else
                SettingsStore::shared().remove(key);
        };
        put("magnetDragShortcut", c.drag);
        put("magnetResizeShortcut", c.resize);
        put("magnet8x8", c.grid8);
        put("magnet2x2", c.grid2);
        put("magnetTip", c.tip);
        EXPECT_EQ(Magnet::magnetDragShortcut(), c.dragRead);
        EXPECT_EQ(Magnet::magnetResizeShortcut(), c.resizeRead);
        EXPECT_EQ(Magnet::isGridOn(GridType::x8), c.grid8Read);
        EXPECT_EQ(Magnet::isGridOn(GridType::x2), c.grid2Read);
        EXPECT_EQ(Magnet::magnetTip(), c.tipRead);
        // Nothing is written back.
        EXPECT_EQ(stored("magnetDragShortcut"), c.drag);
    }
}

TEST(MagnetShortcuts, RawValuesLabelsAndMasks) {
    struct Case {
        MagnetShortcut shortcut;
        const char* raw;
        const char* label;
        std::uint64_t mask;
    };
    // Each mask is the sum of two modifier bits: Control 0x40000, Option 0x80000 and Shift
    // 0x20000. Control with Option gives 0xC0000, Option with Shift 0xA0000. The labels say Alt
    // where the raw values say Option.
    const std::vector<Case> cases = {{MagnetShortcut::controlOption, "ControlOption", "Ctrl+Alt", 0xC0000},
                                     {MagnetShortcut::optionShift, "OptionShift", "Alt+Shift", 0xA0000},
                                     {MagnetShortcut::controlShift, "ControlShift", "Ctrl+Shift", 0x60000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(rawValue(c.shortcut), c.raw);
        EXPECT_EQ(magnetShortcutFromRaw(c.raw), c.shortcut);
        EXPECT_EQ(label(c.shortcut), c.label);
        EXPECT_EQ(modifierMask(c.shortcut), c.mask);
        // Neither added bit is part of any of the three masks, so the chord counts as held when
        // its own two bits are set, whatever else is down.
        EXPECT_TRUE(isHeld(c.shortcut, c.mask | 0x100000 | 0x10000)) << "other modifiers do not matter";
        // The expression clears the lowest set bit and leaves one key of the two: 0xC0000 &
        // 0xBFFFF is 0x80000, Option alone.
        EXPECT_FALSE(isHeld(c.shortcut, c.mask & (c.mask - 1))) << "one key of the chord is not enough";
    }
    // Raw values match exactly: a different case, a trailing space or the two keys in the other
    // order gives no chord.
    for (const QString text : {"", "controlOption", "ControlOption ", "OptionControl"})
        EXPECT_EQ(magnetShortcutFromRaw(text), std::nullopt) << text.toStdString();
}
