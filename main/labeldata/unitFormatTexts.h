// The help texts of the bar-code and logo windows, one text a line: the bar-code editor, the standard
// bar-code picker and the label editor's bar-code page show the class letters; the logo editor and the
// label editor's logo page the picture a logo must be. Built-in texts of the windows' translation data.
#pragma once

#include <array>
#include <string_view>

namespace labeldata {

inline constexpr std::array<std::string_view, 9> kBarcodeHelpLines = {"P -  цифры префикса",
                                                                      "T -  цифры номера PLU",
                                                                      "W - цифры массы",
                                                                      "C -  цифры стоимости товара",
                                                                      "K -  контр. разряд штрихкода",
                                                                      "Z - цена за килограмм",
                                                                      "G - цифры кода основной группы",
                                                                      "N - цифры кода товара",
                                                                      "0 -  числовые значения"};

inline constexpr std::array<std::string_view, 6> kLogoHelpLines = {
    "Загружаются только черно-белые (без ",  "оттенков серого) изображения формата ",
    "BMP размером 128х64 точки (16х8 мм). ", "Такое изображение можно создать, ",
    "используя, например, графический ",     "редактор Paint фирмы Microsoft."};

} // namespace labeldata
