#pragma once

namespace WTF {

// Routes the allocations of the libraries the engine parses with through fastMalloc, so that
// what they allocate for a page is charged to the control whose instance is current: libxml2
// (xmlMemSetup) and ICU (u_setMemoryFunctions, process-wide data: always outside the control
// instances). Must run before either library allocates anything; answers whether both hooks
// took. Later calls do nothing and answer the first result.
bool installLibraryAllocators();

} // namespace WTF
