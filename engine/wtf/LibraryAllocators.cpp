#include "engine/wtf/LibraryAllocators.h"

#include "engine/wtf/FastMalloc.h"

#include <libxml/parser.h>
#include <libxml/xmlmemory.h>
#include <unicode/uclean.h>

namespace WTF {

namespace {

    void* xmlAllocate(size_t size) { return fastMalloc(size); }
    void* xmlReallocate(void* block, size_t size) { return fastRealloc(block, size); }
    char* xmlDuplicate(const char* text) { return fastStrDup(text); }

    // ICU keeps converters and data caches for the whole process, whichever control opened them.
    void* icuAllocate(const void*, size_t size)
    {
        ProcessWideAllocationScope scope;
        return fastMalloc(size);
    }

    void* icuReallocate(const void*, void* block, size_t size)
    {
        ProcessWideAllocationScope scope;
        return fastRealloc(block, size);
    }

    void icuFree(const void*, void* block) { fastFree(block); }

    bool install()
    {
        bool xml = !xmlMemSetup(fastFree, xmlAllocate, xmlReallocate, xmlDuplicate);
        // libxml2's global tables are process-wide too.
        {
            ProcessWideAllocationScope scope;
            xmlInitParser();
        }
        UErrorCode status = U_ZERO_ERROR;
        u_setMemoryFunctions(nullptr, icuAllocate, icuReallocate, icuFree, &status);
        return xml && U_SUCCESS(status);
    }

} // namespace

bool installLibraryAllocators()
{
    static bool installed = install();
    return installed;
}

// In the module this object file is always linked, so the hooks are set when it is loaded,
// before anything in it parses.
[[maybe_unused]] static const bool s_installedAtLoad = installLibraryAllocators();

} // namespace WTF
