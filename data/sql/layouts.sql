-- Designs of the shipped label formats, shared by the reference and the user database.
--
-- A design is a label size and a list of blocks; a block is a group of placed elements whose Y
-- is relative to the block (the design adds dy). Coordinates are whole millimetres: X from the
-- left of the 54 mm printable width, Y from the bottom edge, l width, h height. PARAM by the
-- field's PARAM_TYPE: the font of a text or value (1..10), the line width (dots), the bar-code
-- format (the design's bar number replaces it), the logo number, the mark colour (-1 black).
-- Every design fits its label: X + l <= 54 and Y + h <= label length. Texts of text elements
-- are in font 0, so they print in the element's font. Fields not listed stay unplaced (X, Y, h
-- and l all 0, PARAM NULL). These tables are temporary: they exist only while the tool runs.

CREATE TEMP TABLE layout_block (block TEXT, NUM INTEGER, X INTEGER, Y INTEGER, l INTEGER, h INTEGER,
                                PARAM INTEGER);
INSERT INTO layout_block VALUES
    -- Main label, lower 23 mm: bar code left; weight, price and cost right; dates and PLU left.
    ('base', 15,  1,  1, 26, 12, 1),
    ('base',  7, 30,  2, 24,  6, 9),
    ('base', 20, 30,  8, 24,  3, 1),
    ('base',  6, 30, 11, 24,  3, 4),
    ('base', 19, 30, 14, 24,  3, 1),
    ('base',  5, 30, 17, 24,  3, 4),
    ('base', 18, 30, 20, 24,  3, 1),
    ('base', 21,  0, 20, 12,  3, 1),
    ('base', 10, 12, 20, 16,  3, 1),
    ('base', 22,  0, 17, 12,  3, 1),
    ('base', 12, 12, 17, 16,  3, 1),
    ('base', 23,  0, 14,  6,  3, 1),
    ('base',  4,  6, 14, 10,  3, 1),
    ('base', 28,  0, 23, 54,  0, 1),
    ('base', 29, 29,  1,  0, 22, 1),
    -- Main label of 30 mm: the same columns, tighter, with the name on top.
    ('small', 15,  1,  1, 26, 11, 1),
    ('small',  7, 30,  1, 24,  5, 9),
    ('small', 20, 30,  6, 24,  3, 1),
    ('small',  6, 30,  9, 24,  3, 4),
    ('small', 19, 30, 12, 24,  3, 1),
    ('small',  5, 30, 15, 24,  3, 4),
    ('small', 18, 30, 18, 24,  3, 1),
    ('small', 21,  0, 16, 12,  3, 1),
    ('small', 10, 12, 16, 16,  3, 1),
    ('small', 22,  0, 13, 12,  3, 1),
    ('small', 12, 12, 13, 16,  3, 1),
    ('small', 28,  0, 21, 54,  0, 1),
    ('small', 29, 29,  1,  0, 20, 1),
    ('small',  1,  0, 22, 54,  7, 3),
    -- Main label top, 16 mm: the user's two advertisement lines under the product name.
    ('top', 27,  0,  0, 54,  3, 1),
    ('top', 26,  0,  3, 54,  3, 1),
    ('top',  1,  0,  7, 54,  8, 6),
    -- Contents, 10 mm; product advertising text, 10 mm.
    ('cont',   2,  0,  0, 54,  9, 1),
    ('advert', 3,  0,  0, 54,  9, 1),
    -- Product code and group, 3 mm.
    ('info', 24,  0,  0, 12,  3, 1),
    ('info',  9, 12,  0, 14,  3, 1),
    ('info', 25, 28,  0,  8,  3, 1),
    ('info', 14, 36,  0, 18,  3, 1),
    -- Logo 1 (16 x 8 mm) on the left, certification mark (9 x 10 mm, black) on the right.
    ('logo', 16,  1,  0, 16,  8, 1),
    ('logo', 17, 44,  0,  9, 10, -1),
    -- Totals label, lower 23 mm: count, total weight and total cost right.
    ('tbase', 47,  1,  1, 26, 12, 1),
    ('tbase', 39, 30,  2, 24,  6, 9),
    ('tbase', 52, 30,  8, 24,  3, 1),
    ('tbase', 37, 30, 11, 24,  3, 4),
    ('tbase', 51, 30, 14, 24,  3, 1),
    ('tbase', 40, 30, 17, 24,  3, 4),
    ('tbase', 50, 30, 20, 24,  3, 1),
    ('tbase', 53,  0, 20, 12,  3, 1),
    ('tbase', 42, 12, 20, 16,  3, 1),
    ('tbase', 54,  0, 17, 12,  3, 1),
    ('tbase', 44, 12, 17, 16,  3, 1),
    ('tbase', 55,  0, 14,  6,  3, 1),
    ('tbase', 36,  6, 14, 10,  3, 1),
    ('tbase', 60,  0, 23, 54,  0, 1),
    ('tbase', 61, 29,  1,  0, 22, 1),
    -- Totals label of 30 mm.
    ('tsmall', 47,  1,  1, 26, 11, 1),
    ('tsmall', 39, 30,  1, 24,  5, 9),
    ('tsmall', 52, 30,  6, 24,  3, 1),
    ('tsmall', 37, 30,  9, 24,  3, 4),
    ('tsmall', 51, 30, 12, 24,  3, 1),
    ('tsmall', 40, 30, 15, 24,  3, 4),
    ('tsmall', 50, 30, 18, 24,  3, 1),
    ('tsmall', 53,  0, 16, 12,  3, 1),
    ('tsmall', 42, 12, 16, 16,  3, 1),
    ('tsmall', 60,  0, 21, 54,  0, 1),
    ('tsmall', 61, 29,  1,  0, 20, 1),
    ('tsmall', 33,  0, 22, 54,  7, 3),
    -- Totals label top, 16 mm: advertisement lines 3 and 4 under the product name.
    ('ttop', 59,  0,  0, 54,  3, 1),
    ('ttop', 58,  0,  3, 54,  3, 1),
    ('ttop', 33,  0,  7, 54,  8, 6);

-- Designs: size, title and the bar-code format of their bar-code elements.
CREATE TEMP TABLE layout_design (design INTEGER, SIZE_ID INTEGER, TITLE TEXT, bar INTEGER);
INSERT INTO layout_design VALUES
    ( 1, 2, 'Стандартная 58x40',          1),
    ( 2, 1, 'Малая 58x30',                1),
    ( 3, 3, 'С составом 58x50',           1),
    ( 4, 4, 'С составом и кодом 58x60',   1),
    ( 5, 4, 'С логотипом 58x60',          1),
    ( 6, 5, 'Полная 58x70',               1),
    ( 7, 6, 'Полная с рекламой 58x80',    1),
    ( 8, 7, 'Полная с рекламой 58x90',    1),
    ( 9, 2, 'Стоимостная 58x40',          2),
    (10, 3, 'С кодом товара 58x50',       3);

CREATE TEMP TABLE layout_use (design INTEGER, block TEXT, dy INTEGER);
INSERT INTO layout_use VALUES
    ( 1, 'base', 0), ( 1, 'top', 24), ( 1, 'tbase', 0), ( 1, 'ttop', 24),
    ( 2, 'small', 0), ( 2, 'tsmall', 0),
    ( 3, 'base', 0), ( 3, 'cont', 24), ( 3, 'top', 34), ( 3, 'tbase', 0), ( 3, 'ttop', 34),
    ( 4, 'base', 0), ( 4, 'cont', 24), ( 4, 'info', 34), ( 4, 'top', 44),
    ( 4, 'tbase', 0), ( 4, 'ttop', 44),
    ( 5, 'base', 0), ( 5, 'logo', 24), ( 5, 'info', 35), ( 5, 'top', 44),
    ( 5, 'tbase', 0), ( 5, 'ttop', 44),
    ( 6, 'base', 0), ( 6, 'cont', 24), ( 6, 'info', 34), ( 6, 'logo', 38), ( 6, 'top', 54),
    ( 6, 'tbase', 0), ( 6, 'ttop', 54),
    ( 7, 'base', 0), ( 7, 'cont', 24), ( 7, 'info', 34), ( 7, 'logo', 38), ( 7, 'advert', 49),
    ( 7, 'top', 64), ( 7, 'tbase', 0), ( 7, 'ttop', 64),
    ( 8, 'base', 0), ( 8, 'cont', 24), ( 8, 'info', 34), ( 8, 'logo', 38), ( 8, 'advert', 49),
    ( 8, 'top', 74), ( 8, 'tbase', 0), ( 8, 'ttop', 74),
    ( 9, 'base', 0), ( 9, 'top', 24), ( 9, 'tbase', 0), ( 9, 'ttop', 24),
    (10, 'base', 0), (10, 'info', 24), (10, 'top', 34), (10, 'tbase', 0), (10, 'ttop', 34);

-- Texts of the text fields (by NUM_TEXT) wherever a design places them.
CREATE TEMP TABLE layout_text (NUM_TEXT INTEGER, TEXT TEXT);
INSERT INTO layout_text VALUES
    ( 1, 'Масса нетто, кг'), ( 2, 'Цена за 1 кг, руб.'), ( 3, 'Стоимость, руб.'),
    ( 4, 'Упаковано:'),      ( 5, 'Годен до:'),          ( 6, 'PLU:'),
    ( 7, 'Код товара:'),     ( 8, 'Группа:'),
    ( 9, 'Спасибо за покупку!'), (10, 'Приятного аппетита!'),
    (11, 'Количество, шт.'), (12, 'Масса нетто, кг'),    (13, 'Итого, руб.'),
    (14, 'Упаковано:'),      (15, 'Годен до:'),          (16, 'PLU:'),
    (19, 'Спасибо за покупку!'), (20, 'Приятного аппетита!');


-- Bar-code designs: 13 positions as class letter and digit, 26 characters.
CREATE TEMP TABLE bar_design (design INTEGER, TITLE TEXT, pattern TEXT);
INSERT INTO bar_design VALUES
    ( 1, 'Весовой PP TTTTT WWWWW K',      'P2P1T5T4T3T2T1W5W4W3W2W1K1'),
    ( 2, 'Стоимостной PP TTTTT CCCCC K',  'P2P1T5T4T3T2T1C5C4C3C2C1K1'),
    ( 3, 'По коду PP NNNNN WWWWW K',      'P2P1N5N4N3N2N1W5W4W3W2W1K1'),
    ( 4, 'По коду PP NNNNN CCCCC K',      'P2P1N5N4N3N2N1C5C4C3C2C1K1'),
    ( 5, 'Весовой P TTTTTT WWWWW K',      'P1T6T5T4T3T2T1W5W4W3W2W1K1'),
    ( 6, 'Весовой PP TTTT WWWWWW K',      'P2P1T4T3T2T1W6W5W4W3W2W1K1'),
    ( 7, 'С группой PP GG TTT WWWWW K',   'P2P1G2G1T3T2T1W5W4W3W2W1K1'),
    ( 8, 'Ценовой PP TTTTT ZZZZZ K',      'P2P1T5T4T3T2T1Z5Z4Z3Z2Z1K1'),
    ( 9, 'Весовой 20 TTTTT WWWWW K',      '0200T5T4T3T2T1W5W4W3W2W1K1'),
    (10, 'По коду PP 0 NNNNNNNNN K',      'P2P100N9N8N7N6N5N4N3N2N1K1');

-- Filled by reference.sql and user.sql, turned into rows by elements.sql:
--   label_number: label formats (design NULL = an empty format: every element unplaced);
--   bar_number:   bar-code formats (TITLE NULL = the design's title).
CREATE TEMP TABLE label_number (NUM INTEGER, TITLE TEXT, SIZE_ID INTEGER, DEF INTEGER, design INTEGER);
CREATE TEMP TABLE bar_number (NUM INTEGER, TITLE TEXT, design INTEGER);
