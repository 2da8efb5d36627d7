# Every binary is hardened as distributions build theirs. The build's own
# flags come first here, so that nothing depends on a packaging tool's
# environment.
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
# Windows (32-bit mingw-w64): ASLR with a relocation table, DEP, an image
# that declares no SEH handler of its own (so that none planted on the stack
# can point into it), the stack protector and fortified calls from a static
# libssp, so no runtime DLL is added; tests/kit/win32/check_exe.cmake reads
# the header flags back. GCC probes every frame larger than a page on
# Windows (___chkstk_ms) anyway. Left out because this toolchain cannot
# give them to a 32-bit exe: high-entropy ASLR (64-bit images only),
# Control Flow Guard (GCC 12 has no -mguard=cf) and CET shadow stacks
# (64-bit only, and GNU ld 2.40 cannot mark an image compatible).
include(CheckPIESupported)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)

if(WIN32)
  # NOTE: mingw-w64's driver links libssp, whose guard and check functions the
  # protected code calls, only when the link has the flag too.
  add_link_options(-fstack-protector-strong)
  add_link_options(LINKER:--dynamicbase LINKER:--enable-reloc-section LINKER:--nxcompat
                   LINKER:--no-seh)
else()
  add_compile_options(-fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    add_compile_options(-fcf-protection)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    add_compile_options(-mbranch-protection=standard)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
