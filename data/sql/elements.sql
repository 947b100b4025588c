-- Runs last for both databases: the rows named in label_number and bar_number, the elements of
-- every label format, the keys of every keyboard layout, and the parameter titles of the elements.

INSERT INTO TBL_BAR (NUM, TITLE, "1a", "1b", "2a", "2b", "3a", "3b", "4a", "4b", "5a", "5b", "6a", "6b", "7a", "7b", "8a", "8b", "9a", "9b", "10a", "10b", "11a", "11b", "12a", "12b", "13a", "13b")
SELECT B.NUM, COALESCE(B.TITLE, D.TITLE),
       substr(D.pattern, 1, 1), substr(D.pattern, 2, 1),
       substr(D.pattern, 3, 1), substr(D.pattern, 4, 1),
       substr(D.pattern, 5, 1), substr(D.pattern, 6, 1),
       substr(D.pattern, 7, 1), substr(D.pattern, 8, 1),
       substr(D.pattern, 9, 1), substr(D.pattern, 10, 1),
       substr(D.pattern, 11, 1), substr(D.pattern, 12, 1),
       substr(D.pattern, 13, 1), substr(D.pattern, 14, 1),
       substr(D.pattern, 15, 1), substr(D.pattern, 16, 1),
       substr(D.pattern, 17, 1), substr(D.pattern, 18, 1),
       substr(D.pattern, 19, 1), substr(D.pattern, 20, 1),
       substr(D.pattern, 21, 1), substr(D.pattern, 22, 1),
       substr(D.pattern, 23, 1), substr(D.pattern, 24, 1),
       substr(D.pattern, 25, 1), substr(D.pattern, 26, 1)
FROM bar_number B JOIN bar_design D ON D.design = B.design ORDER BY B.NUM;

INSERT INTO TBL_LABEL (NUM, TITLE, SIZE_ID, DEF)
SELECT N.NUM, COALESCE(N.TITLE, D.TITLE), COALESCE(N.SIZE_ID, D.SIZE_ID), N.DEF
FROM label_number N LEFT JOIN layout_design D ON D.design = N.design ORDER BY N.NUM;

-- One element per label format and label field; placed ones from the format's design.
CREATE TEMP VIEW layout_placed AS
SELECT u.design, b.NUM, b.X, b.Y + u.dy AS Y, b.l, b.h,
       CASE WHEN b.NUM IN (15, 47) THEN d.bar ELSE b.PARAM END AS PARAM
FROM layout_use u
JOIN layout_block b ON b.block = u.block
JOIN layout_design d ON d.design = u.design;

INSERT INTO TBL_LABEL_DETAIL (LABEL_ID, NUM, X, Y, h, l, STATUS_ID, PARAM, PARAM_TEXT, FONT_ID, FRAME_ID,
                              LOGO_ID, TEXT_WATCH, TEXT_SCALE)
SELECT L.LABEL_ID, F.NUM,
       COALESCE(P.X, 0), COALESCE(P.Y, 0), COALESCE(P.h, 0), COALESCE(P.l, 0), 0, P.PARAM, NULL, 0, 0, 0,
       CASE WHEN P.NUM IS NOT NULL AND T.TEXT IS NOT NULL THEN WATCH_TEXT(0, T.TEXT) ELSE '' END,
       CASE WHEN P.NUM IS NOT NULL AND T.TEXT IS NOT NULL THEN SCALE_TEXT(0, T.TEXT) ELSE SCALE_TEXT() END
FROM TBL_LABEL L
CROSS JOIN SPR_LABEL_NAME F
LEFT JOIN label_number D ON D.NUM = L.NUM
LEFT JOIN layout_placed P ON P.design = D.design AND P.NUM = F.NUM
LEFT JOIN layout_text T ON T.NUM_TEXT = F.NUM_TEXT AND F.PARAM_TYPE = 1
ORDER BY L.NUM, F.NUM;

-- Parameter titles, as the label editor computes them.
UPDATE TBL_LABEL_DETAIL SET PARAM_TEXT = (
    SELECT CASE F.PARAM_TYPE
               WHEN 1 THEN (SELECT TITLE FROM SPR_FONT WHERE NUM = TBL_LABEL_DETAIL.PARAM)
               WHEN 5 THEN (SELECT TITLE FROM SPR_FONT WHERE NUM = TBL_LABEL_DETAIL.PARAM)
               WHEN 2 THEN (SELECT TITLE FROM SPR_FRAME WHERE NUM = TBL_LABEL_DETAIL.PARAM)
               WHEN 3 THEN (SELECT TITLE FROM TBL_BAR WHERE NUM = TBL_LABEL_DETAIL.PARAM AND NUM > 0)
               WHEN 4 THEN (SELECT TITLE FROM TBL_LOGO WHERE NUM = TBL_LABEL_DETAIL.PARAM AND NUM > 0)
               WHEN 0 THEN (SELECT TITLE FROM TBL_LOGO WHERE NUM = TBL_LABEL_DETAIL.PARAM AND NUM < 0)
           END
    FROM SPR_LABEL_NAME F WHERE F.NUM = TBL_LABEL_DETAIL.NUM)
WHERE PARAM IS NOT NULL;

-- Keys 1..99 of every keyboard layout, all free.
INSERT INTO TBL_KEY_DETAIL (KEY_ID, NO_KEY, PLU_NUM, KEY_TYPE)
WITH RECURSIVE key_no(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM key_no WHERE n < 99)
SELECT K.KEY_ID, key_no.n, NULL, 0 FROM TBL_KEY K CROSS JOIN key_no ORDER BY K.NUM, key_no.n;

DROP VIEW layout_placed;
