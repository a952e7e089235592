/*
 * Keeps a widget's text colour in step with the palette around it. setTextTone attaches one keeper
 * object per widget, or updates the one already there; the keeper filters the widget's events and
 * works the colour out again after a palette, style or parent change.
 */
#include "Components/TextTone.h"

#include "Components/KitStyle.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vl::kit {

namespace {
QColor toneOf(const QPalette& palette, TextTone tone) {
    switch (tone) {
    case TextTone::primary:
        return primary(palette);
    case TextTone::secondary:
        return secondary(palette);
    case TextTone::accent:
        return accent(palette);
    case TextTone::warning:
        return warning(palette);
    }
    return primary(palette);
}

// Lives as the widget's child; re-applies the tone once the palettes around it have settled.
class ToneKeeper final : public QObject {
public:
    static constexpr const char* name = "vl-text-tone";
    ToneKeeper(QWidget* widget, TextTone tone) : QObject(widget), widget_(widget), tone_(tone) {
        setObjectName(name);
        widget->installEventFilter(this);
        apply();
    }
    void setTone(TextTone tone) {
        tone_ = tone;
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (watched == widget_ && !queued_ &&
            (type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange ||
             type == QEvent::ParentChange || type == QEvent::StyleChange)) {
            // Parents may take their new palette after this widget: read it on the next turn.
            queued_ = true;
            // Further changes before the timer fires are covered by this one run, since queued_
            // stays set until then.
            QTimer::singleShot(0, this, [this] {
                queued_ = false;
                apply();
            });
        }
        return false;
    }

private:
    void apply() {
        if (!widget_) return;
        // The tone comes from the parent's palette, as the widget's own already carries the colour
        // set here.
        const QWidget* source = widget_->parentWidget() ? widget_->parentWidget() : widget_.data();
        const QColor color = toneOf(source->palette(), tone_);
        // Setting a palette raises PaletteChange, which queues another apply(). Stopping at an
        // equal colour ends that cycle.
        if (widget_->palette().color(QPalette::WindowText) == color) return;
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::WindowText, color);
        widget_->setPalette(palette);
    }

    QPointer<QWidget> widget_;
    TextTone tone_;
    bool queued_ = false;
};
} // namespace

void setTextTone(QWidget* widget, TextTone tone) {
    if (!widget) return;
    // ToneKeeper has no Q_OBJECT, so it is found by object name and then cast: no other direct
    // child may use that name.
    if (auto* keeper = widget->findChild<QObject*>(ToneKeeper::name, Qt::FindDirectChildrenOnly))
        static_cast<ToneKeeper*>(keeper)->setTone(tone);
    else
        new ToneKeeper(widget, tone);
}

} // namespace vl::kit
