/*
 * Pins how LanguageManager picks the app language from the stored list, the desktop's list and the
 * locale, and what a change sets off. The detection tables call the static mapping directly. The
 * fixture tests construct managers on scoped settings and observe the stored list, the change
 * notifications and the prompts. Because a manager may write its decision to the settings, a
 * second one in the same test starts from what the first left behind.
 */
#include "Services/LanguageManager.h"
#include "Base/NotificationCenter.h"
#include "Services/AppPrompts.h"
#include "support/AppTestSupport.h"

#include <gtest/gtest.h>

using namespace vl;

namespace {

struct DetectCase {
    const char* locale;
    const char* expected;
    friend std::ostream& operator<<(std::ostream& os, const DetectCase& c) { return os << c.locale; }
};

class LanguageDetection : public ::testing::TestWithParam<DetectCase> {};

TEST_P(LanguageDetection, FromLocale) {
    EXPECT_EQ(LanguageManager::detectLanguage(QLocale(GetParam().locale)), GetParam().expected)
        << GetParam().locale;
}

// Among the Chinese regions here only TW and HK give Traditional; MO gives Simplified like CN and
// SG. For the other languages the region plays no part, and pt_BR and C end at English.
INSTANTIATE_TEST_SUITE_P(Table, LanguageDetection,
                         ::testing::Values(DetectCase{"zh_TW", "zh-Hant"}, DetectCase{"zh_HK", "zh-Hant"},
                                           DetectCase{"zh_CN", "zh-Hans"}, DetectCase{"zh_SG", "zh-Hans"},
                                           DetectCase{"zh_MO", "zh-Hans"}, DetectCase{"de_DE", "de"},
                                           DetectCase{"de_AT", "de"}, DetectCase{"fr_CA", "fr"},
                                           DetectCase{"ja_JP", "ja"}, DetectCase{"ko_KR", "ko"},
                                           DetectCase{"pt_BR", "en"}, DetectCase{"C", "en"}),
                         [](const auto& testCase) { return std::string(testCase.param.locale); });

TEST(LanguageDetectionCodes, ChineseWithoutRegionAndEmptyLanguage) {
    EXPECT_EQ(LanguageManager::detectLanguage("zh", ""), "zh-Hans");
    EXPECT_EQ(LanguageManager::detectLanguage("zh", "TW"), "zh-Hant");
    EXPECT_EQ(LanguageManager::detectLanguage("", ""), "en");
    // The code pair is not held to the languages of the table above: "it" comes back as it is, and
    // its region is dropped.
    EXPECT_EQ(LanguageManager::detectLanguage("it", "CH"), "it");
}

class LanguageManagerTest : public ::testing::Test {
protected:
    // The observer and the presenter are in place before a test constructs its manager, so a
    // notification posted from the constructor is counted too.
    void SetUp() override {
        observation = NotificationCenter::shared().observe(LanguageManager::didChangeNotification,
                                                           [this](const QVariantMap&) { ++posts; });
        AppPrompts::setCancelAlertPresenter([this](const CancelAlertRequest& r) { prompts.append(r); });
    }
    // The presenter captures this fixture, so it must be taken out before the fixture is
    // destroyed.
    void TearDown() override { AppPrompts::resetPresenters(); }

    QStringList stored() {
        return settings.store()
            .stringListValue(LanguageManager::appleLanguagesKey)
            .value_or(QStringList{"<none>"});
    }

    test::ScopedSettings settings;
    Observation observation;
    int posts = 0;
    QList<CancelAlertRequest> prompts;
};

TEST_F(LanguageManagerTest, FirstStartDecidesFromTheLocaleAndStoresABareCode) {
    // The desktop's list holds "de-DE", which is not taken as a supported code, so the locale
    // decides. Such a decision is stored and posted once.
    LanguageManager manager(nullptr, QLocale("de_DE"), {"de-DE", "en-US"});
    EXPECT_EQ(manager.currentLanguage(), "de");
    EXPECT_EQ(stored(), QStringList{"de"});
    EXPECT_EQ(posts, 1);
}

// Only the first stored code decides. The rest of the list survives because a supported code
// causes no write and no notification.
TEST_F(LanguageManagerTest, StoredSupportedCodeIsKeptWithoutWriting) {
    settings.store().setValue(LanguageManager::appleLanguagesKey, QStringList{"ja", "en"});
    LanguageManager manager(nullptr, QLocale("de_DE"), {});
    EXPECT_EQ(manager.currentLanguage(), "ja");
    EXPECT_EQ(stored(), (QStringList{"ja", "en"}));
    EXPECT_EQ(posts, 0);
}

TEST_F(LanguageManagerTest, StoredUnsupportedCodeIsDecidedAgainAndReplaced) {
    // The supported "en" in second place is not tried: once the first code is unsupported, the
    // locale decides and the whole list is replaced.
    settings.store().setValue(LanguageManager::appleLanguagesKey, QStringList{"zh-Hans-CN", "en"});
    LanguageManager manager(nullptr, QLocale("zh_TW"), {});
    EXPECT_EQ(manager.currentLanguage(), "zh-Hant");
    EXPECT_EQ(stored(), QStringList{"zh-Hant"});
}

TEST_F(LanguageManagerTest, StoredValueOfAnotherTypeCountsAsNoList) {
    settings.store().setValue(LanguageManager::appleLanguagesKey, QStringLiteral("ja"));
    // The desktop's list would give "ja" here, yet the result is "en": a stored value of the wrong
    // type still keeps that list from standing in, and the locale decides.
    LanguageManager manager(nullptr, QLocale("pt_PT"), {"ja"});
    EXPECT_EQ(manager.currentLanguage(), "en");
    EXPECT_EQ(stored(), QStringList{"en"});
}

// A supported code from the desktop's list is used as it is, without a notification, unlike a
// decision made from the locale.
TEST_F(LanguageManagerTest, DesktopListStandsInWhenNothingIsStored) {
    LanguageManager manager(nullptr, QLocale("de_DE"), {"ko"});
    EXPECT_EQ(manager.currentLanguage(), "ko");
    EXPECT_EQ(posts, 0);
}

TEST_F(LanguageManagerTest, SettingTheSameLanguageStillWritesPostsAndPrompts) {
    LanguageManager manager(nullptr, QLocale("fr_FR"), {});
    // The constructor has already decided from the locale and posted once, so the count starts
    // again for the setter.
    posts = 0;
    int changed = 0;
    QObject::connect(&manager, &LanguageManager::currentLanguageChanged, [&] { ++changed; });
    // With the stored list removed, finding "fr" afterwards proves that the setter writes even
    // when the language does not change.
    settings.store().remove(LanguageManager::appleLanguagesKey);

    manager.setCurrentLanguage("fr");
    EXPECT_EQ(stored(), QStringList{"fr"});
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(changed, 1);
    // The prompt comes from the main queue, not inside the setter.
    EXPECT_TRUE(prompts.isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !prompts.isEmpty(); }));
    const CancelAlertRequest& prompt = prompts.front();
    EXPECT_TRUE(prompt.title.isEmpty());
    EXPECT_TRUE(prompt.restartOnConfirm);
    EXPECT_FALSE(prompt.terminateOnConfirm);
    EXPECT_FALSE(prompt.terminateOnCancel);
    EXPECT_FALSE(prompt.message.isEmpty());
    EXPECT_NE(prompt.confirmTitle, prompt.cancelTitle);
}

TEST_F(LanguageManagerTest, NamesAndOptions) {
    LanguageManager manager(nullptr, QLocale("ja_JP"), {});
    EXPECT_EQ(manager.currentLanguageName(), "日本語");
    ASSERT_EQ(manager.supportedLanguages().size(), 9);
    EXPECT_EQ(manager.supportedLanguages()[5].code, "zh-Hans");
    // Options are equal by code alone.
    LanguageOption a{QUuid::createUuid(), "de", "Deutsch"};
    LanguageOption b{QUuid::createUuid(), "de", "German"};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    // The setter accepts a code that has no option of its own; the name shown then falls back to
    // English.
    manager.setCurrentLanguage("pt");
    EXPECT_EQ(manager.currentLanguageName(), "English");
}

TEST_F(LanguageManagerTest, PickLocalizedText) {
    LanguageManager german(nullptr, QLocale("de_DE"), {});
    const QMap<QString, QString> englishAndGerman{{"en", "Hello"}, {"de", "Hallo"}};
    EXPECT_EQ(german.pickLocalizedText(englishAndGerman), "Hallo");

    // The first manager stored "de". Without this removal the second would read that code and
    // ignore its French locale.
    settings.store().remove(LanguageManager::appleLanguagesKey);
    LanguageManager french(nullptr, QLocale("fr_FR"), {});
    ASSERT_EQ(french.currentLanguage(), "fr");
    // The order of choice is the current language, then English, then whatever text there is; an
    // empty map gives an empty string.
    EXPECT_EQ(french.pickLocalizedText(englishAndGerman), "Hello");
    EXPECT_EQ(french.pickLocalizedText({{"ja", "こんにちは"}}), "こんにちは");
    EXPECT_EQ(french.pickLocalizedText({}), "");
}

} // namespace
