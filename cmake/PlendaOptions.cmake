# Warnings for our own targets only; third-party headers come in as system includes.
add_library(plenda_warnings INTERFACE)
target_compile_options(plenda_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough
  # GCC 12 reports std::variant moves as maybe-uninitialized at -O2 (a known false positive).
  $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
  $<$<BOOL:${PLENDA_WERROR}>:-Werror>)

if(PLENDA_FUZZ)
  # Coverage for every library the fuzzers reach; the fuzzers add the driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(PLENDA_SANITIZE)
  add_compile_options(-fsanitize=${PLENDA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${PLENDA_SANITIZE})
endif()

# A static library of ours: warnings on, headers found from the repository root.
function(plenda_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE plenda_warnings ${ARG_PRIVATE})
endfunction()

