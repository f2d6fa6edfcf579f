# What `cmake --install` puts in place, and the Debian package made of the same files:
# `cmake --build build --target package` writes build/quarvel_VERSION-RELEASE_ARCH.deb.
# Included last, so that every target the package may hold is known here.

set(quarvel_package_release 1)
set(quarvel_package_maintainer
  "QUARVEL maintainers <maintainers@users.noreply.c-seed-6c92c2f6.example>")
set(packaging_source ${CMAKE_CURRENT_LIST_DIR})
set(packaging_binary ${CMAKE_BINARY_DIR}/packaging)

# Debian ships manual pages and changelogs compressed without name or time stamp, so the
# same sources always give the same bytes.
function(compress_for_debian source compressed)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_binary}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${compressed}
    DEPENDS ${source}
    VERBATIM)
endfunction()

# The package's version is the newest entry of its changelog: the two must not drift.
file(STRINGS ${packaging_source}/changelog.Debian newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^quarvel \\(${PROJECT_VERSION}-${quarvel_package_release}\\) ")
  message(FATAL_ERROR "packaging/changelog.Debian starts with '${newest_entry}', "
    "not with version ${PROJECT_VERSION}-${quarvel_package_release}: add an entry")
endif()

compress_for_debian(${CMAKE_SOURCE_DIR}/doc/quarvel.1 ${packaging_binary}/quarvel.1.gz)
compress_for_debian(${packaging_source}/changelog.Debian ${packaging_binary}/changelog.Debian.gz)
add_custom_target(packaging_files ALL DEPENDS
  ${packaging_binary}/quarvel.1.gz ${packaging_binary}/changelog.Debian.gz)

install(TARGETS quarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging_binary}/quarvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_source}/quarvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dos/QUARVEL.COM DESTINATION ${CMAKE_INSTALL_DATADIR}/quarvel)
if(TARGET quarvel_html)
  # Built with everything else, whatever the page's own target says, so that it is there
  # to install.
  add_dependencies(packaging_files quarvel_html)
  install(FILES ${CMAKE_BINARY_DIR}/web/quarvel.html DESTINATION ${CMAKE_INSTALL_DATADIR}/quarvel)
endif()
install(FILES ${packaging_source}/copyright ${packaging_binary}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quarvel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGE_CONTACT ${quarvel_package_maintainer})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer that shows raw data files as 320x200 VGA pictures")
set(CPACK_PACKAGE_DESCRIPTION "\
QUARVEL shows any file as a picture in the VGA's default 256-colour palette:
two bytes make one pixel and the second byte of each pair is its colour, row
by row over 320x200 pixels, going on from the top-left after every 64000
pixels. The picture builds up while you watch; Esc stops the drawing.

It opens a window where a display is available and otherwise draws in the
terminal itself, so it also works over SSH. The package also holds, in
/usr/share/quarvel, QUARVEL.COM, the same viewer as an MS-DOS program for
DOSBox, and quarvel.html, the same viewer as one self-contained web page that
runs in a browser with nothing to install.")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${quarvel_package_release})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Dependencies come from the libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Directories CPack makes itself would otherwise take the mode of the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# The package's tests: build it, look inside it, then install and remove it on a fresh
# Debian 12 (that one needs root and the network, and is skipped without them).
if(NOT BUILD_TESTING)
  return()
endif()
execute_process(COMMAND dpkg --print-architecture
  OUTPUT_VARIABLE package_architecture OUTPUT_STRIP_TRAILING_WHITESPACE)
set(package_file
  ${CMAKE_BINARY_DIR}/quarvel_${PROJECT_VERSION}-${quarvel_package_release}_${package_architecture}.deb)
if(TARGET quarvel_html)
  set(package_with_page 1)
else()
  set(package_with_page 0)
endif()
add_test(NAME package.build COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target package)
set_tests_properties(package.build PROPERTIES FIXTURES_SETUP debian_package RUN_SERIAL TRUE
  TIMEOUT 600)
add_test(NAME package.contents
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/package/test_package.py -v)
add_test(NAME package.install COMMAND ${CMAKE_SOURCE_DIR}/tools/check-package ${package_file})
set_tests_properties(package.contents package.install PROPERTIES
  FIXTURES_REQUIRED debian_package
  ENVIRONMENT "DEB=${package_file};SOURCE_DIR=${CMAKE_SOURCE_DIR};BUILD_DIR=${CMAKE_BINARY_DIR};WITH_PAGE=${package_with_page};PYTHONDONTWRITEBYTECODE=1"
  TIMEOUT 600)
set_tests_properties(package.install PROPERTIES SKIP_RETURN_CODE 77)
set_tests_properties(package.build package.contents package.install PROPERTIES LABELS package)
