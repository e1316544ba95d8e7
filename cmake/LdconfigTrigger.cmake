# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

# Run by cpack after it made the packages (CPACK_POST_BUILD_SCRIPTS): in each
# package that holds a shared library, the maintainer scripts that CPack wrote
# to call ldconfig give way to an activate-noawait trigger of ldconfig, as
# Debian policy asks, and the package is built again from its tree.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(tree "${package}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND ${DPKG_DEB} -R "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
    if(NOT EXISTS "${tree}/DEBIAN/shlibs")
        file(REMOVE_RECURSE "${tree}")
        continue()
    endif()
    foreach(script postinst postrm)
        if(EXISTS "${tree}/DEBIAN/${script}")
            file(READ "${tree}/DEBIAN/${script}" body)
            # Only a script that does nothing but call ldconfig goes.
            string(REGEX REPLACE "#[^\n]*\n|set -e\n|if [^\n]*\n|then\n|fi\n|[ \t]*ldconfig[^\n]*\n|[ \t\n]" ""
                   rest "${body}\n")
            if(NOT rest STREQUAL "")
                message(FATAL_ERROR "${package}: ${script} does more than call ldconfig:\n${body}")
            endif()
            file(REMOVE "${tree}/DEBIAN/${script}")
        endif()
    endforeach()
    file(WRITE "${tree}/DEBIAN/triggers" "activate-noawait ldconfig\n")
    file(REMOVE "${package}")
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz -b "${tree}" "${package}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
