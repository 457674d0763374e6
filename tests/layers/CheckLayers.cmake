# Compiles a one-line source per case, in a folder outside the repository (so that a quoted
# include cannot be found beside the source), with only the library's include tree and include/.
set(cases
  "qvbplatform|platform/QVBalDebug.h|sees"
  "qvbplatform|memory/Allocator.h|refuses"
  "qvbplatform|network/RequestMgr/QVBRm.h|refuses"
  "qvbmemory|platform/QVBalMemory.h|sees"
  "qvbmemory|network/RequestMgr/QVBRm.h|refuses"
  "qvbnetwork|memory/Allocator.h|sees"
  "qvbnetwork|engine/wtf/FastMalloc.h|refuses"
  "qvbengine|memory/Allocator.h|sees"
  "qvbengine|sgl/SglMatrix.h|refuses"
  "qvbengine|port/platform/graphics/Sgl/GraphicsContextPlatformPrivate.h|refuses"
  "qvbengine|network/RequestMgr/QVBRm.h|refuses"
  "qvbport|engine/platform/graphics/AffineTransform.h|sees"
  "qvbport|sgl/SglMatrix.h|sees"
  "qvbport|network/RequestMgr/QVBRm.h|refuses"
  "sgl|platform/QVBalDebug.h|refuses"
  "qvbwmls|platform/QVBalMemory.h|sees"
  "qvbwmls|memory/Allocator.h|refuses"
  "krtsim|platform/QVBalDebug.h|refuses")
set(work ${LAYERS}/../layers-check)
file(MAKE_DIRECTORY ${work})
set(failures 0)
foreach(entry ${cases})
  set(shown "${entry}")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 library)
  list(GET entry 1 header)
  list(GET entry 2 expected)
  if(NOT EXISTS ${ROOT}/${header})
    message(SEND_ERROR "${shown}: ${header} is not in the repository; update the case")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  file(WRITE ${work}/probe.cpp "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only -I${LAYERS}/${library} -I${ROOT}/include
                          ${work}/probe.cpp
    WORKING_DIRECTORY ${work} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(expected STREQUAL "sees" AND NOT result EQUAL 0)
    message(SEND_ERROR "${library} should see ${header}:\n${errors}")
    math(EXPR failures "${failures} + 1")
  elseif(expected STREQUAL "refuses")
    # Refused for the right reason: the header itself is not found.
    string(FIND "${errors}" "${header}: No such file" notFound)
    if(result EQUAL 0 OR notFound EQUAL -1)
      message(SEND_ERROR "${library} should not see ${header}:\n${errors}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
message(STATUS "layer cases checked, ${failures} wrong")
