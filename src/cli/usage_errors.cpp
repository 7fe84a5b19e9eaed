// SPDX-License-Identifier: MIT
#include "cli/usage_errors.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tally {

namespace {

// Rewords CLI11's parse errors as short phrases and builds the validator that holds an option to a
// list of words. UsageErrorText picks its phrase by the exception's dynamic type, then takes the
// names it needs from the parsed app or cuts them out of CLI11's message text. The message OneOf
// writes comes back inside a ValidationError and is passed on as it is.
std::string Joined(const std::vector<std::string>& names, std::string_view separator) {
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty()) joined += separator;
        joined += name;
    }
    return joined;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
    // The casts matter too: std::tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The option a message of CLI11's begins with ("--format: ..."), or nothing.
std::string LeadingName(const std::string& text) {
    const std::size_t colon = text.find(':');
    return colon == std::string::npos ? std::string() : text.substr(0, colon);
}

std::string Quoted(const std::vector<std::string>& words) {
    std::string quoted;
    for (const std::string& word : words) quoted += (quoted.empty() ? "'" : " '") + word + "'";
    return quoted;
}

}  // namespace

CLI::Validator OneOf(std::vector<std::string> names) {
    const std::string description = "{" + Joined(names, ",") + "}";
    // The lambda keeps its own copy of the names, since the validator outlives this call.
    return CLI::Validator(
        [names](std::string& value) -> std::string {
            for (const std::string& name : names) {
                if (SameIgnoringCase(value, name)) {
                    // The value is changed in place, so "CSV" checked against "csv" reaches the
                    // option as "csv"; an empty result tells CLI11 that the check passed.
                    value = name;
                    return "";
                }
            }
            return "'" + value + "' is not one of " + Joined(names, ", ");
        },
        description);
}

std::string UsageErrorText(const CLI::ParseError& error, const CLI::App& app) {
    const std::string what = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        // `app` has to be the one that was parsed, as the leftovers are read from it: a and b give
        // "2 arguments more than it takes: 'a' 'b'".
        const std::vector<std::string> extras = app.remaining();
        if (extras.empty()) return "more arguments than it takes";
        return (extras.size() == 1
                    ? "one argument more than it takes: "
                    : std::to_string(extras.size()) + " arguments more than it takes: ") +
               Quoted(extras);
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
        // Names just the first required option that was not given, even when several are missing.
        for (const CLI::Option* option : app.get_options()) {
            if (option->get_required() && option->count() == 0)
                return "no " + option->get_name() + " given";
        }
        return "an argument it needs is missing";
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&error)) {
        const std::size_t at = what.find(" excludes ");
        // " excludes " is 10 characters long, so "--a excludes --b" becomes "--a and --b cannot be
        // given together".
        if (at != std::string::npos) {
            return what.substr(0, at) + " and " + what.substr(at + 10) +
                   " cannot be given together";
        }
        return "two options that cannot be given together";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        const std::string name = LeadingName(what);
        if (name.empty()) return "an option lacks its value";
        // "--format: At Most 1 required but received 2": the option was given twice.
        if (what.find(": At Most ") != std::string::npos) return name + " is given more than once";
        // Reached after the "At Most" test, or an option given twice would be said to need a
        // value.
        return name + " needs a value";
    }
    if (dynamic_cast<const CLI::ValidationError*>(&error)) {
        return what;  // "--format: 'xml' is not one of ...", worded by OneOf
    }
    if (dynamic_cast<const CLI::ConversionError*>(&error)) {
        // A flag given a value it cannot take: "Could not convert: --bom = maybe".
        const std::size_t at = what.find(": -");
        const std::size_t equals = what.find(" = ");
        // `equals` must come after `at`, or the length below would wrap around. In the example
        // `at` is 17 and `equals` 24, so 5 characters from 19 give "--bom" and the text from 27
        // gives "maybe".
        if (at != std::string::npos && equals != std::string::npos && equals > at) {
            return what.substr(at + 2, equals - at - 2) + " takes no value: '" +
                   what.substr(equals + 3) + "'";
        }
    }
    // Also takes conversion errors that lack the shape looked for above; the text before the colon
    // counts as an option only if it starts with a dash.
    const std::string name = LeadingName(what);
    return name.starts_with("-") ? "a value of " + name + " that cannot be read"
                                 : "arguments that cannot be read";
}

}  // namespace tally
