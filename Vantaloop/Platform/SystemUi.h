#pragma once

#include <memory>
#include <optional>

namespace vl {

// Typed requests to the desktop's own interface, in place of scripts sent to it.
class SystemUi {
public:
    enum class Bar { dock, menuBar };

    virtual ~SystemUi() = default;

    // The desktop's auto-hide setting for the bar; nothing when no backend knows it.
    virtual std::optional<bool> autohide(Bar bar) const = 0;
    // False when unsupported or refused; the desktop's setting is then left untouched.
    virtual bool setAutohide(Bar bar, bool hidden) = 0;

    // The installed backend; by default one that supports nothing.
    static SystemUi& shared();
    static void setShared(std::shared_ptr<SystemUi> systemUi);
};

// The desktop offers neither setting: every request is reported unsupported.
class UnsupportedSystemUi final : public SystemUi {
public:
    std::optional<bool> autohide(Bar) const override { return std::nullopt; }
    bool setAutohide(Bar, bool) override { return false; }
};

} // namespace vl
