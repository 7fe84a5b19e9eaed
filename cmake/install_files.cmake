# SPDX-License-Identifier: MIT
# The files Tallybook installs, the same for `cmake --install`, `make install` and the Debian
# package (which is made from this very list): the program, its manual page and, in its doc
# folder, the copyright and the change log, the last two as Debian keeps them.
include(GNUInstallDirs)
set(TALLY_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tallybook)

install(TARGETS tallybook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Compressed along with the program, with no name or time stamp inside, so that two builds give
# the same bytes.
set(TALLY_COMPRESSED ${CMAKE_BINARY_DIR}/compressed)
set(TALLY_COMPRESSED_FILES "")
foreach(pair "doc/tallybook.1;tallybook.1.gz" "debian/changelog;changelog.gz")
    list(GET pair 0 source)
    list(GET pair 1 target)
    add_custom_command(OUTPUT ${TALLY_COMPRESSED}/${target}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${TALLY_COMPRESSED}
        COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/${source} > ${TALLY_COMPRESSED}/${target}
        DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
    list(APPEND TALLY_COMPRESSED_FILES ${TALLY_COMPRESSED}/${target})
endforeach()
add_custom_target(tally_compressed DEPENDS ${TALLY_COMPRESSED_FILES})
add_dependencies(tallybook tally_compressed)

install(FILES ${TALLY_COMPRESSED}/tallybook.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES debian/copyright ${TALLY_COMPRESSED}/changelog.gz DESTINATION ${TALLY_DOCDIR})

# Shell completions, where the tree has them, in the folders each shell reads them from. A new
# shell's file needs its entry below; the glob only keeps an entry whose file the tree lacks from
# being installed.
file(GLOB TALLY_COMPLETIONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/completions/*)
foreach(entry "tallybook.bash;bash-completion/completions;tallybook"
        "tallybook.fish;fish/vendor_completions.d;tallybook.fish")
    list(GET entry 0 source)
    list(GET entry 1 folder)
    list(GET entry 2 name)
    if(${CMAKE_SOURCE_DIR}/completions/${source} IN_LIST TALLY_COMPLETIONS)
        install(FILES completions/${source} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/${folder}
            RENAME ${name})
    endif()
endforeach()

# zsh reads packages' completions from vendor-completions under /usr and a local install's from
# site-functions, so the folder follows the prefix the install is made for, not the configured one.
if(${CMAKE_SOURCE_DIR}/completions/_tallybook IN_LIST TALLY_COMPLETIONS)
    install(CODE "
        if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
            set(tally_zsh_folder vendor-completions)
        else()
            set(tally_zsh_folder site-functions)
        endif()
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/zsh/\${tally_zsh_folder}\"
            TYPE FILE FILES \"${CMAKE_SOURCE_DIR}/completions/_tallybook\")")
endif()
