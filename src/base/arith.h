// Integer division that rounds toward minus infinity (and up), which C++'s
// truncating division does not give for negative numbers.
#pragma once
#include <type_traits>

namespace base {

template <typename Int>
constexpr Int floorDiv(Int a, std::type_identity_t<Int> b)
{
    return Int(a / b - ((a % b != 0) && ((a < 0) != (b < 0))));
}

template <typename Int>
constexpr Int ceilDiv(Int a, std::type_identity_t<Int> b)
{
    return Int(-floorDiv<Int>(Int(-a), b));
}

}  // namespace base
