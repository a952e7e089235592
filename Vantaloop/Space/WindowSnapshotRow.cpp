#include "Space/WindowSnapshotRow.h"

#include "Base/Localization.h"
#include "Components/KitStyle.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace vl {

namespace {
QToolButton* smallButton(const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

QIcon WindowSnapshotRow::appIcon(const QString& bundleIdentifier) {
    const QIcon themed = QIcon::fromTheme(bundleIdentifier);
    if (!themed.isNull()) return themed;
    return QIcon(QStringLiteral(":/Symbols/app.badge.svg"));
}

WindowSnapshotRow::WindowSnapshotRow(const WindowSnapshot& window, qreal fz, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(4);
    const Qt::Alignment alignment = window.projectPaths.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop;

    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon(window.bundleIdentifier).pixmap(20, 20));
    icon->setFixedSize(20, 20);
    row->addWidget(icon, 0, alignment);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(window.appName.isEmpty() ? window.bundleIdentifier : window.appName, this);
    name->setTextFormat(Qt::PlainText);
    name->setFont(kit::systemFont(fz));
    texts->addWidget(name);
    for (int i = 0; i < window.projectPaths.size(); ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        auto* path = new QLabel(this);
        path->setTextFormat(Qt::PlainText);
        path->setFont(kit::systemFont(fz - 2));
        path->setText(path->fontMetrics().elidedText(window.projectPaths[i], Qt::ElideMiddle, 300));
        // A path is outside text: escaped, so a tooltip never reads it as markup.
        path->setToolTip(Qt::convertFromPlainText(window.projectPaths[i], Qt::WhiteSpaceNoWrap));
        QPalette palette = path->palette();
        palette.setColor(QPalette::WindowText, kit::secondary(this));
        path->setPalette(palette);
        auto* remove = smallButton(QStringLiteral("\u2715"), localized("space.dialog.remove_path"), this);
        connect(remove, &QToolButton::clicked, this, [this, i] { emit removePathRequested(i); });
        line->addWidget(path);
        line->addWidget(remove);
        line->addStretch();
        texts->addLayout(line);
    }
    row->addLayout(texts, 1);

    auto* addFiles = smallButton(localized("space.dialog.add_files"), {}, this);
    auto* addFolder = smallButton(localized("space.dialog.add_folder"), {}, this);
    connect(addFiles, &QToolButton::clicked, this, &WindowSnapshotRow::addFilesRequested);
    connect(addFolder, &QToolButton::clicked, this, &WindowSnapshotRow::addFolderRequested);
    row->addWidget(addFiles, 0, alignment);
    row->addWidget(addFolder, 0, alignment);
}

} // namespace vl
