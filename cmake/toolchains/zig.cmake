# Cross-compiles with zig cc / zig c++, the release compiler. scripts/release
# writes the wrappers (cc, c++, ar, ranlib) into a folder per target and
# names it and the target in the environment, so that CMake's own test
# builds see them too:
#   TOVRIK_ZIG_TOOLS   the folder of wrappers
#   TOVRIK_ZIG_TARGET  zig's target, e.g. x86_64-linux-gnu.2.28, aarch64-macos.11.0
set(tools "$ENV{TOVRIK_ZIG_TOOLS}")
set(target "$ENV{TOVRIK_ZIG_TARGET}")
if(NOT tools OR NOT target)
  message(FATAL_ERROR "zig.cmake needs TOVRIK_ZIG_TOOLS and TOVRIK_ZIG_TARGET (scripts/release sets them)")
endif()

string(REGEX MATCH "^[^-]+" processor "${target}")
if(target MATCHES "-macos")
  set(CMAKE_SYSTEM_NAME Darwin)
  # No SDK: zig brings macOS's headers and libSystem's stubs.
  set(CMAKE_OSX_SYSROOT "" CACHE PATH "" FORCE)
  set(CMAKE_OSX_DEPLOYMENT_TARGET "" CACHE STRING "" FORCE)
elseif(target MATCHES "-windows")
  set(CMAKE_SYSTEM_NAME Windows)
else()
  set(CMAKE_SYSTEM_NAME Linux)
endif()
set(CMAKE_SYSTEM_PROCESSOR "${processor}")

set(CMAKE_C_COMPILER "${tools}/cc")
set(CMAKE_CXX_COMPILER "${tools}/c++")
set(CMAKE_AR "${tools}/ar" CACHE FILEPATH "" FORCE)
set(CMAKE_RANLIB "${tools}/ranlib" CACHE FILEPATH "" FORCE)

# Nothing of the build machine's own libraries or headers.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zig's linker brings no C start files, which would run the plugin's
# finalizers when it is unloaded (src/module/unload.cpp).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(TOVRIK_RUN_FINALIZERS ON)
endif()

# The plugin is linked stripped: stripping a signed macOS plugin afterwards
# would break its signature (cmake/packaging.cmake then strips nothing).
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-s")
set(TOVRIK_LINKED_STRIPPED ON)

# Read by cmake/platform.cmake: zig's macOS linker makes no bundles (the
# plugin is a dylib there, which Csound opens all the same).
set(TOVRIK_ZIG ON)
