#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

# What a distribution checks before it ships the program: the licence of every
# file (reuse), the desktop entry and the AppStream metainfo, and the Debian
# packages that cpack makes from a Release build, static and shared: their
# control fields, their contents, where an install puts the files, and
# lintian. Where asked for (LISTEXT_INSTALL_PACKAGES=1, as root, as CI does),
# each build's packages are also installed with dpkg: the installed program is
# started (offscreen, and with xcb under Xvfb) and every package whose files it
# maps must be one it depends on; a consumer project builds against the
# installed -dev package, also once the program's package is removed; then
# everything is purged. That takes away any copy of the packages installed
# before, so it is never done unasked.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "check-distribution: $*" >&2
    exit 1
}

reuse lint >/dev/null || { reuse lint; fail "reuse lint"; }
desktop-file-validate DemoWindow/com.tolvex.ListExtensionDemo.desktop
appstreamcli validate --no-net --explain DemoWindow/com.tolvex.ListExtensionDemo.metainfo.xml
if grep -q '^MimeType=' DemoWindow/com.tolvex.ListExtensionDemo.desktop; then
    fail "the desktop entry claims file types: the program reads list files, not any text"
fi

version=1.0.0
arch="$(dpkg --print-architecture)"
libdir="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
ours=(list-extension-demo liblistextension-dev liblistextension1 liblistextension-platform1)

field() { dpkg-deb -f "$1" "$2"; }
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
deb() { echo "$build/$1_${version}_${arch}.deb"; }

# Starts the installed program on the platform given, lets it open its window,
# and keeps a copy of what it has mapped.
mapped_at_start() {
    local platform="$1" out="$2"
    local runner=()
    if [ "$platform" = xcb ]; then
        runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
    fi
    "${runner[@]}" bash -c '
        QT_QPA_PLATFORM="$1" /usr/bin/list-extension-demo &
        pid=$!
        sleep 3
        cp "/proc/$pid/maps" "$2" || true
        kill "$pid"
        wait "$pid" 2>/dev/null || true' _ "$platform" "$out"
    [ -s "$out" ] || fail "the installed program did not start on $platform"
}

consumer_builds() {
    cmake -DMODE=system -DSOURCE_DIR="$PWD" -DBINARY_DIR="$build" -P tests/package/run.cmake ||
        fail "$1"
}

purge_ours() {
    local installed=()
    for package in "${ours[@]}"; do
        if dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -q installed; then
            installed+=("$package")
        fi
    done
    if [ "${#installed[@]}" -gt 0 ]; then
        dpkg --purge "${installed[@]}" >/dev/null
    fi
}

install_and_try() {
    local mode="$1"
    shift
    if [ "${LISTEXT_INSTALL_PACKAGES:-0}" != 1 ]; then
        echo "check-distribution: the $mode packages are not installed and tried" \
            "(LISTEXT_INSTALL_PACKAGES=1 asks for it)"
        return
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "check-distribution: not root, so the $mode packages are not installed and tried"
        return
    fi
    purge_ours
    trap purge_ours RETURN
    dpkg -i "$@" >/dev/null || fail "dpkg -i of the $mode packages"
    local maps
    maps="$(mktemp -d)"
    mapped_at_start offscreen "$maps/offscreen"
    if command -v xvfb-run >/dev/null; then
        mapped_at_start xcb "$maps/xcb"
    else
        echo "check-distribution: no xvfb-run, so the program is not started with xcb"
    fi
    python3 tools/check-startup-packages.py list-extension-demo "$maps"/* ||
        fail "the $mode program loads what its package does not depend on"
    rm -rf "$maps"
    consumer_builds "a consumer of the installed $mode -dev package"
    dpkg -r list-extension-demo >/dev/null
    consumer_builds "a consumer of the $mode -dev package once the program's package is gone"
    echo "check-distribution: the $mode packages install, start and build consumers"
}

check_build() {
    local mode="$1"
    build="build/deb-$mode"
    local shared=OFF
    [ "$mode" = shared ] && shared=ON
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DBUILD_SHARED_LIBS="$shared" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
    cmake --build "$build"
    rm -f "$build"/*.deb
    (cd "$build" && cpack -G DEB >/dev/null)

    local program dev packages=()
    program="$(deb list-extension-demo)"
    dev="$(deb liblistextension-dev)"
    [ -f "$program" ] || fail "no $mode program package"
    [ -f "$dev" ] || fail "no $mode -dev package"
    packages=("$program" "$dev")
    for lib in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libqt6svg6; do
        field "$program" Depends | grep -q "$lib" || fail "$mode program package does not depend on $lib"
    done
    field "$dev" Depends | grep -q qt6-base-dev || fail "$mode -dev package does not depend on qt6-base-dev"
    if field "$dev" Depends | grep -q glib; then
        fail "$mode -dev package depends on GLib, which nothing of it uses"
    fi
    if contents "$program" | grep -q '^/usr/include/\|\.a$\|\.so'; then
        fail "the $mode program package holds libraries or development files"
    fi

    if [ "$mode" = shared ]; then
        # One runtime package per soname, named after it; the program and the
        # -dev package depend on that exact version.
        for pair in liblistextension-platform1:liblistextension-platform.so.1 \
            liblistextension1:liblistextension.so.1; do
            local package="${pair%%:*}" soname="${pair#*:}" file
            file="$(deb "$package")"
            [ -f "$file" ] || fail "no package $package"
            packages+=("$file")
            contents "$file" | grep -qx "$libdir/$soname" || fail "$package lacks $soname"
            if contents "$file" | grep -v "^$libdir/$soname" | grep -q '\.so'; then
                fail "$package holds another shared library"
            fi
            for dependent in "$program" "$dev"; do
                field "$dependent" Depends | grep -q "$package (= $version)" ||
                    fail "$(basename "$dependent") does not depend on $package (= $version)"
            done
            local control
            control="$(mktemp -d)"
            dpkg-deb -e "$file" "$control"
            grep -qx 'activate-noawait ldconfig' "$control/triggers" || fail "$package has no ldconfig trigger"
            grep -q "^${soname%.so.*} 1 $package" "$control/shlibs" || fail "$package has no shlibs entry"
            if [ -e "$control/postinst" ] || [ -e "$control/postrm" ]; then
                fail "$package has maintainer scripts"
            fi
            rm -rf "$control"
        done
    fi

    for path in /usr/bin/list-extension-demo \
        /usr/share/applications/com.tolvex.ListExtensionDemo.desktop \
        /usr/share/metainfo/com.tolvex.ListExtensionDemo.metainfo.xml \
        /usr/share/icons/hicolor/scalable/apps/com.tolvex.ListExtensionDemo.svg \
        /usr/share/man/man1/list-extension-demo.1.gz \
        /usr/share/doc/list-extension-demo/copyright; do
        contents "$program" | grep -qx "$path" || fail "$mode program package lacks $path"
    done
    for path in /usr/include/listextension/ListExtension/clsLB.h \
        /usr/include/listextension/Platform/ListBox.h \
        "$libdir/cmake/ListExtension/ListExtensionConfig.cmake" \
        /usr/share/doc/liblistextension-dev/copyright; do
        contents "$dev" | grep -qx "$path" || fail "$mode -dev package lacks $path"
    done

    # Unpacked into a scratch root, the files are where a desktop looks for them.
    local root
    root="$(mktemp -d)"
    for file in "${packages[@]}"; do
        dpkg-deb -x "$file" "$root"
    done
    desktop-file-validate "$root/usr/share/applications/com.tolvex.ListExtensionDemo.desktop"
    appstreamcli validate --no-net "$root/usr/share/metainfo/com.tolvex.ListExtensionDemo.metainfo.xml" >/dev/null
    grep -q '^Exec=list-extension-demo %F$' "$root/usr/share/applications/com.tolvex.ListExtensionDemo.desktop" ||
        fail "desktop entry Exec"
    if readelf -d "$root/usr/bin/list-extension-demo" | grep -q 'RUNPATH\|RPATH'; then
        fail "the installed $mode program has a run path"
    fi
    LD_LIBRARY_PATH="$root$libdir" QT_QPA_PLATFORM=offscreen "$root/usr/bin/list-extension-demo" --version |
        grep -qx 'Tolvex example 1.0.0' || fail "the installed $mode program's --version"
    zcat "$root/usr/share/man/man1/list-extension-demo.1.gz" | grep -q '^\.TH LIST-EXTENSION-DEMO 1' ||
        fail "man page"
    rm -rf "$root"

    if command -v lintian >/dev/null; then
        echo "check-distribution: lintian of the $mode packages:"
        lintian --fail-on error,warning --display-info "${packages[@]}" || fail "lintian, $mode packages"
    fi
    install_and_try "$mode" "${packages[@]}"
}

check_build static
check_build shared
echo "check-distribution: packages and metadata are fine"
