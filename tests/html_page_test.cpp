// SPDX-License-Identifier: MIT
// export --format html: one page that stands alone, every record a row with its values escaped,
// and the charts; the page in a real browser is tests/browser/html_page_test.py.
#include "cli/html_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "support/cli_run.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace tally::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Hits may overlap, because the search resumes one byte after the last one: "aa" is found twice in
// "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(HtmlPage, EveryRecordIsARowWithItsValuesEscaped) {
    TempDir dir;
    // The name is markup that stops inside its closing tag, and the next field holds quotes, an
    // ampersand and a tag, so each character that needs escaping occurs.
    CollectionRecord hostile = MakeRecord("<script>alert(1)</s", 7, 19.95f);
    SetFieldText(hostile, 2, "\"Q\" & 'A' <b>");
    SetFieldText(hostile, 3, "Adventure");
    SetFieldText(hostile, 4, "1990");
    // The names are stored in code page 437, where 0x82 is é and 0x85 is à; the page must show
    // them as UTF-8.
    CollectionRecord accented = MakeRecord("Caf\x82 D\x82j\x85", -3, 5);  // Café Déjà
    SetFieldText(accented, 3, "<i>Type</i>");
    WriteCollection("GAMES", {hostile, accented, MakeRecord("Elite", 1, 0.5f)});
    const CliRun run = RunCli({"export", "GAMES", "--format", "html", "--output", "page.html"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = FileText("page.html");

    EXPECT_TRUE(
        page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">"));
    // Only a record's row opens with a numeric cell, so this counts the records without a heading
    // row.
    EXPECT_EQ(Count(page, "<tr><td class=\"n\">"), 3u);
    EXPECT_THAT(page, HasSubstr("<tr><td class=\"n\">1</td><td>&lt;script&gt;alert(1)&lt;/s</td>"
                                "<td>&quot;Q&quot; &amp; &#39;A&#39; &lt;b&gt;</td>"
                                "<td>Adventure</td><td>1990</td>"));
    EXPECT_THAT(page,
                HasSubstr("<td class=\"n\">7</td><td class=\"n\" data-v=\"19.95\">19.95</td>"));
    EXPECT_THAT(page, HasSubstr("<td>Café Déjà</td>"));
    EXPECT_THAT(page, HasSubstr("<td class=\"n\">-3</td>"));
    // The charts escape their labels too.
    EXPECT_THAT(page, HasSubstr("<title>&lt;i&gt;Type&lt;/i&gt;</title>"));
    EXPECT_THAT(page, Not(HasSubstr("<i>Type")));
    // The one script is the page's own. The first record's name left unescaped would raise the
    // count.
    EXPECT_EQ(Count(page, "<script>"), 1u);
    EXPECT_EQ(Count(page, "<svg "), 2u);
    EXPECT_THAT(page, HasSubstr("<title>GAMES \u2013 Tallybook</title>"));
    // The total is 19.95 + 5 + 0.5 = 25.45.
    EXPECT_THAT(page, HasSubstr("3 records, value 25.45"));
}

// Without --output the page goes to standard output, so it is taken from there.
TEST(HtmlPage, FetchesNothingAndFoldsAsTheCommandLineDoes) {
    TempDir dir;
    WriteCollection("GAMES", {MakeRecord("Elite")});
    const CliRun run = RunCli({"export", "GAMES", "-f", "html"});
    ASSERT_EQ(run.status, 0);
    const std::string& page = run.out;
    EXPECT_THAT(page, HasSubstr("default-src 'none'"));
    // No address anywhere.
    const std::regex address(R"((src|href|url)\s*[=(])", std::regex::icase);
    // The pattern wants = or ( after the word, so it catches href= and CSS url( but not the bare
    // words in text.
    EXPECT_FALSE(std::regex_search(page, address));
    EXPECT_THAT(page, Not(HasSubstr("://")));
    // The page carries its own folding table; ß shows that one letter may fold to two.
    EXPECT_THAT(page, HasSubstr("\"É\":\"e\""));
    EXPECT_THAT(page, HasSubstr("\"ß\":\"ss\""));
    EXPECT_THAT(page, HasSubstr("\"A\":\"a\""));
}

// Status 2 is the refusal: html can be written by export but neither printed by find nor read by
// import.
TEST(HtmlPage, IsNotOfferedToFindOrImport) {
    TempDir dir;
    WriteCollection("GAMES", {MakeRecord("Elite")});
    EXPECT_EQ(RunCli({"find", "GAMES", "e", "-f", "html"}).status, 2);
    WriteText("rows.html", "name\nZork\n");
    EXPECT_EQ(RunCli({"import", "GAMES", "rows.html", "-f", "html"}).status, 2);
    // A file named .html is read as csv, the default, not as a page.
    const CliRun byName = RunCli({"import", "GAMES", "rows.html"});
    // The first line of the file is the csv heading, so one record, Zork, joins Elite.
    EXPECT_EQ(byName.status, 0) << byName.err;
    EXPECT_EQ(ReadCollection("GAMES").size(), 2u);
}

}  // namespace
}  // namespace tally::test
