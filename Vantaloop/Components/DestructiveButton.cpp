#include "Components/DestructiveButton.h"

#include <QColor>
#include <QEvent>
#include <QPalette>
#include <QPushButton>

namespace vl::kit {

namespace {

constexpr const char* kDestructive = "vlDestructive";

void applyRed(QPushButton* button) {
    QPalette palette = button->palette();
    const QColor red = destructive(palette);
    if (palette.color(QPalette::ButtonText) == red) return; // also ends the change it causes
    palette.setColor(QPalette::ButtonText, red);
    button->setPalette(palette);
}

// Repaints the text in the red of the current theme when the theme changes.
class RedFollower final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange)
            if (auto* button = qobject_cast<QPushButton*>(watched)) applyRed(button);
        return false;
    }
};

} // namespace

QColor destructive(const QPalette& palette) {
    // The light or dark of the window behind the button, not of the button's own colours.
    const bool lightWindow = palette.color(QPalette::Window).lightnessF() > 0.5;
    return lightWindow ? QColor(0xB0, 0x1E, 0x1E) : QColor(0xFF, 0x6B, 0x61);
}

void markDestructive(QPushButton* button) {
    if (!button || isMarkedDestructive(button)) return;
    button->setProperty(kDestructive, true);
    button->setDefault(false);
    button->setAutoDefault(false);
    applyRed(button);
    button->installEventFilter(new RedFollower(button));
}

bool isMarkedDestructive(const QPushButton* button) {
    return button && button->property(kDestructive).toBool();
}

} // namespace vl::kit
