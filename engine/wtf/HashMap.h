/*
 * Names std::unordered_map with FastAllocator, so that its nodes and buckets come from fastMalloc.
 */
#pragma once

#include "engine/wtf/FastMalloc.h"

#include <functional>
#include <unordered_map>

namespace WTF {

template <typename K, typename V, typename H = std::hash<K>, typename E = std::equal_to<K>>
using HashMap = std::unordered_map<K, V, H, E, FastAllocator<std::pair<const K, V>>>;

} // namespace WTF

using WTF::HashMap;
