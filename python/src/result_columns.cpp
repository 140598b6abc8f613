// The result columns of a batch of runs as NumPy arrays, filled row by row by
// the threads that compute the runs.
#include "result_columns.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace py = pybind11;

namespace shoalrun::python {

std::uint64_t TextIndex::hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

std::int64_t TextIndex::find(std::string_view text, std::uint64_t h) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const std::uint32_t s = slots_[i];
        if (s == 0) return -1;
        if (hashes_[s - 1] == h && texts_[s - 1] == text) return s - 1;
    }
}

std::uint32_t TextIndex::add(std::string_view text, std::uint64_t h) {
    const auto entry = static_cast<std::uint32_t>(texts_.size());
    texts_.emplace_back(text);
    hashes_.push_back(h);
    // At most half the slots taken, so that a search ends soon at a free one.
    if (texts_.size() * 2 > slots_.size()) {
        slots_.assign(std::max<std::size_t>(16, slots_.size() * 2), 0);
        for (std::uint32_t e = 0; e < texts_.size(); ++e) place(e);
    } else {
        place(entry);
    }
    return entry;
}

void TextIndex::place(std::uint32_t entry) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hashes_[entry] & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = entry + 1;
}

namespace {

// Texts kept from call to call in one column, at most: the columns whose
// texts repeat from run to run hold a few dozen distinct ones (the bedform
// names, the warning codes of a run), so that this bound is met only by a
// caller whose texts do not repeat after all.
constexpr std::size_t kKeptTexts = 4096;

// The lists of a run, joined as the field table joins them, written at the
// end of `to` (the texts a run does not hold as they stand).
using AppendText = void (*)(const FieldInfo&, const RunInput&, const RunResult&, std::string& to);

void appendMade(const FieldInfo& f, const RunInput& in, const RunResult& r, std::string& to) {
    to += f.text(in, r);
}

void appendRejectedFields(const FieldInfo&, const RunInput&, const RunResult& r, std::string& to) {
    const std::size_t start = to.size();
    for (const auto& name : r.rejected_fields) {
        if (to.size() != start) to += ';';
        to += name;
    }
}

void appendWarningCodes(const FieldInfo&, const RunInput&, const RunResult& r, std::string& to) {
    const std::size_t start = to.size();
    for (const auto& w : r.warnings) {
        if (to.size() != start) to += ';';
        to += w.code;
    }
}

void appendWarningTexts(const FieldInfo&, const RunInput&, const RunResult& r, std::string& to) {
    const std::size_t start = to.size();
    for (const auto& w : r.warnings) {
        if (to.size() != start) to += "\n\n";
        to += w.text;
    }
}

AppendText appendOf(const FieldInfo& f) {
    const std::string_view name = f.name;
    if (name == "rejected_fields") return appendRejectedFields;
    if (name == "warning_codes") return appendWarningCodes;
    if (name == "warnings") return appendWarningTexts;
    return appendMade;
}

// The columns whose texts differ from run to run (they hold the run's
// numbers): their texts are not kept for later calls.
bool freeText(const FieldInfo& f) {
    const std::string_view name = f.name;
    return name == "message" || name == "warnings";
}

// The kept texts of every text column, by the field's place in fields().
// Left to the end of the process (the objects outlive the module's
// statics, which may be destroyed after the interpreter).
std::vector<std::shared_ptr<const TextPool>>& keptPools() {
    static auto* pools = new std::vector<std::shared_ptr<const TextPool>>(fields().size());
    return *pools;
}

std::shared_ptr<const TextPool> keptPool(const FieldInfo& f) {
    auto& slot = keptPools()[static_cast<std::size_t>(&f - fields().data())];
    if (!slot) {
        auto pool = std::make_shared<TextPool>();
        PyObject* empty = PyUnicode_FromStringAndSize("", 0);
        if (!empty) throw py::error_already_set();
        pool->index.add("", TextIndex::hash(""));
        pool->objects.push_back(empty);
        slot = std::move(pool);
    }
    return slot;
}

// The text of a str as UTF-8; false where it has none (a lone surrogate).
bool utf8Of(PyObject* o, std::string_view& text) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(o, &size);
    if (!data) {
        PyErr_Clear();
        return false;
    }
    text = std::string_view(data, static_cast<std::size_t>(size));
    return true;
}

// The str objects made in one call (on the interpreter's thread), each made
// once for every text that repeats: an open-addressing table on the hashes
// of the texts they were made from, compared by their UTF-8.
class MadeTexts {
public:
    PyObject* find(std::string_view text, std::uint64_t h) const {
        if (slots_.empty()) return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const std::uint32_t s = slots_[i];
            if (s == 0) return nullptr;
            std::string_view made;
            if (hashes_[s - 1] == h && utf8Of(objects_[s - 1].ptr(), made) && made == text)
                return objects_[s - 1].ptr();
        }
    }
    // Keeps a new str (its reference is taken over).
    void add(PyObject* o, std::uint64_t h) {
        objects_.push_back(py::reinterpret_steal<py::object>(o));
        hashes_.push_back(h);
        if (objects_.size() * 2 > slots_.size()) {
            slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
            for (std::uint32_t e = 0; e < objects_.size(); ++e) place(e);
        } else {
            place(static_cast<std::uint32_t>(objects_.size() - 1));
        }
    }
    const std::vector<py::object>& objects() const { return objects_; }

private:
    void place(std::uint32_t e) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hashes_[e] & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = e + 1;
    }
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint64_t> hashes_;
    std::vector<py::object> objects_;
};

// The cells of a text column, with the references they hold: released
// with the last array (or view) that uses them.
struct TextCells {
    std::size_t size;
    PyObject* cells[1];
};

void releaseTextCells(void* p) {
    auto* t = static_cast<TextCells*>(p);
    for (std::size_t i = 0; i < t->size; ++i) Py_XDECREF(t->cells[i]);
    std::free(t);
}

// An object array of `rows` cells whose room is not written here: the
// threads that fill the rows are the first to touch it (NumPy would empty
// every cell first, on the interpreter's thread). Each cell is written
// before the array is handed out, or emptied by ~ResultColumns(). The
// owner releases no cell until its size is set (once the ResultColumns
// that fills them is made, and will empty those it does not fill).
py::array textArray(std::size_t rows, TextCells*& owned) {
    const std::size_t bytes = offsetof(TextCells, cells) + std::max<std::size_t>(rows, 1) * sizeof(PyObject*);
    auto* t = static_cast<TextCells*>(std::malloc(bytes));
    if (!t) throw std::bad_alloc();
    t->size = 0;
    py::capsule owner(t, releaseTextCells);
    owned = t;
    py::array a(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows)},
                std::vector<py::ssize_t>{static_cast<py::ssize_t>(sizeof(PyObject*))}, t->cells, owner);
    return a;
}

}  // namespace

struct ResultColumns::TextColumn {
    const FieldInfo* field = nullptr;
    // The run's text as it stands, or else how it is written.
    std::string_view (*view)(const RunInput&, const RunResult&) = nullptr;
    AppendText append = nullptr;
    bool kept = false;                      // its new texts are kept for later calls
    std::shared_ptr<const TextPool> pool;   // the kept texts as the call began
    py::array array;
    PyObject** cells = nullptr;
    TextCells* owned = nullptr;             // the room of the cells, released with the array
    MadeTexts made;                         // the texts this call made str objects of
};

ResultColumns::ResultColumns(std::size_t rows, std::size_t blockRuns, const py::object& wanted)
    : rows_(rows), blockRuns_(std::max<std::size_t>(1, blockRuns)) {
    std::vector<std::string> names;
    if (!wanted.is_none())
        for (const auto& w : wanted) names.push_back(py::str(w));
    for (const auto& name : names) {
        const FieldInfo* f = findField(name);
        if (!f || f->kind != FieldInfo::Kind::Result)
            throw py::value_error("'" + name + "' is not a result column");
    }
    const auto n = static_cast<py::ssize_t>(rows);
    for (const auto& f : fields()) {
        if (f.kind != FieldInfo::Kind::Result) continue;
        if (!wanted.is_none() && std::find(names.begin(), names.end(), f.name) == names.end())
            continue;
        if (f.type == FieldInfo::Type::Text) {
            auto c = std::make_unique<TextColumn>();
            c->field = &f;
            c->view = f.view;
            c->append = appendOf(f);
            c->kept = !freeText(f);
            c->pool = keptPool(f);
            c->array = textArray(rows, c->owned);
            c->cells = c->owned->cells;
            texts_.push_back(std::move(c));
            continue;
        }
        py::array a;
        if (f.type == FieldInfo::Type::Boolean)
            a = py::array_t<bool>(n);
        else if (f.type == FieldInfo::Type::Integer)
            a = py::array_t<std::int64_t>(n);
        else
            a = py::array_t<double>(n);
        numbers_.push_back({&f, a.mutable_data(), f.result_real, f.result_flag});
        numberFields_.push_back(&f);
        numberArrays_.push_back(std::move(a));
    }
    // The real columns first (those that are NaN for a run not computed),
    // of which first those read from their members.
    auto real = [](const NumberColumn& c) { return c.field->type == FieldInfo::Type::Real; };
    std::stable_partition(numbers_.begin(), numbers_.end(),
                          [&](const NumberColumn& c) { return real(c) && c.real != nullptr; });
    std::stable_partition(numbers_.begin(), numbers_.end(), real);
    memberColumns_ = static_cast<std::size_t>(std::count_if(
        numbers_.begin(), numbers_.end(), [&](const NumberColumn& c) { return real(c) && c.real != nullptr; }));
    realColumns_ = static_cast<std::size_t>(std::count_if(numbers_.begin(), numbers_.end(), real));
    taken_.assign((rows + blockRuns_ - 1) / blockRuns_, 0);
    // From here on ~ResultColumns() empties the cells of every block not
    // filled: the owners may release the cells' references.
    for (auto& c : texts_) c->owned->size = rows;
}

ResultColumns::~ResultColumns() {
    for (std::size_t b = 0; b < taken_.size(); ++b) {
        if (taken_[b]) continue;
        const std::size_t first = b * blockRuns_;
        const std::size_t count = std::min(blockRuns_, rows_ - first);
        for (auto& c : texts_) std::memset(c->cells + first, 0, count * sizeof(PyObject*));
    }
}

std::unique_ptr<ResultColumns::Block> ResultColumns::beginBlock(std::size_t block) {
    // A block taken before, emptied, with its room: the threads then fill
    // blocks without making room for each.
    std::unique_ptr<Block> b;
    {
        const std::lock_guard<std::mutex> hold(spareLock_);
        if (!spare_.empty()) {
            b = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    if (!b) {
        b = std::make_unique<Block>();
        b->columns.resize(texts_.size());
    }
    b->index = block;
    for (std::size_t t = 0; t < texts_.size(); ++t) {
        Block::Column& c = b->columns[t];
        c.uses.assign(texts_[t]->pool->objects.size(), 0);
        c.used.clear();
        c.pending.clear();
        c.bytes.clear();
    }
    return b;
}

void ResultColumns::setRows(Block& block, std::size_t first, std::span<const RunInput> ins,
                            std::span<const RunResult> runs) const {
    const std::size_t count = runs.size();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The columns read from the results' members column by column (the
    // runs at hand are in the processor's cache), each written straight
    // into its array as a stretch of consecutive values.
    // The stretches go straight to memory, past the cache (the arrays are
    // larger than it, and read back by the caller long after): no line of
    // them is fetched only to be overwritten.
    std::size_t k = 0;
    for (; k < memberColumns_; ++k) {
        double RunResult::*member = numbers_[k].real;
        double* to = static_cast<double*>(numbers_[k].data) + first;
        auto value = [&](std::size_t i) { return runs[i].status == RunStatus::Computed ? runs[i].*member : nan; };
        std::size_t i = 0;
#if defined(__SSE2__)
        if (reinterpret_cast<std::uintptr_t>(to) % 16 == 0)
            for (; i + 2 <= count; i += 2) _mm_stream_pd(to + i, _mm_set_pd(value(i + 1), value(i)));
#endif
        for (; i < count; ++i) to[i] = value(i);
    }
#if defined(__SSE2__)
    _mm_sfence();  // the streamed values seen by the thread that takes the block
#endif
    // The values the field table puts together, run by run: the parts of a
    // transport along its direction (the parts of each direction of a run
    // found once, for all its columns), the others by the field's accessor.
    for (std::size_t i = 0; i < count; ++i) {
        const RunResult& r = runs[i];
        const bool computed = r.status == RunStatus::Computed;
        double RunResult::*lastDirection = nullptr;
        double east = 0, north = 0;
        for (std::size_t c = memberColumns_; c < realColumns_; ++c) {
            double& to = static_cast<double*>(numbers_[c].data)[first + i];
            const DirectionPart& part = numbers_[c].field->direction_part;
            if (!computed) {
                to = nan;
            } else if (part.rate) {
                const double rate = r.*part.rate;
                if (rate == 0) {
                    to = 0.0;
                    continue;
                }
                if (part.direction != lastDirection) {
                    compassParts(r.*part.direction, east, north);
                    lastDirection = part.direction;
                }
                to = transportPart(rate, part.north ? north : east);
            } else {
                to = numbers_[c].field->number(ins[i], r);
            }
        }
    }
    // The flags and whole numbers.
    for (k = realColumns_; k < numbers_.size(); ++k) {
        const NumberColumn& c = numbers_[k];
        if (c.flag) {
            bool* to = static_cast<bool*>(c.data) + first;
            for (std::size_t i = 0; i < count; ++i) to[i] = runs[i].*c.flag;
        } else if (c.field->type == FieldInfo::Type::Boolean) {
            bool* to = static_cast<bool*>(c.data) + first;
            for (std::size_t i = 0; i < count; ++i) to[i] = c.field->number(ins[i], runs[i]) != 0;
        } else if (c.field->type == FieldInfo::Type::Integer) {
            auto* to = static_cast<std::int64_t*>(c.data) + first;
            for (std::size_t i = 0; i < count; ++i)
                to[i] = static_cast<std::int64_t>(c.field->number(ins[i], runs[i]));
        }
    }

    for (std::size_t t = 0; t < texts_.size(); ++t) {
        const TextColumn& col = *texts_[t];
        Block::Column& bc = block.columns[t];
        const TextPool& pool = *col.pool;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t row = first + i;
            // The text: the run's own, or written at the end of the block's
            // texts (and taken back where it has a str already).
            const std::size_t end = bc.bytes.size();
            std::string_view text;
            if (col.view) {
                text = col.view(ins[i], runs[i]);
            } else {
                col.append(*col.field, ins[i], runs[i], bc.bytes);
                text = std::string_view(bc.bytes).substr(end);
            }
            std::uint64_t h = 0;
            const std::int64_t entry = text.empty() ? 0 : col.kept ? bc.find(pool, text, h) : -1;
            if (entry >= 0) {
                bc.bytes.resize(end);
                col.cells[row] = pool.objects[static_cast<std::size_t>(entry)];
                if (bc.uses[static_cast<std::size_t>(entry)]++ == 0)
                    bc.used.push_back(static_cast<std::uint32_t>(entry));
                continue;
            }
            // Neighbouring runs share most texts.
            if (!bc.pending.empty()) {
                const Block::Pending last = bc.pending.back();
                if (std::string_view(bc.bytes).substr(last.offset, last.size) == text) {
                    bc.bytes.resize(end);
                    bc.pending.push_back({row, last.offset, last.size, last.hash});
                    col.cells[row] = nullptr;
                    continue;
                }
            }
            if (col.view) bc.bytes.append(text);
            bc.pending.push_back({row, end, text.size(), h});
            col.cells[row] = nullptr;  // its str is made by takeBlock()
        }
    }
}

void ResultColumns::prefetchRows(std::size_t first, std::size_t count) const {
    // A line of 64 bytes holds 8 numbers (or cells) of a column.
    constexpr std::size_t kPerLine = 8;
    auto rows = [&](const void* data, std::size_t itemSize) {
        const char* at = static_cast<const char*>(data) + first * itemSize;
        for (std::size_t k = 0; k < count * itemSize; k += kPerLine * 8) __builtin_prefetch(at + k, 1);
    };
    // (Not the columns read from the results' members: they are streamed
    // past the cache.)
    for (std::size_t k = memberColumns_; k < numbers_.size(); ++k) {
        const NumberColumn& c = numbers_[k];
        rows(c.data, c.field->type == FieldInfo::Type::Boolean ? sizeof(bool)
                     : c.field->type == FieldInfo::Type::Integer ? sizeof(std::int64_t)
                                                                 : sizeof(double));
    }
    for (const auto& c : texts_) rows(c->cells, sizeof(PyObject*));
}

std::int64_t ResultColumns::Block::Column::find(const TextPool& pool, std::string_view text, std::uint64_t& h) {
    // A column holds a few distinct texts in most stretches of runs: those
    // found last are compared first, before the text's hash is taken.
    for (const auto& r : recent)
        if (r.size == text.size() && r.data && std::memcmp(r.data, text.data(), r.size) == 0) return r.entry;
    h = TextIndex::hash(text);
    const std::int64_t entry = pool.index.find(text, h);
    if (entry >= 0) {
        const std::string_view kept = pool.index.text(static_cast<std::uint32_t>(entry));
        recent[nextRecent] = {kept.data(), kept.size(), static_cast<std::uint32_t>(entry)};
        nextRecent = (nextRecent + 1) % recent.size();
    }
    return entry;
}

void ResultColumns::takeBlock(std::unique_ptr<Block> block) {
    // The references the worker wrote into the cells, counted now: nothing
    // below may fail before the block is marked as taken.
    for (std::size_t t = 0; t < texts_.size(); ++t) {
        const TextPool& pool = *texts_[t]->pool;
        const Block::Column& bc = block->columns[t];
        for (std::uint32_t e : bc.used) {
            PyObject* o = pool.objects[e];
            Py_SET_REFCNT(o, Py_REFCNT(o) + static_cast<Py_ssize_t>(bc.uses[e]));
        }
    }
    taken_[block->index] = 1;
    for (std::size_t t = 0; t < texts_.size(); ++t) {
        TextColumn& col = *texts_[t];
        const Block::Column& bc = block->columns[t];
        // The str of the pending row before, for the rows that repeat its text.
        PyObject* last = nullptr;
        std::size_t lastOffset = 0;
        for (const auto& p : bc.pending) {
            const std::string_view text(bc.bytes.data() + p.offset, p.size);
            PyObject* o = last && p.offset == lastOffset ? last : nullptr;
            // A text that repeats from run to run is made once in the call.
            if (!o && col.kept) o = col.made.find(text, p.hash);
            if (!o) {
                o = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
                if (!o) throw py::error_already_set();
                if (col.kept) {
                    col.made.add(o, p.hash);  // holds the new reference
                    Py_INCREF(o);
                }
            } else {
                Py_INCREF(o);
            }
            col.cells[p.row] = o;
            last = o;
            lastOffset = p.offset;
        }
    }
    const std::lock_guard<std::mutex> hold(spareLock_);
    spare_.push_back(std::move(block));
}

py::dict ResultColumns::take() {
    py::dict out;
    for (std::size_t k = 0; k < numberFields_.size(); ++k) out[numberFields_[k]->name] = numberArrays_[k];
    for (const auto& c : texts_) out[c->field->name] = c->array;
    // The texts made in this call that the next calls will meet again.
    for (const auto& c : texts_) {
        if (!c->kept || c->made.objects().empty()) continue;
        auto& slot = keptPools()[static_cast<std::size_t>(c->field - fields().data())];
        auto next = std::make_shared<TextPool>(*slot);
        for (const auto& o : c->made.objects()) {
            if (next->objects.size() >= kKeptTexts) break;
            std::string_view text;
            if (!utf8Of(o.ptr(), text)) continue;
            const std::uint64_t h = TextIndex::hash(text);
            if (next->index.find(text, h) >= 0) continue;
            next->index.add(text, h);
            Py_INCREF(o.ptr());
            next->objects.push_back(o.ptr());
        }
        slot = std::move(next);
    }
    return out;
}

}  // namespace shoalrun::python
