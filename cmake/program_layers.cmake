# Every build checks the program's layers and the kit core's independence of
# the system (tests/check_program_includes.cmake): an include that reaches
# up or across them fails the build.
file(GLOB_RECURSE RUVO_PROGRAM_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h
     ${PROJECT_SOURCE_DIR}/ui/*.cpp ${PROJECT_SOURCE_DIR}/ui/*.h
     ${PROJECT_SOURCE_DIR}/documents/*.cpp ${PROJECT_SOURCE_DIR}/documents/*.h
     ${PROJECT_SOURCE_DIR}/commands/*.cpp ${PROJECT_SOURCE_DIR}/commands/*.h
     ${PROJECT_SOURCE_DIR}/shared/*.cpp ${PROJECT_SOURCE_DIR}/shared/*.h
     ${PROJECT_SOURCE_DIR}/kit/core/*.cpp ${PROJECT_SOURCE_DIR}/kit/core/*.h)
set(RUVO_LAYERS_SCRIPT ${PROJECT_SOURCE_DIR}/tests/check_program_includes.cmake)
set(stamp ${CMAKE_BINARY_DIR}/program_layers.stamp)
add_custom_command(
  OUTPUT ${stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${RUVO_LAYERS_SCRIPT}
  COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
  DEPENDS ${RUVO_PROGRAM_SOURCES} ${RUVO_LAYERS_SCRIPT}
  COMMENT "Checking the program's layers"
  VERBATIM)
add_custom_target(program_layers ALL DEPENDS ${stamp})
