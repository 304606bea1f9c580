# One step of the installed-package test, run as `cmake -DSTEP=... -P`.
#   tree                installs the build into WORK_DIR/prefix and checks the layout
#   cli                 the installed application finds the installed plug-in on its own
#   consumer_cmake      builds examples/host-integration with find_package(nestio) and runs it
#   consumer_pkgconfig  builds the same program with the flags of nestio-host.pc and runs it
#   own_module          builds the example format module as docs/host-integration.md says,
#                       with and without its version record, and loads it with the program
#                       built from the pkg-config flags alone
#   cleanup             removes WORK_DIR
set(prefix ${WORK_DIR}/prefix)
set(example ${SOURCE_DIR}/examples/host-integration)
set(session ${SOURCE_DIR}/examples/session.nsd)

# Runs a command; fails the test with its output unless it exits 0. The
# output is left in the variable named by OUT.
function(run OUT)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(JOIN " " cmd ${ARGN})
    message(FATAL_ERROR "`${cmd}` failed (${rc}):\n${out}\n${err}")
  endif()
  set(${OUT} "${out}" PARENT_SCOPE)
endfunction()

function(expect_match TEXT REGEX WHAT)
  if(NOT TEXT MATCHES "${REGEX}")
    message(FATAL_ERROR "${WHAT}: no match for \"${REGEX}\" in:\n${TEXT}")
  endif()
endfunction()

# The consumer program's arguments: the installed plug-in, and the example
# session once the bundled examples hold one.
function(consumer_args OUT)
  set(args ${prefix}/lib/nestio/plugins/nestio.so)
  if(EXISTS ${session})
    list(APPEND args ${session})
  else()
    message(STATUS "SKIPPED opening the example session: ${session} does not exist yet")
  endif()
  set(${OUT} ${args} PARENT_SCOPE)
endfunction()

function(check_consumer OUTPUT)
  expect_match("${OUTPUT}" "loaded nestio [0-9.]+: Nest Package Reader" "consumer output")
  expect_match("${OUTPUT}" "readers:" "consumer output")
  if(EXISTS ${session})
    expect_match("${OUTPUT}" "opened [^\n]*session.nsd: [0-9]+ parts, [0-9]+ plates, [0-9]+ results"
                 "consumer output")
  endif()
  message(STATUS "${OUTPUT}")
endfunction()

# The compiler and linker flags of the installed nestio-host.pc, as a list.
function(pkgconfig_flags OUT)
  find_program(PKG_CONFIG pkg-config REQUIRED)
  file(GLOB_RECURSE pc ${prefix}/lib*/nestio-host.pc)
  get_filename_component(pcdir ${pc} DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pcdir})
  run(flags ${PKG_CONFIG} --cflags --libs nestio-host)
  string(STRIP "${flags}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${OUT} ${flags} PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "tree")
  file(REMOVE_RECURSE ${WORK_DIR})
  run(out ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
  file(GLOB_RECURSE libs RELATIVE ${prefix} ${prefix}/lib*/libnesthost.so)
  file(GLOB_RECURSE configs RELATIVE ${prefix} ${prefix}/lib*/nestioConfig.cmake)
  file(GLOB_RECURSE pcs RELATIVE ${prefix} ${prefix}/lib*/nestio-host.pc)
  foreach(f bin/nestio lib/nestio/plugins/nestio.so include/nestio/host/core/IO.h include/nestio/host/model/Document.h)
    if(NOT EXISTS ${prefix}/${f})
      message(FATAL_ERROR "not installed: ${f}")
    endif()
  endforeach()
  if(NOT libs OR NOT configs OR NOT pcs)
    message(FATAL_ERROR "library, CMake package or pkg-config file missing: '${libs}' '${configs}' '${pcs}'")
  endif()
  # The headers installed are the public ones and the export macro, no more:
  # the library's own headers stay behind.
  file(STRINGS ${SOURCE_DIR}/tests/layers/arrows.txt public REGEX "^public:")
  string(REGEX REPLACE "public:[ ]*" "" public "${public}")
  string(REGEX REPLACE "[ ]+" ";" public "${public}")
  list(APPEND public nesthost/Api.h)
  list(SORT public)
  file(GLOB_RECURSE installed RELATIVE ${prefix}/include/nestio ${prefix}/include/nestio/*)
  list(SORT installed)
  if(NOT installed STREQUAL public)
    list(REMOVE_ITEM installed ${public})
    message(FATAL_ERROR "installed headers differ from the public ones; beyond them: '${installed}'")
  endif()
  # The SONAME carries the minor version: 0.x releases differ in interface.
  file(GLOB_RECURSE lib ${prefix}/lib*/libnesthost.so)
  run(dynamic readelf -d ${lib})
  expect_match("${dynamic}" "SONAME[^\n]*\\[libnesthost\\.so\\.0\\.[0-9]+\\]" "readelf -d libnesthost.so")
  # Every header an installed header includes is installed too.
  file(GLOB_RECURSE headers ${prefix}/include/nestio/*.h)
  foreach(h ${headers})
    file(STRINGS ${h} includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" inc "${line}")
      if(NOT EXISTS ${prefix}/include/nestio/${inc})
        message(FATAL_ERROR "${h} includes ${inc}, which is not installed")
      endif()
    endforeach()
  endforeach()

elseif(STEP STREQUAL "cli")
  # No hint where the plug-in is: the application must find it in the installed layout.
  run(out ${CMAKE_COMMAND} -E env --unset=NESTIO_PLUGIN ${prefix}/bin/nestio --version)
  expect_match("${out}" "plug-in nestio [^\n]*lib/nestio/plugins/nestio.so" "nestio --version")
  run(out ${CMAKE_COMMAND} -E env --unset=NESTIO_PLUGIN ${prefix}/bin/nestio formats --json)
  message(STATUS "${out}")

elseif(STEP STREQUAL "consumer_cmake")
  set(build ${WORK_DIR}/consumer-cmake)
  file(REMOVE_RECURSE ${build})
  run(out ${CMAKE_COMMAND} -S ${example} -B ${build} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix})
  run(out ${CMAKE_COMMAND} --build ${build})
  # The program's default plug-in is the one the package names.
  run(out ${build}/nest-host)
  expect_match("${out}" "loaded nestio" "nest-host without arguments")
  consumer_args(args)
  run(out ${build}/nest-host ${args})
  check_consumer("${out}")

elseif(STEP STREQUAL "consumer_pkgconfig")
  pkgconfig_flags(flags)
  set(exe ${WORK_DIR}/nest-host-pc)
  # no run path of our own: the flags of the .pc file must let the program start
  run(out ${CXX} ${example}/main.cpp -o ${exe} "-DNESTIO_PLUGIN=\"${prefix}/lib/nestio/plugins/nestio.so\""
      ${flags})
  consumer_args(args)
  run(out ${exe} ${args})
  check_consumer("${out}")

elseif(STEP STREQUAL "own_module")
  pkgconfig_flags(flags)
  set(dir ${WORK_DIR}/own-module)
  file(MAKE_DIRECTORY ${dir})
  run(out ${CXX} ${example}/main.cpp -o ${dir}/nest-host ${flags})
  set(module_source ${SOURCE_DIR}/tests/example-module/RectsModule.cpp)
  file(READ ${module_source} text)
  string(REGEX REPLACE "\nNESTIO_MODULE_VERSION[^\n]*" "" text "${text}")
  file(WRITE ${dir}/NoVersion.cpp "${text}")
  file(WRITE ${dir}/parts.rects "bracket 4 120 40\n")
  foreach(source ${module_source} ${dir}/NoVersion.cpp)
    get_filename_component(name ${source} NAME_WE)
    run(out ${CXX} -shared -fPIC -fvisibility=hidden -O2 ${source} -o ${dir}/${name}.so
        -Wl,--no-undefined ${flags})
    run(out ${dir}/nest-host ${dir}/${name}.so ${dir}/parts.rects)
    expect_match("${out}" "opened [^\n]*parts.rects: 1 parts" "${name}.so")
    message(STATUS "${out}")
  endforeach()
  run(out ${dir}/nest-host ${dir}/RectsModule.so)
  expect_match("${out}" "loaded rects 1.0.0: Rectangular parts" "the module's version record")
  run(out ${dir}/nest-host ${dir}/NoVersion.so)
  expect_match("${out}" "loaded [^\n]*NoVersion.so \\(no version record\\)" "a module without one")

elseif(STEP STREQUAL "cleanup")
  file(REMOVE_RECURSE ${WORK_DIR})

else()
  message(FATAL_ERROR "unknown step ${STEP}")
endif()
