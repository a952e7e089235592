#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;
class QObject;

namespace vl {

// The texts dragged between the launcher's own views, and what a drop from elsewhere may bring.
namespace dragpayload {

// Our own drags travel under this private type only, together with a token made once per run,
// so text from other programs (or from another run) is never read as one of our payloads.
inline constexpr const char* kMimeType = "application/x-vantaloop-launcher-item";
inline constexpr const char* kOriginMimeType = "application/x-vantaloop-launcher-origin";

struct AppPayload {
    qint64 sourcePanelId = 0;
    QString path;
};

// "APP:" + panel id + ":" + path.
QString appDragPayload(qint64 panelId, const QString& path);
// "PANEL:" + id and "SUBPANEL:" + id.
QString panelDragPayload(qint64 panelId);
QString subPanelDragPayload(qint64 subPanelId);

// Split at the first two ":" only, so paths and web addresses keep theirs. An empty or
// unreadable panel id reads as 0; fewer than two separators is no payload.
std::optional<AppPayload> parseAppPayload(const QString& text);
// The id of "PANEL:<id>" / "SUBPANEL:<id>" (exactly two parts; an unreadable id reads as 0).
std::optional<qint64> parsePanelPayload(const QString& text);
std::optional<qint64> parseSubPanelPayload(const QString& text);
// A signed decimal 64-bit id: optional sign, digits only, in range.
std::optional<qint64> parseId(const QString& text);

// The drag item for a payload text.
QMimeData* makeMimeData(const QString& text);
// The payload text of a drop, only when it was made by makeMimeData in this run.
std::optional<QString> ownPayload(const QMimeData* data);
// Whether a drop's source (QDropEvent::source()) is one of our widgets: drags from other
// programs have none, whatever they put in the drag.
bool isOwnSource(const QObject* source);
// Drop targets: the payload only when the drag also came from one of our widgets. The
// per-run token alone is readable by any drop target the drag passes over.
std::optional<QString> ownPayload(const QMimeData* data, const QObject* source);
// A drag that carries our private type without coming from us: refused as a whole.
bool isForgedPayload(const QMimeData* data, const QObject* source);
// The local paths a drop offers, in order, from its file: URLs alone; other URLs (web
// addresses, other schemes) are left out. Touches no file: whether each exists, and what it
// is, is learned on a worker after the drop (droptargets::lookAtDroppedPaths).
// A path holding a NUL is never among them (see refusedLocalPaths).
QStringList offeredLocalPaths(const QMimeData* data);
// The local paths a drop offers that are refused: those holding a NUL, which the system would
// read as another file ("file:///etc/passwd%00.png" is /etc/passwd).
QStringList refusedLocalPaths(const QMimeData* data);
// Whether the drop offers anything a launcher target can take, from the drag data alone.
bool isAcceptable(const QMimeData* data);

} // namespace dragpayload
} // namespace vl
