#include "Space/SpaceWidgets.h"

#include "Components/KitStyle.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vl::SpaceWidgets {

QLabel* plainLabel(const QString& text, qreal size, QWidget* parent, bool secondary, QFont::Weight weight) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(kit::systemFont(size, weight));
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kit::secondary(label));
        label->setPalette(palette);
    }
    return label;
}

void addBoundedList(QVBoxLayout* layout, QWidget* rows, int rowCount) {
    QWidget* holder = layout->parentWidget();
    if (rowCount < 5) {
        rows->setParent(holder);
        layout->addWidget(rows);
        return;
    }
    auto* scroll = new QScrollArea(holder);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(140);
    layout->addWidget(scroll);
}

} // namespace vl::SpaceWidgets
