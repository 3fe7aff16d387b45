# A staged install (DESTDIR) holds the program, its manual page and its documents; the manual
# page renders without a warning; the installed program prints its version and touches
# nothing. cmake -DBUILD_DIR=... -DMAN=... -DVERSION=... -P check_install.cmake
set(stage ${BUILD_DIR}/check-install)
file(REMOVE_RECURSE ${stage})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}
            ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed")
endif()

foreach(file bin/trelvik share/man/man1/trelvik.1.gz share/doc/trelvik/README.md
        share/doc/trelvik/copyright)
    if(NOT EXISTS ${stage}/usr/${file})
        message(FATAL_ERROR "the staged install lacks /usr/${file}")
    endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN} -l
                        ${stage}/usr/share/man/man1/trelvik.1.gz
    RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT page MATCHES "TRELVIK\\(1\\)" OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man -l failed (${result}) or warned:\n${warnings}")
endif()

set(empty ${stage}/empty)
file(MAKE_DIRECTORY ${empty})
execute_process(COMMAND ${stage}/usr/bin/trelvik --version WORKING_DIRECTORY ${empty}
    RESULT_VARIABLE result OUTPUT_VARIABLE printed)
file(GLOB left ${empty}/*)
if(NOT result EQUAL 0 OR NOT printed STREQUAL "trelvik ${VERSION}\n" OR left)
    message(FATAL_ERROR "trelvik --version gave ${result}, printed '${printed}', left '${left}'")
endif()
file(REMOVE_RECURSE ${stage})
