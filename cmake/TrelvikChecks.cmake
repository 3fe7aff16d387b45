# The developer's checks, run by ctest next to the tests (the README's test command turns
# them on with TRELVIK_CHECKS):
#   clang.sanitizers  the whole suite again, built by clang with the address and
#                     undefined-behaviour sanitizers in a tree of its own (build/clang)
#   format            every source file as .clang-format lays it out
#   manual.lint       the manual page without a groff warning
#   install.staged    a staged install holds what it should, and the installed program runs
#   package.deb       the Debian package lists its files and lintian finds no error
#   build.plain       the program builds and runs on a machine without GoogleTest

# The clang tree is a second configuration of this project, so the sanitizer build uses the
# other compiler without building everything a third time.
find_program(TRELVIK_CLANG NAMES clang++ clang++-14 REQUIRED)
set(TRELVIK_CLANG_TREE ${PROJECT_BINARY_DIR}/clang)
set(TRELVIK_CLANG_ARGS
    -DCMAKE_CXX_COMPILER=${TRELVIK_CLANG}
    -DCMAKE_BUILD_TYPE=Debug
    -DTRELVIK_SANITIZE=ON
    -DTRELVIK_WERROR=${TRELVIK_WERROR}
    -DTRELVIK_CHECKS=OFF)
if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND TRELVIK_CLANG_ARGS -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/fuzz/CMakeLists.txt)
    list(APPEND TRELVIK_CLANG_ARGS -DTRELVIK_FUZZ=ON)
endif()
include(ExternalProject)
ExternalProject_Add(trelvik-clang
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${TRELVIK_CLANG_TREE}
    CMAKE_ARGS ${TRELVIK_CLANG_ARGS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
add_test(NAME clang.sanitizers
    COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${TRELVIK_CLANG_TREE} -j2 --output-on-failure
            --no-tests=error)
# It runs two tests at a time itself.
set_tests_properties(clang.sanitizers PROPERTIES PROCESSORS 2 TIMEOUT 1200)

find_program(TRELVIK_CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)
add_test(NAME format
    COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${TRELVIK_CLANG_FORMAT}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_format.cmake)

find_program(TRELVIK_GROFF groff REQUIRED)
add_test(NAME manual.lint
    COMMAND ${TRELVIK_GROFF} -man -Tutf8 -ww -z ${PROJECT_SOURCE_DIR}/doc/trelvik.1)
set_tests_properties(manual.lint PROPERTIES FAIL_REGULAR_EXPRESSION "[^\n]")

find_program(TRELVIK_MAN man REQUIRED)
add_test(NAME install.staged
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DMAN=${TRELVIK_MAN}
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/check_install.cmake)

find_program(TRELVIK_LINTIAN lintian)
add_test(NAME package.deb
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DLINTIAN=${TRELVIK_LINTIAN}
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/check_package.cmake)

add_test(NAME build.plain
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DBUILD_DIR=${PROJECT_BINARY_DIR}/plain -DLAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_plain_build.cmake)
set_tests_properties(build.plain PROPERTIES PROCESSORS 2 TIMEOUT 1200)
