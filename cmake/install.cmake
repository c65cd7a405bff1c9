# What a plain `cmake --install` does with the plugin. The directory is
# chosen when the install runs, since `cmake --install build --prefix DIR`
# changes the prefix only then:
#   - TOVRIK_PLUGIN_DIR, when set: that directory (relative ones below the prefix);
#   - else, when the prefix is the one configured and nobody chose it
#     (no -DCMAKE_INSTALL_PREFIX, no --prefix): Csound's own plugin
#     directory, TOVRIK_CSOUND_PLUGIN_DIR;
#   - else <prefix>/<libdir>/csound/plugins64-6.0, which Csound finds once
#     OPCODE6DIR64 names it (plugins64-7.0 and OPCODE7DIR64 for Csound 7).
# file(INSTALL) adds DESTDIR in every case.

# An old cache may hold the Csound directory itself as TOVRIK_PLUGIN_DIR.
set(tovrik_chosen_dir "${TOVRIK_PLUGIN_DIR}")
if(tovrik_chosen_dir STREQUAL TOVRIK_CSOUND_PLUGIN_DIR)
  set(tovrik_chosen_dir "")
endif()
# CMake tells that nobody chose the prefix on the first configure only: the
# cache keeps it for the next ones (a build folder configured before it
# did is taken as unchosen if its prefix is CMake's default, /usr/local).
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT OR
   (NOT DEFINED CACHE{TOVRIK_DEFAULT_PREFIX} AND UNIX AND CMAKE_INSTALL_PREFIX STREQUAL "/usr/local"))
  set(TOVRIK_DEFAULT_PREFIX "${CMAKE_INSTALL_PREFIX}" CACHE INTERNAL "The install prefix nobody chose")
elseif(NOT DEFINED CACHE{TOVRIK_DEFAULT_PREFIX})
  set(TOVRIK_DEFAULT_PREFIX "" CACHE INTERNAL "The install prefix nobody chose")
endif()
set(tovrik_default_prefix "")
if(TOVRIK_DEFAULT_PREFIX STREQUAL CMAKE_INSTALL_PREFIX)
  set(tovrik_default_prefix "${CMAKE_INSTALL_PREFIX}")
endif()

install(CODE "
  set(tovrik_chosen_dir [[${tovrik_chosen_dir}]])
  if(tovrik_chosen_dir AND IS_ABSOLUTE \"\${tovrik_chosen_dir}\")
    set(tovrik_dir \"\${tovrik_chosen_dir}\")
  elseif(tovrik_chosen_dir)
    set(tovrik_dir \"\${CMAKE_INSTALL_PREFIX}/\${tovrik_chosen_dir}\")
  elseif(CMAKE_INSTALL_PREFIX STREQUAL [[${tovrik_default_prefix}]])
    set(tovrik_dir [[${TOVRIK_CSOUND_PLUGIN_DIR}]])
  else()
    set(tovrik_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/csound/${TOVRIK_CSOUND_PLUGIN_FOLDER}\")
  endif()
  file(INSTALL DESTINATION \"\${tovrik_dir}\" TYPE MODULE FILES [[$<TARGET_FILE:tovrik>]])
" COMPONENT Unspecified)

if(tovrik_default_prefix)
  message(STATUS "tovrik: cmake --install puts the plugin into Csound's plugin directory "
                 "${TOVRIK_CSOUND_PLUGIN_DIR}, or with --prefix DIR into "
                 "DIR/${CMAKE_INSTALL_LIBDIR}/csound/${TOVRIK_CSOUND_PLUGIN_FOLDER}")
else()
  message(STATUS "tovrik: cmake --install puts the plugin into "
                 "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/csound/${TOVRIK_CSOUND_PLUGIN_FOLDER} "
                 "(or below --prefix DIR); Csound finds it there with ${TOVRIK_CSOUND_PLUGIN_VARIABLE}")
endif()
unset(tovrik_chosen_dir)
unset(tovrik_default_prefix)
