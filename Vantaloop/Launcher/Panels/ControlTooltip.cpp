/*
 * Turns a message key and a few choices into tooltip options and attaches them to the target.
 */
#include "Launcher/Panels/ControlTooltip.h"

#include "Base/Localization.h"

namespace vl {

void attachControlTooltip(QWidget* target, const char* key, TooltipEdge edge, bool show,
                          std::function<std::optional<QRectF>()> windowFrame) {
    TooltipOptions options;
    // Looked up once, here; a later language change does not reach these options.
    options.text = localized(QString::fromLatin1(key));
    options.edge = edge;
    options.getWindowFrame = std::move(windowFrame);
    options.delay = 0.3;
    options.animationDuration = 0.1;
    options.fontSize = 11;
    new TooltipAttachment(target, std::move(options), show);
}

} // namespace vl
