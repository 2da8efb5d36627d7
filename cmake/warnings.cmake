# Warnings are on for every target of ours (ruvo_target_flags) and kept at
# zero. C++ only: a Windows resource script compiles with the same target.
function(ruvo_warnings target)
  target_compile_options(${target} PRIVATE
                         "$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wpedantic;-Wshadow;-Wnon-virtual-dtor;-Werror=return-type>")
endfunction()
