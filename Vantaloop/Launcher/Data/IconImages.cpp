#include "Launcher/Data/IconImages.h"

#include "Base/FileNameBytes.h"
#include "Services/ScaledDecode.h"
#include "Services/ThemeIcons.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <memory>
#include <mutex>

namespace vl::iconimages {

namespace {

int pixels(double size) {
    return std::max(1, int(size));
}

QImage drawIcon(int side, const QColor& fill, bool folderShape) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal m = side * 0.12;
    if (folderShape) {
        painter.drawRoundedRect(QRectF(m, side * 0.22, side * 0.4, side * 0.2), side * 0.05, side * 0.05);
        painter.drawRoundedRect(QRectF(m, side * 0.3, side - 2 * m, side * 0.5), side * 0.06, side * 0.06);
    } else {
        painter.drawRoundedRect(QRectF(m, m, side - 2 * m, side - 2 * m), side * 0.18, side * 0.18);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawEllipse(QRectF(side * 0.35, side * 0.35, side * 0.3, side * 0.3));
    }
    return image;
}

// The drawn stand-ins are few (a size and a kind each) but may stand for thousands of links: each
// is drawn once and shared, instead of a picture of its own for every link.
QImage paintedIcon(double size, const QColor& fill, bool folderShape) {
    const int side = pixels(size);
    const QString key = QString::number(side) + QLatin1Char('|') + QString::number(fill.rgba()) +
                        QLatin1Char('|') + QString::number(int(folderShape));
    // Never destroyed: workers may still read it while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& drawn = *new QHash<QString, QImage>;
    std::lock_guard lock(mutex);
    if (const auto it = drawn.constFind(key); it != drawn.constEnd()) return *it;
    if (drawn.size() > 64) drawn.clear(); // sizes change seldom
    return *drawn.insert(key, drawIcon(side, fill, folderShape));
}

} // namespace

QImage loadScaled(const QString& path, double size) {
    // Only a regular file: a FIFO named like a picture would hold the worker until written to.
    if (!filenames::status(path).isRegular) return {};
    QImageReader reader;
    // Qt's file classes cannot reach a name that is not UTF-8: that file is opened by its bytes.
    const std::unique_ptr<QFile> rawNamed =
        filenames::keepsRawBytes(path) ? filenames::openForReading(path) : nullptr;
    if (rawNamed)
        reader.setDevice(rawNamed.get());
    else
        reader.setFileName(path);
    reader.setAllocationLimit(kAllocationLimitMB);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    QSize scaled;
    if (original.isValid() && original.width() > 0 && original.height() > 0) {
        const double scale = std::min(size / original.width(), size / original.height());
        scaled = QSize(std::max(1, int(original.width() * scale + 0.5)),
                       std::max(1, int(original.height() * scale + 0.5)));
    }
    QImage image = scaleddecode::read(reader, scaled);
    if (image.isNull()) return {};
    if (!original.isValid()) // formats that do not know their size up front
        image = image.scaled(pixels(size), pixels(size), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage themeIcon(const QString& nameOrPath, double size, const QStringList& dataDirs) {
    if (nameOrPath.isEmpty()) return {};
    if (QFileInfo(nameOrPath).isAbsolute()) return loadScaled(nameOrPath, size);
    return themeicons::load(nameOrPath, pixels(size), dataDirs);
}

QImage mimeIcon(const QString& path, double size, const QStringList& dataDirs) {
    if (filenames::status(path).isDir) {
        const QImage folder = themeIcon(QStringLiteral("folder"), size, dataDirs);
        return folder.isNull() ? paintedIcon(size, QColor(0x4A, 0x90, 0xD9), true) : folder;
    }
    QMimeType type;
    if (!filenames::keepsRawBytes(path)) {
        type = QMimeDatabase().mimeTypeForFile(QFileInfo(path));
    } else {
        const std::unique_ptr<QFile> file = filenames::openForReading(path);
        type = file ? QMimeDatabase().mimeTypeForFileNameAndData(filenames::shown(path), file.get())
                    : QMimeDatabase().mimeTypeForFile(filenames::shown(path), QMimeDatabase::MatchExtension);
    }
    for (const QString& name : {type.iconName(), type.genericIconName(), QStringLiteral("text-x-generic")}) {
        const QImage image = themeIcon(name, size, dataDirs);
        if (!image.isNull()) return image;
    }
    return paintedIcon(size, QColor(0x9A, 0x9A, 0x9A), false);
}

QImage genericApplicationIcon(double size) {
    return paintedIcon(size, QColor(0x6E, 0x7B, 0x8B), false);
}

} // namespace vl::iconimages

namespace vl::iconimages {

QImage kindSymbol(LinkType type, double size) {
    switch (type) {
    case LinkType::folder:
        return paintedIcon(size, QColor(0x4A, 0x90, 0xD9), true);
    case LinkType::web:
        return paintedIcon(size, QColor(0x3C, 0xA5, 0x7A), false);
    case LinkType::file:
    case LinkType::application:
        break;
    }
    return paintedIcon(size, QColor(0x9A, 0x9A, 0x9A), false);
}

} // namespace vl::iconimages
