#pragma once

#include "Components/PillTextButton.h"

#include <cstdint>
#include <optional>

namespace vl {

// Shows a recorded shortcut (or the invitation to set one) on an accent pill; clicked() opens
// the shortcut dialog.
class ShortcutButton final : public PillTextButton {
    Q_OBJECT
public:
    ShortcutButton(std::optional<std::uint16_t> keyCode, std::uint64_t flags, QWidget* parent = nullptr);

    void setShortcut(std::optional<std::uint16_t> keyCode, std::uint64_t flags);
    std::optional<std::uint16_t> keyCode() const { return keyCode_; }
    std::uint64_t flags() const { return flags_; }

    static QString textFor(std::optional<std::uint16_t> keyCode, std::uint64_t flags);

private:
    std::optional<std::uint16_t> keyCode_;
    std::uint64_t flags_ = 0;
};

} // namespace vl
