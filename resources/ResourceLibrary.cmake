# zel_resource_library(<target> SOURCE_DIR <dir> OUTPUT_DIR <dir> [OUTPUT_NAME <name>] [SUFFIX <suffix>])
#
# Builds a resource library (a shared library that exports ZelGetResources, see
# framework/ResourceFormat.h) from the text sources of SOURCE_DIR: strings.txt and, when present,
# dialogs.txt. The library keeps its Windows file name: OUTPUT_NAME (default: the target name)
# followed by SUFFIX (default ".DLL"), without the "lib" prefix.
function(zel_resource_library target)
  cmake_parse_arguments(R "" "SOURCE_DIR;OUTPUT_DIR;OUTPUT_NAME;SUFFIX" "" ${ARGN})
  if(NOT R_OUTPUT_NAME)
    set(R_OUTPUT_NAME ${target})
  endif()
  if(NOT DEFINED R_SUFFIX)
    set(R_SUFFIX ".DLL")
  endif()
  set(args)
  set(deps)
  if(EXISTS ${R_SOURCE_DIR}/strings.txt)
    list(APPEND args --strings ${R_SOURCE_DIR}/strings.txt)
    list(APPEND deps ${R_SOURCE_DIR}/strings.txt)
  endif()
  if(EXISTS ${R_SOURCE_DIR}/dialogs.txt)
    list(APPEND args --dialogs ${R_SOURCE_DIR}/dialogs.txt)
    list(APPEND deps ${R_SOURCE_DIR}/dialogs.txt)
  endif()
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${generated}
    COMMAND ${ZEL_RESCOMP_COMMAND} -o ${generated} ${args}
    DEPENDS ${ZEL_RESCOMP_DEPENDS} ${deps}
    COMMENT "Generating the resources of ${R_OUTPUT_NAME}${R_SUFFIX} (${target})"
    VERBATIM)
  # Loaded at run time only, never linked against: a module (no import library on Windows).
  add_library(${target} MODULE ${generated})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${R_OUTPUT_NAME}
    SUFFIX "${R_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY ${R_OUTPUT_DIR})
endfunction()
