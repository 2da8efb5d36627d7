# Scintilla's own Qt widget (ScintillaEditBase) as a static library, built
# from the source that set-up fetched (scripts/fetch-scintilla.sh), checked
# and patched into the build folder by scripts/unpack-scintilla.sh: no
# network and no root at configure time. A changed patch series configures again, which
# unpacks and patches a fresh tree. RUVO_SCINTILLA_DIR names a tree to build
# as it is instead, for working on the patches.
set(RUVO_SCINTILLA_DIR "" CACHE PATH "A Scintilla tree to build as it is (default: fetched)")

find_package(Qt6 REQUIRED COMPONENTS Widgets Core5Compat)

# Unpacks the fetched tree into the build folder: with our patches, or with
# none when `variant` is "upstream". Sets `out_dir` to the tree.
function(ruvo_unpack_scintilla variant out_dir)
  file(GLOB patch_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/patches/scintilla/*)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${patch_files} ${PROJECT_SOURCE_DIR}/scripts/unpack-scintilla.sh
               ${PROJECT_SOURCE_DIR}/scripts/scintilla-pin.sh)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/unpack-scintilla.sh ${CMAKE_BINARY_DIR}
                          ${variant}
                  RESULT_VARIABLE unpacked)
  if(NOT unpacked EQUAL 0)
    message(FATAL_ERROR "Scintilla's source could not be unpacked (see the error above); "
                        "scripts/setup.sh linux fetches it")
  endif()
  if(variant STREQUAL "upstream")
    set(${out_dir} ${CMAKE_BINARY_DIR}/scintilla-upstream PARENT_SCOPE)
  else()
    set(${out_dir} ${CMAKE_BINARY_DIR}/scintilla PARENT_SCOPE)
  endif()
endfunction()

# The widget and Scintilla's core from the tree in `dir`, as library `name`.
function(ruvo_scintilla_library name dir)
  set(sources
    AutoComplete CallTip CaseConvert CaseFolder CellBuffer ChangeHistory CharacterCategoryMap
    CharacterType CharClassify ContractionState DBCS Decoration Document EditModel Editor EditView
    Geometry Indicator KeyMap LineMarker MarginView PerLine PositionCache RESearch RunStyles
    ScintillaBase Selection Style UniConversion UniqueString ViewStyle XPM)
  list(TRANSFORM sources PREPEND ${dir}/src/)
  list(TRANSFORM sources APPEND .cxx)
  set(qt ${dir}/qt/ScintillaEditBase)
  add_library(${name} STATIC
    ${sources}
    ${qt}/PlatQt.cpp
    ${qt}/ScintillaQt.cpp
    ${qt}/ScintillaQt.h
    ${qt}/ScintillaEditBase.cpp
    ${qt}/ScintillaEditBase.h)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} SYSTEM PUBLIC ${dir}/include ${dir}/src ${qt})
  target_compile_definitions(${name} PUBLIC SCINTILLA_QT=1 PRIVATE MAKING_LIBRARY=1)
  # NOTE: Scintilla 5.3.3's Qt layer still calls Qt 5 names that Qt 6 marks
  # deprecated; that is upstream's code, kept as it is.
  target_compile_options(${name} PRIVATE -Wno-deprecated-declarations)
  target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Core5Compat)
  # Hardened as our own code is, since it is linked into the program; its
  # warnings are upstream's.
  ruvo_hardening(${name})
endfunction()

if(RUVO_SCINTILLA_DIR)
  set(SCINTILLA_DIR ${RUVO_SCINTILLA_DIR})
else()
  ruvo_unpack_scintilla(patched SCINTILLA_DIR)
endif()
ruvo_scintilla_library(scintilla_qt ${SCINTILLA_DIR})
