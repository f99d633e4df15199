# Our own targets build with warnings on; third-party code (QuickJS) is exempt.
function(orvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
