"""Shared by the AT-SPI checks: the running program as a screen reader finds it on the bus."""
import os
import subprocess
import time

import pyatspi

CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_SLIDER, pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_TABLE,
}


def start(program, *arguments):
    return subprocess.Popen([program, *arguments], env=os.environ)


def stop(proc):
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()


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


def windows(app):
    return [w for w in (app.getChildAtIndex(i) for i in range(app.childCount)) if w is not None]


def walk(node, found, roles=CONTROL_ROLES):
    """The nodes of those roles shown below node, in tree order; a table's cells are its own."""
    try:
        role = node.getRole()
        states = node.getState()
    except Exception:
        return found
    if role in roles and states.contains(pyatspi.STATE_SHOWING):
        found.append(node)
    if role == pyatspi.ROLE_TABLE:
        return found
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, found, roles)
    return found


def wait_for(condition, seconds=20):
    """condition's value once it is true, or its last value when the time is up."""
    deadline = time.time() + seconds
    while True:
        try:
            value = condition()
        except Exception:
            value = None
        if value or time.time() > deadline:
            return value
        time.sleep(0.2)
