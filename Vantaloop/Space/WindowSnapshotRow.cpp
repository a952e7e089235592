/*
 * Lays out one window of a snapshot: icon, name, project paths with a remove button each, and the
 * two add buttons. The constructor reads the saved window once, and the buttons only emit signals,
 * so changing the snapshot is left to whoever is connected. The icon is the one part replaced
 * later, when its lookup answers.
 */
#include "Space/WindowSnapshotRow.h"

#include "Base/Localization.h"
#include "Components/KitStyle.h"
#include "Components/TextTone.h"
#include "Services/ThemeIcons.h"
#include "Space/SpaceWidgets.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace vl {

namespace {
constexpr int kIconSide = 20;

// The generic application picture in the secondary colour, for rows without an icon of their own.
QPixmap genericIcon(const QWidget* row) {
    QPixmap pixmap = QIcon(QStringLiteral(":/Symbols/app.badge.svg")).pixmap(kIconSide, kIconSide);
    QPainter painter(&pixmap);
    // SourceIn keeps the transparency of the picture and replaces its colour; a plain fill would
    // paint the whole square.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), kit::secondary(row));
    return pixmap;
}

QToolButton* smallButton(const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

WindowSnapshotRow::WindowSnapshotRow(const WindowSnapshot& window, qreal fz, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(4);
    // Paths make the row taller, so the icon and the add buttons then line up with the name at the
    // top instead of floating in the middle.
    const Qt::Alignment alignment = window.projectPaths.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop;

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setPixmap(genericIcon(this));
    icon->setFixedSize(kIconSide, kIconSide);
    // The entry's icon is looked up off the interface thread; the generic one shows until then.
    const qreal ratio = devicePixelRatioF();
    // The size is asked for in device pixels: at a ratio of 1.5 the 20-point side needs a 30-pixel
    // image.
    themeicons::requestAppIcon(window.bundleIdentifier, int(kIconSide * ratio), icon,
                               [icon, ratio](QImage image) {
                                   // A null image leaves the generic picture in place.
                                   if (image.isNull()) return;
                                   // Without the ratio, a 30-pixel image would count as 30 points
                                   // and be cropped by the 20-point label.
                                   image.setDevicePixelRatio(ratio);
                                   icon->setPixmap(QPixmap::fromImage(image));
                               });
    row->addWidget(icon, 0, alignment);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // An entry without an application name shows its bundle identifier instead.
    auto* name = SpaceWidgets::elidedLabel(
        window.appName.isEmpty() ? window.bundleIdentifier : window.appName, fz, this, Qt::ElideRight);
    texts->addWidget(name);
    for (int i = 0; i < window.projectPaths.size(); ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        auto* path = SpaceWidgets::elidedLabel(window.projectPaths[i], fz - 2, this, Qt::ElideMiddle);
        path->setAlwaysTipped(true);
        kit::setTextTone(path, kit::TextTone::secondary);
        auto* remove = smallButton(QStringLiteral("\u2715"), localized("space.dialog.remove_path"), this);
        // The index is captured by value, as the path's position when the row was built. Removing
        // path 0 moves path 1 to position 0, so the row has to be built anew after a removal.
        connect(remove, &QToolButton::clicked, this, [this, i] { emit removePathRequested(i); });
        line->addWidget(path);
        line->addWidget(remove);
        // The stretch takes the spare width, which keeps the remove button right beside a short
        // path.
        line->addStretch();
        texts->addLayout(line);
    }
    // The factor of 1 gives the texts the spare width and pushes the add buttons to the far edge.
    row->addLayout(texts, 1);

    auto* addFiles = smallButton(localized("space.dialog.add_files"), {}, this);
    auto* addFolder = smallButton(localized("space.dialog.add_folder"), {}, this);
    connect(addFiles, &QToolButton::clicked, this, &WindowSnapshotRow::addFilesRequested);
    connect(addFolder, &QToolButton::clicked, this, &WindowSnapshotRow::addFolderRequested);
    row->addWidget(addFiles, 0, alignment);
    row->addWidget(addFolder, 0, alignment);
}

} // namespace vl
