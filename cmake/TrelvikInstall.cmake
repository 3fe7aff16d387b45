# Installing and packaging: the program in bin/, its manual page in share/man/man1/, the
# README and the copyright note in share/doc/trelvik/; `cpack -G DEB` makes a Debian package.
include(GNUInstallDirs)

set(TRELVIK_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/trelvik)
install(TARGETS trelvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md doc/copyright DESTINATION ${TRELVIK_DOCDIR})

# Debian wants the manual page and the changelog compressed, without a time stamp.
find_program(TRELVIK_GZIP gzip)
if(UNIX AND TRELVIK_GZIP)
    foreach(document trelvik.1 changelog)
        add_custom_command(OUTPUT ${document}.gz
            COMMAND ${TRELVIK_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/doc/${document} > ${document}.gz
            DEPENDS ${PROJECT_SOURCE_DIR}/doc/${document})
    endforeach()
    add_custom_target(trelvik-documents ALL DEPENDS trelvik.1.gz changelog.gz)
    add_dependencies(trelvik trelvik-documents)  # so that building the program is enough
    install(FILES ${PROJECT_BINARY_DIR}/trelvik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${TRELVIK_DOCDIR})
elseif(UNIX)
    install(FILES doc/trelvik.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES doc/changelog DESTINATION ${TRELVIK_DOCDIR})
endif()

set(TRELVIK_MAINTAINER "Trelvik developers <trelvik@example.org>" CACHE STRING
    "The package's maintainer, name and e-mail address")
set(CPACK_PACKAGE_NAME trelvik)
set(CPACK_PACKAGE_VENDOR "Trelvik developers")
set(CPACK_PACKAGE_CONTACT ${TRELVIK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "learn English vocabulary in a terminal, in Polish")
set(CPACK_PACKAGE_DESCRIPTION
    "Trelvik keeps dictionaries of English words with their Polish meanings
and quizzes you on them in either direction, with typed answers that may
accept inflected Polish endings. Entries are added, searched, changed,
deleted and listed on simple screens in an 80-column terminal; the program
speaks Polish and keeps its files in the folder it runs in.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Polish word forms a learning session takes, read with libhunspell.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS hunspell-pl)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
