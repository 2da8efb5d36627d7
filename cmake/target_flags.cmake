# What every target of ours is built with, set on the target and nowhere
# else: the warnings (cmake/warnings.cmake), the hardening
# (cmake/hardening.cmake) and, on Windows, SSE2 and a runtime linked in
# whole.
include(${CMAKE_CURRENT_LIST_DIR}/warnings.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/hardening.cmake)

function(ruvo_target_flags target)
  ruvo_warnings(${target})
  ruvo_hardening(${target})
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Every Windows since 8 requires SSE2, so the codec's wide ASCII path may
    # use it.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-msse2>)
  endif()
  if(WIN32)
    # Runs alone, whichever toolchain made it (the cross build or MSYS2's):
    # no libgcc, libstdc++, libssp or winpthread DLL beside it.
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()
