#pragma once

#include <QObject>
#include <QString>

namespace vl {

// Checks whether a newer version exists.
class UpdateManager final : public QObject {
    Q_OBJECT
public:
    enum class State { idle, checking, upToDate, failed };

    static UpdateManager& shared();

    void checkForUpdates(bool showDialog);
    State state() const { return state_; }
    // Localization key describing the current state.
    QString stateKey() const;

signals:
    void stateChanged();

private:
    UpdateManager() = default;
    void setState(State state);
    State state_ = State::idle;
};

} // namespace vl
