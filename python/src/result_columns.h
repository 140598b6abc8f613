// The result columns of a batch of runs as NumPy arrays, filled row by row by
// the threads that compute the runs: numbers straight into their arrays,
// texts as str objects straight into the cells of object arrays where the
// text is one already made (a status, a size class, a warning code, "").
// The interpreter's thread only makes the str objects of texts met for the
// first time, and counts the references the threads wrote.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shoalrun/fields.h"
#include "shoalrun/run.h"

namespace shoalrun::python {

// Distinct texts, each with the number of its entry (0, 1, ... in the order
// they were added): an open-addressing table on the texts' hashes.
class TextIndex {
public:
    static std::uint64_t hash(std::string_view text);
    // The entry of `text` (whose hash is `h`), or -1 where it has none.
    std::int64_t find(std::string_view text, std::uint64_t h) const;
    // Adds a text that has no entry yet; returns its entry.
    std::uint32_t add(std::string_view text, std::uint64_t h);
    std::string_view text(std::uint32_t entry) const { return texts_[entry]; }
    std::size_t size() const { return texts_.size(); }

private:
    void place(std::uint32_t entry);
    std::vector<std::uint32_t> slots_;  // entry + 1, 0 for a free slot
    std::vector<std::uint64_t> hashes_;
    std::vector<std::string> texts_;
};

// The str objects of one text column that are kept from call to call, with
// their texts: read by the worker threads without the interpreter lock, so
// never changed once made (a call that meets new texts puts a new pool in
// place of the old one). Entry 0 is "". Each object is referenced once by the
// module for good, whatever pool holds it.
struct TextPool {
    TextIndex index;
    std::vector<PyObject*> objects;  // by entry
};

class ResultColumns {
public:
    // Room for every result column, or those named in `wanted` (an iterable
    // of names; a name that is not a result column is a ValueError), for
    // `rows` rows to be filled in blocks of `blockRuns` rows (the rows
    // [k * blockRuns, (k + 1) * blockRuns) are block k). With the lock.
    ResultColumns(std::size_t rows, std::size_t blockRuns, const pybind11::object& wanted);
    // With the lock. The text cells of blocks not taken are emptied first
    // (they hold references not counted).
    ~ResultColumns();
    ResultColumns(const ResultColumns&) = delete;
    ResultColumns& operator=(const ResultColumns&) = delete;

    // One block of rows as a worker thread fills it, then hands it over.
    class Block {
    public:
        // A row whose text has no str yet: the text is in `bytes`.
        struct Pending {
            std::size_t row;
            std::size_t offset;
            std::size_t size;
            std::uint64_t hash;
        };
        // One text column of the block.
        struct Column {
            std::vector<std::uint32_t> uses;  // cells that hold each entry of the pool
            std::vector<std::uint32_t> used;  // the entries of the pool with uses, once each
            std::vector<Pending> pending;     // in the order of the rows
            std::string bytes;                // the texts of the pending rows
            // The entry of `text` in the pool, or -1 (with the text's hash
            // in `h`, where it was taken).
            std::int64_t find(const TextPool& pool, std::string_view text, std::uint64_t& h);
            // The entries found last.
            struct Recent {
                const char* data = nullptr;
                std::size_t size = 0;
                std::uint32_t entry = 0;
            };
            std::array<Recent, 8> recent{};
            std::size_t nextRecent = 0;
        };
        std::size_t index = 0;
        std::vector<Column> columns;
    };
    // Without the lock, on the thread that fills the block.
    std::unique_ptr<Block> beginBlock(std::size_t block);
    // The values of the rows [first, first + runs.size()) of the block,
    // column by column: numbers, and texts where their str is made already.
    // A row that was not computed has NaN in its real columns (the library
    // leaves 0 where a step was not reached, which a sum over a series would
    // take for a transport of 0). Without the lock.
    void setRows(Block& block, std::size_t first, std::span<const RunInput> ins,
                 std::span<const RunResult> runs) const;
    // Asks the processor for the cells of the rows [first, first + count)
    // of every column, to be written soon (while the runs are computed).
    void prefetchRows(std::size_t first, std::size_t count) const;
    // The str objects of a filled block's texts not made yet, and the
    // references to those that were: its text cells then hold their own
    // references. With the lock.
    void takeBlock(std::unique_ptr<Block> block);
    // Every column by name (once every block is taken); the texts first met
    // in this call that repeat from run to run are kept for the next calls.
    // With the lock.
    pybind11::dict take();

private:
    struct NumberColumn {
        const FieldInfo* field;
        void* data;
        // The member of the result that holds the value as it stands
        // (nullptr: the field's accessor puts it together).
        double RunResult::*real = nullptr;
        bool RunResult::*flag = nullptr;
    };
    struct TextColumn;
    std::size_t rows_ = 0;
    std::size_t blockRuns_ = 1;
    std::vector<NumberColumn> numbers_;  // the real columns first
    std::size_t memberColumns_ = 0;  // the real columns read from their members, first
    std::size_t realColumns_ = 0;
    std::vector<pybind11::array> numberArrays_;  // in the order of fields()
    std::vector<const FieldInfo*> numberFields_;
    std::vector<std::unique_ptr<TextColumn>> texts_;
    std::vector<char> taken_;  // by block
    std::mutex spareLock_;
    std::vector<std::unique_ptr<Block>> spare_;  // blocks taken, to be filled again
};

}  // namespace shoalrun::python
