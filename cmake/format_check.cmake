# Every build checks the sources against .clang-format; a file out of format
# fails the build with clang-format's own report. Fix with scripts/format.sh.
find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
if(CLANG_FORMAT)
  file(GLOB_RECURSE RUVO_FORMATTED_SOURCES CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h
       ${PROJECT_SOURCE_DIR}/ui/*.cpp ${PROJECT_SOURCE_DIR}/ui/*.h
       ${PROJECT_SOURCE_DIR}/documents/*.cpp ${PROJECT_SOURCE_DIR}/documents/*.h
       ${PROJECT_SOURCE_DIR}/commands/*.cpp ${PROJECT_SOURCE_DIR}/commands/*.h
       ${PROJECT_SOURCE_DIR}/shared/*.cpp ${PROJECT_SOURCE_DIR}/shared/*.h
       ${PROJECT_SOURCE_DIR}/kit/*.cpp ${PROJECT_SOURCE_DIR}/kit/*.h
       ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
       ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  set(stamp ${CMAKE_BINARY_DIR}/format_check.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CLANG_FORMAT} --dry-run --Werror --style=file ${RUVO_FORMATTED_SOURCES}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${RUVO_FORMATTED_SOURCES} ${PROJECT_SOURCE_DIR}/.clang-format
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Checking source format"
    VERBATIM)
  add_custom_target(format_check ALL DEPENDS ${stamp})
else()
  message(WARNING "clang-format not found: the format check is skipped")
endif()
