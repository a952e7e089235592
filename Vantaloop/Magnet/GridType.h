#pragma once

#include <QString>

#include <array>
#include <bitset>

namespace vl {

// The snapping grids. In a name the first number counts the columns and the second the rows;
// one number means as many columns as rows.
enum class GridType { x2, x3x2, x3, x4x2, x4, x6, x8, x10, x12 };

inline constexpr std::array<GridType, 9> kAllGridTypes = {GridType::x2,   GridType::x3x2, GridType::x3,
                                                          GridType::x4x2, GridType::x4,   GridType::x6,
                                                          GridType::x8,   GridType::x10,  GridType::x12};

// The settings key that switches the grid on ("magnet3x2").
QString gridKey(GridType type);
int gridColumns(GridType type);
int gridRows(GridType type);

// Which grids are on, indexed by the grid's position in kAllGridTypes.
class GridSet {
public:
    GridSet() = default;
    GridSet(std::initializer_list<GridType> types) {
        for (const GridType type : types)
            set(type, true);
    }
    static GridSet all() { return GridSet(std::bitset<9>().set()); }

    bool contains(GridType type) const { return bits_.test(std::size_t(type)); }
    void set(GridType type, bool on) { bits_.set(std::size_t(type), on); }
    bool any() const { return bits_.any(); }
    friend bool operator==(const GridSet&, const GridSet&) = default;

private:
    explicit GridSet(std::bitset<9> bits) : bits_(bits) {}
    std::bitset<9> bits_;
};

} // namespace vl
