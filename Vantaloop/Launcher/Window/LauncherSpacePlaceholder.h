#pragma once

#include <QWidget>

namespace vl {

class PanelEnvironment;

// What the snapshot modes show in this build: the launcher button back to the panels and a
// short text; the snapshot list itself is not part of it yet.
class LauncherSpacePlaceholder final : public QWidget {
    Q_OBJECT
public:
    explicit LauncherSpacePlaceholder(PanelEnvironment& env, QWidget* parent = nullptr);
};

} // namespace vl
