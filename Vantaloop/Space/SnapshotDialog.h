#pragma once

#include "Base/Clock.h"
#include "Space/SpaceTypes.h"
#include "Store/SpaceTable.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vl {

class ModeButtonLabel;

enum class SnapshotDialogMode { update, newSnapshot };

// The sheet in which a snapshot is prepared: its name, the screens a new one covers, what a
// restore does to Focus, and its windows with the files and folders each reopens with. It
// stores nothing: confirm hands the window list to onSave.
class SnapshotDialog final : public QDialog {
    Q_OBJECT
public:
    struct Values {
        QString name;
        SpaceScreen screen = SpaceScreen::all;
        SpaceFocusMode focus = SpaceFocusMode::keep;
    };
    // Lists the windows of a scope; runs off the main thread.
    using Capture = std::function<QList<WindowSnapshot>(SpaceScreen)>;
    // Runs work off the main thread (a plain thread unless tests run it in place).
    using Background = std::function<void(std::function<void()>)>;
    using Save = std::function<void(const Values&, const QList<WindowSnapshot>&)>;

    // `editing` is the stored snapshot in update mode.
    SnapshotDialog(SnapshotDialogMode mode, std::optional<SpaceTable> editing, Values values, Capture capture,
                   Save onSave, QWidget* parent = nullptr, Background background = {});
    ~SnapshotDialog() override;

    const Values& values() const { return values_; }
    const QList<WindowSnapshot>& windows() const { return windows_; }
    bool isLoading() const { return isLoading_; }
    bool isWindowListLoading() const { return isWindowListLoading_; }
    bool canConfirm() const;

    void setName(const QString& name);
    void selectScreen(SpaceScreen screen);
    void selectFocus(SpaceFocusMode focus);
    // Adds absolute paths that exist and that the window does not have yet, in the given order.
    void addProjectPaths(const QStringList& paths, int windowIndex);
    void removeProjectPath(int windowIndex, int pathIndex);
    void confirm();

    QPushButton* confirmButton() const { return confirmButton_; }
    // A sheet on the launcher stays within the launcher's window as well as the work area; one on
    // a settings window is bounded by the work area alone.
    void keepInsideOpener() { insideOpener_ = true; }

    // Before this long a reload shows no spinner.
    static constexpr double spinnerDelay = 0.2;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadWindows();
    void reloadWindows();
    void chooseProjectPaths(int windowIndex, bool folders);
    void rebuild();
    void rebuildList();
    void refreshConfirm();
    // Once the list changed: the window list scrolls so that the dialog keeps within its opener's
    // window and the work area, and the dialog is placed there again.
    void fitToRoom();
    // The height the dialog may take, frame left out.
    int roomHeight() const;
    // Centred over its opener (or the work area), kept inside the work area with its frame.
    void placeOverOpener();

    SnapshotDialogMode mode_;
    std::optional<SpaceTable> editing_;
    Values values_;
    Capture capture_;
    Save onSave_;
    Background background_;
    QList<WindowSnapshot> windows_;
    bool isLoading_ = true;
    bool isWindowListLoading_ = false;
    bool loadStarted_ = false;
    bool insideOpener_ = false;
    int generation_ = 0; // only the newest capture's list is applied
    TimerHandle spinnerTimer_;

    QVBoxLayout* body_ = nullptr;
    QWidget* form_ = nullptr;
    QLabel* loadingLabel_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QList<ModeButtonLabel*> screenButtons_;
    QList<ModeButtonLabel*> focusButtons_;
    QVBoxLayout* listLayout_ = nullptr;
    QScrollArea* listScroll_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
};

} // namespace vl
