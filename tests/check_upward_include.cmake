# Compiles a program file that includes a header of the kit's internals,
# with the include path of each of the program's targets, and fails unless
# every compile stops for want of that header. A file that includes
# kit/kit.h must compile first with the same path, so that a probe which
# cannot compile at all proves nothing.
#   cmake -DCOMPILER=<c++> -DSTANDARD=<flag> -DTARGETS=<a|b|...>
#         -DINCLUDES_<target>=<dir|dir|...> "-DINCLUDE=<header>" or "-DINCLUDE=\"header\""
#         -DSCRATCH=<folder> -P check_upward_include.cmake
# Run by ctest, once with a quoted include and once with angle brackets.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" targets "${TARGETS}")
string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" header "${INCLUDE}")
set(failures "")
foreach(target IN LISTS targets)
  string(REPLACE "|" ";" dirs "${INCLUDES_${target}}")
  list(TRANSFORM dirs PREPEND "-I")
  # Beside nothing of the kit, as a program folder is.
  set(folder ${SCRATCH}/${target})
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${folder}/public.cpp "#include \"kit/kit.h\"\n")
  file(WRITE ${folder}/upward.cpp "#include ${INCLUDE}\n")

  execute_process(COMMAND ${COMPILER} ${STANDARD} -fsyntax-only ${dirs} public.cpp
                  WORKING_DIRECTORY ${folder} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    list(APPEND failures "${target}: kit/kit.h itself does not compile:\n${errors}")
    continue()
  endif()
  execute_process(COMMAND ${COMPILER} ${STANDARD} -fsyntax-only ${dirs} upward.cpp
                  WORKING_DIRECTORY ${folder} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(status EQUAL 0)
    list(APPEND failures "${target}: #include ${INCLUDE} compiles (include path: ${dirs})")
  elseif(NOT errors MATCHES "${header}: No such file or directory")
    list(APPEND failures "${target}: #include ${INCLUDE} fails, but not for want of it:\n${errors}")
  else()
    message(STATUS "${target}: #include ${INCLUDE} is refused")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "The program can reach the kit's internals:\n  ${report}")
endif()
