# Helpers shared by every folder: tests, benchmarks and fuzz targets.
include_guard(GLOBAL)

set(QVB_ROOT ${CMAKE_SOURCE_DIR})
include(QvbLayers)

# Adds every sub-folder that has a CMakeLists.txt.
function(qvb_add_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# qvb_add_test(NAME SOURCES src... [LIBS lib...] [LABELS l...] [TIMEOUT s])
# One GoogleTest binary run as one CTest test. Tests run with the working directory set to
# their build folder and QVB_SOURCE_DIR pointing at the repository.
function(qvb_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${QVB_ROOT} ${QVB_ROOT}/include)
  target_compile_definitions(${name} PRIVATE QVB_SOURCE_DIR="${QVB_ROOT}" QVB_FIXTURES_DIR="${QVB_ROOT}/tests/fixtures")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "QVB_SOURCE_DIR=${QVB_ROOT}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# qvb_add_bench(NAME SOURCES src... [LIBS lib...])
# Built by the default build, never run by CTest.
function(qvb_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  target_include_directories(${name} PRIVATE ${QVB_ROOT} ${QVB_ROOT}/include)
  target_compile_definitions(${name} PRIVATE QVB_SOURCE_DIR="${QVB_ROOT}" QVB_FIXTURES_DIR="${QVB_ROOT}/tests/fixtures")
endfunction()

# qvb_add_fuzzer(NAME SOURCES src... [LIBS lib...] CORPUS dir)
# The sources define LLVMFuzzerTestOneInput. With QVB_FUZZ (clang) a libFuzzer binary NAME is
# built; always a NAME_replay binary is built and run by CTest over every file of the corpus.
function(qvb_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_replay ${F_SOURCES} ${QVB_ROOT}/fuzz/FuzzReplayMain.cpp)
  target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
  target_include_directories(${name}_replay PRIVATE ${QVB_ROOT} ${QVB_ROOT}/include)
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
  set_tests_properties(${name}_replay PROPERTIES TIMEOUT 600 LABELS fuzz)
  if(QVB_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_include_directories(${name} PRIVATE ${QVB_ROOT} ${QVB_ROOT}/include)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

# qvb_add_library(NAME) builds one static library from every .c and .cpp file of the folders
# of its row in the layer table (cmake/QvbLayers.cmake), so that several people can add files
# to one subsystem without editing its CMakeLists.txt. Its sources see only include/ and the
# folders of its own and lower layers; it links the libraries right below it that exist.
function(qvb_add_library name)
  qvb_layer_sources(${name} sources)
  if(NOT sources)
    set(sources ${QVB_ROOT}/cmake/empty.c)
  endif()
  add_library(${name} STATIC ${sources})
  qvb_layer_tree(${name} tree)
  target_include_directories(${name} PRIVATE ${tree} ${QVB_ROOT}/include)
  qvb_layer_row(${name} dirs below)
  foreach(lower ${below})
    target_link_libraries(${name} PUBLIC $<TARGET_NAME_IF_EXISTS:${lower}>)
  endforeach()
endfunction()
