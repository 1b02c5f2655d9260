#pragma once

// A closed range of values.
struct ValueRange {
    double low;
    double high;
    constexpr bool contains(double v) const { return v >= low && v <= high; }
};
