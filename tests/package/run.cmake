# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

# Builds and runs a consumer project: MODE is "installed" (install the
# component into a scratch prefix, then find_package it) or "subdir"
# (add_subdirectory of the source tree).
set(work "${BINARY_DIR}/package-${MODE}")
file(REMOVE_RECURSE "${work}")
set(configure_args -S "${SOURCE_DIR}/tests/package/${MODE}" -B "${work}/build" -G Ninja
    -DCMAKE_BUILD_TYPE=Release)
if(MODE STREQUAL "installed")
    execute_process(COMMAND ${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix "${work}/prefix"
                    RESULT_VARIABLE result OUTPUT_QUIET)
    if(result)
        message(FATAL_ERROR "install failed")
    endif()
    list(APPEND configure_args "-DCMAKE_PREFIX_PATH=${work}/prefix")
else()
    list(APPEND configure_args "-DLISTEXT_SOURCE_DIR=${SOURCE_DIR}")
endif()
foreach(step IN ITEMS configure build run)
    if(step STREQUAL "configure")
        set(command ${CMAKE_COMMAND} ${configure_args})
    elseif(step STREQUAL "build")
        set(command ${CMAKE_COMMAND} --build "${work}/build" --target consumer)
    else()
        set(command "${work}/build/consumer")
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(result)
        message(FATAL_ERROR "${step} failed:\n${out}")
    endif()
endforeach()
