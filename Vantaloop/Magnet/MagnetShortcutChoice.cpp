/*
 * Keeps the drag and resize chords in memory and writes each pick through to the settings before
 * announcing it and emitting changed.
 */
#include "Magnet/MagnetShortcutChoice.h"

#include "Base/NotificationCenter.h"
#include "Magnet/Magnet.h"

namespace vl {

MagnetShortcutChoice::MagnetShortcutChoice(MagnetShortcut drag, MagnetShortcut resize, QObject* parent)
    : QObject(parent), drag_(drag), resize_(resize) {}

MagnetShortcut MagnetShortcutChoice::shortcut(Operation operation) const {
    return operation == Operation::drag ? drag_ : resize_;
}

// With drag on controlOption and resize on optionShift, picking optionShift for drag leaves resize
// with controlOption. Picking the chord already held swaps nothing as long as the two differ, but
// is still stored and announced.
void MagnetShortcutChoice::choose(Operation operation, MagnetShortcut chosen) {
    const bool forDrag = operation == Operation::drag;
    MagnetShortcut& mine = forDrag ? drag_ : resize_;
    MagnetShortcut& other = forDrag ? resize_ : drag_;
    const MagnetShortcut old = mine;
    mine = chosen;
    forDrag ? Magnet::setMagnetDragShortcut(chosen) : Magnet::setMagnetResizeShortcut(chosen);
    if (other == chosen) {
        other = old;
        forDrag ? Magnet::setMagnetResizeShortcut(old) : Magnet::setMagnetDragShortcut(old);
    }
    NotificationCenter::shared().post(QStringLiteral("MagnetConfigChanged"));
    emit changed();
}

void MagnetShortcutChoice::load(MagnetShortcut drag, MagnetShortcut resize) {
    drag_ = drag;
    resize_ = resize;
    emit changed();
}

} // namespace vl
