# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

# Reads the window over the AT-SPI accessibility bus, as a screen reader does:
# the list and its items (with the two lines of the file loaded at start),
# the table interface, a selection made and cleared through the bus, and keys
# pressed in the list. Exits 0 when every check holds.
import subprocess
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
    "loaded one",
    "loaded two",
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


# A screen reader listens for these, and the program sends them only then.
pyatspi.Registry.registerEventListener(lambda event: None, "object:property-change",
                                       "object:state-changed", "object:active-descendant-changed",
                                       "focus:")
app = wait_for(application)
check(app is not None, "the program is on the bus")
frame = app[0]
names = [child.name for child in frame]
check("List" in names, "the window shows its list")
check(wait_for(lambda: any(c.name == "Count: 9" for c in frame)),
      "the file given at start is loaded")
check(len([c for c in frame if c.getRoleName() == "label"]) == 3,
      "the background picture is not in the tree")
lst = [child for child in frame if child.name == "List"][0]
check(lst.getRoleName() == "list", "the list is a list")
check(lst.childCount == 9, "the list has its 9 items as children")
check(lst.description == "", "the list's description is not the item tooltip")
for index, expected in enumerate(INITIAL):
    item = lst[index]
    check(item.getRoleName() == "list item" and item.name == expected
          and item.getIndexInParent() == index, "item %d is read as it is" % index)
# Qt 6.4's bridge offers the selection of a table through its Table
# interface (the Selection interface comes with Qt 6.5).
table = lst.queryTable()
check(table.nRows == 9 and table.nColumns == 1, "the list is a one-column table")
check(table.nSelectedRows == 0, "nothing is selected at first")
check(table.addRowSelection(2), "a screen reader selects item 2")
check(wait_for(lambda: lst[2].getState().contains(pyatspi.STATE_SELECTED)),
      "item 2 is selected")
check(list(table.getSelectedRows()) == [2], "the table names row 2 as selected")
check(wait_for(lambda: any(c.name == "Index: 2" for c in frame)), "the status label follows")
check(table.removeRowSelection(2), "a screen reader clears the selection")
check(wait_for(lambda: any(c.name == "Index: -1" for c in frame)), "the selection is gone")

# Keys pressed in the list, as a keyboard user moves through it: a click on
# item 0 (without a window manager the keys go to the window under the
# pointer), arrows, then typing the start of an item. xdotool sends them as
# the X server's test extension does for any input device.
box = lst[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
subprocess.run(["xdotool", "mousemove", str(box.x + 5), str(box.y + box.height // 2),
                "click", "1"], check=True)
check(wait_for(lambda: any(c.name == "Index: 0" for c in frame)), "a click selects item 0")
subprocess.run(["xdotool", "key", "--delay", "100", "Down", "Down"], check=True)
check(wait_for(lambda: any(c.name == "Index: 2" for c in frame)), "the arrows move the selection")
subprocess.run(["xdotool", "type", "--delay", "50", "loaded t"], check=True)
check(wait_for(lambda: any(c.name == "Index: 8" for c in frame)), "typing selects the item")
