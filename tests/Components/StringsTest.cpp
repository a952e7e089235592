/*
 * Checks that every language in the string table has an entry for each key listed here.
 */
#include "Base/Localization.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(KitStrings, EveryLanguageCarriesTheKitTexts) {
    const QStringList keys{"quova.message.confirm",
                           "quova.message.cancel",
                           "quova.shortcut.dialog.title",
                           "quova.shortcut.dialog.click_to_set",
                           "quova.shortcut.dialog.recording",
                           "quova.shortcut.dialog.clear_shortcut",
                           "quova.info.auto",
                           "quova.info.custom",
                           "quova.dialog.choose_application",
                           "quova.dialog.search"};
    // Each pair of language and key is a separate expectation that names both, so one run reports
    // all the gaps instead of ending at the first.
    for (const QString& language : StringTable::languages())
        for (const QString& key : keys)
            EXPECT_TRUE(StringTable::contains(language, key))
                << language.toStdString() << " " << key.toStdString();
}

} // namespace
} // namespace vl
