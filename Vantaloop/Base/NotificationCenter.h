#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace vl {

// Keeps an observer registered; removing happens when the token is destroyed or reset.
class Observation {
public:
    Observation() = default;
    explicit Observation(std::function<void()> remove) : remove_(std::move(remove)) {}
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    Observation(Observation&& other) noexcept : remove_(std::exchange(other.remove_, nullptr)) {}
    Observation& operator=(Observation&& other) noexcept {
        if (this != &other) {
            reset();
            remove_ = std::exchange(other.remove_, nullptr);
        }
        return *this;
    }
    ~Observation() { reset(); }
    bool isActive() const { return static_cast<bool>(remove_); }
    void reset() {
        if (remove_) std::exchange(remove_, nullptr)();
    }

private:
    std::function<void()> remove_;
};

// The in-process notification hub, keyed by names such as "FocusConfigChanged".
// Posting on the main thread delivers synchronously, in registration order;
// posting from another thread delivers later on the main thread.
class NotificationCenter {
public:
    using Handler = std::function<void(const QVariantMap& userInfo)>;

    static NotificationCenter& shared();

    [[nodiscard]] Observation observe(const QString& name, Handler handler);
    void post(const QString& name, const QVariantMap& userInfo = {});

    NotificationCenter();
    ~NotificationCenter();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vl
