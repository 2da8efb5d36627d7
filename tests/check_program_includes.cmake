# Fails when a program file includes a kit header other than kit/kit.h, or
# any toolkit or system header beyond the C++ standard library's.
file(GLOB_RECURSE sources
     ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/ui/*.cpp ${SOURCE_DIR}/ui/*.h
     ${SOURCE_DIR}/documents/*.cpp ${SOURCE_DIR}/documents/*.h
     ${SOURCE_DIR}/commands/*.cpp ${SOURCE_DIR}/commands/*.h)
set(bad "")
foreach(source ${sources})
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    if(line MATCHES "\"kit/" AND NOT line MATCHES "\"kit/kit\\.h\"")
      list(APPEND bad "${source}: ${line}")
    elseif(line MATCHES "<(Q|windows|win|sys/|unistd|fcntl|X11)")
      list(APPEND bad "${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" report)
  message(FATAL_ERROR "Program files reach past kit/kit.h:\n${report}")
endif()
