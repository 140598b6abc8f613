// Fuzz target: the command line's CSV reader and both of its row writers.
// The fuzz bytes are a CSV file, read through the same buffered input as a
// pipe is (with a short line limit, so that the limit is reached too);
// every error and every unreadable row names the file; every JSON Lines row
// of the runs read is strict JSON (well-formed UTF-8 whatever the bytes of
// the carried cells and column names); and the CSV written reads back to
// the same rows, the same carried cells and bit for bit the same run values
// (the cells a row held no number for empty again).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "csv_input.h"
#include "input_buffer.h"
#include "row_output.h"
#include "shoalrun/fields.h"
#include "strict_json.h"

using namespace shoalrun;

namespace {

void require(bool ok, const char* what, const std::string& detail = "") {
    if (ok) return;
    std::fprintf(stderr, "fuzz_csv_rows: %s\n%s\n", what, detail.c_str());
    std::abort();
}

bool sameValue(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

std::FILE* openBytes(const void* data, std::size_t size) {
    // (fmemopen takes no empty buffer: an empty file is a file of one
    // buffer position read as none)
    static char none = 0;
    std::FILE* f = size > 0 ? fmemopen(const_cast<void*>(data), size, "rb") : fmemopen(&none, 1, "r");
    if (f != nullptr && size == 0) std::fgetc(f);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string name = "fuzz.csv";
    std::FILE* f = openBytes(data, size);
    if (f == nullptr) return 0;
    auto input = std::make_unique<InputBuffer>(f, name, std::size_t{1} << 12);
    (void)looksLikeCsv(name, input->firstLine());
    std::vector<InputRow> rows;
    std::vector<std::vector<std::string>> extras;
    std::vector<std::string> names;
    {
        CsvRunReader reader(std::move(input));
        if (!reader.error().empty()) {
            require(reader.error().find(name) != std::string::npos, "an error without the file's name",
                    reader.error());
            std::fclose(f);
            return 0;
        }
        names = reader.extraNames();
        InputRow row;
        std::vector<std::string> cells;
        while (rows.size() < 300 && reader.next(row, cells)) {
            if (row.status == RunStatus::Unreadable)
                require(row.message.find(name) != std::string::npos, "an unreadable row without the file's name",
                        row.message);
            require(cells.size() == names.size(), "a row with another number of carried cells than names");
            rows.push_back(row);
            extras.push_back(cells);
        }
        if (!reader.error().empty())
            require(reader.error().find(name) != std::string::npos, "an error without the file's name",
                    reader.error());
    }
    std::fclose(f);

    // Both writers, for a run computed (its results zero) and for one not.
    RunResult computed, rejected;
    rejected.status = RunStatus::Rejected;
    rejected.message = "x";
    std::string csv = csvHeader(names);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RunResult& r = i % 2 ? rejected : computed;
        appendRow(csv, RowFormat::Csv, rows[i], names, extras[i], r);
        std::string json;
        appendRow(json, RowFormat::JsonLines, rows[i], names, extras[i], r);
        require(!json.empty() && json.back() == '\n' && json.find('\n') == json.size() - 1,
                "a JSON Lines row that is not one line", json);
        require(fuzzcheck::StrictJson::valid(std::string_view(json).substr(0, json.size() - 1)),
                "a JSON Lines row that is no strict JSON", json);
    }

    // The CSV written, read back.
    std::FILE* g = openBytes(csv.data(), csv.size());
    require(g != nullptr, "fmemopen of the written rows");
    CsvRunReader back(std::make_unique<InputBuffer>(g, "back.csv"));
    require(back.error().empty(), "the written rows cannot be read back", back.error());
    require(back.extraNames() == names, "other carried columns read back");
    InputRow row;
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        require(back.next(row, cells), "a row missing when read back");
        // A row read whole reads back whole; the cells a row held no number
        // for are written empty, and read back as empty cells again.
        require(row.noValue == rows[i].noValue, "other cells without a value read back", row.message);
        require((row.status == RunStatus::Unreadable) == (rows[i].noValue != 0),
                "a written row read back as unreadable or not as it should", row.message);
        require(cells == extras[i], "other carried cells read back");
        for (const auto& field : fields()) {
            if (field.kind != FieldInfo::Kind::Input || (rows[i].noValue & noValueBit(field)) != 0) continue;
            const double a = field.number(rows[i].input, computed);
            const double b = field.number(row.input, computed);
            require(sameValue(a, b), "a run value not read back bit for bit", field.name);
        }
    }
    require(!back.next(row, cells) && back.error().empty(), "more rows read back than written");
    std::fclose(g);
    return 0;
}
