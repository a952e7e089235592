#pragma once

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace vl::test {

// X key codes of keys that remapping moves (evdev + 8).
inline constexpr std::uint8_t kXCapsLock = 58 + 8;
inline constexpr std::uint8_t kXAltR = 100 + 8;

// Runs setxkbmap on the test display; true when it succeeded.
inline bool setKeymap(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("setxkbmap"), arguments) == 0;
}

// An XKB option (such as "ctrl:nocaps") in force for one test; the plain US keymap comes back
// afterwards, so no later test types on a remapped keyboard.
class KeymapOption {
public:
    explicit KeymapOption(const QString& option) {
        ok_ = setKeymap({QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-option"),
                         QString(), QStringLiteral("-option"), option});
    }
    ~KeymapOption() {
        setKeymap({QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-option"), QString()});
    }
    KeymapOption(const KeymapOption&) = delete;
    KeymapOption& operator=(const KeymapOption&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

} // namespace vl::test
