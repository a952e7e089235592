#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace vl::SpaceWidgets {

// Base font size of the Space pages and the snapshot dialog.
inline constexpr qreal fz = 12;

// A label that shows its text as plain text (names and paths come from outside).
QLabel* plainLabel(const QString& text, qreal size, QWidget* parent, bool secondary = false,
                   QFont::Weight weight = QFont::Normal);

// Puts a list of rows into the layout: as it is below five rows, else in a scroll area 140
// points high, which keeps the window's height bounded.
void addBoundedList(QVBoxLayout* layout, QWidget* rows, int rowCount);

} // namespace vl::SpaceWidgets
