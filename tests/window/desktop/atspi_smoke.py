"""Starts the window with two folders, finds it on the accessibility bus, presses Analyze there and
reads the captions back; prints the plain closing line and exits non-zero on any failure."""
import subprocess
import sys
import time

import pyatspi

program, source, destination = sys.argv[1:4]


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for index in range(node.childCount):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        try:
            if application is not None and application.get_process_id() == pid:
                return application
        except Exception:
            continue
    return None


def wait_for(what, seconds=30.0):
    # A wait for the program to get somewhere, not a timed check: it ends as soon as it holds.
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = what()
        if found:
            return found
        time.sleep(0.1)
    return None


def named(application, role, name):
    for node in walk(application):
        try:
            if node.getRole() == role and node.name == name:
                return node
        except Exception:
            continue
    return None


def label_starting(application, prefix):
    for node in walk(application):
        try:
            if node.getRole() == pyatspi.ROLE_LABEL and node.name.startswith(prefix):
                return node.name
        except Exception:
            continue
    return None


# The controls a person meets; their names must tell them apart. Menu entries are named within
# their menu, labels and panels are no controls.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_PROGRESS_BAR, pyatspi.ROLE_RADIO_BUTTON,
}


def name_faults(application):
    seen = {}
    faults = []
    for node in walk(application):
        try:
            role = node.getRole()
            name = node.name
            parent_role = node.parent.getRole() if node.parent is not None else None
        except Exception:
            continue
        # The edit field of a combo box is the box itself to a person.
        if role not in CONTROL_ROLES or parent_role == pyatspi.ROLE_COMBO_BOX:
            continue
        if parent_role in (pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST):
            continue
        if name and sum(character.isalpha() for character in name) < 2:
            faults.append(f"a {node.getRoleName()} is named {name!r}")
        if name and name in seen:
            faults.append(f"a {seen[name]} and a {node.getRoleName()} share the name {name!r}")
        seen.setdefault(name, node.getRoleName())
    return faults


failures = []
window = subprocess.Popen([program, source, destination])
try:
    application = wait_for(lambda: find_application(window.pid) or window.poll() is not None)
    if application is True:
        # It could not open the display (seen once under a heavily loaded machine): the caller
        # starts a fresh display and tries once more.
        print(f"the window ended before reaching the accessibility bus (status {window.returncode})")
        sys.exit(75)
    if application is None:
        failures.append("the window never reached the accessibility bus")
    else:
        analyze = wait_for(lambda: named(application, pyatspi.ROLE_PUSH_BUTTON, "Analyze"))
        if analyze is None:
            failures.append('no push button named "Analyze"')
        else:
            # The folder fields inside the boxes carry the names (over this bus a combo box is
            # announced by its current text).
            for name in ("Source folder", "Destination folder"):
                if named(application, pyatspi.ROLE_TEXT, name) is None:
                    failures.append(f'no text field named "{name}"')
            failures.extend(name_faults(application))
            analyze.queryAction().doAction(0)
            source_caption = wait_for(lambda: label_starting(application, "Source folder: "))
            destination_caption = wait_for(lambda: label_starting(application, "Destination folder: "))
            print("read back:", source_caption, "|", destination_caption)
            if source_caption != "Source folder: 2 item(s)":
                failures.append(f"source caption {source_caption!r}")
            if destination_caption != "Destination folder: 1 item(s)":
                failures.append(f"destination caption {destination_caption!r}")
finally:
    window.terminate()
    try:
        window.wait(timeout=30)
    except subprocess.TimeoutExpired:
        window.kill()

for failure in failures:
    print("FAILED:", failure)
print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
sys.exit(1 if failures else 0)
