#pragma once

#include "Magnet/MagnetShortcut.h"

#include <QObject>

namespace vl {

// The page's two chord choices, shared by the drag and the resize sections. Choosing for one
// operation the chord the other holds swaps them; every choice is stored and announced with
// "MagnetConfigChanged".
class MagnetShortcutChoice final : public QObject {
    Q_OBJECT
public:
    enum class Operation { drag, resize };

    MagnetShortcutChoice(MagnetShortcut drag, MagnetShortcut resize, QObject* parent = nullptr);

    MagnetShortcut shortcut(Operation operation) const;
    // The user picks a chord for one operation (also the one it holds already).
    void choose(Operation operation, MagnetShortcut chosen);
    // Takes the stored chords again, without storing or announcing anything.
    void load(MagnetShortcut drag, MagnetShortcut resize);

signals:
    void changed();

private:
    MagnetShortcut drag_;
    MagnetShortcut resize_;
};

} // namespace vl
