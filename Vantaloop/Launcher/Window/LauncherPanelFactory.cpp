/*
 * Supplies the one shared set of builder functions for panel columns and result tiles, filled with
 * the real panel widgets. The two tile setters take plain QWidget pointers and cast them back to
 * the concrete tile type.
 */
#include "Launcher/Window/LauncherPanelFactory.h"

#include "Launcher/Panels/AppsPanelView.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/MainPanelView.h"

namespace vl {

LauncherPanelFactory& LauncherPanelFactory::shared() {
    // Built on the first call and returned by reference, so a replaced entry stays replaced.
    static LauncherPanelFactory factory{
        [](PanelEnvironment& env, const PanelTable& panel, QWidget* parent) -> QWidget* {
            return new MainPanelView(env, panel, parent);
        },
        [](PanelEnvironment& env, double maxHeight, QWidget* parent) -> QWidget* {
            return new AppsPanelView(env, maxHeight, parent);
        },
        [](PanelEnvironment& env, const LinkData& link, bool selected, QWidget* parent) -> QWidget* {
            return new LinkButton(env, link, LinkButton::Options::searchResult(selected), parent);
        },
        [](QWidget* tile, bool selected) {
            // A tile of another type is left as it is.
            if (auto* button = qobject_cast<LinkButton*>(tile)) button->setSelected(selected);
        },
        [](QWidget* tile, const LinkData& link) {
            if (auto* button = qobject_cast<LinkButton*>(tile)) button->setLink(link);
        },
    };
    return factory;
}

} // namespace vl
