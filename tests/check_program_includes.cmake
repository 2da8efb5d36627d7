# Holds what the include paths cannot: they keep the program to kit/kit.h
# and kit/os to itself, but an include written relative to the including
# file ("../kit/core/events.h", or <../core/events.h> through kit/include)
# reaches anything, a system header is on every path, and the kit's own
# folders all see the source root. So this fails when
# - a program file (app/, ui/, documents/, commands/, shared/) includes
#   anything but kit/kit.h, its own folder's headers and, as
#   "../FOLDER/name.h", those of the folders below it (app/ over ui/,
#   documents/ and commands/, those over shared/), or a toolkit or system
#   header beyond the C++ standard library's;
# - kit/include holds anything but kit/kit.h, or kit.h includes a header
#   that is not the standard library's;
# - kit/os includes anything of the kit but its own folder's headers;
# - kit/core includes a system header (it reaches the system through
#   kit/os), a backend or the program;
# - a backend includes the other backend or the program, or kit/backend.h
#   includes more than kit/kit.h.
# Which headers of kit/core and kit/os a backend may use is the contract's
# to say (tests/check_backend_mirror.py).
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
set(platform_headers "^(Q|windows|win|sys/|unistd|fcntl|X11|dlfcn|pthread|dirent)")

set(bad "")

# Reads each include of a file into `includes` as "<name" or "\"name": its
# delimiter, then the name.
function(read_includes source)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "include[ \t]*([<\"])([^>\"]+)[>\"]")
      list(APPEND found "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(includes "${found}" PARENT_SCOPE)
endfunction()

# The sources of a folder of the tree, as paths from the source root.
function(sources_of folder)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp
       ${SOURCE_DIR}/${folder}/*.h)
  set(sources "${found}" PARENT_SCOPE)
endfunction()

function(refuse name include why)
  list(APPEND bad "${name}: ${include} (${why})")
  set(bad "${bad}" PARENT_SCOPE)
endfunction()

foreach(folder IN LISTS program_folders)
  sources_of(${folder})
  string(REPLACE ";" ", " may "${allowed_${folder}}")
  foreach(name IN LISTS sources)
    read_includes(${SOURCE_DIR}/${name})
    foreach(include IN LISTS includes)
      string(SUBSTRING "${include}" 1 -1 header)
      if(include MATCHES "^<")
        if(header MATCHES "${platform_headers}")
          refuse(${name} "<${header}>" "a platform header")
        elseif(header MATCHES "\\.\\.")
          refuse(${name} "<${header}>" "a path out of the include path")
        endif()
      elseif(header STREQUAL "kit/kit.h" OR header MATCHES "^[a-z_0-9]+\\.h$")
        # The kit's public header, or one of the folder's own.
      elseif(header MATCHES "^\\.\\./([a-z_]+)/[a-z_0-9]+\\.h$" AND CMAKE_MATCH_1 IN_LIST program_folders)
        if(NOT CMAKE_MATCH_1 IN_LIST allowed_${folder})
          refuse(${name} "\"${header}\"" "${folder}/ may include ${may}")
        endif()
      else()
        refuse(${name} "\"${header}\"" "a program file includes kit/kit.h, its folder's own headers and ../FOLDER/name.h of ${may}")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB_RECURSE public RELATIVE ${SOURCE_DIR}/kit/include ${SOURCE_DIR}/kit/include/*)
if(NOT public STREQUAL "kit/kit.h")
  list(JOIN public ", " listed)
  list(APPEND bad "kit/include holds ${listed} (the program sees all of it: kit/kit.h alone)")
endif()
read_includes(${SOURCE_DIR}/kit/include/kit/kit.h)
foreach(include IN LISTS includes)
  string(SUBSTRING "${include}" 1 -1 header)
  if(include MATCHES "^\"" OR header MATCHES "${platform_headers}")
    refuse(kit/include/kit/kit.h "${header}" "the public header includes the standard library only")
  endif()
endforeach()

read_includes(${SOURCE_DIR}/kit/backend.h)
foreach(include IN LISTS includes)
  string(SUBSTRING "${include}" 1 -1 header)
  if(include MATCHES "^\"" AND NOT header STREQUAL "kit/kit.h")
    refuse(kit/backend.h "\"${header}\"" "the contract includes kit/kit.h only: each backend file includes what it uses")
  endif()
endforeach()

sources_of(kit/os)
foreach(name IN LISTS sources)
  read_includes(${SOURCE_DIR}/${name})
  foreach(include IN LISTS includes)
    string(SUBSTRING "${include}" 1 -1 header)
    if(include MATCHES "^\"" AND NOT header MATCHES "^[a-z_0-9]+\\.h$")
      refuse(${name} "\"${header}\"" "kit/os is the bottom layer: it includes only its own folder")
    elseif(header MATCHES "^kit/")
      refuse(${name} "<${header}>" "kit/os is the bottom layer: it includes only its own folder")
    endif()
  endforeach()
endforeach()

sources_of(kit/core)
foreach(name IN LISTS sources)
  read_includes(${SOURCE_DIR}/${name})
  foreach(include IN LISTS includes)
    string(SUBSTRING "${include}" 1 -1 header)
    if(header MATCHES "${platform_headers}")
      refuse(${name} "${header}" "kit/core is standard C++, the system is reached through kit/os")
    elseif((include MATCHES "^\"" OR header MATCHES "^kit/") AND NOT header MATCHES "^kit/(kit\\.h|backend\\.h|core/[a-z_0-9]+\\.h|os/[a-z_0-9]+\\.h)$")
      refuse(${name} "${header}" "kit/core may include kit/kit.h, kit/backend.h, kit/core/ and kit/os/")
    endif()
  endforeach()
endforeach()

foreach(backend qt win32)
  sources_of(kit/${backend})
  foreach(name IN LISTS sources)
    read_includes(${SOURCE_DIR}/${name})
    foreach(include IN LISTS includes)
      string(SUBSTRING "${include}" 1 -1 header)
      if((include MATCHES "^\"" OR header MATCHES "^kit/") AND NOT header MATCHES "^kit/(kit\\.h|backend\\.h|core/[a-z_0-9]+\\.h|os/[a-z_0-9]+\\.h|${backend}/[a-z_0-9]+\\.h)$")
        refuse(${name} "${header}" "a backend may include kit/kit.h, kit/backend.h, kit/core/, kit/os/ and kit/${backend}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(bad)
  list(JOIN bad "\n  " report)
  message(FATAL_ERROR "Files break the layers:\n  ${report}")
endif()
