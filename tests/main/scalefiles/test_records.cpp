// Expected bytes below are worked out from the record layouts by hand, field by field.
#include "scalefiles/records.h"

#include "support/hex.h"

#include <gtest/gtest.h>

#include <functional>

namespace scalefiles {
namespace {

using test::Hex;
using test::ToHex;

// Builds the product behind kSampleProductHex, with distinct values in most fields so that a field
// written at the wrong place shows in the golden bytes. The name is two lines, font 3 "AB" ended
// by 0C and font 1 "C" ended by 0D, nine bytes in all. The certification code holds two Cyrillic
// letters, which the code page maps to the single bytes C0 and DF.
ProductRecord SampleProduct() {
    ProductRecord p;
    p.pluNum = 1234;
    p.pluStat = 1;
    p.labelFormat = 0; // written as 1
    p.barcodeFormat = 2;
    p.barcodePrefix = 21;
    p.price = 12345;
    p.tare = 250;
    p.code = 77;
    p.saleDate = SaleDate{2024, 3, 5, 14, 7, 9};
    p.shelfLifeMinutes = 3064; // 2 days 3 hours 4 minutes
    p.sertCode = "АЯ45";
    p.mainGroup = 300;
    p.name = Hex("03 02 41 42 0C 01 01 43 0D");
    p.contents = ""; // zero bytes: 00 00 0D
    p.advert = Hex("00 00 0D");
    return p;
}

// The record is 59 bytes: 43 bytes of fixed fields, the three texts, then one checksum byte. The
// second field counts what follows the first six bytes, 53 here, and 38 of those are the fixed
// fields behind it plus the checksum. Multi-byte numbers are little-endian, so 3064 minutes is F8
// 0B. The sale date is the year less 2000 (0x18 for 2024), then month, day, hour, minute and
// second, one byte each.
const char *kSampleProductHex = "D2 04 00 00"       // PLU_NUM 1234
                                "35 00"             // 38 + 9 + 3 + 3
                                "01 00"             // PLU_STAT
                                "01"                // LABEL_FMT 0 -> 1
                                "02"                // BAR_FMT
                                "15"                // BAR_PR 21
                                "39 30 00 00"       // PLU_PRICE 12345
                                "FA 00 00 00"       // PACK_WEIG 250
                                "4D 00 00 00"       // CODE_NUM 77
                                "18 03 05 0E 07 09" // 5 March 2024 14:07:09
                                "F8 0B 00 00 00 00" // 3064 minutes
                                "C0 DF 34 35"       // АЯ45
                                "2C 01"             // MAIN_GROUP 300
                                "00 00"
                                "03 02 41 42 0C 01 01 43 0D"
                                "00 00 0D"
                                "00 00 0D"
                                "4A"; // sum of the 58 bytes before, mod 256

// On failure the streamed reason shows which check refused the record; comparing hex strings makes
// a mismatch print as readable bytes.
TEST(ProductRecord, GoldenBytes) {
    auto bytes = Encode(SampleProduct());
    ASSERT_TRUE(bytes) << int(bytes.error().reason);
    EXPECT_EQ(ToHex(*bytes), ToHex(Hex(kSampleProductHex)));
}

// A default record with only the number set. The bytes show that an empty certification code is
// written as four blanks, an absent sale date as six zero bytes and each empty text as 00 00 0D,
// and that the label and bar-code format bytes come out as 01. The length field 2F is 47, which is
// 38 + 3 × 3.
TEST(ProductRecord, EmptyTextsGiveA53ByteRecord) {
    ProductRecord p;
    p.pluNum = 7;
    auto bytes = Encode(p);
    ASSERT_TRUE(bytes);
    // Sum: 07 + 2F + 01 + 01 + 4 x 20 + 3 x 0D = 223 = DF.
    EXPECT_EQ(ToHex(*bytes), ToHex(Hex("07 00 00 00 2F 00 00 00 01 01 00"
                                       "00 00 00 00 00 00 00 00 00 00 00 00"
                                       "00 00 00 00 00 00 00 00 00 00 00 00"
                                       "20 20 20 20 00 00 00 00"
                                       "00 00 0D 00 00 0D 00 00 0D DF")));
    // 53 is the six leading bytes plus 47. No product record can be shorter, since each text takes
    // at least its three bytes 00 00 0D.
    EXPECT_EQ(bytes->size(), 53u);
    EXPECT_EQ(int64_t(bytes->size()), kMinProductRecordBytes); // what bounds the products a scale holds
}

// Writers encode record after record into one buffer: what a record leaves there (a longer record, a
// refusal half-way) never shows in the next.
TEST(ProductRecord, EncodingIntoAReusedBufferGivesTheSameBytes) {
    // longer has 19 bytes of contents (16 letters), so its record is 16 bytes longer than the
    // sample's. Encoding the sample into the same buffer afterwards must give exactly the 59
    // sample bytes, so EncodeInto replaces the buffer's contents rather than appending or
    // overwriting only a prefix. refused puts 65536 into MAIN_GROUP, one past its two bytes.
    ProductRecord longer = SampleProduct();
    longer.contents = Hex("00 10 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 0D");
    ProductRecord refused = SampleProduct();
    refused.mainGroup = 65536;
    std::string buffer;
    ASSERT_TRUE(EncodeInto(longer, buffer));
    EXPECT_EQ(buffer, *Encode(longer));
    ASSERT_TRUE(EncodeInto(SampleProduct(), buffer));
    EXPECT_EQ(ToHex(buffer), ToHex(Hex(kSampleProductHex)));
    // The refusal through EncodeInto must report the same field, reason and values as Encode gives
    // for the same record.
    Status s = EncodeInto(refused, buffer);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().field, "MAIN_GROUP");
    EXPECT_EQ(s.error().reason, Encode(refused).error().reason);
    EXPECT_EQ(s.error().values, Encode(refused).error().values);
    // The buffer is reused once more after the refusal; the sample must still come out whole,
    // whatever the refused attempt left in it.
    ASSERT_TRUE(EncodeInto(SampleProduct(), buffer));
    EXPECT_EQ(ToHex(buffer), ToHex(Hex(kSampleProductHex)));
}

// Offset 35 is where the four certification-code bytes start, after the number, length, status,
// both formats, prefix, price, tare, code, date and shelf life. A shorter code is padded with
// blanks on the left, and a longer one is cut to its first four characters.
TEST(ProductRecord, SertCodePaddingAndShelfLife) {
    ProductRecord p;
    p.sertCode = "AB";
    EXPECT_EQ(ToHex(Encode(p)->substr(35, 4)), "20 20 41 42");
    p.sertCode = "ABCDEF";
    EXPECT_EQ(ToHex(Encode(p)->substr(35, 4)), "41 42 43 44");

    // ShelfLifeMinutes computes days × 1440 + hours × 60 + minutes, so 2 × 1440 + 3 × 60 + 4 =
    // 3064. No part is reduced into the next unit, so each may reach 65535 and the largest result
    // is 65535 × (1440 + 60 + 1). A part below zero or above 65535 is refused under its own field
    // name.
    EXPECT_EQ(*ShelfLifeMinutes(2, 3, 4), 3064u);
    EXPECT_EQ(*ShelfLifeMinutes(65535, 65535, 65535), 65535u * 1501u);
    EXPECT_EQ(ShelfLifeMinutes(65536, 0, 0).error().field, "UPTIMEDAY");
    EXPECT_EQ(ShelfLifeMinutes(0, -1, 0).error().field, "UPTIMEHOUR");
    EXPECT_EQ(ShelfLifeMinutes(0, 0, 70000).error().field, "UPTIMEMIN");
    // SplitShelfLife reverses the sum. 3064 is 2 days with 184 minutes left, which is 3 hours and
    // 4 minutes. 1439 is one minute short of a day, so it gives 0 days, 23 hours and 59 minutes.
    auto s = SplitShelfLife(3064);
    EXPECT_EQ(s.days, 2u);
    EXPECT_EQ(s.hours, 3);
    EXPECT_EQ(s.minutes, 4);
    s = SplitShelfLife(1439);
    EXPECT_EQ(s.days, 0u);
    EXPECT_EQ(s.hours, 23);
    EXPECT_EQ(s.minutes, 59);
}

// Decoding the golden bytes gives the sample back except where the writer substituted. The label
// format returns as the 1 that was written, and the empty contents as the three bytes 00 00 0D
// that were stored. size is the number of bytes the record took, 59, which is the offset of
// whatever follows it.
TEST(ProductRecord, DecodesFieldsAsTheReaderTakesThem) {
    auto d = DecodeProduct(Hex(kSampleProductHex));
    ASSERT_TRUE(d) << int(d.error().reason);
    EXPECT_EQ(d->size, 59u);
    ProductRecord expected = SampleProduct();
    expected.labelFormat = 1;
    expected.contents = Hex("00 00 0D");
    EXPECT_EQ(d->record, expected);

    // 4-byte fields are signed, the 6-byte shelf life unsigned; zero date bytes are no date; a
    // four-blank certification code stays four blanks.
    std::string b = Hex("FF FF FF FF"
                        "2F 00"
                        "FF FF"
                        "FF"
                        "FF"
                        "FE"
                        "FF FF FF FF"
                        "00 00 00 80"
                        "01 00 00 00"
                        "00 00 00 00 00 00"
                        "FF FF FF FF FF FF"
                        "20 20 20 20"
                        "FF FF"
                        "00 00"
                        "00 00 0D"
                        "00 00 0D"
                        "00 00 0D"
                        "00");
    auto n = DecodeProduct(b);
    ASSERT_TRUE(n) << int(n.error().reason);
    // The two-byte and one-byte fields read unsigned: FF FF gives 65535, FF gives 255 and FE gives
    // 254.
    EXPECT_EQ(n->record.pluNum, -1);
    EXPECT_EQ(n->record.pluStat, 65535);
    EXPECT_EQ(n->record.labelFormat, 255);
    EXPECT_EQ(n->record.barcodePrefix, 254);
    EXPECT_EQ(n->record.price, -1);
    // 00 00 00 80 read little-endian is 0x80000000, the most negative int32_t.
    EXPECT_EQ(n->record.tare, int32_t(0x80000000));
    EXPECT_EQ(n->record.code, 1);
    EXPECT_FALSE(n->record.saleDate);
    // Six FF bytes give 2^48 − 1, the largest shelf life the field can hold.
    EXPECT_EQ(n->record.shelfLifeMinutes, 0xFFFFFFFFFFFFu);
    EXPECT_EQ(n->record.sertCode, "    ");
    EXPECT_EQ(n->record.mainGroup, 65535);
}

// A format record is an eight-byte head and 67 six-byte slots, 410 bytes in all. The head's 94 01
// is 404, the bytes after the first six, as in product records. Slot numbers 4 to 70 map to
// slots[0] to slots[66], and each slot's six values are written one byte each, in the order given
// in the braces.
TEST(FormatRecord, GoldenBytes) {
    FormatRecord f;
    f.number = 0;                            // written as 1
    f.slots[0] = {10, 20, 5, 30, 3, 1};      // slot 4
    f.slots[66] = {54, 90, 90, 54, -1, 255}; // slot 70, a certification mark's black colour
    auto bytes = Encode(f);
    ASSERT_TRUE(bytes) << int(bytes.error().reason);
    std::string expected = Hex("01 00 00 00 94 01 00 00 0A 14 05 1E 03 01") + std::string(65 * 6, '\0') +
                           Hex("36 5A 5A 36 FF FF");
    EXPECT_EQ(bytes->size(), 410u);
    EXPECT_EQ(ToHex(*bytes), ToHex(expected));

    // A param of -2 goes out as FE. Byte 408 is the fifth byte of the last slot, which starts at
    // 404.
    f.slots[66].param = -2;
    EXPECT_EQ(uint8_t(Encode(f)->at(408)), 0xFE);

    auto d = DecodeFormat(expected);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size, 410u);
    EXPECT_EQ(d->record.number, 1);
    EXPECT_EQ(d->record.slots[0], (LabelSlot{10, 20, 5, 30, 3, 1}));
    EXPECT_EQ(d->record.slots[66].param, 255); // read unsigned
    // CertificationMarkParam turns the stored bytes FF and FE back into -1 and -2 and passes other
    // values, such as 3, through unchanged.
    EXPECT_EQ(CertificationMarkParam(d->record.slots[66].param), -1);
    EXPECT_EQ(CertificationMarkParam(0xFE), -2);
    EXPECT_EQ(CertificationMarkParam(3), 3);

    // SlotIndexOf subtracts 4 from a slot number in 4 to 70 and gives no value outside that range.
    EXPECT_EQ(SlotIndexOf(4), 0u);
    EXPECT_EQ(SlotIndexOf(70), 66u);
    EXPECT_FALSE(SlotIndexOf(3));
    EXPECT_FALSE(SlotIndexOf(71));
}

// A text record is a two-byte number (0 is written as 1), a two-byte text number (20 is 14 00),
// the two-byte byte count of the text (9), then the text itself.
TEST(TextRecord, GoldenBytes) {
    TextRecord t{0, 20, Hex("03 02 41 42 0C 01 01 43 0D")};
    EXPECT_EQ(ToHex(*Encode(t)), "01 00 14 00 09 00 03 02 41 42 0C 01 01 43 0D");
    // An empty text is stored as 00 00 0D, so its count is 3.
    TextRecord empty{3, 1, ""};
    EXPECT_EQ(ToHex(*Encode(empty)), "03 00 01 00 03 00 00 00 0D");

    // The trailing 03 00 belongs to whatever follows. The decoder stops after the six head bytes
    // and the nine its count gives, 15 in all.
    auto d = DecodeText(Hex("01 00 14 00 09 00 03 02 41 42 0C 01 01 43 0D 03 00"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->size, 15u);
    EXPECT_EQ(d->record, (TextRecord{1, 20, Hex("03 02 41 42 0C 01 01 43 0D")}));
}

// A bar-code record is a four-byte number, the count 1A (26) and thirteen positions of two
// code-page bytes each, 32 bytes in all.
TEST(BarcodeRecord, GoldenBytes) {
    BarcodeRecord b;
    b.number = 3;
    b.positions = {"P2", "P1", "T5", "T4", "T3", "T2", "T1", "W5", "W4", "W3", "W2", "W1", "K1"};
    EXPECT_EQ(ToHex(*Encode(b)), ToHex(Hex("03 00 00 00 1A 00") + "P2P1T5T4T3T2T1W5W4W3W2W1K1"));

    // No row: blanks everywhere; short texts pad on the left, long ones are cut.
    BarcodeRecord none;
    none.number = 0;
    // A number of 0 is written as 1, and every empty position as two blanks.
    EXPECT_EQ(ToHex(*Encode(none)), ToHex(Hex("01 00 00 00 1A 00") + std::string(26, ' ')));
    BarcodeRecord odd;
    odd.positions[0] = "X";
    odd.positions[1] = "XYZ";
    odd.positions[2] = "Ж1";
    // "X" becomes " X" (20 58), "XYZ" keeps "XY", and Ж maps to the single byte C6. Offsets 6 to
    // 11 hold these first three positions.
    EXPECT_EQ(ToHex(Encode(odd)->substr(6, 6)), "20 58 58 59 C6 31");

    auto d = DecodeBarcode(*Encode(b));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->record, b);
    EXPECT_EQ(d->size, 32u);

    // The reader splits each position into its letter and digit, one character each.
    auto cyr = DecodeBarcode(*Encode(odd));
    ASSERT_TRUE(cyr);
    EXPECT_EQ(cyr->record.positions[2], "Ж1");
    // SplitBarcodePosition counts characters, not bytes: "Ж1" is three UTF-8 bytes but splits into
    // "Ж" and "1". A position of one character gives an empty second part.
    EXPECT_EQ(SplitBarcodePosition(cyr->record.positions[2]),
              (std::pair<std::string, std::string>{"Ж", "1"}));
    EXPECT_EQ(SplitBarcodePosition(cyr->record.positions[0]),
              (std::pair<std::string, std::string>{" ", "X"}));
    EXPECT_EQ(SplitBarcodePosition("P"), (std::pair<std::string, std::string>{"P", ""}));
}

// A logo record is a four-byte number, the count 00 04 (1024 little-endian) and exactly 1024 image
// bytes, 1030 in all. An all-zero image is still written.
TEST(LogoRecord, GoldenBytes) {
    LogoRecord missing{3, std::string(1024, '\0')};
    auto bytes = Encode(missing);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, Hex("03 00 00 00 00 04") + std::string(1024, '\0'));

    std::string dots;
    // Since 7 and 256 share no factor, i × 7 takes every byte value across the image, so any byte
    // the decoder altered would show.
    for (int i = 0; i < 1024; ++i)
        dots += char(i * 7);
    auto d = DecodeLogo(*Encode(LogoRecord{4, dots}));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->record, (LogoRecord{4, dots}));
    EXPECT_EQ(d->size, 1030u);
}

// ScaleFileName gives the fixed file name for each kind of scale file.
TEST(ScaleFileName, NamesOfTheFileKinds) {
    EXPECT_STREQ(ScaleFileName(ScaleFileType::kProducts), "products.dat");
    EXPECT_STREQ(ScaleFileName(ScaleFileType::kFormats), "format.dat");
    EXPECT_STREQ(ScaleFileName(ScaleFileType::kBarcodes), "barcode.dat");
    EXPECT_STREQ(ScaleFileName(ScaleFileType::kLogos), "logo.dat");
    EXPECT_STREQ(ScaleFileName(ScaleFileType::kTexts), "text.dat");
    EXPECT_STREQ(ScaleFileName(ScaleFileType::kKeyboard), "keyboard.dat");
    EXPECT_STREQ(ScaleFileName(ScaleFileType::kSummary), "summary.dat");
}

TEST(KeyRecord, GoldenBytes) {
    // A key record is the four-byte key number, the count 6, a four-byte product number (70000 is
    // 0x11170, written 70 11 01 00) and two bytes for the key type, 12 bytes in all.
    EXPECT_EQ(ToHex(*Encode(KeyRecord{2, 0, 0})), "02 00 00 00 06 00 00 00 00 00 00 00");
    EXPECT_EQ(ToHex(*Encode(KeyRecord{1, 70000, 3})), "01 00 00 00 06 00 70 11 01 00 03 00");
    auto d = DecodeKey(Hex("01 00 00 00 06 00 70 11 01 00 03 00"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->record, (KeyRecord{1, 70000, 3}));
}

// A summary record is 28 bytes long. It holds the number, two two-byte fields kept as skipped1 and
// skipped2, a six-byte day weight (1500 is DC 05), a two-byte day count, a six-byte month weight
// and a two-byte month count. Last comes a four-byte date: the year less 2000, the month, the day
// and the hour.
TEST(SummaryRecord, DecodesTwoRecords) {
    std::string file =
        Hex("05 00 00 00 01 02 03 04 DC 05 00 00 00 00 03 00 00 00 00 00 00 01 FF FF 0A 0C 1F 17"
            "FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    ASSERT_EQ(file.size(), 56u);
    auto first = DecodeSummary(file);
    ASSERT_TRUE(first) << int(first.error().reason);
    EXPECT_EQ(first->size, 28u);
    const SummaryRecord &r = first->record;
    EXPECT_EQ(r.pluNum, 5);
    EXPECT_EQ(r.skipped1, 0x0201);
    EXPECT_EQ(r.skipped2, 0x0403);
    EXPECT_EQ(r.dayWeight, 1500u);
    EXPECT_EQ(r.dayCount, 3);
    // The month weight 00 00 00 00 00 01 has 1 in its sixth byte, which is 2^40.
    EXPECT_EQ(r.monthWeight, uint64_t(1) << 40);
    EXPECT_EQ(r.monthCount, 65535);
    ASSERT_TRUE(r.transDate);
    EXPECT_EQ(*r.transDate, (TotalsDate{2010, 12, 31, 23}));

    // The first decode's size, 28, is where the second record starts.
    auto second = DecodeSummary(std::string_view(file).substr(28));
    ASSERT_TRUE(second);
    // FF FF FF FF reads as -1, and a date of four zero bytes is no date.
    EXPECT_EQ(second->record.pluNum, -1);
    EXPECT_FALSE(second->record.transDate);

    // The scale's side gives the same bytes back.
    EXPECT_EQ(ToHex(*Encode(r)), ToHex(file.substr(0, 28)));
    EXPECT_EQ(ToHex(*Encode(second->record)), ToHex(file.substr(28)));
}

// The date is the summary's last four bytes, offsets 24 to 27, and 0A 02 1E 00 is 30 February
// 2010. Hour 24 on a valid day is refused as well, hour 23 is accepted, and month 13 is refused.
TEST(Decoding, DatesThatAreNoCalendarDatesAreRefused) {
    std::string summary =
        Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0A 02 1E 00");
    EXPECT_EQ(DecodeSummary(summary).error().code, ErrorCode::kInvalidDate);
    summary[26] = 28; // 28 February at hour 24
    summary[27] = 24;
    EXPECT_EQ(DecodeSummary(summary).error().code, ErrorCode::kInvalidDate);
    summary[27] = 23;
    EXPECT_TRUE(DecodeSummary(summary));
    summary[25] = 13;
    EXPECT_EQ(DecodeSummary(summary).error().code, ErrorCode::kInvalidDate);

    std::string product = Hex(kSampleProductHex);
    // In a product the date starts at offset 23 with its year byte. A bad month is reported at the
    // start of the field, 23, not at the month byte.
    product[24] = 0x0D; // month 13
    EXPECT_EQ(DecodeProduct(product).error().code, ErrorCode::kInvalidDate);
    EXPECT_EQ(DecodeProduct(product).error().offset, 23u);
    product[24] = 0x02;
    product[25] = 0x1D; // 29 February 2024 is a date
    EXPECT_TRUE(DecodeProduct(product));
    // 0x17 is 23, so the year is 2023, which is no leap year.
    product[23] = 0x17; // 29 February 2023 is not
    EXPECT_EQ(DecodeProduct(product).error().code, ErrorCode::kInvalidDate);
}

// Each kind of record is decoded whole, then with 1 byte, 2 bytes, half and all of its bytes cut
// from the end. Every shortened copy must fail as truncated, either in the fixed fields or inside
// a text. For the product, a cut of 1 removes only the checksum byte.
TEST(Decoding, ARecordCutShortIsTruncatedNeverReadPastTheEnd) {
    struct Case {
        const char *name;
        std::string whole;
        std::function<bool(std::string_view, ErrorCode *)> decode;
    };
    // wrap adapts decoders with different record types to one signature. The adapted call returns
    // whether decoding succeeded and writes the error code only on failure.
    auto wrap = [](auto fn) {
        return [fn](std::string_view b, ErrorCode *code) {
            auto r = fn(b);
            if (!r)
                *code = r.error().code;
            return bool(r);
        };
    };
    const Case cases[] = {
        {"product", Hex(kSampleProductHex), wrap(DecodeProduct)},
        {"format", std::string(410, '\0'), wrap(DecodeFormat)},
        {"text", Hex("01 00 14 00 03 00 00 00 0D"), wrap(DecodeText)},
        {"barcode", std::string(32, ' '), wrap(DecodeBarcode)},
        {"logo", std::string(1030, '\0'), wrap(DecodeLogo)},
        {"key", std::string(12, '\0'), wrap(DecodeKey)},
        {"summary", std::string(28, '\0'), wrap(DecodeSummary)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCode code{};
        EXPECT_TRUE(c.decode(c.whole, &code));
        for (size_t cut : {size_t(1), size_t(2), c.whole.size() / 2, c.whole.size()}) {
            // Decode a copy of exactly the shortened bytes so that a read past its end is caught by
            // the sanitizer builds.
            std::string shortened = c.whole.substr(0, c.whole.size() - cut);
            EXPECT_FALSE(c.decode(shortened, &code)) << "cut " << cut;
            EXPECT_TRUE(code == ErrorCode::kTruncated || code == ErrorCode::kScaleTextTruncated)
                << "cut " << cut;
        }
    }
}

// Byte 51 is the closing 0D of the nine-byte name, which starts at 43, and 0B is neither
// separator. The error names the text's field and gives the offset within the whole record, not
// within the text.
TEST(Decoding, MalformedTextInsideARecordNamesItsField) {
    std::string product = Hex(kSampleProductHex);
    product[51] = 0x0B; // separator of the name's last line
    auto d = DecodeProduct(product);
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().code, ErrorCode::kScaleTextBadSeparator);
    EXPECT_EQ(d.error().field, "PLU_NAME_SCALE");
    EXPECT_EQ(d.error().offset, 51u);
}

// --- Refusals: a value that does not fit its field is never written cut to its low bytes ---

TEST(Encoding, ValuesThatDoNotFitAreRefused) {
    // Each case builds one record with a value that does not fit and expects three things: the
    // error code, the field name as the error reports it, and a reason other than kNone. Sale
    // dates are accepted only from 2000 to 2099 and only as calendar dates, and texts are checked
    // for syntax before they are written.
    struct Case {
        const char *name;
        std::function<Result<std::string>()> encode;
        ErrorCode code;
        const char *field;
    };
    // product starts from a default record and applies the case's change, so only the changed
    // fields differ from a record that encodes.
    auto product = [](std::function<void(ProductRecord &)> change) {
        return [change] {
            ProductRecord p;
            change(p);
            return Encode(p);
        };
    };
    // Each line is 2 + 255 + 1 = 258 bytes, so longText is 86 × 258 = 22188 bytes, a valid text on
    // its own. Three of them plus 38 make 66602, past the 65535 a two-byte length holds, so the
    // whole record is refused and the error names the first text.
    std::string longText;
    for (int i = 0; i < 86; ++i)
        longText += std::string("\x00\xFF", 2) + std::string(255, 'a') + (i == 85 ? "\x0D" : "\x0C");
    const Case cases[] = {
        {"negative PLU_NUM", product([](auto &p) { p.pluNum = -1; }), ErrorCode::kFieldRange, "PLU_NUM"},
        {"PLU_STAT over 2 bytes", product([](auto &p) { p.pluStat = 65536; }), ErrorCode::kFieldRange,
         "PLU_STAT"},
        {"LABEL_FMT over a byte", product([](auto &p) { p.labelFormat = 256; }), ErrorCode::kFieldRange,
         "LABEL_FMT"},
        {"negative BAR_FMT", product([](auto &p) { p.barcodeFormat = -1; }), ErrorCode::kFieldRange,
         "BAR_FMT"},
        {"BAR_PR over a byte", product([](auto &p) { p.barcodePrefix = 256; }), ErrorCode::kFieldRange,
         "BAR_PR"},
        {"negative price", product([](auto &p) { p.price = -5; }), ErrorCode::kFieldRange, "PLU_PRICE"},
        {"negative tare", product([](auto &p) { p.tare = -1; }), ErrorCode::kFieldRange, "PACK_WEIG"},
        {"negative code", product([](auto &p) { p.code = -1; }), ErrorCode::kFieldRange, "CODE_NUM"},
        {"MAIN_GROUP over 2 bytes", product([](auto &p) { p.mainGroup = 65536; }), ErrorCode::kFieldRange,
         "MAIN_GROUP"},
        {"shelf life over 6 bytes", product([](auto &p) { p.shelfLifeMinutes = uint64_t(1) << 48; }),
         ErrorCode::kFieldRange, "UPTIME"},
        {"certification code outside the code page", product([](auto &p) { p.sertCode = "漢"; }),
         ErrorCode::kNotInCodePage, "SERT_CODE"},
        {"sale date before 2000", product([](auto &p) { p.saleDate = SaleDate{1999, 12, 31, 0, 0, 0}; }),
         ErrorCode::kInvalidDate, "DAT_SALE"},
        {"sale date after 2099", product([](auto &p) { p.saleDate = SaleDate{2100, 1, 1, 0, 0, 0}; }),
         ErrorCode::kInvalidDate, "DAT_SALE"},
        {"sale date 30 February", product([](auto &p) { p.saleDate = SaleDate{2024, 2, 30, 0, 0, 0}; }),
         ErrorCode::kInvalidDate, "DAT_SALE"},
        {"malformed name", product([](auto &p) { p.name = Hex("00 05 41 0D"); }),
         ErrorCode::kScaleTextTruncated, "PLU_NAME_SCALE"},
        {"malformed advert", product([](auto &p) { p.advert = Hex("00 00 0E"); }),
         ErrorCode::kScaleTextBadSeparator, "ADVERT_SCALE"},
        {"bytes behind the end of the contents", product([](auto &p) { p.contents = Hex("00 00 0D 41"); }),
         ErrorCode::kScaleTextTrailingBytes, "PLU_CONT_SCALE"},
        {"name ending in a line that announces another",
         product([](auto &p) { p.name = Hex("00 01 41 0C"); }), ErrorCode::kScaleTextTruncated,
         "PLU_NAME_SCALE"},
        {"texts past the 16-bit length", product([&](auto &p) { p.name = p.contents = p.advert = longText; }),
         ErrorCode::kRecordTooLong, "PLU_NAME_SCALE"},
        {"format number negative",
         [] {
             FormatRecord f;
             f.number = -1;
             return Encode(f);
         },
         ErrorCode::kFieldRange, "NUM"},
        {"slot X over a byte",
         [] {
             FormatRecord f;
             // slots[5] is slot 9. X and l are checked against one byte, like the other slot
             // fields.
             f.slots[5].x = 256;
             return Encode(f);
         },
         ErrorCode::kFieldRange, "X"},
        {"slot l negative",
         [] {
             FormatRecord f;
             f.slots[5].l = -1;
             return Encode(f);
         },
         ErrorCode::kFieldRange, "l"},
        {"slot PARAM below -2",
         [] {
             FormatRecord f;
             // PARAM allows -2 and -1 as the stored FE and FF, but nothing below -2.
             f.slots[0].param = -3;
             return Encode(f);
         },
         ErrorCode::kFieldRange, "PARAM"},
        {"slot PARAM over a byte",
         [] {
             FormatRecord f;
             f.slots[0].param = 256;
             return Encode(f);
         },
         ErrorCode::kFieldRange, "PARAM"},
        {"slot STATUS_ID negative",
         [] {
             FormatRecord f;
             f.slots[66].status = -1;
             return Encode(f);
         },
         ErrorCode::kFieldRange, "STATUS_ID"},
        {"text label over 2 bytes",
         [] {
             return Encode(TextRecord{65536, 1, ""});
         },
         ErrorCode::kFieldRange, "NUM"},
        {"text number negative",
         [] {
             return Encode(TextRecord{1, -1, ""});
         },
         ErrorCode::kFieldRange, "NUM_TEXT"},
        {"malformed label text",
         [] {
             // 00 00 ends without the separator that must close every line.
             return Encode(TextRecord{1, 1, Hex("00 00")});
         },
         ErrorCode::kScaleTextTruncated, "TEXT_SCALE"},
        {"bar-code number negative",
         [] {
             BarcodeRecord b;
             b.number = -1;
             return Encode(b);
         },
         ErrorCode::kFieldRange, "NUM"},
        {"bar-code position outside the code page",
         [] {
             BarcodeRecord b;
             // The fifth position is reported under the field name 5a/5b.
             b.positions[4] = "漢";
             return Encode(b);
         },
         ErrorCode::kNotInCodePage, "5a/5b"},
        {"logo of 1023 bytes",
         [] {
             // A logo must be exactly 1024 bytes, so a shorter image is refused rather than
             // padded.
             return Encode(LogoRecord{1, std::string(1023, '\0')});
         },
         ErrorCode::kFieldRange, "LOGO"},
        {"logo number negative",
         [] {
             return Encode(LogoRecord{-1, std::string(1024, '\0')});
         },
         ErrorCode::kFieldRange, "NUM"},
        {"key number negative",
         [] {
             return Encode(KeyRecord{-1, 0, 0});
         },
         ErrorCode::kFieldRange, "NO_KEY"},
        {"key product negative",
         [] {
             return Encode(KeyRecord{1, -1, 0});
         },
         ErrorCode::kFieldRange, "PLU_NUM"},
        {"key type over a byte",
         [] {
             return Encode(KeyRecord{1, 1, 256});
         },
         ErrorCode::kFieldRange, "KEY_TYPE"},
    };
    // ASSERT_FALSE stops the case before error() is read on a result that succeeded.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = c.encode();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_EQ(r.error().field, c.field);
        EXPECT_NE(r.error().reason, Reason::kNone);
    }
}

TEST(Encoding, LimitsThatFitAreWritten) {
    ProductRecord p;
    p.pluNum = 0x7FFFFFFF;
    p.pluStat = 65535;
    p.labelFormat = 255;
    p.barcodeFormat = 255;
    p.barcodePrefix = 255;
    p.mainGroup = 65535;
    p.shelfLifeMinutes = (uint64_t(1) << 48) - 1;
    p.saleDate = SaleDate{2099, 12, 31, 23, 59, 59};
    auto bytes = Encode(p);
    ASSERT_TRUE(bytes) << int(bytes.error().reason);
    // 0x7FFFFFFF, the largest positive value of the signed four-byte field, is written FF FF FF
    // 7F.
    EXPECT_EQ(ToHex(bytes->substr(0, 4)), "FF FF FF 7F");
    // The date 2099-12-31 23:59:59 is 63 0C 1F 17 3B 3B, followed by six FF bytes of shelf life.
    EXPECT_EQ(ToHex(bytes->substr(23, 12)), "63 0C 1F 17 3B 3B FF FF FF FF FF FF");
    auto back = DecodeProduct(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->record.pluNum, 0x7FFFFFFF);
    EXPECT_EQ(back->record.saleDate, p.saleDate);

    // The largest record whose length field still fits: 38 + 65497 = 65535.
    ProductRecord big;
    std::string name;
    // Each full line is 258 bytes. 253 of them, 65274 bytes, fit under 65491, which is 65497 less
    // the six bytes of the two empty texts.
    while (name.size() + 258 <= 65497 - 6)
        name += std::string("\x00\xFF", 2) + std::string(255, 'n') + "\x0C";
    // With 253 full lines, rest is 65491 − 65274 − 3 = 214 characters. The last line's three extra
    // bytes are font, count and 0D, so the name comes to exactly 65491 bytes.
    size_t rest = 65497 - 6 - name.size() - 3; // the last line of the name, then two empty texts
    name += std::string(1, '\0') + char(uint8_t(rest)) + std::string(rest, 'r') + "\x0D";
    big.name = name;
    auto bigBytes = Encode(big);
    ASSERT_TRUE(bigBytes) << int(bigBytes.error().reason);
    EXPECT_EQ(ToHex(bigBytes->substr(4, 2)), "FF FF");
    // 65541 is the counted 65535 plus the six bytes in front of the count.
    EXPECT_EQ(bigBytes->size(), 65541u);
}

TEST(RoundTrip, EveryKindDecodesToWhatWasEncoded) {
    ProductRecord p = SampleProduct();
    // A label format of 9 is not substituted, so it must come back as written. The contents are
    // one line in font 1 with three Cyrillic code-page bytes.
    p.labelFormat = 9;
    p.contents = Hex("01 03 C0 C1 C2 0D");
    auto pd = DecodeProduct(*Encode(p));
    ASSERT_TRUE(pd);
    EXPECT_EQ(pd->record, p);

    FormatRecord f;
    f.number = 10;
    for (size_t k = 0; k < kSlotCount; ++k)
        f.slots[k] = {int(k), int(k + 1), int(k + 2), int(k + 3), int(k + 4), int(k % 3)};
    EXPECT_EQ(DecodeFormat(*Encode(f))->record, f);

    // A text of two lines whose first line is the single byte 98.
    TextRecord t{10, 20, Hex("00 01 98 0C 00 00 0D")};
    EXPECT_EQ(DecodeText(*Encode(t))->record, t);

    KeyRecord k{99, 123456, 2};
    EXPECT_EQ(DecodeKey(*Encode(k))->record, k);
}

} // namespace
} // namespace scalefiles
