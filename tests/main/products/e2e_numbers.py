#!/usr/bin/python3
"""Drives the running operator program through the accessibility bus with real key presses, in Russian
on the desktop's locale (Russian or English): what the windows show of numbers, ranges and dates is
read back as it was shown.

- A price of 1000 or more typed into a new product's card with the desktop's decimal separator is
  stored; the product list shows it with that separator and without a group separator, and a stored
  sell-by date of 0 empty; saving the product's card again keeps the price.
- The shelf-life hours refuse 24 once (by one Tab) and go back; the arrow down never makes them empty.
- A certificate code typed in lower case is turned to capitals and still checked on leaving the field
  right after such a letter.
- The calendar of an empty sell-by date opens at today's month.
- The label editor refuses a Y of 95 (0 to 90) whole, and the element keeps its place.

Arguments: the application name, the user database and the file holding its password."""
import datetime
import locale
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "e2e"))
from atspi_driver import (Database, acknowledge, alert, answer, app, box_texts, find, press, read_password,  # noqa: E402
                          showing, wait_for, walk, window)

TAB, RETURN, END, BACKSPACE, DOWN, RIGHT, ESCAPE = 0xFF09, 0xFF0D, 0xFF57, 0xFF08, 0xFF54, 0xFF53, 0xFF1B
CYRILLIC = {"а": 0x6C1, "б": 0x6C2}
RANGE = "Значение вышло из допустимого диапазона от 0 до "
# The price 1234.50 as the desktop writes it.
locale.setlocale(locale.LC_NUMERIC, "")
PRICE = "1234" + locale.localeconv()["decimal_point"] + "50"


def keys(*keysyms):
    for k in keysyms:
        pyatspi.Registry.generateKeyboardEvent(k, None, pyatspi.KEY_SYM)
        time.sleep(0.1)


def type_keys(text):
    keys(*[CYRILLIC.get(c, ord(c)) for c in text])


def control(root, role, name):
    return wait_for("%s %s" % (role, name), lambda: find(root, role, name))


def focus(root, role, name):
    """Puts the keyboard focus on a field: a click on it (which also makes its window the active one
    again after a message box), then the focus asked for."""
    node = control(root, role, name)
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(e.x + min(10, e.width // 2), e.y + e.height // 2, "b1c")
    node.queryComponent().grabFocus()
    wait_for(name + " focused", lambda: True if node.getState().contains(pyatspi.STATE_FOCUSED) else None)
    return node


def text_of(node):
    return node.queryText().getText(0, -1)


def retype(root, role, name, text):
    """Focuses a field, empties it with the keys and types `text` key by key."""
    node = focus(root, role, name)
    keys(END, *[BACKSPACE] * 12)
    type_keys(text)
    return node


def no_second_box(application):
    time.sleep(1.0)
    shown = alert(application)
    if shown is not None:
        sys.exit("e2e: a second box %r" % box_texts(shown))


def cells(root):
    table = wait_for("grid", lambda: next(
        (n for n in walk(root) if n.getRoleName() == "table" and showing(n)), None))
    return [n.name for n in walk(table) if n.getRoleName() == "table cell"]


def card_faults(application, db):
    # A product of 1234.50 added through the card, typed key by key; then its sell-by date stored as 0.
    press(application, "База товаров")
    catalogue = window(application, "База товаров")
    press(catalogue, "Добавить")
    card = window(application, "Редактор товара")
    wait_for("the next number", lambda: text_of(control(card, "text", "Номер PLU:")) or None)
    retype(card, "text", "Цена за кг.:", PRICE)
    press(card, "Сохранить")
    wait_for("product stored", lambda: True if db.rows("SELECT PLU_PRICE FROM TBL_PLU") == ["123450"] else None)
    press(card, "Вернуться")
    wait_for("card closed", lambda: None if find(application, "dialog", "Редактор товара") else True)
    press(catalogue, "Выход")
    wait_for("catalogue closed", lambda: None if find(application, "dialog", "База товаров") else True)
    db.rows("UPDATE TBL_PLU SET DAT_SALE = 0, MAIN_GROUP = 3")

    press(application, "База товаров")
    catalogue = window(application, "База товаров")
    shown = wait_for("the product listed", lambda: (lambda c: c if len(c) > 1 else None)(cells(catalogue)))
    if PRICE not in shown or any("-471" in c for c in shown):
        sys.exit("e2e: the list shows %r" % shown)

    press(catalogue, "Редактировать")
    card = window(application, "Редактор товара")
    price = wait_for("the price in the card", lambda: (lambda t: t or None)(text_of(control(card, "text", "Цена за кг.:"))))
    if price != PRICE:
        sys.exit("e2e: the card shows the price %r" % price)

    # The group changed by the keys and saved: the price read back is the one shown.
    retype(card, "text", "№ основной группы:", "5")
    press(card, "Сохранить")
    wait_for("the group saved", lambda: True if db.rows("SELECT MAIN_GROUP FROM TBL_PLU") == ["5"] else None)
    if db.rows("SELECT PLU_PRICE FROM TBL_PLU") != ["123450"]:
        sys.exit("e2e: the price after saving: %r" % db.rows("SELECT PLU_PRICE FROM TBL_PLU"))

    # 24 hours: kept whole while typed, refused once by one Tab, back to 0; the arrow down stays at 0.
    hours = retype(card, "spin button", "час.", "24")
    wait_for("24 typed", lambda: True if text_of(hours) == "24" else None)
    keys(TAB)
    acknowledge(application, RANGE + "23")
    no_second_box(application)
    wait_for("the hours back at 0", lambda: True if text_of(hours) == "0" else None)
    focus(card, "spin button", "час.")
    keys(DOWN)
    time.sleep(0.3)
    if text_of(hours) != "0":
        sys.exit("e2e: the arrow down from 0 shows %r" % text_of(hours))

    # A certificate code typed in lower case: turned to capitals, checked on leaving.
    sert = retype(card, "text", "Код сертификации:", "аб")
    wait_for("capitals", lambda: True if text_of(sert) == "АБ" else None)
    keys(TAB)
    acknowledge(application, "Неверный Код сертификации.")
    no_second_box(application)
    retype(card, "text", "Код сертификации:", "")

    # The calendar of the empty sell-by date opens at today's month: a day picked in the middle of the
    # calendar that drops below the field is one of this month.
    sale = control(card, "spin button", "Дата реализации:")
    e = sale.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(e.x + e.width - 5, e.y + e.height // 2, "b1c")
    time.sleep(0.8)
    pyatspi.Registry.generateMouseEvent(e.x + 100, e.y + e.height + 110, "b1c")
    today = datetime.date.today()
    picked = wait_for("a day picked", lambda: text_of(sale).strip() or None)
    if picked[3:10] != "%02d.%04d" % (today.month, today.year):
        sys.exit("e2e: the day picked in the calendar of an empty date is %r" % picked)

    # Left without saving what is left changed.
    press(card, "Вернуться")
    box = wait_for("leave question", lambda: alert(application))
    press(box, "Нет")
    wait_for("card closed", lambda: None if find(application, "dialog", "Редактор товара") else True)
    if db.rows("SELECT PLU_PRICE, MAIN_GROUP, UPTIMEHOUR, SERT_CODE FROM TBL_PLU") != ["123450|5|0|"]:
        sys.exit("e2e: the product after the card: %r" % db.rows("SELECT * FROM TBL_PLU"))
    press(catalogue, "Выход")
    wait_for("catalogue closed", lambda: None if find(application, "dialog", "База товаров") else True)


def label_fault(application, db):
    y = ("SELECT D.Y FROM TBL_LABEL_DETAIL D JOIN TBL_LABEL L ON L.LABEL_ID = D.LABEL_ID "
         "WHERE L.NUM = 1 AND D.NUM = 1")
    before = db.rows(y)
    press(application, "Библиотека этикеток")
    library = window(application, "Библиотека этикеток")
    press(library, "Редактор")
    editor = window(application, "Редактор этикетки")
    time.sleep(0.5)
    keys(RIGHT, RIGHT, ord("9"), ord("5"), RETURN)
    acknowledge(application, RANGE + "90.")
    no_second_box(application)
    press(editor, "Записать")
    time.sleep(0.5)
    if db.rows(y) != before:
        sys.exit("e2e: Y after 95 was refused: %r, before %r" % (db.rows(y), before))
    press(editor, "Закрыть")
    wait_for("editor closed", lambda: None if find(application, "dialog", "Редактор этикетки") else True)
    press(library, "Выход")
    wait_for("library closed", lambda: None if find(application, "dialog", "Библиотека этикеток") else True)


def main():
    name, base, password_file = sys.argv[1:4]
    db = Database(base, read_password(password_file))
    application = wait_for("application " + name, lambda: app(name))
    card_faults(application, db)
    label_fault(application, db)
    press(application, "Выход")
    answer(application, "Вы действительно хотите выйти?", "Да", closes=False)  # the program ends
    print("e2e: prices, shelf life, certificate code, calendar and label position read back as shown")


if __name__ == "__main__":
    main()
