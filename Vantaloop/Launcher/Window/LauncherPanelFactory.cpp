#include "Launcher/Window/LauncherPanelFactory.h"

#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/PanelEnvironment.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vl {

namespace {
// A plain column of a panel's link names.
QWidget* namesColumn(PanelEnvironment& env, const QString& title, const QList<LinkData>& links,
                     QWidget* parent) {
    auto* column = new QWidget(parent);
    column->setFixedWidth(230);
    auto* layout = new QVBoxLayout(column);
    auto* header = new QLabel(title, column);
    header->setTextFormat(Qt::PlainText);
    layout->addWidget(header);
    for (const LinkData& link : links) {
        auto* label = new QLabel(link.displayName(), column);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    layout->addStretch();
    Q_UNUSED(env);
    return column;
}
} // namespace

LauncherPanelFactory& LauncherPanelFactory::shared() {
    static LauncherPanelFactory factory{
        [](PanelEnvironment& env, const PanelTable& panel, QWidget* parent) {
            return namesColumn(env, panel.name, env.dataManager().linksInPanel(panel.id), parent);
        },
        [](PanelEnvironment& env, double, QWidget* parent) {
            return namesColumn(env, QString(), env.dataManager().linksInPanel(DataManager::APPS_PANEL_ID),
                               parent);
        },
        [](PanelEnvironment&, const LinkData& link, bool, QWidget* parent) -> QWidget* {
            auto* label = new QLabel(link.displayName(), parent);
            label->setTextFormat(Qt::PlainText);
            label->setFixedSize(200, 120);
            return label;
        },
        [](QWidget*, bool) {},
    };
    return factory;
}

} // namespace vl
