/*
 * Names a std::vector that takes its memory from FastAllocator.
 */
#pragma once

#include "engine/wtf/FastMalloc.h"

#include <vector>

namespace WTF {

template <typename T>
using Vector = std::vector<T, FastAllocator<T>>;

} // namespace WTF

using WTF::Vector;
