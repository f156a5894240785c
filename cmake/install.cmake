# Installing: the programs in bin/, their data folders and "Help.html" in
# share/corvane-t/, a desktop entry and the program's icon where desktops look
# for them, the template file types with their thumbnailer, the AppStream
# metainfo, manual pages, bash completion, and the package's copyright and
# changelog. `cpack` (./scripts/package) makes a Debian package of it.
include(GNUInstallDirs)

set(CORVANE_MAINTAINER "Corvane-T developers <corvane-t@users.noreply.corvane-t.example>" CACHE STRING
    "The package's maintainer, \"Name <address>\" (./scripts/package sets it)")
set(CORVANE_HOMEPAGE "https://corvane-t.example/" CACHE STRING "The program's home page")
set(CORVANE_APP_ID "example.corvane_t.designer")

set(CORVANE_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane-t)
# The programs find their installed data relative to their own folder.
file(RELATIVE_PATH CORVANE_INSTALLED_DATA /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CORVANE_DATA_DESTINATION})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/designers/data_folders.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS CORVANE_INSTALLED_DATA="${CORVANE_INSTALLED_DATA}")

install(TARGETS corvane corvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET QrPortal)
  install(TARGETS QrPortal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The compiler's identification in the programs serves no one who runs them.
if(CMAKE_OBJCOPY)
  install(CODE "
    foreach(program corvane corvane-cli QrPortal)
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
      if(EXISTS \"\${file}\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${file}\")
      endif()
    endforeach()")
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CORVANE_DATA_DESTINATION})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/corvane-t.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/corvane-t.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/corvane-t.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/corvane-cli.bash-completion DESTINATION
        ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME corvane-cli)
# The metainfo's screenshot: packaging/screenshots/main-window.png, published
# on the home page (taken by tools/make_screenshots).
set(CORVANE_SCREENSHOT_WIDTH 1024)
set(CORVANE_SCREENSHOT_HEIGHT 700)
configure_file(${CMAKE_SOURCE_DIR}/packaging/metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${CORVANE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${CORVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The package's documents: the machine-readable copyright and the changelog,
# compressed as Debian wants it (gzip -9n: no name, no time stamp).
set(CORVANE_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvane-t)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CORVANE_DOC_DESTINATION})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME corvane-t)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   COMMAND gzip -9nc changelog > changelog.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/packaging VERBATIM)

# Manual pages in section 1, made from each program's --help text.
set(CORVANE_MAN_PAGES ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
foreach(program corvane corvane-cli QrPortal)
  if(TARGET ${program})
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
                       COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
                               -DVERSION=${PROJECT_VERSION} -DOUT=${page} -P ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake
                       DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/man_page.cmake VERBATIM)
    list(APPEND CORVANE_MAN_PAGES ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
add_custom_target(corvane_docs ALL DEPENDS ${CORVANE_MAN_PAGES})
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CORVANE_DOC_DESTINATION})

# ---- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane-t)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "${CORVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${CORVANE_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "designer for Twitter profile header pictures and avatars")
# The long description, wrapped as Debian wants it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Corvane-T designs the Twitter header picture and avatar on a live\n"
       "mock-up of the profile page: picture layers, bokeh and polka-dot\n"
       "generators, text layers, filters and templates that keep the whole\n"
       "layered work.\n"
       "\n"
       "corvane-cli renders, inspects and converts templates without a window,\n"
       "and makes thumbnails of them for file managers; QrPortal shows an\n"
       "online QR code generator.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Libraries the programs link are found by dpkg-shlibdeps; the web engine's
# helper program comes with them (the web engine library's own dependency
# names it), so naming it here again would list it twice.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries opened on first use are no link of the programs' own, so
# dpkg-shlibdeps cannot see them: the packages holding them are named here.
find_program(CORVANE_DPKG dpkg)
get_property(corvane_lazy_libraries GLOBAL PROPERTY CORVANE_LAZY_LIBRARIES)
set(corvane_lazy_packages "")
foreach(library ${corvane_lazy_libraries})
  get_filename_component(real "${library}" REALPATH)
  if(CORVANE_DPKG)
    execute_process(COMMAND "${CORVANE_DPKG}" -S "${real}" OUTPUT_VARIABLE owner ERROR_QUIET)
    if(owner MATCHES "^([^:, ]+)")
      list(APPEND corvane_lazy_packages "${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
if(corvane_lazy_packages)
  list(REMOVE_DUPLICATES corvane_lazy_packages)
  string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${corvane_lazy_packages}")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
