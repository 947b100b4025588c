#!/usr/bin/python3
"""Drives the exchange dialog of the running operator program (working mode 3000) through the
accessibility bus, as a user would, against two simulated LAN scales (TCP and UDP on one port, at two
loopback addresses):

- two products added through the catalogue;
- the dialog polls both scales as it opens: they answer and can be ticked;
- both ticked and loaded: each scale holds the six data files the program wrote, both get a load date;
- both ticked and their totals read: the grid and TMP_LOG hold the rows of both, each under its scale's
  title; "Записать в журнал" moves them into TBL_LOG;
- two further reads with new totals, the second answering "Да" to saving the unsaved rows first, and
  the window closed with "Да" to its closing question: TBL_LOG holds every row of every read;
- all along, the dialog keeps the size and place it opened with, the scale list's dates show whole
  (measured with the text ruler), and a screen reader reads each tick with its state.

  e2e_upload.py prepare <reference database> <user database> <password file> <port> <scale folder>...
      the LAN port setting, the scales in TBL_CONF and each scale's first totals
  e2e_upload.py run <application> <user database> <password file> <files folder> <text ruler>
                  <scale folder>:<id>:<log>...
      each scale's id gets SIGHUP when its folder has changed; its log lists what it was asked"""
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "products"))
from atspi_driver import (Database, TextRuler, answer, app, extents, find, press, read_password,  # noqa: E402
                          showing, wait_for, walk, window)
from simulated_scale import Scale, summary  # noqa: E402
from e2e_products import add_product  # noqa: E402

TITLE = "Получение итогов / Загрузка весов"
OPEN = "Получение итогов Загрузка весов"
OLD = "2020-01-01 00:00:00"
ADDRESSES = ["127.0.0.2", "127.0.0.3"]
TITLES = ["Весы у входа", "Весы в зале"]
SIX = ["products.dat", "format.dat", "text.dat", "keyboard.dat", "barcode.dat", "logo.dat"]
# Per read, per scale: PLU -> (day weight in grams, day count).
READS = [
    [{1: (1500, 3), 2: (250, 1)}, {9: (9000, 12)}],
    [{3: (333, 2)}, {4: (4000, 5), 5: (50, 1)}],
    [{6: (600, 6)}, {7: (700, 7)}],
]



def rows_of(*reads):
    """'title|PLU|weight|count' of the given reads, as the log tables hold them, sorted by PLU."""
    rows = []
    for read in reads:
        for title, totals in zip(TITLES, read):
            rows += [(plu, "%s|%d|%d|%d" % (title, plu, w, c)) for plu, (w, c) in totals.items()]
    return [row for _, row in sorted(rows)]


LOG_SQL = "SELECT BALANCE, PLU_NUM, DAY_WEIGHT, DAY_COUNT FROM %s ORDER BY PLU_NUM"
CELL_MARGINS = 2 * 3  # a cell's text margin each side (the style's focus frame margin and a dot)



def check(what, got, expected):
    if got != expected:
        sys.exit("e2e: %s: %r, expected %r" % (what, got, expected))


def table_with(dialog, header):
    """The showing grid that has a column named `header`: its headers and its cells row by row."""
    def found():
        for node in walk(dialog):
            if node.getRoleName() == "table" and showing(node):
                nodes = list(walk(node))
                headers = [n.name for n in nodes if n.getRoleName() == "table column header"]
                if header in headers:
                    return headers, [n for n in nodes if n.getRoleName() == "table cell"]
        return None
    return wait_for("grid with " + header, found)


def ticks(dialog):
    headers, cells = table_with(dialog, "Выбрано")
    return cells[headers.index("Выбрано")::len(headers)]


def tick_all(dialog):
    """Clicks the check box of every scale row, as the operator does with the mouse; a screen reader
    reads each tick with its state."""
    boxes = ticks(dialog)
    check("scale rows", len(boxes), len(TITLES))
    for at, box in enumerate(boxes):
        if box.getState().contains(pyatspi.STATE_CHECKED):
            continue
        check("an empty tick's name", box.name, "Выбрано: не отмечено")
        e = box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # The check box sits at the left of its cell.
        pyatspi.Registry.generateMouseEvent(e.x + 10, e.y + e.height // 2, "b1c")
        wait_for("the tick", lambda: True if box.getState().contains(pyatspi.STATE_CHECKED) else None)
        wait_for("the tick's name", lambda: True if ticks(dialog)[at].name == "Выбрано: отмечено" else None)


def dates_whole(dialog, ruler):
    """The scale list's dates of the last load and read, each whole in its cell."""
    headers, cells = table_with(dialog, "Загрузка")
    for header in ("Загрузка", "Выгрузка"):
        for cell in cells[headers.index(header)::len(headers)]:
            needed, width = ruler.width(cell.name) + CELL_MARGINS, extents(cell)[2]
            if not cell.name or needed > width + 1:
                sys.exit("e2e: %s %r is cut: needs %d px, has %d" % (header, cell.name, needed, width))
            print("e2e: %s %r whole: needs %d px, has %d" % (header, cell.name, needed, width), file=sys.stderr)


def same_place(dialog, opened):
    check("the dialog's place and size", extents(dialog), opened)


def shown_plus(dialog):
    headers, cells = table_with(dialog, "№ PLU")
    column = headers.index("№ PLU")
    return sorted(int(c.name) for c in cells[column::len(headers)])


def read_totals(application, dialog, db, reads, save_first):
    tick_all(dialog)
    press(dialog, "Считать итоги")
    answer(application, "продолжить выгрузку итогов?", "Да")
    if save_first:
        answer(application, "Внимание! Перед выгрузкой таблица итогов будет очищена!\nСохранить итоги в журнал?",
               "Да")
    answer(application, "Считывание итогов прошло успешно!", "ОК")
    expected = rows_of(reads[-1])
    check("TMP_LOG", db.rows(LOG_SQL % "TMP_LOG"), expected)
    plus = sorted(int(row.split("|")[1]) for row in expected)
    wait_for("the rows in the grid", lambda: True if shown_plus(dialog) == plus else None)
    check("ticks after the read", db.rows("SELECT SUM(LOAD) FROM TBL_CONF"), ["0"])


def prepare(reference, base, password_file, port, *folders):
    password = read_password(password_file)
    # The titles' own collation is the program's: the shell compares them as they are stored.
    Database(reference, password).rows(
        "UPDATE SYS_SYSTEM SET VALUE = '%d' WHERE TITLE COLLATE BINARY = 'LANudp';\n"
        "UPDATE SYS_SYSTEM SET VALUE = '1' WHERE TITLE COLLATE BINARY = 'LOGclear'" % int(port))
    Database(base, password).rows("DELETE FROM TBL_CONF;\n" + ";\n".join(
        "INSERT INTO TBL_CONF (TYPE_ID, KEY_NUM, TITLE, ADDR, LOAD, STATUS, LAST_LOAD_DATE, LAST_TOTAL_DATE) "
        "VALUES (2, %d, '%s', '%s', 0, 0, '%s', '%s')" % (k + 1, title, address, OLD, OLD)
        for k, (title, address) in enumerate(zip(TITLES, ADDRESSES))))
    for folder, totals in zip(folders, READS[0]):
        with open(os.path.join(folder, "summary.dat"), "wb") as f:
            f.write(summary(totals))


def run(name, base, password_file, files, ruler_path, *scale_args):
    db = Database(base, read_password(password_file))
    ruler = TextRuler(ruler_path, "MS Sans Serif", 11)
    scales = [Scale(*arg.split(":")) for arg in scale_args]
    application = wait_for("application " + name, lambda: app(name))
    # Two products, through the catalogue as the operator adds them.
    press(application, "База товаров")
    catalogue = window(application, "База товаров")
    add_product(application, catalogue, db, "1", "12.34")
    add_product(application, catalogue, db, "2", "5")
    press(catalogue, "Выход")
    wait_for("catalogue closed", lambda: None if find(application, "dialog", "База товаров") else True)

    press(application, OPEN)
    dialog = window(application, TITLE)

    # The poll as the window opens: both scales answer.
    wait_for("both scales answering", lambda: True if db.rows(
        "SELECT STATUS FROM TBL_CONF ORDER BY CONF_ID") == ["1", "1"] else None)
    opened = extents(dialog)

    # Loading both.
    tick_all(dialog)
    press(dialog, "Загрузить весы")
    answer(application, "Вы уверены, что хотите загрузить базу в весы?", "Да")
    answer(application, "Загрузка весов прошла успешно!", "ОК")
    for at, (scale, title) in enumerate(zip(scales, TITLES)):
        # Every file went to this scale block by block (a file's blocks are requests 0x82 of its type).
        sent = {int(line.split()[3]) for line in scale.lines("request 0x82")}
        check("file types sent to " + title, sent, {1, 2, 3, 4, 5, 6})
        for file in SIX:
            if not os.path.exists(os.path.join(scale.folder, file)):
                sys.exit("e2e: %s did not get %s (%r)" % (title, file, scale.lines("request")))
            # The keyboard file left in the files folder is the last scale's layout.
            if file != "keyboard.dat" or at == len(scales) - 1:
                with open(os.path.join(files, file), "rb") as a, open(os.path.join(scale.folder, file), "rb") as b:
                    check("%s of %s" % (file, title), b.read() == a.read(), True)
    check("load dates", db.rows("SELECT TITLE, LAST_LOAD_DATE <> '%s' FROM TBL_CONF ORDER BY CONF_ID" % OLD),
          ["%s|1" % t for t in TITLES])
    check("ticks after the load", db.rows("SELECT SUM(LOAD) FROM TBL_CONF"), ["0"])
    dates_whole(dialog, ruler)

    # The first read, then saved by the button.
    read_totals(application, dialog, db, READS[:1], save_first=False)
    same_place(dialog, opened)
    dates_whole(dialog, ruler)
    check("total dates", db.rows("SELECT LAST_TOTAL_DATE <> '%s' FROM TBL_CONF ORDER BY CONF_ID" % OLD),
          ["1", "1"])
    for scale in scales:
        wait_for("the scale's reset", lambda: True if scale.lines("reset") == ["reset 0x40"] else None)
    press(dialog, "Записать в журнал")
    answer(application, "Вы уверены?", "Да")
    answer(application, "Данные записаны в журнал.", "ОК")
    check("TBL_LOG after saving", db.rows(LOG_SQL % "TBL_LOG"), rows_of(READS[0]))
    check("TMP_LOG after saving", db.rows("SELECT COUNT(*) FROM TMP_LOG"), ["0"])

    # Two more reads: the second one asks about the unsaved rows of the first and keeps them.
    for scale, totals in zip(scales, READS[1]):
        scale.serve(totals)
    read_totals(application, dialog, db, READS[:2], save_first=False)
    for scale, totals in zip(scales, READS[2]):
        scale.serve(totals)
    read_totals(application, dialog, db, READS[:3], save_first=True)
    check("TBL_LOG after the save question", db.rows(LOG_SQL % "TBL_LOG"), rows_of(READS[0], READS[1]))
    same_place(dialog, opened)
    ruler.close()

    # Closing asks about the unsaved rows; Yes keeps them too.
    press(dialog, "Выход")
    answer(application, "Сохранить итоги в журнал?", "Да")
    wait_for("exchange dialog closed", lambda: None if find(application, "dialog", TITLE) else True)
    check("TBL_LOG at the end", db.rows(LOG_SQL % "TBL_LOG"), rows_of(*READS))
    check("TMP_LOG at the end", db.rows("SELECT COUNT(*) FROM TMP_LOG"), ["0"])

    press(application, "Выход")
    answer(application, "Вы действительно хотите выйти?", "Да", closes=False)  # the program ends
    print("e2e: two scales polled, ticked and loaded with the six files; three totals reads of both, "
          "saved by the button, by the save question and on closing; the log holds every row")


if __name__ == "__main__":
    started = time.monotonic()
    if sys.argv[1:2] == ["prepare"]:
        prepare(*sys.argv[2:])
    else:
        run(*sys.argv[2:])
        print("e2e: %.1f s" % (time.monotonic() - started))
