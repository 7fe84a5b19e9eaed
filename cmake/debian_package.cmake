# SPDX-License-Identifier: MIT
# The Debian package, made by CPack from the install rules (install_files.cmake), so that it holds
# exactly what `cmake --install` installs. `make deb` builds it the way Debian builds a package
# (build type None, dpkg-buildflags' hardening flags with bindnow, the times of the last commit)
# and leaves it in build-deb/. debian/ beside it is the source package, which
# `dpkg-buildpackage -us -uc` builds from the same rules.
# The package's maintainer, section, priority, recommends and description are those of
# debian/control, the source package's, read from there: one place for both ways of building.
file(READ ${CMAKE_SOURCE_DIR}/debian/control TALLY_CONTROL)
function(tally_control_field field variable)
    string(REGEX MATCH "\n${field}: ([^\n]*)((\n [^\n]*)*)" match "${TALLY_CONTROL}")
    if(NOT match)
        message(FATAL_ERROR "debian/control has no ${field}")
    endif()
    # A field's continuation lines without the space that marks them.
    string(REPLACE "\n " "\n" value "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    set(${variable} "${value}" PARENT_SCOPE)
endfunction()
tally_control_field(Maintainer CPACK_PACKAGE_CONTACT)
tally_control_field(Section CPACK_DEBIAN_PACKAGE_SECTION)
tally_control_field(Priority CPACK_DEBIAN_PACKAGE_PRIORITY)
tally_control_field(Recommends CPACK_DEBIAN_PACKAGE_RECOMMENDS)
tally_control_field(Description CPACK_DEBIAN_PACKAGE_DESCRIPTION)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallybook)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tallybook developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the program links, found by dpkg-shlibdeps; man and the completions through the
# recommends, which apt installs by default.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
