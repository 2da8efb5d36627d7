# Warnings are on for every target of ours and kept at zero.
function(ruvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                           -Wnon-virtual-dtor -Werror=return-type)
endfunction()
