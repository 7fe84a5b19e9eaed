# SPDX-License-Identifier: MIT
# The Debian package, made by CPack from the install rules (install_files.cmake), so that it holds
# exactly what `cmake --install` installs. `make deb` builds it the way Debian builds a package
# (build type None, dpkg-buildflags' hardening flags) and leaves it in build-deb/.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallybook)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tallybook developers")
set(CPACK_PACKAGE_CONTACT "Tallybook developers <tallybook@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, found by dpkg-shlibdeps; man and the completions through the
# recommends, which apt installs by default.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "man-db, bash-completion")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "catalogue of a software collection in a full-screen terminal
Tallybook keeps a catalogue of a personal software collection: one file of
fixed 117-byte records per collection, one record per title. Pop-up menus on
an 80 x 25 character screen enter, view, change, delete, search, sort, total
and print the records; a command line exports and imports them as CSV, TSV
or JSON, writes a web page of them, compares a collection with a reference
list, gives its statistics, finds, checks, prints and restores it.")
include(CPack)
