# Our own targets build with warnings on; third-party code (QuickJS) is exempt.
#
# GCC 12 at -O3 (the release preset) reports -Wrestrict and -Wmaybe-uninitialized from inside the
# standard library's inlined std::string, std::optional and coroutine-frame code (GCC bug 105329
# and its relatives, fixed in later releases): false alarms that name no line of ours. Only that
# compiler in that configuration drops the two; the ci and debug presets keep them on, so a real
# case in our code is still reported there.
function(orvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-restrict -Wno-maybe-uninitialized>)
  endif()
endfunction()
