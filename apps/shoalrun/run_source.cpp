/*
 * Picks one of two readers on construction and forwards each call to it; exactly one of csv_ and
 * indata_ is set, so testing one pointer is enough.
 */
#include "run_source.h"

#include "shoalrun/input_buffer.h"

namespace shoalrun {

RunSource::RunSource(const std::string& path, CsvReadOptions csvOptions) {
    auto input = std::make_unique<InputBuffer>(path);
    // An input with an open error skips the first-line test and goes to the INDATA reader, which
    // error() then asks.
    if (input->error().empty() && looksLikeCsv(path, input->firstLine()))
        csv_ = std::make_unique<CsvRunReader>(std::move(input), std::move(csvOptions));
    else
        indata_ = std::make_unique<IndataReader>(std::move(input));
}

bool RunSource::next(InputRow& row, std::vector<std::string>& extras) {
    if (csv_) return csv_->next(row, extras);
    // Leaves extras as the caller passed it.
    return indata_->next(row);
}

const std::string& RunSource::error() const { return csv_ ? csv_->error() : indata_->error(); }

const std::vector<std::string>& RunSource::extraNames() const {
    // Static, as a reference to it is returned.
    static const std::vector<std::string> none;
    return csv_ ? csv_->extraNames() : none;
}

std::string RunSource::warning() const { return indata_ ? indata_->cohesiveWarning() : std::string(); }

std::int64_t RunSource::bytesRead() { return csv_ ? csv_->bytesRead() : indata_->bytesRead(); }

std::int64_t RunSource::size() const { return csv_ ? csv_->size() : indata_->size(); }

}  // namespace shoalrun
