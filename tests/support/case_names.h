// SPDX-License-Identifier: MIT
#pragma once
// Names for the cases of parameterised tests, so that ctest lists each case by the same readable
// name on every build and a failure says which case failed.
//
// A case is a struct with a `label` or a `name` (letters, digits and underscores); where it has
// both, the label names it. Its table passes ByCaseName to INSTANTIATE_TEST_SUITE_P, and the
// file says `using test::PrintTo;` in the namespace of its cases, where gtest looks for a
// printer. A table whose cases are field numbers passes ByFieldName.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tally::test {

template <typename Case>
concept HasName = requires(const Case& c) {
    std::string(c.name);
};
template <typename Case>
concept HasLabel = requires(const Case& c) {
    std::string(c.label);
};
template <typename Case>
concept NamedCase = HasName<Case> || HasLabel<Case>;

template <NamedCase Case>
std::string CaseName(const Case& c) {
    if constexpr (HasLabel<Case>) {
        return std::string(c.label);
    } else {
        return std::string(c.name);
    }
}

// gtest's printer for a case: its name, once.
template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
    *os << CaseName(c);
}

// The name generator of a table of named cases.
struct ByCaseName {
    template <NamedCase Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
        return CaseName(param.param);
    }
};

// The name generator of a table of field numbers, 1 to 10: the field's name.
struct ByFieldName {
    std::string operator()(const ::testing::TestParamInfo<int>& param) const {
        static const char* const kNames[] = {"Name",     "Company", "Type",  "Year",      "Disks",
                                             "DiskType", "Video",   "Sound", "Inventory", "Price"};
        return kNames[param.param - 1];
    }
};

}  // namespace tally::test
