# Fuzz harnesses (tests/fuzz). With ZEL_FUZZ and a compiler that has libFuzzer, every library is
# built with coverage and the sanitizers and each harness is a fuzzer. Otherwise the harnesses link
# a driver that runs every corpus file once, so they keep compiling and their corpora are tests.
include(CheckCXXSourceCompiles)

set(ZEL_FUZZ_ENGINE standalone)
if(ZEL_FUZZ)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
  ]] ZEL_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(ZEL_HAVE_LIBFUZZER)
    set(ZEL_FUZZ_ENGINE libfuzzer)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  else()
    message(STATUS "No libFuzzer in ${CMAKE_CXX_COMPILER}: fuzz harnesses only replay their corpora")
  endif()
endif()
# scripts/fuzz reads which engine the harnesses have from the cache.
set(ZEL_FUZZ_ENGINE ${ZEL_FUZZ_ENGINE} CACHE INTERNAL "libfuzzer or standalone")

# One harness: tests/fuzz/<source>, corpus in tests/fuzz/corpus/<name>/, program bin/fuzz_<name>.
function(zel_fuzzer name source)
  cmake_parse_arguments(Z "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(fuzz_${name} ${source} ${Z_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${Z_LIBS})
  if(ZEL_FUZZ_ENGINE STREQUAL "libfuzzer")
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(fuzz_${name} PRIVATE $<TARGET_OBJECTS:zel_fuzz_driver>)
    add_test(NAME fuzz.${name}.corpus COMMAND fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  endif()
endfunction()
