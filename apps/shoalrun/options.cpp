/*
 * Brings option words into the two-word form and checks the values of two options. Each parser
 * returns an empty string on success and otherwise the text of the problem, so callers test the
 * result for emptiness. cycleCommand expects the two-word form, so splitting has to come before it
 * reads its words.
 */
#include "options.h"

#include <algorithm>

namespace shoalrun {

namespace {

bool among(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string splitOptionValues(std::vector<std::string>& args, const CommandOptions& options) {
    std::vector<std::string> out;
    out.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const std::size_t equals = a.find('=');
        // Short options and a bare "--" pass through whole, even with an equals sign in them.
        if (a.rfind("--", 0) != 0 || a.size() == 2 || equals == std::string::npos) {
            out.push_back(a);
            // The word after an option that takes a value is that value,
            // whatever it looks like ("-o -" for standard output).
            if (among(options.withValue, a) && i + 1 < args.size()) out.push_back(args[++i]);
            continue;
        }
        const std::string name = a.substr(0, equals);
        if (among(options.withValue, name)) {
            if (equals + 1 == a.size()) return name + " needs a value after the equals sign";
            out.push_back(name);
            // Only the first equals sign splits: "--carry=a=b" becomes "--carry" and "a=b".
            out.push_back(a.substr(equals + 1));
        } else if (among(options.flags, name)) {
            return name + " takes no value (\"" + a + "\")";
        } else {
            out.push_back(a);
        }
    }
    // Reached only when every word passed, so an error return leaves `args` as it was.
    args = std::move(out);
    return "";
}

std::string parseMissing(const std::string& text, bool& gapsAreMissing) {
    if (text == "skip" || text == "unreadable") {
        gapsAreMissing = text == "skip";
        return "";
    }
    return "\"" + text + "\" is neither skip nor unreadable";
}

std::string parseCarry(const std::string& text, std::vector<std::string>& names) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        std::string name = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const std::size_t a = name.find_first_not_of(" \t");
        name = a == std::string::npos ? std::string() : name.substr(a, name.find_last_not_of(" \t") - a + 1);
        if (name.empty()) return "\"" + text + "\" holds an empty column name";
        // Repeats are dropped, also against names already in the list from an earlier call.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        if (comma == std::string::npos) return "";
        // After a trailing comma, as in "a,", this equals the text's length; substr then gives an
        // empty name, which is refused, though "a" stays added.
        from = comma + 1;
    }
}

}  // namespace shoalrun
