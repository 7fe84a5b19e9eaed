// SPDX-License-Identifier: MIT
#include "exchange/exchange_reader.h"

#include "exchange/exchange_csv_reader.h"
#include "exchange/exchange_json_reader.h"
#include "exchange/exchange_tsv_reader.h"
#include "machine/visible_text.h"

namespace tally {

void ImportProblems::Add(std::int64_t line, std::string_view field, std::string_view what) {
    // Counted before the limit is looked at, so count_ keeps rising once shown_ is full: with the
    // default limit of 20, 23 problems leave 20 kept lines and Report ends with "3 more problems".
    ++count_;
    if (shown_.size() < limit_) {
        // The input's own bytes are quoted in `what`: none of them may reach the terminal raw.
        shown_.push_back(VisibleText(fileName_ + ":" + std::to_string(line) + ": " +
                                     std::string(field) + ": " + std::string(what)));
    }
}

void ImportProblems::Report(std::ostream& err) const {
    for (const std::string& line : shown_) err << line << '\n';
    if (count_ > static_cast<std::int64_t>(shown_.size())) {
        const std::int64_t more = count_ - static_cast<std::int64_t>(shown_.size());
        // The kept lines went through VisibleText in Add; this one is built here, so the file name
        // needs it again.
        err << VisibleText(fileName_) << ": " << more
            << (more == 1 ? " more problem\n" : " more problems\n");
    }
}

// Nothing is returned: the caller learns of failure from `problems`. JSON rows are emitted as they
// are converted, so some may have reached `row` before a later problem ends the reading.
void ReadExchange(std::istream& in, ExchangeFormat format, ImportProblems& problems,
                  const std::function<void(const ImportRow&)>& row) {
    // Without a default, -Wswitch can point out a format that has no case here.
    switch (format) {
        case ExchangeFormat::Csv:
            ReadCsv(in, problems, row);
            break;
        case ExchangeFormat::Tsv:
            ReadTsv(in, problems, row);
            break;
        case ExchangeFormat::Json:
            ReadJson(in, problems, row);
            break;
        case ExchangeFormat::JsonLines:
            ReadJsonLines(in, problems, row);
            break;
        case ExchangeFormat::Html:
            break;  // a page is not read back: import does not offer it
    }
}

}  // namespace tally
