# Where the plugin is installed, and the Debian package.
#
# Csound looks for plugins in one directory, fixed when it was built (on
# Debian /usr/lib/<multiarch>/csound/plugins64-6.0), unless OPCODE6DIR64
# names another. `cmake --install build` puts the plugin into
# <prefix>/${TOVRIK_PLUGIN_DIR}: with -DCMAKE_INSTALL_PREFIX=/usr that is
# Csound's own directory; with any other prefix (the default /usr/local
# included) Csound finds it once OPCODE6DIR64 names that directory.

# Csound's plugin directory lies beside its library.
get_filename_component(csound_library_dir "${CSOUND_LIBRARY}" REALPATH)
get_filename_component(csound_library_dir "${csound_library_dir}" DIRECTORY)
set(TOVRIK_CSOUND_PLUGIN_DIR "${csound_library_dir}/csound/plugins64-6.0" CACHE PATH
    "The directory this system's Csound loads plugins from")

set(tovrik_install_dir "${TOVRIK_PLUGIN_DIR}")
if(NOT IS_ABSOLUTE "${tovrik_install_dir}")
  set(tovrik_install_dir "${CMAKE_INSTALL_PREFIX}/${tovrik_install_dir}")
endif()
if(tovrik_install_dir STREQUAL TOVRIK_CSOUND_PLUGIN_DIR)
  message(STATUS "tovrik: cmake --install puts the plugin into Csound's plugin directory ${tovrik_install_dir}")
else()
  message(STATUS "tovrik: cmake --install puts the plugin into ${tovrik_install_dir}; "
                 "Csound finds it there with OPCODE6DIR64=${tovrik_install_dir} "
                 "(configure with -DCMAKE_INSTALL_PREFIX=/usr to install into ${TOVRIK_CSOUND_PLUGIN_DIR})")
endif()

# The package always installs into Csound's own directory, whatever prefix
# this build was configured for: its own install rule, left out of a plain
# `cmake --install`.
if(TOVRIK_CSOUND_PLUGIN_DIR MATCHES "^/usr/(.*)$")
  set(tovrik_package_dir "${CMAKE_MATCH_1}")
else()
  set(tovrik_package_dir "lib/${CMAKE_LIBRARY_ARCHITECTURE}/csound/plugins64-6.0")
endif()
install(TARGETS tovrik LIBRARY DESTINATION "${tovrik_package_dir}"
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES README.md DESTINATION share/doc/tovrik COMPONENT debian EXCLUDE_FROM_ALL)
install(DIRECTORY docs/ DESTINATION share/doc/tovrik/reference COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES examples/demo.csd examples/presets.csd examples/presets.json
              examples/collect.csd examples/follow.csd examples/query.csd examples/loop.csd
        DESTINATION share/doc/tovrik/examples COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovrik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "tovrik developers <dev@tovrik.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "JSON documents for Csound orchestras")
set(CPACK_PACKAGE_DESCRIPTION
    "A Csound 6 plugin with 72 opcodes that create, parse, query (JSON Pointer, JSONPath), change and save JSON documents while an orchestra plays.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The plugin does not link Csound's library (Csound loads it), so the
# dependency on Csound is stated; the others come from the binary.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcsound64-6.0 (>= 1:6.18)")
find_program(TOVRIK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TOVRIK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libc6, libstdc++6, libgcc-s1, libpcre2-8-0")
endif()
include(CPack)
