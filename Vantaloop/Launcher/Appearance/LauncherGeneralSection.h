#pragma once

#include <QColor>
#include <QWidget>

class QComboBox;
class QLabel;

namespace vl {

class CustomSlider;
class LauncherSettingModel;
class LauncherShortcutView;

// The general card of the launcher settings: text size, the Tab key's role, the search scope and
// the launcher shortcut notice. Each control changes the page's value, which stores it.
class LauncherGeneralSection final : public QWidget {
    Q_OBJECT
public:
    LauncherGeneralSection(LauncherSettingModel& model, const QColor& colour, qreal fontSize,
                           QWidget* parent = nullptr);

    struct Controls {
        QLabel* textSizeLabel = nullptr;
        CustomSlider* textSize = nullptr;
        QComboBox* tabKey = nullptr;
        QComboBox* searchScope = nullptr;
        LauncherShortcutView* shortcut = nullptr;
    };
    const Controls& controls() const { return c_; }

private:
    void refresh();

    LauncherSettingModel& model_;
    Controls c_;
};

} // namespace vl
