/*
 * Stores the slid windows as one compact JSON array and reads them back. Both functions rely on
 * the same six keys, so a key renamed only in write makes read skip every entry.
 */
#include "Slide/SlideRecordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace vl::SlideRecordFile {

std::vector<Entry> read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Text that does not parse gives a null document, whose array() is empty, so the result is an
    // empty list.
    const auto document = QJsonDocument::fromJson(file.read(64 * 1024));
    std::vector<Entry> entries;
    for (const auto& value : document.array()) {
        const QJsonObject o = value.toObject();
        const double pid = o.value("pid").toDouble(-1);
        const double wid = o.value("wid").toDouble(-1);
        const QRectF frame(o.value("x").toDouble(NAN), o.value("y").toDouble(NAN),
                           o.value("width").toDouble(NAN), o.value("height").toDouble(NAN));
        const bool finite = std::isfinite(frame.x()) && std::isfinite(frame.y()) && frame.width() > 0 &&
                            frame.height() > 0 && frame.width() < 1e6 && frame.height() < 1e6;
        // The ranges are checked before the casts, since converting an out-of-range double to an
        // integer is undefined. Missing or non-numeric fields fail here too: pid and wid become
        // -1, and a NaN width is not > 0.
        if (pid <= 0 || wid <= 0 || wid > 0xFFFFFFFFu || pid > 0x7FFFFFFF || !finite) continue;
        entries.push_back({std::int32_t(pid), std::uint32_t(wid), frame});
    }
    return entries;
}

void write(const QString& path, const std::vector<Entry>& entries) {
    if (entries.empty()) {
        QFile::remove(path);
        return;
    }
    QJsonArray array;
    for (const auto& e : entries)
        array.append(QJsonObject{{"pid", e.pid},
                                 {"wid", double(e.wid)},
                                 {"x", e.showBounds.x()},
                                 {"y", e.showBounds.y()},
                                 {"width", e.showBounds.width()},
                                 {"height", e.showBounds.height()}});
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile does not create directories, hence mkpath first. The old file stays until commit()
    // replaces it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    file.commit();
}

} // namespace vl::SlideRecordFile
