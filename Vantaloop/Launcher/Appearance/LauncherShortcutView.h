#pragma once

#include <QColor>
#include <QFrame>

#include <functional>

class QPushButton;

namespace vl {

// A tinted notice: the launcher opens with a keyboard gesture, chosen in the gesture settings,
// which its button opens on the keyboard tab at the page of this program's own features.
class LauncherShortcutView final : public QFrame {
    Q_OBJECT
public:
    using GestureSettingsOpener = std::function<void(const QString& tab, const QString& subTab)>;

    LauncherShortcutView(const QColor& colour, qreal fontSize, QWidget* parent = nullptr);

    // Installed by the app: opens the gesture settings (tab "keyboard", sub-tab the app's name).
    static void setGestureSettingsOpener(GestureSettingsOpener opener);
    QPushButton* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    QPushButton* button_;
};

} // namespace vl
