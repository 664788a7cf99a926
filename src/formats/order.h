// An order of a vector's items by one of their fields, kept as indices, and
// kept not at all where it is the items' own, as it mostly is.
#pragma once
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace formats {

// The indices of `items` from the least `field` up, equal ones in the order
// they stand; empty where that is the order of the items themselves.
template <class Item, class Field>
std::vector<uint32_t> orderBy(const std::vector<Item>& items, Field Item::*field)
{
    std::vector<uint32_t> order;
    if (std::is_sorted(items.begin(), items.end(), [&](const Item& a, const Item& b) { return a.*field < b.*field; }))
        return order;
    order.resize(items.size());
    std::iota(order.begin(), order.end(), uint32_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return items[a].*field < items[b].*field; });
    return order;
}

// The k-th item in such an order.
template <class Item>
const Item& nthIn(const std::vector<Item>& items, const std::vector<uint32_t>& order, size_t k)
{
    return items[order.empty() ? k : order[k]];
}

}  // namespace formats
