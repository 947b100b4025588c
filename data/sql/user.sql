-- Content of the empty user database DATA/Default.mdb (BASEtype 2), the source of every new user
-- database. It holds every numbered row the program updates in place (label formats, bar-code
-- formats, logos and keyboard layouts 0..10 / 1..4, with their elements and keys), no products,
-- no scales and no totals. Label format 0 and 1 and bar-code format 0 and 1 start as the first
-- standard ones, so a fresh database prints at once; the other rows start empty, as the
-- program's own clearing leaves them.

INSERT INTO SYS_SYSTEM (TITLE, VALUE, COMMENT) VALUES
    ('BASEver',  '3.0.0.1', 'Версия базы данных'),
    ('BASEtype', '2',       'Тип базы данных: 1 - база данных Pondera, 2 - база данных Пользователя');

INSERT INTO label_number (NUM, TITLE, SIZE_ID, DEF, design) VALUES
    (0, NULL, NULL, 0, 1), (1, NULL, NULL, 1, 1),
    (2, 'Пустая № 2', 7, 0, NULL), (3, 'Пустая № 3', 7, 0, NULL), (4, 'Пустая № 4', 7, 0, NULL),
    (5, 'Пустая № 5', 7, 0, NULL), (6, 'Пустая № 6', 7, 0, NULL), (7, 'Пустая № 7', 7, 0, NULL),
    (8, 'Пустая № 8', 7, 0, NULL), (9, 'Пустая № 9', 7, 0, NULL), (10, 'Пустая № 10', 7, 0, NULL);

-- Empty bar-code formats have the cleared positions P2 P1 T5..T1 W5..W1 K1 (design 1).
INSERT INTO bar_number (NUM, TITLE, design) VALUES
    (0, NULL, 1), (1, NULL, 1),
    (2, 'Пустой № 2', 1), (3, 'Пустой № 3', 1), (4, 'Пустой № 4', 1), (5, 'Пустой № 5', 1),
    (6, 'Пустой № 6', 1), (7, 'Пустой № 7', 1), (8, 'Пустой № 8', 1), (9, 'Пустой № 9', 1),
    (10, 'Пустой № 10', 1);

INSERT INTO TBL_LOGO (LOGO_ID, NUM, TITLE, LOGO) VALUES
    (-1, -1, 'Знак соответствия, чёрный', MONO_BMP('pic/mark_black.txt')),
    (-2, -2, 'Знак соответствия, белый',  MONO_BMP('pic/mark_white.txt'));
INSERT INTO TBL_LOGO (NUM, TITLE, LOGO) VALUES
    (1, 'Пустой № 1', NULL), (2, 'Пустой № 2', NULL), (3, 'Пустой № 3', NULL), (4, 'Пустой № 4', NULL);

INSERT INTO TBL_KEY (NUM, TITLE) VALUES
    (0, 'Стандартная клавиатура'), (1, 'Пустая № 1'), (2, 'Пустая № 2'), (3, 'Пустая № 3'),
    (4, 'Пустая № 4'), (5, 'Пустая № 5'), (6, 'Пустая № 6'), (7, 'Пустая № 7'), (8, 'Пустая № 8'),
    (9, 'Пустая № 9'), (10, 'Пустая № 10');
