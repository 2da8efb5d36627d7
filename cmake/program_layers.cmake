# Every build checks what the include paths cannot hold of the layers
# (tests/check_program_includes.cmake): an include that reaches up or
# across them, written relative to the including file, or a system header
# where none belongs, fails the build.
file(GLOB_RECURSE RUVO_LAYERED_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h
     ${PROJECT_SOURCE_DIR}/ui/*.cpp ${PROJECT_SOURCE_DIR}/ui/*.h
     ${PROJECT_SOURCE_DIR}/documents/*.cpp ${PROJECT_SOURCE_DIR}/documents/*.h
     ${PROJECT_SOURCE_DIR}/commands/*.cpp ${PROJECT_SOURCE_DIR}/commands/*.h
     ${PROJECT_SOURCE_DIR}/shared/*.cpp ${PROJECT_SOURCE_DIR}/shared/*.h
     ${PROJECT_SOURCE_DIR}/kit/*)
set(RUVO_LAYERS_SCRIPT ${PROJECT_SOURCE_DIR}/tests/check_program_includes.cmake)
set(stamp ${CMAKE_BINARY_DIR}/program_layers.stamp)
add_custom_command(
  OUTPUT ${stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${RUVO_LAYERS_SCRIPT}
  COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
  DEPENDS ${RUVO_LAYERED_SOURCES} ${RUVO_LAYERS_SCRIPT}
  COMMENT "Checking the layers"
  VERBATIM)
add_custom_target(program_layers ALL DEPENDS ${stamp})
