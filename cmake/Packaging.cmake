# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

# Debian packages from an install: `cpack -G DEB` in a build configured with
# CMAKE_INSTALL_PREFIX=/usr makes the program's package (list-extension-demo)
# from the Runtime component and the developers' one (liblistextension-dev)
# from the Development component.
set(CPACK_PACKAGE_NAME list-extension)
set(CPACK_PACKAGE_VENDOR "The Tolvex example developers")
set(CPACK_PACKAGE_CONTACT "The Tolvex example developers <maintainers@tolvex.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tolvex.com/list-extension)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies of the program from the libraries it links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME list-extension-demo)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "window that demonstrates a list extension component
Reads, selects, inserts (with a duplicate check), replaces and removes the
items of a list, loads and saves list files, removes duplicate entries, and
shows each item in full as a tooltip. It stays fast with a million items and
works with the keyboard and with screen readers.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME liblistextension-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "list extension component for Qt list controls - development files
A reusable component bound to a single-column list control: item texts by
index, selection by index, insertion with a duplicate check, replacement,
removal, loading and saving list files, duplicate removal, item tooltips, a
right-click menu and horizontal scrolling. This package holds the headers,
the libraries and the CMake package (find_package(ListExtension)).")

include(CPack)
