#!/usr/bin/python3
"""Opens every window of the running operator program through the accessibility bus, as a user would,
and checks each as it is shown (atspi_driver.window_faults): the frame within the screen, every column
header's caption whole in its section, no backslash in a shown text and, in English, no Cyrillic one;
the log window again with its date filter applied, whose bar joins the dates by the language's word.

The windows are reached from the main window's buttons (those of the full mode's page, then those of
the standard mode's and the reference data editor's pages, brought by the hidden mode button) and
from the buttons of the windows these open, as listed in WINDOWS_*; each window is checked on each of
its tab pages and closed before the next is opened. A message box that comes instead of or before a
window is checked too, then answered the safe way. A program folder without a language yet shows the
language window first (in both languages at once, before one is chosen): it is checked and confirmed.

Arguments: the application name, the language (RUS or ENG), the screen size (1024x768) and the text
ruler (tests/e2e_textwidth). The faults found are listed on stdout; the exit status is 1 when there
are any."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "e2e"))
from atspi_driver import (TextRuler, app, box_texts, click, find, shown_parts, tab_walk, top_windows,  # noqa: E402
                          type_into, wait_for, walk, window_faults)
import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

# A window: the button that opens it, the windows it opens in turn and maybe one more step before it
# is closed (Run.STEPS). A button: its caption in Russian and in English, which of the shown buttons
# of that caption (in the window's order) it is, and the tab page it stands on (else it is looked for
# on each page in turn).
WINDOWS_FULL = [
    (("Библиотека этикеток", "Label library"), [
        (("Редактор", "Editor"), [
            (("Текст", "Text"), []),  # the text of an element
            (("Редактор", "Editor", 0, ("Штрихкоды", "Bar codes")), [(("Стандартный", "Standard"), [])]),
            (("Редактор", "Editor", 0, ("Логотипы", "Logos")), []),  # logo (it offers no standard logos)
        ]),
        (("Стандартный", "Standard"), []),
    ]),
    (("База товаров", "Products"), [
        # The product card and its message lines; the product is saved, as a keyboard's key card opens
        # only on a catalogue that has products.
        (("Добавить", "Add"), [(("Наименование: ...", "Name: ...", 0), [])], "cross and save product"),
        (("Импорт", "Import"), [(("Настройки", "Settings"), [])]),
        (("Увеличить", "Enlarge", 0), []),  # the enlarged preview
    ]),
    (("Программирование клавиатуры", "Keyboard programming"), [
        (("Редактор", "Editor"), [(("Изменить", "Change"), [])]),  # a layout and one key's card
    ]),
    (("Конфигурация комплекса", "System configuration"), []),
    (("Получение итогов Загрузка весов", "Totals and loading of scales"), [
        (("Открыть журнал", "Open the log"), [], "filter log"),
    ]),
    (("Настройки", "Settings"), []),
]
WINDOWS_STANDARD = [
    (("Формирование этикетки", "Label setup"), [
        (("Выбрать", "Choose", 0), []),  # the standard labels
        (("Выбрать", "Choose", 1), []),  # the standard bar codes
        (("Реклама 1", "Advertisement 1"), []),  # an advertisement line
    ]),
    (("Программирование клавиатуры", "Keyboard programming"), [(("Изменить", "Change"), [])]),
    (("Загрузка весов", "Load the scale"), []),
    (("Получение итогов", "Get the totals"), [(("Открыть журнал", "Open the log"), [])]),
]
# The reference data editor's page: its settings offer the translation window (their system windows
# open only on an attached reference database).
WINDOWS_REFERENCE = [
    (("Настройки", "Settings"), [(("Перевод", "Translation"), [])]),
]
LANGUAGE_WINDOW = "Language - Язык"
# The wizard's way on: its next button, on the last page its finish button.
WIZARD = ("Мастер", "Wizard")
WIZARD_ONWARD = {"RUS": ["Следующий >", "Завершить"], "ENG": ["Next >", "Finish"]}
# The buttons that close a window, tried in this order; a window without one gets Escape.
CLOSERS = {"RUS": ["Выход", "Закрыть", "Вернуться", "Отмена", "Отменить"],
           "ENG": ["Exit", "Close", "Back", "Cancel"]}
# The safe answer to a message box: the first of these it offers.
SAFE_ANSWERS = {"RUS": ["Нет", "Отмена", "ОК", "OK"], "ENG": ["No", "Cancel", "OK"]}


class Run:
    def __init__(self, application, language, screen, ruler):
        self.application, self.language, self.screen, self.ruler = application, language, screen, ruler
        self.english = language == "ENG"
        self.faults, self.opened, self.missed = [], [], []

    def caption(self, button):
        return button[0] if self.language == "RUS" else button[1]

    def buttons(self, root, text):
        return [n for n in shown_parts(root) if n.getRoleName() == "push button" and n.name == text]

    def check(self, window, path):
        """Checks the window on each of its tab pages, and brings its first page back."""
        self.opened.append(path)
        print("e2e: %s" % path, file=sys.stderr)
        self.faults.extend(window_faults(window, self.screen, self.english, self.ruler))
        tabs = self.tabs(window)
        for tab in tabs[1:] + tabs[:1]:
            tab.queryAction().doAction(0)
            time.sleep(0.2)
            if tab != tabs[0]:
                self.faults.extend(f for f in window_faults(window, self.screen, self.english, self.ruler)
                                   if f not in self.faults)

    def tabs(self, window):
        return [n for n in shown_parts(window) if n.getRoleName() == "page tab"]

    def button(self, window, text, index, tab=None):
        """The button, on its tab page or on whichever page of the window it stands."""
        def shown():
            found = self.buttons(window, text)
            return found[index] if len(found) > index else None
        if tab is not None:
            page = next((t for t in self.tabs(window) if t.name == tab), None)
            if page is None:
                return None
            page.queryAction().doAction(0)
            time.sleep(0.2)
        elif shown() is None:
            for tab in self.tabs(window):
                tab.queryAction().doAction(0)
                time.sleep(0.2)
                if shown() is not None:
                    break
        return shown()

    def answer_boxes(self, path):
        """Checks and answers the message boxes shown, newest first; true when there was one."""
        answered = False
        for _ in range(5):
            boxes = [w for w in top_windows(self.application) if w.getRoleName() == "alert"]
            if not boxes:
                return answered
            box = boxes[-1]
            texts = box_texts(box)
            self.check(box, "%s: box %r" % (path, texts))
            offered = {n.name: n for n in shown_parts(box) if n.getRoleName() == "push button"}
            choice = next((offered[a] for a in SAFE_ANSWERS[self.language] if a in offered), None)
            if choice is None:
                sys.exit("e2e: box %r offers %r" % (texts, list(offered)))
            choice.queryAction().doAction(0)
            wait_for("box %r closed" % texts, lambda: None if any(
                w.getRoleName() == "alert" and box_texts(w) == texts for w in top_windows(self.application))
                else True, timeout=10)
            answered = True
        return answered

    def close(self, window, path):
        names = {n.name: n for n in shown_parts(window) if n.getRoleName() == "push button"}
        closer = next((names[c] for c in CLOSERS[self.language] if c in names), None)
        if closer is not None:
            closer.queryAction().doAction(0)
        else:
            window.queryComponent().grabFocus()
            pyatspi.Registry.generateKeyboardEvent(0xff1b, None, pyatspi.KEY_SYM)  # Escape
        end = time.monotonic() + 10
        while time.monotonic() < end:
            try:
                if self.answer_boxes(path):
                    continue
                if not any(w == window for w in top_windows(self.application)):
                    return
            except GLib.GError:
                pass  # a window closed while it was being read: look again
            time.sleep(0.1)
        sys.exit("e2e: %s did not close" % path)

    def save_product(self, card):
        type_into(card, "Цена за кг.:" if self.language == "RUS" else "Price per kg:", "1")
        save = self.buttons(card, "Сохранить" if self.language == "RUS" else "Save")[0]
        save.queryAction().doAction(0)
        time.sleep(0.5)

    def filter_log(self, log):
        """The log's date filter: the grid's filter bar joins its two dates by the word of the language,
        and the window is checked again with the bar shown."""
        rus = self.language == "RUS"
        click(self.buttons(log, "Применить фильтр" if rus else "Apply the filter")[0])
        join = " и " if rus else " and "

        def bar_text():
            for n in shown_parts(log):
                if n.getRoleName() == "label" and n.name == ("Фильтр" if rus else "Filter"):
                    return n.description
            return None
        shown = wait_for("filter bar", bar_text, timeout=10)
        if shown.count(join) != 1:
            self.faults.append("%s: filter bar %r: the dates are not joined by %r" % (log.name, shown, join))
        self.check(log, "%s [filtered]" % log.name)

    def cross_card(self, card):
        """The new product card crossed with real Tab and Shift+Tab presses from its number: the focus
        passes the empty sell-by date on to the buttons and comes back; the card's fields take it as
        they are read, row by row, each left to right."""
        rus = self.language == "RUS"
        number = wait_for("the number field", lambda: find(card, "text", "Номер PLU:" if rus else "PLU number:"))
        number.queryComponent().grabFocus()
        back = "Вернуться" if rus else "Back"
        for forward in (True, False):
            passed, faults = tab_walk(card, forward)
            self.faults.extend(faults)
            names = [name for _, name, _, _ in passed]
            if back not in names:
                self.faults.append("%s: Tab never reaches %r: %r" % (card.name, back, names))
            if forward:
                # The card's own fields: from the number to the first button of the preview.
                preview = next((i for i, (role, _, _, _) in enumerate(passed) if role == "push button"
                                and passed[i][1] in ("Увеличить", "Enlarge", "+")), len(passed))
                fields = passed[:preview]
                for before, after in zip(fields, fields[1:]):
                    same_line = abs(after[3] - before[3]) < 8
                    if (same_line and after[2] <= before[2]) or (not same_line and after[3] < before[3]):
                        self.faults.append("%s: Tab goes from %r to %r against the reading order" % (
                            card.name, before[1], after[1]))
        print("e2e: %s crossed with Tab and Shift+Tab" % card.name, file=sys.stderr)

    def cross_and_save_product(self, card):
        self.cross_card(card)
        self.save_product(card)

    STEPS = {"save product": save_product, "filter log": filter_log,
             "cross and save product": cross_and_save_product}

    def open(self, parent, button, children, path, step=None):
        text = self.caption(button)
        index = button[2] if len(button) > 2 else 0
        tab = self.caption(button[3]) if len(button) > 3 else None
        found = wait_for("button %r in %s" % (text, path), lambda: self.button(parent, text, index, tab), timeout=10)
        if not found.getState().contains(pyatspi.STATE_ENABLED):
            self.missed.append("%s > %r: the button is disabled" % (path, text))
            return
        before = top_windows(self.application)
        click(found)
        here = "%s > %s" % (path, text.replace("\n", " "))
        end = time.monotonic() + 15
        window = None
        while time.monotonic() < end and window is None:
            try:
                if self.answer_boxes(here):
                    end = time.monotonic() + 3  # a box may come instead of the window
                    continue
                new = [w for w in top_windows(self.application, ("dialog", "frame", "window"))
                       if all(w != b for b in before)]
                window = new[-1] if new else None
            except GLib.GError:
                pass  # a window closed while it was being read: look again
            time.sleep(0.1)
        if window is None:
            self.missed.append("%s: no window opened" % here)
            return
        time.sleep(0.3)  # the window's first layout pass
        here = "%s [%s]" % (here, window.name)
        self.check(window, here)
        for child in children:
            self.open(window, *child[:2], here, *child[2:])
        if step:
            self.STEPS[step](self, window)
        self.close(window, here)

    def wizard(self, main, button):
        """The wizard: its pages one after another, each checked and left by its next button (the last
        by its finish button)."""
        text = self.caption(button)
        click(wait_for("button " + text, lambda: self.button(main, text, 0), timeout=10))
        previous = None
        for page in range(1, 6):
            def next_page():
                self.answer_boxes("%s > %s page %d" % (main.name, text, page))
                return next((w for w in top_windows(self.application, ("dialog",)) if w != main and w != previous),
                            None)
            window = wait_for("wizard page %d" % page, next_page, timeout=15)
            time.sleep(0.3)
            self.check(window, "%s > %s page %d [%s]" % (main.name, text, page, window.name))
            names = {n.name: n for n in shown_parts(window) if n.getRoleName() == "push button"}
            onward = next((names[c] for c in WIZARD_ONWARD[self.language] if c in names), None)
            if onward is None:
                sys.exit("e2e: wizard page %d [%s] offers %r" % (page, window.name, list(names)))
            onward.queryAction().doAction(0)
            previous = window
        wait_for("wizard ended", lambda: None if any(
            w != main for w in top_windows(self.application, ("dialog", "alert"))) else True, timeout=15)

    def page(self, main, table):
        for entry in table:
            self.open(main, *entry[:2], main.name, *entry[2:])


def main():
    name, language, screen, ruler_path = sys.argv[1:5]
    screen = tuple(int(v) for v in screen.split("x"))
    application = wait_for("application " + name, lambda: app(name))
    exit_caption = "Выход" if language == "RUS" else "Exit"
    ruler = TextRuler(ruler_path, "MS Sans Serif", 11)
    run = Run(application, language, screen, ruler)

    def first_window():
        for w in top_windows(application):
            if w.name == LANGUAGE_WINDOW:
                return w
            if any(n.getRoleName() == "push button" and n.name == exit_caption for n in shown_parts(w)):
                return w
        return None
    main_window = wait_for("main window", first_window)
    if main_window.name == LANGUAGE_WINDOW:
        run.check(main_window, "language window")
        run.buttons(main_window, "OK")[0].queryAction().doAction(0)
    # Right after the language is chosen the window found may still go while it is read (the bus then
    # no longer knows its object): the main window is looked for again and read once it holds.
    for attempt in range(3):
        main_window = wait_for("main window", lambda: (lambda w: w if w and w.name != LANGUAGE_WINDOW else None)(
            first_window()))
        try:
            run.check(main_window, "main window (full mode)")
            break
        except GLib.GError:
            if attempt == 2:
                raise
            run.opened.pop()
            time.sleep(0.5)
    run.page(main_window, WINDOWS_FULL)
    # The standard mode's page: the hidden mode button's press action, the only way to it.
    mode = wait_for("mode button", lambda: next(
        (n for n in walk(main_window) if n.getRoleName() == "push button" and n.name == "btnMode"), None))
    for page, table, shows in (("standard mode", WINDOWS_STANDARD, ("Формирование этикетки", "Label setup")),
                               ("reference data editor", WINDOWS_REFERENCE, ("Стандартный товар", "Standard product"))):
        mode.queryAction().doAction(0)
        wait_for(page + " page", lambda: run.buttons(main_window, run.caption(shows)) or None)
        run.check(main_window, "main window (%s)" % page)
        run.page(main_window, table)
        if table is WINDOWS_STANDARD:
            run.wizard(main_window, WIZARD)
    ruler.close()
    print("e2e: %s %s: %d windows and boxes opened" % (name, language, len(run.opened)), file=sys.stderr)
    for missed in run.missed:
        print("e2e: not reached: %s" % missed, file=sys.stderr)
    for fault in run.faults:
        print("%s %s: %s" % (name, language, fault))
    sys.exit(1 if run.faults or run.missed else 0)


if __name__ == "__main__":
    main()
