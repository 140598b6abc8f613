// The command line's one way of reading options: every option that takes a
// value takes it as the next word ("--format csv") or after an equals sign
// in the same word ("--format=csv"), for every command.
#pragma once

#include <string>
#include <vector>

namespace shoalrun {

// The options of one command: those that take a value and those that do
// not (long and short names alike, "--jobs", "-j").
struct CommandOptions {
    std::vector<std::string> withValue;
    std::vector<std::string> flags;
};

// Rewrites each "--name=value" word of `args` as the two words "--name" and
// "value" for an option of `options` that takes a value, so that a command
// reads only the two-word form. Returns "" or what is wrong: a flag given a
// value ("--quiet=yes"), or an option that takes a value given "--name="
// with nothing after the sign. Words that name no option of the command are
// left for the command to refuse in its own words.
std::string splitOptionValues(std::vector<std::string>& args, const CommandOptions& options);

// The value of --missing: "unreadable" (the default: a row with an empty
// cell in a run value column is unreadable) or "skip" (such a row, when
// that is its only fault, is `missing`: no results, no word, exit 0).
// Returns "" or what is wrong with it.
std::string parseMissing(const std::string& text, bool& gapsAreMissing);

// The value of --carry: column names separated by commas, each carried
// through as it stands. Adds them to `names`; returns "" or what is wrong
// (an empty name).
std::string parseCarry(const std::string& text, std::vector<std::string>& names);

}  // namespace shoalrun
