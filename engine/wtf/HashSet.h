/*
 * Names std::unordered_set with FastAllocator, so that its nodes and buckets come from fastMalloc.
 */
#pragma once

#include "engine/wtf/FastMalloc.h"

#include <functional>
#include <unordered_set>

namespace WTF {

template <typename T, typename H = std::hash<T>, typename E = std::equal_to<T>>
using HashSet = std::unordered_set<T, H, E, FastAllocator<T>>;

} // namespace WTF

using WTF::HashSet;
