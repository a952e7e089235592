/*
 * Judges a key combination recorded for a link: first whether it is usable at all, then whether
 * another link has it, then whether a feature has it. The first finding ends the check, so a
 * verdict carries at most one message. The feature list is passed in by the caller, who can get it
 * from featureShortcuts(): the installed provider's answer or, without a provider, the values in
 * the settings store.
 */
#include "Launcher/Panels/LinkShortcutCheck.h"

#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Input/Keyboard.h"
#include "Launcher/Data/ShortcutRules.h"
#include "Store/LinkShortcut.h"

namespace vl::linkshortcutcheck {

namespace {

// Created on first use and empty until one is set; the empty state is what selects the stored
// shortcuts.
FeatureShortcutsProvider& provider() {
    static FeatureShortcutsProvider instance;
    return instance;
}

QList<FeatureShortcut> storedFeatureShortcuts() {
    struct Source {
        const char* prefix;
        const char* titleKey;
    };
    static const Source sources[] = {{"focus", "vantaloop.struct.feature.focus.title"},
                                     {"space", "vantaloop.struct.feature.space.title"},
                                     {"slide", "vantaloop.struct.feature.slide.title"},
                                     {"switcher", "vantaloop.struct.feature.switcher.title"}};
    const SettingsStore& settings = SettingsStore::shared();
    QList<FeatureShortcut> result;
    for (const Source& source : sources) {
        // The prefix makes both setting names: "focus" reads "focusShortcutKey" and
        // "focusShortcutFlags".
        const QString prefix = QString::fromLatin1(source.prefix);
        const auto key = settings.uintValue(prefix + QStringLiteral("ShortcutKey"));
        const auto flags = settings.uintValue(prefix + QStringLiteral("ShortcutFlags"));
        // A feature counts only with both values stored and a real key. The key is compared before
        // the cast to quint16 below can cut it.
        if (!key || !flags || *key >= Keyboard::noKey) continue;
        result.append({localized(QString::fromLatin1(source.titleKey)), quint16(*key), *flags});
    }
    return result;
}

} // namespace

void setFeatureShortcutsProvider(FeatureShortcutsProvider replacement) {
    provider() = std::move(replacement);
}

QList<FeatureShortcut> featureShortcuts() {
    // A provider that returns an empty list is taken at its word; setting an empty function brings
    // the stored shortcuts back.
    return provider() ? provider()() : storedFeatureShortcuts();
}

Verdict check(quint16 keyCode, quint64 flags, const QString& linkPath, const LinkMap& links,
              const QList<FeatureShortcut>& features) {
    Verdict verdict;
    if (!shortcutrules::isUsable(keyCode, flags)) {
        verdict.refusal = localized("launcher.shortcut.needs_modifier")
                              .arg(Keyboard::shortcutText(keyCode, flags & kShortcutModifierMask));
        return verdict;
    }
    // Flag bits outside the mask are dropped on both sides of each comparison, so shortcuts that
    // differ only there count as the same.
    const quint64 modifiers = flags & kShortcutModifierMask;
    const QString text = Keyboard::shortcutText(keyCode, modifiers);
    for (const LinkData& link : links) {
        // The link's own entry is skipped, or recording its present shortcut again would warn
        // about itself.
        if (link.path == linkPath || !link.shortcut) continue;
        if (link.shortcut->keyCode == keyCode &&
            (link.shortcut->flags & kShortcutModifierMask) == modifiers) {
            verdict.warning = localized("launcher.shortcut.used_by_link").arg(text, link.displayName());
            return verdict;
        }
    }
    for (const FeatureShortcut& feature : features) {
        if (feature.keyCode == keyCode && (feature.flags & kShortcutModifierMask) == modifiers) {
            verdict.warning = localized("launcher.shortcut.used_by_feature").arg(text, feature.featureName);
            return verdict;
        }
    }
    return verdict;
}

} // namespace vl::linkshortcutcheck
