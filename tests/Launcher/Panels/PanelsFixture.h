#pragma once

#include "Launcher/Data/LauncherDataFixture.h"
#include "Launcher/Panels/LinkButton.h"
#include "Launcher/Panels/PanelEnvironment.h"

#include <QMouseEvent>

#include <memory>

namespace vl::test {

// The launcher data fixture with a panel environment over its model and store, recording
// what the panel views ask of the launcher window.
class PanelsFixture : public LauncherDataFixture {
protected:
    void SetUp() override {
        LauncherDataFixture::SetUp();
        LauncherTheme theme;
        theme.panelWidth = 230;
        theme.panelBackgroundOpacity = 0.1;
        env = std::make_unique<PanelEnvironment>(*model, *store, theme);
        env->hooks().hideLauncher = [this] { ++hides; };
        env->hooks().updateLayout = [this](bool delayed) { layouts << delayed; };
        env->hooks().openFolder = [this](const QString& folder) { openedFolders << folder; };
    }

    void TearDown() override {
        env.reset();
        LauncherDataFixture::TearDown();
    }

    // A link record as the model would hold it (not stored).
    static LinkData linkRecord(const QString& path, LinkType type, const QString& name = "Name") {
        LinkData link;
        link.path = path;
        link.linkType = type;
        link.name = name;
        link.panelId = 1;
        return link;
    }

    static void press(QWidget& widget, QPointF pos) {
        QMouseEvent event(QEvent::MouseButtonPress, pos, widget.mapToGlobal(pos), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }
    static void release(QWidget& widget, QPointF pos) {
        QMouseEvent event(QEvent::MouseButtonRelease, pos, widget.mapToGlobal(pos), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }
    static void click(QWidget& widget, QPointF pos) {
        press(widget, pos);
        release(widget, pos);
    }

    // Model rows published, then the views' queued rebuilds.
    void settleViews() {
        settleAll();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<PanelEnvironment> env;
    int hides = 0;
    QList<bool> layouts;
    QStringList openedFolders;
};

} // namespace vl::test
