#pragma once

#include "Launcher/Data/DataManager.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vl::linkshortcutcheck {

// A shortcut some feature of the program already uses, with the feature's shown name.
struct FeatureShortcut {
    QString featureName;
    quint16 keyCode = 0;
    quint64 flags = 0;
};
using FeatureShortcutsProvider = std::function<QList<FeatureShortcut>()>;

// What the recorder's result means for a link: a refusal (nothing is stored) or a warning
// (stored, but the combination is already used elsewhere), each as the message to show.
struct Verdict {
    std::optional<QString> refusal;
    std::optional<QString> warning;
};
Verdict check(quint16 keyCode, quint64 flags, const QString& linkPath, const LinkMap& links,
              const QList<FeatureShortcut>& features);

// The features' shortcuts from the settings store (Focus, Space, Slide and the switcher),
// unless the app installs another provider.
QList<FeatureShortcut> featureShortcuts();
void setFeatureShortcutsProvider(FeatureShortcutsProvider provider);

} // namespace vl::linkshortcutcheck
