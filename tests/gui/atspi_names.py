"""What a screen reader is told of the running program, through AT-SPI.

Started by atspi-names.sh on a virtual X server with a session bus: starts the real program with
an object open, finds it on the accessibility bus, and checks that every control it shows has a
name, that no two controls of one window share one, and that the names say what the controls are.
"""
import os
import subprocess
import sys
import time

import pyatspi

CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_SLIDER, pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_COMBO_BOX,
}
EXPECTED = [
    "Browse for the LOD 0 source", "LOD 0 source path", "Texture map name", "Browse for the texture map",
    "Add colour key", "Colour key red value", "Colour key green value", "Colour key blue value",
    "Colour key red slider", "Add LOD 1", "Browse for the LOD 1 source", "Save As",
]


def find_application(name, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name.lower() == name:
                return app
        time.sleep(0.2)
    return None


def walk(node, found):
    try:
        role = node.getRole()
        states = node.getState()
    except Exception:
        return
    if role in CONTROL_ROLES and states.contains(pyatspi.STATE_SHOWING):
        found.append((node.name or "", node.getRoleName(), node.description or ""))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, found)


def main():
    program, source = sys.argv[1], sys.argv[2]
    proc = subprocess.Popen([program, source], env=os.environ)
    try:
        app = find_application("meshwright")
        if app is None:
            print("FAIL: meshwright did not appear on the accessibility bus")
            return 1
        failures = []
        # The window fills in as the program opens the object.
        for _ in range(50):
            windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
            found = []
            for window in windows:
                if window is not None:
                    walk(window, found)
            names = [name for name, _, _ in found]
            if all(e in names for e in EXPECTED):
                break
            time.sleep(0.2)
        for expected in EXPECTED:
            if expected not in names:
                failures.append("no control is named %r" % expected)
        seen = set()
        for name, role, description in found:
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
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()


if __name__ == "__main__":
    sys.exit(main())
