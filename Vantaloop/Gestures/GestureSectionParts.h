#pragma once

#include "Components/ModeButtonLabel.h"
#include "Gestures/SwiftKeyboardAction.h"
#include "Gestures/SwiftModeTitles.h"
#include "Store/LinkType.h"

#include <QAbstractButton>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QVBoxLayout;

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

// The column of the three tab buttons (window actions, the app's features, links) on its
// tinted card; a click selects the tab by its number.
QWidget* makeTabColumn(qreal fz, std::array<QAbstractButton*, 3>& buttons, QObject* context,
                       const std::function<void(int tab)>& select);
// The links tab: a scroll area of fixed height; its rows go into `rows`, before the closing stretch.
QWidget* makeLinksArea(QVBoxLayout*& rows);

// The mode buttons below the maximize or the close row, in the order given.
template <typename Mode, std::size_t N>
QHBoxLayout* makeModeRow(const std::array<Mode, N>& modes, const QColor& color, qreal fz, QObject* context,
                         const std::function<void(Mode)>& pick, std::vector<ModeButtonLabel*>& buttons) {
    auto* row = new QHBoxLayout();
    row->setSpacing(5);
    for (Mode mode : modes) {
        auto* button = new ModeButtonLabel(title(mode), false, color, fz);
        QObject::connect(button, &QAbstractButton::clicked, context, [pick, mode] { pick(mode); });
        row->addWidget(button);
        buttons.push_back(button);
    }
    row->addStretch(1);
    return row;
}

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
