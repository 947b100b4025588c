// The built-in texts of the record edit bar, also used to translate it without an instance.
#pragma once

#include "lang/translator.h"

void RegisterControlFrameTexts(lang::Translator &translator);
