#pragma once

#include "Launcher/Appearance/LauncherSettingState.h"

#include <QObject>

#include <functional>

namespace vl {

// The launcher settings page's values and what each change does: every setter that changes a
// value writes its key at once and then posts that setting's notification, once. Setting a
// value equal to the current one writes and posts nothing.
class LauncherSettingModel final : public QObject {
    Q_OBJECT
public:
    // How the page reaches the launcher window; all may stay empty.
    struct Hooks {
        std::function<void()> showLauncher; // in launcher mode, animated
        std::function<void()> hideLauncher; // animated; nothing when no window or already hiding
        std::function<bool()> isLauncherShown;
    };

    explicit LauncherSettingModel(Hooks hooks, QObject* parent = nullptr);

    const LauncherSettingState& state() const { return state_; }

    // Re-reads every value; shows the launcher when it is on and not shown.
    void reloadValues();
    void setLauncherEnabled(bool on);

    // General section.
    void setTextSize(double size);
    void setTabKey(TabKeyType type);
    void setSearchScope(SearchScope scope);

    // Background section. `showBackgroundColor` only changes what the page shows (a choice
    // made while the hex field is being edited); `saveColor` stores the colour and the
    // automatic colours that follow it.
    void showBackgroundColor(const QColor& colour);
    void saveColor(const QColor& colour);
    void saveBackgroundColorOpacity(double opacity);
    void setBackgroundBlur(double blur);
    void setImageOpacity(double opacity);
    void setImageBlur(double blur);

    // Link section.
    void setLinkIconSize(double size);
    void setTextColor(const QColor& colour);
    void setAutoTextColor(bool on);
    void setLinkBackgroundColor(const QColor& colour);
    void setAutoLinkBackgroundColor(bool on);
    void setLinkOpacity(double opacity);
    void setShowThumbnails(bool on);
    void setMultiLineLinkNames(bool on);

    // Panel section.
    void setPanelWidth(double width);
    void setPanelTextColor(const QColor& colour);
    void setAutoPanelTextColor(bool on);
    void setPanelColor(const QColor& colour);
    void setAutoPanelColor(bool on);
    void setPanelColorOpacity(double opacity);
    void setTitleBackgroundStretch(bool on);
    void setTitleTextBold(bool on);

signals:
    // After any value of the state changed.
    void changed();

private:
    // A colour that may follow the background: its state, flag state and key.
    void setColor(QColor LauncherSettingState::*field, const QString& key, const QColor& colour);
    void setAutoColor(bool LauncherSettingState::*flag, QColor LauncherSettingState::*field,
                      const QString& flagKey, const QString& colourKey, bool on);
    void setFlag(bool LauncherSettingState::*field, const QString& key, bool on, const QString& notification);
    void setNumber(double LauncherSettingState::*field, const QString& key, double value, double stored,
                   const QString& notification);

    Hooks hooks_;
    LauncherSettingState state_;
};

} // namespace vl
