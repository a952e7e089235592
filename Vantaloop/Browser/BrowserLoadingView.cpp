/*
 * Draws the spinner and text that stand in for a page, and keeps time only while shown. showEvent
 * takes a repeating timer whose ticks advance phase_ and ask for a repaint; hideEvent gives the
 * timer up but keeps phase_, so the spinner goes on from where it stopped.
 */
#include "Browser/BrowserLoadingView.h"

#include "Base/Localization.h"
#include "Browser/BrowserHooks.h"
#include "Components/KitStyle.h"

#include <QPainter>

namespace vl {

BrowserLoadingView::BrowserLoadingView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BrowserLoadingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_ = Clock::shared().repeating(frameInterval, [this] {
        phase_ = (phase_ + 1) % spokes;
        update();
    });
}

void BrowserLoadingView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.reset();
}

void BrowserLoadingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = currentBrowserTheme(this).panelTextColor;
    // A little above the middle: the text goes below the spinner.
    const QPointF centre(width() / 2.0, height() / 2.0 - 20);
    painter.save();
    painter.translate(centre);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the phase leads; the ones behind it fade out.
        const int age = (phase_ - i + spokes) % spokes;
        QColor spoke = color;
        // With 12 spokes, age 0 gives an alpha of 1.0 and age 11 gives 0.2. At phase 0, spoke 11
        // has age 1 and spoke 1 has age 11, so the tail trails the turn.
        spoke.setAlphaF(float(1.0 - 0.8 * age / double(spokes - 1)));
        painter.save();
        // Each spoke turns from the unrotated state, restored below; otherwise the angles would
        // add up.
        painter.rotate(360.0 * i / spokes);
        kit::paintRoundedRect(painter, QRectF(-2, -22, 4, 11), 2, spoke);
        painter.restore();
    }
    painter.restore();
    QColor text = color;
    text.setAlphaF(0.7f);
    painter.setPen(text);
    painter.setFont(kit::systemFont(13));
    painter.drawText(QRectF(0, centre.y() + 34, width(), 24), Qt::AlignHCenter | Qt::AlignTop,
                     localized("launcher.browser.loading"));
}

} // namespace vl
