# What `cmake --install` puts on a user's machine, in the usual prefix layout, and the Debian
# package `cpack -G DEB` makes of it.
#
# The window finds out whether it is the installed program by comparing its own folder with
# CMAKE_INSTALL_FULL_BINDIR, compiled in. A package therefore installs into the prefix the
# programs were built for: configure with -DCMAKE_INSTALL_PREFIX=/usr to make one.

install(TARGETS plotwick-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(PLOTWICK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${PLOTWICK_PACKAGING_DIR}/plotwick-convert.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES examples/README.md examples/plotwick-logo.bmp
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/plotwick/examples)

if(PLOTWICK_GUI)
    install(TARGETS Plotwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PLOTWICK_PACKAGING_DIR}/plotwick.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PLOTWICK_PACKAGING_DIR}/plotwick.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 48 256)
        install(FILES ${PLOTWICK_PACKAGING_DIR}/plotwick-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME plotwick.png)
    endforeach()
endif()

set(PLOTWICK_MAINTAINER "Plotwick developers <plotwick@example.org>"
    CACHE STRING "Name and e-mail address of the package's maintainer")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plotwick)
set(CPACK_PACKAGE_VENDOR Plotwick)
set(CPACK_PACKAGE_CONTACT "${PLOTWICK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Plotwick turns a monochrome (one bit per pixel) BMP picture into a Gerber photoplot
file, so that a picture can be put onto a layer of a printed-circuit board. It has a
window in Japanese and a command-line converter, plotwick-convert.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PLOTWICK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The libraries come from the programs' own links; the face, Qt's Japanese texts, libtiff and
# librsvg (opened when a picture of theirs is read) are loaded by name at run time, which no
# link shows.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, libtiff6, librsvg2-2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# Only the package is built here: no source package beside it.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
