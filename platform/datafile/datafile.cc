/*
** The datafile layer: managers, sorters with an external merge, readers
** and the threaded reader, and the collation options (interface and
** contracts in datafile.h; the record and run-file layout in
** datafile/runfile.h).
**
** A sorter encodes each appended record into its scratch buffer (with the
** ICU sort key of every text under a collated key, so that every later
** comparison is a byte comparison and the collators are only touched by
** the appending thread), copies it into the current chunk and keeps a
** pointer to it. Once the records held pass the memory budget they are
** sorted (in pieces on the sort threads, then merged) and written as one
** run file; the chunks are then reused. sort orders what is left in
** memory; with more run files than a reader merges at once, consecutive
** runs are merged into longer ones first, so a run's place keeps its
** records' input order. The result (runs, the memory part and the
** layout) is shared by the sorter and its readers and is freed, run files
** deleted, when the last of them goes, so a step may release the sorter
** before its readers. A cancel or failure deletes the run files at once.
**
** Readers merge the runs and the memory part with a binary heap; ties go
** to the earlier run, so with the stable option (and always with
** no-duplicates) equal keys come out in input order, and no-duplicates
** keeps the first. The threaded reader runs the merge on a thread of its
** own, which hands batches of copied records to the caller's thread; the
** callbacks are called on the caller's thread only.
**
** A result without keys comes in input order: its run files keep where
** each record starts, so reading by number goes to the run and offset of
** the record and reads on from there, run after run, without the merge.
**
** Bounds. Records as datafile/runfile.h says; a reader of a sorted result
** merges at most kFanIn runs, so it holds kFanIn + 1 open files (one of a
** result without keys holds one per run it has read); the threaded reader
** keeps at most two batches of about kBatchBytes ahead.
**
** Tested by datafile_test.cc.
*/
#include "datafile.h"

#include <stdarg.h>
#include <string.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include "runfile.h"
#include "sysfileio.h"

namespace {

/* The most run files one merge reads at once. */
constexpr size_t kFanIn = 32;
/* The bytes of one batch of the threaded reader. */
constexpr size_t kBatchBytes = (size_t)1 << 20;
/* The most fields of a record. */
constexpr int kMaxFields = 1 << 16;
/* Records between progress calls of a merge pass. */
constexpr uint64_t kMergeProgress = 4096;
/* Records ahead whose memory a read of the memory part fetches. */
constexpr size_t kPrefetch = 8;
/* Progress calls while merging: about this many over a whole read. */
constexpr uint64_t kProgressSteps = 100;

/* ======================================================================
** Collation options: one table from option values to flag bits, and the
** ICU attributes of the bits.
*/

/* Flag word layout of VqDatafileCollation::flags. */
constexpr uint32_t kStrengthMask = 0x7;     /* 1 primary .. 5 identical */
constexpr uint32_t kCaseFirstMask = 0x30;   /* 0x10 upper, 0x20 lower, 0x30 off */
constexpr uint32_t kShifted = 0x100;        /* alternate handling: shifted */
constexpr uint32_t kNumeric = 0x200;        /* digits compare as numbers */
constexpr uint32_t kTypeMask = 0xf000;      /* collation type: index in kTypes */
constexpr int kTypeShift = 12;

struct OptionValue {
  const char* option; /* "STRENGTH", "CASE_FIRST" or "COLLATION" */
  const char* value;  /* upper case */
  uint32_t mask, bits;
};

/* The collation types of locales, by the index their flag bits carry
** (from 1). */
const char* const kTypes[] = {nullptr,       "standard", "phonebook", "pinyin",    "stroke",
                              "traditional", "dictionary", "search",  "emoji",     "eor",
                              "compat",      "big5han",    "gb2312han", "unihan",  "zhuyin"};

const OptionValue kOptionValues[] = {
    {"STRENGTH", "PRIMARY", kStrengthMask, 1},     {"STRENGTH", "SECONDARY", kStrengthMask, 2},
    {"STRENGTH", "TERTIARY", kStrengthMask, 3},    {"STRENGTH", "QUATERNARY", kStrengthMask, 4},
    {"STRENGTH", "IDENTICAL", kStrengthMask, 5},   {"CASE_FIRST", "UPPER", kCaseFirstMask, 0x10},
    {"CASE_FIRST", "LOWER", kCaseFirstMask, 0x20}, {"CASE_FIRST", "OFF", kCaseFirstMask, 0x30},
    {"COLLATION", "STANDARD", kTypeMask, 1u << kTypeShift},
    {"COLLATION", "PHONEBOOK", kTypeMask, 2u << kTypeShift},
    {"COLLATION", "PINYIN", kTypeMask, 3u << kTypeShift},
    {"COLLATION", "STROKE", kTypeMask, 4u << kTypeShift},
    {"COLLATION", "TRADITIONAL", kTypeMask, 5u << kTypeShift},
    {"COLLATION", "DICTIONARY", kTypeMask, 6u << kTypeShift},
    {"COLLATION", "SEARCH", kTypeMask, 7u << kTypeShift},
    {"COLLATION", "EMOJI", kTypeMask, 8u << kTypeShift},
    {"COLLATION", "EOR", kTypeMask, 9u << kTypeShift},
    {"COLLATION", "COMPAT", kTypeMask, 10u << kTypeShift},
    {"COLLATION", "BIG5HAN", kTypeMask, 11u << kTypeShift},
    {"COLLATION", "GB2312HAN", kTypeMask, 12u << kTypeShift},
    {"COLLATION", "UNIHAN", kTypeMask, 13u << kTypeShift},
    {"COLLATION", "ZHUYIN", kTypeMask, 14u << kTypeShift},
};

/* Folds one text option into *flags; false with *error for a value the
** table lacks. */
bool fold_option(const char* option, const char* value, uint32_t* flags, VqbString* error) {
  std::string known;
  for (const OptionValue& v : kOptionValues) {
    if (strcmp(v.option, option) != 0) continue;
    if (strcasecmp(v.value, value) == 0) {
      *flags = (*flags & ~v.mask) | v.bits;
      return true;
    }
    known += known.empty() ? "" : ", ";
    known += v.value;
  }
  if (error) error->format("The collation option %s does not know the value \"%s\" (known: %s)", option, value, known.c_str());
  return false;
}

/* A collator of a collation record; null with *error. */
UCollator* open_collator(const VqDatafileCollation& c, std::string* error) {
  std::string locale = c.locale ? c.locale : "";
  if (!locale.empty() && locale != "root") {
    /* ICU answers a root collator for any name; a language it has no data
    ** for is refused here. */
    char language[ULOC_LANG_CAPACITY] = "";
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLanguage(locale.c_str(), language, sizeof language, &status);
    bool known = false;
    int32_t n = uloc_countAvailable();
    for (int32_t i = 0; i < n && !known && U_SUCCESS(status) && language[0]; i++) {
      char other[ULOC_LANG_CAPACITY] = "";
      UErrorCode s = U_ZERO_ERROR;
      uloc_getLanguage(uloc_getAvailable(i), other, sizeof other, &s);
      known = U_SUCCESS(s) && strcmp(other, language) == 0;
    }
    if (!known) {
      *error = "The locale \"" + locale + "\" has no collation";
      return nullptr;
    }
  }
  uint32_t type = (c.flags & kTypeMask) >> kTypeShift;
  if (type >= sizeof kTypes / sizeof kTypes[0]) {
    *error = "The collation flags name no collation type";
    return nullptr;
  }
  if (type != 0) locale += std::string(locale.find('@') == std::string::npos ? "@" : ";") + "collation=" + kTypes[type];
  UErrorCode status = U_ZERO_ERROR;
  UCollator* coll = ucol_open(locale.c_str(), &status);
  static const UColAttributeValue strengths[] = {UCOL_DEFAULT, UCOL_PRIMARY, UCOL_SECONDARY, UCOL_TERTIARY,
                                                 UCOL_QUATERNARY, UCOL_IDENTICAL};
  uint32_t strength = c.flags & kStrengthMask;
  if (U_SUCCESS(status) && strength >= 1 && strength <= 5)
    ucol_setAttribute(coll, UCOL_STRENGTH, strengths[strength], &status);
  uint32_t first = c.flags & kCaseFirstMask;
  if (U_SUCCESS(status) && first != 0)
    ucol_setAttribute(coll, UCOL_CASE_FIRST,
                      first == 0x10 ? UCOL_UPPER_FIRST : (first == 0x20 ? UCOL_LOWER_FIRST : UCOL_OFF), &status);
  if (U_SUCCESS(status) && (c.flags & kShifted))
    ucol_setAttribute(coll, UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &status);
  if (U_SUCCESS(status) && (c.flags & kNumeric))
    ucol_setAttribute(coll, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
  if (U_FAILURE(status)) {
    if (coll) ucol_close(coll);
    *error = "The collation of the locale \"" + locale + "\" could not be opened: " + u_errorName(status);
    return nullptr;
  }
  return coll;
}

/* ======================================================================
** The result: what the sorter and its readers share.
*/

struct Result {
  DfLayout layout;
  std::vector<std::string> runs;         /* run files, in input order */
  /* Of a result without keys (read in input order): per run file, where
  ** each of its records starts; empty when the runs have none. */
  std::vector<std::vector<uint64_t>> offsets;
  std::vector<const uint8_t*> memory;    /* the memory part, after the runs */
  std::vector<std::unique_ptr<uint8_t[]>> chunks;
  bool noDups = false, markGroups = false;
  uint64_t records = 0;                  /* appended */
  /* The read block of each run a merge reads: what a merge of kFanIn
  ** runs holds stays within the sort's memory budget. */
  size_t readBlock = DfRunReader::kDefaultBlock;
  ~Result() { discardRuns(); }
  /* Deletes the run files; one that a reader still holds open stays in
  ** the list for the next try (the last try is the destructor's, when no
  ** reader is left). */
  void discardRuns() {
    std::vector<std::string> held;
    for (const std::string& path : runs)
      if (np_fio_delete(path.c_str()) == NP_FIO_INUSE) held.push_back(path);
    runs.swap(held);
    offsets.clear();
  }
};

/* The merge of a result's runs and memory part, from the first record.
** Calls no callback. */
class Cursor {
 public:
  explicit Cursor(std::shared_ptr<Result> result) : result_(std::move(result)) {}

  /* Back to the first record: OK or a code with *error. */
  int start(std::string* error) {
    const Result& r = *result_;
    readers_.clear();
    heap_.clear();
    memAt_ = 0;
    havePrev_ = false;
    ordered_ = false;
    for (const std::string& path : r.runs) {
      readers_.emplace_back(new DfRunReader());
      int rc = readers_.back()->open(path.c_str(), &r.layout, error, r.readBlock);
      if (rc != VQ_DATAFILE_OK) return rc;
    }
    /* A result without keys is read unsorted, however many runs it has. */
    if (store_.size() < readers_.size() + 1) store_.resize(readers_.size() + 1);
    heads_.assign(readers_.size() + 1, nullptr);
    for (size_t i = 0; i <= readers_.size(); i++) {
      int rc = advance(i, error);
      if (rc == VQ_DATAFILE_OK) push(i);
      else if (rc != VQ_DATAFILE_END) return rc;
    }
    return VQ_DATAFILE_OK;
  }

  /* The next record of the result into *record (valid until the next
  ** call) and whether it starts a group: OK, END or a failure. */
  int next(const uint8_t** record, bool* groupStart, std::string* error) {
    if (ordered_) return nextInOrder(record, groupStart, error);
    const Result& r = *result_;
    bool tracking = r.noDups || r.markGroups;
    for (;;) {
      if (heap_.empty()) return VQ_DATAFILE_END;
      size_t source = heap_[0];
      const uint8_t* rec = heads_[source];
      bool starts = !havePrev_ || !tracking || df_compare(r.layout, prev_.data(), rec) != 0;
      if (tracking) {
        prev_.assign(rec, rec + df_get32(rec));
        havePrev_ = true;
      }
      /* A run file's record lives in its source's store, which the advance
      ** below refills: it moves to out_ first. */
      if (source < readers_.size()) {
        out_.swap(store_[source]);
        rec = out_.data();
      }
      int rc = advance(source, error);
      if (rc == VQ_DATAFILE_OK) siftDown(0);
      else if (rc == VQ_DATAFILE_END) pop();
      else return rc;
      if (r.noDups && !starts) continue;
      *record = rec;
      *groupStart = r.markGroups && starts;
      return VQ_DATAFILE_OK;
    }
  }

  /* Straight to record number record of a result held in memory alone, or
  ** of one without keys whose run files have their offsets (no dropped
  ** duplicates either way): OK, and the next call of next gives that
  ** record, or a failure with *error; END when the result needs the merge
  ** from the first record. */
  int seek(uint64_t record, std::string* error) {
    const Result& r = *result_;
    if (r.noDups || r.markGroups) return VQ_DATAFILE_END;
    if (!r.runs.empty()) return seekInOrder(record, error);
    ordered_ = false;
    readers_.clear();
    heap_.clear();
    havePrev_ = false;
    memAt_ = (size_t)std::min<uint64_t>(record, r.memory.size());
    heads_.assign(1, nullptr);
    std::string unused;
    if (advance(0, &unused) == VQ_DATAFILE_OK) push(0);
    return VQ_DATAFILE_OK;
  }

  bool merging() const { return !result_->runs.empty(); }
  const DfLayout& layout() const { return result_->layout; }
  uint64_t records() const { return result_->records; }
  Result* result() const { return result_.get(); }

 private:
  /* seek over run files: records of a result without keys come in input
  ** order (the runs in turn, then the memory part), so the run holding the
  ** record and its offset there say where to read, and next then reads on
  ** in that order without the merge. */
  int seekInOrder(uint64_t record, std::string* error) {
    const Result& r = *result_;
    if (r.layout.keys() != 0 || r.offsets.size() != r.runs.size()) return VQ_DATAFILE_END;
    if (!ordered_) {
      readers_.clear();
      readers_.resize(r.runs.size());
      heap_.clear();
      havePrev_ = false;
      ordered_ = true;
    }
    uint64_t first = 0;
    for (run_ = 0; run_ < r.runs.size(); run_++) {
      uint64_t n = r.offsets[run_].size();
      if (record < first + n) return seekRun(r.offsets[run_][record - first], error);
      first += n;
    }
    memAt_ = (size_t)std::min<uint64_t>(record - first, r.memory.size());
    return VQ_DATAFILE_OK;
  }
  /* Run run_'s reader, opened when first needed, at offset. */
  int seekRun(uint64_t offset, std::string* error) {
    std::unique_ptr<DfRunReader>& reader = readers_[run_];
    if (!reader) {
      std::unique_ptr<DfRunReader> fresh(new DfRunReader());
      int rc = fresh->open(result_->runs[run_].c_str(), &result_->layout, error, result_->readBlock);
      if (rc != VQ_DATAFILE_OK) return rc;
      reader = std::move(fresh);
    }
    return reader->seek(offset, error);
  }
  /* next after seekInOrder. */
  int nextInOrder(const uint8_t** record, bool* groupStart, std::string* error) {
    const Result& r = *result_;
    *groupStart = false;
    while (run_ < r.runs.size()) {
      int rc = readers_[run_]->next(record, error);
      if (rc != VQ_DATAFILE_END) return rc;
      if (++run_ == r.runs.size()) {
        memAt_ = 0;
        break;
      }
      if (r.offsets[run_].empty()) continue;
      rc = seekRun(r.offsets[run_][0], error);
      if (rc != VQ_DATAFILE_OK) return rc;
    }
    if (memAt_ >= r.memory.size()) return VQ_DATAFILE_END;
    *record = r.memory[memAt_++];
    return VQ_DATAFILE_OK;
  }

  /* Source i's next record into heads_[i]. */
  int advance(size_t i, std::string* error) {
    if (i == readers_.size()) {
      const std::vector<const uint8_t*>& mem = result_->memory;
      if (memAt_ >= mem.size()) return VQ_DATAFILE_END;
      /* Sorted records lie anywhere in the chunks: fetch ahead. */
      if (memAt_ + kPrefetch < mem.size()) __builtin_prefetch(mem[memAt_ + kPrefetch]);
      heads_[i] = mem[memAt_++];
      return VQ_DATAFILE_OK;
    }
    /* The reader's buffer may move: copy the head out. */
    const uint8_t* rec = nullptr;
    int rc = readers_[i]->next(&rec, error);
    if (rc != VQ_DATAFILE_OK) return rc;
    std::vector<uint8_t>& store = store_[i];
    store.assign(rec, rec + df_get32(rec));
    heads_[i] = store.data();
    return VQ_DATAFILE_OK;
  }
  bool less(size_t a, size_t b) const {
    int c = df_compare(result_->layout, heads_[a], heads_[b]);
    return c < 0 || (c == 0 && a < b);
  }
  void push(size_t source) {
    heap_.push_back(source);
    size_t at = heap_.size() - 1;
    while (at > 0) {
      size_t up = (at - 1) / 2;
      if (!less(heap_[at], heap_[up])) break;
      std::swap(heap_[at], heap_[up]);
      at = up;
    }
  }
  void pop() {
    heap_[0] = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) siftDown(0);
  }
  void siftDown(size_t at) {
    for (;;) {
      size_t l = 2 * at + 1, r = l + 1, best = at;
      if (l < heap_.size() && less(heap_[l], heap_[best])) best = l;
      if (r < heap_.size() && less(heap_[r], heap_[best])) best = r;
      if (best == at) return;
      std::swap(heap_[at], heap_[best]);
      at = best;
    }
  }

  std::shared_ptr<Result> result_;
  std::vector<std::unique_ptr<DfRunReader>> readers_;
  std::vector<std::vector<uint8_t>> store_{kFanIn + 1};
  std::vector<const uint8_t*> heads_;
  std::vector<size_t> heap_;
  size_t memAt_ = 0;
  std::vector<uint8_t> prev_, out_;
  bool havePrev_ = false;
  /* After seekInOrder: the run read from (the memory part past the last). */
  bool ordered_ = false;
  size_t run_ = 0;
};

class ManagerImpl;

/* What sorters and readers share: the error text, the callbacks, the
** slots. */
class FileBase : public VqDatafile {
 public:
  FileBase(ManagerImpl* manager, int fields) : manager_(manager), slots_((size_t)fields) {}
  virtual ~FileBase() = default;
  void setProgressCallback(VqDatafileSortProgress* progress) override { progress_ = progress; }
  void setInfoCallback(VqDatafileSortInfo* info) override { info_ = info; }
  VqbDatavar* fieldValue(int index) override {
    return index >= 0 && (size_t)index < slots_.size() ? &slots_[(size_t)index] : nullptr;
  }
  const char* errorText() override { return error_.c_str(); }
  void release() override;
  virtual bool isSorter() const { return false; }
  ManagerImpl* manager() const { return manager_; }

 protected:
  int fail(int code, const std::string& text) {
    error_ = text;
    return code;
  }
  void info(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (info_ == nullptr) return;
    VqbString line;
    va_list args;
    va_start(args, format);
    line.vformat(format, args);
    va_end(args);
    info_->message(line.c_str());
  }
  ManagerImpl* manager_;
  std::vector<VqbDatavar> slots_;
  std::string error_;
  VqDatafileSortProgress* progress_ = nullptr;
  VqDatafileSortInfo* info_ = nullptr;
};

/* The settings a manager hands to its sorters. */
struct Settings {
  std::string tempDir;
  std::vector<int> types;
  size_t chunk = VQ_DATAFILE_DEFAULT_CHUNK;
  uint64_t sortBytes = VQ_DATAFILE_DEFAULT_SORT_BYTES;
  int threads = 1;
  bool stable = false, noDups = false, markGroups = false;
};

/* ======================================================================
** Sorter
*/

class Sorter final : public FileBase {
 public:
  Sorter(ManagerImpl* manager, const Settings& s, uint32_t flags)
      : FileBase(manager, (int)s.types.size()), settings_(s), flags_(flags), result_(std::make_shared<Result>()) {
    result_->layout.fields = (int)s.types.size();
    result_->noDups = s.noDups;
    result_->markGroups = s.markGroups;
    result_->readBlock = (size_t)std::min<uint64_t>(
        DfRunReader::kDefaultBlock, std::max<uint64_t>((uint64_t)16 << 10, s.sortBytes / (kFanIn + 1)));
  }
  ~Sorter() override {
    /* Readers may hold the result on; the run files go with the last. */
    for (UCollator* c : collators_)
      if (c) ucol_close(c);
  }
  bool isSorter() const override { return true; }

  void setSortKeyCount(int count) override {
    if (count < 0 || count > kMaxFields || appended() > 0) {
      broken_ = "The key count is refused: it must be set before the first record and lie in 0..65536";
      return;
    }
    DfLayout& L = result_->layout;
    L.keyField.assign((size_t)count, -1);
    L.ascending.assign((size_t)count, 1);
    for (UCollator* c : collators_)
      if (c) ucol_close(c);
    collators_.assign((size_t)count, nullptr);
  }

  bool setSortKey(int key, int field, bool ascending, const VqDatafileCollation* collation) override {
    DfLayout& L = result_->layout;
    if (key < 0 || key >= L.keys() || field < 0 || field >= L.fields || appended() > 0) {
      broken_ = "Sort key " + std::to_string(key) + " over field " + std::to_string(field) + " is refused";
      return false;
    }
    L.keyField[(size_t)key] = field;
    L.ascending[(size_t)key] = ascending ? 1 : 0;
    if (collators_[(size_t)key]) ucol_close(collators_[(size_t)key]);
    collators_[(size_t)key] = nullptr;
    if (collation != nullptr) {
      std::string why;
      collators_[(size_t)key] = open_collator(*collation, &why);
      if (collators_[(size_t)key] == nullptr) {
        broken_ = why;
        return false;
      }
    }
    return true;
  }

  int append(const VqbDatavar* values) override {
    if (!ready()) return failed_;
    if (sorted_ || readers_ > 0) return fail(VQ_DATAFILE_FAILED, "Records cannot be appended after the sort");
    const VqbDatavar* v = values ? values : slots_.data();
    if (!encode(v)) return fail(VQ_DATAFILE_FAILED, "A record is larger than 1 GiB");
    uint32_t n = df_get32(record_.data());
    uint8_t* at = place(n);
    if (at == nullptr) return stop(VQ_DATAFILE_NOMEM, "There is not enough memory for the records");
    memcpy(at, record_.data(), n);
    result_->memory.push_back(at);
    result_->records++;
    /* The record, its pointer and, when there are keys, its place in the
    ** keyed sort. */
    held_ += n + sizeof(const uint8_t*) + (result_->layout.keys() > 0 ? sizeof(DfKeyed) : 0);
    if (held_ > settings_.sortBytes) return spill();
    return VQ_DATAFILE_OK;
  }

  uint64_t count() override { return result_->records; }

  int sort() override {
    if (!ready()) return failed_;
    if (sorted_) return VQ_DATAFILE_OK;
    if (!callProgress(0.0)) return cancel();
    sortMemory();
    if (!callProgress(result_->runs.empty() ? 1.0 : 0.5)) return cancel();
    /* Merge consecutive runs until a reader can take them all. */
    int pass = 0;
    while (result_->runs.size() + 1 > kFanIn) {
      pass++;
      std::vector<std::string> longer;
      std::vector<std::vector<uint64_t>> offsets;
      const std::vector<std::string>& runs = result_->runs;
      for (size_t from = 0; from < runs.size(); from += kFanIn) {
        size_t to = std::min(runs.size(), from + kFanIn);
        info("Merge pass %d: runs %zu to %zu of %zu into one", pass, from + 1, to, runs.size());
        std::string path;
        offsets.emplace_back();
        int rc = mergeRuns(from, to, &path, &offsets.back());
        if (rc != VQ_DATAFILE_OK) {
          for (const std::string& p : longer) np_fio_delete(p.c_str());
          return rc;
        }
        longer.push_back(path);
      }
      for (const std::string& p : runs) np_fio_delete(p.c_str());
      bool indexed = result_->layout.keys() == 0 && result_->offsets.size() == runs.size();
      result_->runs = longer;
      if (indexed) result_->offsets.swap(offsets);
      else result_->offsets.clear();
      if (!callProgress(0.5 + 0.5 * (1.0 - 1.0 / (pass + 1)))) return cancel();
    }
    sorted_ = true;
    if (!callProgress(1.0)) return cancel();
    return VQ_DATAFILE_OK;
  }

  int read(uint64_t) override { return fail(VQ_DATAFILE_FAILED, "A sorter is read through a reader"); }
  int next(bool*) override { return fail(VQ_DATAFILE_FAILED, "A sorter is read through a reader"); }

  /* For openReader: a new cursor over the result, or null with *error. */
  Cursor* openCursor(std::string* error) {
    if (!ready()) return *error = error_, nullptr;
    if (!sorted_ && !result_->runs.empty() && result_->layout.keys() > 0)
      return *error = "The records were spilled to run files and are not sorted yet", nullptr;
    Cursor* cursor = new (std::nothrow) Cursor(result_);
    if (cursor == nullptr) return *error = "There is not enough memory for a reader", nullptr;
    readers_++;
    return cursor;
  }
  /* A reader went; its cursor still holds the result. */
  void readerGone() { readers_--; }
  /* A reader was cancelled: the sorter fails from now on; the run files,
  ** which its readers hold open, go with the last of them. */
  void cancelled() {
    failed_ = VQ_DATAFILE_CANCELLED;
    error_ = "The sort was cancelled";
  }
  VqDatafileSortProgress* progress() const { return progress_; }

 private:
  uint64_t appended() const { return result_->records; }
  /* false, with failed_ and error_ set, once the sorter cannot go on. */
  bool ready() {
    if (failed_ == VQ_DATAFILE_OK && !broken_.empty()) {
      failed_ = VQ_DATAFILE_FAILED;
      error_ = broken_;
    }
    DfLayout& L = result_->layout;
    for (int k = 0; failed_ == VQ_DATAFILE_OK && k < L.keys(); k++)
      if (L.keyField[(size_t)k] < 0) failed_ = VQ_DATAFILE_FAILED, error_ = "Sort key " + std::to_string(k) + " has no field";
    return failed_ == VQ_DATAFILE_OK;
  }
  /* A failure that ends the sorter: the run files go. */
  int stop(int code, const std::string& text) {
    failed_ = code;
    error_ = text;
    result_->discardRuns();
    return code;
  }
  int cancel() { return stop(VQ_DATAFILE_CANCELLED, "The sort was cancelled"); }
  bool callProgress(double fraction) { return progress_ == nullptr || progress_->progress(fraction); }

  /* The record of values into record_; false when it would pass the
  ** largest record. */
  bool encode(const VqbDatavar* values) {
    const DfLayout& L = result_->layout;
    size_t keys = (size_t)L.keys();
    std::vector<size_t>& fieldAt = fieldAt_;
    fieldAt.resize((size_t)L.fields);
    /* The size first, then the items written in place. */
    size_t size = L.headBytes();
    for (int f = 0; f < L.fields; f++) {
      const VqbDatavar& v = values[f];
      int type = v.type() >= VQB_TYPE_BOOL && v.type() <= VQB_TYPE_DATE ? v.type() : settings_.types[(size_t)f];
      if (v.isNull()) size += 1;
      else if (type == VQB_TYPE_BOOL) size += 2;
      else if (type == VQB_TYPE_INT || type == VQB_TYPE_REAL || type == VQB_TYPE_DATE) size += 9;
      else {
        size_t n = 0;
        v.getRaw(&n);
        if (n > DF_MAX_RECORD) return false;
        size += 5 + n;
      }
    }
    if (size > DF_MAX_RECORD) return false;
    if (record_.size() < size) record_.resize(size);
    uint8_t* p = record_.data() + L.headBytes();
    for (int f = 0; f < L.fields; f++) {
      const VqbDatavar& v = values[f];
      fieldAt[(size_t)f] = (size_t)(p - record_.data());
      int type = v.type() >= VQB_TYPE_BOOL && v.type() <= VQB_TYPE_DATE ? v.type() : settings_.types[(size_t)f];
      if (v.isNull()) {
        *p++ = (uint8_t)(DF_TAG_NULL | type);
        continue;
      }
      *p++ = (uint8_t)type;
      switch (type) {
        case VQB_TYPE_BOOL: *p++ = v.toInt64() != 0 ? 1 : 0; break;
        case VQB_TYPE_INT: {
          int64_t x = v.toInt64();
          memcpy(p, &x, 8), p += 8;
          break;
        }
        case VQB_TYPE_REAL:
        case VQB_TYPE_DATE: {
          double x = v.toReal();
          memcpy(p, &x, 8), p += 8;
          break;
        }
        default: {
          size_t n = 0;
          const void* bytes = v.getRaw(&n);
          df_put32(p, (uint32_t)n);
          if (n > 0) memcpy(p + 4, bytes, n);
          p += 4 + n;
        }
      }
    }
    record_.resize(size);
    for (size_t k = 0; k < keys; k++) {
      size_t field = (size_t)L.keyField[k];
      size_t offset = fieldAt[field];
      const VqbDatavar& v = values[field];
      if (collators_[k] != nullptr && !v.isNull() && v.type() == VQB_TYPE_TEXT) {
        offset = record_.size();
        if (!collationKey(collators_[k], v)) return false;
      }
      df_put32(record_.data() + 4 + 4 * k, (uint32_t)offset);
    }
    if (record_.size() > DF_MAX_RECORD) return false;
    df_put32(record_.data(), (uint32_t)record_.size());
    return true;
  }
  /* The collation-key item of a text value, appended to record_. */
  bool collationKey(UCollator* coll, const VqbDatavar& v) {
    size_t n = 0;
    const char* text = static_cast<const char*>(v.getRaw(&n));
    if (n > (size_t)INT32_MAX / 2) return false;
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    utf16_.resize(n + 1);
    u_strFromUTF8WithSub(utf16_.data(), (int32_t)utf16_.size(), &units, text, (int32_t)n, 0xFFFD, nullptr,
                         &status);
    if (U_FAILURE(status)) units = 0;
    size_t head = record_.size();
    record_.resize(head + 5 + 64);
    int32_t need = ucol_getSortKey(coll, utf16_.data(), units, record_.data() + head + 5, 64);
    if (need > 64) {
      record_.resize(head + 5 + (size_t)need);
      ucol_getSortKey(coll, utf16_.data(), units, record_.data() + head + 5, need);
    }
    uint32_t bytes = need > 0 ? (uint32_t)need - 1 : 0; /* without the terminating zero */
    record_[head] = DF_TAG_COLLKEY;
    df_put32(record_.data() + head + 1, bytes);
    record_.resize(head + 5 + bytes);
    return true;
  }
  /* Room for n bytes in the chunks, or null. */
  uint8_t* place(size_t n) {
    std::vector<std::unique_ptr<uint8_t[]>>& chunks = result_->chunks;
    size_t size = settings_.chunk;
    if (n > size) {
      /* A record larger than a chunk gets one of its own, before the
      ** current chunk so that the current one keeps filling. */
      std::unique_ptr<uint8_t[]> big(new (std::nothrow) uint8_t[n]);
      if (!big) return nullptr;
      uint8_t* at = big.get();
      chunks.insert(chunks.begin() + (long)chunk_, std::move(big));
      chunk_++;
      bigChunks_++;
      return at;
    }
    if (chunk_ < chunks.size() && fill_ + n <= size) {
      uint8_t* at = chunks[chunk_].get() + fill_;
      fill_ += n;
      return at;
    }
    if (chunk_ < chunks.size()) chunk_++;
    if (chunk_ == chunks.size()) {
      std::unique_ptr<uint8_t[]> fresh(new (std::nothrow) uint8_t[size]);
      if (!fresh) return nullptr;
      chunks.push_back(std::move(fresh));
    }
    fill_ = n;
    return chunks[chunk_].get();
  }

  /* Sorts the memory part by the keys, in pieces on the sort threads.
  ** The records are sorted with a normalized prefix of their keys beside
  ** each pointer, so that most comparisons are two integers and
  ** touch no record; df_compare decides ties. */
  void sortMemory() {
    std::vector<const uint8_t*>& mem = result_->memory;
    const DfLayout& L = result_->layout;
    if (L.keys() == 0 || mem.size() < 2) return;
    /* Records that came in order (input sorted ahead, or a join's pairs)
    ** stay as they are: any sort, stable or not, may give that order. The
    ** look stops at the first record out of order. */
    auto plain = [&L](const uint8_t* a, const uint8_t* b) { return df_compare(L, a, b) < 0; };
    if (std::is_sorted(mem.begin(), mem.end(), plain)) return;
    std::vector<DfPrefixKind> kinds = df_prefix_kinds(L, mem.data(), mem.size());
    if (kinds.empty()) {
      sortVector(mem, plain);
      return;
    }
    std::vector<DfKeyed> keyed(mem.size());
    for (size_t i = 0; i < mem.size(); i++) df_prefix(L, kinds, mem[i], &keyed[i]);
    sortVector(keyed, [&L](const DfKeyed& a, const DfKeyed& b) { return df_keyed_less(L, a, b); });
    for (size_t i = 0; i < mem.size(); i++) mem[i] = keyed[i].record;
  }
  /* Sorts v by less: stable when the settings ask, on the sort threads. */
  template <class T, class Less>
  void sortVector(std::vector<T>& v, Less less) {
    bool stable = settings_.stable || settings_.noDups;
    size_t threads = (size_t)std::max(1, settings_.threads);
    if (threads > v.size() / 1024) threads = std::max<size_t>(1, v.size() / 1024);
    if (threads == 1) {
      if (stable) std::stable_sort(v.begin(), v.end(), less);
      else std::sort(v.begin(), v.end(), less);
      return;
    }
    info("Sorting %zu records on %zu threads", v.size(), threads);
    std::vector<size_t> bounds;
    for (size_t i = 0; i <= threads; i++) bounds.push_back(v.size() * i / threads);
    auto sortPiece = [&](size_t i) {
      if (stable) std::stable_sort(v.begin() + (long)bounds[i], v.begin() + (long)bounds[i + 1], less);
      else std::sort(v.begin() + (long)bounds[i], v.begin() + (long)bounds[i + 1], less);
    };
    runOnThreads(threads, sortPiece);
    /* Merge neighbouring pieces, the merges of one round side by side. */
    while (bounds.size() > 2) {
      std::vector<size_t> merged;
      size_t pairs = (bounds.size() - 1) / 2;
      auto mergePair = [&](size_t p) {
        std::inplace_merge(v.begin() + (long)bounds[2 * p], v.begin() + (long)bounds[2 * p + 1],
                           v.begin() + (long)bounds[2 * p + 2], less);
      };
      runOnThreads(pairs, mergePair);
      for (size_t i = 0; i < bounds.size(); i += 2) merged.push_back(bounds[i]);
      if (merged.back() != bounds.back()) merged.push_back(bounds.back());
      bounds = merged;
    }
  }
  /* Calls work(0 .. count - 1), on count - 1 threads and this one. */
  template <class F>
  void runOnThreads(size_t count, F& work) {
    std::vector<std::thread> pool;
    for (size_t i = 1; i < count; i++) {
      try {
        pool.emplace_back(work, i);
      } catch (...) {
        work(i); /* no thread to be had: this thread does it */
      }
    }
    if (count > 0) work(0);
    for (std::thread& t : pool) t.join();
  }

  /* Sorts the memory part and writes it as a run file; the chunks are then
  ** reused. */
  int spill() {
    sortMemory();
    Result& r = *result_;
    DfRunWriter writer;
    std::string why;
    if (!writer.open(settings_.tempDir.c_str(), r.layout, &why)) return stop(VQ_DATAFILE_IO, why);
    std::vector<uint64_t> offsets;
    bool indexed = r.layout.keys() == 0 && r.offsets.size() == r.runs.size();
    if (indexed) offsets.reserve(r.memory.size());
    for (const uint8_t* rec : r.memory) {
      if (indexed) offsets.push_back(writer.position());
      if (!writer.write(rec, &why)) return writer.discard(), stop(VQ_DATAFILE_IO, why);
    }
    if (!writer.finish(&why)) return writer.discard(), stop(VQ_DATAFILE_IO, why);
    r.runs.push_back(writer.keep());
    if (indexed) r.offsets.push_back(std::move(offsets));
    info("Run file %zu written: %zu records", r.runs.size(), r.memory.size());
    r.memory.clear();
    /* Records larger than a chunk had chunks of their own among the
    ** others: then all go, else all are filled again. */
    if (bigChunks_ > 0) r.chunks.clear();
    bigChunks_ = 0;
    chunk_ = 0, fill_ = 0, held_ = 0;
    return VQ_DATAFILE_OK;
  }

  /* Merges runs [from, to) into one new run file, *path. */
  int mergeRuns(size_t from, size_t to, std::string* path, std::vector<uint64_t>* offsets) {
    std::shared_ptr<Result> part = std::make_shared<Result>();
    part->layout = result_->layout;
    part->readBlock = result_->readBlock;
    part->runs.assign(result_->runs.begin() + (long)from, result_->runs.begin() + (long)to);
    std::unique_ptr<Cursor> merge(new Cursor(part));
    Cursor& cursor = *merge;
    std::string why;
    DfRunWriter writer;
    int rc = cursor.start(&why);
    if (rc == VQ_DATAFILE_OK && !writer.open(settings_.tempDir.c_str(), part->layout, &why)) rc = VQ_DATAFILE_IO;
    const uint8_t* rec = nullptr;
    bool group = false;
    uint64_t written = 0;
    while (rc == VQ_DATAFILE_OK && (rc = cursor.next(&rec, &group, &why)) == VQ_DATAFILE_OK) {
      if (part->layout.keys() == 0) offsets->push_back(writer.position());
      if (!writer.write(rec, &why)) rc = VQ_DATAFILE_IO;
      else if (++written % kMergeProgress == 0 && !callProgress(0.5)) rc = VQ_DATAFILE_CANCELLED;
    }
    if (rc == VQ_DATAFILE_END) rc = writer.finish(&why) ? VQ_DATAFILE_OK : VQ_DATAFILE_IO;
    /* The part's runs are the sorter's: they are not the part's to delete;
    ** and the merge lets go of them before any is deleted. */
    merge.reset();
    part->runs.clear();
    if (rc != VQ_DATAFILE_OK) {
      writer.discard();
      return rc == VQ_DATAFILE_CANCELLED ? cancel() : stop(rc, why);
    }
    *path = writer.keep();
    return VQ_DATAFILE_OK;
  }

  Settings settings_;
  uint32_t flags_;
  std::shared_ptr<Result> result_;
  std::vector<UCollator*> collators_;
  std::vector<uint8_t> record_;
  std::vector<size_t> fieldAt_;
  std::vector<UChar> utf16_;
  size_t chunk_ = 0, fill_ = 0, bigChunks_ = 0;
  uint64_t held_ = 0;
  bool sorted_ = false;
  int failed_ = VQ_DATAFILE_OK;
  std::string broken_;
  int readers_ = 0;
};

/* ======================================================================
** Readers
*/

/* A reader: the cursor on the caller's thread. */
class Reader : public FileBase {
 public:
  Reader(ManagerImpl* manager, Sorter* sorter, Cursor* cursor)
      : FileBase(manager, cursor->layout().fields), sorter_(sorter), cursor_(cursor) {
    progress_ = sorter->progress();
    uint64_t n = cursor->records();
    interval_ = std::max<uint64_t>(1, n / kProgressSteps);
  }
  ~Reader() override { delete cursor_; }

  int append(const VqbDatavar*) override { return fail(VQ_DATAFILE_FAILED, "A reader takes no records"); }
  uint64_t count() override { return cursor_->records(); }
  void setSortKeyCount(int) override {}
  bool setSortKey(int, int, bool, const VqDatafileCollation*) override { return false; }
  int sort() override { return fail(VQ_DATAFILE_FAILED, "A reader does not sort"); }

  int read(uint64_t record) override {
    if (!cancelled_ && seekable()) {
      std::string why;
      int rc = cursor_->seek(record, &why);
      if (rc != VQ_DATAFILE_END) {
        started_ = true, done_ = record;
        if (rc != VQ_DATAFILE_OK) return fail(rc, why);
        bool group = false;
        return step(&group);
      }
    }
    int rc = restart();
    bool group = false;
    for (uint64_t i = 0; rc == VQ_DATAFILE_OK && i <= record; i++) rc = step(&group);
    return rc;
  }
  int next(bool* groupStart) override {
    bool group = false;
    int rc = started_ ? step(&group) : read(0);
    if (groupStart) *groupStart = group;
    return rc;
  }
  /* The sorter is gone (released before its reader). */
  void orphan() { sorter_ = nullptr; }
  Sorter* sorter() const { return sorter_; }

 protected:
  /* Whether read may go straight to a record held in memory. */
  virtual bool seekable() const { return true; }
  /* Back to the first record. */
  virtual int restart() {
    started_ = true, done_ = 0;
    std::string why;
    int rc = cursor_->start(&why);
    return rc == VQ_DATAFILE_OK ? rc : fail(rc, why);
  }
  /* The next record from the source into the slots. */
  virtual int fetch(const uint8_t** rec, bool* group, std::string* why) { return cursor_->next(rec, group, why); }
  int step(bool* group) {
    if (cancelled_) return fail(VQ_DATAFILE_CANCELLED, "The sort was cancelled");
    const uint8_t* rec = nullptr;
    std::string why;
    int rc = fetch(&rec, group, &why);
    if (rc == VQ_DATAFILE_END) {
      if (merging() && !reported_ && progress_ && !progress_->progress(1.0)) return cancel();
      reported_ = true;
      return rc;
    }
    if (rc != VQ_DATAFILE_OK) return fail(rc, why);
    df_decode(cursor_->layout(), rec, slots_.data());
    if (merging() && ++done_ % interval_ == 0 && progress_ &&
        !progress_->progress((double)done_ / (double)std::max<uint64_t>(1, cursor_->records())))
      return cancel();
    return VQ_DATAFILE_OK;
  }
  bool merging() const { return cursor_->merging(); }
  virtual int cancel() {
    cancelled_ = true;
    if (sorter_) sorter_->cancelled();
    return fail(VQ_DATAFILE_CANCELLED, "The sort was cancelled");
  }

  Sorter* sorter_;
  Cursor* cursor_;
  uint64_t interval_, done_ = 0;
  bool started_ = false, reported_ = false, cancelled_ = false;
};

/* A reader whose merge runs ahead on a thread of its own. */
class ThreadedReader final : public Reader {
 public:
  using Reader::Reader;
  ~ThreadedReader() override { halt(); }

 protected:
  /* Its records come through the merge thread only. */
  bool seekable() const override { return false; }
  int restart() override {
    halt();
    started_ = true, done_ = 0;
    std::string why;
    int rc = cursor_->start(&why);
    if (rc != VQ_DATAFILE_OK) return fail(rc, why);
    stop_ = false, ended_ = false, status_ = VQ_DATAFILE_OK;
    queue_.clear();
    current_.reset();
    try {
      worker_ = std::thread(&ThreadedReader::produce, this);
    } catch (...) {
      return fail(VQ_DATAFILE_NOMEM, "The reader's thread could not be started");
    }
    return VQ_DATAFILE_OK;
  }
  int fetch(const uint8_t** rec, bool* group, std::string* why) override {
    if (!current_ || at_ == current_->starts.size()) {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return !queue_.empty() || ended_; });
      if (queue_.empty()) {
        *why = statusText_;
        return status_;
      }
      current_ = std::move(queue_.front());
      queue_.erase(queue_.begin());
      at_ = 0;
      room_.notify_one();
    }
    *rec = current_->bytes.data() + current_->starts[at_];
    *group = current_->groups[at_] != 0;
    at_++;
    return VQ_DATAFILE_OK;
  }
  int cancel() override {
    halt();
    return Reader::cancel();
  }

 private:
  struct Batch {
    std::vector<uint8_t> bytes;
    std::vector<size_t> starts;
    std::vector<char> groups;
  };
  /* The merge thread: batches of records until the end, a failure or a
  ** stop. */
  void produce() {
    std::string why;
    int rc = VQ_DATAFILE_OK;
    while (rc == VQ_DATAFILE_OK) {
      std::unique_ptr<Batch> batch(new Batch());
      while (batch->bytes.size() < kBatchBytes) {
        const uint8_t* rec = nullptr;
        bool group = false;
        rc = cursor_->next(&rec, &group, &why);
        if (rc != VQ_DATAFILE_OK) break;
        batch->starts.push_back(batch->bytes.size());
        batch->groups.push_back(group ? 1 : 0);
        batch->bytes.insert(batch->bytes.end(), rec, rec + df_get32(rec));
      }
      std::unique_lock<std::mutex> lock(mutex_);
      room_.wait(lock, [this] { return queue_.size() < 2 || stop_; });
      if (stop_) return;
      if (!batch->starts.empty()) queue_.push_back(std::move(batch));
      if (rc != VQ_DATAFILE_OK) {
        ended_ = true;
        status_ = rc;
        statusText_ = why;
      }
      ready_.notify_one();
    }
  }
  /* Stops and joins the merge thread. */
  void halt() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
    worker_.join();
  }

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::vector<std::unique_ptr<Batch>> queue_;
  std::unique_ptr<Batch> current_;
  size_t at_ = 0;
  bool stop_ = false, ended_ = false;
  int status_ = VQ_DATAFILE_OK;
  std::string statusText_;
};

/* ======================================================================
** Manager
*/

class ManagerImpl final : public VqDatafileManager {
 public:
  explicit ManagerImpl(const char* dir) { settings_.tempDir = dir; }
  ~ManagerImpl() {
    /* Readers first: a sorter outlives its readers. */
    std::stable_partition(files_.begin(), files_.end(), [](FileBase* f) { return !f->isSorter(); });
    for (FileBase* f : files_) delete f;
  }

  bool defineField(int index, int type, int) override {
    if (index < 0 || (size_t)index >= settings_.types.size())
      return fail("Field " + std::to_string(index) + " is outside the field count");
    if (type < VQB_TYPE_BOOL || type > VQB_TYPE_DATE)
      return fail("Field " + std::to_string(index) + " has the unknown type " + std::to_string(type));
    settings_.types[(size_t)index] = type;
    return true;
  }
  bool setFieldCount(int count) override {
    if (count < 0 || count > kMaxFields) return fail("The field count " + std::to_string(count) + " is refused");
    settings_.types.assign((size_t)count, VQB_TYPE_TEXT);
    return true;
  }
  void setChunkSize(size_t bytes) override { settings_.chunk = bytes ? bytes : VQ_DATAFILE_DEFAULT_CHUNK; }
  void setSortBytes(uint64_t bytes) override {
    settings_.sortBytes = bytes ? bytes : VQ_DATAFILE_DEFAULT_SORT_BYTES;
  }
  void setThreads(int threads) override { settings_.threads = threads > 0 ? std::min(threads, 64) : 1; }
  void setStable(bool stable) override { settings_.stable = stable; }
  void setNoDups(bool noDups) override { settings_.noDups = noDups; }
  void setMarkGroups(bool mark) override { settings_.markGroups = mark; }
  void setNoCodeGen(bool) override {}

  VqDatafile* create(uint32_t flags) override {
    Sorter* s = new (std::nothrow) Sorter(this, settings_, flags);
    if (s == nullptr) return fail("There is not enough memory for a sorter"), nullptr;
    files_.push_back(s);
    return s;
  }
  VqDatafile* openReader(VqDatafile* sorter) override { return open(sorter, false); }
  VqDatafile* openThreadedReader(VqDatafile* sorter) override { return open(sorter, true); }
  const char* errorText() override { return error_.c_str(); }
  void release() override { delete this; }

  /* A sorter or reader releases itself. */
  void gone(FileBase* f) {
    files_.erase(std::remove(files_.begin(), files_.end(), f), files_.end());
    if (f->isSorter()) {
      for (FileBase* other : files_)
        if (!other->isSorter() && static_cast<Reader*>(other)->sorter() == f) static_cast<Reader*>(other)->orphan();
    } else if (Sorter* s = static_cast<Reader*>(f)->sorter()) {
      s->readerGone();
    }
    delete f;
  }

 private:
  bool fail(const std::string& text) {
    error_ = text;
    return false;
  }
  VqDatafile* open(VqDatafile* file, bool threaded) {
    FileBase* f = static_cast<FileBase*>(file);
    if (file == nullptr || std::find(files_.begin(), files_.end(), f) == files_.end() || !f->isSorter())
      return fail("A reader is opened on a sorter of this manager"), nullptr;
    Sorter* sorter = static_cast<Sorter*>(f);
    std::string why;
    Cursor* cursor = sorter->openCursor(&why);
    if (cursor == nullptr) return fail(why), nullptr;
    Reader* r = threaded ? new (std::nothrow) ThreadedReader(this, sorter, cursor)
                         : new (std::nothrow) Reader(this, sorter, cursor);
    if (r == nullptr) {
      delete cursor;
      sorter->readerGone();
      return fail("There is not enough memory for a reader"), nullptr;
    }
    files_.push_back(r);
    return r;
  }

  Settings settings_;
  std::vector<FileBase*> files_;
  std::string error_;
};

void FileBase::release() { manager_->gone(this); }

}  // namespace

bool vqDatafileParseCollateParms(bool alternateHandling, const char* caseFirst, const char* collation,
                                 bool numeric, const char* strength, uint32_t* flags, VqbString* error) {
  if (flags == nullptr) return false;
  uint32_t folded = *flags;
  if (alternateHandling) folded |= kShifted;
  if (numeric) folded |= kNumeric;
  if (caseFirst && caseFirst[0] && !fold_option("CASE_FIRST", caseFirst, &folded, error)) return false;
  if (collation && collation[0] && !fold_option("COLLATION", collation, &folded, error)) return false;
  if (strength && strength[0] && !fold_option("STRENGTH", strength, &folded, error)) return false;
  *flags = folded;
  return true;
}

VqDatafileManager* vqDatafileManagerCreate(const char* tempDir, VqbString* error) {
  if (tempDir == nullptr) {
    if (error) *error = "No directory is given for the temporary files of a sort";
    return nullptr;
  }
  np_fio_statbuf st;
  if (np_fio_stat(tempDir[0] ? tempDir : ".", &st) != NP_FIO_OK || !st.is_dir) {
    if (error) error->format("The directory \"%s\" for the temporary files of a sort does not exist", tempDir);
    return nullptr;
  }
  ManagerImpl* m = new (std::nothrow) ManagerImpl(tempDir);
  if (m == nullptr && error) *error = "There is not enough memory for a sort manager";
  return m;
}
