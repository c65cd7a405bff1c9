# What a plain `cmake --install` does with the plugin. The directory is
# chosen when the install runs, since `cmake --install build --prefix DIR`
# changes the prefix only then:
#   - TOVRIK_PLUGIN_DIR, when set: that directory (relative ones below the prefix);
#   - else, when the prefix is the one configured and nobody chose it
#     (no -DCMAKE_INSTALL_PREFIX, no --prefix): Csound's own plugin
#     directory, TOVRIK_CSOUND_PLUGIN_DIR;
#   - else <prefix>/<libdir>/csound/plugins64-6.0, which Csound finds once
#     OPCODE6DIR64 names it.
# file(INSTALL) adds DESTDIR in every case.

# An old cache may hold the Csound directory itself as TOVRIK_PLUGIN_DIR.
set(tovrik_chosen_dir "${TOVRIK_PLUGIN_DIR}")
if(tovrik_chosen_dir STREQUAL TOVRIK_CSOUND_PLUGIN_DIR)
  set(tovrik_chosen_dir "")
endif()
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(tovrik_default_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  set(tovrik_default_prefix "")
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
    set(tovrik_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/csound/plugins64-6.0\")
  endif()
  file(INSTALL DESTINATION \"\${tovrik_dir}\" TYPE MODULE FILES [[$<TARGET_FILE:tovrik>]])
" COMPONENT Unspecified)

if(tovrik_default_prefix)
  message(STATUS "tovrik: cmake --install puts the plugin into Csound's plugin directory "
                 "${TOVRIK_CSOUND_PLUGIN_DIR}, or with --prefix DIR into "
                 "DIR/${CMAKE_INSTALL_LIBDIR}/csound/plugins64-6.0")
else()
  message(STATUS "tovrik: cmake --install puts the plugin into "
                 "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/csound/plugins64-6.0 "
                 "(or below --prefix DIR); Csound finds it there with OPCODE6DIR64")
endif()
unset(tovrik_chosen_dir)
unset(tovrik_default_prefix)
