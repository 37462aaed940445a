"""What a screen reader is told of the Objects window, through AT-SPI.

Started by atspi-names.sh as atspi_names.py is: makes a small mod beside the fixture (an object
with its LOD 1 file and texture, one whose texture is missing), starts the real program on that
folder, and checks that every control of the Objects window has its name and role, that the table
is a table with its column headers and rows whose cells read as the window shows them, and that a
build's progress and summary reach the reader: the summary line's name is its text, and the reader is
told when it changes.
"""
import os
import shutil
import struct
import sys
import time

import pyatspi
from gi.repository import GLib

from atspi_tree import CONTROL_ROLES, find_application, start, stop, walk, wait_for, windows

PUSH, CHECK, TEXT = "push button", "check box", "text"
CONTROLS = [
    ("Open folder", PUSH), ("Open manifest", PUSH), ("Save as manifest", PUSH), ("Include sub-folders", CHECK),
    ("Filter by name", TEXT), ("Has problems", CHECK), ("LOD 1 names", TEXT),
    ("Objects", "table"),
    ("Texture map for the selected rows", TEXT), ("Browse texture map", PUSH), ("Set the texture map", PUSH),
    ("Own texture map", PUSH), ("Colour key on", CHECK), ("Colour key for the selected rows", TEXT),
    ("Eyedropper", PUSH), ("Set the colour key", PUSH), ("Own colour key", PUSH),
    ("AutoLOD for the selected rows", TEXT), ("Set AutoLOD", PUSH), ("Own AutoLOD", PUSH),
    ("Browse LOD 1 source", PUSH), ("No LOD 1 source", PUSH), ("Suggested LOD 1 source", PUSH),
    ("Output folder", TEXT), ("Output name", TEXT), ("Browse output folder", PUSH), ("Set the output", PUSH),
    ("Own output", PUSH), ("Build", PUSH), ("Cancel the build", PUSH), ("Build progress", "progress bar"),
]
HEADERS = ["Ticked to build", "LOD 0 source", "Levels of detail", "AutoLOD", "Texture map", "Colour key",
           "LOD 1 source", "Output", "Findings", "Build status"]
TICK, PATH, LOD1, TEXTURE, FINDINGS, STATUS = 0, 1, 6, 4, 8, 9


def make_mod(fixture, folder):
    """crate.slt with the fixture as its LOD 1 file and crate.tga beside it; rock.slt names a
    texture not there."""
    os.makedirs(folder)
    text = open(fixture, "rb").read()
    assert b"TextureMap=crate.tga" in text and b"ColorKey=255, 128, 0" in text
    shutil.copy(fixture, os.path.join(folder, "crate_low.slt"))
    # The LOD 0 source is heavier than its LOD 1.
    heavier = text.replace(b"NumberOfSurfaces=1", b"NumberOfSurfaces=3")
    heavier += b"Surface1=0,1,2\r\nVertex1=0.0,0.0,0.0\r\nSurface2=0,1,2\r\nVertex2=0.0,0.0,0.0\r\n"
    with open(os.path.join(folder, "crate.slt"), "wb") as f:
        f.write(heavier)
    with open(os.path.join(folder, "rock.slt"), "wb") as f:
        f.write(heavier.replace(b"TextureMap=crate.tga", b"TextureMap=missing.tga"))
    # 2x2 texels, 32 bits (BGRA), uncompressed; one of them the colour key.
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 2, 2, 32, 8)
    with open(os.path.join(folder, "crate.tga"), "wb") as f:
        f.write(header + bytes([0, 128, 255, 255]) + bytes([30, 20, 10, 255]) * 3)


def objects_window(app):
    for window in windows(app):
        if (window.name or "").startswith("Objects - "):
            return window
    return None


def node_named(window, name, roles):
    for node in walk(window, [], roles):
        if node.name == name:
            return node
    return None


def cells(table, column):
    t = table.queryTable()
    return [t.getAccessibleAt(r, column).name or "" for r in range(t.nRows)]


def label_names(window):
    return [node.name or "" for node in walk(window, [], {pyatspi.ROLE_LABEL})]


def main():
    program, fixture = sys.argv[1], sys.argv[2]
    mod = os.path.join(os.path.dirname(fixture), "mod")
    make_mod(fixture, mod)
    proc = start(program, mod)
    failures = []
    try:
        app = find_application("meshwright")
        window = app and wait_for(lambda: objects_window(app))
        if window is None:
            print("FAIL: no Objects window on the accessibility bus")
            return 1
        roles = CONTROL_ROLES | {pyatspi.ROLE_PROGRESS_BAR}
        table = wait_for(lambda: node_named(window, "Objects", {pyatspi.ROLE_TABLE}))
        # The rows are listed, then checked, in the background.
        listed = wait_for(lambda: table and cells(table, PATH) == ["crate.slt", "rock.slt"]
                          and "checking..." not in cells(table, FINDINGS))
        if not listed:
            print("FAIL: the rows read %r" % (table and [cells(table, c) for c in (PATH, FINDINGS)]))
            return 1

        # The program starts in the Objects window, with the focus on one of its controls.
        if not window.getState().contains(pyatspi.STATE_ACTIVE):
            failures.append("the Objects window is not the active window at start")
        nodes = walk(window, [], roles)
        if not any(node.getState().contains(pyatspi.STATE_FOCUSED) for node in nodes):
            failures.append("no control of the Objects window has the focus at start")
        found = [(node.name or "", node.getRoleName()) for node in nodes]
        for node in nodes:
            if node.name and not (node.description or "").strip():
                failures.append("%r says nothing of what it does" % node.name)
        for name, role in CONTROLS:
            if (name, role) not in found:
                failures.append("no %s is named %r" % (role, name))
        seen = set()
        for name, role in found:
            if not name.strip():
                failures.append("a %s without a name" % role)
            elif name in seen:
                failures.append("two controls named %r" % name)
            seen.add(name)

        t = table.queryTable()
        headers = [t.getColumnHeader(c).name if t.getColumnHeader(c) else None for c in range(t.nColumns)]
        if headers != HEADERS:
            failures.append("the column headers read %r" % headers)
        if t.getColumnHeader(PATH).getRole() != pyatspi.ROLE_TABLE_COLUMN_HEADER:
            failures.append("a column header is a %s" % t.getColumnHeader(PATH).getRoleName())
        crate = [t.getAccessibleAt(0, c) for c in range(t.nColumns)]
        if [c.getRole() for c in crate] != [pyatspi.ROLE_TABLE_CELL] * t.nColumns:
            failures.append("the cells are %r" % [c.getRoleName() for c in crate])
        expected = {TICK: ["not ticked", "not ticked"], LOD1: ["crate_low.slt", ""], TEXTURE: ["crate.tga", "missing.tga (not found)"],
                    FINDINGS: ["no findings", "Texture file not found"]}
        for column, texts in expected.items():
            if cells(table, column) != texts:
                failures.append("the %s cells read %r" % (HEADERS[column], cells(table, column)))

        # The filter's clear button shows once there is text to clear.
        window_filter = node_named(window, "Filter by name", roles)
        window_filter.queryEditableText().setTextContents("cra")
        if not wait_for(lambda: cells(table, PATH) == ["crate.slt"]):
            failures.append("the filter leaves %r" % cells(table, PATH))
        clear = wait_for(lambda: node_named(window, "Clear the filter", roles))
        if clear is None:
            failures.append("no button named 'Clear the filter' beside the filter")
        elif not clear.description:
            failures.append("the filter's clear button says nothing of what it does")
        window_filter.queryEditableText().setTextContents("")
        wait_for(lambda: len(cells(table, PATH)) == 2)

        # Build, as a reader presses it: every row written, said in the cells, the bar and the summary.
        build = node_named(window, "Build", roles)
        action = build.queryAction()
        summary = "2 written, 0 refused, 0 failed, 0 stopped"
        # A reader is told when a line's text changes: the names it hears are those events'.
        told = []

        def heard(event):
            try:
                told.append(event.source.name or "")
            except Exception:
                pass

        pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
        action.doAction([action.getName(i) for i in range(action.nActions)].index("Press"))
        loop = GLib.MainLoop()
        deadline = time.time() + 30

        def enough():
            if summary in told or time.time() > deadline:
                loop.quit()
                return False
            return True

        GLib.timeout_add(100, enough)
        loop.run()
        pyatspi.Registry.deregisterEventListener(heard, "object:property-change:accessible-name")
        if summary not in told:
            failures.append("the reader was not told %r: it heard %r" % (summary, told))
        line = wait_for(lambda: node_named(window, summary, {pyatspi.ROLE_LABEL}), 30)
        if line is None:
            failures.append("no label reads %r after the build: %r" % (summary, label_names(window)))
        elif "written, refused, failed and stopped" not in (line.description or ""):
            failures.append("the summary's description is %r" % line.description)
        if cells(table, STATUS) != ["written", "written"]:
            failures.append("the status cells read %r" % cells(table, STATUS))
        bar = node_named(window, "Build progress", roles).queryValue()
        if (bar.currentValue, bar.maximumValue) != (2, 2):
            failures.append("the progress bar is at %s of %s" % (bar.currentValue, bar.maximumValue))
        if not any(name.startswith("Done in ") for name in label_names(window)):
            failures.append("no label says the build is done: %r" % label_names(window))
        if not os.path.exists(os.path.join(mod, "crate_final.slt")):
            failures.append("crate_final.slt was not written")
    finally:
        stop(proc)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("ok: %d controls of the Objects window, its table and its build as a reader meets them" % len(found))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
