#pragma once

#include "Launcher/Data/LauncherTypes.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vl {

class SettingsStore;

// One launcher setting with the value `Launcher::setup` registers. The readers fall back to
// the same value, so a missing key and a freshly registered one read alike.
struct LauncherSettingDefault {
    enum class Kind { boolean, integer, number, colour };
    enum class When { absent, zero }; // written when no value is stored / when it reads as 0
    QString key;
    Kind kind;
    QVariant value; // colours: their stored text
    When when = When::absent;
};

// Every registered launcher setting, in registration order ("launcherMaxHeight" is not one).
const QList<LauncherSettingDefault>& launcherSettingDefaults();
// The registered value of a key (invalid for unknown keys).
QVariant launcherDefault(const QString& key);
// Writes each missing default into the store.
void registerLauncherDefaults(SettingsStore& store);

// Readers (any thread).
// A size, width or height as stored, held to the range its setting offers
// (a text size of 1e300 or an icon size of 1e9 would blank the launcher and take gigabytes);
// 0 when absent, not a number, or not above 0, which each reader takes as its default.
double storedLauncherNumber(const QString& key);
bool isLauncherEnabled();
TabKeyType readTabKeyType();
SearchScope readSearchScope();
QColor readBackgroundColor();
QColor readLinkTextColor();
QColor resolveLinkTextColor();
bool readAutoLinkBackgroundColor();
QColor readLinkBackgroundColor();
double readLinkOpacity();
bool readAutoPanelTextColor();
QColor readPanelTextColor();
bool readAutoPanelBackgroundColor();
QColor readPanelBackgroundColor();
bool readLinkThumbnails();
bool readLinkMultiLine();
// The icon edge of link tiles in points; a stored 0 means 100.
double readLinkIconSize();
// The favicon service's base address ("https://host"); empty (off) unless set.
QString readFaviconServiceBase();

// Colour text: "r,g,b", each "%.6f" in sRGB, written with the C locale.
QString colorToRGBString(const QColor& colour);
// None unless there are at least three numeric pieces; values are clamped to 0...1, NaN refused.
std::optional<QColor> colorFromRGBString(const QString& text);
bool isLightColor(const QColor& colour);
QString colorToHex(const QColor& colour);
// Black on a light background, white on a dark one.
QColor contrastColor(const QColor& background);

} // namespace vl
