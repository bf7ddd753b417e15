# Installing the player (GNUInstallDirs: `cmake --install` honours --prefix and DESTDIR) and its
# Debian package (CPack). Only the product is installed: no test build, tools or benchmarks.
install(TARGETS rivo-player RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "rivo-player")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "RIVO Player")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music player for gymnastics routines and training sessions")
set(CPACK_PACKAGE_DESCRIPTION
    "Plays the music of routine groups as playlists and runs training sessions: tracks one after\n\
another with a gap countdown and rising beeps, for several rounds, with a big Coach View.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "RIVO Player maintainers")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
# The libraries the binary links come from dpkg-shlibdeps, with the versions this build needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no linker sees them: WebKit's media playback needs GStreamer's demuxers
# and decoders for MP3, WAV, FLAC and OGG (base, good) and for M4A/AAC (libav).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav")
include(CPack)
