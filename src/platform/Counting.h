#pragma once
// Numbers that count within a fixed number of digits (channel names, ID codes):
// counting on past the last value starts again at 0, and leading zeros keep the width.
#include <cstddef>
#include <string>

namespace kv {

// Into 0..modulus-1 (modulus > 0), negative values included.
constexpr long long WrapInto(long long value, long long modulus)
{
    value %= modulus;
    return value < 0 ? value + modulus : value;
}

constexpr long long PowerOfTen(std::size_t width)
{
    long long m = 1;
    for (std::size_t i = 0; i < width; ++i) m *= 10;
    return m;
}

inline std::string ZeroPadded(long long value, std::size_t width)
{
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

}  // namespace kv
