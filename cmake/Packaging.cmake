# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

# Debian packages from an install: `cpack -G DEB` in a build configured with
# CMAKE_INSTALL_PREFIX=/usr makes the program's package (list-extension-demo)
# from the Runtime component and the developers' one (liblistextension-dev)
# from the Development component. A shared build (BUILD_SHARED_LIBS) adds a
# runtime package for each shared library, named after its soname as Debian
# names them: liblistextension-platform1 and liblistextension1.
set(CPACK_PACKAGE_NAME list-extension)
set(CPACK_PACKAGE_VENDOR "The Tolvex example developers")
set(CPACK_PACKAGE_CONTACT "The Tolvex example developers <maintainers@tolvex.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tolvex.com/list-extension)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies of the program from the libraries it links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Later versions of a library keep its soname's interface.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(version ${PROJECT_VERSION})

# What the program loads rather than links, which dpkg-shlibdeps therefore
# cannot see (tools/check-startup-packages.py finds it): the SVG icon engine
# that draws its window icon, and the X cursor library that libX11 opens for
# the cursor themes under the xcb platform.
set(program_depends "libqt6svg6, libxcursor1")
set(dev_depends "qt6-base-dev")
if(BUILD_SHARED_LIBS)
    set(CPACK_COMPONENTS_ALL Runtime PlatformLibrary ExtensionLibrary Development)
    # dpkg-shlibdeps cannot see the libraries of this build, which no
    # installed package holds yet: the packages name each other.
    set(libraries "liblistextension1 (= ${version}), liblistextension-platform1 (= ${version})")
    string(PREPEND program_depends "${libraries}, ")
    string(PREPEND dev_depends "${libraries}, ")
    # Where dpkg-shlibdeps finds the libraries of this build.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/Platform
        ${PROJECT_BINARY_DIR}/ListExtension)
    set(CPACK_DEBIAN_PLATFORMLIBRARY_PACKAGE_NAME liblistextension-platform1)
    set(CPACK_DEBIAN_PLATFORMLIBRARY_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_PLATFORMLIBRARY_DESCRIPTION
        "list control and classic desktop layer for Qt 6 - shared library
A single-column list control that answers the classic list messages in
O(log n) at tens of millions of items, with its undo journal, accessibility
and the stand-ins for the classic desktop API (forms, boxes, dialogs, twips)
that the list extension component is written against.")
    set(CPACK_DEBIAN_EXTENSIONLIBRARY_PACKAGE_NAME liblistextension1)
    set(CPACK_DEBIAN_EXTENSIONLIBRARY_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_EXTENSIONLIBRARY_PACKAGE_DEPENDS
        "liblistextension-platform1 (= ${version})")
    set(CPACK_DEBIAN_EXTENSIONLIBRARY_DESCRIPTION
        "list extension component for Qt list controls - shared library
A reusable component bound to a single-column list control: item texts by
index, selection by index, insertion with a duplicate check, replacement,
removal, loading and saving list files, duplicate removal, item tooltips, a
right-click menu and horizontal scrolling.")
    # CPack gives every package with a shared library maintainer scripts that
    # call ldconfig; Debian's way is a trigger, which this script puts in
    # their place once the packages are made.
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/LdconfigTrigger.cmake)
else()
    set(CPACK_COMPONENTS_ALL Runtime Development)
endif()

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME list-extension-demo)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${program_depends}")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "window that demonstrates a list extension component
Reads, selects, inserts (with a duplicate check), replaces and removes the
items of a list, loads and saves list files, removes duplicate entries, and
shows each item in full as a tooltip. It stays fast with a million items and
works with the keyboard and with screen readers.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME liblistextension-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${dev_depends}")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "list extension component for Qt list controls - development files
A reusable component bound to a single-column list control: item texts by
index, selection by index, insertion with a duplicate check, replacement,
removal, loading and saving list files, duplicate removal, item tooltips, a
right-click menu and horizontal scrolling. This package holds the headers,
the libraries and the CMake package (find_package(ListExtension)).")

include(CPack)
