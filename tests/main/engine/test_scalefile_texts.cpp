// The refusals of the scale data file routines as the operator reads them: each reason has its own
// text in the data module's table, told with its values, its field and its place.
#include "engine/unitScaleFileTexts.h"

#include "core/unitMainDataTexts.h"
#include "scalefiles/logo.h"
#include "scalefiles/recordfile.h"
#include "scalefiles/records.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

namespace sf = scalefiles;

TEST(ScaleFileTexts, EveryReasonHasATextOfItsOwnInTheTable) {
    std::set<std::string> ids;
    for (int r = int(sf::Reason::kNone) + 1; r < int(sf::Reason::kCount); ++r) {
        const char *id = engine::ScaleFileReasonId(sf::Reason(r));
        ASSERT_NE(id, nullptr) << r;
        EXPECT_NE(core::FindMainDataText(id), nullptr) << id;
        EXPECT_TRUE(ids.insert(id).second) << id;
    }
    core::BuiltInTexts texts;
    EXPECT_EQ(engine::ScaleFileErrorText(sf::Error{}, texts), ""); // no reason, nothing to tell
    EXPECT_TRUE(texts.Misses().empty());
}

TEST(ScaleFileTexts, RefusalsAreToldWithTheirValuesFieldAndPlace) {
    sf::FormatRecord format;
    format.slots[8].x = 300; // NUM_SCALE 12
    sf::ProductRecord product;
    product.name = std::string("\x00\x05"
                               "A\x0D",
                               4); // the line's length runs past the text
    const std::string key = *sf::Encode(sf::KeyRecord{1, 2, 0});
    const std::string keys = key + "\x01\x02"; // a second record cut short
    const struct {
        const char *name;
        std::function<sf::Error()> refuse;
        std::string told;
    } cases[] = {
        {"a value that does not fit, in a label slot", [&] { return sf::Encode(format).error(); },
         "Значение 300 поля X не помещается в файл весов (допустимо от 0 до 255) (NUM_SCALE 12)"},
        {"a record's scale text", [&] { return sf::Encode(product).error(); },
         "Поле PLU_NAME_SCALE: Длина строки весов выходит за конец текста"},
        {"a file cut inside its second record: the offset in the whole file",
         [&] {
             sf::RecordCursor<sf::KeyRecord> cursor(keys, sf::DecodeKey);
             (void)cursor.Next();
             return cursor.Next().error();
         },
         "Файл Функций клавиатуры обрывается внутри записи (смещение " + std::to_string(key.size()) + ")"},
        {"a shelf life over two bytes", [] { return sf::ShelfLifeMinutes(0, 70000, 0).error(); },
         "Значение 70000 поля UPTIMEHOUR не помещается в файл весов (допустимо от 0 до 65535)"},
        {"a logo that is no bitmap", [] { return sf::LogoDotsFromBmp("GIF89a").error(); },
         "Логотип не является файлом BMP"},
    };
    core::BuiltInTexts texts;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::ScaleFileErrorText(c.refuse(), texts), c.told);
    }
    // A file that cannot be made: the path, then the system's reason.
    auto made = sf::RecordFileWriter::Create("/proc/no/such/file.dat");
    ASSERT_FALSE(made);
    const std::string told = engine::ScaleFileErrorText(made.error(), texts);
    EXPECT_EQ(told.rfind("Не удалось создать файл /proc/no/such/file.dat: ", 0), 0u) << told;
    EXPECT_TRUE(texts.Misses().empty());
}

} // namespace
