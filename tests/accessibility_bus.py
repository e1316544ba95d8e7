# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

# Reads the window over the AT-SPI accessibility bus, as a screen reader does:
# the list and its items, the table interface, and a selection made and
# cleared through the bus. Exits 0 when every check holds.
import sys
import time

import pyatspi

INITIAL = [
    "This is a normal listbox.",
    "The listbox is a very useful control,",
    "however it can be limited.",
    "But with the help of a little API you can do much more with it",
    "than it does by itself.",
    "This Class Module will greately improve the",
    "standard listbox's functionality.coded by Tolvex example",
]


def wait_for(what, timeout=20):
    end = time.time() + timeout
    while time.time() < end:
        found = what()
        if found:
            return found
        time.sleep(0.1)
    return None


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Tolvex example":
            return app
    return None


def check(condition, message):
    if not condition:
        print("FAIL:", message)
        sys.exit(1)
    print("ok:", message)


app = wait_for(application)
check(app is not None, "the program is on the bus")
frame = app[0]
names = [child.name for child in frame]
check("List" in names and "Count: 7" in names, "the window shows its controls")
check(len([c for c in frame if c.getRoleName() == "label"]) == 3,
      "the background picture is not in the tree")
lst = [child for child in frame if child.name == "List"][0]
check(lst.getRoleName() == "list", "the list is a list")
check(lst.childCount == 7, "the list has its 7 items as children")
check(lst.description == "", "the list's description is not the item tooltip")
for index, expected in enumerate(INITIAL):
    item = lst[index]
    check(item.getRoleName() == "list item" and item.name == expected
          and item.getIndexInParent() == index, "item %d is read as it is" % index)
# Qt 6.4's bridge offers the selection of a table through its Table
# interface (the Selection interface comes with Qt 6.5).
table = lst.queryTable()
check(table.nRows == 7 and table.nColumns == 1, "the list is a one-column table")
check(table.nSelectedRows == 0, "nothing is selected at first")
check(table.addRowSelection(2), "a screen reader selects item 2")
check(wait_for(lambda: lst[2].getState().contains(pyatspi.STATE_SELECTED)),
      "item 2 is selected")
check(list(table.getSelectedRows()) == [2], "the table names row 2 as selected")
check(wait_for(lambda: any(c.name == "Index: 2" for c in frame)), "the status label follows")
check(table.removeRowSelection(2), "a screen reader clears the selection")
check(wait_for(lambda: any(c.name == "Index: -1" for c in frame)), "the selection is gone")
