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

namespace shoalrun {

namespace {

std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// Columns of the output that are no run value: a file written by `run`
// can be read again, its results and `line` left aside (not carried, so
// that no column name appears twice).
bool isOutputOnly(const std::string& name) {
    if (name == "line") return true;
    const FieldInfo* f = findField(name);
    return f != nullptr && f->kind == FieldInfo::Kind::Result;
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

CsvRunReader::CsvRunReader(const std::string& path) : CsvRunReader(std::make_unique<InputBuffer>(path)) {}

CsvRunReader::CsvRunReader(std::unique_ptr<InputBuffer> input)
    : buffer_(std::move(input)), in_(buffer_.get()), path_(buffer_->name()) {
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
        if (f != nullptr && f->kind == FieldInfo::Kind::Input) {
            c.field = f;
        } else if (!isOutputOnly(names_[k])) {
            c.extra = extraNames_.size();
            extraNames_.push_back(names_[k]);
        } else {
            c.extra = static_cast<std::size_t>(-1);  // left aside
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
    const std::size_t n = std::min(cells_.size(), columns_.size());
    for (std::size_t k = 0; k < n; ++k) {
        const Column& c = columns_[k];
        if (c.field == nullptr) {
            if (c.extra < extras.size()) extras[c.extra] = cells_[k];
            continue;
        }
        const std::string text = trimmed(cells_[k]);
        if (text.empty()) continue;  // the field's default
        double value = 0;
        if (!parseCell(*c.field, text, value)) {
            if (row.status != RunStatus::Unreadable) {
                row.status = RunStatus::Unreadable;
                row.message = where + ", column " + names_[k] + ": " + shownText(text, text.size()) +
                              " is not " +
                              (c.field->type == FieldInfo::Type::Integer
                                   ? "a whole number (from -2147483648 to 2147483647)"
                                   : "a number");
            }
            continue;
        }
        setInput(row.input, *c.field, value);
    }
    if (row.status != RunStatus::Unreadable && cells_.size() != columns_.size()) {
        row.status = RunStatus::Unreadable;
        row.message = where + ": " + std::to_string(cells_.size()) +
                      (cells_.size() == 1 ? " cell" : " cells") + " where the header has " +
                      std::to_string(columns_.size()) + " columns";
    }
    return true;
}

}  // namespace shoalrun
