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

}  // namespace shoalrun
