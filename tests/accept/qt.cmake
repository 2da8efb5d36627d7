# The user-level scenarios on the Linux binary: each scenario in
# scenarios.py is one test, and each run starts its own Xvfb display, so the
# tests may run in parallel.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(X11 REQUIRED)

# An X client that takes the clipboard and never answers for it.
add_executable(mute_clipboard_owner ${CMAKE_CURRENT_LIST_DIR}/mute_clipboard_owner.cpp)
target_link_libraries(mute_clipboard_owner PRIVATE X11::X11)
ruvo_target_flags(mute_clipboard_owner)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/scenarios.py)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/scenarios.py ruvo_scenario_lines REGEX "^def scenario_")
foreach(line IN LISTS ruvo_scenario_lines)
  string(REGEX REPLACE "^def scenario_([A-Za-z0-9_]+)\\(.*$" "\\1" scenario "${line}")
  add_test(NAME accept_linux.${scenario}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_linux.py
                   --exe $<TARGET_FILE:ruvo> --mute-owner $<TARGET_FILE:mute_clipboard_owner>
                   --only ${scenario})
  set_tests_properties(accept_linux.${scenario} PROPERTIES
                       LABELS accept TIMEOUT 300
                       SKIP_REGULAR_EXPRESSION "OK \\(skipped=")
  # The same scenario with the program on weston, a Wayland client with no
  # X display.
  add_test(NAME accept_wayland.${scenario}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_linux.py
                   --exe $<TARGET_FILE:ruvo> --wayland --only ${scenario})
  set_tests_properties(accept_wayland.${scenario} PROPERTIES
                       LABELS "accept;wayland" TIMEOUT 300
                       SKIP_REGULAR_EXPRESSION "OK \\(skipped=")
endforeach()

# The display killed under the running program: an exit code, not a signal.
add_test(NAME accept_linux_lost_display
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/lost_display.py --exe $<TARGET_FILE:ruvo>)
set_tests_properties(accept_linux_lost_display PROPERTIES LABELS accept TIMEOUT 300)
add_test(NAME accept_wayland_lost_display
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/lost_display.py --exe $<TARGET_FILE:ruvo> --wayland)
set_tests_properties(accept_wayland_lost_display PROPERTIES LABELS "accept;wayland" TIMEOUT 300)
