"""What a screen reader is told of the running program, through AT-SPI.

Started by atspi-names.sh on a virtual X server with a session bus: starts the real program with
an object open, finds it on the accessibility bus, and checks that every control it shows has a
name, that no two controls of one window share one, and that the names say what the controls are.
"""
import sys
import time

from atspi_tree import find_application, start, stop, walk, windows

EXPECTED = [
    "Browse for the LOD 0 source", "LOD 0 source path", "Texture map name", "Browse for the texture map",
    "Add colour key", "Colour key red value", "Colour key green value", "Colour key blue value",
    "Colour key red slider", "Add LOD 1", "Browse for the LOD 1 source", "Save As",
]


def main():
    program, source = sys.argv[1], sys.argv[2]
    proc = start(program, source)
    try:
        app = find_application("meshwright")
        if app is None:
            print("FAIL: meshwright did not appear on the accessibility bus")
            return 1
        failures = []
        # The window fills in as the program opens the object.
        for _ in range(50):
            found = []
            for window in windows(app):
                walk(window, found)
            names = [node.name or "" for node in found]
            if all(e in names for e in EXPECTED):
                break
            time.sleep(0.2)
        for expected in EXPECTED:
            if expected not in names:
                failures.append("no control is named %r" % expected)
        seen = set()
        for node in found:
            name, role, description = node.name or "", node.getRoleName(), node.description or ""
            if not name.strip():
                failures.append("a %s without a name" % role)
            elif name in seen:
                failures.append("two controls named %r" % name)
            seen.add(name)
            if name == "Colour key red value" and "0 to 255" not in description:
                failures.append("the red value's description is %r" % description)
        for failure in failures:
            print("FAIL:", failure)
        if not failures:
            print("ok: %d controls, each with a name of its own" % len(found))
        return 1 if failures else 0
    finally:
        stop(proc)


if __name__ == "__main__":
    sys.exit(main())
