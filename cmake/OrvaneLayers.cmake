# Layers: the application is built as a stack of static libraries, each a folder app/<layer> that
# holds feature folders (app/base/common, app/services/request, ...). A layer's include root is its
# own folder, so "common/x.h" resolves only in targets that link the layer holding common/; a
# layer links only the layers below it, so a lower folder that includes a higher one fails to
# compile instead of growing a cycle (docs/architecture.md, "Map of the code").

# orvane_add_layer(<target> FOLDERS <folders...> [BELOW <layer targets>])
# Makes the static library <target> from the feature folders of the current directory. Each
# folder's CMakeLists.txt adds its sources to ${ORVANE_LAYER}.
function(orvane_add_layer target)
  cmake_parse_arguments(L "" "" "FOLDERS;BELOW" ${ARGN})
  add_library(${target} STATIC)
  orvane_warnings(${target})
  orvane_unity(${target})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${target} PUBLIC ${L_BELOW})
  set(ORVANE_LAYER ${target})
  foreach(dir ${L_FOLDERS})
    add_subdirectory(${dir})
  endforeach()
endfunction()
