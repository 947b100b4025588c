-- Content of the English reference database LANGUAGE/ENG/Data.mdb: the built-in language's
-- reference database (reference.sql runs first) with English titles and texts and the settings of
-- the English language folder. It runs before elements.sql, so the label formats, bar-code formats
-- and element titles that elements.sql makes from the designs come out in English too.

-- Settings: the language file (language 2 of lang.sil), its name, and the scale fonts of the
-- language folder; comments in English.
CREATE TEMP TABLE eng_setting (TITLE TEXT, VALUE TEXT, COMMENT TEXT);
INSERT INTO eng_setting VALUES
    ('COMbaud',      NULL, 'COM port speed, baud'),
    ('COMparity',    NULL, 'COM port parity: N - none, E - even, O - odd'),
    ('COMdatabits',  NULL, 'COM port data bits'),
    ('LANudp',       NULL, 'Port of the scales on the local network (TCP, polls and search)'),
    ('SEARCHdelay',  NULL, 'Time to wait for a scale''s answer to a poll, tens of ms'),
    ('BASEfile',     NULL, 'Path of the user database'),
    ('IMPORTpath',   NULL, 'Path of the product export file of the accounting system (DBF)'),
    ('DBFcharset',   NULL, 'Code page of the DBF file: 0 - Windows, 1 - DOS, 2 - from the file header'),
    ('PRICEdecimal', NULL, 'Digits after the decimal point in prices'),
    ('SHOWprogress', NULL, '1 - show the progress of drawing the label preview'),
    ('LANGnum',      '2',  'Number of the active interface language (1 - built-in, 2 - from lang.sil)'),
    ('BASEver',      NULL, 'Database version'),
    ('PLUinsert',    NULL, 'Numbering of new products: 1 - after the largest, else the first free one'),
    ('BASEtype',     NULL, 'Database type: 1 - Pondera database, 2 - user database'),
    ('SHOWpic',      NULL, 'Picture set of the main window (a folder of PIC or Classic)'),
    ('HELPRVfile',   NULL, 'Help file of the "Extended features" mode'),
    ('HELPSRfile',   NULL, 'Help file of the "Standard solutions" mode'),
    ('HELPdefault',  NULL, '1 - help files always from the DATA folder'),
    ('FONTdefault',  '0',  '1 - built-in scale fonts, 0 - from the FONTS folder of the language'),
    ('LOGclear',     NULL, '1 - clear the totals in the scale after reading them'),
    ('LANGname',     'English', 'Language name in the status bar'),
    ('splPLU',           NULL, 'Label preview in the product window: 1 - open, 0 - closed'),
    ('splPLUCard',       NULL, 'Label preview in the product card: 1 - open, 0 - closed'),
    ('splKeyDetailCard', NULL, 'Label preview when choosing the product of a key: 1 - open, 0 - closed'),
    ('splStdLabel',      NULL, 'Preview of the standard labels: 1 - open, 0 - closed'),
    ('splLabelSR',       NULL, 'Preview on the label setup page: 1 - open, 0 - closed'),
    ('splLabelRV',       NULL, 'Preview in the label library: 1 - open, 0 - closed'),
    ('splLabelDetail',   NULL, 'Preview in the label editor: 1 - open, 0 - closed');
UPDATE SYS_SYSTEM SET
    VALUE = COALESCE((SELECT E.VALUE FROM eng_setting E WHERE E.TITLE = SYS_SYSTEM.TITLE), VALUE),
    COMMENT = (SELECT E.COMMENT FROM eng_setting E WHERE E.TITLE = SYS_SYSTEM.TITLE)
WHERE TITLE IN (SELECT TITLE FROM eng_setting);
DROP TABLE eng_setting;

-- Label fields: names and the placeholders the preview draws (catalogue.sql numbers them).
CREATE TEMP TABLE eng_field (NUM INTEGER, NAME TEXT, SHORT_NAME TEXT);
INSERT INTO eng_field VALUES
    ( 1, 'Product name',          'PRODUCT NAME'),
    ( 2, 'Contents',              'CONTENTS'),
    ( 3, 'Product advertising',   'PRODUCT ADVERT'),
    ( 4, 'PLU number',            'PLU'),
    ( 5, 'Weight',                'WEIGHT'),
    ( 6, 'Price per kg',          'PRICE'),
    ( 7, 'Cost',                  'COST'),
    ( 8, 'Tare',                  'TARE'),
    ( 9, 'Product code',          'CODE'),
    (10, 'Packing date',          'DATE'),
    (11, 'Packing time',          'TIME'),
    (12, 'Sell by (date)',        'SELL BY'),
    (13, 'Sell by (time)',        'SELL BY TIME'),
    (14, 'Product group',         'GROUP'),
    (15, 'Bar code',              'BAR CODE'),
    (16, 'Logo',                  'LOGO'),
    (17, 'Certification mark',    'MARK'),
    (33, 'Product name',          'PRODUCT NAME'),
    (34, 'Contents',              'CONTENTS'),
    (35, 'Product advertising',   'PRODUCT ADVERT'),
    (36, 'PLU number',            'PLU'),
    (37, 'Total weight',          'WEIGHT'),
    (38, 'Price per kg',          'PRICE'),
    (39, 'Total cost',            'COST'),
    (40, 'Number of packs',       'COUNT'),
    (41, 'Product code',          'CODE'),
    (42, 'Packing date',          'DATE'),
    (43, 'Packing time',          'TIME'),
    (44, 'Sell by (date)',        'SELL BY'),
    (45, 'Sell by (time)',        'SELL BY TIME'),
    (46, 'Product group',         'GROUP'),
    (47, 'Bar code',              'BAR CODE'),
    (48, 'Logo',                  'LOGO'),
    (49, 'Certification mark',    'MARK');
UPDATE SPR_LABEL_NAME SET
    NAME = (SELECT E.NAME FROM eng_field E WHERE E.NUM = SPR_LABEL_NAME.NUM),
    SHORT_NAME = (SELECT E.SHORT_NAME FROM eng_field E WHERE E.NUM = SPR_LABEL_NAME.NUM)
WHERE NUM IN (SELECT NUM FROM eng_field);
DROP TABLE eng_field;
-- Texts, advertisements and lines keep their numbers.
UPDATE SPR_LABEL_NAME SET NAME = 'Text ' || NUM_TEXT, SHORT_NAME = 'TEXT ' || NUM_TEXT
WHERE PARAM_TYPE = 1 AND NUM_TEXT NOT IN (9, 10, 19, 20);
UPDATE SPR_LABEL_NAME
SET NAME = 'Advert ' || (CASE NUM_TEXT WHEN 9 THEN 1 WHEN 10 THEN 2 WHEN 19 THEN 3 ELSE 4 END),
    SHORT_NAME = 'ADVERT ' || (CASE NUM_TEXT WHEN 9 THEN 1 WHEN 10 THEN 2 WHEN 19 THEN 3 ELSE 4 END)
WHERE PARAM_TYPE = 1 AND NUM_TEXT IN (9, 10, 19, 20);
UPDATE SPR_LABEL_NAME SET NAME = 'Line ' || (CASE WHEN NUM > 32 THEN NUM - 54 ELSE NUM - 27 END),
                          SHORT_NAME = 'LINE ' || (CASE WHEN NUM > 32 THEN NUM - 54 ELSE NUM - 27 END)
WHERE PARAM_TYPE = 2;

-- Reference lists.
UPDATE SPR_SIZE SET TITLE = '58 x ' || (SIZE_ID * 10 + 20) || ' mm';
UPDATE SPR_FRAME SET TITLE = NUM || (CASE NUM WHEN 1 THEN ' dot' ELSE ' dots' END);
UPDATE SPR_TYPE SET TITLE = CASE TYPE_ID WHEN 1 THEN 'COM port' ELSE 'Local network' END;

-- Designs of the label and bar-code formats and the texts of their text fields.
CREATE TEMP TABLE eng_design (design INTEGER, TITLE TEXT);
INSERT INTO eng_design VALUES
    ( 1, 'Standard 58x40'),           ( 2, 'Small 58x30'),
    ( 3, 'With contents 58x50'),      ( 4, 'With contents and code 58x60'),
    ( 5, 'With logo 58x60'),          ( 6, 'Full 58x70'),
    ( 7, 'Full with advert 58x80'),   ( 8, 'Full with advert 58x90'),
    ( 9, 'Cost 58x40'),               (10, 'With product code 58x50');
UPDATE layout_design SET TITLE = (SELECT E.TITLE FROM eng_design E WHERE E.design = layout_design.design);
DROP TABLE eng_design;

CREATE TEMP TABLE eng_text (NUM_TEXT INTEGER, TEXT TEXT);
INSERT INTO eng_text VALUES
    ( 1, 'Net weight, kg'), ( 2, 'Price per 1 kg'), ( 3, 'Cost'),
    ( 4, 'Packed:'),        ( 5, 'Sell by:'),       ( 6, 'PLU:'),
    ( 7, 'Product code:'),  ( 8, 'Group:'),
    ( 9, 'Thank you for your purchase!'), (10, 'Enjoy your meal!'),
    (11, 'Count, pcs'),     (12, 'Net weight, kg'), (13, 'Total'),
    (14, 'Packed:'),        (15, 'Sell by:'),       (16, 'PLU:'),
    (19, 'Thank you for your purchase!'), (20, 'Enjoy your meal!');
UPDATE layout_text SET TEXT = (SELECT E.TEXT FROM eng_text E WHERE E.NUM_TEXT = layout_text.NUM_TEXT);
DROP TABLE eng_text;

CREATE TEMP TABLE eng_bar (design INTEGER, TITLE TEXT);
INSERT INTO eng_bar VALUES
    ( 1, 'Weight PP TTTTT WWWWW K'),   ( 2, 'Cost PP TTTTT CCCCC K'),
    ( 3, 'By code PP NNNNN WWWWW K'),  ( 4, 'By code PP NNNNN CCCCC K'),
    ( 5, 'Weight P TTTTTT WWWWW K'),   ( 6, 'Weight PP TTTT WWWWWW K'),
    ( 7, 'With group PP GG TTT WWWWW K'), ( 8, 'Price PP TTTTT ZZZZZ K'),
    ( 9, 'Weight 20 TTTTT WWWWW K'),   (10, 'By code PP 0 NNNNNNNNN K');
UPDATE bar_design SET TITLE = (SELECT E.TITLE FROM eng_bar E WHERE E.design = bar_design.design);
DROP TABLE eng_bar;

-- Logos, the certification mark and the keyboard layouts.
UPDATE TBL_LOGO SET TITLE = CASE NUM
    WHEN -1 THEN 'Certification mark, black' WHEN -2 THEN 'Certification mark, white'
    WHEN 1 THEN 'Fresh' WHEN 2 THEN 'Special offer' WHEN 3 THEN 'Best seller' WHEN 4 THEN 'New' END;
UPDATE TBL_KEY SET TITLE = CASE NUM WHEN 0 THEN 'Standard keyboard' ELSE 'Empty No. ' || NUM END;

-- The standard product.
UPDATE TBL_PLU SET
    SERT_CODE = 'AB45', UPTIME = '5 d.',
    PLU_NAME_WATCH = WATCH_TEXT(0, 'Doctor''s sausage', 0, 'boiled, premium grade'),
    PLU_NAME_SCALE = SCALE_TEXT(0, 'Doctor''s sausage', 0, 'boiled, premium grade'),
    PLU_CONT_WATCH = WATCH_TEXT(0, 'Contents: pork, beef, eggs,', 0, 'dried cow''s milk, salt, spices.',
                                0, 'Keep at 0 to +6 °C.'),
    PLU_CONT_SCALE = SCALE_TEXT(0, 'Contents: pork, beef, eggs,', 0, 'dried cow''s milk, salt, spices.',
                                0, 'Keep at 0 to +6 °C.'),
    ADVERT_WATCH = WATCH_TEXT(0, 'Tasty and wholesome!'),
    ADVERT_SCALE = SCALE_TEXT(0, 'Tasty and wholesome!')
WHERE PLU_NUM = 0;
