/*
 * Shows excluded applications in a settings card and reports clicks without changing the entries
 * itself. setEntries discards the widget that holds the rows and builds a new one: a text for the
 * empty list, plain rows, or rows inside a scroll area. listHolder_ points at whichever is shown.
 * A row's button emits toggleClicked with a copy of its entry, so the owner has to call setEntries
 * again for a change to appear. readDesktopEntry stands apart as a small parser of desktop files.
 */
#include "Components/ExcludedAppList.h"

#include "Base/Localization.h"
#include "Components/KitStyle.h"
#include "Components/SelectAddButton.h"
#include "Components/SettingsCard.h"
#include "Services/ThemeIcons.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextStream>
#include <QVBoxLayout>

namespace vl {

namespace {

constexpr int scrollFrom = 5;
// The height is fixed, so further rows lengthen the scrolled content and not the card.
constexpr int scrollHeight = 140;

// The generic application symbol, tinted with the secondary colour.
QPixmap genericIcon(const QWidget* widget, int size) {
    QPixmap pixmap = QIcon(QStringLiteral(":/Symbols/app.badge.svg")).pixmap(size, size);
    QPainter painter(&pixmap);
    // SourceIn keeps the alpha already in the pixmap and replaces its colour, so the fill tints
    // the symbol and not the square around it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), kit::secondary(widget));
    return pixmap;
}

} // namespace

DesktopEntryFields readDesktopEntry(const QString& path) {
    DesktopEntryFields fields;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return fields;
    QTextStream in(&file);
    // Keys count only between the "[Desktop Entry]" line and the next group header, so the Name of
    // a "[Desktop Action ...]" group is not picked up.
    bool inMain = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain) continue;
        // The first value that is not empty wins. The "=" must follow the key directly, so
        // translated keys such as "Name[de]=" are passed over. Both prefixes are five characters
        // long, hence mid(5).
        if (fields.name.isEmpty() && line.startsWith(QLatin1String("Name=")))
            fields.name = line.mid(5).trimmed();
        if (fields.icon.isEmpty() && line.startsWith(QLatin1String("Icon=")))
            fields.icon = line.mid(5).trimmed();
    }
    return fields;
}

ExcludeToggleButton::ExcludeToggleButton(bool enabled, qreal fontSize, QWidget* parent)
    : QAbstractButton(parent), enabled_(enabled), fontSize_(fontSize) {
    setCursor(Qt::PointingHandCursor);
}

QSize ExcludeToggleButton::sizeHint() const {
    // Leaves room around the circle: font size 13 gives a side of 19, while the circle is 15
    // across.
    const int side = int(fontSize_ + 6);
    return {side, side};
}

void ExcludeToggleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const qreal r = fontSize_ / 2 + 1;
    const qreal arm = r * 0.5;
    // Keeps the bar visible at small sizes: font size 10 gives r = 6 and 1.32, raised to 1.5.
    const qreal bar = std::max(1.5, r * 0.22);
    QPainterPath circle;
    circle.addEllipse(c, r, r);
    QPainterPath mark;
    mark.addRect(QRectF(c.x() - arm, c.y() - bar / 2, 2 * arm, bar));
    if (!enabled_) {
        QPainterPath upright;
        upright.addRect(QRectF(c.x() - bar / 2, c.y() - arm, bar, 2 * arm));
        mark = mark.united(upright);
    }
    // The mark is cut out of the circle, so whatever lies behind the button shows through it.
    painter.fillPath(circle.subtracted(mark), kit::secondary(this));
}

ExcludedAppList::ExcludedAppList(const QColor& color, qreal fontSize, QWidget* parent)
    : QWidget(parent), color_(color), fontSize_(fontSize) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->setSpacing(5);
    auto* title = new QLabel(localized("quova.settings.exclude.title"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(kit::systemFont(fontSize_ + 1, QFont::Medium));
    addButton_ = new SelectAddButton(color_, fontSize_, SelectAddButtonStyle::icon, this);
    connect(addButton_, &QAbstractButton::clicked, this, &ExcludedAppList::addClicked);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(addButton_);
    layout->addLayout(header);

    auto* content = new QWidget();
    cardLayout_ = new QVBoxLayout(content);
    cardLayout_->setContentsMargins(0, 0, 0, 0);
    cardLayout_->setSpacing(10);
    layout->addWidget(settingsCard(content, 10));
    // Builds the empty list's row, so a holder exists before the owner supplies entries.
    setEntries({});
}

QList<QAbstractButton*> ExcludedAppList::rowButtons() const {
    // The search goes through all levels, so it finds the buttons whether the holder is the rows
    // widget itself or a scroll area around it. The empty list's row has none.
    return listHolder_ ? listHolder_->findChildren<QAbstractButton*>() : QList<QAbstractButton*>{};
}

void ExcludedAppList::setEntries(const QList<ExcludedAppEntry>& apps) {
    if (listHolder_) {
        cardLayout_->removeWidget(listHolder_);
        listHolder_->hide();        // until deleted it would draw under the new list
        listHolder_->deleteLater(); // a row's own click may have led here
        listHolder_ = nullptr;
        // The scroll area, when there is one, is the holder itself, so this pointer must be
        // cleared along with it.
        scroll_ = nullptr;
    }
    if (apps.isEmpty()) {
        listHolder_ = new QWidget();
        auto* row = new QHBoxLayout(listHolder_);
        row->setContentsMargins(0, 0, 0, 0);
        auto* empty = new QLabel(localized("quova.settings.exclude.empty"), listHolder_);
        empty->setTextFormat(Qt::PlainText);
        empty->setFont(kit::systemFont(fontSize_ - 1));
        empty->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(empty);
        row->addStretch();
        cardLayout_->addWidget(listHolder_);
        return;
    }
    auto* rows = new QWidget();
    auto* stack = new QVBoxLayout(rows);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    for (const ExcludedAppEntry& app : apps) {
        auto* row = new QWidget(rows);
        // The style sheet below selects by this name, which keeps the fill off the labels and the
        // button inside the row.
        row->setObjectName(QStringLiteral("excludeRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        if (app.enabled) {
            // Written as #AARRGGBB, so that the alpha reaches the style sheet; without it the fill
            // would be opaque.
            const QColor fill = kit::withOpacity(color_, 0.5);
            row->setStyleSheet(QStringLiteral("#excludeRow { background: %1; border-radius: 6px; }")
                                   .arg(fill.name(QColor::HexArgb)));
        }
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(5, 5, 5, 5);
        line->setSpacing(5);
        auto* icon = new QLabel(row);
        icon->setFixedSize(20, 20);
        icon->setPixmap(genericIcon(this, 16));
        // The entry's icon is looked up off the interface thread; the generic one shows until then.
        const qreal ratio = devicePixelRatioF();
        // Asks for 20 points in device pixels, which is 40 at ratio 2, and then marks the image
        // with that ratio so that it fits the 20 by 20 label. A null image leaves the generic icon
        // in place.
        themeicons::requestAppIcon(app.bundleId, int(20 * ratio), icon, [icon, ratio](QImage image) {
            if (image.isNull()) return;
            image.setDevicePixelRatio(ratio);
            icon->setPixmap(QPixmap::fromImage(image));
        });
        icon->setAlignment(Qt::AlignCenter);
        auto* name = new QLabel(app.title, row);
        name->setTextFormat(Qt::PlainText);
        name->setFont(kit::systemFont(fontSize_ - 1));
        auto* button = new ExcludeToggleButton(app.enabled, fontSize_, row);
        // The entry is captured by value, because the click comes long after the loop and the
        // caller's list may be gone by then.
        connect(button, &QAbstractButton::clicked, this, [this, app] { emit toggleClicked(app); });
        line->addWidget(icon);
        line->addWidget(name);
        line->addStretch();
        line->addWidget(button);
        stack->addWidget(row);
    }
    if (apps.size() >= scrollFrom) {
        scroll_ = new QScrollArea();
        scroll_->setWidget(rows);
        // The rows follow the width of the viewport, so no horizontal scroll bar is needed.
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setFixedHeight(scrollHeight);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->viewport()->setAutoFillBackground(false);
        // This has to come after setWidget, which switches the widget's background filling on;
        // otherwise the rows would cover the card's own background.
        rows->setAutoFillBackground(false);
        listHolder_ = scroll_;
    } else {
        listHolder_ = rows;
    }
    // The holder was made without a parent; adding it to the layout makes the card's content
    // widget its owner.
    cardLayout_->addWidget(listHolder_);
}

} // namespace vl
