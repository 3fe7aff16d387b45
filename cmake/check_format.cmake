# Fails when a source file differs from the layout .clang-format gives it, and names it.
# cmake -DCLANG_FORMAT=... -DSOURCE_DIR=... -P check_format.cmake
set(files)
foreach(folder src tests bench tools fuzz trial)
    file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.hpp
         ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cc)
    list(APPEND files ${found})
endforeach()
list(SORT files)
set(differing)
foreach(file IN LISTS files)
    execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${file}
        WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(NOT result EQUAL 0)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
        list(APPEND differing ${name})
    endif()
endforeach()
if(differing)
    list(LENGTH differing count)
    list(JOIN differing "\n  " names)
    message(FATAL_ERROR "${count} files differ from .clang-format "
        "(clang-format -i FILE lays one out):\n  ${names}")
endif()
