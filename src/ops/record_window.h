// SPDX-License-Identifier: MIT
#pragma once
// The window every one-record screen shares: a framed box with the title, the record number and
// the ten labelled fields. The value positions are also where entering and changing records run
// their field edits, so the edits appear exactly in the blanks of the form.
#include <array>
#include <cstdint>
#include <string>

#include "ops/program.h"

namespace tally {

// One field of the window, in record order: its label at column 4 and the value area behind it.
struct FormField {
    int row;
    const char* label;
    int column;  // 4 + the label's length
    int width;   // the width of the field edit there
};

inline constexpr std::array<FormField, 10> kFormFields = {{
    {8, "SoftWare Name: ", 19, 20},
    {9, "SoftWare Company: ", 22, 20},
    {10, "Type of SoftWare: ", 22, 20},
    {11, "Year Made: ", 15, 4},
    {12, "Amount of Disks: ", 21, 3},
    {13, "Disk Type: ", 15, 4},
    {14, "Video Type: ", 16, 20},
    {15, "Sound Type: ", 16, 20},
    {16, "Inventory # ", 16, 5},
    {17, "Price $ ", 12, 8},
}};

inline const FormField& FormFieldOf(int field) {
    return kFormFields[static_cast<std::size_t>(field - 1)];
}

// Draws the window, the title, the record number currentRecord and the labels, values blank.
void ShowRecordForm(Program& p, const std::string& title);
// The form filled with the values of workRecord, which the caller has read beforehand.
void ShowRecord(Program& p, const std::string& title);

// The box that confirms a change or a delete of record `number` ("Record #5 Changed "), sized to
// the number; waits for one keystroke. After a progress box (`afterBox`) the keystroke is one
// typed once the terminal shows the message: those typed before it were typed at the box.
void ShowRecordDone(Program& p, std::int64_t number, const std::string& what,
                    bool afterBox = false);

// The stored forms of the two typed numbers. A text whose value has no stored form (an
// inventory number that rounds outside 16 bits, a price beyond single precision) gives false,
// so that the field is edited again rather than a wrapped or infinite value kept.
bool InventoryValue(const std::string& text, std::int16_t& out);
bool PriceValue(const std::string& text, float& out);

// The record a typed number names in a collection of `count` records: the value rounded as every
// typed number is, from 1 to count. Any number the five-digit field can hold may name one, so a
// collection past 32767 records is reachable to its end.
bool RecordNumberValue(const std::string& text, std::int64_t count, std::int64_t& out);

}  // namespace tally
