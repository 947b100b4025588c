-- Content of the English empty user database LANGUAGE/ENG/Default.mdb: the built-in one (user.sql
-- runs first), then the English titles and texts of the reference lists, designs, logos and keyboard
-- layouts (reference_eng.sql), then this: the empty rows named in English. It runs before
-- elements.sql, so the formats, their elements and parameter titles come out in English.

UPDATE label_number SET TITLE = 'Empty No. ' || NUM WHERE TITLE IS NOT NULL;
UPDATE bar_number SET TITLE = 'Empty No. ' || NUM WHERE TITLE IS NOT NULL;
-- The logos of a user database start empty; only the certification marks carry pictures.
UPDATE TBL_LOGO SET TITLE = 'Empty No. ' || NUM WHERE NUM > 0;
