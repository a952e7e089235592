#pragma once

#include "Platform/InputSource.h"

#include <memory>
#include <optional>

namespace vl {

// A declaration that the program may swallow one key combination (also with further modifiers
// held) or the right button; released when destroyed.
class InputClaim {
public:
    InputClaim() = default;
    static InputClaim key(std::shared_ptr<InputSource> source, KeyCombination combination);
    static InputClaim rightButton(std::shared_ptr<InputSource> source);

    InputClaim(InputClaim&& other) noexcept { *this = std::move(other); }
    InputClaim& operator=(InputClaim&& other) noexcept;
    InputClaim(const InputClaim&) = delete;
    InputClaim& operator=(const InputClaim&) = delete;
    ~InputClaim();

    // False when another program holds the combination, so the event cannot be kept from it.
    bool isAvailable() const;
    void reset();

private:
    std::weak_ptr<InputSource> source_;
    std::optional<KeyCombination> key_; // unset: the right button
    bool held_ = false;
    bool availableAtClaim_ = false;
};

} // namespace vl
