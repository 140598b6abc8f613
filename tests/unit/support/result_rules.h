// The table "When a result is defined" of docs/library.md as data, so that
// the tests check the library against the page a user reads: for each
// result field, the conditions (joined by "and") under which a computed run
// gives it a value.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace shoalrun::test {

struct ResultRules {
    std::set<std::string> conditions;                          // the conditions the legend defines
    std::map<std::string, std::vector<std::string>> definedWhen;  // field -> its conditions
    std::string error;                                         // why the page could not be read
};

// Reads the two tables of the section "## When a result is defined".
ResultRules readResultRules(const std::filesystem::path& libraryPage);

// Whether a field is defined: every one of its conditions holds.
bool holdsAll(const std::vector<std::string>& conditions,
              const std::function<bool(const std::string&)>& holds);

}  // namespace shoalrun::test
