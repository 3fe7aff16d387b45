# The Windows build: a smoke run of trelvik.exe under wine in a pseudo-terminal, and the
# package: `cpack -G ZIP` gives a zip of trelvik.exe, the README and the copyright and licence
# note (doc/copyright).
if(BUILD_TESTING AND CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(TRELVIK_PYTHON NAMES python3 HINTS /usr/bin)
    add_test(NAME trelvik.WineSmoke
             COMMAND ${TRELVIK_PYTHON} ${PROJECT_SOURCE_DIR}/tests/platform/windows/wine_smoke.py
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:trelvik>)
    set_tests_properties(trelvik.WineSmoke PROPERTIES TIMEOUT 180)
endif()

install(TARGETS trelvik RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
install(FILES doc/copyright DESTINATION . RENAME COPYRIGHT.txt)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME trelvik)
set(CPACK_PACKAGE_FILE_NAME trelvik-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
