# QML modules: one per feature folder, each a static library holding the folder's QML files and
# the C++ types they register (QML_ELEMENT / QML_SINGLETON), compiled into resources at
# qrc:/<URI path>/. See docs/architecture.md ("Screens").
set(ORVANE_QML_DIR ${CMAKE_BINARY_DIR}/qml)
find_program(ORVANE_QMLLINT qmllint HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} /usr/lib/qt6/bin)

# orvane_add_qml_module(<target> URI <uri> LAYER <libraries> [INCLUDE_AS <path>]
#                       [SOURCES <c++ files>] [QML_FILES <qml files>] [RESOURCES <files>]
#                       [LIBS <targets>] [ROUTES <pages>] [PLACEHOLDER <page>])
# Makes the static library <target> and its plugin <target>plugin, and records both so that
# orvane_qml (app/qml_modules.cpp) imports every module into the engines the app creates. LAYER
# names the application libraries the module's C++ sits on (the feature's own library first);
# LIBS the modules it builds on. Its headers are included as "<path>/x.h": the folder's path
# below app/ unless INCLUDE_AS says otherwise (cmake/OrvaneLayers.cmake). ROUTES names the
# module's pages that other screens open by name (`Routes.url("<page>")`), each the QML file of
# that name; PLACEHOLDER the page that opens for a name no module registered (one module names it).
function(orvane_add_qml_module target)
  cmake_parse_arguments(M "" "URI;INCLUDE_AS;PLACEHOLDER" "SOURCES;QML_FILES;RESOURCES;LIBS;DEPENDENCIES;LAYER;ROUTES" ${ARGN})
  if(NOT M_LAYER)
    message(FATAL_ERROR "orvane_add_qml_module(${target}): LAYER names the libraries it sits on")
  endif()
  if(NOT M_INCLUDE_AS)
    file(RELATIVE_PATH M_INCLUDE_AS ${PROJECT_SOURCE_DIR}/app ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  string(REPLACE "." "/" uri_path ${M_URI})
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${M_URI}
    VERSION 1.0
    RESOURCE_PREFIX /
    OUTPUT_DIRECTORY ${ORVANE_QML_DIR}/${uri_path}
    # qmlcachegen must see our own modules (Orvane.Theme above all) to compile bindings to their
    # types ahead of time; without it every binding that names one ran in the script engine.
    IMPORT_PATH ${ORVANE_QML_DIR}
    SOURCES ${M_SOURCES}
    QML_FILES ${M_QML_FILES}
    RESOURCES ${M_RESOURCES}
    DEPENDENCIES QtQuick ${M_DEPENDENCIES})
  orvane_warnings(${target})
  # The module's own C++ in batches; the QML compiled to C++ (the _qmlcache library) stays apart.
  orvane_unity(${target})
  target_link_libraries(${target} PUBLIC ${M_LAYER} Qt6::Quick ${M_LIBS})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  orvane_link_folder(${root} ${M_INCLUDE_AS} ${CMAKE_CURRENT_SOURCE_DIR})
  target_include_directories(${target} PUBLIC ${root})
  string(REPLACE "." "_" plugin_class ${M_URI})
  set_property(GLOBAL APPEND PROPERTY ORVANE_QML_MODULE_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY ORVANE_QML_PLUGIN_TARGETS ${target}plugin)
  set_property(GLOBAL APPEND PROPERTY ORVANE_QML_PLUGIN_CLASSES ${plugin_class}Plugin)
  foreach(page ${M_ROUTES} ${M_PLACEHOLDER})
    if(NOT "${page}.qml" IN_LIST M_QML_FILES)
      message(FATAL_ERROR "orvane_add_qml_module(${target}): route ${page} is no QML file of the module")
    endif()
  endforeach()
  get_property(known GLOBAL PROPERTY ORVANE_QML_ROUTE_NAMES)
  foreach(page ${M_ROUTES})
    if(page IN_LIST known)
      message(FATAL_ERROR "orvane_add_qml_module(${target}): another module registered route ${page}")
    endif()
    set_property(GLOBAL APPEND PROPERTY ORVANE_QML_ROUTE_NAMES ${page})
    set_property(GLOBAL APPEND PROPERTY ORVANE_QML_ROUTE_ADDRESSES qrc:/${uri_path}/${page}.qml)
  endforeach()
  if(M_PLACEHOLDER)
    get_property(placeholder GLOBAL PROPERTY ORVANE_QML_PLACEHOLDER)
    if(placeholder)
      message(FATAL_ERROR "orvane_add_qml_module(${target}): the placeholder page is already ${placeholder}")
    endif()
    set_property(GLOBAL PROPERTY ORVANE_QML_PLACEHOLDER qrc:/${uri_path}/${M_PLACEHOLDER}.qml)
  endif()
  # qmllint over the module's QML becomes a test (tests/CMakeLists.txt adds it once testing is
  # enabled; CI fails on any lint warning).
  if(M_QML_FILES)
    set(files)
    foreach(f ${M_QML_FILES})
      list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY ORVANE_QMLLINT_URIS ${M_URI})
    set_property(GLOBAL PROPERTY ORVANE_QMLLINT_FILES_${M_URI} ${files})
  endif()
endfunction()

# orvane_add_qmllint_tests(): one test qmllint.<URI> per module with QML files.
function(orvane_add_qmllint_tests)
  if(NOT ORVANE_QMLLINT)
    return()
  endif()
  get_property(uris GLOBAL PROPERTY ORVANE_QMLLINT_URIS)
  foreach(uri ${uris})
    get_property(files GLOBAL PROPERTY ORVANE_QMLLINT_FILES_${uri})
    add_test(NAME qmllint.${uri} COMMAND ${ORVANE_QMLLINT} -I ${ORVANE_QML_DIR} ${files})
    set_tests_properties(qmllint.${uri} PROPERTIES LABELS qml)
  endforeach()
endfunction()

# orvane_finish_qml_modules(): the library orvane_qml, which links every module recorded so far
# and imports their plugins (called once, after every app folder was added).
function(orvane_finish_qml_modules)
  get_property(modules GLOBAL PROPERTY ORVANE_QML_MODULE_TARGETS)
  get_property(targets GLOBAL PROPERTY ORVANE_QML_PLUGIN_TARGETS)
  get_property(classes GLOBAL PROPERTY ORVANE_QML_PLUGIN_CLASSES)
  set(imports "")
  foreach(c ${classes})
    string(APPEND imports "Q_IMPORT_QML_PLUGIN(${c})\n")
  endforeach()
  set(ORVANE_QML_IMPORTS "${imports}")
  # Each module's pages under their names, as the modules registered them.
  get_property(names GLOBAL PROPERTY ORVANE_QML_ROUTE_NAMES)
  get_property(addresses GLOBAL PROPERTY ORVANE_QML_ROUTE_ADDRESSES)
  get_property(placeholder GLOBAL PROPERTY ORVANE_QML_PLACEHOLDER)
  set(routes "")
  foreach(name address IN ZIP_LISTS names addresses)
    string(APPEND routes "        Routes::add(QStringLiteral(\"${name}\"), QUrl(QStringLiteral(\"${address}\")));\n")
  endforeach()
  if(placeholder)
    string(APPEND routes "        Routes::setPlaceholder(QUrl(QStringLiteral(\"${placeholder}\")));\n")
  endif()
  set(ORVANE_QML_ROUTES "${routes}")
  configure_file(${CMAKE_SOURCE_DIR}/app/qml_modules.cpp.in ${CMAKE_BINARY_DIR}/app/qml_modules.cpp @ONLY)
  add_library(orvane_qml STATIC ${CMAKE_BINARY_DIR}/app/qml_modules.cpp ${CMAKE_SOURCE_DIR}/app/qml_modules.h)
  orvane_warnings(orvane_qml)
  target_include_directories(orvane_qml PUBLIC ${CMAKE_SOURCE_DIR}/app)
  # The modules themselves as well as their plugins: a plugin keeps its module's include root to
  # itself, and a program that shows the screens includes their headers.
  target_link_libraries(orvane_qml PUBLIC app_static Qt6::Qml Qt6::Quick ${modules} ${targets})
endfunction()
