#include "Focus/FocusGradientLayers.h"

#include "Base/AppIdentity.h"
#include "Base/OwnWindowRegistry.h"
#include "Focus/FocusStill.h"
#include "Platform/OverlayStacking.h"

#include <QBackingStore>
#include <QPainter>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <map>

namespace vl {

namespace {

constexpr const char* layerRole = "FocusOverlayLayer";

} // namespace

QImage movingGradientLayerImage(QSize size, const std::vector<QColor>& palette, int index,
                                const MovingGradientLook& look, const std::function<bool()>& stop) {
    if (size.isEmpty() || index < 0 || index >= int(palette.size())) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const double width = std::max(0.0, look.range.upper - look.range.lower);
    const QColor colour = palette[std::size_t(index)];
    const int count = int(palette.size());
    // Position along the diagonal from the top-left to the bottom-right corner, as a linear
    // gradient between those corners has it.
    const double w = size.width();
    const double h = size.height();
    const double length2 = w * w + h * h;
    for (int y = 0; y < size.height(); ++y) {
        if (stop && y % 64 == 0 && stop()) return {};
        const double band = bandAlpha(y + 0.5, h, look.topTransparent, look.topTransparentDistance);
        // Over a base of alpha b, a layer of alpha a/(1 - b) adds what the same colour would add to
        // the base's alpha within one gradient.
        const double base = look.range.lower * band;
        const double strength = base < 1 ? width * band / (1 - base) : 0;
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double t = ((x + 0.5) * w + (y + 0.5) * h) / length2;
            const double alpha = std::clamp(strength * gradientShare(t, index, count), 0.0, 1.0);
            const int a = int(std::lround(alpha * 255));
            row[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), a));
        }
    }
    return image;
}

namespace {

// Overlays of the same screen and look draw the same layers: one copy of each is kept for all.
// Main thread only; the images themselves are computed on the worker.
struct LayerImages {
    struct Entry {
        QSize size;
        QRgb colour;
        int index;
        MovingGradientLook look;
        QImage image;
    };
    static std::vector<Entry>& kept() {
        static std::vector<Entry> entries;
        return entries;
    }
    static const QImage* find(QSize size, QRgb colour, int index, const MovingGradientLook& look) {
        for (const Entry& e : kept())
            if (e.size == size && e.colour == colour && e.index == index && e.look == look) return &e.image;
        return nullptr;
    }
    static void keep(Entry entry, std::size_t paletteSize) {
        if (find(entry.size, entry.colour, entry.index, entry.look)) return;
        kept().insert(kept().begin(), std::move(entry));
        if (kept().size() > paletteSize * 2) kept().pop_back(); // this look and the one before
    }
};

} // namespace

// One layer: a click-through window outside the window manager's stacking, like the overlay.
// It draws only when the window system asks (once after it maps): the compositor keeps what was
// drawn, so no copy of the screen-sized pixels is held for it between times.
class FocusGradientLayers::Layer final : public QWindow {
public:
    explicit Layer(const QRect& screen) {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                 Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
        setSurfaceType(QSurface::RasterSurface);
        QSurfaceFormat translucent = format();
        translucent.setAlphaBufferSize(8);
        setFormat(translucent);
        const QString title = AppIdentity::appName() + "FocusOverlayLayer";
        setTitle(title);
        setGeometry(screen);
        create();
        number = WindowNumber(winId());
        setOpacity(0.0);
        OwnWindowRegistry::add(number, layerRole, title);
    }
    ~Layer() override { OwnWindowRegistry::remove(number); }

    void setImage(QImage content) {
        image = std::move(content);
        if (isExposed()) paint();
    }

    WindowNumber number = 0;
    double sent = -1;
    QImage image; // shared with every layer of the same look

protected:
    void exposeEvent(QExposeEvent*) override {
        if (isExposed()) paint();
    }

private:
    void paint() {
        // Only while drawing: the window keeps what it shows.
        QBackingStore store(this);
        const QRect all(QPoint(0, 0), size());
        store.resize(all.size());
        store.beginPaint(all);
        {
            QPainter painter(store.paintDevice());
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            if (image.isNull())
                painter.fillRect(all, Qt::transparent);
            else
                painter.drawImage(0, 0, image);
        }
        store.endPaint();
        store.flush(all);
    }
};

namespace {
std::atomic<int> imagesDrawnInProcess{0};

// Every instance, so that an image drawn for one shows in each that shows the same look.
std::vector<FocusGradientLayers*>& instances() {
    static std::vector<FocusGradientLayers*> all;
    return all;
}

// Answers from the worker outlive the instance that asked: the others may show the same look.
QObject& answers() {
    static QObject context;
    return context;
}
} // namespace

FocusGradientLayers::FocusGradientLayers(const QRect& screen, std::vector<QColor> palette)
    : screen_(screen), palette_(std::move(palette)), hostPosition_(screen.topLeft()),
      draws_(drawsFor(screen.size())) {
    instances().push_back(this);
}

FocusGradientLayers::~FocusGradientLayers() {
    std::erase(instances(), this);
}

void FocusGradientLayers::show(const MovingGradientLook& look) {
    if (!(look.range.upper > look.range.lower)) {
        clear(); // a range without width does not move: the base shows it all
        return;
    }
    shown_ = true;
    if (layers_.empty()) {
        for (std::size_t i = 0; i < palette_.size(); ++i)
            layers_.push_back(std::make_unique<Layer>(QRect(hostPosition_, screen_.size())));
    }
    if (!drawn_ || !(look == look_)) {
        look_ = look;
        drawn_ = true;
        drawLayers();
    }
    sendOpacities(true);
    updateVisibility();
}

// Each step of an opacity slider is a new look: the screen-sized images are computed off the
// interface thread, and a layer keeps what it shows until its new image is in. The worker is
// shared with Focus's frames and screen reads: a request that a newer look replaced before it
// started draws nothing, so a slider swept over many steps costs the last look's drawing only.

int FocusGradientLayers::allImagesDrawn() {
    return imagesDrawnInProcess.load();
}

std::shared_ptr<FocusGradientLayers::Draws> FocusGradientLayers::drawsFor(QSize size) {
    static std::map<std::pair<int, int>, std::shared_ptr<Draws>> bySize;
    auto& draws = bySize[{size.width(), size.height()}];
    if (!draws) draws = std::make_shared<Draws>();
    return draws;
}

// Each step of an opacity slider is a new look: the screen-sized images are computed off the
// interface thread, and a layer keeps what it shows until its new image is in. The worker is
// shared with Focus's frames and screen reads: a request that a newer look (of any overlay of
// that screen size) replaced draws nothing, or stops drawing, so a slider swept over many steps
// costs about the last look's drawing only, once for all the overlays that show it.
void FocusGradientLayers::drawLayers() {
    const int request = ++draws_->latest;
    const QSize size = screen_.size();
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const int index = int(i);
        const QRgb colour = palette_[i].rgba();
        if (const QImage* kept = LayerImages::find(size, colour, index, look_)) {
            layers_[i]->setImage(*kept);
            continue;
        }
        FocusStillWork::run(
            [size, palette = palette_, index, look = look_, request, draws = draws_] {
                // Dropped once a newer look is asked for, before it starts or while it is drawn.
                const auto superseded = [&draws, request] { return draws->latest.load() != request; };
                if (superseded()) return QImage();
                QImage image = movingGradientLayerImage(size, palette, index, look, superseded);
                if (!image.isNull()) {
                    ++draws->drawn;
                    ++imagesDrawnInProcess;
                }
                return image;
            },
            &answers(),
            [size, colour, index, look = look_, count = palette_.size()](QImage image) {
                if (image.isNull()) return; // superseded
                LayerImages::keep({size, colour, index, look, image}, count);
                for (FocusGradientLayers* layers : instances())
                    layers->takeImage(size, colour, index, look, image);
            });
    }
}

void FocusGradientLayers::takeImage(QSize size, QRgb colour, int index, const MovingGradientLook& look,
                                    const QImage& image) {
    if (!drawn_ || screen_.size() != size || !(look_ == look) || index >= int(layers_.size()) ||
        palette_[std::size_t(index)].rgba() != colour)
        return;
    layers_[std::size_t(index)]->setImage(image);
}

void FocusGradientLayers::clear() {
    if (!shown_) return;
    shown_ = false;
    updateVisibility();
}

void FocusGradientLayers::setPhase(double phase) {
    phase_ = phase;
    sendOpacities(false);
}

void FocusGradientLayers::setOverallOpacity(double opacity) {
    if (opacity == overall_) return;
    overall_ = opacity;
    sendOpacities(true);
}

void FocusGradientLayers::sendOpacities(bool always) {
    if (!shown_) return;
    // Below this the layer's pixels change by less than one step of 255.
    const double width = look_.range.upper - look_.range.lower;
    const double strongest = look_.range.lower < 1 ? width / (1 - look_.range.lower) : 1;
    const double smallest = strongest > 0 ? 1.0 / (255 * strongest) : 1;
    const int count = int(layers_.size());
    for (int i = 0; i < count; ++i) {
        Layer& layer = *layers_[std::size_t(i)];
        const double opacity = overall_ * movingLayerOpacity(look_.range, phase_, i, count);
        if (!always && layer.sent >= 0 && std::abs(opacity - layer.sent) < smallest) continue;
        if (always && opacity == layer.sent) continue;
        layer.sent = opacity;
        layer.setOpacity(opacity);
        ++opacityWrites_;
    }
}

void FocusGradientLayers::follow(bool visible, QPoint topLeft) {
    hostVisible_ = visible;
    if (topLeft != hostPosition_) {
        hostPosition_ = topLeft;
        for (auto& layer : layers_)
            layer->setPosition(topLeft);
    }
    updateVisibility();
}

void FocusGradientLayers::updateVisibility() {
    const bool visible = shown_ && hostVisible_;
    bool mapped = false;
    for (auto& layer : layers_) {
        if (layer->isVisible() == visible) continue;
        // Stacked before it shows, so it never covers the front window, and again after.
        if (visible && anchor_ != 0) OverlayStacking::shared()->placeBelow(layer->number, anchor_);
        layer->setVisible(visible);
        mapped = mapped || visible;
    }
    if (mapped && anchor_ != 0) placeBelow(anchor_);
}

void FocusGradientLayers::placeBelow(WindowNumber anchor) {
    anchor_ = anchor;
    auto stacking = OverlayStacking::shared();
    for (auto& layer : layers_)
        stacking->placeBelow(layer->number, anchor);
}

std::vector<WindowNumber> FocusGradientLayers::numbers() const {
    std::vector<WindowNumber> result;
    for (const auto& layer : layers_)
        result.push_back(layer->number);
    return result;
}

std::vector<QImage> FocusGradientLayers::images() const {
    std::vector<QImage> result;
    for (const auto& layer : layers_)
        result.push_back(layer->image);
    return result;
}

std::vector<double> FocusGradientLayers::opacities() const {
    std::vector<double> result;
    for (const auto& layer : layers_)
        result.push_back(layer->opacity());
    return result;
}

} // namespace vl
