#!/usr/bin/python3
"""Drives the running operator program through the accessibility bus, as a user would: opens the
product catalogue, adds two products through the product card, finds one by the filter bar, edits its
price, deletes it, and checks after each step that the user database holds what the windows show.

Arguments: the application name, the user database and the file holding its password (read with the
sqlcipher shell)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "e2e"))
from atspi_driver import (Database, answer, app, find, press, read_password, showing, type_into,  # noqa: E402
                          wait_for, walk, window)


def field(root, name):
    box = find(root, "text", name)
    return None if box is None else box.queryText().getText(0, -1)


def cells(catalogue):
    table = wait_for("product grid", lambda: next(
        (n for n in walk(catalogue) if n.getRoleName() == "table" and showing(n)), None))
    return [n.name for n in walk(table) if n.getRoleName() == "table cell"]


def footer_count(catalogue, rows):
    # The footer shows the number of rows under "№ PLU".
    return wait_for("footer %d" % rows, lambda: find(catalogue, "label", str(rows)))


def add_product(application, catalogue, db, number, price):
    press(catalogue, "Добавить")
    card = window(application, "Редактор товара")
    wait_for("the next number", lambda: field(card, "Номер PLU:") or None)
    type_into(card, "Номер PLU:", number)
    type_into(card, "Цена за кг.:", price)
    press(card, "Сохранить")
    wait_for("product %s stored" % number,
             lambda: True if db.rows("SELECT COUNT(*) FROM TBL_PLU WHERE PLU_NUM = " + number) == ["1"] else None)
    # Saved, the card goes on editing the new product: nothing is left to ask on leaving.
    press(card, "Вернуться")
    wait_for("card closed", lambda: None if find(application, "dialog", "Редактор товара") else True)


def main():
    name, base, password_file = sys.argv[1:4]
    db = Database(base, read_password(password_file))
    application = wait_for("application " + name, lambda: app(name))
    press(application, "База товаров")
    catalogue = window(application, "База товаров")

    add_product(application, catalogue, db, "4711", "12.34")
    add_product(application, catalogue, db, "5", "1")
    footer_count(catalogue, 2)
    if db.rows("SELECT PLU_NUM, PLU_PRICE FROM TBL_PLU ORDER BY PLU_NUM") != ["5|100", "4711|1234"]:
        sys.exit("e2e: database after adding: %r" % db.rows("SELECT PLU_NUM, PLU_PRICE FROM TBL_PLU"))

    # Found by the filter bar ("№ PLU" is the column filtered first).
    type_into(catalogue, "Параметр:", "47")
    footer_count(catalogue, 1)
    shown = cells(catalogue)
    # The list writes prices with the desktop's decimal separator.
    if "4711" not in shown or not ({"12.34", "12,34"} & set(shown)) or "5" in shown:
        sys.exit("e2e: filtered list shows %r" % shown)

    # Its price edited in the card.
    press(catalogue, "Редактировать")
    card = window(application, "Редактор товара")
    wait_for("product 4711 in the card", lambda: True if field(card, "Номер PLU:") == "4711" else None)
    shown_price = field(card, "Цена за кг.:")
    if shown_price not in ("12.34", "12,34"):
        sys.exit("e2e: card shows price %r" % shown_price)
    type_into(card, "Цена за кг.:", "56,78" if "," in shown_price else "56.78")
    press(card, "Сохранить")
    wait_for("new price stored",
             lambda: True if db.rows("SELECT PLU_PRICE FROM TBL_PLU WHERE PLU_NUM = 4711") == ["5678"] else None)
    press(card, "Вернуться")
    wait_for("card closed", lambda: None if find(application, "dialog", "Редактор товара") else True)
    wait_for("new price in the list",
             lambda: True if {"56.78", "56,78"} & set(cells(catalogue)) else None)

    # Deleted after the question; the other product stays.
    press(catalogue, "Удалить")
    answer(application, "Вы действительно хотите удалить этот товар?", "Да")
    footer_count(catalogue, 0)
    if db.rows("SELECT PLU_NUM FROM TBL_PLU") != ["5"]:
        sys.exit("e2e: database after deleting: %r" % db.rows("SELECT PLU_NUM FROM TBL_PLU"))

    press(catalogue, "Выход")
    wait_for("catalogue closed", lambda: None if find(application, "dialog", "База товаров") else True)
    press(application, "Выход")
    answer(application, "Вы действительно хотите выйти?", "Да", closes=False)  # the program ends
    print("e2e: product added, found by the filter, its price edited, deleted; the database agrees")


if __name__ == "__main__":
    main()
