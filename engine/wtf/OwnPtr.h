#pragma once

#include <memory>

namespace WTF {

// Sole ownership; a thin name over std::unique_ptr.
template <typename T>
using OwnPtr = std::unique_ptr<T>;
template <typename T>
using OwnArrayPtr = std::unique_ptr<T[]>;

} // namespace WTF

using WTF::OwnArrayPtr;
using WTF::OwnPtr;
