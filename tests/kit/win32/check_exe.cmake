cmake_policy(SET CMP0057 NEW)
# The built exe: a 32-bit GUI program with ASLR (and the relocations it
# needs), DEP, no SEH handler of its own and stack-protected code, that
# imports only system DLLs. Run with -DOBJDUMP=... -DEXE=..., after every
# Windows build links ruvo (app/CMakeLists.txt) and by ctest.
execute_process(COMMAND ${OBJDUMP} -p -h -t ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump could not read ${EXE}")
endif()
foreach(wanted "file format pei-i386" "Subsystem[\t ]+00000002" "DYNAMIC_BASE" "NX_COMPAT"
        "NO_SEH" " \\.reloc " "___stack_chk_fail\n")
  if(NOT headers MATCHES "${wanted}")
    message(FATAL_ERROR "the exe lacks ${wanted}")
  endif()
endforeach()
set(system_dlls kernel32.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll msvcrt.dll
    advapi32.dll shell32.dll ole32.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST system_dlls)
    message(FATAL_ERROR "the exe imports ${dll}, which is not a system DLL")
  endif()
endforeach()
