# The Windows build: its tests under wine, and the package: `cpack -G ZIP` gives a zip of
# trelvik.exe, Nauka.cmd (a learning session by double-click), the README and the copyright
# and licence note (doc/copyright).
#
# The tests run in a wine session of this build tree's own (cmake/wine_session.sh): a prefix
# under the build folder, made ready and given a lasting server before the first test, and
# ended after the last. The test program runs once, reporting its cases from GoogleTest's
# output (wine_gtest.py); the smoke run starts trelvik.exe in a pseudo-terminal as a person
# would, and two copies of it change one dictionary at once (wine_two_copies.py).
if(BUILD_TESTING AND TRELVIK_WINE)
    find_program(TRELVIK_PYTHON NAMES python3 HINTS /usr/bin REQUIRED)
    set(TRELVIK_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine)
    set(wine_session ${PROJECT_SOURCE_DIR}/cmake/wine_session.sh)
    set(windows_tests ${PROJECT_SOURCE_DIR}/tests/platform/windows)
    add_test(NAME wine.start COMMAND ${wine_session} start ${TRELVIK_WINE_PREFIX})
    add_test(NAME wine.stop COMMAND ${wine_session} stop ${TRELVIK_WINE_PREFIX})
    set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)
    set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)

    add_test(NAME trelvik.tests
             COMMAND ${TRELVIK_PYTHON} ${windows_tests}/wine_gtest.py ${TRELVIK_WINE}
                     $<TARGET_FILE:trelvik_tests>)
    add_test(NAME trelvik.WineSmoke
             COMMAND ${TRELVIK_PYTHON} ${windows_tests}/wine_smoke.py ${TRELVIK_WINE}
                     $<TARGET_FILE:trelvik>)
    add_test(NAME trelvik.WineTwoCopies
             COMMAND ${TRELVIK_PYTHON} ${windows_tests}/wine_two_copies.py ${TRELVIK_WINE}
                     $<TARGET_FILE:trelvik>)
    set_tests_properties(trelvik.tests trelvik.WineSmoke trelvik.WineTwoCopies PROPERTIES
        FIXTURES_REQUIRED wine
        ENVIRONMENT "WINEPREFIX=${TRELVIK_WINE_PREFIX};WINEDEBUG=-all"
        TIMEOUT 600)
endif()

install(TARGETS trelvik RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
# Learners start programs by double-clicking: this one opens a learning session.
install(FILES doc/Nauka.cmd DESTINATION .)
install(FILES doc/copyright DESTINATION . RENAME COPYRIGHT.txt)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME trelvik)
set(CPACK_PACKAGE_FILE_NAME trelvik-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
