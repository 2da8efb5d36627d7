# The Linux binary is built as Debian builds its packages: fortified C
# library calls, and relocations made read-only at start (lintian checks
# both). Fortification needs the optimiser, so a Debug build goes without.
if(NOT WIN32)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
