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
#include <array>
#include <cmath>
#include <map>

namespace vl {

namespace {

constexpr const char* layerRole = "FocusOverlayLayer";

// The columns [first, last) of row y that colour `index` of `count` reaches along the diagonal,
// with one column of margin each side (a lone colour reaches every column).
std::pair<int, int> layerColumns(QSize size, int index, int count, int y) {
    if (count <= 1) return {0, size.width()};
    // Position along the diagonal from the top-left to the bottom-right corner, as a linear
    // gradient between those corners has it: t = ((x + 0.5) w + (y + 0.5) h) / (w² + h²).
    const double w = size.width();
    const double h = size.height();
    const double length2 = w * w + h * h;
    const double perColumn = w / length2;
    // The colour's share is 1 - |t (count - 1) - index| where that is positive, so it shows only
    // where t lies within one colour step of its own stop.
    const double step = 1.0 / (count - 1);
    const double rowT = (y + 0.5) * h / length2;
    const int first =
        std::clamp(int(std::floor(((index - 1) * step - rowT) / perColumn - 0.5)) - 1, 0, size.width());
    const int last =
        std::clamp(int(std::ceil(((index + 1) * step - rowT) / perColumn - 0.5)) + 2, first, size.width());
    return {first, last};
}

} // namespace

QRect movingGradientLayerArea(QSize size, int index, int count) {
    if (size.isEmpty() || index < 0 || index >= count) return {};
    QRect area;
    for (int y = 0; y < size.height(); ++y) {
        const auto [first, last] = layerColumns(size, index, count, y);
        if (last > first) area |= QRect(first, y, last - first, 1);
    }
    return area;
}

QImage movingGradientLayerImage(QSize size, const std::vector<QColor>& palette, int index,
                                const MovingGradientLook& look, const std::function<bool()>& stop) {
    const int count = int(palette.size());
    const QRect area = movingGradientLayerArea(size, index, count);
    if (area.isEmpty()) return {};
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    const double width = std::max(0.0, look.range.upper - look.range.lower);
    const QColor colour = palette[std::size_t(index)];
    // Each of the 256 alpha steps of the colour, premultiplied once.
    std::array<QRgb, 256> shades{};
    for (int a = 0; a < 256; ++a)
        shades[std::size_t(a)] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), a));
    const double w = size.width();
    const double h = size.height();
    const double length2 = w * w + h * h;
    const double perColumn = w / length2;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (stop && y % 64 == 0 && stop()) return {};
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y - area.top()));
        const int left = area.left();
        const double band = bandAlpha(y + 0.5, h, look.topTransparent, look.topTransparentDistance);
        // Over a base of alpha b, a layer of alpha a/(1 - b) adds what the same colour would add to
        // the base's alpha within one gradient.
        const double base = look.range.lower * band;
        const double strength = base < 1 ? width * band / (1 - base) : 0;
        auto [first, last] = layerColumns(size, index, count, y);
        if (strength <= 0) last = first;
        first = std::max(first, left);
        last = std::clamp(last, first, area.right() + 1);
        std::fill(row, row + (first - left), QRgb(0));
        std::fill(row + (last - left), row + area.width(), QRgb(0));
        if (count <= 1) {
            const double alpha = std::min(1.0, strength * gradientShare(0, index, count));
            std::fill(row + (first - left), row + (last - left), shades[std::size_t(int(alpha * 255 + 0.5))]);
            continue;
        }
        const double rowT = (y + 0.5) * h / length2;
        for (int x = first; x < last; ++x) {
            // gradientShare, written out so the loop stays simple.
            const double at = std::clamp(rowT + (x + 0.5) * perColumn, 0.0, 1.0) * (count - 1);
            const double share = std::max(0.0, 1.0 - std::abs(at - index));
            row[x - left] = shades[std::size_t(int(std::min(1.0, strength * share) * 255 + 0.5))];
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
    // `part`: the layer's area of the screen, relative to the overlay's top-left corner.
    Layer(QPoint hostPosition, const QRect& part) : area(part) {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                 Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
        setSurfaceType(QSurface::RasterSurface);
        QSurfaceFormat translucent = format();
        translucent.setAlphaBufferSize(8);
        setFormat(translucent);
        const QString title = AppIdentity::appName() + "FocusOverlayLayer";
        setTitle(title);
        setGeometry(part.translated(hostPosition));
        create();
        number = WindowNumber(winId());
        // Its opacity changes up to ten times a second: the window system need not tell us.
        OverlayStacking::shared()->quietPropertyEvents(number);
        setOpacity(0.0);
        OwnWindowRegistry::add(number, layerRole, title);
    }
    ~Layer() override { OwnWindowRegistry::remove(number); }

    void setImage(QImage content) {
        image = std::move(content);
        if (isExposed()) paint();
    }

    const QRect area;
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
    clear();
    std::erase(instances(), this);
}

void FocusGradientLayers::show(const MovingGradientLook& look) {
    if (!(look.range.upper > look.range.lower)) {
        clear(); // a range without width does not move: the base shows it all
        return;
    }
    shown_ = true;
    if (layers_.empty()) {
        const int count = int(palette_.size());
        for (int i = 0; i < count; ++i)
            layers_.push_back(
                std::make_unique<Layer>(hostPosition_, movingGradientLayerArea(screen_.size(), i, count)));
    }
    if (!drawn_ || !(look == look_)) {
        const bool first = !drawn_;
        look_ = look;
        drawn_ = true;
        if (first || isKept(look)) {
            settle_.reset();
            drawLayers();
        } else if (isBeingDrawn(look)) {
            settle_.reset(); // another overlay of this screen size asked for it: it comes here too
        } else {
            // Whatever is drawn for an earlier look stops; the layers keep what they show until
            // this look has held for a moment (a slider's drag passes through many).
            ++draws_->latest;
            settle_ = Clock::shared().singleShot(lookSettle, [this] { drawLayers(); });
        }
    }
    sendOpacities(true);
    updateVisibility();
}

int FocusGradientLayers::allImagesDrawn() {
    return imagesDrawnInProcess.load();
}

bool FocusGradientLayers::isKept(const MovingGradientLook& look) const {
    for (std::size_t i = 0; i < palette_.size(); ++i)
        if (!LayerImages::find(screen_.size(), palette_[i].rgba(), int(i), look)) return false;
    return true;
}

bool FocusGradientLayers::isBeingDrawn(const MovingGradientLook& look) const {
    return draws_->askedPending > 0 && draws_->askedRequest == draws_->latest.load() && draws_->asked == look;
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
// that screen size) replaced draws nothing, or stops drawing, and a look is asked for only once
// it has held for a moment, so a slider swept over many steps costs the last look's drawing
// only, once for all the overlays that show it.
void FocusGradientLayers::drawLayers() {
    // The overlays of one screen size (the one shown and the one kept for the next cross-fade)
    // show the same look: the first to ask draws it for all.
    const bool asked = isBeingDrawn(look_);
    const int request = asked ? draws_->askedRequest : ++draws_->latest;
    const QSize size = screen_.size();
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const int index = int(i);
        const QRgb colour = palette_[i].rgba();
        if (const QImage* kept = LayerImages::find(size, colour, index, look_)) {
            layers_[i]->setImage(*kept);
            continue;
        }
        if (asked) continue;
        if (draws_->askedRequest != request) {
            draws_->asked = look_;
            draws_->askedRequest = request;
            draws_->askedPending = 0;
        }
        ++draws_->askedPending;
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
            [size, colour, index, look = look_, count = palette_.size(), request,
             draws = draws_](QImage image) {
                if (draws->askedRequest == request) --draws->askedPending;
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
    // Hidden layers hold no pictures: they are taken from another overlay or drawn again when the
    // gradient shows again.
    settle_.reset();
    drawn_ = false;
    for (auto& layer : layers_)
        layer->setImage({});
    if (std::none_of(instances().begin(), instances().end(), [](const auto* other) { return other->shown_; }))
        LayerImages::kept().clear();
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
    bool sent = false;
    for (int i = 0; i < count; ++i) {
        Layer& layer = *layers_[std::size_t(i)];
        const double opacity = overall_ * movingLayerOpacity(look_.range, phase_, i, count);
        if (!always && layer.sent >= 0 && std::abs(opacity - layer.sent) < smallest) continue;
        if (always && opacity == layer.sent) continue;
        layer.sent = opacity;
        layer.setOpacity(opacity);
        ++opacityWrites_;
        sent = true;
    }
    // The layers' property events are quiet: nothing else makes the toolkit send these soon.
    if (sent) OverlayStacking::shared()->sendOwnWindowChanges();
}

void FocusGradientLayers::follow(bool visible, QPoint topLeft) {
    hostVisible_ = visible;
    if (topLeft != hostPosition_) {
        hostPosition_ = topLeft;
        for (auto& layer : layers_)
            layer->setPosition(topLeft + layer->area.topLeft());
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
