/*
 * Compares window records and rectangles and hashes records for use as keys. Equality and hash
 * cover the same fields, and a change to one must be made in the other, or equal records could
 * land in different buckets.
 */
#include "Input/Windows/WindowData.h"

#include <cmath>
#include <cstring>

namespace vl {

namespace {

// FNV-1a over the fields' bytes, in a fixed order.
class Hasher {
public:
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ ^= p[i];
            value_ *= 0x100000001b3ull;
        }
    }
    template <typename T> void raw(T v) { bytes(&v, sizeof v); }
    void text(const QString& s) {
        // The length goes in first so that neighbouring texts cannot run together: "ab" then "c"
        // feeds different bytes from "a" then "bc".
        raw(std::uint64_t(s.size()));
        bytes(s.constData(), std::size_t(s.size()) * sizeof(QChar));
    }
    void optionalText(const std::optional<QString>& s) {
        // The flag keeps an absent text (a single 0) apart from a present but empty one (1, then
        // length 0).
        raw(std::uint8_t(s ? 1 : 0));
        if (s) text(*s);
    }
    void number(double d) {
        // Both zeros compare equal in sameRect, so they have to hash alike.
        if (d == 0.0) d = 0.0; // -0.0 hashes as 0.0
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        raw(bits);
    }
    std::size_t result() const { return std::size_t(value_); }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

} // namespace

bool sameRect(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

bool nearRect(const QRectF& a, const QRectF& b, double tolerance) {
    // The bound is strict: with a tolerance of 10, a difference of 9.9 is near and one of exactly
    // 10 is not.
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance &&
           std::abs(a.width() - b.width()) < tolerance && std::abs(a.height() - b.height()) < tolerance;
}

bool containsPoint(const QRectF& rect, const QPointF& point) {
    return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y() &&
           point.y() < rect.y() + rect.height();
}

bool operator==(const WindowData& a, const WindowData& b) {
    return a.pid == b.pid && a.wid == b.wid && a.app == b.app && a.bundleIdentifier == b.bundleIdentifier &&
           sameRect(a.bounds, b.bounds) && a.layer == b.layer && a.title == b.title;
}

std::size_t WindowData::hash() const {
    Hasher h;
    h.raw(std::uint32_t(pid));
    h.raw(wid);
    h.text(app);
    h.optionalText(bundleIdentifier);
    h.number(bounds.x());
    h.number(bounds.y());
    h.number(bounds.width());
    h.number(bounds.height());
    h.raw(layer);
    h.optionalText(title);
    return h.result();
}

} // namespace vl
