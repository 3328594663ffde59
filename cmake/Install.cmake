# Installation and the Debian package.
#
#   <prefix>/lib/songrack/songrack, chartplay.exe, songrack-mklist
#                                       one program folder: songrack starts the player
#                                       from the folder of its own executable
#   <prefix>/bin/songrack, songrack-mklist
#                                       relative symbolic links into that folder; the
#                                       program folder is found through the link, since
#                                       the kernel reports the resolved executable
#   <prefix>/share/applications/songrack.desktop
#   <prefix>/share/mime/packages/songrack.xml   the .spq and .sdt file types
#   <prefix>/share/icons/hicolor/{scalable,NxN}/apps/songrack.{svg,png}
#   <prefix>/share/metainfo/org.songrack.Songrack.metainfo.xml
#                                       what software centres list (AppStream)
#
#   cmake --install BUILD [--prefix DIR]          (after building songrack, chartplay
#                                                  and songrack-mklist)
#   cpack --config BUILD/CPackConfig.cmake        songrack_<version>_<arch>.deb
#
# A plain install does not refresh the desktop's caches; the Debian package
# leaves that to the triggers of shared-mime-info, desktop-file-utils and the
# icon theme.

set(SONGRACK_PROGRAM_DIR lib/songrack)
set(SONGRACK_BIN_DIR bin)
set(SONGRACK_SHARE_DIR share)

install(TARGETS songrack chartplay songrack-mklist
        RUNTIME DESTINATION ${SONGRACK_PROGRAM_DIR})

# The links are made once in the build tree and installed as links, so they
# stay relative whatever the prefix or the staging folder of a package.
set(_songrack_links_dir ${CMAKE_CURRENT_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${_songrack_links_dir})
file(RELATIVE_PATH _songrack_bin_to_program
     /prefix/${SONGRACK_BIN_DIR} /prefix/${SONGRACK_PROGRAM_DIR})
foreach(_songrack_program songrack songrack-mklist)
  file(CREATE_LINK ${_songrack_bin_to_program}/${_songrack_program}
       ${_songrack_links_dir}/${_songrack_program} SYMBOLIC)
  install(FILES ${_songrack_links_dir}/${_songrack_program} DESTINATION ${SONGRACK_BIN_DIR})
endforeach()

set(_songrack_packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
install(FILES ${_songrack_packaging}/songrack.desktop
        DESTINATION ${SONGRACK_SHARE_DIR}/applications)
install(FILES ${_songrack_packaging}/songrack-mime.xml
        DESTINATION ${SONGRACK_SHARE_DIR}/mime/packages RENAME songrack.xml)
# AppStream names the file after the component's id.
install(FILES ${_songrack_packaging}/songrack.metainfo.xml
        DESTINATION ${SONGRACK_SHARE_DIR}/metainfo RENAME org.songrack.Songrack.metainfo.xml)
install(FILES ${_songrack_packaging}/songrack.svg
        DESTINATION ${SONGRACK_SHARE_DIR}/icons/hicolor/scalable/apps)
foreach(_songrack_size 32 48 64 128)
  install(FILES ${_songrack_packaging}/icons/songrack-${_songrack_size}.png
          DESTINATION ${SONGRACK_SHARE_DIR}/icons/hicolor/${_songrack_size}x${_songrack_size}/apps
          RENAME songrack.png)
endforeach()

# The Debian package. Depends comes from dpkg-shlibdeps on the three programs
# (Qt, xcb, the C++ run-time, and the player's libsndfile, libsoxr and
# libpulse), plus the two libraries the program opens on
# first use rather than linking (ALSA for the knob, XInput for its drag);
# what it loads beyond that is recommended: a Japanese font for the captions,
# and ALSA's plugins, through which the volume knob reaches a PulseAudio or
# PipeWire desktop.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME songrack)
set(CPACK_PACKAGE_VENDOR "Songrack")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Songrack developers <songrack@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small always-ready jukebox for rhythm-game chart collections")
set(CPACK_PACKAGE_DESCRIPTION
    "Songrack reads a song list (.spq or .sdt: fixed 219-byte records, text in\n\
Shift-JIS), shows the titles in a small window that stays out of the way and\n\
plays them one after another in the chart player chartplay.exe, which it starts\n\
from its own folder, or in the user's own player (a Windows one through Wine).\n\
A stand-in chartplay.exe and songrack-mklist, which makes song lists from chart\n\
folders, come with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libasound2, libxcb-xinput0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont | fonts-japanese-gothic, libasound2-plugins")
# Wine runs a player that is a Windows program.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pulseaudio | pipewire-pulse, wine")
include(CPack)
