#pragma once

#include "Updater/UpdateManager.h"

#include <QPointer>
#include <QWidget>

namespace vl {

// What the dialog shows for the manager's state and last check.
// restartPending: no newer release, but a version installed here waits for a restart.
enum class UpdateDialogContent { none, checking, error, upToDate, update, restartPending };
UpdateDialogContent updateDialogContent(UpdateManager::State state,
                                        const std::optional<UpdateCheckResult>& result,
                                        bool restartPending = false);

// "Download progress: 45%": the progress cut, not rounded, to whole percent.
QString downloadProgressText(double progress);

// The update dialog's content: follows the manager and the interface language.
class UpdateDialogView final : public QWidget {
    Q_OBJECT
public:
    explicit UpdateDialogView(UpdateManager& manager, QWidget* parent = nullptr);

    UpdateDialogContent content() const { return content_; }

private:
    void rebuild();
    QWidget* checkingView();
    QWidget* errorView(const UpdateCheckResult& result);
    QWidget* noUpdateView();
    QWidget* restartPendingView();
    QWidget* updateAvailableView(const update::UpdateManifest& manifest);

    UpdateManager& manager_;
    UpdateDialogContent content_ = UpdateDialogContent::none;
    QPointer<QWidget> body_;
};

} // namespace vl
