# Installed layout, by component (the Debian packages take one each:
# runtime -> libnesthost<SOVERSION>, development -> libnesthost-dev, program -> nestio):
#   bin/nestio                          the host application                 (program)
#   share/man/man1/nestio*.1            its manual pages                     (program)
#   share/bash-completion/completions/nestio, share/zsh/vendor-completions/_nestio  (program)
#   <libdir>/libnesthost.so*            the reference host library
#   include/nestio/host/<room>/*.h      its public headers, included as "host/core/IO.h",
#   include/nestio/nesthost/Api.h       and the export macro they use
#   lib/nestio/plugins/nestio.so        the plug-in module, where the application looks for it
#   <libdir>/cmake/nestio/              CMake package: find_package(nestio) -> nestio::nesthost
#   <libdir>/pkgconfig/nestio-host.pc   pkg-config file for the host library
include(CMakePackageConfigHelpers)

# The application looks for the plug-in at ../lib/nestio/plugins beside itself,
# so this folder does not follow a multiarch library folder.
set(NESTIO_PLUGIN_INSTALL_DIR lib/nestio/plugins)
set(NESTIO_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/nestio)

# The module finds libnesthost in the library folder when a host loads it
# without having loaded the host library first.
file(RELATIVE_PATH _nestio_plugin_to_lib
  ${CMAKE_INSTALL_PREFIX}/${NESTIO_PLUGIN_INSTALL_DIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set_target_properties(nestio PROPERTIES INSTALL_RPATH "$ORIGIN/${_nestio_plugin_to_lib}")

install(TARGETS nestio-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(DIRECTORY ${NESTIO_MANUAL_DIR} DESTINATION ${CMAKE_INSTALL_MANDIR} COMPONENT program)
install(FILES ${NESTIO_BASH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  COMPONENT program)
install(FILES ${NESTIO_ZSH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
  COMPONENT program)
install(TARGETS nestio LIBRARY DESTINATION ${NESTIO_PLUGIN_INSTALL_DIR} COMPONENT runtime)
install(TARGETS nesthost EXPORT nestioTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  INCLUDES DESTINATION include/nestio)
# The public headers of the host library: the allow-list of "public:" lines
# in tests/layers/arrows.txt, which the include check holds every file to.
# The library's other headers are its own and stay behind.
file(STRINGS ${PROJECT_SOURCE_DIR}/tests/layers/arrows.txt _nestio_public REGEX "^public:")
string(REGEX REPLACE "public:[ ]*" "" _nestio_public "${_nestio_public}")
string(REGEX REPLACE "[ ]+" ";" _nestio_public "${_nestio_public}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/layers/arrows.txt)
foreach(header ${_nestio_public})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION include/nestio/${folder} COMPONENT development)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/include/nesthost/Api.h DESTINATION include/nestio/nesthost
  COMPONENT development)

install(EXPORT nestioTargets NAMESPACE nestio:: DESTINATION ${NESTIO_CMAKE_INSTALL_DIR}
  COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/nestioConfig.cmake.in
  ${PROJECT_BINARY_DIR}/nestioConfig.cmake
  INSTALL_DESTINATION ${NESTIO_CMAKE_INSTALL_DIR}
  PATH_VARS NESTIO_PLUGIN_INSTALL_DIR)
# 0.x releases keep their interface within one minor version only.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nestioConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nestioConfig.cmake ${PROJECT_BINARY_DIR}/nestioConfigVersion.cmake
  DESTINATION ${NESTIO_CMAKE_INSTALL_DIR} COMPONENT development)

# The pkg-config file finds its prefix from where it lies, so an installed
# tree can be moved. Its flags carry a run path to the library folder, so a
# program built with them starts without LD_LIBRARY_PATH; not for /usr,
# whose library folder the loader searches anyway (the system's packages
# carry no run path).
file(RELATIVE_PATH NESTIO_PC_TO_PREFIX
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" NESTIO_PC_TO_PREFIX "${NESTIO_PC_TO_PREFIX}")
set(NESTIO_PC_RPATH " -Wl,-rpath,\${libdir}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/nestio-host.pc.in ${PROJECT_BINARY_DIR}/nestio-host.pc @ONLY)
set(NESTIO_PC_RPATH "")
configure_file(${CMAKE_CURRENT_LIST_DIR}/nestio-host.pc.in ${PROJECT_BINARY_DIR}/system/nestio-host.pc @ONLY)
install(CODE "
  set(_nestio_pc \"${PROJECT_BINARY_DIR}/nestio-host.pc\")
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(_nestio_pc \"${PROJECT_BINARY_DIR}/system/nestio-host.pc\")
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" TYPE FILE
       FILES \"\${_nestio_pc}\")" COMPONENT development)

# The program and the plug-in find the library through a run path relative
# to themselves, so any prefix works; under /usr they carry none, as the
# system's own binaries (the loader searches /usr/lib).
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}/usr/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:nestio-cli>\")
  endif()" COMPONENT program)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}/usr/${NESTIO_PLUGIN_INSTALL_DIR}/$<TARGET_FILE_NAME:nestio>\")
  endif()" COMPONENT runtime)
