// SPDX-License-Identifier: MIT
// The README, the manual page and the help against the tables they describe: each names every
// subcommand in its synopsis with exactly the options the registry declares and the values each
// allows, the formats import tells by a file's extension, and the number of colour schemes. A new
// subcommand, option, value, format or scheme fails here until the documents say it.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/option_words.h"
#include "cli/subcommand_registry.h"
#include "exchange/exchange_format.h"
#include "storage/color_schemes.h"
#include "support/cli_run.h"

namespace tally::test {
namespace {

std::string SourceText(const std::string& path) {
    std::ifstream in(std::string(TALLY_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Runs of white space as one space, so that a sentence may be wrapped anywhere.
std::string OneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!space)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    return out;
}

// A document's synopsis: one entry a command line, each as plain text.
struct Document {
    const char* name;
    std::vector<std::string> synopsis;
    std::string text;  // the whole, on one line
};

// The README's: the lines of the command line's first code block, up to the column of what they
// say.
Document Readme() {
    const std::string text = SourceText("README.md");
    Document doc{"README.md", {}, OneLine(text)};
    const std::size_t section = text.find("\n## Command line");
    const std::size_t open = text.find("```\n", section);
    const std::size_t close = text.find("```", open + 4);
    std::istringstream block(text.substr(open + 4, close - open - 4));
    for (std::string line; std::getline(block, line);)
        if (line.starts_with("tallybook")) doc.synopsis.push_back(line.substr(0, line.find("  ")));
    return doc;
}

// Roff's escapes as the text they stand for.
std::string Unescaped(std::string text) {
    for (const auto& [from, to] : std::to_array<std::pair<const char*, const char*>>(
             {{"\\fI", ""}, {"\\fB", ""}, {"\\fP", ""}, {"\\fR", ""}, {"\\-", "-"}, {"\\~", " "}}))
        text = Replaced(text, from, to);
    return text;
}

// A macro's arguments, each a word or a quoted string.
std::vector<std::string> Arguments(const std::string& line) {
    std::vector<std::string> args;
    std::string arg;
    bool quoted = false, any = false;
    for (const char c : line + " ") {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) args.push_back(arg);
            arg.clear();
            any = false;
        } else {
            arg += c;
            any = true;
        }
    }
    return args;
}

// The manual's: the SYNOPSIS section, its command lines split at .br, the markup taken out.
Document Manual() {
    const std::string text = SourceText("doc/tallybook.1");
    Document doc{"doc/tallybook.1", {}, OneLine(Replaced(Unescaped(text), "\"", ""))};
    const std::size_t section = text.find("\n.SH SYNOPSIS\n");
    const std::size_t end = text.find("\n.SH ", section + 1);
    std::istringstream lines(text.substr(section + 1, end - section));
    std::string entry;
    for (std::string line; std::getline(lines, line);) {
        if (line == ".br" || line.starts_with(".SH")) {
            if (!entry.empty()) doc.synopsis.push_back(OneLine(Unescaped(entry)));
            entry.clear();
            continue;
        }
        if (!line.starts_with(".")) {
            entry += " " + line;
            continue;
        }
        const std::string macro = line.substr(0, line.find(' '));
        const std::vector<std::string> args = Arguments(line.substr(macro.size()));
        // .B and .I put their arguments apart; .RB, .BR, .RI and .IR alternate fonts and put
        // them together.
        const bool apart = macro == ".B" || macro == ".I";
        if (!apart && macro != ".RB" && macro != ".BR" && macro != ".RI" && macro != ".IR")
            continue;
        entry += " ";
        for (std::size_t i = 0; i < args.size(); ++i) entry += (apart && i ? " " : "") + args[i];
    }
    return doc;
}

// tallybook --help's: each subcommand's usage line, up to the column of its summary.
Document Help() {
    const CliRun run = RunCli({"--help"});
    Document doc{"tallybook --help", {}, OneLine(run.out)};
    std::istringstream lines(run.out.substr(run.out.find("\nSubcommands")));
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("  ") || line.starts_with("   ")) continue;
        const std::string usage = line.substr(2, line.find("   ", 2) - 2);
        if (FindSubcommand(usage.substr(0, usage.find(' '))))
            doc.synopsis.push_back("tallybook " + usage);
    }
    return doc;
}

// The words of a command line: options (-f, --format) and the rest, split at anything that is
// no part of a name.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : line + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

class Documents : public ::testing::TestWithParam<Document (*)()> {};

TEST_P(Documents, SynopsisHasEverySubcommandWithTheOptionsTheRegistryDeclares) {
    const Document doc = GetParam()();
    ASSERT_FALSE(doc.synopsis.empty()) << doc.name;
    std::set<std::string> described;
    for (const std::string& entry : doc.synopsis) {
        const std::vector<std::string> words = Words(entry);
        // "tallybook" and "tallybook COLLECTION" are the full-screen program.
        if (words.size() < 2 || Replaced(words[1], "collection", "COLLECTION") == "COLLECTION")
            continue;
        const std::string name = words[1];
        SCOPED_TRACE(std::string(doc.name) + ": " + entry);
        const Subcommand* sub = FindSubcommand(name);
        ASSERT_NE(sub, nullptr) << "a subcommand the program does not have";
        EXPECT_TRUE(described.insert(name).second) << "described twice";
        CLI::App app;
        sub->setUp(app);
        std::set<std::string> spellings;
        for (const CLI::Option* option : app.get_options()) {
            if (!option->nonpositional() ||
                option->get_lnames() == std::vector<std::string>{"help"})
                continue;
            std::vector<std::string> names;
            for (const std::string& l : option->get_lnames()) names.push_back("--" + l);
            for (const std::string& s : option->get_snames()) names.push_back("-" + s);
            spellings.insert(names.begin(), names.end());
            bool shown = false;
            for (const std::string& n : names)
                for (const std::string& w : words) shown = shown || w == n;
            EXPECT_TRUE(shown) << names.front() << " is missing";
        }
        // A value list shown after an option names the values it allows, every one (those
        // that differ only by a hyphen, utf-8 and utf8, are one); a placeholder such as FIELD
        // stands for them.
        const std::string flat = Replaced(entry, " | ", "|");
        for (const OptionWord& option : OptionWords(app)) {
            if (option.values.empty()) continue;
            const std::size_t at = flat.find(option.spelling + " ");
            if (at == std::string::npos) continue;
            const std::size_t from = at + option.spelling.size() + 1;
            const std::string shown = flat.substr(from, flat.find_first_of(" ]", from) - from);
            if (shown.find('|') == std::string::npos) continue;
            std::set<std::string> listed;
            for (const std::string& v : Words(Replaced(shown, "|", " "))) listed.insert(v);
            for (const std::string& v : listed)
                EXPECT_NE(std::find(option.values.begin(), option.values.end(), v),
                          option.values.end())
                    << option.spelling << " allows no " << v;
            for (const std::string& v : option.values)
                EXPECT_TRUE(
                    listed.contains(v) || listed.contains(Replaced(v, "-", "")) ||
                    std::any_of(listed.begin(), listed.end(),
                                [&](const std::string& l) { return Replaced(l, "-", "") == v; }))
                    << option.spelling << " " << shown << " lacks " << v;
        }
        for (const std::string& w : words) {
            if (w.starts_with("-") && w.size() > 1) {
                EXPECT_TRUE(spellings.contains(w)) << w << " is no option of " << name;
            }
        }
    }
    for (const Subcommand& sub : Subcommands())
        EXPECT_TRUE(described.contains(std::string(sub.name)))
            << doc.name << " has no synopsis of " << sub.name;
}

INSTANTIATE_TEST_SUITE_P(Each, Documents, ::testing::Values(&Readme, &Manual, &Help),
                         [](const ::testing::TestParamInfo<Document (*)()>& param) {
                             return std::string(param.param == &Readme   ? "Readme"
                                                : param.param == &Manual ? "Manual"
                                                                         : "Help");
                         });

// The help says neither.
TEST(DocumentTexts, NameTheExtensionsImportReadsAndTheNumberOfColourSchemes) {
    for (const Document& doc : {Readme(), Manual()}) {
        std::string extensions;
        for (const std::string& name : ExchangeFormatNameList(FormatUse::Import))
            extensions += (extensions.empty() ? "(." : ", .") + name;
        extensions += ")";
        EXPECT_NE(doc.text.find(extensions), std::string::npos) << doc.name << ": " << extensions;
        constexpr std::array<const char*, 11> kNumbers = {
            "no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
        ASSERT_LT(kColorSchemes.size(), kNumbers.size());
        const std::string schemes = std::string(kNumbers[kColorSchemes.size()]) + " colour schemes";
        EXPECT_NE(doc.text.find(schemes), std::string::npos) << doc.name << ": " << schemes;
    }
}

}  // namespace
}  // namespace tally::test
