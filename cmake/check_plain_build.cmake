# The README's first command on a machine without GoogleTest: the project configures with
# GoogleTest hidden, builds the program alone, and the program runs.
# cmake -DSOURCE_DIR=... -DBUILD_DIR=... [-DLAUNCHER=...] -P check_plain_build.cmake
set(arguments -S ${SOURCE_DIR} -B ${BUILD_DIR} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
if(LAUNCHER)
    list(APPEND arguments -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} ${arguments}
    RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring without GoogleTest failed:\n${log}")
endif()
if(NOT log MATCHES "GoogleTest not found: the tests are not built")
    message(FATAL_ERROR "configuring without GoogleTest did not say the tests are left out:\n${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -j2 --target trelvik
    RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building the program without GoogleTest failed:\n${log}")
endif()
execute_process(COMMAND ${BUILD_DIR}/trelvik --version RESULT_VARIABLE result OUTPUT_VARIABLE printed)
if(NOT result EQUAL 0 OR NOT printed MATCHES "^trelvik ")
    message(FATAL_ERROR "the program built without GoogleTest gave ${result}: ${printed}")
endif()
file(REMOVE_RECURSE ${BUILD_DIR})
