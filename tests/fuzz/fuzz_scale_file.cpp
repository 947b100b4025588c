// Fuzz target of the decoders of one scale data file as a scale or a memory card gives it (the
// file kind is TALEKO_FUZZ_SCALE_FILE, a ScaleFileType number; one program per kind). The input is
// walked record by record as the reader walks it; each record goes through what the reader does
// with it, and a record the encoder takes back is decoded again to the same record (as written).
#include "fuzz_check.h"

#include "scalefiles/logo.h"
#include "scalefiles/recordfile.h"
#include "scalefiles/records.h"
#include "scalefiles/scaletext.h"

#include <string>

namespace sf = scalefiles;

namespace {

// A text of a record as the reader stores it: the display text is UTF-8.
void Read(const std::string &text) {
    if (auto line = sf::ReadScaleTextLine(text, 0)) {
        FUZZ_CHECK(line->end <= text.size());
        FUZZ_CHECK(IsUtf8(line->plain));
    }
}

void Use(const sf::ProductRecord &p) {
    const sf::ShelfLife life = sf::SplitShelfLife(p.shelfLifeMinutes);
    FUZZ_CHECK(life.hours < 24 && life.minutes < 60);
    FUZZ_CHECK(IsUtf8(p.sertCode));
    for (const std::string *text : {&p.name, &p.contents, &p.advert})
        Read(*text);
}
void Use(const sf::FormatRecord &f) {
    for (const sf::LabelSlot &slot : f.slots)
        sf::CertificationMarkParam(slot.param);
}
void Use(const sf::TextRecord &t) {
    Read(t.scaleText);
}
void Use(const sf::BarcodeRecord &b) {
    for (const std::string &position : b.positions) {
        FUZZ_CHECK(IsUtf8(position));
        const auto [letter, digit] = sf::SplitBarcodePosition(position);
        FUZZ_CHECK(IsUtf8(letter) && IsUtf8(digit));
    }
}
void Use(const sf::LogoRecord &l) {
    FUZZ_CHECK(l.dots.size() == sf::kLogoDotBytes);
    auto picture = sf::ImportedLogoPicture(l.dots);
    FUZZ_CHECK(picture.ok());
    // The picture stored gives back the dots (an empty slot reads as white).
    const std::string empty = sf::EmptyLogoDots();
    FUZZ_CHECK(*sf::LogoDotsFromBmp(*picture) ==
               (l.dots == empty ? std::string(sf::kLogoDotBytes, '\xFF') : l.dots));
}
void Use(const sf::KeyRecord &) {}
void Use(const sf::SummaryRecord &) {}

// A record as the encoder writes it: label and bar-code format number 0 is written as 1.
int32_t OneForZero(int32_t number) {
    return number == 0 ? 1 : number;
}
sf::ProductRecord Written(sf::ProductRecord p) {
    p.labelFormat = OneForZero(p.labelFormat);
    p.barcodeFormat = OneForZero(p.barcodeFormat);
    return p;
}
sf::FormatRecord Written(sf::FormatRecord f) {
    f.number = OneForZero(f.number);
    return f;
}
sf::TextRecord Written(sf::TextRecord t) {
    t.labelNumber = OneForZero(t.labelNumber);
    return t;
}
sf::BarcodeRecord Written(sf::BarcodeRecord b) {
    b.number = OneForZero(b.number);
    return b;
}
template <class R> R Written(R record) {
    return record;
}

template <class R> void Walk(std::string_view bytes, typename sf::RecordCursor<R>::Decoder decode) {
    sf::RecordCursor<R> cursor(bytes, decode);
    while (!cursor.atEnd()) {
        const std::size_t before = cursor.pos();
        auto record = cursor.Next();
        if (!record) {
            FUZZ_CHECK(record.error().offset >= before && record.error().offset <= bytes.size());
            return;
        }
        FUZZ_CHECK(cursor.pos() > before && cursor.pos() <= bytes.size());
        Use(*record);
        if (auto encoded = sf::Encode(*record)) {
            auto again = decode(*encoded);
            FUZZ_CHECK(again.ok());
            FUZZ_CHECK(again->size == encoded->size());
            FUZZ_CHECK(again->record == Written(*record));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string_view bytes = FuzzBytes(data, size);
    switch (sf::ScaleFileType(TALEKO_FUZZ_SCALE_FILE)) {
    case sf::ScaleFileType::kProducts:
        Walk<sf::ProductRecord>(bytes, sf::DecodeProduct);
        break;
    case sf::ScaleFileType::kFormats:
        Walk<sf::FormatRecord>(bytes, sf::DecodeFormat);
        break;
    case sf::ScaleFileType::kBarcodes:
        Walk<sf::BarcodeRecord>(bytes, sf::DecodeBarcode);
        break;
    case sf::ScaleFileType::kLogos:
        Walk<sf::LogoRecord>(bytes, sf::DecodeLogo);
        break;
    case sf::ScaleFileType::kTexts:
        Walk<sf::TextRecord>(bytes, sf::DecodeText);
        break;
    case sf::ScaleFileType::kKeyboard:
        Walk<sf::KeyRecord>(bytes, sf::DecodeKey);
        break;
    case sf::ScaleFileType::kSummary:
        Walk<sf::SummaryRecord>(bytes, sf::DecodeSummary);
        break;
    }
    return 0;
}
