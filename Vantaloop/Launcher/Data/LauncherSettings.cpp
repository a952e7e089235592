/*
 * Reads the launcher's settings from the shared store and converts colours to and from their
 * stored text. One table of defaults feeds both the registration and most of the readers'
 * fallbacks, so a changed value there reaches both. The readers keep no copy: each call goes to
 * the store again, and unreadable values are replaced on the way out, not corrected in the store.
 * Link and panel colours without a readable value depend on the background colour, which itself
 * falls back to black.
 */
#include "Launcher/Data/LauncherSettings.h"

#include "Base/SettingsChecks.h"
#include "Base/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

using Kind = LauncherSettingDefault::Kind;
using When = LauncherSettingDefault::When;

const QString black = QStringLiteral("0.000000,0.000000,0.000000");

// The contrast to the default black background, which is white: "1.000000,1.000000,1.000000".
QString contrastText() {
    return colorToRGBString(contrastColor(Qt::black));
}

SettingsStore& launcherStore() {
    return SettingsStore::shared();
}

// A key missing from the table falls back to false, since an invalid QVariant converts to false.
bool boolSetting(const QString& key) {
    return launcherStore().boolOr(key, launcherDefault(key).toBool());
}

// Gives none both for an absent key and for text that does not parse, so callers need only one
// fallback.
std::optional<QColor> storedColour(const QString& key) {
    const auto text = launcherStore().stringValue(key);
    return text ? colorFromRGBString(*text) : std::nullopt;
}

// The fallback follows the current background, not the registered colour: with a stored background
// of "1,1,1" it is black, although the table registers white.
QColor colourOrContrast(const QString& key) {
    return storedColour(key).value_or(contrastColor(readBackgroundColor()));
}

bool parseComponent(const QString& piece, double& value) {
    if (piece.isEmpty() || piece.front().isSpace() || piece.back().isSpace()) return false;
    bool ok = false;
    value = piece.toDouble(&ok); // always the C locale
    if (!ok || std::isnan(value) || std::isinf(value)) return false;
    value = std::clamp(value, 0.0, 1.0);
    return true;
}

} // namespace

const QList<LauncherSettingDefault>& launcherSettingDefaults() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const QList<LauncherSettingDefault> table{
        {"launcher", Kind::boolean, true},
        {"launcherTextSize", Kind::number, 12.0},
        {"launcherTabKey", Kind::integer, int(TabKeyType::bidirectional)},
        {"launcherSearchScope", Kind::integer, int(SearchScope::allApps)},
        {"launcherBackgroundColor", Kind::colour, black},
        {"launcherBackgroundColorOpacity", Kind::number, 10.25, When::zero},
        {"launcherBackgroundImageOpacity", Kind::number, 10.75, When::zero},
        {"launcherBackgroundImageBlur", Kind::number, 35.0, When::zero},
        {"launcherBackgroundBlur", Kind::number, 11.0, When::zero},
        {"launcherLinkTextColor", Kind::colour, contrastText()},
        {"launcherLinkBackgroundColor", Kind::colour, contrastText()},
        {"launcherLinkOpacity", Kind::number, 0.2},
        {"launcherLinkIconSize", Kind::number, 100.0, When::zero},
        {"launcherLinkThumbnails", Kind::boolean, true},
        {"launcherLinkMultiLine", Kind::boolean, true},
        {"launcherPanelTextColor", Kind::colour, contrastText()},
        {"launcherPanelBackgroundColor", Kind::colour, contrastText()},
        {"launcherPanelOpacity", Kind::number, 10.1, When::zero},
        {"launcherPanelWidth", Kind::number, 230.0, When::zero},
        {"launcherPanelStretch", Kind::boolean, false},
        {"launcherPanelTextBold", Kind::boolean, false},
        {"launcherAutoLinkTextColor", Kind::boolean, true},
        {"launcherAutoLinkBackgroundColor", Kind::boolean, true},
        {"launcherAutoPanelTextColor", Kind::boolean, true},
        {"launcherAutoPanelBackgroundColor", Kind::boolean, true},
        {"launcherProxyType", Kind::integer, 0},
    };
    return table;
}

QVariant launcherDefault(const QString& key) {
    for (const auto& entry : launcherSettingDefaults())
        if (entry.key == key) return entry.value;
    return {};
}

void registerLauncherDefaults(SettingsStore& settings) {
    for (const auto& entry : launcherSettingDefaults()) {
        // A zero entry is also written over a stored 0: an icon size of 0 becomes 100. An absent
        // entry respects whatever is stored, so a link opacity of 0 or a switch set to false
        // survives. Running this again leaves other stored values alone.
        const bool write =
            entry.when == When::absent ? !settings.contains(entry.key) : settings.doubleOr(entry.key, 0) == 0;
        if (write) settings.setValue(entry.key, entry.value);
    }
}

bool isLauncherEnabled() {
    return boolSetting("launcher");
}

TabKeyType readTabKeyType() {
    const qint64 raw = launcherStore().intOr("launcherTabKey", launcherDefault("launcherTabKey").toInt());
    // A stored number that matches no known type falls back as well, not just a missing one.
    return tabKeyTypeFromRaw(raw).value_or(TabKeyType::bidirectional);
}

SearchScope readSearchScope() {
    const qint64 raw =
        launcherStore().intOr("launcherSearchScope", launcherDefault("launcherSearchScope").toInt());
    return searchScopeFromRaw(raw).value_or(SearchScope::allApps);
}

QColor readBackgroundColor() {
    return storedColour("launcherBackgroundColor").value_or(QColor(Qt::black));
}

QColor readLinkTextColor() {
    return colourOrContrast("launcherLinkTextColor");
}

// The automatic choice ignores the stored text colour but does not erase it, so turning the switch
// off brings that colour back.
QColor resolveLinkTextColor() {
    if (boolSetting("launcherAutoLinkTextColor")) return contrastColor(readBackgroundColor());
    return readLinkTextColor();
}

bool readAutoLinkBackgroundColor() {
    return boolSetting("launcherAutoLinkBackgroundColor");
}

QColor readLinkBackgroundColor() {
    return colourOrContrast("launcherLinkBackgroundColor");
}

double readLinkOpacity() {
    return settingIn(launcherStore(), "launcherLinkOpacity",
                     launcherDefault("launcherLinkOpacity").toDouble(), 0, 1);
}

bool readAutoPanelTextColor() {
    return boolSetting("launcherAutoPanelTextColor");
}

QColor readPanelTextColor() {
    return colourOrContrast("launcherPanelTextColor");
}

bool readAutoPanelBackgroundColor() {
    return boolSetting("launcherAutoPanelBackgroundColor");
}

QColor readPanelBackgroundColor() {
    return colourOrContrast("launcherPanelBackgroundColor");
}

bool readLinkThumbnails() {
    return boolSetting("launcherLinkThumbnails");
}

bool readLinkMultiLine() {
    return boolSetting("launcherLinkMultiLine");
}

// Only values that storedLauncherNumber reports as 0 become 100; a small positive one is raised to
// the lower bound instead, so a stored 20 gives 40 and a stored 1000 gives 512.
double readLinkIconSize() {
    const double size = storedLauncherNumber(QStringLiteral("launcherLinkIconSize"));
    return size > 0 ? size : 100.0;
}

// 0 can stand for "no value" because each range below starts above it. Keys without a range come
// back as stored, provided they are finite and positive.
double storedLauncherNumber(const QString& key) {
    struct Range {
        const char* key;
        double lower;
        double upper;
    };
    // The settings pages' ranges, with room above for sizes set by hand; the offset
    // opacities and blurs are held to their range where they are drawn.
    static constexpr Range ranges[] = {
        {"launcherTextSize", 8, 24},
        {"launcherLinkIconSize", 40, 512},
        {"launcherPanelWidth", 100, 400},
        {"launcherMaxHeight", 1, 16384},
    };
    const std::optional<double> stored = launcherStore().doubleValue(key);
    // Tested before the clamp, which would otherwise turn a negative size into the smallest one
    // and infinity into the largest.
    if (!stored || !std::isfinite(*stored) || *stored <= 0) return 0;
    for (const Range& range : ranges)
        if (key == QLatin1String(range.key)) return std::clamp(*stored, range.lower, range.upper);
    return *stored;
}

QString readFaviconServiceBase() {
    return launcherStore().stringOr("launcherFaviconService", {}).trimmed();
}

// An invalid colour is written as black, so the result can always be parsed again. Pure red gives
// "1.000000,0.000000,0.000000".
QString colorToRGBString(const QColor& colour) {
    if (!colour.isValid()) return black;
    const QColor rgb = colour.toRgb(); // sRGB components, whatever the colour was built from
    return QStringLiteral("%1,%2,%3")
        .arg(QString::number(rgb.redF(), 'f', 6), QString::number(rgb.greenF(), 'f', 6),
             QString::number(rgb.blueF(), 'f', 6));
}

std::optional<QColor> colorFromRGBString(const QString& text) {
    // Empty pieces are dropped before counting: "1,,0,0" reads as 1, 0, 0, while "1,,0" has only
    // two pieces and is refused. Pieces after the third are ignored, even when they are not
    // numbers.
    const QStringList pieces = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.size() < 3) return std::nullopt;
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        if (!parseComponent(pieces[i], rgb[i])) return std::nullopt;
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

bool isLightColor(const QColor& colour) {
    if (!colour.isValid()) return false;
    const QColor rgb = colour.toRgb();
    // Components come back from 16 bits per channel (a stored 0.5 reads 0.500008): rounded to
    // four places first, so a grey of weighted sum exactly 0.5 stays "not light".
    auto component = [](double v) { return std::round(v * 10000.0) / 10000.0; };
    const double luma =
        0.299 * component(rgb.redF()) + 0.587 * component(rgb.greenF()) + 0.114 * component(rgb.blueF());
    // The small margin absorbs floating-point error in the sum, which could otherwise lift an
    // exact 0.5 just over the limit.
    return luma > 0.5 + 1e-9;
}

QString colorToHex(const QColor& colour) {
    if (!colour.isValid()) return QStringLiteral("#000000");
    const QColor rgb = colour.toRgb();
    // Rounds to the nearest step instead of cutting off: 0.5 gives 127.5, then 128, written as
    // "80". The padding below keeps two digits per channel, so 5 becomes "05".
    auto channel = [](double v) { return int(std::lround(v * 255.0)); };
    return QStringLiteral("#%1%2%3")
        .arg(channel(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(channel(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(channel(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor contrastColor(const QColor& background) {
    return isLightColor(background) ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace vl
