# The user-level scenarios on the Windows exe, run under Wine on a private
# Xvfb display by run_wine.py, which drives the exe through the probe.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/win32_probe ${CMAKE_CURRENT_BINARY_DIR}/win32_probe)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME accept_wine
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_wine.py
                 --exe $<TARGET_FILE:ruvo>
                 --probe $<TARGET_FILE:ruvo_accept_probe>
                 --prefix ${CMAKE_CURRENT_BINARY_DIR}/wine-prefix)
set_tests_properties(accept_wine PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
