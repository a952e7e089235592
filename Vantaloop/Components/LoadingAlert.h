#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace vl {

// The waiting sheet shown while slow work runs. Its only button is disabled: the sheet goes
// away through hide(), best through a Scope so that it also goes when the work fails.
class LoadingAlert final : public QObject {
    Q_OBJECT
public:
    static LoadingAlert& shared();

    // Hides the alert when destroyed (work finished, failed or threw).
    class Scope {
    public:
        Scope() = default;
        explicit Scope(LoadingAlert* alert) : alert_(alert) {}
        Scope(Scope&& other) noexcept : alert_(std::exchange(other.alert_, nullptr)) {}
        Scope& operator=(Scope&& other) noexcept;
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { release(); }
        // Hides now instead of at the end of the scope.
        void release(std::function<void()> completion = {});

    private:
        QPointer<LoadingAlert> alert_;
    };

    // Both callable from any thread; they hop to the main queue in call order.
    void show(const QString& message);
    void hide(std::function<void()> completion = {});
    [[nodiscard]] Scope showScoped(const QString& message);

    // Main thread.
    bool isShowing() const { return !loadingAlert_.isNull(); }
    QMessageBox* loadingAlert() const { return loadingAlert_; }
    QWidget* loadingParentWindow() const { return loadingParentWindow_; }
    // Key window, else the first visible ordinary window, else an invisible 1 x 1 placeholder.
    static QWidget* parentWindow();

private:
    LoadingAlert() = default;
    void presentSheet(const QString& message);
    void endSheet(std::function<void()> completion);

    QPointer<QMessageBox> loadingAlert_;
    QPointer<QWidget> loadingParentWindow_;
    int parentLevelBefore_ = 0;
};

} // namespace vl
