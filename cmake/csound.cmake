# Finds Csound's headers and library.
#
# Sets
#   CSOUND_INCLUDE_DIR  a directory holding csound/csdl.h (so both
#                       <csound/csound.h> and, through .../csound, <csdl.h> work)
#   CSOUND_LIBRARY      Csound's library, if found: the plugin needs only the
#                       headers (the host that loads it provides the rest);
#                       the tests and benchmarks, which are hosts, need it
#   CSOUND_FRAMEWORK    on macOS, the CsoundLib64.framework found
#   TOVRIK_CSOUND_MAJOR the major version of the headers found (6 or 7): the
#                       plugin is built for that host alone
#   TOVRIK_CSOUND_PLUGIN_FOLDER  the name of that host's plugin folder,
#                       plugins64-6.0 or plugins64-7.0
#   TOVRIK_CSOUND_PLUGIN_VARIABLE  the environment variable naming another
#                       plugin folder, OPCODE6DIR64 or OPCODE7DIR64
#
# Where it looks, besides the compiler's own paths:
#   CMAKE_PREFIX_PATH   an install prefix searched first, as for any package:
#                       a Csound 7 built into a folder of one's own is found
#                       there before the system's Csound
#   -DCSOUND_ROOT=DIR   an install prefix: DIR/include/csound/csdl.h and
#                       DIR/lib/csound64.lib (Windows) or DIR/lib/libcsound64.*
#   macOS               CsoundLib64.framework in /Library/Frameworks or
#                       ~/Library/Frameworks, whose Headers/ hold csdl.h
#   Windows             C:/Program Files/Csound6_x64, the installer's default

set(CSOUND_ROOT "" CACHE PATH "Csound's install prefix (include/csound and lib below it)")

set(csound_hints "")
if(CSOUND_ROOT)
  list(APPEND csound_hints "${CSOUND_ROOT}")
endif()
if(WIN32)
  list(APPEND csound_hints "C:/Program Files/Csound6_x64")
endif()

if(APPLE AND NOT CSOUND_ROOT)
  find_library(CSOUND_FRAMEWORK NAMES CsoundLib64
               PATHS /Library/Frameworks $ENV{HOME}/Library/Frameworks)
endif()

if(CSOUND_FRAMEWORK)
  # The framework keeps csdl.h in Headers/ with no csound/ above it: a
  # folder in the build gives the headers that name, for <csound/csound.h>.
  set(csound_view "${CMAKE_BINARY_DIR}/csound-framework")
  file(MAKE_DIRECTORY "${csound_view}")
  file(CREATE_LINK "${CSOUND_FRAMEWORK}/Headers" "${csound_view}/csound" SYMBOLIC)
  set(CSOUND_INCLUDE_DIR "${csound_view}" CACHE PATH "Directory holding csound/csdl.h")
  set(CSOUND_LIBRARY "${CSOUND_FRAMEWORK}" CACHE FILEPATH "Csound's library")
else()
  find_path(CSOUND_INCLUDE_DIR csound/csdl.h HINTS ${csound_hints} PATH_SUFFIXES include)
  find_library(CSOUND_LIBRARY NAMES csound64 HINTS ${csound_hints} PATH_SUFFIXES lib)
endif()

if(NOT CSOUND_INCLUDE_DIR)
  message(FATAL_ERROR
    "Csound's headers (csound/csdl.h) were not found. Install them (Debian: "
    "libcsound64-dev; macOS: Csound's installer, which puts CsoundLib64.framework "
    "into /Library/Frameworks; Windows: Csound's installer) or name the install "
    "prefix with -DCSOUND_ROOT=DIR.")
endif()
# The version the headers declare decides which host API is compiled.
file(STRINGS "${CSOUND_INCLUDE_DIR}/csound/version.h" csound_version_line
     REGEX "^#define[ \t]+CS_VERSION[ \t]")
string(REGEX MATCH "[0-9]+" TOVRIK_CSOUND_MAJOR "${csound_version_line}")
if(NOT TOVRIK_CSOUND_MAJOR MATCHES "^[67]$")
  message(FATAL_ERROR "Csound ${TOVRIK_CSOUND_MAJOR} is not supported (6 or 7): "
                      "${CSOUND_INCLUDE_DIR}/csound/version.h")
endif()
unset(csound_version_line)
set(TOVRIK_CSOUND_PLUGIN_FOLDER "plugins64-${TOVRIK_CSOUND_MAJOR}.0")
set(TOVRIK_CSOUND_PLUGIN_VARIABLE "OPCODE${TOVRIK_CSOUND_MAJOR}DIR64")
message(STATUS "Csound headers: ${CSOUND_INCLUDE_DIR}/csound (Csound ${TOVRIK_CSOUND_MAJOR})")
if(CSOUND_LIBRARY)
  message(STATUS "Csound library: ${CSOUND_LIBRARY}")
else()
  message(STATUS "Csound library: not found (the plugin needs none; tests and benchmarks do)")
endif()
unset(csound_hints)
