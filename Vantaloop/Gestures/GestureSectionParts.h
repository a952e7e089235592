#pragma once

#include "Gestures/SwiftKeyboardAction.h"
#include "Store/LinkType.h"

#include <QAbstractButton>
#include <QFont>
#include <QIcon>
#include <QWidget>

namespace vl::GestureParts {

// Pieces both gesture sections are built of.

// Whether the action's feature is off, which leaves its controls inert; read on every refresh.
bool featureIsOff(SwiftKeyboardAction action);
// Inert widgets take no clicks and are drawn at half opacity.
void setInert(QWidget* widget, bool inert);
// The symbol of a link without an icon of its own.
QIcon fallbackIcon(const QWidget* widget, LinkType type);
// The question mark after the minimize, maximize and close labels, carrying the tooltip that
// says these act on the window under the pointer.
QWidget* makeHelpMark(qreal fz);

// A tab of the tab column: a pill as wide as the column, white on the accent when selected.
class TabButton final : public QAbstractButton {
public:
    TabButton(const QString& text, qreal fz, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The question mark in a circle that carries a row's tooltip.
class HelpMark final : public QWidget {
public:
    HelpMark(qreal fz, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int size_;
    QFont font_;
};

} // namespace vl::GestureParts
