# The layers the build enforces. One row per library: its name, the folders its sources come
# from, and the libraries right below it. A library's sources see only include/ and, through
# an include tree of its own (build/layers/NAME, links into the repository), the folders of
# its own row and of every row below it: an include of a higher layer fails to compile.
# A folder that is another row's folder (network/Bridge inside network) belongs to that row
# only. A new library adds its row here and calls qvb_add_library(NAME) in its folder.
include_guard(GLOBAL)

set(QVB_LAYERS
  "krtsim:sim:"
  "sgl:sgl:"
  "qvbplatform:platform:"
  "qvbmemory:memory:qvbplatform"
  "qvbnetwork:network:qvbmemory"
  "qvbengine:engine:qvbmemory"
  "qvbport:port:qvbengine,sgl"
  "qvbbridge:network/Bridge:qvbengine,qvbnetwork"
  "qvbcontrol:control:qvbport,qvbbridge"
  "qvbnavigation:navigation:qvbcontrol"
  "qvbwmls:wap/wmlscr,wap/wmlsip,wap/wmlsec:qvbplatform"
  "qvbwap:wap/wml:qvbcontrol,qvbwmls"
  "qvb:host:krtsim")

# qvb_layer_row(NAME DIRS_VAR BELOW_VAR): the folders and the libraries below of a row.
function(qvb_layer_row name dirs_var below_var)
  foreach(row ${QVB_LAYERS})
    string(REPLACE ":" ";" fields "${row}:")
    list(GET fields 0 row_name)
    if(row_name STREQUAL name)
      list(GET fields 1 row_dirs)
      list(GET fields 2 row_below)
      string(REPLACE "," ";" row_dirs "${row_dirs}")
      string(REPLACE "," ";" row_below "${row_below}")
      set(${dirs_var} "${row_dirs}" PARENT_SCOPE)
      set(${below_var} "${row_below}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "library ${name} has no row in QVB_LAYERS (cmake/QvbLayers.cmake)")
endfunction()

# qvb_layer_visible(NAME OUT_VAR): the folders a library's sources may include from.
function(qvb_layer_visible name out_var)
  qvb_layer_row(${name} dirs below)
  set(visible ${dirs})
  foreach(lower ${below})
    qvb_layer_visible(${lower} lower_dirs)
    list(APPEND visible ${lower_dirs})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set(${out_var} "${visible}" PARENT_SCOPE)
endfunction()

# qvb_layer_nested(DIR OUT_VAR): every row's folder that lies inside DIR.
function(qvb_layer_nested dir out_var)
  set(nested)
  foreach(row ${QVB_LAYERS})
    string(REPLACE ":" ";" fields "${row}:")
    list(GET fields 1 row_dirs)
    string(REPLACE "," ";" row_dirs "${row_dirs}")
    foreach(d ${row_dirs})
      string(FIND "${d}" "${dir}/" at)
      if(at EQUAL 0)
        list(APPEND nested ${d})
      endif()
    endforeach()
  endforeach()
  set(${out_var} "${nested}" PARENT_SCOPE)
endfunction()

# Links DIR of the repository into TREE, leaving out the rows' folders nested in it.
function(qvb_layer_link tree dir)
  if(NOT EXISTS ${QVB_ROOT}/${dir})
    return()
  endif()
  qvb_layer_nested(${dir} nested)
  get_filename_component(parent ${tree}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT nested)
    file(CREATE_LINK ${QVB_ROOT}/${dir} ${tree}/${dir} SYMBOLIC)
    return()
  endif()
  file(MAKE_DIRECTORY ${tree}/${dir})
  file(GLOB children RELATIVE ${QVB_ROOT}/${dir} ${QVB_ROOT}/${dir}/*)
  foreach(child ${children})
    if(NOT "${dir}/${child}" IN_LIST nested)
      qvb_layer_link(${tree} ${dir}/${child})
    endif()
  endforeach()
endfunction()

# qvb_layer_tree(NAME OUT_VAR): makes the include tree of a library; OUT_VAR its folder.
function(qvb_layer_tree name out_var)
  set(tree ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  qvb_layer_visible(${name} visible)
  foreach(dir ${visible})
    qvb_layer_link(${tree} ${dir})
  endforeach()
  set(${out_var} ${tree} PARENT_SCOPE)
endfunction()

# qvb_layer_sources(NAME OUT_VAR): the .c and .cpp files of a library's own folders.
function(qvb_layer_sources name out_var)
  qvb_layer_row(${name} dirs below)
  set(sources)
  foreach(d ${dirs})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${QVB_ROOT}/${d}/*.c ${QVB_ROOT}/${d}/*.cpp)
    qvb_layer_nested(${d} nested)
    foreach(n ${nested})
      list(FILTER found EXCLUDE REGEX "^${QVB_ROOT}/${n}/")
    endforeach()
    list(APPEND sources ${found})
  endforeach()
  set(${out_var} "${sources}" PARENT_SCOPE)
endfunction()
