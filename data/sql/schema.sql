-- Tables of every Taleko database (the reference database Data.mdb and the user databases).
--
-- Both kinds of database have exactly these tables and columns; they differ only in their rows
-- (SYS_SYSTEM.BASEtype: 1 reference, 2 user). The program creates and alters no table: a new user
-- database is a copy of DATA/Default.mdb.
--
-- Column types:
--   auto        INTEGER PRIMARY KEY AUTOINCREMENT: keys are never reused; the program reads a new
--               key back with last_insert_rowid().
--   integer     INTEGER (32-bit values; totals weights up to 48 bits).
--   text(n)     TEXT COLLATE UNOCASE: Unicode, compared and sorted without regard to case (Cyrillic
--               included). The program writes at most n characters; n is noted beside the column.
--   ScaleText   BLOB holding the exact bytes (Windows-1251 text with font, length and separator
--               bytes): PLU_NAME_SCALE, PLU_CONT_SCALE, ADVERT_SCALE, TEXT_SCALE.
--   date/time   TEXT 'YYYY-MM-DD HH:MM:SS'; NULL is "none".
--   picture     BLOB holding a whole BMP file; NULL is "no picture".
-- Names that begin with a digit ("1C_CODE", "1a" .. "13b") are always quoted.
-- No column is a foreign key; the program keeps the links itself.

-- Products.
CREATE TABLE TBL_PLU (
    PLU_ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    PLU_NUM         INTEGER,                        -- number on the scale; 0 = standard product
    PLU_STAT        INTEGER DEFAULT 0,              -- 1 = name centred on the label
    LABEL_FMT       INTEGER,                        -- TBL_LABEL.NUM
    BAR_FMT         INTEGER,                        -- TBL_BAR.NUM
    BAR_PR          INTEGER,                        -- bar-code prefix, one or two digits
    PLU_PRICE       INTEGER,                        -- price per kg in the smallest unit
    PACK_WEIG       INTEGER,                        -- tare, grams
    MAIN_GROUP      INTEGER,                        -- 0 .. 65535
    DAT_SALE        TEXT,                           -- fixed sell-by date and time, NULL = none
    SERT_CODE       TEXT COLLATE UNOCASE,           -- text(4): two letters and two digits, or empty
    CODE_NUM        INTEGER,                        -- product code
    "1C_CODE"       TEXT COLLATE UNOCASE,           -- text(50): accounting system's identifier
    UPTIMEDAY       INTEGER,                        -- shelf life: days
    UPTIMEHOUR      INTEGER,                        --             hours
    UPTIMEMIN       INTEGER,                        --             minutes
    UPTIME          TEXT COLLATE UNOCASE,           -- text(100): shelf life as text
    PLU_NAME_WATCH  TEXT COLLATE UNOCASE,           -- text(250): name, DisplayText
    PLU_NAME_SCALE  BLOB,                           -- name, ScaleText
    PLU_CONT_WATCH  TEXT COLLATE UNOCASE,           -- text(250): contents, DisplayText
    PLU_CONT_SCALE  BLOB,                           -- contents, ScaleText
    ADVERT_WATCH    TEXT COLLATE UNOCASE,           -- text(250): advertising text, DisplayText
    ADVERT_SCALE    BLOB                            -- advertising text, ScaleText
);
CREATE INDEX IX_PLU_NUM ON TBL_PLU (PLU_NUM);
-- The product import finds existing products by their accounting code, one look-up per record.
CREATE INDEX IX_PLU_1C_CODE ON TBL_PLU ("1C_CODE");

-- Label formats. NUM 0 is the fixed format of the standard-solutions mode.
CREATE TABLE TBL_LABEL (
    LABEL_ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    NUM             INTEGER,                        -- unique among NUM > 0
    TITLE           TEXT COLLATE UNOCASE,           -- text(100), unique among NUM > 0
    SIZE_ID         INTEGER,                        -- SPR_SIZE.SIZE_ID
    DEF             INTEGER DEFAULT 0               -- 1 on the one default format
);
CREATE INDEX IX_LABEL_NUM ON TBL_LABEL (NUM);

-- Elements of label formats: one row per format and SPR_LABEL_NAME row.
CREATE TABLE TBL_LABEL_DETAIL (
    LABEL_DETAIL_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    LABEL_ID        INTEGER,                        -- TBL_LABEL.LABEL_ID
    NUM             INTEGER,                        -- SPR_LABEL_NAME.NUM
    X               INTEGER DEFAULT 0,              -- mm from the left, 0 .. 54
    Y               INTEGER DEFAULT 0,              -- mm from the bottom edge, 0 .. 90
    h               INTEGER DEFAULT 0,              -- height, mm, 0 .. 90
    l               INTEGER DEFAULT 0,              -- length, mm, 0 .. 54
    STATUS_ID       INTEGER DEFAULT 0,
    PARAM           INTEGER,                        -- by PARAM_TYPE; NULL = none
    PARAM_TEXT      TEXT COLLATE UNOCASE,           -- text(50): title of PARAM in its list
    FONT_ID         INTEGER DEFAULT 0,
    FRAME_ID        INTEGER DEFAULT 0,
    LOGO_ID         INTEGER DEFAULT 0,
    TEXT_WATCH      TEXT COLLATE UNOCASE,           -- DisplayText of a text element
    TEXT_SCALE      BLOB                            -- ScaleText of a text element
);
CREATE INDEX IX_LABEL_DETAIL_LABEL ON TBL_LABEL_DETAIL (LABEL_ID, NUM);

-- Label fields: the catalogue of everything a label can hold (see data/CONTENT.md).
CREATE TABLE SPR_LABEL_NAME (
    NUM             INTEGER NOT NULL UNIQUE,        -- field number: main 1..32, totals 33..64
    NAME            TEXT COLLATE UNOCASE,           -- text(50)
    SHORT_NAME      TEXT COLLATE UNOCASE,           -- text(100): placeholder drawn by the preview
    SIDE            INTEGER,                        -- 1 main label, 2 totals label
    PARAM_TYPE      INTEGER,                        -- 0 mark, 1 text, 2 line, 3 bar code, 4 logo, 5 value
    NUM_TEXT        INTEGER,                        -- text number 1..20 of a text field
    NUM_SCALE       INTEGER,                        -- slot 4..70 in a format.dat record
    NUM_PRINT       INTEGER                         -- drawing order of the preview
);

-- Label sizes: SIZE_ID n is a label n * 10 + 20 mm long.
CREATE TABLE SPR_SIZE (
    SIZE_ID         INTEGER PRIMARY KEY,
    TITLE           TEXT COLLATE UNOCASE,           -- text(50)
    NUM             INTEGER                         -- list order
);

-- The ten scale fonts.
CREATE TABLE SPR_FONT (
    NUM             INTEGER,                        -- 1 .. 10
    TITLE           TEXT COLLATE UNOCASE            -- text(50)
);

-- Line widths: NUM n is n dots.
CREATE TABLE SPR_FRAME (
    NUM             INTEGER,                        -- 1 .. 10
    TITLE           TEXT COLLATE UNOCASE            -- text(50)
);

-- Bar-code position classes (one letter each) and digit indexes.
CREATE TABLE SPR_CHAR (
    TITLE           TEXT COLLATE UNOCASE,           -- text(1)
    NUM             INTEGER                         -- list order
);
CREATE TABLE SPR_NUM (
    NUM             INTEGER
);

-- Scale link types: 1 serial port, 2 LAN.
CREATE TABLE SPR_TYPE (
    TYPE_ID         INTEGER PRIMARY KEY,
    TITLE           TEXT COLLATE UNOCASE            -- text(50)
);

-- Bar-code formats: position n is the class letter "na" and the digit "nb"; position 13 is
-- always K, 1 (the check digit).
CREATE TABLE TBL_BAR (
    BAR_ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    NUM             INTEGER,                        -- unique among NUM > 0
    TITLE           TEXT COLLATE UNOCASE,           -- text(100), unique among NUM > 0
    "1a"  TEXT COLLATE UNOCASE, "1b"  TEXT COLLATE UNOCASE,
    "2a"  TEXT COLLATE UNOCASE, "2b"  TEXT COLLATE UNOCASE,
    "3a"  TEXT COLLATE UNOCASE, "3b"  TEXT COLLATE UNOCASE,
    "4a"  TEXT COLLATE UNOCASE, "4b"  TEXT COLLATE UNOCASE,
    "5a"  TEXT COLLATE UNOCASE, "5b"  TEXT COLLATE UNOCASE,
    "6a"  TEXT COLLATE UNOCASE, "6b"  TEXT COLLATE UNOCASE,
    "7a"  TEXT COLLATE UNOCASE, "7b"  TEXT COLLATE UNOCASE,
    "8a"  TEXT COLLATE UNOCASE, "8b"  TEXT COLLATE UNOCASE,
    "9a"  TEXT COLLATE UNOCASE, "9b"  TEXT COLLATE UNOCASE,
    "10a" TEXT COLLATE UNOCASE, "10b" TEXT COLLATE UNOCASE,
    "11a" TEXT COLLATE UNOCASE, "11b" TEXT COLLATE UNOCASE,
    "12a" TEXT COLLATE UNOCASE, "12b" TEXT COLLATE UNOCASE,
    "13a" TEXT COLLATE UNOCASE DEFAULT 'K', "13b" TEXT COLLATE UNOCASE DEFAULT '1'
);
CREATE INDEX IX_BAR_NUM ON TBL_BAR (NUM);

-- Logos (NUM > 0, 128 x 64 monochrome BMP) and the certification mark (NUM -1 black, -2 white).
CREATE TABLE TBL_LOGO (
    LOGO_ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    NUM             INTEGER,
    TITLE           TEXT COLLATE UNOCASE,           -- text(100), unique among NUM > 0
    LOGO            BLOB                            -- BMP file, NULL = empty
);
CREATE INDEX IX_LOGO_NUM ON TBL_LOGO (NUM);

-- Keyboard layouts and their keys.
CREATE TABLE TBL_KEY (
    KEY_ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    NUM             INTEGER,                        -- unique among NUM > 0
    TITLE           TEXT COLLATE UNOCASE            -- text(100), unique among NUM > 0
);
CREATE INDEX IX_KEY_NUM ON TBL_KEY (NUM);

CREATE TABLE TBL_KEY_DETAIL (
    KEY_DETAIL_ID   INTEGER PRIMARY KEY AUTOINCREMENT,
    KEY_ID          INTEGER,                        -- TBL_KEY.KEY_ID
    NO_KEY          INTEGER,                        -- key number
    PLU_NUM         INTEGER,                        -- product called up; NULL = free key
    KEY_TYPE        INTEGER DEFAULT 0
);
CREATE INDEX IX_KEY_DETAIL_KEY ON TBL_KEY_DETAIL (KEY_ID, NO_KEY);

-- Scales of the shop.
CREATE TABLE TBL_CONF (
    CONF_ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    TYPE_ID          INTEGER,                       -- SPR_TYPE.TYPE_ID
    KEY_NUM          INTEGER,                       -- TBL_KEY.NUM of the scale's layout
    TITLE            TEXT COLLATE UNOCASE,          -- text(100), unique
    ADDR             TEXT COLLATE UNOCASE,          -- text(50): port number or IPv4 address
    PORT,                                           -- not used; kept as it comes
    LAST_LOAD_DATE   TEXT,                          -- date/time
    LAST_TOTAL_DATE  TEXT,                          -- date/time
    LAST_UPLOAD_DATE TEXT,                          -- date/time
    LOAD             INTEGER DEFAULT 0,             -- 1 = ticked for the next exchange
    STATUS           INTEGER DEFAULT 0              -- 1 = answered the last poll
);

-- Saved sales totals and the totals just read (same columns).
CREATE TABLE TBL_LOG (
    LOG_ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    PLU_NUM         INTEGER,
    PLU_NAME        TEXT COLLATE UNOCASE,           -- text(250): DisplayText name when read
    DAY_WEIGHT      INTEGER,                        -- grams, up to 48 bits
    DAY_COUNT       INTEGER,                        -- 16-bit count of weighings
    MONTH_WEIGHT    INTEGER,
    MONTH_COUNT     INTEGER,
    TRANS_DATE      TEXT,                           -- date/time of the last weighing, NULL = none
    CREATE_DATE     TEXT,                           -- date/time the totals were read
    BALANCE         TEXT COLLATE UNOCASE            -- text(100): the scale's name
);
CREATE TABLE TMP_LOG (
    LOG_ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    PLU_NUM         INTEGER,
    PLU_NAME        TEXT COLLATE UNOCASE,
    DAY_WEIGHT      INTEGER,
    DAY_COUNT       INTEGER,
    MONTH_WEIGHT    INTEGER,
    MONTH_COUNT     INTEGER,
    TRANS_DATE      TEXT,
    CREATE_DATE     TEXT,
    BALANCE         TEXT COLLATE UNOCASE
);

-- Settings: one row per key (keys in data/CONTENT.md).
CREATE TABLE SYS_SYSTEM (
    SISTEM_ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    TITLE           TEXT COLLATE UNOCASE NOT NULL UNIQUE, -- the key
    VALUE           TEXT COLLATE UNOCASE,
    COMMENT         TEXT COLLATE UNOCASE
);
