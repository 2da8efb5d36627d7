# Scintilla's own Qt widget (ScintillaEditBase) as a static library, built
# from the tree that scripts/fetch-scintilla.sh fetches, checks and patches
# into the build folder. A changed patch series configures again, which
# unpacks and patches a fresh tree. RUVO_SCINTILLA_DIR names a tree to build
# as it is instead, for working on the patches.
set(RUVO_SCINTILLA_DIR "" CACHE PATH "A Scintilla tree to build as it is (default: fetched)")
if(RUVO_SCINTILLA_DIR)
  set(SCINTILLA_DIR ${RUVO_SCINTILLA_DIR})
else()
  file(GLOB scintilla_patch_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/patches/scintilla/*)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${scintilla_patch_files} ${PROJECT_SOURCE_DIR}/scripts/fetch-scintilla.sh)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-scintilla.sh ${CMAKE_BINARY_DIR}
                  RESULT_VARIABLE scintilla_fetched)
  if(NOT scintilla_fetched EQUAL 0)
    message(FATAL_ERROR "Scintilla's source could not be fetched, checked or patched")
  endif()
  set(SCINTILLA_DIR ${CMAKE_BINARY_DIR}/scintilla)
endif()

find_package(Qt6 REQUIRED COMPONENTS Widgets Core5Compat)

set(scintilla_sources
  AutoComplete CallTip CaseConvert CaseFolder CellBuffer ChangeHistory CharacterCategoryMap
  CharacterType CharClassify ContractionState DBCS Decoration Document EditModel Editor EditView
  Geometry Indicator KeyMap LineMarker MarginView PerLine PositionCache RESearch RunStyles
  ScintillaBase Selection Style UniConversion UniqueString ViewStyle XPM)
list(TRANSFORM scintilla_sources PREPEND ${SCINTILLA_DIR}/src/)
list(TRANSFORM scintilla_sources APPEND .cxx)
set(scintilla_qt ${SCINTILLA_DIR}/qt/ScintillaEditBase)

add_library(scintilla_qt STATIC
  ${scintilla_sources}
  ${scintilla_qt}/PlatQt.cpp
  ${scintilla_qt}/ScintillaQt.cpp
  ${scintilla_qt}/ScintillaQt.h
  ${scintilla_qt}/ScintillaEditBase.cpp
  ${scintilla_qt}/ScintillaEditBase.h)
set_target_properties(scintilla_qt PROPERTIES AUTOMOC ON)
target_include_directories(scintilla_qt SYSTEM PUBLIC
                           ${SCINTILLA_DIR}/include ${SCINTILLA_DIR}/src ${scintilla_qt})
target_compile_definitions(scintilla_qt PUBLIC SCINTILLA_QT=1 PRIVATE MAKING_LIBRARY=1)
target_link_libraries(scintilla_qt PUBLIC Qt6::Widgets Qt6::Core5Compat)
