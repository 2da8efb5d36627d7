# Holds the program's layers: app/ over ui/, documents/ and commands/, those
# over shared/, and all of them over kit/kit.h. Fails when a program file
# includes a folder above its own or beside it, a kit header other than
# kit/kit.h, or any toolkit or system header beyond the C++ standard
# library's. Holds kit/core to standard C++ as well: the system is reached
# through kit/os.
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
set(platform_headers "<(Q|windows|win|sys/|unistd|fcntl|X11|dlfcn|pthread|dirent)")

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
      elseif(line MATCHES "${platform_headers}")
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
file(GLOB core_sources ${SOURCE_DIR}/kit/core/*.cpp ${SOURCE_DIR}/kit/core/*.h)
foreach(source IN LISTS core_sources)
  file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "${platform_headers}")
      list(APPEND bad "${name}: ${line} (kit/core is standard C++, the system is reached through kit/os)")
    elseif(line MATCHES "\"kit/" AND NOT line MATCHES "\"kit/(kit\\.h|backend\\.h|core/|os/)")
      list(APPEND bad "${name}: ${line} (kit/core may include kit/kit.h, kit/backend.h, kit/core/ and kit/os/)")
    endif()
  endforeach()
endforeach()

if(bad)
  list(JOIN bad "\n  " report)
  message(FATAL_ERROR "Files break the layers:\n  ${report}")
endif()
