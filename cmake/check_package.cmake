# `cpack -G DEB` makes a package that lists the program, its manual page and its documents,
# with the control fields filled in; lintian, when installed, reports no error.
# cmake -DBUILD_DIR=... -DLINTIAN=... -DVERSION=... -P check_package.cmake
set(out ${BUILD_DIR}/check-package)
file(REMOVE_RECURSE ${out})
execute_process(COMMAND cpack -G DEB -B ${out} WORKING_DIRECTORY ${BUILD_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(GLOB package ${out}/trelvik_${VERSION}_*.deb)
if(NOT result EQUAL 0 OR NOT package)
    message(FATAL_ERROR "cpack -G DEB failed:\n${log}")
endif()

execute_process(COMMAND dpkg-deb -c ${package} OUTPUT_VARIABLE contents RESULT_VARIABLE result)
foreach(file usr/bin/trelvik usr/share/man/man1/trelvik.1.gz usr/share/doc/trelvik/README.md
        usr/share/doc/trelvik/copyright)
    string(FIND "${contents}" " ./${file}\n" at)
    if(NOT result EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "the package lacks /${file}:\n${contents}")
    endif()
endforeach()

execute_process(COMMAND dpkg-deb -f ${package} OUTPUT_VARIABLE fields)
foreach(field "Package: trelvik" "Version: ${VERSION}" "Maintainer: " "Depends: .*libc6"
        "Section: education" "Description: ")
    if(NOT fields MATCHES "(^|\n)${field}")
        message(FATAL_ERROR "the package's control lacks '${field}':\n${fields}")
    endif()
endforeach()

if(LINTIAN)
    execute_process(COMMAND ${LINTIAN} --fail-on error ${package}
        RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "lintian rejects the package:\n${report}")
    endif()
    message(STATUS "lintian:\n${report}")
endif()
file(REMOVE_RECURSE ${out})
