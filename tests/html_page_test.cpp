// SPDX-License-Identifier: MIT
// export --format html: one page that stands alone, every value escaped where it lands (the plain
// table, the charts, the script's data), its one script and style allowed by their digests, the
// money exact; the page in a real browser is tests/browser/html_page_test.py.
#include "cli/html_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "cli/html_page_assets.h"
#include "cli/sha256.h"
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

std::string Page(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"export", "GAMES.DAT", "--format", "html"};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

TEST(HtmlPage, EveryRecordIsARowWithItsValuesEscapedWhereverTheyLand) {
    TempDir dir;
    CollectionRecord hostile = MakeRecord("<script>alert(1)</s", 7, 19.95f);
    SetFieldText(hostile, 2, "\"Q\" & 'A' <b>");
    SetFieldText(hostile, 3, "Adventure");
    SetFieldText(hostile, 4, "1990");
    CollectionRecord accented = MakeRecord("Caf\x82 D\x82j\x85", -3, 5);  // Café Déjà
    SetFieldText(accented, 3, "<!--</script>");
    WriteCollection("GAMES.DAT", {hostile, accented, MakeRecord("Elite", 1, 0.5f)});
    const std::string page = Page();

    EXPECT_TRUE(
        page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">"));
    // The plain table, for a browser without scripts.
    EXPECT_EQ(Count(page, "<tr><td class=\"n\">"), 3u);
    EXPECT_THAT(page, HasSubstr("<tr><td class=\"n\">1</td><td>&lt;script&gt;alert(1)&lt;/s</td>"
                                "<td>&quot;Q&quot; &amp; &#39;A&#39; &lt;b&gt;</td>"
                                "<td>Adventure</td><td>1990</td>"));
    EXPECT_THAT(page, HasSubstr("<td class=\"n\">7</td><td class=\"n\">19.95</td></tr>"));
    EXPECT_THAT(page, HasSubstr("<td>Café Déjà</td>"));
    EXPECT_THAT(page, HasSubstr("<td class=\"n\">-3</td><td class=\"n\">5.00</td>"));
    // The charts escape their labels too.
    EXPECT_THAT(page, HasSubstr("<span class=\"label\">&lt;!--&lt;/script&gt;</span>"));
    // In the script's data no < is left to end its element or open a comment.
    EXPECT_THAT(page, HasSubstr("\\u003c!--\\u003c/script>"));
    EXPECT_EQ(Count(page, "<script"), Count(page, "</script>"));
    EXPECT_EQ(Count(page, "<script>"), 1u);
    EXPECT_THAT(page, Not(HasSubstr("<i>")));
}

TEST(HtmlPage, FetchesNothingAndAllowsOnlyItsOwnScriptAndStyle) {
    TempDir dir;
    WriteCollection("GAMES.DAT", {MakeRecord("Elite")});
    const std::string page = Page();
    const std::regex address(R"((src|href|url)\s*[=(])", std::regex::icase);
    EXPECT_FALSE(std::regex_search(page, address));
    EXPECT_THAT(page, Not(HasSubstr("://")));
    EXPECT_THAT(page, Not(HasSubstr("unsafe-inline")));
    // No inline handler (onclick=...) in any tag.
    EXPECT_FALSE(std::regex_search(page, std::regex(R"(<[^>]*\son[a-z]+\s*=)", std::regex::icase)));
    EXPECT_THAT(page, HasSubstr("default-src 'none'; style-src '" + Sha256Source(HtmlPageStyle()) +
                                "'; script-src '" + Sha256Source(HtmlPageScript()) + "'"));
    // The digests are of the very texts in the page.
    EXPECT_THAT(page, HasSubstr("<script>" + std::string(HtmlPageScript()) + "</script>"));
    EXPECT_THAT(page, HasSubstr("<style>" + std::string(HtmlPageStyle()) + "</style>"));
    // The filter folds as the command line does.
    EXPECT_THAT(page, HasSubstr("\"É\":\"e\""));
    EXPECT_THAT(page, HasSubstr("\"ß\":\"ss\""));
}

TEST(HtmlPage, Sha256GivesTheStandardDigests) {
    EXPECT_EQ(Sha256Source(""), "sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    EXPECT_EQ(Sha256Source("abc"), "sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    // Two blocks of padding: 56 bytes and more.
    EXPECT_EQ(Sha256Source("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "sha256-JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE=");
}

TEST(HtmlPage, TheTopSaysTheTitleTheCountsAndTheExactValue) {
    TempDir dir;
    CollectionRecord a = MakeRecord("A", 1, 0.1f), b = MakeRecord("B", 2, 0.2f);
    SetFieldText(a, 3, "Arcade");
    SetFieldText(b, 3, "Arcade");
    SetFieldText(a, 4, "1990");
    WriteCollection("GAMES.DAT", {a, b, MakeRecord("C", 3, 19.95f), MakeRecord("D", 4, 19.99f),
                                  MakeRecord("E", 5, 19.99f)});
    const std::string page = Page();
    EXPECT_THAT(page, HasSubstr("<title>GAMES</title>"));
    EXPECT_THAT(page, HasSubstr("<h1>GAMES</h1>"));
    EXPECT_THAT(page, HasSubstr("5 records · 2 types · 2 years · value 60.23</p>"));
    // The same total as the command line's.
    EXPECT_THAT(RunCli({"stats", "GAMES.DAT"}).out, HasSubstr("value 60.23"));
    EXPECT_THAT(RunCli({"check", "GAMES.DAT"}).out, HasSubstr("60.23"));
    EXPECT_THAT(page, HasSubstr(">2 · 0.30</span>"));   // 0.1 + 0.2
    EXPECT_THAT(page, HasSubstr(">3 · 59.93</span>"));  // 19.95 + 19.99 + 19.99
    EXPECT_TRUE(std::regex_search(page, std::regex("Made by Tallybook on <time>"
                                                   "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d</time>")));
    // The script adds whole cents.
    EXPECT_THAT(page, HasSubstr("\"p\":[10,20,1995,1999,1999]"));

    const std::string titled = Page({"--title", "Ann's <games>"});
    EXPECT_THAT(titled, HasSubstr("<title>Ann&#39;s &lt;games&gt;</title>"));
    EXPECT_THAT(titled, HasSubstr("<h1>Ann&#39;s &lt;games&gt;</h1>"));
    EXPECT_EQ(RunCli({"export", "GAMES.DAT", "--title", "x"}).status, 2);  // csv has no title
    // A title's control characters, and a name's bytes that are not UTF-8, are escaped.
    const std::string controls = Page({"--title", "T\x1b]0;PWN\x07\xc2\x9b\xe9"});
    EXPECT_THAT(controls, HasSubstr("<title>T\\x1B]0;PWN\\x07\\u009B\\xE9</title>"));
    EXPECT_THAT(controls, Not(HasSubstr("\x1b")));
}

TEST(HtmlPage, PricesKeepTheirOwnPlacesAndOddOnesTheirForm) {
    TempDir dir;
    WriteCollection("GAMES.DAT", {MakeRecord("A", 1, 0.125f), MakeRecord("B", 2, 3),
                                  MakeRecord("C", 3, std::numeric_limits<float>::quiet_NaN())});
    const std::string page = Page();
    EXPECT_THAT(page, HasSubstr("<td class=\"n\">0.125</td>"));
    EXPECT_THAT(page, HasSubstr("<td class=\"n\">3.000</td>"));
    EXPECT_THAT(page, HasSubstr("<td class=\"n\">NaN</td>"));
    EXPECT_THAT(page, HasSubstr("value 3.125 (1 price is not a number)"));
    EXPECT_THAT(page, HasSubstr("\"p\":[125,3000,null]"));

    WriteCollection("GAMES.DAT", {MakeRecord("A", 1, 3e38f), MakeRecord("B", 2, 1)});
    const std::string huge = Page();
    EXPECT_THAT(huge, HasSubstr("\"p\":[\"3e+38\",100]"));
    EXPECT_THAT(huge, HasSubstr("<td class=\"n\">3e+38</td>"));
}

TEST(HtmlPage, AnEmptyCollectionIsAPageOfNoRows) {
    TempDir dir;
    WriteCollection("GAMES.DAT", {});
    const std::string page = Page();
    EXPECT_THAT(page, HasSubstr("0 records · 0 types · 0 years · value 0.00</p>"));
    EXPECT_EQ(Count(page, "<tr>"), 1u);  // the plain table's header
    EXPECT_EQ(Count(page, "class=\"rows\""), 0u);
    EXPECT_THAT(page, HasSubstr("\"count\":0"));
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
