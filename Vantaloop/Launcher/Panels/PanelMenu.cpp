/*
 * Fills a panel's gear menu from a list of text keys. entryKeys() decides which entries appear and
 * in what order; build() walks that list, turns a key into a translated action and connects it to
 * the matching callback in PanelMenuActions. The key is the single link between label and
 * behaviour, so a new key needs a branch in build() or it ends up in the last one, which removes
 * the panel.
 */
#include "Launcher/Panels/PanelMenu.h"

#include "Base/Localization.h"

#include <QMenu>

namespace vl::panelmenu {

QStringList entryKeys(const PanelTable& panel) {
    QStringList keys{QStringLiteral("launcher.panel.settings.add_folder"),
                     QStringLiteral("launcher.panel.settings.add_file"),
                     QStringLiteral("launcher.panel.settings.add_web"),
                     QStringLiteral("-"),
                     panel.isVisible ? QStringLiteral("launcher.panel.settings.invisible")
                                     : QStringLiteral("launcher.panel.settings.visible"),
                     QStringLiteral("launcher.panel.settings.edit_name")};
    // A sub-panel takes the width of its main panel.
    if (!panel.isSub) keys.append(QStringLiteral("launcher.panel.settings.custom_width"));
    keys.append({QStringLiteral("-"), QStringLiteral("launcher.panel.settings.remove_panel")});
    return keys;
}

void build(QMenu& menu, const PanelTable& panel, const PanelMenuActions& actions) {
    const auto call = [](const std::function<void()>& action) {
        // The callback is copied, so the menu keeps working after the caller's PanelMenuActions is
        // gone, and an unset one does nothing.
        return [action] {
            if (action) action();
        };
    };
    for (const QString& key : entryKeys(panel)) {
        if (key == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        QString text = localized(key);
        // Qt menus read a single & as a shortcut marker; doubled, it is shown as a plain
        // character.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu.addAction(text);
        action->setObjectName(key);
        std::function<void()> run;
        // Matching goes by the key's ending: "visible" also catches "invisible", and both run the
        // same toggle.
        if (key.endsWith(QLatin1String("add_folder")))
            run = [actions] {
                if (actions.addPath) actions.addPath(FileFolderDialogMode::folder);
            };
        else if (key.endsWith(QLatin1String("add_file")))
            run = [actions] {
                if (actions.addPath) actions.addPath(FileFolderDialogMode::file);
            };
        else if (key.endsWith(QLatin1String("add_web")))
            run = call(actions.addWeb);
        else if (key.endsWith(QLatin1String("visible")))
            run = call(actions.toggleVisibility);
        else if (key.endsWith(QLatin1String("edit_name")))
            run = call(actions.rename);
        else if (key.endsWith(QLatin1String("custom_width")))
            run = call(actions.customWidth);
        else
            run = call(actions.remove);
        QObject::connect(action, &QAction::triggered, &menu, [run] { run(); });
    }
}

} // namespace vl::panelmenu
