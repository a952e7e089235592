#pragma once

#include "Launcher/Panels/EditingFixture.h"

#include "Launcher/Panels/WebDialog.h"

#include <QLineEdit>
#include <QStringList>

#include <memory>
#include <optional>

namespace vl::test {

// A panel for web links, no suggestions fetched, and web link sheets whose ends are recorded
// as "saved <address>" or "refused <address>".
class WebDialogFixture : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        WebDialog::setItemsFetcher({});
        panel = addPanel("Web");
        loadModel();
    }
    void TearDown() override {
        WebDialog::setItemsFetcher({});
        WebDialog::setProxySheetOpener({});
        EditingFixture::TearDown();
    }

    std::unique_ptr<WebDialog> dialog(std::optional<LinkData> editing = std::nullopt) {
        auto made = std::make_unique<WebDialog>(*model, panel, std::move(editing));
        made->setOnComplete([this](bool saved, const QString& address) {
            completions << QString(saved ? "saved " : "refused ") + address;
        });
        return made;
    }

    // Fill, confirm, and let the work run out.
    void save(WebDialog& d, const QString& title, const QString& url) {
        d.titleField()->setText(title);
        d.urlField()->setText(url);
        const qsizetype before = completions.size();
        d.save();
        ASSERT_TRUE(waitUntil([&] {
            settleAll();
            return completions.size() > before;
        }));
        model->waitForWorkers();
        settleAll();
    }

    qint64 panel = 0;
    QStringList completions;
};

} // namespace vl::test
