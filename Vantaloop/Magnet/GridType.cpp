/*
 * Gives each grid its settings key and its column and row counts. All three lookups read the same
 * switch, so a grid's key and shape are changed in one place.
 */
#include "Magnet/GridType.h"

namespace vl {

namespace {

struct GridShape {
    const char* key;
    int columns;
    int rows;
};

constexpr GridShape shapeOf(GridType type) {
    switch (type) {
    case GridType::x2:
        return {"magnet2x2", 2, 2};
    case GridType::x3x2:
        return {"magnet3x2", 3, 2};
    case GridType::x3:
        return {"magnet3x3", 3, 3};
    case GridType::x4x2:
        return {"magnet4x2", 4, 2};
    case GridType::x4:
        return {"magnet4x4", 4, 4};
    case GridType::x6:
        return {"magnet6x6", 6, 6};
    case GridType::x8:
        return {"magnet8x8", 8, 8};
    case GridType::x10:
        return {"magnet10x10", 10, 10};
    case GridType::x12:
        return {"magnet12x12", 12, 12};
    }
    // Reached only by a value outside the enumerators; counts of 1 keep a division by them valid.
    return {"", 1, 1};
}

} // namespace

QString gridKey(GridType type) {
    return QString::fromLatin1(shapeOf(type).key);
}

int gridColumns(GridType type) {
    return shapeOf(type).columns;
}

int gridRows(GridType type) {
    return shapeOf(type).rows;
}

} // namespace vl
