"""Reads Plotwick's texts through the accessibility bus (AT-SPI), as a screen reader does.

    a11y.py PID status        the status bar: its message, then its side text, a line each
    a11y.py PID readout       the readout band's whole text
    a11y.py PID box TITLE     the texts of the box titled TITLE, a line each
    a11y.py PID enabled NAME  status 0 when the push button NAME takes input
    a11y.py PID name ROLE TIP the name of the control of role ROLE (as AT-SPI names roles:
                              "push button", "label") whose tooltip is TIP
    a11y.py PID where ROLE NAME  the middle of the control of role ROLE named NAME (or whose
                              tooltip is NAME), "X Y" on the screen
    a11y.py PID tree          every object with its role, name and states, for a failure
    a11y.py serve             the same requests, one a line on standard input, the words
                              separated by tabs; each answer's lines start with "|" and end
                              with a line "=STATUS"

Serving saves the start of a Python with its bindings (a second or more on a busy machine) on
every question. The program is found by its process id among the bus's applications; a
program not (yet) on the bus, or a box not (yet) shown, is status 1 with nothing printed, so
that the caller can wait for it. The controls have no names of their own on the bus, so each is found
by its role and by what stands beside it: the readout is the label before the zoom button,
known by its tooltip.
"""

import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# The zoom button's tooltip, which names it on the bus (its own text follows the zoom).
ZOOM_BUTTON_TIP = "表示倍率、ピッチと最小幅"


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except gi.repository.GLib.Error:
            continue
    return None


def children(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def role(node):
    return node.get_role()


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def main_window(app):
    """The window holding the status bar: the main form, whatever else is open."""
    for window in children(app):
        if any(role(n) == Atspi.Role.STATUS_BAR for n in descendants(window)):
            return window
    return None


def status(app):
    window = main_window(app)
    if window is None:
        return None
    bar = next(n for n in descendants(window) if role(n) == Atspi.Role.STATUS_BAR)
    labels = [n for n in children(bar) if role(n) == Atspi.Role.LABEL]
    # The message first; the side text only while it is shown.
    lines = [labels[0].get_name() if labels else ""]
    lines.append(labels[1].get_name() if len(labels) > 1 and showing(labels[1]) else "")
    return lines


def readout(app):
    window = main_window(app)
    if window is None:
        return None
    for node in descendants(window):
        siblings = list(children(node))
        for before, after in zip(siblings, siblings[1:]):
            if role(after) == Atspi.Role.PUSH_BUTTON and after.get_description() == ZOOM_BUTTON_TIP:
                return [before.get_name()] if role(before) == Atspi.Role.LABEL else None
    return None


def box(app, title):
    for window in children(app):
        if window.get_name() == title and role(window) in (Atspi.Role.ALERT, Atspi.Role.DIALOG):
            if not showing(window):
                continue
            return [
                n.get_name()
                for n in descendants(window)
                if role(n) == Atspi.Role.LABEL and n.get_name()
            ]
    return None


def enabled(app, name):
    window = main_window(app)
    if window is None:
        return False
    for node in descendants(window):
        if role(node) == Atspi.Role.PUSH_BUTTON and node.get_name() == name:
            states = node.get_state_set()
            return states.contains(Atspi.StateType.ENABLED) and states.contains(
                Atspi.StateType.SHOWING
            )
    return False


def control(app, role_name, test):
    window = main_window(app)
    if window is None:
        return None
    for node in descendants(window):
        if node.get_role_name() == role_name and test(node):
            return node
    return None


def name(app, role_name, tip):
    node = control(app, role_name, lambda n: n.get_description() == tip)
    return None if node is None else [node.get_name()]


def where(app, role_name, wanted):
    node = control(app, role_name, lambda n: wanted in (n.get_name(), n.get_description()))
    if node is None:
        return None
    box = node.get_extents(Atspi.CoordType.SCREEN)
    return [f"{box.x + box.width // 2} {box.y + box.height // 2}"]


def tree(node, depth=0):
    states = node.get_state_set().get_states()
    marks = ",".join(Atspi.StateType(s).value_nick for s in states)
    yield f"{'  ' * depth}{node.get_role_name()} {node.get_name()!r} [{marks}]"
    for child in children(node):
        yield from tree(child, depth + 1)


def answer(pid, command, args):
    """The lines of the answer, and its status."""
    app = application(pid)
    if app is None:
        return [], 1
    # Read afresh: a name cached from an earlier question may have changed since.
    app.clear_cache()
    if command == "enabled":
        return [], 0 if enabled(app, args[0]) else 1
    if command == "tree":
        lines = list(tree(app))
    elif command == "status":
        lines = status(app)
    elif command == "readout":
        lines = readout(app)
    elif command == "box":
        lines = box(app, args[0])
    elif command == "name":
        lines = name(app, args[0], args[1])
    elif command == "where":
        lines = where(app, args[0], args[1])
    else:
        return [f"no command {command}"], 2
    return ([], 1) if lines is None else (lines, 0)


def guarded_answer(pid, command, args):
    try:
        return answer(pid, command, args)
    except (gi.repository.GLib.Error, StopIteration):
        # An object that went while it was read (a box closing): not there.
        return [], 1


def serve():
    for request in sys.stdin:
        words = request.rstrip("\n").split("\t")
        lines, status = guarded_answer(int(words[0]), words[1], words[2:])
        for line in lines:
            sys.stdout.write("|" + line + "\n")
        sys.stdout.write(f"={status}\n")
        sys.stdout.flush()


def main(argv):
    if argv[1:] == ["serve"]:
        serve()
        return 0
    lines, status = guarded_answer(int(argv[1]), argv[2], argv[3:])
    if lines:
        print("\n".join(lines))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
