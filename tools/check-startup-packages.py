#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT
"""Checks that every package whose files a running program has mapped is one
that the program's package depends on (directly or through its dependencies'
own Depends and Pre-Depends) or one that is essential.

    check-startup-packages.py PACKAGE MAPS...

PACKAGE is the installed package of the program; each MAPS is a copy of
/proc/PID/maps taken while the program ran. Plugins are loaded, not linked,
so dpkg-shlibdeps cannot see them: this check does. Files that no package
owns (caches, the locale archive, the program's own scratch files) are
listed and left alone."""

import re
import subprocess
import sys


def query(fields, *packages):
    out = subprocess.run(
        ["dpkg-query", "-W", "-f", fields, *packages],
        capture_output=True, text=True, check=False)
    return out.stdout


def names(relations):
    """The package names of a Depends field, every alternative of each."""
    found = set()
    for part in re.split(r"[,|]", relations):
        name = part.strip().split(" ")[0].split(":")[0]
        if name:
            found.add(name)
    return found


def installed_fields():
    """Depends, Pre-Depends, Provides and Essential of every installed package."""
    fields = {}
    out = query("${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\t${Essential}\t"
                "${db:Status-Status}\n")
    for line in out.splitlines():
        package, depends, provides, essential, status = line.split("\t")
        if status != "installed":
            continue
        fields[package] = (names(depends), names(provides), essential == "yes")
    return fields


def closure(start, fields):
    """Every package that start needs, through Depends, by name or by what a
    package provides."""
    providers = {}
    for package, (_, provides, _) in fields.items():
        for virtual in provides:
            providers.setdefault(virtual, set()).add(package)
    seen = set()
    todo = [start]
    while todo:
        package = todo.pop()
        if package in seen:
            continue
        seen.add(package)
        for name in fields.get(package, (set(), set(), False))[0]:
            todo.append(name)
            todo.extend(providers.get(name, ()))
    return seen


def owner(path):
    """The package that owns path, trying the /lib alias of a merged-/usr
    path that no package names."""
    candidates = [path]
    if path.startswith("/usr/lib") or path.startswith("/usr/bin") or path.startswith("/usr/sbin"):
        candidates.append(path[len("/usr"):])
    for candidate in candidates:
        out = subprocess.run(["dpkg-query", "-S", candidate],
                             capture_output=True, text=True, check=False)
        if out.returncode == 0:
            first = out.stdout.splitlines()[0]
            return first.split(":")[0].split(",")[0].strip()
    return None


def main():
    program = sys.argv[1]
    mapped = set()
    for maps in sys.argv[2:]:
        with open(maps, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                fields = line.split(None, 5)
                if len(fields) == 6 and fields[5].startswith("/"):
                    mapped.add(fields[5].strip())
    fields = installed_fields()
    needed = closure(program, fields)
    unowned = []
    missing = {}
    for path in sorted(mapped):
        package = owner(path)
        if package is None:
            unowned.append(path)
            continue
        essential = fields.get(package, (set(), set(), False))[2]
        if package in needed or essential:
            continue
        missing.setdefault(package, []).append(path)
    print(f"{len(mapped)} files mapped, {len(unowned)} owned by no package:")
    for path in unowned:
        print(f"  {path}")
    if missing:
        print(f"{program} does not depend on what it loads at start:", file=sys.stderr)
        for package, paths in sorted(missing.items()):
            print(f"  {package}: {', '.join(paths)}", file=sys.stderr)
        return 1
    print(f"every package the program mapped is one {program} depends on, or essential")
    return 0


if __name__ == "__main__":
    sys.exit(main())
