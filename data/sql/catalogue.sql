-- Reference lists that every database carries, reference and user alike (the user database's
-- copies are what its own joins and editors read). Choices are explained in data/CONTENT.md.

-- Label fields. Main label 1..32, totals label 33..64; a totals field is its main twin + 32
-- (40 is the totals-only count: the tare, 8, has no totals twin). NUM_SCALE = NUM + 3 (slots
-- 4..67 of a format.dat record; 68..70 stay unused). NUM_PRINT = NUM, so the 32 main fields come
-- first. Text fields carry NUM_TEXT 1..10 on the main label (9 and 10: the user's advertisement
-- lines 1 and 2) and 11..20 on the totals label (19 and 20: advertisement lines 3 and 4).
-- PARAM_TYPE: 0 certification mark, 1 text, 2 line or frame, 3 bar code, 4 logo, 5 data value.
CREATE TEMP TABLE field_seed (NUM INTEGER, NAME TEXT, SHORT_NAME TEXT, PARAM_TYPE INTEGER, NUM_TEXT INTEGER);
INSERT INTO field_seed VALUES
    ( 1, 'Наименование товара', 'НАИМЕНОВАНИЕ ТОВАРА', 5, NULL),
    ( 2, 'Состав товара',       'СОСТАВ ТОВАРА',       5, NULL),
    ( 3, 'Реклама товара',      'РЕКЛАМА ТОВАРА',      5, NULL),
    ( 4, 'Номер PLU',           'PLU',                 5, NULL),
    ( 5, 'Масса',               'МАССА',               5, NULL),
    ( 6, 'Цена за кг',          'ЦЕНА',                5, NULL),
    ( 7, 'Стоимость',           'СТОИМОСТЬ',           5, NULL),
    ( 8, 'Тара',                'ТАРА',                5, NULL),
    ( 9, 'Код товара',          'КОД',                 5, NULL),
    (10, 'Дата упаковки',       'ДАТА',                5, NULL),
    (11, 'Время упаковки',      'ВРЕМЯ',               5, NULL),
    (12, 'Годен до (дата)',     'ГОДЕН ДО',            5, NULL),
    (13, 'Годен до (время)',    'ВРЕМЯ ГОДН.',         5, NULL),
    (14, 'Группа товара',       'ГРУППА',              5, NULL),
    (15, 'Штрихкод',            'ШТРИХКОД',            3, NULL),
    (16, 'Логотип',             'ЛОГОТИП',             4, NULL),
    (17, 'Знак соответствия',   'ЗНАК',                0, NULL),
    (18, 'Текст 1',             'ТЕКСТ 1',             1, 1),
    (19, 'Текст 2',             'ТЕКСТ 2',             1, 2),
    (20, 'Текст 3',             'ТЕКСТ 3',             1, 3),
    (21, 'Текст 4',             'ТЕКСТ 4',             1, 4),
    (22, 'Текст 5',             'ТЕКСТ 5',             1, 5),
    (23, 'Текст 6',             'ТЕКСТ 6',             1, 6),
    (24, 'Текст 7',             'ТЕКСТ 7',             1, 7),
    (25, 'Текст 8',             'ТЕКСТ 8',             1, 8),
    (26, 'Реклама 1',           'РЕКЛАМА 1',           1, 9),
    (27, 'Реклама 2',           'РЕКЛАМА 2',           1, 10),
    (28, 'Линия 1',             'ЛИНИЯ 1',             2, NULL),
    (29, 'Линия 2',             'ЛИНИЯ 2',             2, NULL),
    (30, 'Линия 3',             'ЛИНИЯ 3',             2, NULL),
    (31, 'Линия 4',             'ЛИНИЯ 4',             2, NULL),
    (32, 'Линия 5',             'ЛИНИЯ 5',             2, NULL);

-- The totals twins: the same fields, with their own names where the totals label differs.
INSERT INTO SPR_LABEL_NAME (NUM, NAME, SHORT_NAME, SIDE, PARAM_TYPE, NUM_TEXT, NUM_SCALE, NUM_PRINT)
SELECT NUM, NAME, SHORT_NAME, 1, PARAM_TYPE, NUM_TEXT, NUM + 3, NUM FROM field_seed ORDER BY NUM;

INSERT INTO SPR_LABEL_NAME (NUM, NAME, SHORT_NAME, SIDE, PARAM_TYPE, NUM_TEXT, NUM_SCALE, NUM_PRINT)
SELECT NUM + 32,
       CASE NUM WHEN 5 THEN 'Суммарная масса' WHEN 7 THEN 'Суммарная стоимость'
                WHEN 8 THEN 'Количество упаковок'
                WHEN 26 THEN 'Реклама 3' WHEN 27 THEN 'Реклама 4'
                ELSE CASE WHEN PARAM_TYPE = 1 THEN 'Текст ' || (NUM_TEXT + 10)
                          WHEN PARAM_TYPE = 2 THEN 'Линия ' || (NUM - 22)
                          ELSE NAME END END,
       CASE NUM WHEN 8 THEN 'КОЛ-ВО'
                WHEN 26 THEN 'РЕКЛАМА 3' WHEN 27 THEN 'РЕКЛАМА 4'
                ELSE CASE WHEN PARAM_TYPE = 1 THEN 'ТЕКСТ ' || (NUM_TEXT + 10)
                          WHEN PARAM_TYPE = 2 THEN 'ЛИНИЯ ' || (NUM - 22)
                          ELSE SHORT_NAME END END,
       2, PARAM_TYPE, NUM_TEXT + 10, NUM + 32 + 3, NUM + 32
FROM field_seed ORDER BY NUM;
DROP TABLE field_seed;

-- Label sizes: SIZE_ID n is n * 10 + 20 mm long on the 58 mm wide label.
INSERT INTO SPR_SIZE (SIZE_ID, TITLE, NUM) VALUES
    (1, '58 x 30 мм', 1), (2, '58 x 40 мм', 2), (3, '58 x 50 мм', 3), (4, '58 x 60 мм', 4),
    (5, '58 x 70 мм', 5), (6, '58 x 80 мм', 6), (7, '58 x 90 мм', 7);

-- The ten scale fonts, titled by their glyph cell in dots (width x height).
INSERT INTO SPR_FONT (NUM, TITLE) VALUES
    (1, '1: 8x16'),   (2, '2: 8x19'),   (3, '3: 8x22'),   (4, '4: 12x20'),  (5, '5: 12x24'),
    (6, '6: 16x32'),  (7, '7: 16x38'),  (8, '8: 16x44'),  (9, '9: 24x40'),  (10, '10: 24x48');

-- Line widths: n dots.
INSERT INTO SPR_FRAME (NUM, TITLE) VALUES
    (1, '1 точка'),  (2, '2 точки'),  (3, '3 точки'),  (4, '4 точки'),  (5, '5 точек'),
    (6, '6 точек'),  (7, '7 точек'),  (8, '8 точек'),  (9, '9 точек'),  (10, '10 точек');

-- Bar-code position classes, in the order of the editor's help text, and the digit indexes.
INSERT INTO SPR_CHAR (TITLE, NUM) VALUES
    ('P', 1), ('T', 2), ('W', 3), ('C', 4), ('K', 5), ('Z', 6), ('G', 7), ('N', 8), ('0', 9);
INSERT INTO SPR_NUM (NUM) VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9);

-- Scale link types.
INSERT INTO SPR_TYPE (TYPE_ID, TITLE) VALUES (1, 'COM-порт'), (2, 'Локальная сеть');
