/*
 * Lays a single button above a centred notice, all of it built in the constructor. The button
 * changes nothing on screen itself: it sets the launcher mode on the data manager, and listeners
 * to that mode do the rest. Theme colours, text and height are read once, while building, so they
 * are those of the moment the widget was made.
 */
#include "Launcher/Window/LauncherSpacePlaceholder.h"

#include "Base/Localization.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Window/LauncherControlButton.h"
#include "Launcher/Window/LauncherWinRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vl {

LauncherSpacePlaceholder::LauncherSpacePlaceholder(PanelEnvironment& env, QWidget* parent) : QWidget(parent) {
    const LauncherTheme& theme = env.theme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);
    auto* row = new QHBoxLayout();
    row->addStretch();
    auto* launcher =
        new LauncherControlButton(34,
                                  {QStringLiteral("rectangle.3.group"), 14, theme.panelBackgroundColor,
                                   theme.panelBackgroundOpacity + 0.1, theme.panelTextColor},
                                  this);
    launcher->setDimmed(!isLauncherEnabled());
    // The lambda holds env by reference, so the environment must outlive this widget; with this as
    // the context object, the connection ends when the widget is destroyed.
    connect(launcher, &QAbstractButton::clicked, this,
            [&env] { env.dataManager().setLauncherMode(LauncherMode::launcher); });
    row->addWidget(launcher);
    layout->addLayout(row);
    auto* text = new QLabel(localized(QStringLiteral("launcher.space.unavailable")), this);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QPalette palette = text->palette();
    QColor color = theme.linkTextColor;
    color.setAlphaF(0.7f);
    palette.setColor(QPalette::WindowText, color);
    text->setPalette(palette);
    QFont font = text->font();
    font.setPixelSize(int(theme.textSize));
    text->setFont(font);
    text->setFixedSize(500, int(readLauncherMaxHeight()));
    layout->addWidget(text);
}

} // namespace vl
