# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

# Builds and runs a consumer project: MODE is "installed" (install this static
# build into a scratch prefix, then find_package it), "shared" (the same with
# a shared build of the project made here), "system" (find_package of what
# the system has installed, as from the Debian packages) or "subdir"
# (add_subdirectory of the source tree).
cmake_minimum_required(VERSION 3.21)
set(work "${BINARY_DIR}/package-${MODE}")
file(REMOVE_RECURSE "${work}")
set(consumer "${MODE}")
if(MODE STREQUAL "shared" OR MODE STREQUAL "system")
    set(consumer installed)
endif()
set(configure_args -S "${SOURCE_DIR}/tests/package/${consumer}" -B "${work}/build" -G Ninja
    -DCMAKE_BUILD_TYPE=Release)
function(run_or_fail what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(result)
        message(FATAL_ERROR "${what} failed:\n${out}")
    endif()
endfunction()

if(MODE STREQUAL "installed" OR MODE STREQUAL "shared")
    set(project_build "${BINARY_DIR}")
    if(MODE STREQUAL "shared")
        set(project_build "${work}/project")
        run_or_fail("configure the shared build" ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${project_build}"
            -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF)
        # The whole build, as the README gives it.
        run_or_fail("shared build" ${CMAKE_COMMAND} --build "${project_build}")
    endif()
    run_or_fail("install" ${CMAKE_COMMAND} --install "${project_build}" --prefix "${work}/prefix")
    list(APPEND configure_args "-DCMAKE_PREFIX_PATH=${work}/prefix")
    # Only the public headers, under include/listextension/.
    file(GLOB_RECURSE headers RELATIVE "${work}/prefix/include" "${work}/prefix/include/*")
    list(SORT headers)
    set(expected listextension/ListExtension/ListExtensionExport.h listextension/ListExtension/clsLB.h
        listextension/Platform/Form.h listextension/Platform/ListBox.h
        listextension/Platform/ListChange.h listextension/Platform/ListItemModel.h
        listextension/Platform/ListJournal.h listextension/Platform/ListMessages.h
        listextension/Platform/PlatformExport.h)
    if(NOT headers STREQUAL expected)
        message(FATAL_ERROR "installed headers: ${headers}")
    endif()
    file(GLOB libraries "${work}/prefix/lib*/liblistextension*")
    if(MODE STREQUAL "shared" AND NOT libraries MATCHES "liblistextension\\.so\\.1")
        message(FATAL_ERROR "no shared library with its SONAME version: ${libraries}")
    endif()
    # A program linking no shared library of ours carries no run path.
    find_program(READELF readelf)
    if(READELF AND MODE STREQUAL "installed")
        execute_process(COMMAND ${READELF} -d "${work}/prefix/bin/list-extension-demo"
                        OUTPUT_VARIABLE dynamic)
        if(dynamic MATCHES "RUNPATH|RPATH")
            message(FATAL_ERROR "the installed program has a run path:\n${dynamic}")
        endif()
    endif()
elseif(MODE STREQUAL "subdir")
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
