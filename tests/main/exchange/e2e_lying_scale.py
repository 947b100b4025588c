#!/usr/bin/python3
"""Drives the totals window of the running operator program through the accessibility bus against
three scales of the simulator that misbehave, each on its own pseudo-terminal (COM7, COM8, COM9):

- COM7 states a totals file of 65,534 blocks (64 MB, more than any scale holds): the read fails at
  once, nothing is taken in, the scale is not reset and is asked for a few blocks only;
- COM8 answers block 2 of 3 one record short: the read fails, nothing is taken in, no reset;
- COM9 answers each block 400 ms late: while it reads, "Выход" is disabled and "Прервать" is offered;
  pressing it ends the read as failed, nothing is taken in, no reset, and the window is free again.

  e2e_lying_scale.py prepare <reference database> <password file> <scale folder>...
      the setting LOGclear 1 and each scale's totals file (before the program starts)
  e2e_lying_scale.py run <application> <user database> <password file> <log>:<log>:<log>"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "e2e"))
from atspi_driver import (Database, alert, answer, app, box_texts, find, press, read_password,  # noqa: E402
                          showing, wait_for, walk, window)
from e2e_totals import CONFIRM, TITLE, check, choose_port  # noqa: E402
from simulated_scale import summary  # noqa: E402

FAILED = "Считывание итогов из весов прошло с ошибками!"
STOP = "Прервать"
# 109 products: three blocks, the last one short; 256 products: the pattern of the stated files.
TOTALS = {"COM7": 256, "COM8": 109, "COM9": 256}


def lines(log, prefix):
    with open(log, encoding="utf-8") as f:
        return [line.strip() for line in f if line.startswith(prefix)]


def block_requests(log):
    return len([line for line in lines(log, "request 0x85")])


def acknowledge_all(application, last):
    """Presses the one button of every box until the one holding `last` has closed; their texts in
    order. A box may follow the one pressed at once, so each wait is for that box to go."""
    seen = []
    while True:
        box = wait_for("box", lambda: alert(application), timeout=60)
        texts = box_texts(box)
        print("e2e: box %r -> its button" % texts, file=sys.stderr)
        seen.append(texts)
        buttons = [n for n in walk(box) if n.getRoleName() == "push button" and showing(n)]
        if len(buttons) != 1:
            sys.exit("e2e: box buttons %r" % [b.name for b in buttons])
        buttons[0].queryAction().doAction(0)
        wait_for("box closed", lambda: None if showing(box) else True)
        if any(last in t for t in texts):
            return seen


def read_from(application, dialog, port):
    # Choosing the port makes the read button read from it.
    choose_port(dialog, port)
    press(dialog, "Получить итоги через COM порт")
    answer(application, CONFIRM, "Да")


def nothing_taken(db, log, what):
    check(what + ": TMP_LOG", db.rows("SELECT COUNT(*) FROM TMP_LOG"), ["0"])
    check(what + ": resets of the scale", lines(log, "reset"), [])


def find_outside_tables(root, role, name):
    """find() that does not descend into tables: the totals read fills a grid of thousands of cells
    on the bus, and a walk through them takes longer than the slow read itself."""
    stack = [root]
    while stack:
        node = stack.pop()
        if node.getRoleName() == role and node.name == name and showing(node):
            return node
        if node.getRoleName() not in ("table", "tree table"):
            stack.extend(c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None)
    return None


def enabled(node):
    import pyatspi
    return node.getState().contains(pyatspi.STATE_ENABLED)


def prepare(reference, password_file, *folders):
    Database(reference, read_password(password_file)).rows(
        "UPDATE SYS_SYSTEM SET VALUE = '1' WHERE TITLE COLLATE BINARY = 'LOGclear'")
    for folder, port in zip(folders, ("COM7", "COM8", "COM9")):
        with open(os.path.join(folder, "summary.dat"), "wb") as f:
            f.write(summary({plu: (10 * plu, 1) for plu in range(1, TOTALS[port] + 1)}))


def run(name, base, password_file, logs):
    huge, short, slow = logs.split(":")
    db = Database(base, read_password(password_file))
    application = wait_for("application " + name, lambda: app(name))
    press(application, TITLE)
    dialog = window(application, TITLE)

    read_from(application, dialog, "COM7")
    boxes = acknowledge_all(application, FAILED)
    print("e2e: 65,534 blocks stated: %r" % boxes, file=sys.stderr)
    nothing_taken(db, huge, "a file larger than any scale holds")
    if block_requests(huge) > 5:
        sys.exit("e2e: the scale stating 65,534 blocks was asked for %d of them" % block_requests(huge))

    read_from(application, dialog, "COM8")
    boxes = acknowledge_all(application, FAILED)
    print("e2e: a short middle block: %r" % boxes, file=sys.stderr)
    nothing_taken(db, short, "a short middle block")

    read_from(application, dialog, "COM9")
    wait_for("a few slow blocks", lambda: True if block_requests(slow) >= 3 else None)
    stop = wait_for("button " + STOP, lambda: find_outside_tables(application, "push button", STOP))
    exit_button = find_outside_tables(dialog, "push button", "Выход")
    if exit_button is None or enabled(exit_button) or not enabled(stop):
        sys.exit("e2e: while the slow scale reads, Выход must be disabled and %s enabled" % STOP)
    pressed = block_requests(slow)
    stop.queryAction().doAction(0)
    boxes = acknowledge_all(application, FAILED)
    print("e2e: stopped after %d blocks: %r" % (block_requests(slow), boxes), file=sys.stderr)
    if block_requests(slow) > pressed + 1:
        sys.exit("e2e: %d blocks asked after the stop" % (block_requests(slow) - pressed))
    time.sleep(1.0)
    asked = block_requests(slow)
    time.sleep(1.0)
    check("blocks asked after the stop", block_requests(slow), asked)
    nothing_taken(db, slow, "a stopped slow read")
    wait_for("Выход enabled again",
             lambda: True if enabled(find_outside_tables(dialog, "push button", "Выход")) else None)

    press(dialog, "Выход")
    wait_for("totals window closed", lambda: None if find(application, "dialog", TITLE) else True)
    press(application, "Выход")
    answer(application, "Вы действительно хотите выйти?", "Да", closes=False)  # the program ends
    print("e2e: a lying, a broken and a slow scale: each read failed or stopped, nothing taken in, "
          "no scale reset")


if __name__ == "__main__":
    if sys.argv[1:2] == ["prepare"]:
        prepare(*sys.argv[2:])
    else:
        run(*sys.argv[2:6])
