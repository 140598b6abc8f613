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
    // The next row. An INDATA row that leaves its roughness height null is
    // marked (InputRow::roughness_carried) and holds the one the last
    // accepted row was given: the caller fills it from its own computation
    // of that row (see RoughnessCarry), as nothing is computed here.
    bool next(InputRow& row, std::vector<std::string>& extras);
    // Whether the row just read is an accepted INDATA run: the one whose
    // friction step the next rows that leave their roughness height null
    // take it from (false for a CSV row).
    bool lastRowAccepted() const { return indata_ && indata_->lastRowAccepted(); }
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
