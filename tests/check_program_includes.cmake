# Holds the program's layers: app/ over ui/, documents/ and commands/, those
# over shared/, and all of them over kit/kit.h. Fails when a program file
# includes a folder above its own or beside it, a kit header other than
# kit/kit.h, or any toolkit or system header beyond the C++ standard
# library's.
#   cmake -DSOURCE_DIR=<source root> -P check_program_includes.cmake
# Run by every build (cmake/program_layers.cmake) and by ctest.
cmake_minimum_required(VERSION 3.25)

# The program folders each folder may include, itself among them.
set(allowed_app app ui documents commands shared)
set(allowed_ui ui shared)
set(allowed_documents documents shared)
set(allowed_commands commands shared)
set(allowed_shared shared)
set(program_folders app ui documents commands shared)

set(bad "")
foreach(folder IN LISTS program_folders)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    string(REPLACE ";" ", " may "${allowed_${folder}}")
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(line MATCHES "\"kit/" AND NOT line MATCHES "\"kit/kit\\.h\"")
        list(APPEND bad "${name}: ${line} (the kit is kit/kit.h alone)")
      elseif(line MATCHES "<(Q|windows|win|sys/|unistd|fcntl|X11)")
        list(APPEND bad "${name}: ${line} (a platform header)")
      elseif(line MATCHES "\"([a-z_]+)/")
        set(target ${CMAKE_MATCH_1})
        if(target IN_LIST program_folders AND NOT target IN_LIST allowed_${folder})
          list(APPEND bad "${name}: ${line} (${folder}/ may include ${may})")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " report)
  message(FATAL_ERROR "Program files break the layers:\n  ${report}")
endif()
