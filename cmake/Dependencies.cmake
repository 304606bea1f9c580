# Finds every third-party library from the system (Debian packages) and fails
# with the name of the package that provides it when it is missing.
find_package(PkgConfig QUIET)

function(nestio_missing what package)
  message(FATAL_ERROR "nestio: ${what} not found. Install the Debian package '${package}' "
                      "(or run scripts/install-deps.sh).")
endfunction()

find_package(pugixml QUIET)
if(NOT TARGET pugixml::pugixml)
  if(TARGET pugixml)
    add_library(pugixml::pugixml ALIAS pugixml)
  else()
    nestio_missing("pugixml" "libpugixml-dev")
  endif()
endif()

find_package(nlohmann_json 3.10 QUIET)
if(NOT nlohmann_json_FOUND)
  nestio_missing("nlohmann_json" "nlohmann-json3-dev")
endif()

find_package(OpenSSL QUIET COMPONENTS Crypto)
if(NOT OpenSSL_FOUND)
  nestio_missing("OpenSSL" "libssl-dev")
endif()

# libzip through pkg-config: Debian's CMake package of libzip also demands its
# command-line tools, which we do not need.
if(PkgConfig_FOUND)
  pkg_check_modules(LIBZIP QUIET IMPORTED_TARGET libzip)
endif()
if(TARGET PkgConfig::LIBZIP)
  add_library(libzip::zip ALIAS PkgConfig::LIBZIP)
else()
  nestio_missing("libzip (or pkg-config)" "libzip-dev pkg-config")
endif()

# zlib: the container deflates and inflates large entries in pieces itself
# (libzip takes the compressed bytes as they are).
find_package(ZLIB QUIET)
if(NOT ZLIB_FOUND)
  nestio_missing("zlib" "zlib1g-dev")
endif()

find_package(CLI11 QUIET CONFIG)
if(NOT CLI11_FOUND)
  nestio_missing("CLI11" "libcli11-dev")
endif()

find_package(fmt QUIET)
if(NOT fmt_FOUND)
  nestio_missing("fmt" "libfmt-dev")
endif()

find_package(Iconv QUIET)
if(NOT Iconv_FOUND)
  nestio_missing("iconv" "libc6-dev")
endif()

if(NESTIO_BUILD_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    nestio_missing("GoogleTest" "libgtest-dev")
  endif()
endif()
if(NESTIO_BUILD_BENCH)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    nestio_missing("Google Benchmark" "libbenchmark-dev")
  endif()
endif()
