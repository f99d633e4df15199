# Layers: the application is built as a stack of static libraries, each linking only the ones
# below it that it uses. A library's include root holds its own folders and nothing else, so an
# include of a folder above it finds no file and fails to compile instead of growing a cycle
# (docs/map.md, "Who may include whom").
#
# The six bottom layers are folders app/<layer> that hold feature folders (app/base/common,
# app/services/request, ...); their include root is the layer's folder. The folders above them
# sit directly under app/ and are libraries of one folder each (orvane_add_folder_library); their
# include roots are made in the build tree (orvane_expose_folder), so "profile/x.h" resolves in a
# target only when it links the library that holds profile/.

# orvane_link_folder(<root> <path> <folder> [HIDE <entries...>])
# Makes <root>/<path> show <folder>: a link to the folder itself, or, when some of its entries
# belong to another library (HIDE), a folder of links to every other entry.
function(orvane_link_folder root path folder)
  cmake_parse_arguments(F "" "" "HIDE" ${ARGN})
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT F_HIDE)
    if(IS_DIRECTORY ${root}/${path} AND NOT IS_SYMLINK ${root}/${path})
      file(REMOVE_RECURSE ${root}/${path})
    endif()
    file(CREATE_LINK ${folder} ${root}/${path} SYMBOLIC)
    return()
  endif()
  if(IS_SYMLINK ${root}/${path})
    file(REMOVE ${root}/${path})
  endif()
  file(MAKE_DIRECTORY ${root}/${path})
  file(GLOB entries RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/*)
  foreach(entry ${entries})
    if(NOT entry IN_LIST F_HIDE)
      file(CREATE_LINK ${folder}/${entry} ${root}/${path}/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# orvane_add_layer(<target> FOLDERS <folders...> [BELOW <layer targets>] [HIDE <folder/entry...>])
# Makes the static library <target> from the feature folders of the current directory. Each
# folder's CMakeLists.txt adds its sources to ${ORVANE_LAYER}. HIDE names sub-folders that sit in
# one of the folders but build into a library above this one: the include root is then made in
# the build tree without them.
function(orvane_add_layer target)
  cmake_parse_arguments(L "" "" "FOLDERS;BELOW;HIDE" ${ARGN})
  add_library(${target} STATIC)
  orvane_warnings(${target})
  orvane_unity(${target})
  if(L_HIDE)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    foreach(dir ${L_FOLDERS})
      set(hidden)
      foreach(h ${L_HIDE})
        if(h MATCHES "^${dir}/(.+)$")
          list(APPEND hidden ${CMAKE_MATCH_1})
        endif()
      endforeach()
      orvane_link_folder(${root} ${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir} HIDE ${hidden})
    endforeach()
    target_include_directories(${target} PUBLIC ${root} ${CMAKE_CURRENT_BINARY_DIR})
  else()
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  target_link_libraries(${target} PUBLIC ${L_BELOW})
  set(ORVANE_LAYER ${target})
  foreach(dir ${L_FOLDERS})
    add_subdirectory(${dir})
  endforeach()
endfunction()

# orvane_add_folder_library(<target> [BELOW <library targets...>])
# The static library of a folder above the bottom layers, over the libraries it includes. Its
# include root starts empty; orvane_expose_folder puts the folders it holds there.
function(orvane_add_folder_library target)
  cmake_parse_arguments(L "" "" "BELOW" ${ARGN})
  add_library(${target} STATIC)
  orvane_warnings(${target})
  orvane_unity(${target})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/include/${target})
  target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/include/${target})
  target_link_libraries(${target} PUBLIC ${L_BELOW})
  # The include scan (app/CMakeLists.txt) runs before any of them compiles.
  if(TARGET orvane_layer_check)
    add_dependencies(${target} orvane_layer_check)
  endif()
endfunction()

# orvane_expose_folder(<target> <path below app/> [HIDE <entries...>])
# Puts the current source folder into <target>'s include root as <path> ("views/dashboard"), so
# whoever links <target> includes it as "<path>/x.h". HIDE leaves out entries that belong to a
# library above (cloud/ without its screens).
function(orvane_expose_folder target path)
  orvane_link_folder(${CMAKE_BINARY_DIR}/include/${target} ${path} ${CMAKE_CURRENT_SOURCE_DIR} ${ARGN})
endfunction()
