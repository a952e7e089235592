/*
 * Builds the settings section in which snapping grids are switched on and off. A click reaches
 * GridSelector::nextCheckState, which flips the button; the toggled signal this raises redraws the
 * tile's line preview and makes GridSection refresh its summary and label colours, and after that
 * the new value is stored and announced. The buttons' checked states are what the section reads
 * for its texts, so it keeps no selection of its own. The initial set is used only to build the
 * tiles.
 */
#include "Magnet/GridSection.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Components/KitStyle.h"
#include "Components/SettingsCard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vl {

namespace {

// Columns come first, as in the enum names: x3x2 gives "3x2" and x8 gives "8x8".
QString gridName(GridType type) {
    return QStringLiteral("%1x%2").arg(gridColumns(type)).arg(gridRows(type));
}

// The cases cover the grids in kOfferedGrids. Another type still gets a readable name from its
// dimensions, such as "4x2" for x4x2, so a newly offered grid works before it has a translation.
QString localizedGridName(GridType type) {
    switch (type) {
    case GridType::x3x2:
        return localized("magnet.settings.grid.3x2");
    case GridType::x6:
        return localized("magnet.settings.grid.6x6");
    case GridType::x8:
        return localized("magnet.settings.grid.8x8");
    case GridType::x10:
        return localized("magnet.settings.grid.10x10");
    case GridType::x12:
        return localized("magnet.settings.grid.12x12");
    default:
        return gridName(type);
    }
}

// QLabel draws its text in the WindowText role. Changing a copy of the label's own palette leaves
// its other roles as they were.
void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel* plainLabel(const QString& text, qreal size, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(kit::systemFont(size, weight));
    return label;
}

} // namespace

// Walks kOfferedGrids instead of the map, so the names come in the order of the tiles and entries
// for grids not offered are ignored. A grid missing from the map counts as off. With x8 and x10
// on, the names inserted are "8x8, 10x10".
QString gridStatusText(const std::map<GridType, bool>& selected) {
    QStringList on;
    for (const GridType type : kOfferedGrids) {
        const auto found = selected.find(type);
        if (found != selected.end() && found->second) on << gridName(type);
    }
    if (on.isEmpty()) return localized("magnet.settings.grid.status.disabled");
    // Each offered grid adds at most one name, so equal counts mean that all of them are on.
    if (on.size() == int(kOfferedGrids.size())) return localized("magnet.settings.grid.status.all_enabled");
    // A plain comma in every language: the usual interface fonts have no ideographic one.
    return localized("magnet.settings.grid.status.partial_enabled").arg(on.join(QStringLiteral(", ")));
}

// Both counts are raised to at least 1 because lines() divides by them; a count of 0 or less then
// simply gives no lines in that direction.
GridLinesView::GridLinesView(int rows, int columns, bool selected, const QColor& gridColor,
                             QSizeF containerSize, QWidget* parent)
    : QWidget(parent), rows_(std::max(1, rows)), columns_(std::max(1, columns)), selected_(selected),
      gridColor_(gridColor), size_(containerSize) {
    setFixedSize(containerSize.toSize());
    // The view covers its tile, so clicks have to pass through it to reach the button underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GridLinesView::setSelected(bool selected) {
    selected_ = selected;
    update();
}

// Starting at 1 and stopping before the count leaves out the borders. For 3 columns and 2 rows in
// 80 by 62, the vertical lines stand at about x = 26.7 and 53.3, and the single horizontal one at
// y = 31.
std::vector<QLineF> GridLinesView::lines() const {
    const qreal w = size_.width();
    const qreal h = size_.height();
    std::vector<QLineF> result;
    for (int i = 1; i < columns_; ++i)
        result.emplace_back(w / columns_ * i, 0, w / columns_ * i, h);
    for (int i = 1; i < rows_; ++i)
        result.emplace_back(0, h / rows_ * i, w, h / rows_ * i);
    return result;
}

QColor GridLinesView::strokeColor() const {
    return selected_ ? gridColor_ : kit::secondary(this, 0.6);
}

void GridLinesView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(rect());
    QPen pen(strokeColor(), 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    const auto all = lines();
    painter.drawLines(all.data(), int(all.size()));
}

GridSelector::GridSelector(GridType type, bool selected, const QColor& gridColor, QWidget* parent)
    : QAbstractButton(parent), type_(type), gridColor_(gridColor) {
    setCheckable(true);
    // Set before the connection below and without passing through nextCheckState, so the initial
    // state stores and posts nothing. The preview gets the same state through its constructor.
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kTileSize);
    preview_ =
        new GridLinesView(gridRows(type), gridColumns(type), selected, gridColor, QSizeF(kTileSize), this);
    connect(this, &QAbstractButton::toggled, preview_, &GridLinesView::setSelected);
}

QSize GridSelector::sizeHint() const {
    return kTileSize;
}

// QAbstractButton calls this on a click. The value must be stored before the post, since observers
// such as MagnetMonitor reload their settings from the store.
void GridSelector::nextCheckState() {
    // The click flips the grid, stores it and announces it: one key, one notification.
    setChecked(!isChecked());
    SettingsStore::shared().setValue(gridKey(type_), isChecked());
    NotificationCenter::shared().post(QStringLiteral("MagnetConfigChanged"));
}

// Draws only the background and the border; the preview is a child widget and paints its lines on
// top.
void GridSelector::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    kit::paintRoundedRect(painter, QRectF(rect()), 2,
                          on ? kit::withOpacity(gridColor_, 0.3) : kit::secondary(this, 0.1),
                          on ? gridColor_ : kit::secondary(this, 0.6));
}

GridSection::GridSection(const QColor& color, qreal fontSize, const GridSet& initial, QWidget* parent)
    : QWidget(parent), color_(color) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setSpacing(5);
    header->addWidget(plainLabel(localized("magnet.settings.grid.title"), fontSize + 1, QFont::Medium, this));
    header->addStretch(1);
    status_ = plainLabel(QString(), fontSize, QFont::Normal, this);
    header->addWidget(status_);
    layout->addLayout(header);

    auto* row = new QWidget();
    auto* tiles = new QHBoxLayout(row);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(10);
    for (const GridType type : kOfferedGrids) {
        auto* column = new QVBoxLayout();
        column->setSpacing(10);
        auto* selector = new GridSelector(type, initial.contains(type), color, row);
        auto* name = plainLabel(localizedGridName(type), fontSize, QFont::Normal, row);
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(selector, 0, Qt::AlignHCenter);
        column->addWidget(name, 0, Qt::AlignHCenter);
        tiles->addLayout(column);
        selectors_[type] = selector;
        names_[type] = name;
        // Connected after the selector's own link to its preview, so the preview has the new state
        // before the summary changes. Passing `this` as context drops the connection when the
        // section is destroyed.
        connect(selector, &QAbstractButton::toggled, this, [this] { refresh(); });
    }
    layout->addWidget(settingsCard(row, 10));
    // Has to come last: it needs the status label and both maps filled, and it gives the so far
    // empty status label its first text.
    refresh();
}

// Asks the buttons and not the store, because it runs during toggled, when the store still holds
// the old value.
QString GridSection::statusText() const {
    std::map<GridType, bool> selected;
    for (const auto& [type, selector] : selectors_)
        selected[type] = selector->isSelected();
    return gridStatusText(selected);
}

bool GridSection::anyEnabled() const {
    for (const auto& [type, selector] : selectors_)
        if (selector->isSelected()) return true;
    return false;
}

void GridSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The labels carry colours fixed in their own palettes, so a theme change reaches them only by
    // setting these again. Setting a label's palette sends the event to that label and not to this
    // section, so refresh does not trigger itself.
    if (event->type() == QEvent::PaletteChange) refresh();
}

void GridSection::refresh() {
    status_->setText(statusText());
    setTextColor(status_, anyEnabled() ? color_ : kit::secondary(this));
    // The constructor fills names_ and selectors_ with the same keys, so the lookup with at() does
    // not throw.
    for (const auto& [type, name] : names_)
        setTextColor(name, selectors_.at(type)->isSelected() ? color_ : kit::secondary(this));
}

} // namespace vl
