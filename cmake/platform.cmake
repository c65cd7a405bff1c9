# What differs between Linux, macOS and Windows: the plugin's file name, the
# symbols it exports, how it is linked, and the directory Csound loads
# plugins from.
#
# Only the module entry points leave the plugin: everything is compiled
# with hidden visibility (the static libraries it is made of too), and the
# linker is given the list of what to export, which also keeps out the
# standard library's template code instantiated inside.

set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Static libraries first (PCRE2's): the Windows and macOS plugins then need
# no library that a user's system lacks (Homebrew's, MinGW's).
if(MINGW)
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a .lib)
elseif(APPLE)
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a .tbd .dylib)
endif()

if(APPLE AND TOVRIK_ZIG)
  set(CMAKE_SHARED_MODULE_CREATE_C_FLAGS "-shared")
  set(CMAKE_SHARED_MODULE_CREATE_CXX_FLAGS "-shared")
endif()

set(TOVRIK_EXPORTS csoundModuleCreate csoundModuleInit csoundModuleDestroy csoundModuleInfo)

# Call after the plugin target exists.
function(tovrik_plugin_platform target)
  # Set by cmake/toolchains/zig.cmake for Linux targets (src/module/unload.cpp).
  if(TOVRIK_RUN_FINALIZERS)
    target_compile_definitions(${target} PRIVATE TOVRIK_RUN_FINALIZERS)
  endif()
  if(WIN32)
    # tovrik.dll, as Csound's own plugins are named; one file that needs no
    # MinGW runtime DLLs beside it (PUBLIC in csdl.h is dllexport, so the
    # entry points are all the DLL exports).
    set_target_properties(${target} PROPERTIES PREFIX "")
    if(MINGW)
      target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
  elseif(APPLE)
    # Csound on macOS loads plugins named *.dylib.
    set_target_properties(${target} PROPERTIES SUFFIX ".dylib")
    list(TRANSFORM TOVRIK_EXPORTS PREPEND "_" OUTPUT_VARIABLE symbols)
    list(JOIN symbols "\n" symbols)
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/tovrik.exports" "${symbols}\n")
    target_link_options(${target} PRIVATE
      "LINKER:-exported_symbols_list,${CMAKE_CURRENT_BINARY_DIR}/tovrik.exports")
  else()
    list(JOIN TOVRIK_EXPORTS "; " symbols)
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/tovrik.map"
         "{\n  global: ${symbols};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE
      "LINKER:--version-script=${CMAKE_CURRENT_BINARY_DIR}/tovrik.map")
    set_property(TARGET ${target} APPEND PROPERTY
                 LINK_DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/tovrik.map")
  endif()
endfunction()

# The directory this system's Csound loads plugins from, when it can be told.
if(CSOUND_FRAMEWORK)
  set(csound_plugins "${CSOUND_FRAMEWORK}/Versions/${TOVRIK_CSOUND_MAJOR}.0/Resources/Opcodes64")
elseif(WIN32)
  get_filename_component(csound_plugins "${CSOUND_INCLUDE_DIR}/../plugins64" ABSOLUTE)
elseif(CSOUND_LIBRARY)
  # Beside the library: on Debian /usr/lib/<multiarch>/csound/plugins64-6.0,
  # for a Csound 7 <prefix>/lib/csound/plugins64-7.0.
  get_filename_component(csound_plugins "${CSOUND_LIBRARY}" REALPATH)
  get_filename_component(csound_plugins "${csound_plugins}" DIRECTORY)
  set(csound_plugins "${csound_plugins}/csound/${TOVRIK_CSOUND_PLUGIN_FOLDER}")
else()
  set(csound_plugins "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/csound/${TOVRIK_CSOUND_PLUGIN_FOLDER}")
endif()
set(TOVRIK_CSOUND_PLUGIN_DIR "${csound_plugins}" CACHE PATH
    "The directory this system's Csound loads plugins from")
unset(csound_plugins)

# Where `cmake --install` puts the plugin is decided when it runs (so that
# `cmake --install build --prefix DIR` and DESTDIR are honoured): see
# cmake/install.cmake. TOVRIK_PLUGIN_DIR, relative to the prefix or
# absolute, names another directory.
include(GNUInstallDirs)
set(TOVRIK_PLUGIN_DIR "" CACHE STRING
    "Where cmake --install puts the plugin (absolute, or relative to the prefix); empty: Csound's own directory, or <prefix>/${CMAKE_INSTALL_LIBDIR}/csound/${TOVRIK_CSOUND_PLUGIN_FOLDER} when a prefix is given")
