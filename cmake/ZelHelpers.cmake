# Every layer is one library made of the .cpp files of its folder, so that adding a file needs no
# edit of a shared list. A layer is static unless SHARED is given: a layer that keeps process-wide
# state (the current platform, the framework's back end and resource module) is shared, so that a
# library loaded at run time uses the same instance as the program that loads it.
function(zel_layer name)
  cmake_parse_arguments(Z "SHARED" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d ${Z_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(srcs)
    if(Z_SHARED)
      add_library(${name} SHARED ${srcs})
      if(WIN32)
        # Windows names a DLL without the "lib" of Unix: zel_platform.dll.
        set_target_properties(${name} PROPERTIES PREFIX "")
      endif()
    else()
      add_library(${name} STATIC ${srcs})
    endif()
    target_link_libraries(${name} PUBLIC ${Z_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${Z_LIBS})
  endif()
endfunction()

# One GoogleTest executable per test folder; every test of it is registered with CTest.
function(zel_test_dir name dir)
  cmake_parse_arguments(Z "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${Z_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZEL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ZEL_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
