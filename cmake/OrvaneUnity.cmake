# Unity builds: the app library and the test programs compile their sources in batches, several
# .cpp files included into one translation unit, so the Qt, standard-library and JSON headers
# every file includes are parsed and their templates instantiated once per batch instead of once
# per file (docs/architecture.md, "Build"). Generated sources (moc, QML type registrations, the
# QML cache) stay apart. A source that cannot share a batch carries SKIP_UNITY_BUILD_INCLUSION
# with the reason beside it. ORVANE_UNITY_BUILD=OFF compiles every file alone (quicker when
# editing one file over and over).
option(ORVANE_UNITY_BUILD "Compile the app library and the test programs in batches" ON)
set(ORVANE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")

function(orvane_unity target)
  if(ORVANE_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVANE_UNITY_BATCH_SIZE})
    # GCC takes a source included into a batch for a header and warns when a type there (a
    # coroutine's frame) holds one from an anonymous namespace, as if a second file could include
    # it too. Each source is included exactly once, so the warning says nothing in a batch.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()
