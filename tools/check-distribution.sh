#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

# What a distribution checks before it ships the program: the licence of every
# file (reuse), the desktop entry and the AppStream metainfo, and the Debian
# packages that cpack makes from a Release build: their control fields, their
# contents, where an install puts the files, and lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "check-distribution: $*" >&2
    exit 1
}

reuse lint >/dev/null || { reuse lint; fail "reuse lint"; }
desktop-file-validate DemoWindow/com.tolvex.ListExtensionDemo.desktop
appstreamcli validate --no-net --explain DemoWindow/com.tolvex.ListExtensionDemo.metainfo.xml

build=build/deb
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" --target list-extension-demo Platform ListExtension changelog manual
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)

program="$build/list-extension-demo_1.0.0_amd64.deb"
dev="$build/liblistextension-dev_1.0.0_amd64.deb"
[ -f "$program" ] || fail "no program package"
[ -f "$dev" ] || fail "no -dev package"

field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$program" Package)" = list-extension-demo ] || fail "program package name"
[ "$(field "$dev" Package)" = liblistextension-dev ] || fail "-dev package name"
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
    field "$program" Depends | grep -q "$lib" || fail "program package does not depend on $lib"
done
field "$dev" Depends | grep -q qt6-base-dev || fail "-dev package does not depend on qt6-base-dev"
if field "$dev" Depends | grep -q glib; then
    fail "-dev package depends on GLib, which nothing of it uses"
fi

contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
for path in /usr/bin/list-extension-demo \
    /usr/share/applications/com.tolvex.ListExtensionDemo.desktop \
    /usr/share/metainfo/com.tolvex.ListExtensionDemo.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/com.tolvex.ListExtensionDemo.svg \
    /usr/share/man/man1/list-extension-demo.1.gz \
    /usr/share/doc/list-extension-demo/copyright; do
    contents "$program" | grep -qx "$path" || fail "program package lacks $path"
done
for path in /usr/include/listextension/ListExtension/clsLB.h \
    /usr/include/listextension/Platform/ListBox.h \
    /usr/lib/x86_64-linux-gnu/cmake/ListExtension/ListExtensionConfig.cmake \
    /usr/share/doc/liblistextension-dev/copyright; do
    contents "$dev" | grep -qx "$path" || fail "-dev package lacks $path"
done
if contents "$program" | grep -q '^/usr/include/\|\.a$'; then
    fail "the program package holds development files"
fi

# Installed into a scratch root, the files are where a desktop looks for them.
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$program" "$root"
desktop-file-validate "$root/usr/share/applications/com.tolvex.ListExtensionDemo.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.tolvex.ListExtensionDemo.metainfo.xml" >/dev/null
grep -q '^Exec=list-extension-demo %F$' "$root/usr/share/applications/com.tolvex.ListExtensionDemo.desktop" ||
    fail "desktop entry Exec"
if readelf -d "$root/usr/bin/list-extension-demo" | grep -q 'RUNPATH\|RPATH'; then
    fail "the installed program has a run path"
fi
QT_QPA_PLATFORM=offscreen "$root/usr/bin/list-extension-demo" --version | grep -qx 'Tolvex example 1.0.0' ||
    fail "the installed program's --version"
zcat "$root/usr/share/man/man1/list-extension-demo.1.gz" | grep -q '^\.TH LIST-EXTENSION-DEMO 1' ||
    fail "man page"

if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$program" "$dev"
fi
echo "check-distribution: packages and metadata are fine"
