-- Content of the reference database DATA/Data.mdb (BASEtype 1): the settings, the standard label
-- formats, bar-code formats, logos and keyboard layouts that the pickers copy from, and the
-- standard product that the label preview fills in. The catalogue as a whole is described in
-- data/CONTENT.md; the designs it refers to are in layouts.sql.

-- Settings: the 21 keys in the order the program loads them, then the splitter states of the
-- windows with a label preview (1 open, 0 closed). Integers are stored as decimal text.
INSERT INTO SYS_SYSTEM (TITLE, VALUE, COMMENT) VALUES
    ('COMbaud',      '9600',     'Скорость обмена по COM-порту, бод'),
    ('COMparity',    'N',        'Чётность COM-порта: N - нет, E - чётность, O - нечётность'),
    ('COMdatabits',  '8',        'Число бит данных COM-порта'),
    ('LANudp',       '5001',     'Порт весов в локальной сети (TCP, опрос и поиск)'),
    ('SEARCHdelay',  '50',       'Время ожидания ответа весов при опросе, десятки мс'),
    ('BASEfile',     '.\BASES\Taleko.mdb', 'Путь к базе данных Пользователя'),
    ('IMPORTpath',   '',         'Путь к файлу выгрузки товаров из 1С (DBF)'),
    ('DBFcharset',   '0',        'Кодировка файла DBF: 0 - Windows, 1 - DOS, 2 - из заголовка файла'),
    ('PRICEdecimal', '2',        'Число знаков после запятой в цене'),
    ('SHOWprogress', '0',        '1 - показывать ход построения просмотра этикетки'),
    ('LANGnum',      '1',        'Номер активного языка интерфейса (1 - встроенный)'),
    ('BASEver',      '3.0.0.1',  'Версия базы данных'),
    ('PLUinsert',    '1',        'Нумерация новых товаров: 1 - следующий за наибольшим, иначе первый свободный'),
    ('BASEtype',     '1',        'Тип базы данных: 1 - база данных Pondera, 2 - база данных Пользователя'),
    ('SHOWpic',      'Classic',  'Набор иконок главного окна (папка в PIC или Classic)'),
    ('HELPRVfile',   'HelpRV.pdf', 'Файл справки режима "Расширенные возможности"'),
    ('HELPSRfile',   'HelpSR.pdf', 'Файл справки режима "Стандартные решения"'),
    ('HELPdefault',  '0',        '1 - файлы справки всегда из папки DATA'),
    ('FONTdefault',  '1',        '1 - встроенные шрифты весов, 0 - из папки FONTS языка'),
    ('LOGclear',     '1',        '1 - обнулять итоги в весах после их считывания'),
    ('LANGname',     'Русский',  'Название языка в строке состояния'),
    ('splPLU',           '1',    'Просмотр этикетки в окне товаров: 1 - открыт, 0 - закрыт'),
    ('splPLUCard',       '1',    'Просмотр этикетки в карточке товара: 1 - открыт, 0 - закрыт'),
    ('splKeyDetailCard', '1',    'Просмотр этикетки при выборе товара клавиши: 1 - открыт, 0 - закрыт'),
    ('splStdLabel',      '1',    'Просмотр стандартных этикеток: 1 - открыт, 0 - закрыт'),
    ('splLabelSR',       '1',    'Просмотр на странице формирования этикетки: 1 - открыт, 0 - закрыт'),
    ('splLabelRV',       '1',    'Просмотр в библиотеке этикеток: 1 - открыт, 0 - закрыт'),
    ('splLabelDetail',   '1',    'Просмотр в редакторе этикетки: 1 - открыт, 0 - закрыт');

-- Label formats: 0 is the fixed format of the standard-solutions mode, 1..10 the standard
-- formats (designs 1..10 of layouts.sql); format 1 is the default.
INSERT INTO label_number (NUM, TITLE, SIZE_ID, DEF, design) VALUES
    (0, NULL, NULL, 0, 1), (1, NULL, NULL, 1, 1), (2, NULL, NULL, 0, 2), (3, NULL, NULL, 0, 3),
    (4, NULL, NULL, 0, 4), (5, NULL, NULL, 0, 5), (6, NULL, NULL, 0, 6), (7, NULL, NULL, 0, 7),
    (8, NULL, NULL, 0, 8), (9, NULL, NULL, 0, 9), (10, NULL, NULL, 0, 10);

-- Bar-code formats: 0 is the fixed format, 1..10 the standard ones.
INSERT INTO bar_number (NUM, TITLE, design) VALUES
    (0, NULL, 1), (1, NULL, 1), (2, NULL, 2), (3, NULL, 3), (4, NULL, 4), (5, NULL, 5),
    (6, NULL, 6), (7, NULL, 7), (8, NULL, 8), (9, NULL, 9), (10, NULL, 10);

-- Logos 1..4 (128 x 64 dots) and the certification mark (72 x 80 dots; -1 black, -2 white; the
-- label editor finds the two by LOGO_ID, so their keys equal their numbers).
INSERT INTO TBL_LOGO (LOGO_ID, NUM, TITLE, LOGO) VALUES
    (-1, -1, 'Знак соответствия, чёрный', MONO_BMP('pic/mark_black.txt')),
    (-2, -2, 'Знак соответствия, белый',  MONO_BMP('pic/mark_white.txt'));
INSERT INTO TBL_LOGO (NUM, TITLE, LOGO) VALUES
    (1, 'Свежее',     MONO_BMP('pic/logo1.txt')),
    (2, 'Акция',      MONO_BMP('pic/logo2.txt')),
    (3, 'Хит продаж', MONO_BMP('pic/logo3.txt')),
    (4, 'Новинка',    MONO_BMP('pic/logo4.txt'));

-- Keyboard layouts 0..10 (99 free keys each, elements.sql).
INSERT INTO TBL_KEY (NUM, TITLE) VALUES
    (0, 'Стандартная клавиатура'), (1, 'Пустая № 1'), (2, 'Пустая № 2'), (3, 'Пустая № 3'),
    (4, 'Пустая № 4'), (5, 'Пустая № 5'), (6, 'Пустая № 6'), (7, 'Пустая № 7'), (8, 'Пустая № 8'),
    (9, 'Пустая № 9'), (10, 'Пустая № 10');

-- The standard product (number 0): what the preview shows with "Эталонный товар".
INSERT INTO TBL_PLU (PLU_NUM, PLU_STAT, LABEL_FMT, BAR_FMT, BAR_PR, PLU_PRICE, PACK_WEIG, MAIN_GROUP,
                     DAT_SALE, SERT_CODE, CODE_NUM, "1C_CODE", UPTIMEDAY, UPTIMEHOUR, UPTIMEMIN, UPTIME,
                     PLU_NAME_WATCH, PLU_NAME_SCALE, PLU_CONT_WATCH, PLU_CONT_SCALE, ADVERT_WATCH,
                     ADVERT_SCALE)
VALUES (0, 0, 1, 1, 22, 45990, 0, 1, NULL, 'АЯ45', 12345, '', 5, 0, 0, '5 дн.',
        WATCH_TEXT(0, 'Колбаса Докторская', 0, 'вареная, высший сорт'),
        SCALE_TEXT(0, 'Колбаса Докторская', 0, 'вареная, высший сорт'),
        WATCH_TEXT(0, 'Состав: свинина, говядина, яйца,', 0, 'молоко коровье сухое, соль, специи.',
                   0, 'Хранить при температуре от 0 до +6 °C.'),
        SCALE_TEXT(0, 'Состав: свинина, говядина, яйца,', 0, 'молоко коровье сухое, соль, специи.',
                   0, 'Хранить при температуре от 0 до +6 °C.'),
        WATCH_TEXT(0, 'Вкусно и полезно!'),
        SCALE_TEXT(0, 'Вкусно и полезно!'));
