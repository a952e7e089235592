#pragma once

#include "Launcher/Data/LauncherDataFixture.h"
#include "Launcher/Panels/EditingPrompts.h"
#include "Launcher/Panels/LauncherDropTargets.h"

#include <QStringList>

#include <functional>

namespace vl::test {

// The launcher data fixture with the editing prompts recorded instead of shown, a way to read
// the stored links of a panel in order, and helpers to place links.
class EditingFixture : public LauncherDataFixture {
protected:
    void SetUp() override {
        LauncherDataFixture::SetUp();
        editingprompts::Handlers handlers;
        handlers.error = [this](const QString& message) { errors << message; };
        handlers.warning = [this](const QString& message) { warnings << message; };
        handlers.confirm = [this](const QString& title, const QString& message,
                                  std::function<void()> onConfirm) {
            confirmTitles << title;
            confirmMessages << message;
            pendingConfirm = std::move(onConfirm);
        };
        editingprompts::setHandlers(handlers);
    }

    void TearDown() override {
        editingprompts::setHandlers({});
        LauncherDataFixture::TearDown();
    }

    DropServices services() {
        return DropServices{*model, *store, [this] { ++layoutUpdates; }};
    }

    // "path@order" of a panel's stored links, in order.
    QStringList storedLinks(qint64 panelId) {
        settleAll();
        const QByteArray sql =
            "SELECT path || '@' || order_index FROM links WHERE panel_id = " + QByteArray::number(panelId) +
            " ORDER BY order_index, path";
        return storeFixture.raw().column(sql.constData());
    }

    // The same from the model.
    QStringList modelLinks(qint64 panelId) {
        settleAll();
        QStringList result;
        for (const LinkData& link : model->linksInPanel(panelId))
            result << link.path + "@" + QString::number(link.orderIndex);
        return result;
    }

    // A folder link stored and loaded at a given order index.
    QString placeFolder(const QString& name, qint64 panelId, int orderIndex) {
        const QString path = makeFolder(name);
        store->insertFolderLink(path, panelId, orderIndex);
        settle(*store);
        return path;
    }

    QStringList errors;
    QStringList warnings;
    QStringList confirmTitles;
    QStringList confirmMessages;
    std::function<void()> pendingConfirm;
    int layoutUpdates = 0;
};

} // namespace vl::test
