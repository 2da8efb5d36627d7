# Every binary is hardened as distributions build theirs, target by target
# (ruvo_hardening, through ruvo_target_flags for our own targets), so that
# nothing depends on a packaging tool's environment and nothing reaches a
# target that is not ours.
#
# Linux: what Debian 12's `DEB_BUILD_MAINT_OPTIONS=hardening=+all
# dpkg-buildflags` gives (a stack protector on every function with an array
# or an address taken, fortified C library calls, format strings checked,
# relocations read-only and bound at start, a position-independent
# executable), plus the stack clash probes and the control-flow protection
# that newer dpkg-buildflags add by default. `hardening-check` reads all of
# them back from the packaged binary (tests/package/check_deb.py).
# Fortification needs the optimiser, so a Debug build goes without it.
#
# Windows (32-bit mingw-w64, cross or on Windows itself): ASLR with a
# relocation table, DEP, an image that declares no SEH handler of its own
# (so that none planted on the stack can point into it), the stack protector
# and fortified calls from a static libssp, so no runtime DLL is added; the
# build reads the exe's flags back (tests/kit/win32/check_exe.cmake). GCC
# probes every frame larger than a page on Windows (___chkstk_ms) anyway.
# Left out because this toolchain cannot give them to a 32-bit exe:
# high-entropy ASLR (64-bit images only), Control Flow Guard (GCC 12 has no
# -mguard=cf) and CET shadow stacks (64-bit only, and GNU ld 2.40 cannot
# mark an image compatible).
include(CheckPIESupported)
if(NOT WIN32)
  check_pie_supported(LANGUAGES CXX)
endif()

function(ruvo_hardening target)
  # C++ only: a Windows resource script compiles with the same target.
  set(cxx $<COMPILE_LANGUAGE:CXX>)
  target_compile_options(${target} PRIVATE
                         "$<${cxx}:-fstack-protector-strong;-Wformat;-Werror=format-security>")
  target_compile_definitions(${target} PRIVATE
                             $<$<AND:${cxx},$<NOT:$<CONFIG:Debug>>>:_FORTIFY_SOURCE=2>)
  if(WIN32)
    # NOTE: mingw-w64's driver links libssp, whose guard and check functions
    # the protected code calls, only when the link has the flag too.
    target_link_options(${target} PRIVATE -fstack-protector-strong
                        LINKER:--dynamicbase LINKER:--enable-reloc-section LINKER:--nxcompat
                        LINKER:--no-seh)
  else()
    target_compile_options(${target} PRIVATE $<${cxx}:-fstack-clash-protection>)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
      target_compile_options(${target} PRIVATE $<${cxx}:-fcf-protection>)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
      target_compile_options(${target} PRIVATE $<${cxx}:-mbranch-protection=standard>)
    endif()
    target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
endfunction()
