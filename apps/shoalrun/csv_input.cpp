#include "csv_input.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "input_buffer.h"
#include "readbch.h"
#include "row_output.h"

namespace shoalrun {

namespace {

// Strips spaces and tabs only, so line ends inside a quoted cell stay. A text of nothing but
// blanks gives an empty string.
std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool isSeparator(char c) { return c == ' ' || c == '_' || c == '-' || c == '\t' || c == '.'; }

// The units a column name may end in after a separator ("depth_m",
// "current_speed m/s"), lower case.
bool isUnitWord(const std::string& w) {
    static const char* const kUnits[] = {
        "m", "mm", "cm", "km", "ft", "s", "sec", "secs", "second", "seconds", "ms", "mps", "m/s",
        "m s-1", "ms-1", "m_s", "m_s-1", "cm/s", "deg", "degs", "degree", "degrees", "degt", "degn",
        "degrees true", "degree_true", "degrees_true", "rad", "kg", "kgm3", "kg/m3", "kg/m^3", "kgm-3",
        "kg m-3", "kg_m3", "kg_m-3", "pa", "n/m2", "ppm", "mg/l", "g/l", "pct", "percent", "%", "1", "-"};
    for (const char* u : kUnits)
        if (w == u) return true;
    return false;
}

// A column name without the unit written after it: "depth (m)", "wave_height[m]",
// "depth_m", "current_speed m/s" (the name as it stands where it has none).
std::string withoutUnit(const std::string& name) {
    std::string s = trimmed(name);
    if (!s.empty() && (s.back() == ')' || s.back() == ']')) {
        const char open = s.back() == ')' ? '(' : '[';
        const std::size_t at = s.rfind(open);
        if (at != std::string::npos && at > 0) {
            std::string head = s.substr(0, at);
            while (!head.empty() && isSeparator(head.back())) head.pop_back();
            if (!head.empty()) return head;
        }
        return s;
    }
    const std::string low = lowered(s);
    for (std::size_t k = 1; k + 1 < s.size(); ++k) {
        if (!isSeparator(s[k]) || isSeparator(s[k - 1])) continue;
        if (isUnitWord(low.substr(k + 1))) return s.substr(0, k);
    }
    return s;
}

// A name in lower case without spaces, underscores, hyphens or points.
std::string compacted(const std::string& name) {
    std::string out;
    for (char c : name)
        if (!isSeparator(c)) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The edits (a letter added, dropped or changed, two neighbours swapped)
// between two names; any number above `limit` is given as limit + 1.
std::size_t editsBetween(const std::string& a, const std::string& b, std::size_t limit) {
    const std::size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > limit) return limit + 1;
    // Each edit changes the letters held by one at most (a swap by none):
    // names whose letters differ by more than `limit` are that far apart.
    int counts[256] = {};
    for (char c : a) ++counts[static_cast<unsigned char>(c)];
    for (char c : b) --counts[static_cast<unsigned char>(c)];
    std::size_t more = 0, fewer = 0;
    for (int c : counts) (c > 0 ? more : fewer) += static_cast<std::size_t>(c > 0 ? c : -c);
    if (std::max(more, fewer) > limit) return limit + 1;
    // Three rows of the table: i - 2, i - 1 and i (a header of many
    // columns compares every name with every input).
    thread_local std::vector<std::size_t> rows;
    rows.assign(3 * (m + 1), 0);
    auto d = [&](std::size_t i, std::size_t j) -> std::size_t& { return rows[(i % 3) * (m + 1) + j]; };
    for (std::size_t j = 0; j <= m; ++j) d(0, j) = j;
    for (std::size_t i = 1; i <= n; ++i) {
        d(i, 0) = i;
        std::size_t best = d(i, 0);
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t v = std::min({d(i - 1, j) + 1, d(i, j - 1) + 1, d(i - 1, j - 1) + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) v = std::min(v, d(i - 2, j - 2) + 1);
            d(i, j) = v;
            best = std::min(best, v);
        }
        // Every path to the end passes through this row.
        if (best > limit) return limit + 1;
    }
    return std::min(d(n, m), limit + 1);
}

// The value of a cell for a run value field; false when it is no number of
// the field's type.
bool parseCell(const FieldInfo& f, const std::string& text, double& value) {
    if (f.type == FieldInfo::Type::Integer) {
        std::int32_t i = 0;
        if (parseFreeInteger(text, i)) {
            value = i;
            return true;
        }
        // A whole number written with a point ("7.0"), as spreadsheets do:
        // one the run can hold by the field's rule (a whole number of 32 bits).
        double d = 0;
        if (!parseFreeReal(text, d)) return false;
        const std::optional<InputFault> fault = checkValue(f, d);
        if (fault && fault->rule->test == ValueRule::Test::WholeNumber) return false;
        value = d;
        return true;
    }
    return parseFreeReal(text, value);
}

}  // namespace

const FieldInfo* inputMeantBy(const std::string& name) {
    // An input's own name, or a column of the output.
    if (name == "line" || findField(name) != nullptr) return nullptr;
    const std::string bare = compacted(withoutUnit(name));
    const std::string whole = compacted(name);
    constexpr std::size_t kMaxEdits = 2;
    const FieldInfo* best = nullptr;
    std::size_t bestEdits = kMaxEdits + 1;
    // The inputs' names as compared.
    static const std::vector<std::pair<const FieldInfo*, std::string>> inputs = [] {
        std::vector<std::pair<const FieldInfo*, std::string>> v;
        for (const FieldInfo& f : fields())
            if (f.kind == FieldInfo::Kind::Input) v.emplace_back(&f, compacted(f.name));
        return v;
    }();
    for (const auto& [field, target] : inputs) {
        const FieldInfo& f = *field;
        if (bare == target || whole == target) return &f;
        // A name of two letters or fewer is too short to be a misspelling.
        if (bare.size() < 3) continue;
        const std::size_t edits = editsBetween(bare, target, kMaxEdits);
        if (edits < bestEdits) {
            best = &f;
            bestEdits = edits;
        }
    }
    return best;
}

std::string misspeltColumnMessage(const std::string& name, const FieldInfo& field, const std::string& keep) {
    std::string text = name + ": is this " + field.name + "? Name the column " + field.name;
    if (std::string_view(field.unit) != "-") text += std::string(" (its values in ") + field.unit + ")";
    return text + ", or " + keep;
}

bool looksLikeCsv(const std::string& path, std::string_view firstLine) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".csv") return true;
    std::string first(firstLine);
    if (first.compare(0, 3, "\xEF\xBB\xBF") == 0) first.erase(0, 3);
    if (first.find(',') == std::string::npos) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = first.find(',', start);
        std::string cell = trimmed(first.substr(start, comma - start));
        if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
        const FieldInfo* f = findField(cell);
        if (f != nullptr && f->kind == FieldInfo::Kind::Input) return true;
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}

CsvRunReader::CsvRunReader(const std::string& path, CsvReadOptions options)
    : CsvRunReader(std::make_unique<InputBuffer>(path), std::move(options)) {}

CsvRunReader::CsvRunReader(std::unique_ptr<InputBuffer> input, CsvReadOptions options)
    : buffer_(std::move(input)), options_(std::move(options)), in_(buffer_.get()), path_(buffer_->name()) {
    start();
}

CsvRunReader::~CsvRunReader() = default;

void CsvRunReader::start() {
    const std::string& path = path_;
    if (!buffer_->error().empty()) {
        error_ = buffer_->error();
        return;
    }
    size_ = buffer_->size();
    // A byte order mark ahead of the header, as spreadsheets write it.
    if (buffer_->firstLine().substr(0, 3) == "\xEF\xBB\xBF") {
        char bom[3];
        in_.read(bom, 3);
        bytes_ = 3;
    }
    std::string problem;
    if (!readRecord(names_, problem)) {
        if (error_.empty())
            error_ = in_.bad() ? path + ": cannot be read" : path + ": is empty: it has no header row";
        return;
    }
    if (!problem.empty()) {
        error_ = path + ", line 1: " + problem;
        return;
    }
    if (names_.size() > kMaxColumns) {
        error_ = path + ", line 1: " + std::to_string(names_.size()) + " columns; a file may have at most " +
                 std::to_string(kMaxColumns);
        return;
    }
    std::unordered_map<std::string_view, std::size_t> seen;
    for (std::size_t k = 0; k < names_.size(); ++k) names_[k] = trimmed(names_[k]);
    // The columns to carry through whatever their names look like: each
    // must be a column of the file that is neither read nor written.
    for (const std::string& name : options_.carry) {
        const FieldInfo* f = findField(name);
        if (f != nullptr || name == "line") {
            error_ = path + ": --carry=" + name + ": " + name + " is a column that shoalrun " +
                     (f != nullptr && f->kind == FieldInfo::Kind::Input ? "reads as a run value"
                                                                       : "writes as a result") +
                     ", not one to carry through";
            return;
        }
        if (std::find(names_.begin(), names_.end(), name) == names_.end()) {
            error_ = path + ", line 1: --carry=" + name + ": the file has no column " + shownText(name, name.size());
            return;
        }
    }
    for (std::size_t k = 0; k < names_.size(); ++k) {
        const auto [at, fresh] = seen.emplace(names_[k], k);
        if (!fresh) {
            error_ = path + ", line 1, column " + std::to_string(k + 1) + ": the column name " +
                     shownText(names_[k], names_[k].size()) + " appears twice (first in column " +
                     std::to_string(at->second + 1) + ")";
            return;
        }
        Column c;
        const FieldInfo* f = findField(names_[k]);
        const bool carried = std::find(options_.carry.begin(), options_.carry.end(), names_[k]) !=
                             options_.carry.end();
        if (f != nullptr && f->kind == FieldInfo::Kind::Input) {
            c.field = f;
        } else if (f != nullptr || names_[k] == "line") {
            // A column of the output, which is no run value: a file written
            // by `run` can be read again, its results and `line` left aside
            // (not carried, so that no column name appears twice).
            c.extra = static_cast<std::size_t>(-1);
        } else if (const FieldInfo* meant = carried ? nullptr : inputMeantBy(names_[k])) {
            // A run value misspelt would be carried as text and its runs
            // computed with the default in its place.
            error_ = path + ", line 1, column " + std::to_string(k + 1) + ": " +
                     misspeltColumnMessage(names_[k], *meant,
                                           "carry it through as it stands with --carry=" + names_[k]);
            return;
        } else {
            c.extra = extraNames_.size();
            extraNames_.push_back(names_[k]);
        }
        columns_.push_back(c);
    }
    // The columns that no value could stand for by default (the water depth,
    // the grain size): without one no run could be computed.
    for (const FieldInfo& f : fields()) {
        if (!f.required) continue;
        if (std::find(names_.begin(), names_.end(), f.name) == names_.end()) {
            error_ = path + ", line 1: there is no column " + f.name + " (" + f.meaning + ", " +
                     f.unit + "): every run needs it";
            if (names_.size() == 1 && names_[0].find(';') != std::string::npos)
                error_ += " (the header is one column: are the columns separated by semicolons? "
                          "they must be separated by commas)";
            return;
        }
    }
}

bool CsvRunReader::readRecord(std::vector<std::string>& cells, std::string& problem) {
    using traits = std::char_traits<char>;
    cells.clear();
    problem.clear();
    std::streambuf* sb = in_.rdbuf();
    if (!in_.good() || sb == nullptr) return false;
    std::string cell;
    bool any = false;
    bool quoted = false;      // inside a quoted cell
    bool wasQuoted = false;   // the cell began with a quote
    std::size_t recordBytes = 0;
    recordLine_ = line_ + 1;
    try {
        for (;;) {
            const auto c = sb->sbumpc();
            if (traits::eq_int_type(c, traits::eof())) {
                in_.setstate(std::ios::eofbit);
                if (!any) return false;
                ++line_;
                if (quoted) problem = "a quoted cell is not closed before the end of the file";
                cells.push_back(std::move(cell));
                return true;
            }
            ++bytes_;
            any = true;
            if (++recordBytes > InputBuffer::kMaxLineBytes) {
                error_ = path_ + ", line " + std::to_string(recordLine_) + ": a row longer than " +
                         std::to_string(InputBuffer::kMaxLineBytes) +
                         " bytes, the longest taken (a quote not closed?); the file is not read past it";
                in_.setstate(std::ios::badbit);
                return false;
            }
            const char ch = traits::to_char_type(c);
            if (quoted) {
                if (ch == '"') {
                    if (traits::eq_int_type(sb->sgetc(), traits::to_int_type('"'))) {
                        sb->sbumpc();
                        ++bytes_;
                        cell += '"';
                    } else {
                        quoted = false;
                    }
                } else {
                    if (ch == '\n' || (ch == '\r' && !traits::eq_int_type(sb->sgetc(), traits::to_int_type('\n'))))
                        ++line_;
                    cell += ch;
                }
                continue;
            }
            if (ch == ',') {
                cells.push_back(std::move(cell));
                cell.clear();
                wasQuoted = false;
            } else if (ch == '\n' || ch == '\r') {
                if (ch == '\r' && traits::eq_int_type(sb->sgetc(), traits::to_int_type('\n'))) {
                    sb->sbumpc();
                    ++bytes_;
                }
                ++line_;
                cells.push_back(std::move(cell));
                return true;
            } else if (ch == '"' && !wasQuoted && trimmed(cell).empty()) {
                cell.clear();
                quoted = wasQuoted = true;
            } else {
                cell += ch;
            }
        }
    } catch (const std::exception&) {
        in_.setstate(std::ios::badbit);
        if (buffer_->lineTooLong() && error_.empty()) error_ = buffer_->error();
        return false;
    }
}

bool CsvRunReader::next(InputRow& row, std::vector<std::string>& extras) {
    if (!error_.empty()) return false;
    std::string problem;
    for (;;) {
        if (!readRecord(cells_, problem)) {
            if (in_.bad() && error_.empty())
                error_ = path_ + ": could not be read to its end: the rows after line " +
                         std::to_string(line_) + " are missing";
            return false;
        }
        // A blank line holds no run.
        if (cells_.size() == 1 && problem.empty() && trimmed(cells_[0]).empty()) continue;
        break;
    }
    row = InputRow{};
    row.line = recordLine_;
    extras.assign(extraNames_.size(), std::string());
    const std::string where = path_ + ", line " + std::to_string(recordLine_);
    if (!problem.empty()) {
        row.status = RunStatus::Unreadable;
        row.message = where + ": " + problem;
    }
    // What is wrong with the cells of run values: those that cannot be read
    // (with their text), and the gaps (empty, or NaN where gaps are
    // passed over), in the order of the columns.
    std::string problems, gaps;
    bool unreadable = false, empty = false;
    const std::size_t n = std::min(cells_.size(), columns_.size());
    for (std::size_t k = 0; k < n; ++k) {
        const Column& c = columns_[k];
        if (c.field == nullptr) {
            if (c.extra < extras.size()) extras[c.extra] = cells_[k];
            continue;
        }
        const std::string text = trimmed(cells_[k]);
        double value = 0;
        const bool read = !text.empty() && parseCell(*c.field, text, value);
        const bool gap = text.empty() || (options_.gapsAreMissing && (read ? std::isnan(value)
                                                                           : lowered(text) == "nan"));
        if (read && !gap) {
            setInput(row.input, *c.field, value);
            continue;
        }
        row.noValue |= noValueBit(*c.field);
        if (gap) {
            gaps += std::string(gaps.empty() ? "" : ", ") + c.field->name;
            if (!text.empty()) continue;  // NaN
            empty = true;
            problems += std::string("; column ") + c.field->name + ": the cell is empty";
        } else {
            unreadable = true;
            problems += std::string("; column ") + c.field->name + ": " + shownText(text, text.size()) +
                          " is not " +
                          (c.field->type == FieldInfo::Type::Integer
                               ? "a whole number (from -2147483648 to 2147483647)"
                               : "a number");
        }
    }
    if (row.status == RunStatus::Unreadable || cells_.size() != columns_.size()) {
        // The cells do not stand under their columns: none is taken.
        for (const Column& c : columns_)
            if (c.field != nullptr) row.noValue |= noValueBit(*c.field);
        if (row.status != RunStatus::Unreadable) {
            row.status = RunStatus::Unreadable;
            row.message = where + ": " + std::to_string(cells_.size()) +
                          (cells_.size() == 1 ? " cell" : " cells") + " where the header has " +
                          std::to_string(columns_.size()) + " columns";
        }
    } else if (unreadable || (empty && !options_.gapsAreMissing)) {
        // An empty cell is no value: the field's default is taken only where
        // the file has no column for it.
        row.status = RunStatus::Unreadable;
        row.message = where + ", " + problems.substr(2);
    } else if (!gaps.empty()) {
        row.status = RunStatus::Missing;
        row.message = "no value for " + gaps;
    }
    return true;
}

}  // namespace shoalrun
