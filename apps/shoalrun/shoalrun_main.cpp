#include "shoalrun_main.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "atomic_file.h"
#include "csv_input.h"
#include "shoalrun/input_buffer.h"
#include "options.h"
#include "output_pair.h"
#include "platform.h"
#include "progress.h"
#include "row_output.h"
#include "run_source.h"
#include "shoalrun/applicability.h"
#include "shoalrun/compute.h"
#include "shoalrun/cycle.h"
#include "shoalrun/fields.h"
#include "shoalrun/indata.h"
#include "shoalrun/report.h"

#if __has_include("cycle_command.h")
#include "cycle_command.h"
// Set only where the header is found at build time. Without it the cycle command still stands in
// the usage text, but answers that it is not in this build and returns kNoBatch.
#define SHOALRUN_HAVE_CYCLE 1
#endif

namespace shoalrun {

namespace {

constexpr int kOk = 0, kNoBatch = 1, kPartial = 2;
// The ceiling for a --jobs value, tested in runCommand; the default taken from batchWorkers() does
// not pass through that test.
constexpr unsigned kMaxJobs = 1024;

const char* const kUsage =
    "usage: shoalrun run INPUT [-o OUT] [--format report|csv|jsonl] [--methods all|LIST]\n"
    "                    [--jobs N] [--quiet] [--missing skip|unreadable] [--carry NAME[,NAME]]\n"
    "       shoalrun cycle INPUT [-o OUT] [--samples N] [--format csv|jsonl] [--carry NAME[,NAME]]\n"
    "       shoalrun fields [--format csv|jsonl]\n"
    "       shoalrun --help | --version\n";

// Returns the status as well as printing, so that a caller can report and leave in one return
// statement.
int usageError(std::ostream& err, const std::string& message) {
    err << "shoalrun: " << message << "\n" << kUsage;
    return kNoBatch;
}

// Which transport methods each input row is computed with: its own (the
// default), every method that applies to it, or the methods of a list.
struct MethodChoice {
    enum class Kind { Own, All, List } kind = Kind::Own;
    std::vector<std::int32_t> list;  // Kind::List: the methods, in the order given

    // The most runs one input row gives (every method: 7).
    std::size_t runsPerRow() const {
        return kind == Kind::Own ? 1 : kind == Kind::All ? 7 : list.size();
    }

    // The runs of one input row: one per method, in order.
    void expand(const RunInput& in, std::vector<RunInput>& runs) const {
        if (kind == Kind::Own) {
            runs.push_back(in);
            return;
        }
        for (std::int32_t m : kind == Kind::All ? applicableMethods(in) : list) {
            runs.push_back(in);
            runs.back().method = m;
        }
    }
};

// Where a row that leaves its roughness height null takes it from: the
// roughness height the friction step left for a row (as the batch computes
// that row), or the roughness height a row was given, the row being one of
// its own block (at: its index) or the last accepted row of an earlier
// block (at: that block's place on the board).
struct CarriedRoughness {
    enum class From { ResultInBlock, HeightInBlock, ResultOfBlock, HeightOfBlock } from;
    std::size_t row;  // the row that takes it
    std::size_t at;
};

// A block of consecutive runs: read, computed (with the library's batch
// call) and written out as text by one of the library's threads, then
// handed to the output in input order. A block whose rows take their
// roughness height from an earlier block's waits for that block alone on
// the library's RoughnessBoard (blocks are taken in input order, so the
// block waited for has been taken already; one that is not computed, for a
// signal or a failure, is abandoned and its waiters give up).
struct Block {
    std::vector<InputRow> rows;
    // The carried cells of the rows, one after another in one text (a cell
    // of its own per carried column would cost far more than its bytes in a
    // wide file), and where each ends.
    std::string carried;
    std::vector<std::size_t> cellEnds;
    std::size_t cost = 0;  // bytes the block holds and will write, roughly
    std::string text;
    std::size_t runs = 0;
    std::size_t notComputed = 0;
    bool done = false;
    // Rows that leave their roughness height null and wait for the run it
    // comes from (in file order), the block's place on the roughness board,
    // and its last accepted row (-1: none).
    std::vector<CarriedRoughness> waiting;
    std::size_t seq = 0;
    std::ptrdiff_t lastAccepted = -1;
};

// Computes the runs of a block and writes them as text, in whichever of the
// library's threads takes the block.
class BlockComputer {
public:
    BlockComputer(RowFormat format, const std::vector<std::string>& extraNames, const MethodChoice& methods,
                  RoughnessBoard& board)
        : format_(format), extraNames_(extraNames), methods_(methods), board_(board) {}

    void process(Block& b) const {
        // A block left unfinished (a failure) abandons its place on the board.
        RoughnessBoard::Held held(board_, b.seq);
        thread_local std::vector<std::string> extras;
        thread_local std::vector<RunInput> inputs;
        thread_local std::vector<RunResult> results;
        extras.resize(extraNames_.size());
        inputs.clear();
        // The runs of each row (one per method asked for) follow each other;
        // the rows that wait for a carried roughness height come after the
        // others, each computed once it is filled.
        std::vector<std::size_t> firstRun(b.rows.size(), 0), runsOfRow(b.rows.size(), 0);
        std::vector<char> waits(b.rows.size(), 0);
        for (const CarriedRoughness& c : b.waiting) waits[c.row] = 1;
        for (std::size_t i = 0; i < b.rows.size(); ++i) {
            if (b.rows[i].status != RunStatus::Computed || waits[i]) continue;  // unreadable, a gap, or waiting
            firstRun[i] = inputs.size();
            methods_.expand(b.rows[i].input, inputs);
            runsOfRow[i] = inputs.size() - firstRun[i];
        }
        results.resize(inputs.size());
        compute(inputs, results, 1);
        // The roughness height the friction step left for a row computed
        // here, as the batch computes the row (its own method; a value the
        // batch reads as another taken as that one): the run computed for
        // the row where it is that run, else that run computed for it.
        auto roughnessLeft = [&](std::size_t i) {
            const RunInput asBatch = asBatchComputes(b.rows[i].input);
            for (std::size_t k = firstRun[i]; k < firstRun[i] + runsOfRow[i]; ++k)
                if (sameInput(inputs[k], asBatch)) return results[k].roughness_height_used;
            return compute(asBatch).roughness_height_used;
        };
        auto publish = [&] {
            const std::size_t last = static_cast<std::size_t>(b.lastAccepted);
            held.publish(b.rows[last].input.roughness_height, roughnessLeft(last));
        };
        if (b.lastAccepted >= 0 && !waits[static_cast<std::size_t>(b.lastAccepted)]) publish();
        for (const CarriedRoughness& c : b.waiting) {
            InputRow& row = b.rows[c.row];
            double height = 0;
            switch (c.from) {
                case CarriedRoughness::From::ResultInBlock: height = roughnessLeft(c.at); break;
                case CarriedRoughness::From::HeightInBlock: height = b.rows[c.at].input.roughness_height; break;
                case CarriedRoughness::From::ResultOfBlock:
                case CarriedRoughness::From::HeightOfBlock: {
                    double given = 0, left = 0;
                    if (!board_.wait(c.at, given, left)) return;  // not to be written
                    height = c.from == CarriedRoughness::From::ResultOfBlock ? left : given;
                    break;
                }
            }
            row.input.roughness_height = height;
            if (row.status == RunStatus::Computed) {
                firstRun[c.row] = inputs.size();
                methods_.expand(row.input, inputs);
                runsOfRow[c.row] = inputs.size() - firstRun[c.row];
                results.resize(inputs.size());
                for (std::size_t k = firstRun[c.row]; k < inputs.size(); ++k) results[k] = compute(inputs[k]);
            }
            if (static_cast<std::ptrdiff_t>(c.row) == b.lastAccepted) publish();
        }
        if (!held.published()) held.publish(0, 0);  // (no accepted row: nobody waits for it)
        RunResult unreadable;
        unreadable.status = RunStatus::Unreadable;
        for (std::size_t i = 0; i < b.rows.size(); ++i) {
            InputRow& row = b.rows[i];
            const std::size_t first = i * extras.size();
            for (std::size_t k = 0; k < extras.size(); ++k) {
                const std::size_t from = first + k == 0 ? 0 : b.cellEnds[first + k - 1];
                extras[k].assign(b.carried, from, b.cellEnds[first + k] - from);
            }
            if (row.status != RunStatus::Computed) {
                // A gap passed over (missing) is no fault of the batch.
                unreadable.status = row.status;
                unreadable.message = row.message;
                if (row.status == RunStatus::Unreadable) ++b.notComputed;
                appendRow(b.text, format_, row, extraNames_, extras, unreadable);
                continue;
            }
            for (std::size_t k = firstRun[i]; k < firstRun[i] + runsOfRow[i]; ++k) {
                const RunResult& r = results[k];
                if (r.status != RunStatus::Computed) ++b.notComputed;
                row.input.method = inputs[k].method;
                appendRow(b.text, format_, row, extraNames_, extras, r);
            }
        }
        b.rows = {};
        b.carried = {};
        b.cellEnds = {};
    }

    // A block that is not computed.
    void abandon(const Block& b) const { board_.abandon(b.seq); }

private:
    // Whether two runs have the same input values.
    static bool sameInput(const RunInput& a, const RunInput& b) {
        for (const FieldInfo& f : fields()) {
            if (f.kind != FieldInfo::Kind::Input || f.type == FieldInfo::Type::Text) continue;
            const double x = inputValue(a, f), y = inputValue(b, f);
            if (std::memcmp(&x, &y, sizeof x) != 0) return false;
        }
        return true;
    }

    RowFormat format_;
    const std::vector<std::string>& extraNames_;
    const MethodChoice& methods_;
    RoughnessBoard& board_;
};

double progressDelay() {
    // (SHOALRUN_PROGRESS_DELAY: seconds before the line appears; about one
    // by default.)
    if (const char* s = std::getenv("SHOALRUN_PROGRESS_DELAY")) {
        char* end = nullptr;
        const double d = std::strtod(s, &end);
        // Text that does not start with a number, a negative number and NaN fall through to the
        // default. Trailing text is ignored: "0.5s" gives 0.5, "abc" gives 1.0.
        if (end != s && d >= 0) return d;
    }
    return 1.0;
}

// Whether two names are one existing file.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // exists() comes first because equivalent() reports an error for a missing file, and a missing
    // output is the usual case. The error_code forms do not throw for such errors; a failed
    // comparison counts as "not the same".
    return std::filesystem::exists(b, ec) && std::filesystem::equivalent(a, b, ec) && !ec;
}

struct RunOptions {
    std::string input;
    std::string output;
    std::string format = "csv";
    unsigned jobs = 0;
    bool quiet = false;
    MethodChoice methods;
    CsvReadOptions csv;  // --carry, --missing
};

// The methods of --methods: "all", or a list of method numbers 1 to 7
// separated by commas. Returns "" or what is wrong with it.
std::string parseMethods(const std::string& text, MethodChoice& choice) {
    choice = {};
    if (text == "all") {
        choice.kind = MethodChoice::Kind::All;
        return "";
    }
    choice.kind = MethodChoice::Kind::List;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (item.size() != 1 || item[0] < '1' || item[0] > '7')
            return "\"" + item + "\" is not a method number from 1 to 7";
        const std::int32_t m = item[0] - '0';
        if (std::find(choice.list.begin(), choice.list.end(), m) != choice.list.end())
            return "method " + item + " is named twice";
        choice.list.push_back(m);
        if (comma == std::string::npos) return "";
        from = comma + 1;
    }
}

int runRows(const RunOptions& o, std::ostream& out, std::ostream& err) {
    RunSource source(o.input, o.csv);
    if (!source.error().empty()) {
        err << "shoalrun: " << source.error() << "\n";
        return kNoBatch;
    }
    if (!source.warning().empty()) err << "shoalrun: warning: " << source.warning() << "\n";
    const RowFormat format = o.format == "csv" ? RowFormat::Csv : RowFormat::JsonLines;

    // A named output is written whole into a file beside it and put in its
    // place at the end (an interrupted or failed batch leaves the earlier
    // file as it was); "-" is the caller's stream.
    const bool toFile = !o.output.empty() && o.output != "-";
    std::optional<InterruptWatch> interrupts;
    WholeFile file;
    if (toFile) {
        std::error_code ec;
        if (std::filesystem::is_directory(o.output, ec)) {
            err << "shoalrun: " << o.output << ": cannot be opened for writing: it is a folder\n";
            return kNoBatch;
        }
        if (sameFile(o.input, o.output)) {
            err << "shoalrun: " << o.output << ": is the input file; the rows go to another file\n";
            return kNoBatch;
        }
        // Caught before the temporary file exists, so that it never stays.
        interrupts.emplace();
        const std::string problem = file.open(o.output);
        if (!problem.empty()) {
            err << "shoalrun: " << problem << "\n";
            return kNoBatch;
        }
    }
    std::ostream& sink = toFile ? file.stream() : out;
    auto put = [&](const std::string& text) {
        errno = 0;
        sink.write(text.data(), static_cast<std::streamsize>(text.size()));
        return static_cast<bool>(sink);
    };
    auto interrupted = [&] { return interrupts && InterruptWatch::received() != 0; };
    const std::string outName = toFile ? o.output : std::string("standard output");
    bool writeFailed = false;
    int writeErrno = 0;
    if (format == RowFormat::Csv && !put(csvHeader(source.extraNames()))) {
        writeFailed = true;
        writeErrno = errno;
    }

    // Threads of the library's (0: one per processor).
    const unsigned jobs = o.jobs != 0 ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    ProgressLine progress(err, !o.quiet && stderrIsTerminal(), progressDelay());
    // A block is at most kBlockRuns runs, and fewer where their carried
    // cells are many (a wide file); the blocks are read a series at a time,
    // at most seriesBlocks blocks and kSeriesCost bytes of them, and at most
    // three series are held (one read, one computed, one written), so
    // memory stays flat whatever the width of the file and the number of
    // threads.
    constexpr std::size_t kBlockRuns = 256;
    constexpr std::size_t kBlockCost = std::size_t{1} << 20;
    constexpr std::size_t kSeriesCost = std::size_t{24} << 20;
    const std::size_t seriesBlocks = 2 * static_cast<std::size_t>(jobs) + 1;
    // What a row costs beyond its cells: in JSON Lines every row repeats
    // the names of the carried columns.
    std::size_t rowCost = sizeof(InputRow) + 512;
    if (format == RowFormat::JsonLines)
        for (const auto& n : source.extraNames()) rowCost += n.size() + 4;
    // With --methods a row is written once for each of its methods.
    const std::size_t runsPerRow = o.methods.runsPerRow();
    rowCost *= runsPerRow;
    std::int64_t read = 0, written = 0, notComputed = 0;
    {
        // An INDATA row that leaves its roughness height null takes the one
        // the friction step left for the last accepted row: it is filled
        // from that row's computation here, waiting for that row alone.
        RoughnessBoard board;
        const BlockComputer computer(format, source.extraNames(), o.methods, board);
        // The last accepted row read (its block's place on the board, its
        // index there), whether it carries its roughness height, and whether
        // a readable row has taken its roughness height from it yet (until
        // then an unreadable row that carries it shows the one that row was
        // given, as the run record holds it).
        bool anyAccepted = false, lastCarried = false, lastTaken = false;
        std::size_t lastSeq = 0, lastIndex = 0;
        double lastGiven = 0;
        // Three stages that overlap, the library's stream: a series is read
        // while the one before is computed (its blocks side by side on the
        // library's threads) and the one before that written here, in
        // input order. A batch stopped by a signal reads, computes and
        // writes no more.
        std::vector<std::unique_ptr<Block>> series[3];
        InputRow row;
        std::vector<std::string> extras;
        bool more = true;
        // The runs the whole input is expected to hold, as the reader
        // estimates it from the part of the file read so far (shown by the
        // writer's progress line).
        std::atomic<std::int64_t> expected{0};
        auto readSeries = [&](std::size_t slot) -> std::size_t {
            std::vector<std::unique_ptr<Block>>& blocks = series[slot];
            blocks.clear();
            std::size_t cost = 0;
            while (more && !interrupted() && blocks.size() < seriesBlocks && cost < kSeriesCost) {
                auto block = std::make_unique<Block>();
                block->seq = board.add();
                while (block->rows.size() < kBlockRuns && block->cost < kBlockCost &&
                       (more = source.next(row, extras))) {
                    const std::size_t index = block->rows.size();
                    const bool accepted = source.lastRowAccepted();
                    if (row.roughness_carried && !source.isCsv()) {
                        using From = CarriedRoughness::From;
                        const bool here = anyAccepted && lastSeq == block->seq;
                        const std::size_t at = here ? lastIndex : lastSeq;
                        if (!anyAccepted) {
                            row.input.roughness_height = 0;  // no run before it
                        } else if (row.status == RunStatus::Unreadable && !lastTaken) {
                            if (lastCarried)
                                block->waiting.push_back({here ? From::HeightInBlock : From::HeightOfBlock, index, at});
                            else
                                row.input.roughness_height = lastGiven;
                        } else {
                            block->waiting.push_back({here ? From::ResultInBlock : From::ResultOfBlock, index, at});
                        }
                        if (row.status != RunStatus::Unreadable) lastTaken = true;
                    }
                    if (accepted) {
                        anyAccepted = true;
                        lastCarried = row.roughness_carried;
                        lastGiven = row.input.roughness_height;
                        lastTaken = false;
                        lastSeq = block->seq;
                        lastIndex = index;
                        block->lastAccepted = static_cast<std::ptrdiff_t>(index);
                    }
                    block->rows.push_back(std::move(row));
                    for (const auto& e : extras) {
                        block->carried += e;
                        block->cellEnds.push_back(block->carried.size());
                    }
                    block->cost += rowCost + 2 * extras.size() * sizeof(std::size_t);
                    for (const auto& e : extras) block->cost += (1 + runsPerRow) * e.size();
                    ++read;
                }
                if (block->rows.empty()) {
                    board.publish(block->seq, 0, 0);  // (an empty block, never computed)
                    break;
                }
                block->runs = block->rows.size();
                cost += block->cost;
                blocks.push_back(std::move(block));
            }
            expected.store(more ? estimatedTotal(read, source.bytesRead(), source.size()) : read);
            return blocks.size();
        };
        auto computeBlock = [&](std::size_t slot, std::size_t b) {
            Block& block = *series[slot][b];
            // Blocks not begun when a signal came are not computed (and
            // their rows' waiters give up).
            if (interrupted())
                computer.abandon(block);
            else
                computer.process(block);
        };
        auto writeSeries = [&](std::size_t slot) {
            for (const auto& b : series[slot]) {
                if (!put(b->text)) {
                    writeErrno = errno;
                    writeFailed = true;
                    return false;
                }
                written += static_cast<std::int64_t>(b->runs);
                notComputed += static_cast<std::int64_t>(b->notComputed);
            }
            progress.update(written, expected.load(), false);
            series[slot].clear();
            return true;
        };
        streamInOrder({readSeries, computeBlock, writeSeries, interrupted}, jobs, 3);
        progress.update(written, read, true);
    }
    progress.finish();
    const std::string earlier = file.leftBehind(outName);
    // Stopped by a signal: the rows written so far go with the temporary
    // file, and the earlier file stays.
    if (interrupted()) {
        const int signal = InterruptWatch::received();
        file.discard();
        err << "shoalrun: stopped by " << InterruptWatch::name(signal) << " after " << written << " runs"
            << (toFile ? earlier : std::string()) << "\n";
        return 128 + signal;
    }
    // An input that cannot be read to its end keeps the rows before the
    // fault, with the fault named below.
    if (toFile && !writeFailed) {
        const std::string problem = file.commit();
        if (!problem.empty()) {
            err << "shoalrun: " << outName << ": cannot be written: " << problem << earlier << "\n";
            return kNoBatch;
        }
    }
    if (toFile && writeFailed) {
        err << "shoalrun: " << outName << ": cannot be written: "
            << (file.error().empty() ? std::string("input/output error") : file.error()) << earlier << "\n";
        return kNoBatch;
    }
    if (!toFile && !writeFailed) {
        errno = 0;
        if (!out.flush()) {
            writeFailed = true;
            writeErrno = errno;
        }
    }
    if (writeFailed) {
        err << "shoalrun: " << outName << ": cannot be written"
            << (writeErrno != 0 ? std::string(": ") + std::strerror(writeErrno) : std::string())
            << " (the rows after the last one written whole are missing)\n";
        return kNoBatch;
    }
    if (!source.error().empty()) {
        err << "shoalrun: " << source.error() << "\n";
        return kNoBatch;
    }
    return notComputed == 0 ? kOk : kPartial;
}

// Reads the input to its end: "" when every line is within the limit (and
// it could be read), else why not.
std::string longLineIn(InputBuffer& input) {
    char chunk[1 << 16];
    try {
        while (input.sgetn(chunk, sizeof chunk) > 0) {
        }
    } catch (const std::exception&) {
        return input.error() + " (no run is computed)";
    }
    return "";
}

// The rows of a CSV file for a report: every row must be readable and all
// rows must share one set of cohesive parameters, as one batch of SHRBATCH
// has. Returns "" or why not.
std::string csvReportRows(CsvRunReader& reader, std::vector<InputRow>& rows) {
    if (!reader.error().empty()) return reader.error();
    InputRow row;
    std::vector<std::string> extras;
    auto same = [](const CohesiveInput& a, const CohesiveInput& b) {
        return a.initial_concentration == b.initial_concentration && a.erosion_stress == b.erosion_stress &&
               a.deposition_stress == b.deposition_stress && a.settling_velocity == b.settling_velocity &&
               a.resuspension_probability == b.resuspension_probability &&
               a.erosion_coefficient == b.erosion_coefficient;
    };
    while (reader.next(row, extras)) {
        if (row.status == RunStatus::Unreadable) return row.message + " (a report needs every row readable)";
        if (!rows.empty() && !same(rows.front().input.cohesive, row.input.cohesive))
            return reader.name() + ", line " + std::to_string(row.line) +
                   ": other cohesive parameters than on line " + std::to_string(rows.front().line) +
                   " (a report is one batch, with one set of them)";
        rows.push_back(std::move(row));
    }
    return reader.error();
}

// OUTDATA and SEDOUT of a report, in a folder. Both are first opened as they
// stand (a missing one created) and only emptied when both can be written,
// so that a file that cannot be written leaves the other one as it was.
// A series of runs is written in few calls of the system (vectored), each
// file's text one after the other, as the batch program writes its own.
class ReportFiles {
public:
    bool open(const std::filesystem::path& folder) {
        const std::string names[2] = {(folder / "OUTDATA").string(), (folder / "SEDOUT").string()};
        bool created[2] = {false, false};
        if (!tryOutputPair(names, created)) return false;
        // Both can be written: now each is emptied and written from its
        // start. One just created is made anew rather than emptied (the
        // system takes a file emptied and written again for one replaced,
        // and writes it to disk as it is closed, which a large report
        // would wait for).
        for (int k = 0; k < 2; ++k) {
            std::error_code ec;
            if (created[k]) std::filesystem::remove(names[k], ec);
        }
        for (int k = 0; k < 2; ++k) {
            if (!files_[k].open(names[k])) {
                const int e = errno;
                close();
                errno = e;
                return false;
            }
        }
        return true;
    }
    // Writes report text (OUTDATA before SEDOUT); false, with errno, when a
    // file cannot be written.
    bool put(const std::string& outdata, const std::string& sedout) {
        const std::string_view pieces[2] = {outdata, sedout};
        for (int k = 0; k < 2; ++k)
            if (!putPieces(k, std::span<const std::string_view>(&pieces[k], 1))) return false;
        return true;
    }
    // Writes the text of a series of runs, each run's as put() writes it,
    // and returns the number of runs that reached both files whole. When a
    // file cannot be written (error()), OUTDATA is cut back to the end of
    // the last run whose table line reached SEDOUT too, so that the files
    // hold the same runs, as when each run is written on its own.
    std::size_t putRuns(std::span<const ReportText> runs) {
        pieces_.clear();
        for (const ReportText& t : runs) pieces_.push_back(t.outdata);
        const std::int64_t outdataStart = files_[0].position();
        bool failed = false;
        std::size_t written = files_[0].write(pieces_, failed);
        std::size_t whole = runs.size();  // runs whose report section reached OUTDATA whole
        if (failed) {
            error_ = errno != 0 ? errno : EIO;
            whole = wholePieces(written);
        }
        // The table lines, a few dozen characters each, in one piece.
        table_.clear();
        for (std::size_t i = 0; i < whole; ++i) table_ += runs[i].sedout;
        const std::string_view table = table_;
        written = files_[1].write(std::span<const std::string_view>(&table, 1), failed);
        if (!failed) return whole;
        if (error_ == 0) error_ = errno != 0 ? errno : EIO;
        // SEDOUT took the lines of `tables` runs whole: the run after them
        // still has its report section, the runs after that none.
        pieces_.clear();
        for (std::size_t i = 0; i < whole; ++i) pieces_.push_back(runs[i].sedout);
        const std::size_t tables = wholePieces(written);
        if (outdataStart >= 0 && tables + 1 < whole) {
            std::int64_t keep = outdataStart;
            for (std::size_t i = 0; i <= tables; ++i) keep += static_cast<std::int64_t>(runs[i].outdata.size());
            const int e = error_;
            files_[0].cutBackTo(keep);
            error_ = e;
        }
        return tables;
    }
    // (Every write goes to the system at once: nothing is held to flush.)
    bool flush() { return error_ == 0; }
    int error() const { return error_; }
    bool close() {
        for (platform::OutputFile& f : files_) f.close();
        return error_ == 0;
    }
    ~ReportFiles() { close(); }

private:
    bool putPieces(int k, std::span<const std::string_view> pieces) {
        bool failed = false;
        files_[k].write(pieces, failed);
        if (failed) error_ = errno != 0 ? errno : EIO;
        return !failed;
    }
    // The number of the pieces last given whose characters all lie within
    // the first `written` (empty pieces after them count as written too).
    std::size_t wholePieces(std::size_t written) const {
        std::size_t n = 0;
        while (n < pieces_.size() && pieces_[n].size() <= written) written -= pieces_[n++].size();
        return n;
    }
    platform::OutputFile files_[2];
    std::vector<std::string_view> pieces_;
    std::string table_;
    int error_ = 0;
};

// Numbers of series handed from one stage of a report to the next, in the
// order given; pop() waits for one and is false once the queue is closed
// and empty.
class SeriesQueue {
public:
    void push(std::size_t k) {
        {
            std::lock_guard<std::mutex> lock(m_);
            q_.push_back(k);
        }
        cv_.notify_one();
    }
    void close() {
        {
            std::lock_guard<std::mutex> lock(m_);
            closed_ = true;
        }
        cv_.notify_all();
    }
    bool pop(std::size_t& k) {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return !q_.empty() || closed_; });
        if (q_.empty()) return false;
        k = q_.front();
        q_.pop_front();
        return true;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::size_t> q_;
    bool closed_ = false;
};

int runReport(const RunOptions& o, std::ostream& out, std::ostream& err) {
    if (o.output == "-") {
        err << "shoalrun: run: the report is two files, OUTDATA and SEDOUT, written into a folder: "
               "-o names the folder (\"-\", standard output, is none)\n";
        return kNoBatch;
    }
    // The input is opened once. A CSV file's rows are read whole before
    // anything is written (a report needs them all readable, with one set
    // of cohesive parameters); an INDATA is read a series of runs at a time
    // as the report is written, a regular file after its lines are checked
    // against the limit, so that a file refused leaves no report.
    auto buffer = std::make_unique<InputBuffer>(o.input);
    if (!buffer->error().empty()) {
        err << "shoalrun: " << buffer->error() << "\n";
        return kNoBatch;
    }
    std::error_code ec;
    const bool csv = looksLikeCsv(o.input, buffer->firstLine());
    const bool standardInput = buffer->isStandardInput();
    std::vector<InputRow> csvRows;
    std::unique_ptr<IndataReader> indata;
    if (csv) {
        CsvRunReader reader(std::move(buffer), o.csv);
        const std::string problem = csvReportRows(reader, csvRows);
        if (!problem.empty()) {
            err << "shoalrun: " << problem << "\n";
            return kNoBatch;
        }
    } else {
        if (!standardInput && std::filesystem::is_regular_file(o.input, ec)) {
            const std::string problem = longLineIn(*buffer);
            if (!problem.empty()) {
                err << "shoalrun: " << problem << "\n";
                return kNoBatch;
            }
            buffer = std::make_unique<InputBuffer>(o.input);
        }
        indata = std::make_unique<IndataReader>(std::move(buffer));
        if (!indata->error().empty()) {
            // As the batch program says it of its INDATA.
            const std::filesystem::path input(standardInput ? std::string("-") : o.input);
            const std::string where = std::filesystem::absolute(input, ec).parent_path().string();
            const std::string& e = indata->error();
            auto endsWith = [&](const std::string& tail) {
                return e.size() >= tail.size() && e.compare(e.size() - tail.size(), tail.size(), tail) == 0;
            };
            if (endsWith(": is empty: it has no header line") || endsWith(": cannot be read")) {
                out << " INPUT FILE " << input.filename().string() << " IN " << where
                    << (endsWith("no header line") ? " IS EMPTY: IT HAS NO HEADER LINE" : " CANNOT BE READ")
                    << "\n";
            } else {
                err << "shoalrun: " << e << "\n";
            }
            return kNoBatch;
        }
    }
    const std::string folder = o.output.empty() ? std::string(".") : o.output;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "shoalrun: " << folder << ": is not a folder that OUTDATA and SEDOUT can be written into\n";
        return kNoBatch;
    }
    for (const char* name : {"OUTDATA", "SEDOUT"}) {
        if (sameFile(o.input, (std::filesystem::path(folder) / name).string())) {
            err << "shoalrun: " << o.input << ": is the " << name << " that the report would overwrite\n";
            return kNoBatch;
        }
    }
    const std::string outWhere = std::filesystem::absolute(folder, ec).string();
    ReportFiles files;
    if (!files.open(folder)) {
        out << " CANNOT OPEN THE OUTPUT FILES OUTDATA AND SEDOUT IN " << outWhere << ": "
            << std::strerror(errno) << "\n";
        return kNoBatch;
    }
    // A report whose files cannot be written ends at once with a message,
    // never with the status of a complete batch.
    auto writeFailed = [&] {
        out << " CANNOT WRITE THE OUTPUT FILES OUTDATA AND SEDOUT IN " << outWhere << ": "
            << std::strerror(files.error()) << "\n";
        out.flush();
        return kNoBatch;
    };
    ReportWriter report;
    ReportText text;
    std::string cohesive;
    if (indata)
        cohesive = standardInput ? std::string("COHESIVE")
                                 : (std::filesystem::path(o.input).parent_path() / "COHESIVE").string();
    report.begin(text, cohesive);
    if (!files.put(text.outdata, text.sedout)) return writeFailed();
    out << text.console;

    // The rows a series at a time, in three stages that overlap, each on its
    // own thread and each taking the series in file order: a series is read
    // here, computed (on the library's threads) and written (the files of
    // each series before its console lines). A few series are held between
    // the stages, so that a stage slow for one series does not hold the
    // others up: the reader sets the pace of a large input. A series is a
    // millisecond or two of each stage, so that the first is written, and
    // the last computed and written, soon after it is read.
    constexpr std::size_t kSeries = 1024;
    constexpr std::size_t kSeriesHeld = 6;
    std::vector<InputRow> series[kSeriesHeld];
    std::vector<ReportText> texts[kSeriesHeld];
    SeriesQueue unused, toCompute, toWrite;
    for (std::size_t k = 0; k < kSeriesHeld; ++k) unused.push(k);
    std::atomic<bool> failed{false};  // a file could not be written: the rest is neither read nor written
    std::exception_ptr computeFault, writeFault;
    std::thread computer([&] {
        try {
            std::size_t k;
            while (toCompute.pop(k)) {
                if (!failed.load()) report.write(series[k], texts[k], o.jobs);
                toWrite.push(k);
            }
        } catch (...) {
            computeFault = std::current_exception();
            failed.store(true);
        }
        toWrite.close();
    });
    std::thread writer([&] {
        try {
            std::size_t k;
            while (toWrite.pop(k)) {
                if (!failed.load()) {
                    const std::vector<ReportText>& done = texts[k];
                    // The console lines of the runs that reached the files whole.
                    const std::size_t whole = files.putRuns(done);
                    std::string console;
                    for (std::size_t i = 0; i < whole; ++i) console += done[i].console;
                    out << console;
                    out.flush();
                    if (whole != done.size() || !files.flush()) failed.store(true);
                }
                unused.push(k);
            }
        } catch (...) {
            writeFault = std::current_exception();
            failed.store(true);
        }
        unused.close();
    });
    std::size_t nextCsv = 0;
    std::exception_ptr readFault;
    try {
        for (std::size_t k; !failed.load() && unused.pop(k);) {
            std::vector<InputRow>& rows = series[k];
            rows.clear();
            if (indata) {
                InputRow row;
                while (rows.size() < kSeries && indata->next(row)) rows.push_back(std::move(row));
            } else {
                for (; rows.size() < kSeries && nextCsv < csvRows.size(); ++nextCsv)
                    rows.push_back(std::move(csvRows[nextCsv]));
            }
            if (rows.empty()) break;
            texts[k].resize(rows.size());
            toCompute.push(k);
        }
    } catch (...) {
        // (The other stages end with what they were given.)
        readFault = std::current_exception();
        failed.store(true);
    }
    toCompute.close();
    computer.join();
    writer.join();
    if (readFault) std::rethrow_exception(readFault);
    if (computeFault) std::rethrow_exception(computeFault);
    if (writeFault) std::rethrow_exception(writeFault);
    if (failed) return writeFailed();
    // INDATA that could not be read to its end: the runs after the failure
    // are missing, which is no normal end.
    if (indata && !indata->error().empty()) {
        files.close();
        out.flush();
        err << "shoalrun: " << indata->error() << "\n";
        return kNoBatch;
    }
    text.clear();
    const int status = report.end(text);
    if (!files.close()) return writeFailed();
    out << text.console;
    out.flush();
    return status;
}

bool parseCount(const std::string& text, unsigned& value) {
    if (text.empty() || text.size() > 6) return false;
    unsigned v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    value = v;
    return true;
}

// The options of each command (see splitOptionValues).
const CommandOptions kRunOptions{{"-o", "--output", "--format", "--methods", "--jobs", "-j", "--missing", "--carry"},
                                 {"--quiet", "-q"}};
const CommandOptions kFieldsOptions{{"--format"}, {}};
const CommandOptions kCycleOptions{{"--samples", "--format", "-o", "--output", "--carry"}, {}};

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    RunOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        if (a == "-o" || a == "--output") {
            if (!value(o.output)) return usageError(err, "run: " + a + " needs a file or folder name");
        } else if (a == "--format") {
            if (!value(o.format)) return usageError(err, "run: --format needs report, csv or jsonl");
            if (o.format != "report" && o.format != "csv" && o.format != "jsonl")
                return usageError(err, "run: unknown format \"" + o.format + "\" (report, csv or jsonl)");
        } else if (a == "--jobs" || a == "-j") {
            // 0: every processor this program may use, as by default.
            std::string n;
            if (!value(n) || !parseCount(n, o.jobs) || o.jobs > kMaxJobs)
                return usageError(err, "run: " + a + " needs a whole number of threads from 0 (all "
                                           "processors) to " + std::to_string(kMaxJobs) + " (\"" + n + "\")");
        } else if (a == "--methods") {
            std::string list;
            if (!value(list)) return usageError(err, "run: --methods needs all or a list of methods (1,3,5)");
            const std::string problem = parseMethods(list, o.methods);
            if (!problem.empty())
                return usageError(err, "run: --methods " + list + ": " + problem +
                                           " (all, or a list such as 1,3,5)");
        } else if (a == "--missing" || a == "--carry") {
            std::string v;
            if (!value(v)) return usageError(err, "run: " + a + (a == "--missing" ? " needs skip or unreadable"
                                                                                  : " needs column names"));
            const std::string problem = a == "--missing" ? parseMissing(v, o.csv.gapsAreMissing)
                                                         : parseCarry(v, o.csv.carry);
            if (!problem.empty()) return usageError(err, "run: " + a + ": " + problem);
        } else if (a == "--quiet" || a == "-q") {
            o.quiet = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return usageError(err, "run: unknown option \"" + a + "\"");
        } else if (o.input.empty()) {
            o.input = a;
        } else {
            return usageError(err, "run: one input file only (\"" + o.input + "\" and \"" + a + "\")");
        }
    }
    if (o.input.empty()) return usageError(err, "run: no input file");
    if (o.format == "report") {
        if (o.methods.kind != MethodChoice::Kind::Own)
            return usageError(err, "run: --methods writes rows (csv or jsonl); a report computes each "
                                   "run with its own method");
        if (o.csv.gapsAreMissing)
            return usageError(err, "run: --missing=skip writes rows (csv or jsonl); a report needs a "
                                   "value for every run");
        return runReport(o, out, err);
    }
    return runRows(o, out, err);
}

int fieldsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string format = "csv";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format" && i + 1 < args.size()) {
            format = args[++i];
            if (format != "csv" && format != "jsonl")
                return usageError(err, "fields: unknown format \"" + format + "\" (csv or jsonl)");
        } else {
            return usageError(err, "fields: unknown argument \"" + args[i] + "\"");
        }
    }
    struct Entry {
        std::string name, unit, meaning, record, kind, type;
    };
    std::vector<Entry> entries = {{"line", "-", "line of the input file where the run's values start",
                                   "", "row", "integer"}};
    for (const auto& f : fields())
        entries.push_back(
            {f.name, f.unit, f.meaning, f.record_name, fieldKindName(f.kind), fieldTypeName(f.type)});
    // The columns of `shoalrun cycle` beside them (its line, run_number and
    // status are those above).
    for (const auto& c : waveCycleColumns())
        entries.push_back({c.name, c.unit, c.meaning, "", "cycle", fieldTypeName(c.type)});
    std::string text;
    if (format == "csv") text = "name,unit,meaning,record_name,kind,type\n";
    for (const auto& e : entries) {
        if (format == "csv") {
            for (const std::string* s : {&e.name, &e.unit, &e.meaning, &e.record, &e.kind, &e.type}) {
                if (s != &e.name) text += ',';
                appendCsvCell(text, *s);
            }
            text += '\n';
        } else {
            const char* keys[] = {"name", "unit", "meaning", "record_name", "kind", "type"};
            const std::string* values[] = {&e.name, &e.unit, &e.meaning, &e.record, &e.kind, &e.type};
            text += '{';
            for (int k = 0; k < 6; ++k) {
                if (k) text += ',';
                appendJsonString(text, keys[k]);
                text += ':';
                appendJsonString(text, *values[k]);
            }
            text += "}\n";
        }
    }
    out << text;
    return out ? kOk : kNoBatch;
}

}  // namespace

int shoalrunMain(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    if (args.empty()) return usageError(err, "no command");
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        out << manualText();
        return kOk;
    }
    if (command == "--version") {
        out << "shoalrun " << version() << " (JSON Lines schema " << kRunSchema << ")\n";
        return kOk;
    }
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            out << manualText();
            return kOk;
        }
    // Every option that takes a value takes it as the next word or after
    // an equals sign.
    const CommandOptions options = command == "run"      ? kRunOptions
                                   : command == "fields" ? kFieldsOptions
                                   : command == "cycle"  ? kCycleOptions
                                                         : CommandOptions{};
    const std::string problem = splitOptionValues(args, options);
    if (!problem.empty()) return usageError(err, command + ": " + problem);
    if (command == "run") return runCommand(args, out, err);
    if (command == "fields") return fieldsCommand(args, out, err);
    if (command == "cycle") {
#ifdef SHOALRUN_HAVE_CYCLE
        return cycleCommand(args, out, err);
#else
        err << "shoalrun: cycle: not in this build\n";
        return kNoBatch;
#endif
    }
    return usageError(err, "unknown command \"" + command + "\"");
}

}  // namespace shoalrun
