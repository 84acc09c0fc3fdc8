// Records through layouts read by the compiler rules: tables and their names, ODO records of
// varying length, REDEFINES alternatives, errors, and the CSV and JSON Lines forms.
#include "DecodeTestSupport.h"
#include "decode/DecodeOutput.h"
#include "decode/RecordDecoder.h"

#include <gtest/gtest.h>

namespace zembro::testing {
namespace {

using namespace zembro::decode;

// Lays out small copybooks and checks what the decoder makes of hand-written records. DecoderOf
// turns copybook text into a layout and then a decoder; Csv and Json decode one record and format
// it, so most expectations are whole output rows. The FieldLayoutTest cases stop at the layout and
// check storage, sign, scale and length. Where a row would hide the cause, a test calls Decode
// itself and looks at the errors and the state of each value.
std::unique_ptr<RecordDecoder> DecoderOf(const std::string& copybook, DecodeOptions options = {}) {
    RecordDecoder::Made made = RecordDecoder::Make(LayoutOf(copybook), options);
    EXPECT_TRUE(made.decoder) << made.error;
    return std::move(made.decoder);
}

// Lists the columns in the order in which DecodedRecord holds its values, so an index found here
// also fits values and states.
std::vector<std::string> ColumnNames(const RecordDecoder& decoder) {
    std::vector<std::string> names;
    for (const FieldColumn& column : decoder.Columns()) {
        names.push_back(column.name);
    }
    return names;
}

// Decodes into a fresh DecodedRecord and always passes record number 1, which is why each expected
// row starts with "1,". The spreadsheet flag selects the form checked for formula-like text.
std::string Csv(RecordDecoder& decoder, std::string_view record, bool spreadsheet = false) {
    DecodedRecord decoded;
    decoder.Decode(record, decoded);
    std::string out;
    AppendDecodedCsvRow(decoder, 1, decoded, spreadsheet, out);
    return out;
}

// Passes record number 1 and offset 0, the values that open each expected line.
std::string Json(RecordDecoder& decoder, std::string_view record) {
    DecodedRecord decoded;
    decoder.Decode(record, decoded);
    std::string out;
    AppendDecodedJsonLine(decoder, 1, 0, decoded, out);
    return out;
}

TEST(FieldLayoutTest, ReadsScaleSignAndStorage) {
    const FieldLayout layout = LayoutOf("01 R.\n"
                                        "   05 A PIC S9(3)V99 SIGN LEADING SEPARATE.\n"
                                        "   05 B PIC 9(3)PP COMP-3.\n"
                                        "   05 C PIC SVPP99 COMP.\n"
                                        "   05 D PIC ZZ9.99-.\n"
                                        "   05 E PIC G(2).\n"
                                        "   05 F PIC N(2) USAGE DISPLAY-1.\n"
                                        "   05 G PIC N(2).\n"
                                        "   05 H COMP-2.\n"
                                        "   05 I USAGE POINTER.\n"
                                        "   05 J PIC S9(4) COMP-5.\n");
    // The group R is entry 0, so the ten items below it make eleven entries and A is at index 1.
    ASSERT_EQ(layout.fields.size(), 11U);
    const FieldSpec& a = layout.fields[1];
    EXPECT_EQ(a.storage, FieldStorage::Zoned);
    EXPECT_EQ(a.sign, SignForm::LeadingSeparate);
    EXPECT_EQ(a.scale, 2);
    // Five digits and one byte for the separate sign; the V marks the decimal point and takes no
    // storage.
    EXPECT_EQ(a.length, 6);
    EXPECT_EQ(layout.fields[2].storage, FieldStorage::Packed);
    // Each P to the right of the digits moves the point outward, so the scale is negative: a
    // stored 123 means 12300.
    EXPECT_EQ(layout.fields[2].scale, -2);
    // Two P positions and two digits follow the point, so a stored 12 means 0.0012.
    EXPECT_EQ(layout.fields[3].scale, 4);
    // A signed item without a SIGN clause gets the default form, here even though its storage is
    // binary.
    EXPECT_EQ(layout.fields[3].sign, SignForm::TrailingEmbedded);
    // An edited picture is kept as text: ZZ9.99- takes seven characters, the point and the sign
    // included.
    EXPECT_EQ(layout.fields[4].storage, FieldStorage::Text);
    EXPECT_EQ(layout.fields[5].storage, FieldStorage::DoubleByte);
    // PIC N depends on its usage: DISPLAY-1 makes it double-byte, and without a usage it is
    // national, as G shows next. Both take two bytes a character.
    EXPECT_EQ(layout.fields[6].storage, FieldStorage::DoubleByte);
    EXPECT_EQ(layout.fields[7].storage, FieldStorage::National);
    EXPECT_EQ(layout.fields[8].storage, FieldStorage::Float8);
    EXPECT_EQ(layout.fields[9].storage, FieldStorage::Address);
    EXPECT_EQ(layout.fields[10].storage, FieldStorage::NativeBinary);
    EXPECT_EQ(layout.recordLength, 6 + 2 + 2 + 7 + 4 + 4 + 4 + 8 + 8 + 2);
}

// Both orders are set to little, so a big-endian result cannot come from the options. Five digits
// need three bytes: 01E240 is 123456, which also shows that the value is not cut to the picture's
// five digits. X(2) gives a two-byte number, where 0102 is 258 and would be 513 if reversed.
TEST(RecordDecodeTest, CompXIsBigEndianWhateverTheByteOrder) {
    DecodeOptions options;
    options.conventions.binaryOrder = ByteOrder::Little;
    options.conventions.nativeOrder = ByteOrder::Little;
    auto decoder = DecoderOf("01 R.\n"
                             "   05 A PIC 9(5) COMP-X.\n"
                             "   05 B PIC X(2) COMP-X.\n",
                             options);
    EXPECT_EQ(decoder->Layout().recordLength, 5);
    EXPECT_EQ(Csv(*decoder, Hex("01E240 0102")), "1,123456,258\r\n");
}

// The clause on R reaches A, which has an S and grows from two bytes to three. B has no S, so it
// takes no sign from the group.
TEST(FieldLayoutTest, AGroupsSignClauseHoldsForItsMembers) {
    const FieldLayout layout = LayoutOf("01 R SIGN TRAILING SEPARATE.\n"
                                        "   05 A PIC S99.\n"
                                        "   05 B PIC 99.\n");
    EXPECT_EQ(layout.fields[1].sign, SignForm::TrailingSeparate);
    EXPECT_EQ(layout.fields[1].length, 3);
    EXPECT_EQ(layout.fields[2].sign, SignForm::None);
}

TEST(FieldLayoutTest, FailsWithAMessage) {
    // A level 77 item stands alone and does not count as a record.
    EXPECT_EQ(LayOutRecordFields(EntriesOf("77 A PIC X.\n"), u"").error,
              "the copybook has no 01 record");
    EXPECT_EQ(LayOutRecordFields(EntriesOf("01 A PIC X.\n"), u"B").error,
              "the copybook has no 01 record B");
    // PIC X with COMP has no storage size, so the layout stops and names the entry.
    EXPECT_EQ(LayOutRecordFields(EntriesOf("01 A.\n 05 B PIC X COMP.\n"), u"").error,
              "the entry B has no size under the compiler rules");
    // N is not declared in this copybook. Only the presence of a message is checked, so its
    // wording may change.
    EXPECT_NE(
        LayOutRecordFields(EntriesOf("01 A.\n 05 T PIC X OCCURS 1 TO 5 DEPENDING ON N.\n"), u"")
            .error,
        "");
}

// KEY-NO occurs in two groups and so gets its parent's name in front; CELL is unique and needs
// only its subscripts, the outer table's first. FILLER has no column but still takes its byte, so
// the x in the record is passed over and AMT(1) reads 3.
TEST(RecordDecodeTest, NamesOccurrencesWithSubscriptsAndQualifiesRepeatedNames) {
    auto decoder = DecoderOf("01 R.\n"
                             "   05 IN-REC.\n"
                             "      10 KEY-NO PIC 9.\n"
                             "   05 OUT-REC.\n"
                             "      10 KEY-NO PIC 9.\n"
                             "   05 FILLER PIC X.\n"
                             "   05 AMT PIC 9 OCCURS 3.\n"
                             "   05 ROW OCCURS 2.\n"
                             "      10 CELL PIC 9 OCCURS 2.\n");
    EXPECT_EQ(
        ColumnNames(*decoder),
        (std::vector<std::string>{"IN-REC.KEY-NO", "OUT-REC.KEY-NO", "AMT(1)", "AMT(2)", "AMT(3)",
                                  "CELL(1,1)", "CELL(1,2)", "CELL(2,1)", "CELL(2,2)"}));
    EXPECT_EQ(Csv(*decoder, "12x3456789"), "1,1,2,3,4,5,6,7,8,9\r\n");
    // JSON shows the structure itself, with groups as objects and tables as arrays, so the names
    // need no qualifier or subscript.
    EXPECT_EQ(Json(*decoder, "12x3456789"),
              "{\"record\":1,\"offset\":0,\"fields\":{\"IN-REC\":{\"KEY-NO\":\"1\"},"
              "\"OUT-REC\":{\"KEY-NO\":\"2\"},\"AMT\":[\"3\",\"4\",\"5\"],"
              "\"ROW\":[{\"CELL\":[\"6\",\"7\"]},{\"CELL\":[\"8\",\"9\"]}]},\"errors\":[]}\n");
}

// TAIL comes after the table, so its place depends on N: it is byte 6 when N is 2 and byte 10 when
// N is 4.
constexpr const char* kOdoCopybook = "01 R.\n"
                                     "   05 N PIC 9.\n"
                                     "   05 T OCCURS 1 TO 4 DEPENDING ON N.\n"
                                     "      10 V PIC XX.\n"
                                     "   05 TAIL PIC X.\n";

TEST(RecordDecodeTest, OccursDependingOnTakesTheObjectsValueInEachRecord) {
    auto decoder = DecoderOf(kOdoCopybook);
    // The layout gives the longest record: 1 + 4 * 2 + 1. The length of a decoded record follows
    // its own N, so it is 6 for the two occurrences below.
    EXPECT_EQ(decoder->Layout().recordLength, 10);
    DecodedRecord decoded;
    decoder->Decode("2aabbZ", decoded);
    EXPECT_FALSE(decoded.HasErrors());
    EXPECT_EQ(decoded.length, 6);
    // CSV keeps a cell for each possible occurrence, so that the columns line up between records;
    // V(3) and V(4) are empty. JSON simply ends the array after two.
    EXPECT_EQ(Csv(*decoder, "2aabbZ"), "1,2,aa,bb,,,Z\r\n");
    EXPECT_EQ(Json(*decoder, "2aabbZ"),
              "{\"record\":1,\"offset\":0,\"fields\":{\"N\":\"2\",\"T\":[{\"V\":\"aa\"},"
              "{\"V\":\"bb\"}],\"TAIL\":\"Z\"},\"errors\":[]}\n");
    EXPECT_EQ(Csv(*decoder, "4aabbccddZ"), "1,4,aa,bb,cc,dd,Z\r\n");
}

TEST(RecordDecodeTest, AnObjectOutsideTheBoundsIsAnErrorAndTheMaximumIsDecoded) {
    auto decoder = DecoderOf(kOdoCopybook);
    DecodedRecord decoded;
    decoder->Decode("7aabbccddZ", decoded);
    ASSERT_EQ(decoded.errors.size(), 1U);
    EXPECT_EQ(decoded.errors[0].field, "N");
    // Positions count from 1 and the bytes are shown in hex, so the character 7 appears as 37.
    EXPECT_EQ(DescribeError(decoded.errors[0]),
              "N at position 1: the OCCURS DEPENDING ON value 7 is outside 1 to 4; T is "
              "decoded with 4 occurrences (bytes 37)");
    // Index 0 is N, so index 4 is V(4). It is filled because the table was read at its maximum of
    // 4 after the bad count.
    EXPECT_EQ(decoded.values[4], "dd");
}

// N asks for three occurrences, which takes 1 + 6 + 1 = 8 bytes, but the record has 5, so V(3) is
// the first item without data. Only that item makes an error. V(4) is Absent because N leaves it
// out, while TAIL is Failed because it should have been there.
TEST(RecordDecodeTest, AShortRecordNamesTheFirstMissingItem) {
    auto decoder = DecoderOf(kOdoCopybook);
    DecodedRecord decoded;
    decoder->Decode("3aabb", decoded);
    ASSERT_EQ(decoded.errors.size(), 1U);
    EXPECT_EQ(decoded.errors[0].field, "V(3)");
    EXPECT_EQ(decoded.states[3], ValueState::Failed);
    EXPECT_EQ(decoded.states[4], ValueState::Absent);
    EXPECT_EQ(decoded.states[5], ValueState::Failed);
}

// Three views of the same four bytes: text, a zoned number whose last digit carries the sign, and
// three packed bytes followed by one unused.
constexpr const char* kRedefinesCopybook = "01 R.\n"
                                           "   05 KIND PIC X.\n"
                                           "   05 BODY PIC X(4).\n"
                                           "   05 AS-NUM REDEFINES BODY PIC S9(3)V9.\n"
                                           "   05 AS-PACKED REDEFINES BODY.\n"
                                           "      10 P PIC S9(5) COMP-3.\n"
                                           "      10 FILLER PIC X.\n";

TEST(RecordDecodeTest, RedefinesShowsTheFirstAlternativeUnlessOneIsChosen) {
    auto first = DecoderOf(kRedefinesCopybook);
    EXPECT_EQ(ColumnNames(*first), (std::vector<std::string>{"KIND", "BODY"}));
    DecodeOptions options;
    // A choice names the redefined entry first and then the one to show; the lower-case names here
    // show that case does not matter.
    options.redefines.push_back({"body", "as-num"});
    auto number = DecoderOf(kRedefinesCopybook, options);
    EXPECT_EQ(ColumnNames(*number), (std::vector<std::string>{"KIND", "AS-NUM"}));
    // The p is the digit 0 with a negative sign, so the digits are 0120; one decimal place makes
    // that -12.0.
    EXPECT_EQ(Csv(*number, "N012p"), "1,N,-12.0\r\n");
    options.redefines[0] = {"BODY", "AS-PACKED"};
    auto packed = DecoderOf(kRedefinesCopybook, options);
    std::string record = "P";
    // The last half-byte D is the minus sign, so these three bytes are -12345. The blank after
    // them fills the FILLER and makes no column.
    record += Hex("12345D");
    record += ' ';
    EXPECT_EQ(Csv(*packed, record), "1,P,-12345\r\n");
}

// The two messages tell the mistakes apart: KIND is redefined by nothing, while BODY is redefined
// but KIND is not one of its alternatives.
TEST(RecordDecodeTest, AnUnknownRedefinesChoiceIsRefused) {
    DecodeOptions options;
    options.redefines.push_back({"KIND", "BODY"});
    EXPECT_EQ(RecordDecoder::Make(LayoutOf(kRedefinesCopybook), options).error,
              "the record has no redefined entry KIND");
    options.redefines[0] = {"BODY", "KIND"};
    EXPECT_EQ(RecordDecoder::Make(LayoutOf(kRedefinesCopybook), options).error,
              "no entry KIND redefines BODY");
}

TEST(RecordDecodeTest, AFieldThatFailsIsNullAndNamedWithItsBytes) {
    auto decoder = DecoderOf("01 R.\n"
                             "   05 A PIC 9(3).\n"
                             "   05 P PIC S9(3) COMP-3.\n"
                             "   05 T PIC X(2).\n");
    DecodedRecord decoded;
    // A has a blank, hex 20, as its second byte. P holds 12 34, where the last half-byte must be a
    // sign and 4 is a digit. Decoding goes on after each failure, so T is still read.
    const std::string record = "1 3" + Hex("1234") + "ok";
    decoder->Decode(record, decoded);
    ASSERT_EQ(decoded.errors.size(), 2U);
    EXPECT_EQ(DescribeError(decoded.errors[0]), "A at position 1: not a digit at its byte 2 "
                                                "(bytes 312033)");
    EXPECT_EQ(DescribeError(decoded.errors[1]), "P at position 4: not a sign at its byte 2 "
                                                "(bytes 1234)");
    // A failed value is an empty cell in CSV and null in JSON; only the JSON line carries the
    // errors with it.
    EXPECT_EQ(Csv(*decoder, record), "1,,,ok\r\n");
    EXPECT_EQ(Json(*decoder, record),
              "{\"record\":1,\"offset\":0,\"fields\":{\"A\":null,\"P\":null,\"T\":\"ok\"},"
              "\"errors\":[{\"field\":\"A\",\"position\":1,\"bytes\":\"312033\",\"message\":"
              "\"not a digit at its byte 2\"},{\"field\":\"P\",\"position\":4,\"bytes\":"
              "\"1234\",\"message\":\"not a sign at its byte 2\"}]}\n");
}

TEST(RecordDecodeTest, SpreadsheetCellsAreSafeFromFormulasAndNumbersStayNumbers) {
    auto decoder = DecoderOf("01 R.\n"
                             "   05 T PIC X(5).\n"
                             "   05 N PIC S9 SIGN LEADING SEPARATE.\n");
    // The text gets a leading apostrophe because it starts with an equals sign. The -3 comes from
    // a numeric column and stays as it is, although it starts with a minus.
    EXPECT_EQ(Csv(*decoder, "=1+2 -3", true), "1,'=1+2 ,-3\r\n");
    // The comma forces quotes around the cell, and the quote inside it is doubled.
    EXPECT_EQ(Csv(*decoder, "a,\"b -3", true), "1,\"a,\"\"b \",-3\r\n");
    // In spreadsheet form the header starts with the UTF-8 byte order mark. Its first column,
    // record, matches the number that opens each row.
    EXPECT_EQ(FormatDecodedCsvHeader(*decoder, true), "\xEF\xBB\xBFrecord,T,N\r\n");
}

// Only the encoding is set, so the rest rests on the default conventions. In NAME, 0E and 0F
// switch to double-byte characters and back and are dropped from the text; KANJI is double-byte
// throughout and has no such codes. D3 is the digit 3 with a minus sign. 41180000 is hexadecimal
// floating point: the fraction 18 hex is 0.09375, times 16 gives 1.5, where IEEE would read 9.5.
TEST(RecordDecodeTest, HostRecordWithMixedTextPackedAndBinary) {
    DecodeOptions options;
    options.conventions.encoding = DataEncoding::Cp930;
    auto decoder = DecoderOf("01 R.\n"
                             "   05 NAME PIC X(8).\n"
                             "   05 KANJI PIC G(2).\n"
                             "   05 AMT PIC S9(5)V99 COMP-3.\n"
                             "   05 CNT PIC S9(4) COMP.\n"
                             "   05 Z PIC S9(3).\n"
                             "   05 F COMP-1.\n",
                             options);
    const std::string record = Hex("C10E45624566 0F40") + Hex("45624566") + Hex("0012345D") +
                               Hex("FFFE") + Hex("F1F2D3") + Hex("41180000");
    EXPECT_EQ(Csv(*decoder, record), "1,A日本 ,日本,-123.45,-2,-123,1.5\r\n");
}

} // namespace
} // namespace zembro::testing
