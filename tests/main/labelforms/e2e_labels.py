#!/usr/bin/python3
"""Drives the running operator program through the accessibility bus, as a user would: opens the label
library, copies a standard label over the default format, opens the label editor and moves the product
name 5 mm to the right, and checks after each step that the user database, the label preview on the
screen and the scale data files the writer makes from the database agree.

Arguments: the application name, the user database, the reference database, the file holding their
password (read with the sqlcipher shell) and the reader of the data files (e2e_scalefiles)."""
import ctypes
import hashlib
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "e2e"))
from atspi_driver import (Database, answer, app, find, press, read_password, showing, wait_for,  # noqa: E402
                          walk, window)

KEY_DOWN, KEY_RIGHT, KEY_RETURN, KEY_5 = 0xFF54, 0xFF53, 0xFF0D, 0x35


def closed(application, title):
    wait_for(title + " closed", lambda: None if find(application, "dialog", title) else True)


def keys(*keysyms):
    for k in keysyms:
        pyatspi.Registry.generateKeyboardEvent(k, None, pyatspi.KEY_SYM)
        time.sleep(0.1)


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """The dots on the X screen, read with XGetImage: what the operator sees."""

    def __init__(self):
        self.x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("e2e: no X display")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def digest(self, node):
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        image = self.x11.XGetImage(self.display, self.root, e.x, e.y, e.width, e.height, 0xFFFFFFFF, 2)
        if not image:
            sys.exit("e2e: cannot read the screen")
        i = image.contents
        return hashlib.sha1(ctypes.string_at(i.data, i.bytes_per_line * i.height)).hexdigest()


def preview(screen, root, before=None):
    """The digest of the main label picture of the preview in `root`, once it is drawn and settled
    (and differs from `before` when given)."""
    image = wait_for("main label picture", lambda: find(root, "image", "Основная этикетка"))

    def settled():
        first = screen.digest(image)
        time.sleep(0.3)
        second = screen.digest(image)
        return second if first == second and second != before else None
    return wait_for("the preview drawn anew", settled)


def format_file(reader, base, password_file):
    """Format 1 of the format.dat that the writer makes from the database: {slot: values}."""
    with tempfile.TemporaryDirectory() as folder:
        out = subprocess.run([reader, base, password_file, folder], capture_output=True, text=True,
                             check=True).stdout
    slots, current = {}, None
    for line in out.splitlines():
        if line.startswith("format "):
            current = int(line.split()[1])
        elif current == 1:
            v = [int(x) for x in line.split()]
            slots[v[0]] = v[1:]
    return slots


def main():
    name, base, reference, password_file, reader = sys.argv[1:6]
    password = read_password(password_file)
    user, standard = Database(base, password), Database(reference, password)
    screen = Screen()
    application = wait_for("application " + name, lambda: app(name))

    press(application, "Библиотека этикеток")
    library = window(application, "Библиотека этикеток")
    shown = preview(screen, library)  # the default format 1 as it came

    # A standard label copied over format 1: the sixth standard format, chosen with the keys.
    press(library, "Стандартный")
    picker = window(application, "Стандартные этикетки")
    time.sleep(0.5)
    keys(*[KEY_DOWN] * 5)
    press(picker, "Применить")
    answer(application, "Вы действительно хотите скопировать этикетку?", "Да")
    closed(application, "Стандартные этикетки")
    title = standard.rows("SELECT TITLE FROM TBL_LABEL WHERE NUM = 6")
    wait_for("format 1 copied", lambda: True if user.rows(
        "SELECT TITLE, SIZE_ID FROM TBL_LABEL WHERE NUM = 1") == [title[0] + "|5"] else None)
    copied = preview(screen, library, shown)

    # What the writer sends for format 1 is now the standard format's.
    expected = {}
    for row in standard.rows("SELECT N.NUM_SCALE, D.X, D.Y, D.h, D.l, ifnull(D.PARAM, 0), D.STATUS_ID "
                             "FROM TBL_LABEL_DETAIL D JOIN SPR_LABEL_NAME N ON N.NUM = D.NUM "
                             "JOIN TBL_LABEL L ON L.LABEL_ID = D.LABEL_ID WHERE L.NUM = 6"):
        v = [int(x) for x in row.split("|")]
        v[5] &= 0xFF  # the mark's colour rows are written as bytes
        if any(v[1:]):
            expected[v[0]] = v[1:]
    if format_file(reader, base, password_file) != expected:
        sys.exit("e2e: format.dat after the copy differs from the standard format")

    # The product name moved 5 mm to the right in the editor.
    press(library, "Редактор")
    editor = window(application, "Редактор этикетки")
    time.sleep(0.5)
    keys(KEY_RIGHT, KEY_5, KEY_RETURN)
    press(editor, "Записать")
    wait_for("the name moved", lambda: True if user.rows(
        "SELECT D.X FROM TBL_LABEL_DETAIL D JOIN TBL_LABEL L ON L.LABEL_ID = D.LABEL_ID "
        "WHERE L.NUM = 1 AND D.NUM = 1") == ["5"] else None)
    preview(screen, editor)
    press(editor, "Закрыть")
    closed(application, "Редактор этикетки")
    preview(screen, library, copied)  # the library draws the moved name

    expected[4] = [5] + expected[4][1:]
    if format_file(reader, base, password_file) != expected:
        sys.exit("e2e: format.dat after the move: %r" % format_file(reader, base, password_file)[4])

    press(library, "Выход")
    closed(application, "Библиотека этикеток")
    press(application, "Выход")
    def find_alert():
        return next((n for n in walk(application) if n.getRoleName() == "alert"), None)
    alert = wait_for("exit question", find_alert)
    press(alert, "Да")  # the program ends
    print("e2e: standard label copied over format 1, its name moved; preview and format.dat agree")


if __name__ == "__main__":
    main()
