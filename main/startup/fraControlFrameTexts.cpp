/*
 * Loads the record edit bar's built-in texts into a translator: the three messages its delete path
 * uses and the captions keyed by button object name.
 */
#include "fraControlFrameTexts.h"

void RegisterControlFrameTexts(lang::Translator &translator) {
    translator.Add({
        {"IDS_0", "Таблица пуста!"},
        {"IDS_1", "Вы действительно хотите удалить выбранную запись?"},
        {"IDS_2", "Невозможно удалить выбранную запись, так как на нее имеются ссылки!"},
        {"btnAdd.Caption", "Добавить"},
        {"btnDelete.Caption", "Удалить"},
        {"btnSave.Caption", "Записать"},
        {"btnCancel.Caption", "Отменить"},
    });
}
