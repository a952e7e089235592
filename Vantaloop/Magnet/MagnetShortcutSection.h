#pragma once

#include "Magnet/MagnetShortcutChoice.h"

#include <QColor>
#include <QWidget>

#include <map>

class QHBoxLayout;
class QLabel;

namespace vl {

class ShortcutButtonLabel;
class ShortcutKeyLabel;

// One chord button per chord, in the order of all chords; the one the operation holds is selected.
class ShortcutSelectorView final : public QWidget {
    Q_OBJECT
public:
    ShortcutSelectorView(MagnetShortcutChoice& choice, MagnetShortcutChoice::Operation operation,
                         const QColor& color, qreal fontSize, QWidget* parent = nullptr);
    ShortcutButtonLabel* button(MagnetShortcut shortcut) const { return buttons_.at(shortcut); }

private:
    void refresh();

    MagnetShortcutChoice& choice_;
    MagnetShortcutChoice::Operation operation_;
    std::map<MagnetShortcut, ShortcutButtonLabel*> buttons_;
};

// The chosen chord as a key cap followed by what holding it does.
class ShortcutInfoView final : public QWidget {
    Q_OBJECT
public:
    ShortcutInfoView(const QString& shortcut, const QString& description, const QColor& color, qreal fontSize,
                     QWidget* parent = nullptr);
    void setShortcut(const QString& shortcut);
    QString shortcut() const;

private:
    QHBoxLayout* layout_;
    ShortcutKeyLabel* key_;
    QColor color_;
    qreal fontSize_;
};

// The drag or the resize section: its title, and a card with the chord buttons and the info line.
class MagnetShortcutSection final : public QWidget {
    Q_OBJECT
public:
    MagnetShortcutSection(MagnetShortcutChoice& choice, MagnetShortcutChoice::Operation operation,
                          const QColor& color, qreal fontSize, QWidget* parent = nullptr);
    ShortcutSelectorView* selector() const { return selector_; }
    ShortcutInfoView* info() const { return info_; }

private:
    ShortcutSelectorView* selector_;
    ShortcutInfoView* info_;
};

} // namespace vl
