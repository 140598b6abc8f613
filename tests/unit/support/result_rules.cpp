/*
 * Turns the tables of one Markdown section into a ResultRules and tests lists of conditions
 * against a caller's predicate. The page is read line by line: cellsOf cuts a row, quoted takes
 * the names out of a cell, and splitAnd separates joined conditions. The legend must precede the
 * fields table, because conditions are looked up among those gathered so far. A failure leaves its
 * text in error, possibly beside entries already stored.
 */
#include "result_rules.h"

#include <sstream>

#include "test_files.h"

namespace shoalrun::test {

namespace {

// The cells of a table row "| a | b | c |", trimmed.
std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    // Starts after the opening bar and stores a cell only at its closing bar, so text behind the
    // last bar is dropped.
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|') {
            const auto b = cell.find_first_not_of(' ');
            const auto e = cell.find_last_not_of(' ');
            // A blank cell has no first non-space, and substr would throw on npos.
            cells.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

// The texts between backticks.
std::vector<std::string> quoted(const std::string& cell) {
    std::vector<std::string> out;
    for (std::size_t a = cell.find('`'); a != std::string::npos; a = cell.find('`', a)) {
        const std::size_t b = cell.find('`', a + 1);
        if (b == std::string::npos) break;
        out.push_back(cell.substr(a + 1, b - a - 1));
        a = b + 1;
    }
    return out;
}

// Without a separator the whole text is the single element, even when empty.
std::vector<std::string> splitAnd(const std::string& expression) {
    std::vector<std::string> out;
    const std::string sep = " and ";
    std::size_t from = 0;
    for (std::size_t at; (at = expression.find(sep, from)) != std::string::npos; from = at + sep.size())
        out.push_back(expression.substr(from, at - from));
    out.push_back(expression.substr(from));
    return out;
}

}  // namespace

ResultRules readResultRules(const std::filesystem::path& libraryPage) {
    ResultRules rules;
    std::istringstream page(slurp(libraryPage));
    std::string line;
    bool inSection = false;
    enum { None, Conditions, Fields } table = None;
    while (std::getline(page, line)) {
        // The space in the prefix keeps "### " subheadings from ending the section.
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## When a result is defined";
            table = None;
            continue;
        }
        if (!inSection) continue;
        if (line.rfind("|", 0) != 0) {
            table = None;
            continue;
        }
        const std::vector<std::string> cells = cellsOf(line);
        // Skips the dashed separator row and guarantees that cells[1] exists below.
        if (cells.size() < 2 || cells[0].rfind("---", 0) == 0) continue;
        if (cells[0] == "condition") { table = Conditions; continue; }
        if (cells[0] == "field" && cells[1] == "defined when") { table = Fields; continue; }
        if (table == Conditions) {
            for (const auto& c : quoted(cells[0])) rules.conditions.insert(c);
        } else if (table == Fields) {
            const auto name = quoted(cells[0]);
            const auto when = quoted(cells[1]);
            // "`a and b`" is one quoted text and passes; "`a` and `b`" is two and is rejected.
            if (name.size() != 1 || when.size() != 1) {
                rules.error = "a row of the fields table without one field and one condition: " + line;
                return rules;
            }
            for (const auto& c : splitAnd(when[0])) {
                if (!rules.conditions.count(c)) {
                    rules.error = "field " + name[0] + ": condition \"" + c + "\" is not in the legend";
                    return rules;
                }
            }
            rules.definedWhen[name[0]] = splitAnd(when[0]);
        }
    }
    // An unreadable page comes from slurp as "" and ends here too.
    if (rules.definedWhen.empty() && rules.error.empty())
        rules.error = libraryPage.string() + ": no table \"When a result is defined\"";
    return rules;
}

// An empty list gives true.
bool holdsAll(const std::vector<std::string>& conditions,
              const std::function<bool(const std::string&)>& holds) {
    for (const auto& c : conditions)
        if (!holds(c)) return false;
    return true;
}

}  // namespace shoalrun::test
