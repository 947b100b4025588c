#!/usr/bin/python3
"""Drives the totals window of the running operator program through the accessibility bus, as a user
would, against the scale simulator on a pseudo-terminal (mapped to a COM number):

- a first read over the chosen port: the rows in the grid and in TMP_LOG, the scale's totals reset;
- the scale gets new totals; a second read answers "Да" to saving the unsaved rows first: the first
  read's rows are in TBL_LOG, the second's in TMP_LOG, the scale reset again;
- a third read answered "Отмена" at that question: nothing changes and the scale is not asked;
- the window closed with "Да" to its closing question: every row of both reads is in TBL_LOG.

  e2e_totals.py prepare <reference database> <password file> <scale folder>
      the setting LOGclear 1 and the scale's first totals (before the program starts)
  e2e_totals.py run <application> <user database> <password file> <scale folder> <scale id> <scale log>
      the scale's id gets SIGHUP when its folder has changed; its log lists what it was asked."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "e2e"))
from atspi_driver import (Database, alert, answer, app, box_texts, find, press, read_password,  # noqa: E402
                          showing, wait_for, walk, window)
from simulated_scale import Scale, summary  # noqa: E402

PORT = "COM7"
TITLE = "Получение итогов"
READ = "Получить итоги через COM порт"
CONFIRM = "продолжить выгрузку итогов?"
SAVE_FIRST = "Внимание! Перед выгрузкой таблица итогов будет очищена!\nСохранить итоги в журнал?"
DONE = "Считывание итогов из весов прошло успешно!"
FIRST = {1: (1500, 3), 2: (250, 1), 9: (9000, 12)}  # PLU: (day weight in grams, day count)
SECOND = {3: (333, 2), 4: (4000, 5)}



def rows_of(totals):
    return ["%d|%d|%d" % (plu, w, c) for plu, (w, c) in sorted(totals.items())]



def shown_plus(dialog):
    """The numbers in the grid's column "№ PLU" (the cells come row by row)."""
    table = wait_for("totals grid", lambda: next(
        (n for n in walk(dialog) if n.getRoleName() == "table" and showing(n)), None))
    nodes = list(walk(table))
    headers = [n.name for n in nodes if n.getRoleName() == "table column header"]
    cells = [n.name for n in nodes if n.getRoleName() == "table cell"]
    column = headers.index("№ PLU")
    return sorted(int(cells[at]) for at in range(column, len(cells), len(headers)))


def choose_port(dialog, port=PORT):
    # An editable list is named by the text it shows: the port list is the one offering "COM1".
    combo = wait_for("port list", lambda: next(
        (n for n in walk(dialog) if n.getRoleName() == "combo box" and find(n, "list item", "COM1")), None))
    edit = wait_for("port field", lambda: next((n for n in walk(combo) if n.getRoleName() == "text"), None))
    edit.queryEditableText().setTextContents(port)
    wait_for("port " + port, lambda: True if edit.queryText().getText(0, -1) == port else None)


def check(what, got, expected):
    if got != expected:
        sys.exit("e2e: %s: %r, expected %r" % (what, got, expected))


def read_totals(application, dialog, db, scale, totals, save_first):
    press(dialog, READ)
    answer(application, CONFIRM, "Да")
    if save_first:
        answer(application, SAVE_FIRST, "Да")
    answer(application, DONE, "ОК")
    check("TMP_LOG", db.rows("SELECT PLU_NUM, DAY_WEIGHT, DAY_COUNT FROM TMP_LOG ORDER BY PLU_NUM"),
          rows_of(totals))
    check("scale title", db.rows("SELECT DISTINCT BALANCE COLLATE BINARY FROM TMP_LOG"), ["Стандартные весы"])
    wait_for("the rows in the grid", lambda: True if shown_plus(dialog) == sorted(totals) else None)
    wait_for("footer %d" % len(totals), lambda: find(dialog, "label", str(len(totals))))


def prepare(reference, password_file, folder):
    Database(reference, read_password(password_file)).rows(
        # The titles' own collation is the program's: the shell compares them as they are stored.
        "UPDATE SYS_SYSTEM SET VALUE = '1' WHERE TITLE COLLATE BINARY = 'LOGclear'")
    with open(os.path.join(folder, "summary.dat"), "wb") as f:
        f.write(summary(FIRST))


def run(name, base, password_file, folder, pid, log):
    db = Database(base, read_password(password_file))
    scale = Scale(folder, pid, log)
    application = wait_for("application " + name, lambda: app(name))
    press(application, TITLE)
    dialog = window(application, TITLE)
    choose_port(dialog)

    read_totals(application, dialog, db, scale, FIRST, save_first=False)
    wait_for("the first reset", lambda: True if scale.lines("reset") == ["reset 0x40"] else None)
    check("TBL_LOG after the first read", db.rows("SELECT COUNT(*) FROM TBL_LOG"), ["0"])

    scale.serve(SECOND)
    read_totals(application, dialog, db, scale, SECOND, save_first=True)
    check("TBL_LOG after the second read",
          db.rows("SELECT PLU_NUM, DAY_WEIGHT, DAY_COUNT FROM TBL_LOG ORDER BY PLU_NUM"), rows_of(FIRST))
    wait_for("the second reset", lambda: True if len(scale.lines("reset")) == 2 else None)

    # Cancelled at the save question: nothing is emptied, nothing read, the scale not asked.
    asked = len(scale.lines("request"))
    press(dialog, READ)
    answer(application, CONFIRM, "Да")
    answer(application, SAVE_FIRST, "Отмена")
    time.sleep(1.0)
    if alert(application):
        sys.exit("e2e: a box after Cancel: %r" % box_texts(alert(application)))
    check("requests after Cancel", len(scale.lines("request")), asked)
    check("TMP_LOG after Cancel", db.rows("SELECT PLU_NUM, DAY_WEIGHT, DAY_COUNT FROM TMP_LOG ORDER BY PLU_NUM"),
          rows_of(SECOND))
    check("TBL_LOG after Cancel", db.rows("SELECT COUNT(*) FROM TBL_LOG"), [str(len(FIRST))])

    # Closing asks about the unsaved rows; Yes keeps them in the log.
    press(dialog, "Выход")
    answer(application, "Сохранить итоги в журнал?", "Да")
    wait_for("totals window closed", lambda: None if find(application, "dialog", TITLE) else True)
    check("TBL_LOG at the end", db.rows("SELECT PLU_NUM, DAY_WEIGHT, DAY_COUNT FROM TBL_LOG ORDER BY PLU_NUM"),
          rows_of({**FIRST, **SECOND}))
    check("TMP_LOG at the end", db.rows("SELECT COUNT(*) FROM TMP_LOG"), ["0"])

    press(application, "Выход")
    answer(application, "Вы действительно хотите выйти?", "Да", closes=False)  # the program ends
    print("e2e: two reads through the totals window, the first saved before the second, a cancelled one, "
          "the rest saved on closing; the log holds every row")


if __name__ == "__main__":
    if sys.argv[1:2] == ["prepare"]:
        prepare(*sys.argv[2:5])
    else:
        run(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], int(sys.argv[6]), sys.argv[7])
