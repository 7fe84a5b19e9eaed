// SPDX-License-Identifier: MIT
#pragma once
// The web page's style and script. Both are the same on every page, so that the page's policy
// can allow exactly them by their digests and nothing else; what differs from page to page comes
// to the script as data.
#include <string_view>

namespace tally {

std::string_view HtmlPageStyle();
std::string_view HtmlPageScript();

// A column's heading as the full-screen program names the field: "Record #", "Name", ...,
// "Inventory #", "Price".
const char* HtmlColumnHeading(int column);

}  // namespace tally
