find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(simdjson REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
# ICU for whoever links the system's code: its shared libraries, or, for a
# target whose PLENDA_STATIC_ICU property is on, its static archives. A
# process that lives for one request (the extension) pays at every start for
# the symbol relocations of the shared ones, and these are many.
find_library(PLENDA_ICU_I18N_STATIC NAMES libicui18n.a REQUIRED)
find_library(PLENDA_ICU_UC_STATIC NAMES libicuuc.a REQUIRED)
find_library(PLENDA_ICU_DATA_STATIC NAMES libicudata.a REQUIRED)
add_library(plenda_icu INTERFACE)
set(plenda_static_icu "$<BOOL:$<TARGET_PROPERTY:PLENDA_STATIC_ICU>>")
target_link_libraries(plenda_icu INTERFACE
  "$<${plenda_static_icu}:${PLENDA_ICU_I18N_STATIC};${PLENDA_ICU_UC_STATIC};${PLENDA_ICU_DATA_STATIC}>"
  "$<$<NOT:${plenda_static_icu}>:ICU::i18n;ICU::uc>")
target_include_directories(plenda_icu INTERFACE ${ICU_INCLUDE_DIRS})
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
pkg_check_modules(MD REQUIRED IMPORTED_TARGET libmd)
if(PLENDA_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(PLENDA_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
