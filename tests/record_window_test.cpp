// SPDX-License-Identifier: MIT
// The record window: its frame, title, number and labels, and the values of workRecord.
#include "ops/record_window.h"

#include <gtest/gtest.h>

#include "machine/numbers_and_text.h"
#include "support/case_names.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using test::PrintTo;  // cases print as their names

// The frame's corners stand in columns 2 and 55, with 52 cells between them. The shadow is two
// cells wide to the right of rows 5 to 18 and starts one row below the top edge; row 19 carries it
// from column 3 to column 57.
TEST(RecordWindow, FormHasFrameNumberLabelsAndBlankValues) {
    Harness h;
    h.p.currentRecord = 7;
    ShowRecordForm(h.p, "Enter Records");
    const std::string frame = Times(52, "═");
    EXPECT_EQ(h.Row(4), Line({{2, "╔" + frame + "╗"}}));
    EXPECT_EQ(h.Row(5), Line({{2, "║"}, {16, "Enter Records"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(6), Line({{2, "╠" + frame + "╣░░"}}));
    EXPECT_EQ(h.Row(7), Line({{2, "║"}, {4, "Record # 7"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(8), Line({{2, "║"}, {4, "SoftWare Name:"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(9), Line({{2, "║"}, {4, "SoftWare Company:"}, {55, "║░░"}}));
    // The form alone draws no value here, not even a zero; ShowRecord would put 0 after this label
    // for an unset number.
    EXPECT_EQ(h.Row(16), Line({{2, "║"}, {4, "Inventory #"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(17), Line({{2, "║"}, {4, "Price $"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(18), Line({{2, "╚" + frame + "╝░░"}}));
    EXPECT_EQ(h.Row(19), Line({{3, Times(55, "░")}}));
}

// A full record is drawn first, then the bare form over it. "Record # 1" is the beginning of
// "Record # 12345", so without blanking the old 2345 would still stand behind the new number.
TEST(RecordWindow, FormBlanksWhatWasThereBefore) {
    Harness h;
    h.p.currentRecord = 12345;
    h.p.workRecord = MakeRecord("Wolfenstein 3D Plus", -32768, 1234.567f);
    ShowRecord(h.p, "View Records");
    h.p.currentRecord = 1;
    ShowRecordForm(h.p, "View Records");
    // Columns 4 to 54 are everything from the labels' first column to the frame's right edge, so a
    // leftover anywhere behind a label fails the comparison.
    EXPECT_EQ(h.Cells(7, 4, 54), PadTo("Record # 1", 51));
    for (const FormField& f : kFormFields)
        EXPECT_EQ(h.Cells(f.row, 4, 54), PadTo(f.label, 51)) << f.label;
}

struct TitleCase {
    const char* name;
    const char* title;
    int column;
};
class RecordWindowTitle : public ::testing::TestWithParam<TitleCase> {};

// The centre of a 40-cell span, a half going to the even column.
TEST_P(RecordWindowTitle, IsCentred) {
    Harness h;
    ShowRecordForm(h.p, GetParam().title);
    EXPECT_EQ(h.Row(5), Line({{2, "║"}, {GetParam().column, GetParam().title}, {55, "║░░"}}));
}

// The column is 2 + (40 - length) / 2, a half going to the even neighbour. Twelve letters give
// exactly 16, thirteen give 15.5 and so 16, three give 20.5 and so 20, five give 19.5 and so 20,
// seven give 18.5 and so 18. Always rounding up would fail the cases of three and seven letters,
// always rounding down those of five and thirteen.
INSTANTIATE_TEST_SUITE_P(Titles, RecordWindowTitle,
                         ::testing::Values(TitleCase{"ViewRecords", "View Records", 16},
                                           TitleCase{"EnterRecords", "Enter Records", 16},
                                           TitleCase{"ChangeRecord", "Change Record", 16},
                                           TitleCase{"ThreeLetters", "abc", 20},
                                           TitleCase{"FiveLetters", "abcde", 20},
                                           TitleCase{"SevenLetters", "abcdefg", 18}),
                         ByCaseName());

TEST(RecordWindow, ShowsTheTextFieldsWithTheirPadding) {
    Harness h;
    h.p.currentRecord = 3;
    // Only the eight text fields are filled in below; the inventory number and the price keep
    // their initial values, which the last two rows show as 0.
    CollectionRecord r;
    SetFieldText(r, 1, "Doom");
    SetFieldText(r, 2, "id Software");
    SetFieldText(r, 3, "Shooter");
    SetFieldText(r, 4, "1993");
    SetFieldText(r, 5, "2");
    SetFieldText(r, 6, "3.5");
    SetFieldText(r, 7, "VGA");
    SetFieldText(r, 8, "Sound Blaster Pro 2.0");  // 21 characters: the last one is not stored
    h.p.workRecord = r;
    ShowRecord(h.p, "Change Record");
    // Each value starts one space after its own label, so the values do not share a column. The
    // frame's right edge must still stand in column 55 behind the padded text.
    EXPECT_EQ(h.Row(8), Line({{2, "║"}, {4, "SoftWare Name: Doom"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(9), Line({{2, "║"}, {4, "SoftWare Company: id Software"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(10), Line({{2, "║"}, {4, "Type of SoftWare: Shooter"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(11), Line({{2, "║"}, {4, "Year Made: 1993"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(12), Line({{2, "║"}, {4, "Amount of Disks: 2"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(13), Line({{2, "║"}, {4, "Disk Type: 3.5"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(14), Line({{2, "║"}, {4, "Video Type: VGA"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(15), Line({{2, "║"}, {4, "Sound Type: Sound Blaster Pro 2."}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(16), Line({{2, "║"}, {4, "Inventory # 0"}, {55, "║░░"}}));
    EXPECT_EQ(h.Row(17), Line({{2, "║"}, {4, "Price $ 0"}, {55, "║░░"}}));
}

struct NumberCase {
    const char* name;
    int inventoryNo;
    float price;
    std::string inventoryRow;  // from column 4
    std::string priceRow;
};
class RecordWindowNumbers : public ::testing::TestWithParam<NumberCase> {};

// The sign falls on the label's trailing space, the first digit in the value column.
TEST_P(RecordWindowNumbers, ShowTheDisplayFormFromTheLabelsLastColumn) {
    Harness h;
    h.p.workRecord = MakeRecord("X", GetParam().inventoryNo, GetParam().price);
    ShowRecord(h.p, "View Records");
    // The 21 cells begin at the label. "Inventory #" ends in column 14, so a minus sign stands in
    // column 15 and the first digit in column 16; for the shorter "Price $" these are columns 11
    // and 12.
    EXPECT_EQ(h.Cells(16, 4, 24), PadTo(GetParam().inventoryRow, 21));
    EXPECT_EQ(h.Cells(17, 4, 24), PadTo(GetParam().priceRow, 21));
}

// The display form drops the zero before a decimal point, so 0.5 reads .5. It keeps seven
// significant digits: the eight of 12345678 are rounded to 1.234568 and take exponent form, which
// with its label fills 20 of the 21 cells compared.
INSTANTIATE_TEST_SUITE_P(
    Values, RecordWindowNumbers,
    ::testing::Values(NumberCase{"Positive", 5, 19.95f, "Inventory # 5", "Price $ 19.95"},
                      NumberCase{"NegativeAndAFraction", -5, 0.5f, "Inventory #-5", "Price $ .5"},
                      NumberCase{"Smallest", -32768, -1.5f, "Inventory #-32768", "Price $-1.5"},
                      NumberCase{"EightDigitPrice", 0, 12345678.0f, "Inventory # 0",
                                 "Price $ 1.234568E+07"}),
    ByCaseName());

}  // namespace
}  // namespace tally::test
