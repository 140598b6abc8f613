// The runs of an input file, INDATA or CSV, one at a time: the file (or
// pipe, or standard input as "-") is opened once, its first line looked at
// to tell the two apart, and the same open input handed to the reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "csv_input.h"
#include "shoalrun/indata.h"

namespace shoalrun {

class RunSource {
public:
    explicit RunSource(const std::string& path, CsvReadOptions csvOptions = {});
    bool next(InputRow& row, std::vector<std::string>& extras);
    // Why the input could not be opened or read on ("" while it could).
    const std::string& error() const;
    // Names of the CSV columns carried through (none for INDATA).
    const std::vector<std::string>& extraNames() const;
    // Why the COHESIVE beside an INDATA could not be read ("" when it was).
    std::string warning() const;
    std::int64_t bytesRead();
    std::int64_t size() const;
    bool isCsv() const { return csv_ != nullptr; }

private:
    std::unique_ptr<CsvRunReader> csv_;
    std::unique_ptr<IndataReader> indata_;
};

}  // namespace shoalrun
