/*
 * Holds the module's built-in texts as a constant table of id and text pairs and looks texts up by
 * id. FillIn and FillInValues put caller values into the numbered %1 to %9 places of a text. The
 * failure helpers turn database status codes, system error numbers and file read errors into
 * sentences fetched through a TextLookup, so a translation can replace any of them. BuiltInTexts
 * is a TextLookup served from the table that records every id it cannot find.
 */
#include "unitMainDataTexts.h"

#include <cerrno>
#include <cstring>

namespace core {

namespace {

// Each entry pairs an id with its text; FindMainDataText returns the first entry whose id matches,
// so a repeated id would hide the later entry. Texts ending in a blank, a colon or a quote are
// joined to further text by their callers. Texts with %1, %2 and so on are filled through FillIn,
// which replaces only %1 to %9 and only as many places as values are given. The texts are string
// literals in static storage, so the pointers handed out stay valid for the whole run.
constexpr MainDataText kTexts[] = {
    // Opening a database file, settings, versions, language.
    {"IDS_3", "Невозможно прочесть системное значение "},
    {"IDS_11", "Ошибка сжатия базы данных"},
    {"IDS_12", "Сообщение:"},
    {"IDS_19", "Невозможно открыть базу данных"},
    {"IDS_105", "Невозможно загрузить язык "},
    {"IDS_106", "Сообщение:"},
    {"IDS_127", "Pondera"},
    {"IDS_128", "Будет загружена база данных Pondera по умолчанию для языка "},
    {"IDS_129", "Невозможно загрузить базу данных Pondera по умолчанию для языка "},
    {"IDS_130", "Переустановите программу!"},
    {"IDS_134", "базу данных Pondera для языка \""},
    {"IDS_135", "Пользователя"},
    {"IDS_138", "Пользовательскую базу данных \""},
    {"IDS_139", "Будет загружена ближайшая Пользовательская база данных "},
    {"IDS_144", "Будет создана и загружена пустая база данных Пользователя по умолчанию"},
    {"IDS_145", "Невозможно создать базу данных Пользователя по умолчанию "},
    {"IDS_151", "Невозможно загрузить базу данных Пользователя по умолчанию "},
    {"IDS_179", "Невозможно подключить "},
    {"IDS_180", "т.к. версия базы данных программы "},
    {"IDS_181", " не совпадает с версией подключаемой базы "},
    {"IDS_182", "вместо базы данных Pondera подключается Пользовательская база данных."},
    {"IDS_183", "вместо Пользовательской базы данных подключается база данных Pondera."},
    {"IDS_185", "т.к. "},
    {"strSETTING_NOT_INT", "Системное значение \"%1\" не является целым числом: \"%2\"!"},
    {"strSETTING_NOT_WRITTEN", "Невозможно записать системное значение \"%1\": его нет в таблице!"},
    {"strCOMPACT_OPEN", "База данных открыта программой; сжатие невозможно."},
    {"strSETTING_WRITE_FAILED", "Невозможно записать системное значение \"%1\" в файл \"%2\":"},
    {"strSETTINGS_WRITE_FAILED", "Невозможно сохранить настройки программы в файл \"%1\":"},
    {"strSETTING_READ_FAILED", "Невозможно прочесть системное значение \"%1\" из файла \"%2\":"},
    {"strSETTINGS_READ_ONLY",
     "Настройки программы не будут сохранены: файл \"%1\" доступен только для чтения. "
     "Программа работает с прочитанными настройками."},
    {"strBASE_READ_ONLY",
     "База данных \"%1\" доступна только для чтения: изменения в ней не будут сохранены."},
    {"strBASE_BUSY", "Файл базы данных \"%1\" занят другой программой."},
    {"strBASE_LOST", "Файл Пользовательской базы данных \"%1\" удалён или заменён другой программой: "
                     "изменения в него больше не записываются."},
    {"strBASE_LOST_LATER", "Другая база данных будет подключена после закрытия открытых окон."},
    {"strBASE_RETRY", "Повторить попытку? (\"Нет\" - завершить работу программы)"},
    {"strREGISTRY_PROBLEM", "Файл параметров программы не может быть прочитан или записан:"},
    {"strLANG_FILE_MISSING", "Файл не найден: \"%1\""},
    {"strLANG_FILE_NOT_REGULAR", "Это не обычный файл: \"%1\""},
    {"strLANG_FILE_TOO_LARGE", "Файл \"%1\" больше %2 байт"},
    {"strLANG_FILE_UNREADABLE", "Файл \"%1\" не может быть прочитан"},
    {"strPIC_NOT_PICTURE", "Файл \"%1\" не является рисунком %2"},
    {"strPIC_NO_SET", "\"%1\" не является набором рисунков папки PIC"},
    {"strFONT_WRONG_SIZE", "Шрифт \"%1\" размером %2 x %3 точек вместо %4 x %5"},

    // Failures of the database layer (DatabaseFailureText).
    {"strDB_NOT_FOUND", "Файл базы данных не найден"},
    {"strDB_NOT_A_DATABASE", "Файл не является базой данных программы"},
    {"strDB_WRONG_PASSWORD", "Неверный пароль базы данных"},
    {"strDB_BUSY", "Файл базы данных занят другой программой"},
    {"strDB_READ_ONLY", "Файл базы данных доступен только для чтения"},
    {"strDB_DISK_FULL", "На диске нет свободного места"},
    {"strDB_REFERENCED", "На запись имеются ссылки"},
    {"strDB_EXISTS", "Файл уже существует"},
    {"strDB_FILE_GONE", "Файл базы данных удалён или заменён другой программой: изменение не записано"},
    {"strHOME_NOT_READY", "Невозможно подготовить папку программы \"%1\":"},
    // Failures of writing a file (FileFailureReason); a full disk is told by strDB_DISK_FULL.
    {"strFILE_READ_ONLY", "Папка или файл доступны только для чтения"},
    {"strFILE_WHY", "Причина: "},

    // Common strings.
    {"strSCALE_TITLE", "Стандартные весы"},
    {"strFIND_SCALE", "Найденные №"},
    {"strLOAD_SHE", "Загруженная №"},
    {"strLOAD_HE", "Загруженный №"},
    {"strEMPTY_SHE", "Пустая №"},
    {"strEMPTY_HE", "Пустой №"},
    {"strPLU_NOT_CODE", "!!!Незапрограммированный товар!!!"},
    {"strPLU_NOT_FOUND", "!!!Данного PLU не существует!!!"},
    {"strSERT_MASK", "[[А-Яа-я][А-Яа-я]\\d\\d | '']"},
    {"strSERT_TEXT", "АЯ45"},

    // Services: exports of a grid, shelf life.
    {"IDS_24", "На данном компьютере не установлен MS Excel"},
    {"IDS_25", "Таблица с итогами будет сохранена по адресу:"},
    {"IDS_32", "Файл с итогами сохранен по адресу:"},
    {"strEXPORT_FAILED", "Невозможно сохранить файл \"%1\":"},
    {"IDS_44", " дн."},
    {"IDS_45", " ч."},
    {"IDS_46", " мин."},

    // The label preview.
    {"IDS_23", "Ошибка №3!!! Дефаултный label_id не найден!!!"},
    {"IDS_29", "Ошибка №4!!! Для PLU нет label_id равны нулю!!!"},

    // The scale-file builder.
    {"IDS_1", "Ошибка создания файла Продуктов!"},
    {"IDS_2", "Формирование файлов..."},
    {"IDS_4", "Формирование файла Продуктов..."},
    {"IDS_22", "Ошибка записи в файл Продуктов!"},
    {"IDS_26", "Формирование файла Форматов..."},
    {"IDS_28", "Ошибка создания файла Форматов!"},
    {"IDS_35", "Ошибка записи в файл Форматов!"},
    {"IDS_36", "Формирование файла Текстов..."},
    {"IDS_38", "Ошибка создания файла Текстов!"},
    {"IDS_42", "Ошибка №5!!! При выгрзке для формата не найден текст"},
    {"IDS_43", "Ошибка записи в файл Текстов!"},
    {"IDS_47", "Формирование файла Функций клавиатуры..."},
    {"IDS_49", "Ошибка создания файла Функций клавиатуры!"},
    {"IDS_54", "Ошибка записи в файл Функций клавиатуры!"},
    {"IDS_55", "Формирование файла Штрихкодов..."},
    {"IDS_57", "Ошибка создания файла Штрихкодов!"},
    {"IDS_59", "Ошибка записи в файл Штрихкодов!"},
    {"IDS_60", "Формирование файла Логотипов..."},
    {"IDS_62", "Ошибка создания файла Логотипов!"},
    // No message of its own exists for a failed logo record; this one names the file like the others.
    {"strLOGO_WRITE", "Ошибка записи в файл Логотипов!"},
    // Behind a write error: what could not be written, and why.
    {"strDB_FAILURE", "Ошибка базы данных: "},
    {"strPRODUCT_NO", "Товар № "},
    {"strLABEL_NO", "Формат этикетки № "},
    {"strLABEL_TEXT_NO", ", текст "},
    {"strBAR_NO", "Формат штрихкода № "},
    {"strLOGO_NO", "Логотип № "},
    {"strKEY_NO", "Клавиша № "},
    {"strLOGO_PICTURE", "не удалось сохранить рисунок "},
    {"strFIELD_RANGE", "Значение %1 поля %2 не помещается в файл весов"},
    {"strSALE_DATE", "Поле DAT_SALE: неверная дата"},

    // The reader of the scale files, the totals file and the memory card.
    {"IDS_76", "Чтение файлов..."},
    {"IDS_78", "Ошибка открытия файла Продуктов!"},
    {"IDS_79", "Чтение файла Продуктов..."},
    {"IDS_103", "Ошибка открытия файла Форматов!"},
    {"IDS_104", "Чтение файла Форматов..."},
    {"IDS_112", "Ошибка открытия файла Текстов!"},
    {"IDS_113", "Чтение файла Текстов..."},
    {"IDS_125", "Ошибка открытия файла Функций клавиатуры!"},
    {"IDS_126", "Чтение файла Функций клавиатуры..."},
    {"IDS_143", "Ошибка открытия файла Штрихкодов!"},
    {"IDS_146", "Чтение файла Штрихкодов..."},
    {"IDS_150", "Ошибка открытия файла Логотипов!"},
    {"IDS_152", "Чтение файла Логотипов..."},
    {"IDS_157", "Ошибка открытия файла Итогов!"},
    {"IDS_158", "Чтение итогов..."},
    {"IDS_159", "Чтение файла Итогов..."},
    {"IDS_160", "Ошибка обработки файла Итогов!"},
    {"IDS_187", "Копирование файлов..."},
    {"IDS_191", "Ошибка копирования файлов!"},
    {"IDS_192", "Ошибка создание файлов базы данных!"},
    {"IDS_193", "Карта"},
    {"IDS_194", "Ошибка обработки файла итогов!"},
    {"IDS_195", "Ошибка обработки файлов базы данных!"},
    // Behind IDS_201: which file, where, and why; the catalogue is left as it was.
    {"IDS_FILE", "Файл: "},
    {"IDS_RECORD", ", запись с байта "},
    {"IDS_DB", "Ошибка записи в базу данных: "},

    // The refusals of the scale data file routines (engine/unitScaleFileTexts.h): a value that does not
    // fit, a damaged data file or scale text, a logo picture that is no logo, a file that cannot be
    // created, written, opened or read.
    {"strSCALEFILE_FIELD", "Поле %1: "},
    {"strSCALEFILE_VALUE_RANGE", "Значение %1 поля %2 не помещается в файл весов (допустимо от %3 до %4)"},
    {"strSCALEFILE_FIELD_CODE_PAGE", "Текст поля %1 содержит символ, которого нет в кодовой странице весов"},
    {"strSCALEFILE_PRODUCTS_CUT", "Файл Продуктов обрывается внутри записи (смещение %1)"},
    {"strSCALEFILE_FORMATS_CUT", "Файл Форматов обрывается внутри записи (смещение %1)"},
    {"strSCALEFILE_TEXTS_CUT", "Файл Текстов обрывается внутри записи (смещение %1)"},
    {"strSCALEFILE_BARCODES_CUT", "Файл Штрихкодов обрывается внутри записи (смещение %1)"},
    {"strSCALEFILE_LOGOS_CUT", "Файл Логотипов обрывается внутри записи (смещение %1)"},
    {"strSCALEFILE_KEYBOARD_CUT", "Файл Функций клавиатуры обрывается внутри записи (смещение %1)"},
    {"strSCALEFILE_SUMMARY_CUT", "Файл Итогов обрывается внутри записи (смещение %1)"},
    {"strSCALEFILE_NOT_A_DATE", "Поле %1 не является датой (смещение %2)"},
    {"strSCALEFILE_PRODUCT_TOO_LONG",
     "Тексты товара слишком длинные для записи файла Продуктов (%1 байт при допустимых 65535)"},
    {"strSCALEFILE_SALE_DATE", "Дата продажи вне диапазона 2000-2099 годов или неверна"},
    {"strSCALEFILE_TOTALS_DATE", "Неверная дата итогов"},
    {"strSCALEFILE_LOGO_BYTES", "Изображение логотипа должно занимать 1024 байта"},
    {"strSCALEFILE_CREATE", "Не удалось создать файл %1: %2"},
    {"strSCALEFILE_CLOSED", "Файл закрыт: %1: %2"},
    {"strSCALEFILE_WRITE", "Ошибка записи в файл %1: %2"},
    {"strSCALEFILE_OPEN", "Не удалось открыть файл %1: %2"},
    {"strSCALEFILE_READ", "Ошибка чтения файла %1: %2"},
    {"strSCALETEXT_CODE_PAGE", "Текст содержит символ, которого нет в кодовой странице весов"},
    {"strSCALETEXT_LINE_CUT", "Строка весов обрывается до длины строки"},
    {"strSCALETEXT_LINE_PAST_END", "Длина строки весов выходит за конец текста"},
    {"strSCALETEXT_NO_SEPARATOR", "Строка весов не заканчивается разделителем"},
    {"strSCALETEXT_BAD_SEPARATOR", "Неверный разделитель строки весов"},
    {"strSCALETEXT_TOO_LONG", "Текст весов длиннее 65535 байт"},
    {"strSCALETEXT_TRAILING", "За концом текста весов следуют лишние байты"},
    {"strSCALETEXT_LINE_TOO_LONG", "Строка весов длиннее 255 символов"},
    {"strSCALETEXT_FONT_RANGE", "Номер шрифта вне диапазона 0..255"},
    {"strLOGO_BMP_NOT_BMP", "Логотип не является файлом BMP"},
    {"strLOGO_BMP_OLD_HEADER", "Формат заголовка BMP логотипа не поддерживается"},
    {"strLOGO_BMP_CUT_HEADER", "Файл BMP логотипа обрывается в заголовке"},
    {"strLOGO_BMP_BAD_HEADER", "Неверный заголовок BMP логотипа"},
    {"strLOGO_BMP_COLOUR", "Неверный цветовой формат Логотипа!"},
    {"strLOGO_BMP_COMPRESSED", "Сжатые файлы BMP логотипа не поддерживаются"},
    {"strLOGO_BMP_SIZE", "Неверный размер Логотипа!"},
    {"strLOGO_BMP_PALETTE", "Палитра BMP логотипа больше двух цветов"},
    {"strLOGO_BMP_CUT_PALETTE", "Файл BMP логотипа обрывается в палитре"},
    {"strLOGO_BMP_CUT_IMAGE", "Файл BMP логотипа обрывается в изображении"},
    {"strLOGO_BMP_OUTSIDE_PALETTE", "Изображение логотипа использует цвет вне палитры"},
    {"strPICTURE_TOO_SMALL", "Размер изображения должен быть не меньше 1 x 1"},
    {"strPICTURE_ROWS", "Строки изображения не совпадают с его размером"},
    // A new product when the largest number is taken.
    {"strPLU_NO_FREE_NUMBER", "Нет свободного номера PLU для нового товара"},

    // The product import from the accounting system's dBase file: captions of the fields, outcomes
    // and the reasons a record is refused.
    {"strIMPORT_6", "Центровки"},
    {"strIMPORT_8", "Код товара"},
    {"strIMPORT_12", "Префикс ШК"},
    {"strIMPORT_14", "Штрихкод"},
    {"strIMPORT_16", "Номер группы"},
    {"strIMPORT_18", "Наименование группы"},
    {"strIMPORT_20", "Номер ед.изм."},
    {"strIMPORT_22", "Наименование ед.изм."},
    {"strIMPORT_24", "Стоимость"},
    {"strIMPORT_26", "Код сертификации"},
    {"strIMPORT_28", "Вес тары"},
    {"strIMPORT_30", "Срок годности"},
    {"strIMPORT_32", "Дата годности"},
    {"strIMPORT_35", "Состав товара №1"},
    {"strIMPORT_37", "Состав товара №2"},
    {"strIMPORT_39", "Состав товара №3"},
    {"strIMPORT_41", "Состав товара №4"},
    {"strIMPORT_43", "Инф. сообщение"},
    {"strIMPORT_45", "Инф. сообщение №1"},
    {"strIMPORT_46", "Код 1С"},
    {"strIMPORT_47", "Инф. сообщение №2"},
    {"strIMPORT_52", "Наименование товара"},
    {"strIMPORT_77", "Загружено"},
    {"strIMPORT_99", "Обновлено"},
    {"strIMPORT_100", "Ошибка"},
    {"strIMPORT_101", "Внимание"},
    {"strIMPORT_102", "№"},
    {"strIMPORT_103", " - Код:"},
    {"strIMPORT_104", " Отсутствует: "},
    {"strIMPORT_105", " Неверно загружены: "},
    {"strIMPORT_REFUSED", " Не загружено: "},
    {"strIMPORT_PRICE_RANGE", "%1 вне диапазона от 0 до 159999.99"},
    {"strIMPORT_GROUP_RANGE", "%1 вне диапазона от 0 до 65535"},
    {"strIMPORT_SERT_FORMAT", "%1 не из двух букв и двух цифр"},
    {"strIMPORT_TOO_LONG", "%1 длиннее %2 символов"},
    {"strIMPORT_PLU", "Код PLU"},
    {"strIMPORT_PLU_NEGATIVE", "%1 меньше нуля"},
    {"strIMPORT_PLU_TAKEN", "номер PLU %1 уже занят другим товаром"},
    {"strIMPORT_RANGE", "%1 вне диапазона от %2 до %3"},
    {"strIMPORT_SALE_RANGE", "%1 вне 2000 - 2099 годов"},
    {"strIMPORT_TEXT_RANGE", "%1 не помещается в запись файла весов"},
    {"strIMPORT_NO_NUMBER", "не осталось свободного номера PLU"},
    {"strIMPORT_UNLISTED", "Ещё записей, загруженных без замечаний: %1"},
    {"strIMPORT_UNLISTED_REMARKS", "Ещё записей с замечаниями: %1"},
    // Why the product file cannot be read.
    {"strDBF_MISSING", "файл не найден"},
    {"strDBF_NOT_REGULAR", "это не обычный файл"},
    {"strDBF_TOO_LARGE", "файл больше %1 байт"},
    {"strDBF_UNREADABLE", "Файл не читается: "},
    {"strDBF_SHORT", "файл слишком короткий для таблицы dBase"},
    {"strDBF_NOT_TABLE", "файл не является таблицей dBase"},
    {"strDBF_HEADER", "заголовок таблицы повреждён"},
    {"strDBF_FIELDS", "список полей таблицы повреждён"},
    {"strDBF_RECORDS", "таблица короче, чем сказано в её заголовке (%1 записей)"},
    {"strDBF_MEMO", "файл примечаний (.dbt) повреждён"},

    // The import of a database of the versions 2.0 and 1.0.
    {"strVER2_2", "Выбранный файл не является базой данных Pondera 2.0!"},
    {"strVER2_199", "Выбранный файл не является базой данных Pondera 1.0!"},
    {"strVER2_3", "Сообщение:\""},
    {"strVER2_6", "Загрузка базы данных..."},
    {"strVER2_7", "Загрузка Продуктов..."},
    {"strVER2_71", "Загрузка Форматов..."},
    {"strVER2_100", "Загрузка Текстов..."},
    {"strVER2_118", "Загрузка Функций клавиатуры..."},
    {"strVER2_135", "Загрузка Штрихкодов..."},
    {"strVER2_145", "Загрузка Логотипов..."},
    {"strVER2_156", "Загрузка Весового комплекса..."},
    {"strVER2_190", "Загрузка Наименований полей этикетки..."},
    // A failure while copying: everything is rolled back.
    {"strVER2_DB", "Ошибка записи в базу данных, база данных оставлена без изменений: "},
    {"strVER2_FITTED",
     "Значения товаров, которые нельзя записать в файл весов, заменены ближайшими допустимыми: %1. Проверьте эти товары!"},
    {"strVER2_COLLISION",
     "Товары с одинаковыми номерами загружены из разных режимов работы: %1. Проверьте номера товаров!"},
    // A long list of products in those boxes: the first ones, then how many more.
    {"strVER2_MORE", "%1 и ещё %2"},
    // What the reader of the old Access files tells of a file it cannot read.
    {"strOLDBASE_MISSING", "Файл не найден."},
    {"strOLDBASE_DENIED", "Нет прав на чтение файла."},
    {"strOLDBASE_LOOP", "Слишком много символических ссылок на пути к файлу (ссылки замкнуты в круг)."},
    {"strOLDBASE_NOT_REGULAR", "Это не обычный файл (папка, канал или устройство)."},
    {"strOLDBASE_OPEN_FAILED", "Невозможно открыть файл: %1"},
    {"strOLDBASE_NOT_ACCESS", "Файл не является базой данных Access."},
    {"strOLDBASE_NO_CATALOGUE", "Невозможно прочесть список таблиц базы данных Access."},
    {"strOLDBASE_NO_TABLE", "В базе данных нет таблицы %1."},
    {"strOLDBASE_NO_COLUMN", "В таблице %2 нет столбца %1."},
    {"strOLDBASE_DAMAGED", "Файл повреждён: его не удалось прочесть."},
    {"strOLDBASE_NO_READER", "Невозможно запустить программу чтения баз данных Access \"%1\": %2"},

    // The exchange engine.
    {"IDS_196", "Неправильные аргументы вызова!"},
    {"IDS_197", "Весы не отвечают либо ошибка открытия COM-порта!"},
    {"IDS_198", "Не установлено соединение с весами!"},
    {"IDS_199", "Ошибка обмена данными с весами!"},
    {"IDS_200", "Ошибка открытия файла!"},
    {"IDS_201", "Ошибка чтения файла: неправильный формат файла!"},
    {"IDS_202", "Весы сообщили об ошибке обращения к файлу!"},
    {"IDS_203", "Недокументированная ошибка!"},
    {"IDS_204", "Сообщение:"},
    {"IDS_209", "Опрос весов..."},
    {"IDS_217", "Загрузка"},
    {"IDS_218", "Получение"},
    {"IDS_219", "Критическая ошибка библиотеки!"},
    {"IDS_222", " файлов..."},
    {"IDS_249", "итогов"},
    {"IDS_251", "продуктов"},
    {"IDS_252", "форматов"},
    {"IDS_253", "текстов"},
    {"IDS_254", "функций клавиатуры"},
    {"IDS_255", "штрихкодов"},
    {"IDS_256", "логотипов"},
    {"IDS_257", "ошибка 0: hDornDevice не инициализирован!"},
    {"IDS_260", " файла "},
    // Shown when a scale stops reporting in the middle of an exchange.
    {"IDS_WATCHDOG", "Весы не отвечают: обмен прерван."},
    // Asked to start while another exchange or search still runs.
    {"strEXCHANGE_BUSY", "Обмен с весами уже идёт. Дождитесь его окончания."},
    // The button beside the bars that stops an exchange while its files go.
    {"strEXCHANGE_CANCEL", "Прервать"},
    // A totals file with more records than any scale holds products.
    {"strSUMMARY_TOO_LARGE", "Файл итогов больше, чем могут хранить весы."},
};

} // namespace

// The whole table in declaration order; the span refers to static storage and never dangles.
std::span<const MainDataText> MainDataTextTable() {
    return kTexts;
}

// Linear search by exact id, case-sensitive, returning the first match. An unknown id gives null,
// which callers such as BuiltInTexts::Text test before using the pointer.
const char *FindMainDataText(std::string_view id) {
    for (const MainDataText &t : kTexts)
        if (id == t.id)
            return t.text;
    return nullptr;
}

namespace {

// Shared by FillIn and FillInValues; Values only needs size() and begin() giving random access,
// which both std::initializer_list and std::span supply.
template <class Values> std::string FillInFrom(std::string_view text, const Values &values) {
    std::string out;
    // The text's size is only a lower bound; values longer than their two-character place grow the
    // string further.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // n is the value index the next character names: '1' gives 0 and '9' gives 8. Any
        // character below '1', including multi-byte UTF-8 bytes on a signed char, wraps to a huge
        // size_t, while one above '9' gives 9 or more. At the last character, n is set to
        // values.size() so a trailing '%' is copied literally.
        const size_t n = i + 1 < text.size() ? size_t(text[i + 1] - '1') : values.size();
        // A place is filled only when a value exists for it and its digit is 1 to 9. Example: "%3"
        // with two values stays "%3", and "%0" stays "%0".
        if (text[i] == '%' && n < values.size() && n < 9) {
            // The value is appended as it stands and never rescanned, so a value that itself holds
            // "%1" stays literal.
            out += values.begin()[n];
            // Skips the digit that named the place, so it is not copied after the value.
            ++i;
        } else {
            // Every other character, including a '%' whose place cannot be filled, is copied
            // unchanged. Example: "%%1" with {"A"} gives "%A".
            out += text[i];
        }
    }
    // Example: "%1 и ещё %2" with {"A", "3"} gives "A и ещё 3".
    return out;
}

} // namespace

// For values written at the call, such as FillIn(text, {path}); the views must outlive the call
// only.
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values) {
    return FillInFrom(text, values);
}

// For values gathered at run time, such as a list of product numbers.
std::string FillInValues(std::string_view text, std::span<const std::string> values) {
    return FillInFrom(text, values);
}

namespace {

// The sentence of a failure the program can tell in its own words; null for the others.
const char *FailureSentence(const db::Status &status) {
    // Null means the program has no sentence of its own for the code, and callers then show the
    // status message instead.
    const char *id = nullptr;
    // Each listed code maps to one table id; codes that are not listed, Refused among them, fall
    // to the default case and keep null.
    switch (status.code()) {
    case db::ErrorCode::FileNotFound:
        id = "strDB_NOT_FOUND";
        break;
    case db::ErrorCode::NotADatabase:
        id = "strDB_NOT_A_DATABASE";
        break;
    case db::ErrorCode::WrongPassword:
        id = "strDB_WRONG_PASSWORD";
        break;
    case db::ErrorCode::Busy:
        id = "strDB_BUSY";
        break;
    case db::ErrorCode::FileReadOnly:
        id = "strDB_READ_ONLY";
        break;
    case db::ErrorCode::DiskFull:
        id = "strDB_DISK_FULL";
        break;
    case db::ErrorCode::Referenced:
        id = "strDB_REFERENCED";
        break;
    case db::ErrorCode::AlreadyExists:
        id = "strDB_EXISTS";
        break;
    case db::ErrorCode::FileGone:
        id = "strDB_FILE_GONE";
        break;
    // The scale code-page refusal reuses the scale-text sentence, so a database write refused for
    // that reason reads like the scale file routines' own refusal.
    case db::ErrorCode::NotInCodePage:
        id = "strSCALETEXT_CODE_PAGE";
        break;
    default:
        break;
    }
    return id;
}

} // namespace

// The bare reason: the program's sentence when the code has one, otherwise the status message.
// Unlike DatabaseFailureText there is no prefix and no file name, and an ok status gives its own
// message.
std::string DatabaseFailureReason(const db::Status &status, const TextLookup &texts) {
    const char *id = FailureSentence(status);
    // The sentence is fetched through texts, so a translation replaces it. Example: a Busy status
    // gives the strDB_BUSY text.
    return id ? texts.Text(id) : status.message();
}

// Turns a system error number into a sentence. A full disk or a full quota shares the database's
// disk-full sentence, and the three permission and read-only errors share one read-only sentence.
std::string FileFailureReason(int err, const TextLookup &texts, std::string_view detail) {
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return texts.Text("strDB_DISK_FULL");
    case EROFS:
    case EACCES:
    case EPERM:
        return texts.Text("strFILE_READ_ONLY");
    // Any other error is the strFILE_WHY prefix followed by the detail when one is given, or by
    // strerror's text for err otherwise.
    default:
        return texts.Text("strFILE_WHY") +
               (detail.empty() ? std::string(std::strerror(err)) : std::string(detail));
    }
}

// The full message for a failed database call, or an empty text for an ok status, so callers can
// test the result for emptiness.
std::string DatabaseFailureText(const db::Status &status, const TextLookup &texts, std::string_view file) {
    if (status.ok())
        return {};
    // Refused statuses already carry a translated sentence, such as NextPluNumber's
    // strPLU_NO_FREE_NUMBER, so no prefix is added.
    if (status.code() == db::ErrorCode::Refused)
        return status.message(); // the program's own check, in its own words
    const char *id = FailureSentence(status);
    // A code with no sentence of its own is shown as the strDB_FAILURE prefix and the layer's own
    // message.
    if (!id)
        return texts.Text("strDB_FAILURE") + status.message();
    std::string text = texts.Text(id);
    // The file name is quoted after a colon only when given. Example: Busy with "user.db" gives
    // the strDB_BUSY text followed by `: "user.db"`.
    if (!file.empty())
        text += ": \"" + std::string(file) + "\"";
    return text;
}

// Turns a read error into a sentence naming the path. maxBytes is used only for kTooLarge, where
// it fills the second place.
std::string UnreadableFileText(files::ReadError error, std::string_view path, int64_t maxBytes,
                               const TextLookup &texts) {
    switch (error) {
    // kNone is no failure and leaves the switch to return an empty text.
    case files::ReadError::kNone:
        break;
    case files::ReadError::kMissing:
        return FillIn(texts.Text("strLANG_FILE_MISSING"), {path});
    case files::ReadError::kNotRegular:
        return FillIn(texts.Text("strLANG_FILE_NOT_REGULAR"), {path});
    case files::ReadError::kTooLarge:
        // Example: path "a.lng" with maxBytes 1000 fills the too-large text with a.lng and 1000.
        return FillIn(texts.Text("strLANG_FILE_TOO_LARGE"), {path, std::to_string(maxBytes)});
    case files::ReadError::kUnreadable:
        return FillIn(texts.Text("strLANG_FILE_UNREADABLE"), {path});
    }
    // Reached by kNone and by any value outside the listed enumerators; both give an empty text.
    return {};
}

// Serves a TextLookup from the built-in table alone.
std::string BuiltInTexts::Text(std::string_view id) const {
    // A found text is copied into the returned string; the table itself is never changed.
    if (const char *text = FindMainDataText(id))
        return text;
    // Text is const, so misses_ must be mutable to be recorded here. Each unknown id is emplaced,
    // which keeps a record of ids asked for but missing from the table.
    misses_.emplace(id);
    // The id itself is returned, so a missing text shows its id instead of an empty message.
    return std::string(id);
}

} // namespace core
