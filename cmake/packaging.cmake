# What `cmake --install` does, and the packages CPack makes:
#   cpack -G ZIP   the release archive tovrik-<version>-csound<series>-<platform>.zip
#   cpack -G DEB   the Debian package (Linux)
#
# Both carry the same files in the same layout, so that the links in
# README.md and in the manual work where they are installed:
#   <plugin>  README.md  LICENSE  risset.json  docs/*.md  examples/*  examples/expected/*.txt
#   python/*.py
# The archive keeps them in one folder named like it; the Debian package
# puts the plugin into Csound's plugin directory and the rest under
# /usr/share/doc/tovrik, with the copyright file Debian asks for.

# The archive's platform, as risset names platforms: <os>-<x86_64|arm64>.
string(REPLACE "aarch64" "arm64" tovrik_processor "${CMAKE_SYSTEM_PROCESSOR}")
string(REPLACE "AMD64" "x86_64" tovrik_processor "${tovrik_processor}")
if(WIN32)
  set(TOVRIK_PLATFORM windows-x86_64)
elseif(APPLE)
  if("arm64" IN_LIST CMAKE_OSX_ARCHITECTURES AND "x86_64" IN_LIST CMAKE_OSX_ARCHITECTURES)
    set(TOVRIK_PLATFORM macos-universal)
  elseif(CMAKE_OSX_ARCHITECTURES)
    list(JOIN CMAKE_OSX_ARCHITECTURES "-" architectures)
    set(TOVRIK_PLATFORM macos-${architectures})
  else()
    set(TOVRIK_PLATFORM macos-${tovrik_processor})
  endif()
else()
  set(TOVRIK_PLATFORM linux-${tovrik_processor})
endif()

# The Csound series the headers are of (CS_VERSION in version.h): a build
# for Csound 6 and one for Csound 7 of the same platform are different
# archives.
file(STRINGS "${CSOUND_INCLUDE_DIR}/csound/version.h" tovrik_cs_version
     REGEX "^#define[ \t]+CS_VERSION[ \t]")
string(REGEX MATCH "[0-9]+" TOVRIK_CSOUND_SERIES "${tovrik_cs_version}")
if(NOT TOVRIK_CSOUND_SERIES)
  message(FATAL_ERROR "No CS_VERSION in ${CSOUND_INCLUDE_DIR}/csound/version.h")
endif()
set(TOVRIK_ARCHIVE_NAME "tovrik-${PROJECT_VERSION}-csound${TOVRIK_CSOUND_SERIES}-${TOVRIK_PLATFORM}")

file(GLOB tovrik_manual CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
file(GLOB tovrik_examples CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/examples/*.csd ${PROJECT_SOURCE_DIR}/examples/*.json)
file(GLOB tovrik_expected CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/expected/*.txt)
file(GLOB tovrik_python CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/python/*.py)

# Installs the documents and examples below `dir`, for `component`.
function(tovrik_install_documents dir component)
  install(FILES README.md LICENSE risset.json DESTINATION "${dir}"
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${tovrik_manual} DESTINATION "${dir}/docs"
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${tovrik_examples} DESTINATION "${dir}/examples"
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${tovrik_expected} DESTINATION "${dir}/examples/expected"
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${tovrik_python} DESTINATION "${dir}/python"
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()

# The release archive. A build that links third-party code into the plugin
# (the Windows build links PCRE2 statically) names those licences here.
set(TOVRIK_ARCHIVE_EXTRA_FILES "" CACHE STRING "More files for the release archive (licences)")
install(TARGETS tovrik LIBRARY DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
tovrik_install_documents(. archive)
if(TOVRIK_ARCHIVE_EXTRA_FILES)
  install(FILES ${TOVRIK_ARCHIVE_EXTRA_FILES} DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
endif()

# The Debian package: into Csound's own directory, whatever prefix this
# build was configured for.
if(TOVRIK_CSOUND_PLUGIN_DIR MATCHES "^/usr/(.*)$")
  set(tovrik_package_dir "${CMAKE_MATCH_1}")
else()
  set(tovrik_package_dir "lib/${CMAKE_LIBRARY_ARCHITECTURE}/csound/${TOVRIK_CSOUND_PLUGIN_FOLDER}")
endif()
install(TARGETS tovrik LIBRARY DESTINATION "${tovrik_package_dir}"
        COMPONENT debian EXCLUDE_FROM_ALL)
tovrik_install_documents(share/doc/tovrik debian)
install(FILES cmake/debian/copyright DESTINATION share/doc/tovrik
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME tovrik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "tovrik developers <dev@tovrik.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "JSON documents for Csound orchestras")
set(CPACK_PACKAGE_DESCRIPTION
    "A Csound 6 plugin with 72 opcodes that create, parse, query (JSON Pointer, JSONPath), change and save JSON documents while an orchestra plays.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "${TOVRIK_ARCHIVE_NAME}")
if(NOT TOVRIK_LINKED_STRIPPED)
  set(CPACK_STRIP_FILES ON)
endif()
# Read by cpack for each generator: which component it packs, and how.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack-generators.cmake")

set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The plugin does not link Csound's library (Csound loads it), so the
# dependency on Csound is stated; the others come from the binary.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcsound64-6.0 (>= 1:6.18)")
# CPack reads the binary's dependencies with dpkg-shlibdeps, and finds the
# binaries to read with `file`: without either it states them itself.
find_program(TOVRIK_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(TOVRIK_FILE_COMMAND file)
if(TOVRIK_DPKG_SHLIBDEPS AND TOVRIK_FILE_COMMAND)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libc6, libstdc++6, libgcc-s1, libpcre2-8-0")
endif()
include(CPack)
