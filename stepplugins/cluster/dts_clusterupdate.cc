/*
** The cluster update step ("CLUSTERUPDATE"): every row of its one parent
** gets a cluster number from the clustering engine groupcore, loaded at
** run time from the directory BASE/PLUGIN_PATH, or, when that is not set,
** from the folder this plug-in was loaded from or, when that was a link,
** the folder of the file it led to. Rows keep the number they
** bring in INCLUSTID; the others get the engine's. The rows wait in a data
** file of the datafile layer and are written out with their number in
** OUTCLUSTID: in input order, sorted by cluster (SORTED), or only the rows
** of clusters with several rows (SKIP) or with one row (SKIPMULTIROWS).
** With OUTMATCHCOND each condition adds a boolean output telling whether
** the row's key of that condition is shared; the counts come from
** tallylib, the keys wait in the conditions file.
**
** Temporary files. The main data file holds one stored record per row:
** the distinct input fields of the field map, and the INCLUSTID field (or
** an appended integer) holding the row's cluster number as the engine
** knows it. With SORTED the first sort file holds (engine number,
** reference) in input order, the reference being the record number or,
** with match outputs, the position of the row's block in the conditions
** file; the second holds (final number, reference) followed by the stored
** record, sorted by the final number with equal numbers in input order
** (the datafile layer reads a record by number only by walking from the
** first, so the sorted rows carry their record). The conditions file
** (prefix "conds_", mode 0600) holds per row the key of each condition (4
** bytes length, little-endian, and the bytes) and, with SORTED, the record
** number (8 bytes). Every file is removed on release and on failure.
**
** Engine log setting (CLUSTER/LOG): 0 off, 1 a summary line per pass, 2 a
** line per progress call as well, written to the step's logger
** "VQ.StepEngine.Plugin.ClusterUpdate".
**
** Tested by dts_clusterupdate_test.cc.
*/
#include <errno.h>
#include <inttypes.h>
#include <string.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "clusplug_steps.h"
#include "cluster_keys.h"
#include "cfgfile.h"
#include "datafile.h"
#include "groupcore.h"
#include "logcore.h"
#include "os_dl.h"
#include "os_file.h"
#include "os_proc.h"
#include "stephelp.h"
#include "syscore.h"
#include "sysfileio.h"
#include "tallylib.h"

namespace {

constexpr const char* kSource = "dts_clusterupdate";
constexpr const char* kLoggerName = "VQ.StepEngine.Plugin.ClusterUpdate";
// Memory budget of 64 MiB, used when CLUSTER/BYTES is 0 or set nowhere. clusterPass also takes it
// as the least budget for its sort.
constexpr uint64_t kDefaultBytes = 67108864;
constexpr uint64_t kDefaultChunk = 16777216;
// Rows between two updates of the status text in loadCounts and clusterPass. Both skip the update
// at row 0, so the first one comes at row 16384.
constexpr uint64_t kStatusInterval = 16384;
constexpr int kTallyBlock = 524288;

/* The parameters in declared order (index 0 is the field map). */
enum {
  // These are positions, not free numbers: getValueAt, getListAt and setDefaultAt find a parameter
  // by them. They must follow the order of the calls in declare: CONDITIONS is 1, the 19 entries
  // of the scalar table there take 2 to 20, and WATCHFIELDS is 21. A parameter inserted in one
  // place and not in the other shifts all that come after it.
  P_CONDITIONS = 1, P_INCLUSTID, P_OUTCLUSTID, P_BLANKISNULL, P_SKIP, P_COMPACT, P_STATEFILEPREFIX,
  P_DONTCLUSTFLD, P_OUTMATCHCOND, P_CLUSTER_TEMP, P_CLUSTER_BYTES, P_DELAYMEMALLOC, P_SKIPMULTIROWS,
  P_SORTBYTES, P_SORTED, P_CHUNKSIZE, P_SORTTHREADS, P_SORTTEMP, P_1ST_INROW_STARTCLID,
  P_1ST_OUTROW_MAXCLID, P_WATCHFIELDS,
};

/* A value as a size in bytes: a whole number from 0, or a text of digits. */
bool read_size(const VqbDatavar& v, uint64_t* out) {
  int64_t n = 0;
  if (v.isNull()) return false;
  if (v.type() == VQB_TYPE_INT) n = v.toInt64();
  else if (!v.asInt64(&n)) return false;
  // Refused before the cast, since -1 would otherwise become 18446744073709551615 bytes. On a
  // false return the caller's value is untouched, which lets prepareRun keep its preset defaults.
  if (n < 0) return false;
  *out = (uint64_t)n;
  return true;
}

/* Why a folder or file may not be loaded from: null when it is owned by
** root or this process's user and neither group nor others may write it. */
const char* untrusted_reason(const char* path) {
  vqos_file_info st;
  // A missing path gives no reason here, so that the caller's message speaks of the missing file
  // and not of its owner or mode.
  if (vqos_stat(path, &st) != 0) return nullptr; /* the loader says it is missing */
  if (st.uid != 0 && st.uid != vqos_euid()) return "it is owned by another user";
  if ((st.mode & (VQOS_GROUP_WRITE | VQOS_OTHERS_WRITE)) != 0) return "group or others may write it";
  return nullptr;
}

/* The folders the engine is looked for in when BASE/PLUGIN_PATH names
** none: the folder of this plug-in as it was loaded, then the folder of
** the file it is, when a link led to it (a plug-in folder of links beside
** the build or an install). Empty when the loader cannot tell. */
std::vector<std::string> own_folders() {
  // The address of this very function is what tells the loader which loaded file is meant, so the
  // function must stay compiled into the plug-in itself.
  std::vector<std::string> folders;
  std::string path;
  if (!vqos_dl_file_of((const void*)&own_folders, &path)) return folders;
  auto folder_of = [](const std::string& file) {
    size_t slash = file.rfind('/');
    // "/opt/p/x.so" gives "/opt/p", "/x.so" gives "/" (the slash is kept, or the root would turn
    // into an empty name), and a bare "x.so" gives ".".
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash == 0 ? 1 : slash);
  };
  folders.push_back(folder_of(path));
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (!ec) {
    std::string dir = folder_of(real.string());
    std::filesystem::path first = std::filesystem::canonical(folders[0], ec);
    // The second folder is added only when it differs from the resolved first one. With /a/x.so a
    // link to /b/x.so the result is /a, /b; with no link it is a single folder, so that an error
    // text doesn't name one place twice. When the first folder can't be resolved, the second is
    // added anyway.
    if (ec || first.string() != dir) folders.push_back(dir);
  }
  return folders;
}

/* The buffered conditions file. */
class CondsFile {
 public:
  // The object owns the file on disk as well as the handle: closing deletes it, so a step that is
  // destroyed leaves no conditions file behind.
  ~CondsFile() { close(); }
  bool create(const char* dir) {
    char path[4096];
    if (np_fio_open_temp(dir, "conds_", &file_, path, sizeof path) != NP_FIO_OK) return false;
    path_ = path;
    return true;
  }
  bool isOpen() const { return file_ != nullptr; }
  /* Buffered appends. */
  bool write(const void* data, size_t n) {
    const unsigned char* p = (const unsigned char*)data;
    // The buffer is emptied before it would pass 64 KiB: with 65000 bytes waiting, 1000 more first
    // send the 65000 to the file. A single item larger than the buffer still works, as the vector
    // grows to hold it and the next call writes it out.
    if (out_.size() + n > kBuffer && !flushOut()) return false;
    out_.insert(out_.end(), p, p + n);
    return true;
  }
  // A short write counts as a failure. The buffer is cleared in either case, so after a false
  // return the waiting bytes are gone and the file can't be continued; loadPass ends the run then.
  bool flushOut() {
    if (out_.empty()) return true;
    size_t count = 0;
    int rc = np_fio_write(file_, out_.data(), out_.size(), &count);
    bool ok = rc == NP_FIO_OK && count == out_.size();
    out_.clear();
    return ok;
  }
  /* Positions for reading (the write buffer goes first). */
  bool seek(uint64_t position) {
    if (!flushOut()) return false;
    // Bytes read ahead belong to the old position and must be dropped, or the next read would
    // return them instead of those at the new one.
    in_.clear(), at_ = 0;
    return np_fio_seek(file_, (int64_t)position, NP_FIO_SEEK_SET, nullptr) == NP_FIO_OK;
  }
  /* Reads exactly n bytes; buffered reads ahead when buffered is set. */
  bool read(void* data, size_t n, bool buffered) {
    unsigned char* p = (unsigned char*)data;
    while (n > 0) {
      // What was read ahead is used up first, whichever way this call reads. That keeps buffered
      // and unbuffered reads in step, because after a buffered read the file's own position is
      // already past the bytes handed out.
      if (at_ < in_.size()) {
        size_t take = in_.size() - at_ < n ? in_.size() - at_ : n;
        memcpy(p, in_.data() + at_, take);
        at_ += take, p += take, n -= take;
        continue;
      }
      size_t want = buffered ? kBuffer : n;
      in_.resize(want);
      size_t count = 0;
      // A read that brings nothing, as at the end of the file, makes the whole call fail, although
      // part of the caller's buffer may be filled by then. A short read is no failure: the loop
      // goes round until n bytes are there.
      if (np_fio_read(file_, in_.data(), want, &count) != NP_FIO_OK || count == 0) return in_.clear(), false;
      in_.resize(count), at_ = 0;
    }
    return true;
  }
  // May be called repeatedly and without a file: the handle and the path are tested and then
  // reset. The path is kept apart from the handle because the delete needs it after the handle is
  // closed.
  void close() {
    if (file_) np_fio_close(file_);
    if (!path_.empty()) np_fio_delete(path_.c_str());
    file_ = nullptr, path_.clear(), out_.clear(), in_.clear(), at_ = 0;
  }

 private:
  static constexpr size_t kBuffer = 65536;
  np_fio_file* file_ = nullptr;
  std::string path_;
  std::vector<unsigned char> out_, in_;
  size_t at_ = 0;
};

// Lowest byte first whatever the machine's own order: 300 is stored as 44, 1, 0, 0, and get_u32
// gives back 44 + 1 * 256 = 300.
void put_u32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (unsigned char)(v >> (8 * i));
}
uint32_t get_u32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
// Same byte order as put_u32, in 8 bytes. It writes the record number that ends a row's block when
// the output is sorted.
void put_u64(unsigned char* p, uint64_t v) {
  for (int i = 0; i < 8; i++) p[i] = (unsigned char)(v >> (8 * i));
}

// One row of WATCHFIELDS: loadPass compares the parent's item at index input with value on each
// row it reads, and logs a line with the running count on a match. buildLayout makes the entries
// anew for a run, so the counts start from 0.
struct Watch {
  int input;
  VqbString name;
  VqbDatavar value;
  uint32_t count;
};

// The step object. The host drives it through declare, buildOutputs, prepareRun, nextRow until
// that returns something other than 0, finishRun and release. It is also the progress and message
// receiver of the second sort file, which is why it hands itself to setProgressCallback and
// setInfoCallback in clusterPass.
class DTS_ClusterUpdate final : public StepPluginStep, public VqDatafileSortProgress, public VqDatafileSortInfo {
 public:
  bool declare(PlugStep* host, int* maxParents, int* maxChildren) override {
    host_ = host;
    *maxParents = 1;
    *maxChildren = 1;
    logger_ = vq_log_get_logger(kLoggerName);
    PlugParamSet* p = host->getParamDeclarer();
    // The standard field map has to be declared first: it takes index 0, and buildOutputs and
    // buildLayout fetch it with getListAt(0).
    if (p == nullptr || !addStandardFieldMap(p)) return false;
    PlugParamColumns* c = p->declareList("CONDITIONS", 2);
    if (c == nullptr || !c->declareColumn(0, "COND_NUM", STEP_TYPE_INTEGER) ||
        !c->declareColumn(1, "FIELD", STEP_TYPE_STRING))
      return false;
    static const struct {
      const char* name;
      int type;
    } scalars[] = {
        {"INCLUSTID", STEP_TYPE_STRING},        {"OUTCLUSTID", STEP_TYPE_STRING},
        {"BLANKISNULL", STEP_TYPE_BOOLEAN},     {"SKIP", STEP_TYPE_BOOLEAN},
        {"COMPACT", STEP_TYPE_BOOLEAN},         {"STATEFILEPREFIX", STEP_TYPE_STRING},
        {"DONTCLUSTFLD", STEP_TYPE_STRING},     {"OUTMATCHCOND", STEP_TYPE_STRING},
        {"CLUSTER/TEMP", STEP_TYPE_STRING},     {"CLUSTER/BYTES", STEP_TYPE_INTEGER},
        {"DELAYMEMALLOC", STEP_TYPE_BOOLEAN},   {"SKIPMULTIROWS", STEP_TYPE_BOOLEAN},
        {"BASE/SORTBYTES", STEP_TYPE_INTEGER},  {"SORTED", STEP_TYPE_BOOLEAN},
        {"CHUNKSIZE", STEP_TYPE_INTEGER},       {"BASE/SORTTHREADS", STEP_TYPE_INTEGER},
        {"BASE/SORTTEMP", STEP_TYPE_STRING},    {"1ST_INROW_STARTCLID", STEP_TYPE_BOOLEAN},
        {"1ST_OUTROW_MAXCLID", STEP_TYPE_BOOLEAN},
    };
    // Declares the table from top to bottom, so a row's place in it fixes the parameter's index.
    // INCLUSTID, the first row, becomes 2.
    for (const auto& s : scalars)
      if (!p->declareScalar(s.name, s.type)) return false;
    c = p->declareList("WATCHFIELDS", 2);
    if (c == nullptr || !c->declareColumn(0, "FLD_NAME", STEP_TYPE_STRING) ||
        !c->declareColumn(1, "FLD_VALUE", STEP_TYPE_STRING))
      return false;
    VqbDatavar v;
    v.setBool(true);
    p->setDefaultAt(P_BLANKISNULL, v);
    v.setBool(false);
    for (int i : {P_SKIP, P_COMPACT, P_DELAYMEMALLOC, P_SKIPMULTIROWS, P_SORTED, P_1ST_INROW_STARTCLID,
                  P_1ST_OUTROW_MAXCLID})
      p->setDefaultAt(i, v);
    v.setInt((int64_t)kDefaultBytes);
    p->setDefaultAt(P_CLUSTER_BYTES, v);
    v.setInt((int64_t)kDefaultChunk);
    p->setDefaultAt(P_CHUNKSIZE, v);
    return true;
  }

  void release() override {
    // Ends the object's life: the run's files and the engine are given back first, then the object
    // deletes itself, so the pointer must not be used after this call. It has to come from new, as
    // dts_clusterupdate_create makes it.
    conds_.clear();
    releaseRun();
    watches_.clear();
    delete this;
  }

  // Settles the output columns and checks the parameters that name fields. It leaves outPosition_,
  // matchStart_, matchOutputs_ and possibly the conditions for prepareRun and fetch, so it has to
  // run before them. A return of 0 means failure.
  int buildOutputs(int flags) override {
    StepParamValues* values = host_->getParamValues();
    if (values == nullptr || !clusterRequestFieldMap(host_, kSource)) return 0;
    StepParamList* list = values->getListAt(P_CONDITIONS);
    /* Rows of no condition (a negative COND_NUM) name no field that must
    ** exist. */
    for (int r = 0; list && r < list->getRowCount(); r++) {
      int64_t number = 0;
      VqbDatavar n = list->getValue(0, r, true);
      // An integer value is read directly, others are parsed as text. A COND_NUM that can't be
      // parsed doesn't count as negative, so its field is still asked for.
      if ((n.type() == VQB_TYPE_INT ? (number = n.toInt64(), true) : n.asInt64(&number)) && number < 0) continue;
      if (!clusterRequestField(host_, kSource, VqbString(stepValueText(list->getValue(1, r, true))), 545)) return 0;
    }
    VqbString inclust = text(P_INCLUSTID);
    if (!inclust.isEmpty() && !clusterRequestField(host_, kSource, inclust, 554)) return 0;
    VqbString dont = text(P_DONTCLUSTFLD);
    if (!dont.isEmpty() && !clusterRequestField(host_, kSource, dont, 528)) return 0;

    outName_ = text(P_OUTCLUSTID);
    if (outName_.isEmpty()) {
      CLUSTER_REPORT(host_, kSource, 524);
      return 0;
    }
    StepParamList* map = values->getListAt(0);
    if (map == nullptr) return 0;
    outPosition_ = -1;
    // A field map row whose output already has the name OUTCLUSTID gives up its column to the
    // cluster number. The first such row is taken, and the comparison respects letter case.
    for (int r = 0; r < map->getRowCount(); r++)
      if (outputName(map, r) == outName_.str()) {
        outPosition_ = r;
        break;
      }
    matchPrefix_ = text(P_OUTMATCHCOND);
    matchOutputs_ = !matchPrefix_.isEmpty();
    condsRead_ = false;
    int n = 0;
    if (matchOutputs_) {
      // The number of match columns depends on the number of conditions, so they are read this
      // early when OUTMATCHCOND is set. condsRead_ lets the next prepareRun use them without
      // reading again; with no match outputs prepareRun does the reading.
      if (!conds_.read(host_, kSource)) return 0;
      condsRead_ = true;
      n = conds_.count();
    }
    bool appended = outPosition_ < 0;
    StepOutputItems* out = buildOutputInfoFromFieldMap(host_, n + (appended ? 1 : 0), flags, nullptr);
    if (out == nullptr) {
      CLUSTER_REPORT(host_, kSource, 521);
      return 0;
    }
    int mapRows = map->getRowCount();
    // Column order: the field map's rows, the cluster column if it had to be appended, then the
    // match columns. With 4 map rows and a new name, outPosition_ is 4 and matchStart_ 5; if map
    // row 2 already has the name, they are 2 and 4.
    if (appended) outPosition_ = mapRows;
    StepOutputItem& cluster = out->items[outPosition_];
    // Sets type and sizes as well as the name, because a column taken over from the field map
    // still describes its input field, which may be a string.
    cluster.name = outName_, cluster.type = STEP_TYPE_INTEGER, cluster.maxBytes = 0, cluster.maxChars = 0;
    cluster.value.setNull(STEP_TYPE_INTEGER);
    matchStart_ = mapRows + (appended ? 1 : 0);
    for (int c = 0; c < n; c++) {
      StepOutputItem& m = out->items[matchStart_ + c];
      // Columns are numbered from 1 while conditions count from 0: with the prefix "M" the result
      // for condition 0 appears in "M1".
      m.name = VqbString().format("%s%d", matchPrefix_.c_str(), c + 1);
      m.type = STEP_TYPE_BOOLEAN, m.maxBytes = 0, m.maxChars = 0;
      m.value.setNull(STEP_TYPE_BOOLEAN);
    }
    return (flags & 2) ? 7 : 3;
  }

  // Opens what a run needs, in the order layout, options, files, engine. Failures before the first
  // file is created return directly; from the data file manager on they go through failRun, which
  // gives back what is already open.
  bool prepareRun() override {
    if (StepContext* context = host_->getContext())
      context->log(1, "Cluster Update: DEPRECATED node may be removed in a future release.");
    if (!condsRead_ && !conds_.read(host_, kSource)) return false;
    condsRead_ = false; /* a later run reads them again */
    StepParamValues* values = host_->getParamValues();
    StepOutputItems* inputs = host_->getInputItems(0, false);
    if (values == nullptr || inputs == nullptr) return false;
    if (!buildLayout(values, inputs)) return false;
    for (int i = 0; i < inputs->count; i++) {
      const StepOutputItem& in = inputs->items[i];
      // A character takes at least one byte, so a string field declared with 10 characters and 8
      // bytes contradicts itself. Its maxBytes would also set the size of the stored field, so the
      // run stops here.
      if (in.type == STEP_TYPE_STRING && in.maxBytes < in.maxChars) {
        logf(2, "Input field '%s' declares MaxChars=%d but MaxBytes=%d", in.name.c_str(), in.maxChars, in.maxBytes);
        stepReportText(host_, "Invalid max bytes/chars for input field '%s'", in.name.c_str());
        return false;
      }
    }
    // Clears what an earlier run may still hold. Without this the create calls below would
    // overwrite live pointers, and the old files would never be released.
    releaseRun();

    StepContext* context = host_->getContext();
    auto option = [context](const char* key) {
      VqbString v = context ? context->getOption(key, "") : VqbString("");
      return v.isNull() ? VqbString("") : v;
    };
    // The parameter is asked for without its default, so that null means "not set" and the option
    // CLUSTER/TEMP gets its turn, then BASE/TEMP. With none of them the run can't start.
    VqbDatavar tempParam = values->getValueAt(P_CLUSTER_TEMP, false);
    tempDir_ = tempParam.isNull() ? option("CLUSTER/TEMP") : stepValueText(tempParam);
    if (tempDir_.isEmpty()) tempDir_ = option("BASE/TEMP");
    if (tempDir_.isEmpty()) {
      CLUSTER_REPORT(host_, kSource, 423);
      return false;
    }
    int64_t log = 0;
    // Text that is no number turns logging off and doesn't fail the run.
    logSetting_ = VqbDatavar(option("CLUSTER/LOG").c_str()).asInt64(&log) ? (int)log : 0;
    VqbDatavar bytes = values->getValueAt(P_CLUSTER_BYTES, false);
    if (bytes.isNull()) {
      VqbString o = option("CLUSTER/BYTES");
      // Order of choice: the parameter as set, the option CLUSTER/BYTES, the declared default.
      // Asking for the default at once would hide the option. The option's text is copied into the
      // value, as o ends with this block.
      bytes = o.isEmpty() ? values->getValueAt(P_CLUSTER_BYTES, true) : VqbDatavar::owning(o.c_str());
    }
    if (!read_size(bytes, &budget_)) {
      CLUSTER_REPORT(host_, kSource, 522);
      return false;
    }
    if (budget_ == 0) budget_ = kDefaultBytes;

    blankIsNull_ = clusterLooseFlag(values->getValueAt(P_BLANKISNULL, true));
    sorted_ = clusterLooseFlag(values->getValueAt(P_SORTED, true));
    skip_ = clusterLooseFlag(values->getValueAt(P_SKIP, true));
    skipMulti_ = clusterLooseFlag(values->getValueAt(P_SKIPMULTIROWS, true));
    startClidMode_ = clusterStrictFlag(values->getValueAt(P_1ST_INROW_STARTCLID, true));
    maxClidMode_ = clusterStrictFlag(values->getValueAt(P_1ST_OUTROW_MAXCLID, true));
    // filteredRow tells the size of a cluster by comparing neighbours, which works only when rows
    // of one cluster stand together, so both filters need SORTED. They exclude each other because
    // together they would leave no row.
    if (skip_ && !sorted_) return CLUSTER_REPORT(host_, kSource, 525), false;
    if (skipMulti_ && !sorted_) return CLUSTER_REPORT(host_, kSource, 526), false;
    if (skip_ && skipMulti_) return CLUSTER_REPORT(host_, kSource, 527), false;
    compact_ = clusterLooseFlag(values->getValueAt(P_COMPACT, true)) ? 1 : 0;

    dontInput_ = -1;
    VqbString dont = text(P_DONTCLUSTFLD);
    // The index stays -1 without DONTCLUSTFLD, and loadPass tests for that before it looks at the
    // field.
    if (!dont.isEmpty() && (dontInput_ = findOutputItemByName(inputs, dont)) < 0) {
      CLUSTER_REPORT_FIELD(host_, kSource, 528, dont);
      return false;
    }

    // The sort files may live in another folder than the main file: SORTTEMP, then the option
    // BASE/SORTTEMP, then BASE/TEMP, and last the folder chosen above, which is known not to be
    // empty.
    VqbString sortDir;
    uint64_t sortBytes = 0;
    int sortThreads = 1;
    if (sorted_) {
      VqbDatavar st = values->getValueAt(P_SORTTEMP, false);
      sortDir = st.isNull() ? option("BASE/SORTTEMP") : stepValueText(st);
      if (sortDir.isEmpty()) sortDir = option("BASE/TEMP");
      if (sortDir.isEmpty()) sortDir = tempDir_;
      VqbDatavar sb = values->getValueAt(P_SORTBYTES, false);
      if (sb.isNull()) {
        VqbString o = option("BASE/SORTBYTES");
        if (!o.isEmpty()) sb = VqbDatavar::owning(o.c_str());
      }
      if (!sb.isNull() && !read_size(sb, &sortBytes)) return CLUSTER_REPORT(host_, kSource, 522), false;
      VqbDatavar th = values->getValueAt(P_SORTTHREADS, true);
      int64_t t = 1;
      if (!th.isNull() && !(th.type() == VQB_TYPE_INT ? (t = th.toInt64(), true) : th.asInt64(&t)))
        return CLUSTER_REPORT(host_, kSource, 541), false;
      // 0 and negative thread counts become 1; a text that is no number has already been refused
      // above.
      sortThreads = t < 1 ? 1 : (int)t;
    }
    uint64_t chunk = kDefaultChunk;
    VqbDatavar ch = values->getValueAt(P_CHUNKSIZE, true);
    if (!ch.isNull() && !read_size(ch, &chunk)) return CLUSTER_REPORT(host_, kSource, 542), false;

    /* The main data file. */
    VqbString error;
    manager_ = vqDatafileManagerCreate(tempDir_.c_str(), &error);
    if (manager_ == nullptr) {
      logf(2, "CLUSTER: Failed to initialize DataFile manager");
      stepReportText(host_, "Failed to initialize DataFile manager %s", error.c_str());
      return failRun();
    }
    manager_->setChunkSize((size_t)chunk);
    // The stored record follows stored_ position by position, so field f of the file is
    // stored_[f]. loadPass, clusterPass and fetch all rely on these equal indexes.
    if (!manager_->setFieldCount((int)stored_.size())) return definitionFailed();
    for (size_t f = 0; f < stored_.size(); f++)
      if (!manager_->defineField((int)f, stored_[f].type, stored_[f].maxBytes)) return definitionFailed();
    mainFile_ = manager_->create(0xC0000000u);
    if (mainFile_ == nullptr) {
      CLUSTER_REPORT(host_, kSource, 550);
      return failRun();
    }
    if (sorted_) {
      sortManager_ = vqDatafileManagerCreate(sortDir.c_str(), &error);
      if (sortManager_ == nullptr) {
        stepReportText(host_, "Failed to initialize DataFile manager for sort %s", error.c_str());
        return failRun();
      }
      sortManager_->setChunkSize((size_t)chunk);
      if (sortBytes != 0) sortManager_->setSortBytes(sortBytes);
      sortManager_->setThreads(sortThreads);
      // The second sort file has the final number as its sole key. A stable sort is what keeps
      // rows of the same cluster in input order; without it they could come out mixed.
      sortManager_->setStable(true);
      // Layout of the first sort file, which loadPass fills: field 0 the engine's number, field 1
      // the reference. clusterPass later gives the same manager a wider layout for the second
      // file.
      if (!sortManager_->setFieldCount(2) || !sortManager_->defineField(0, STEP_TYPE_INTEGER, 0) ||
          !sortManager_->defineField(1, STEP_TYPE_INTEGER, -1) ||
          (firstSort_ = sortManager_->create(0x40000000u)) == nullptr) {
        stepReportText(host_, "Failed to create DataFile %s", sortManager_->errorText());
        return failRun();
      }
    }
    if (matchOutputs_ && !condsFile_.create(tempDir_.c_str())) {
      logf(2, "CLUSTER: Failed to create temp file:");
      stepReportText(host_, "Failed to create temp file");
      return failRun();
    }
    condsPosition_ = 0;
    // Size of the key buffer. startEngine announces one byte less as the longest key, and
    // clusterUpdateKey gets the full size as its limit; a key that doesn't fit ends the run in
    // loadPass.
    keySize_ = 2 * conds_.maxConditionSize(inputs, kClusterUpdateParts) + 1;

    /* The state file. */
    stateDir_.clear(), stateName_.clear();
    VqbString prefix = text(P_STATEFILEPREFIX);
    if (!prefix.isEmpty()) {
      char dir[NP_FIO_PPARSE_SIZE], file[NP_FIO_PPARSE_SIZE];
      int rc = np_fio_pparse(prefix.c_str(), dir, file);
      if (rc != NP_FIO_OK) {
        logf(2, "Failed to parse state file, err: %d", rc);
        stepReportText(host_, "Failed to parse state file name");
        return failRun();
      }
      // A prefix without a folder part puts the state file into the temporary folder: "run1"
      // becomes folder tempDir_ and name "run1", while "/data/run1" keeps its own folder.
      stateDir_ = dir[0] ? dir : tempDir_.c_str();
      stateName_ = file;
    }
    // In other run modes the engine gets neither a state file name nor a log setting. This stands
    // before the next test, so the clash of a state file with 1ST_INROW_STARTCLID is reported in
    // run mode 1 only.
    if (host_->getRunMode() != 1) stateName_.clear(), logSetting_ = 0;
    if (!stateName_.empty() && startClidMode_) return CLUSTER_REPORT(host_, kSource, 552), failRun();

    if (!loadEngine()) return failRun();
    // With DELAYMEMALLOC the library is loaded now, so a missing one is still reported early, but
    // the engine is first started by loadPass when a row arrives. A run without rows then never
    // starts it.
    if (!clusterStrictFlag(values->getValueAt(P_DELAYMEMALLOC, true)) && !startEngine()) return failRun();

    outputs_ = host_->getOutputItems();
    if (outputs_ == nullptr) return failRun();
    // One slot per output column. filteredRow swaps the two buffers, so they must be of equal
    // size.
    ahead_.assign((size_t)outputs_->count, VqbDatavar());
    current_.assign((size_t)outputs_->count, VqbDatavar());
    rowsRead_ = rowsWritten_ = 0;
    status_ = "";
    loaded_ = false, writing_ = false;
    firstNoClid_ = -1, startClid_ = 0, maxClid_ = 0;
    return true;
  }

  // The first call does nearly all the work: it reads the parent to its end, lets the engine
  // number the rows and, with SORTED, sorts them. Later calls hand out one row at a time. Results
  // are 0 for a row, 1 for the end and 2 for a failure already reported; on 1 and 2 the run's
  // resources are released.
  int nextRow(unsigned) override {
    if (!loaded_) {
      if (mainFile_ == nullptr) {
        stepReportText(host_, "The cluster update step has no prepared run.");
        return 2;
      }
      int rc = loadPass();
      // A parent without rows ends the run here, so neither the extra row of 1ST_OUTROW_MAXCLID
      // nor a sort happens. A first row that only carried the start number isn't counted in
      // rowsRead_, so it alone also leads here.
      if (rc == 0 && rowsRead_ == 0) rc = 1;
      if (rc == 0 && maxClidMode_) {
        int32_t largest = 0;
        // Asked for after loadPass, when the engine has seen the whole input, and before the first
        // output row, as the answer has to be in it.
        int code = gc_.cue_get_max_clustid(engine_, &DTS_ClusterUpdate::engineProgress, this, &largest);
        if (code != 0) {
          logf(2, "CLUSTER: Failed to get max cluster ID %d", code);
          CLUSTER_REPORT(host_, kSource, code == GC_ERR_STOPPED ? 548 : 553);
          rc = 2;
        }
        maxClid_ = largest;
        maxPending_ = true;
      }
      if (rc == 0 && sorted_ && !clusterPass()) rc = 2;
      if (rc != 0) return finishWith(rc);
      status_ = "Writing rows out";
      host_->shouldContinue();
      writing_ = true;
      aheadValid_ = false, havePrev_ = false, started_ = false;
    }
    if (maxPending_) {
      maxPending_ = false;
      // The extra row holds null in all columns except the cluster number. With a largest number
      // of 41 and a start of 100 it says 141. It bypasses emit, so rowsWritten_ doesn't count it.
      for (int i = 0; i < outputs_->count; i++) outputs_->items[i].value.setNull(outputs_->items[i].type);
      outputs_->items[outPosition_].value.setInt((int64_t)maxClid_ + startClid_);
      return 0;
    }
    int rc = skip_ || skipMulti_ ? filteredRow() : plainRow();
    if (rc != 0) return finishWith(rc);
    return 0;
  }

  void finishRun() override {
    // The two counters survive releaseRun, so they can still be logged after nextRow has ended the
    // run. They differ when SKIP or SKIPMULTIROWS held rows back or the output stopped early.
    if (rowsRead_ == rowsWritten_) {
      stepLogf(host_, "%" PRIu64 " rows processed", rowsRead_);
    } else {
      stepLogf(host_, "%" PRIu64 " rows read in", rowsRead_);
      stepLogf(host_, "%" PRIu64 " rows read out", rowsWritten_);
    }
  }

  bool getStatus(int* percent, VqbString* text) override {
    StepParents* parents = host_->getParents();
    StepParent* parent = parents && parents->getCount() > 0 ? parents->getParent(0, nullptr, 0) : nullptr;
    if (parent == nullptr) return false;
    if (writing_) {
      // Reading is shown as the first half and writing as the second: 250 of 1000 rows written
      // give 50 + 50 * 250 / 1000 = 62. The test for 0 rows keeps the division valid.
      if (percent) *percent = (int)(50 + (rowsRead_ ? 50 * rowsWritten_ / rowsRead_ : 0));
      if (text) *text = "Writing rows out";
      return true;
    }
    unsigned long long estimate = 0;
    int p = 0;
    // With a usable estimate of the parent's rows, 300 of 1000 read give 15 percent. Without one
    // the parent's own percentage is passed on as it is.
    if (parent->estimateRowCount(&estimate) && estimate > 0) p = (int)(50 * rowsRead_ / estimate);
    else parent->getStatus(&p);
    if (percent) *percent = p;
    if (text) *text = status_.isEmpty() ? VqbString("Reading rows in") : status_;
    return true;
  }

  bool estimateRowCount(unsigned long long* rows) override {
    StepParents* parents = host_->getParents();
    StepParent* parent = parents && parents->getCount() > 0 ? parents->getParent(0, nullptr, 0) : nullptr;
    // An upper guess only: the parent's figure is handed through, without regard to rows that SKIP
    // or SKIPMULTIROWS will hold back.
    return parent != nullptr && parent->estimateRowCount(rows);
  }

  int reservedValue() override { return 0; }
  void reservedHook() override {}

  bool progress(double fraction) override {
    // Called by the sort with a fraction, so 0.25 shows as "25% sorting clusters". The result
    // passes on whether the host wants to go on; clusterPass reports a cancelled sort as 548.
    status_.format("%d%% sorting clusters", (int)(fraction * 100));
    return host_->shouldContinue();
  }
  void message(const char* text) override { host_->logMessage(text, 0); }

  /* The progress function of the engines. */
  static int engineProgress(int percent, const char* text, void* context) {
    // Shared by the engine and tallylib, which hand back the context pointer given with the call;
    // it must therefore be this object. A return of 1 asks them to stop, and the engine's calls
    // then come back with GC_ERR_STOPPED.
    DTS_ClusterUpdate* self = (DTS_ClusterUpdate*)context;
    clusterStatusText(percent, text, &self->status_);
    if (self->logSetting_ >= 2) self->logf(1, "CUE: %d%% %s", percent, text ? text : "");
    return self->host_->shouldContinue() ? 0 : 1;
  }

 private:
  /* The nine engine functions. */
  struct Engine {
// GROUPCORE_FUNCTIONS lists name and type of the functions. It is expanded here into null function
// pointers and again in loadEngine into the table of symbols to look up, so the members and the
// looked-up names can't drift apart.
#define CLUSTER_ENGINE_SLOT(name, type) type name = nullptr;
    GROUPCORE_FUNCTIONS(CLUSTER_ENGINE_SLOT)
#undef CLUSTER_ENGINE_SLOT
  };
  struct StoredField {
    int input; /* index among parent 0's items; -1 for the appended cluster field */
    int type;
    int maxBytes;
  };

  VqbString text(int index) {
    StepParamValues* values = host_->getParamValues();
    VqbString t = values ? VqbString(stepValueText(values->getValueAt(index, true))) : VqbString("");
    return t.isNull() ? VqbString("") : t;
  }
  static std::string outputName(StepParamList* map, int r) {
    std::string name = stepValueText(map->getValue(STEP_FIELD_MAP_OUTPUT, r, true));
    // A field map row without an output name takes the name of its input.
    return name.empty() ? stepValueText(map->getValue(STEP_FIELD_MAP_INPUT, r, true)) : name;
  }

  void logf(int level, const char* format, ...) __attribute__((format(printf, 3, 4))) {
    va_list args;
    va_start(args, format);
    vq_log_vwrite(logger_, level, kSource, __LINE__, format, args);
    va_end(args);
  }
  static void logLine(void* context, const char* line) {
    ((DTS_ClusterUpdate*)context)->logf(2, "%s", line);
  }

  /* The stored record, the output map and the watch table. */
  bool buildLayout(StepParamValues* values, StepOutputItems* inputs) {
    stored_.clear(), outputStored_.clear(), inclustOutputs_.clear(), watches_.clear();
    StepParamList* map = values->getListAt(0);
    int rows = map ? map->getRowCount() : 0;
    std::vector<std::string> names;
    for (int r = 0; r < rows; r++) names.push_back(stepValueText(map->getValue(STEP_FIELD_MAP_INPUT, r, true)));
    /* Distinct input names (letter case ignored), in the order of the last
    ** row holding each. */
    std::vector<std::string> distinct;
    // Runs from the last row up and inserts at the front. The names A, B, a give B, a: "a" is
    // taken first, B goes before it, and A is found to be there already.
    for (int r = rows - 1; r >= 0; r--) {
      bool seen = false;
      for (const std::string& d : distinct) seen = seen || VqbString(d).compare(VqbString(names[(size_t)r]), false) == 0;
      if (!seen) distinct.insert(distinct.begin(), names[(size_t)r]);
    }
    VqbString inclust = text(P_INCLUSTID);
    clusterStored_ = -1;
    for (const std::string& name : distinct) {
      int input = findOutputItemByName(inputs, VqbString(name));
      if (input < 0) return CLUSTER_REPORT_FIELD(host_, kSource, 546, VqbString(name)), false;
      if (!inclust.isEmpty() && name == inclust.str()) clusterStored_ = (int)stored_.size();
      // stored_ gets one entry per name in distinct and in the same order, up to this point, so an
      // index into one is valid for the other. The loop that fills outputStored_ uses that.
      stored_.push_back({input, inputs->items[input].type, inputs->items[input].maxBytes});
    }
    inclustInput_ = -1;
    if (!inclust.isEmpty()) {
      inclustInput_ = findOutputItemByName(inputs, inclust);
      if (inclustInput_ < 0) return CLUSTER_REPORT_FIELD(host_, kSource, 554, inclust), false;
      // The cluster number is stored in this field as an integer, in place of the value that came
      // in, so a field of another type can't serve.
      if (inputs->items[inclustInput_].type != STEP_TYPE_INTEGER) return CLUSTER_REPORT(host_, kSource, 555), false;
    }
    // INCLUSTID is absent or isn't among the mapped inputs: a field of its own goes to the end,
    // where it shifts no index. The input index -1 is never used to read, because loadPass fills
    // this field with the engine's number.
    if (clusterStored_ < 0) {
      clusterStored_ = (int)stored_.size();
      stored_.push_back({-1, STEP_TYPE_INTEGER, 0});
    }
    for (int r = 0; r < rows; r++) {
      int s = -1;
      for (size_t f = 0; f < distinct.size() && s < 0; f++)
        if (VqbString(distinct[f]).compare(VqbString(names[(size_t)r]), false) == 0) s = (int)f;
      // For A, B, a with stored names B, a this becomes 1, 0, 1: two output columns can share one
      // stored field.
      outputStored_.push_back(s);
      if (!inclust.isEmpty() && names[(size_t)r] == inclust.str()) inclustOutputs_.push_back(r);
    }
    StepParamList* watch = values->getListAt(P_WATCHFIELDS);
    for (int r = 0; watch && r < watch->getRowCount(); r++) {
      VqbString name = stepValueText(watch->getValue(0, r, true));
      int input = findOutputItemByName(inputs, name);
      if (input < 0) {
        stepReportText(host_, "Watch Field '%s' not found in parent", name.c_str());
        return false;
      }
      watches_.push_back({input, name, watch->getValue(1, r, true), 0});
    }
    return true;
  }

  bool definitionFailed() {
    logf(2, "CLUSTER: Failed to prepCreate DataFile manager");
    stepReportText(host_, "Failed to create DataFile %s", manager_->errorText());
    return failRun();
  }
  bool failRun() {
    // Always returns false, so that a failing step of prepareRun can clean up and return in one
    // statement.
    releaseRun();
    return false;
  }

  /* groupcore from the directory BASE/PLUGIN_PATH (the host's option,
  ** else the default configuration), else from the first of the plug-in's
  ** own folders (own_folders) that holds it, with its nine functions. */
  bool loadEngine() {
    StepContext* context = host_->getContext();
    VqbString option = context ? context->getOption("BASE/PLUGIN_PATH", "") : VqbString("");
    if (option.isNull() || option.isEmpty()) {
      char buffer[4096];
      if (vqb_cfg_get(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", buffer, sizeof buffer) == 0) option = buffer;
    }
    std::vector<std::string> folders;
    // When BASE/PLUGIN_PATH is set, that folder alone is searched: a library missing there is an
    // error, and the plug-in's own folders aren't tried.
    if (!option.isNull() && !option.isEmpty()) folders.push_back(option.c_str());
    else folders = own_folders();
    if (folders.empty()) folders.push_back("");
    char file[256], path[4096];
    if (np_dso_mkfname(GROUPCORE_LIBRARY_NAME, file, sizeof file) != 0) {
      stepReportText(host_, "Error loading GROUPCORE library: %s", GROUPCORE_LIBRARY_NAME);
      return false;
    }
    /* The first folder that holds the file; none: say where it was looked
    ** for, and how to name its folder. */
    VqbString dir;
    std::string looked;
    for (const std::string& folder : folders) {
      if (np_fio_pcat(folder.c_str(), file, path, sizeof path) != NP_FIO_OK) {
        stepReportText(host_, "Error loading GROUPCORE library: %s", file);
        return false;
      }
      vqos_file_info st;
      // The search stops at the first folder that has the file. path then still holds the full
      // name, which the checks and the load below use.
      if (vqos_stat(path, &st) == 0) {
        dir = folder.c_str();
        break;
      }
      looked += (looked.empty() ? "" : ", nor in ") + (folder.empty() ? std::string(".") : folder);
    }
    if (dir.isNull()) {
      stepReportText(host_,
                     "Error loading GROUPCORE library: %s is not in %s (the option BASE/PLUGIN_PATH names the "
                     "folder that holds it)",
                     file, looked.c_str());
      return false;
    }
    // Folder and file are both checked: whoever may write the folder can replace the file in it,
    // whatever the file's own mode says. The folder is checked first, so its reason is the one
    // reported when both fail.
    const char* reason = untrusted_reason(dir.isEmpty() ? "." : dir.c_str());
    const char* what = "folder";
    if (reason == nullptr) reason = untrusted_reason(path), what = "file";
    if (reason != nullptr) {
      stepReportText(host_, "Error loading GROUPCORE library: %s: the %s is not trusted (%s)", path, what, reason);
      return false;
    }
    if (np_dso_load(path, 0, &dso_) != 0) {
      char why[1024];
      np_dso_error(why, sizeof why);
      if (why[0]) stepReportText(host_, "%s", why);
      else stepReportText(host_, "Error loading GROUPCORE library: %s", path);
      // Keeps releaseRun from unloading a handle that was never obtained.
      dso_ = nullptr;
      return false;
    }
    struct {
      const char* name;
      void** slot;
    } table[] = {
#define CLUSTER_ENGINE_ENTRY(name, type) {#name, (void**)&gc_.name},
        GROUPCORE_FUNCTIONS(CLUSTER_ENGINE_ENTRY)
#undef CLUSTER_ENGINE_ENTRY
    };
    // One missing function makes the whole library unusable: it is unloaded, and gc_ is reset
    // because the pointers found so far lead into code that is no longer there.
    for (const auto& entry : table) {
      if (np_dso_getsym(dso_, entry.name, entry.slot) != 0) {
        char why[1024];
        np_dso_error(why, sizeof why);
        if (why[0]) stepReportText(host_, "%s", why);
        else stepReportText(host_, "Error loading GROUPCORE library: %s", path);
        np_dso_unload(dso_);
        dso_ = nullptr;
        gc_ = Engine();
        return false;
      }
    }
    return true;
  }

  bool startEngine() {
    // Called once per run, either from prepareRun or at the first row. The library must be loaded
    // by then, since the call goes through gc_. On failure engine_ is set to null, so releaseRun
    // doesn't shut down an engine that never started.
    int rc = gc_.cue_initialize(conds_.count(), (int)(keySize_ - 1), logSetting_, budget_, stateDir_.c_str(), compact_,
                            stateName_.c_str(), &engine_);
    if (rc != 0) {
      logf(2, "CUE: Failed to initialize, err: %d", rc);
      stepReportText(host_, "Cluster init error: %s", gc_.cue_get_error_string(rc));
      engine_ = nullptr;
      return false;
    }
    return true;
  }

  /* The load pass: 0, or 2 after a reported failure. */
  int loadPass() {
    keyBuffer_.assign(keySize_, 0);
    StepOutputItems* inputs = host_->getInputItems(0, true);
    std::vector<size_t> lengths((size_t)conds_.count());
    size_t largestBlock = 0;
    bool first = true;
    int rc;
    // Per row the order is fixed: the keys of the conditions go to the engine, then the call that
    // adds the row and settles its number, and after that the row is stored with that number. The
    // files get one record per row in the same order, which clusterPass needs to read them side by
    // side.
    while ((rc = host_->readRow(0)) == 0) {
      if (engine_ == nullptr && !startEngine()) return 2;
      for (Watch& w : watches_) {
        if (inputs->items[w.input].value.compare(w.value) != 0) continue;
        w.count++;
        logf(3, "Row: %" PRIu64 "; Field: '%s'; Value: '%s'; Count: %u", rowsRead_, w.name.c_str(),
             stepValueText(w.value).c_str(), w.count);
      }
      bool dont = false;
      if (dontInput_ >= 0) {
        const VqbDatavar& d = inputs->items[dontInput_].value;
        // A boolean is taken as it is, other types are converted; a value that can't be converted,
        // such as unsuitable text, leaves the row clustered as usual.
        dont = d.type() == VQB_TYPE_BOOL ? d.toInt64() != 0 : (d.asBool(&dont) && dont);
      }
      // With 1ST_INROW_STARTCLID the first row only brings the start number. Its keys are still
      // built, so one that is too long fails the run, but they don't reach the engine or the
      // conditions file.
      bool skipRow = first && startClidMode_;
      // Start of this row's block, remembered before anything is written. With SORTED and match
      // outputs it becomes the reference by which fetch finds the keys again.
      uint64_t blockStart = condsPosition_;
      size_t block = 0;
      for (int c = 0; c < conds_.count(); c++) {
        size_t length = 0, needed = 0;
        if (clusterUpdateKey(conds_.condition(c), inputs, blankIsNull_, dont, keyBuffer_.data(), keySize_, &length,
                             &needed) != 0) {
          clusterReportOverlong(host_, &DTS_ClusterUpdate::logLine, this, rowsRead_ + 1, c, needed, keySize_,
                                CLUSTER_OVERLONG_UPDATE);
          return 2;
        }
        if (skipRow) continue;
        // Empty keys are pushed too, with length 0 and no data, so the engine receives one item
        // per condition for the row.
        int code = gc_.cue_push_item(engine_, (int)length, length ? keyBuffer_.data() : nullptr);
        if (code != 0) {
          logf(2, "CUE: Failed to add condition, err: %d", code);
          stepReportText(host_, "Cluster add condition error: %s", gc_.cue_get_error_string(code));
          return 2;
        }
        if (matchOutputs_) {
          unsigned char head[4];
          put_u32(head, (uint32_t)length);
          if (!condsFile_.write(head, 4) || !condsFile_.write(keyBuffer_.data(), length)) return shortWrite();
          // The block size is counted along to give the next row's position. Two keys of 5 and 0
          // bytes take 4 + 5 + 4 + 0 = 13 bytes, and the record number with SORTED makes it 21.
          block += 4 + length;
        }
      }
      /* The row's cluster number. */
      const VqbDatavar* in = inclustInput_ >= 0 ? &inputs->items[inclustInput_].value : nullptr;
      int32_t number = 0;
      int code;
      if (in != nullptr && !in->isNull()) {
        int64_t n = 0;
        if (!(in->type() == VQB_TYPE_INT ? (n = in->toInt64(), true) : in->asInt64(&n))) {
          logf(2, "failed to convert input cluster ID to int");
          stepReportText(host_, "Failed to convert the input cluster number to an integer");
          return 2;
        }
        if (startClidMode_) {
          if (n < 0) return CLUSTER_REPORT(host_, kSource, 557), 2;
          if (first) {
            startClid_ = (int32_t)n;
            first = false;
            // Leaves before the row is stored or counted, so the start row never appears in the
            // output and the next row becomes record 0.
            continue;
          }
          // The engine works with numbers counted from the start number: with a start of 100, an
          // incoming 105 is passed on as 5, and fetch adds the 100 again. An incoming 98 gives -2
          // and is refused by the range test below.
          n -= startClid_;
        }
        if (n < 0 || n > INT32_MAX) return CLUSTER_REPORT(host_, kSource, 557), 2;
        number = (int32_t)n;
        // The row has a number, so the engine is told it. In the other branch the engine picks one
        // and returns it through number; from there on both kinds of row are stored alike.
        code = gc_.cue_push_clustered_element(engine_, number, &DTS_ClusterUpdate::engineProgress, this);
      } else {
        // The first row must carry the start number, so a null in INCLUSTID, or no INCLUSTID at
        // all, is an error in this mode.
        if (first && startClidMode_) return CLUSTER_REPORT(host_, kSource, 556), 2;
        if (firstNoClid_ < 0) firstNoClid_ = (int64_t)rowsRead_;
        code = gc_.cue_push_notclustered_element(engine_, &DTS_ClusterUpdate::engineProgress, this, &number);
      }
      first = false;
      if (code == GC_ERR_STOPPED) return CLUSTER_REPORT(host_, kSource, 548), 2;
      if (code != 0) {
        logf(2, "CLUSTER: Failed to push element %d", code);
        stepReportText(host_, "Failed to add row to cluster engine");
        return 2;
      }
      /* The stored record. */
      for (size_t f = 0; f < stored_.size(); f++) {
        VqbDatavar* slot = mainFile_->fieldValue((int)f);
        if (slot == nullptr) continue;
        // The engine's number replaces what came in, with the start already subtracted. So the
        // stored field isn't the input value, and fetch has to restore that for the columns that
        // show INCLUSTID.
        if ((int)f == clusterStored_) slot->setInt(number);
        else *slot = inputs->items[stored_[f].input].value;
      }
      if (mainFile_->append(nullptr) != VQ_DATAFILE_OK) {
        logf(2, "CLUSTER: Failed to write to DataFile");
        stepReportText(host_, "Failed to write to file, check available disk space. %s", mainFile_->errorText());
        return 2;
      }
      uint64_t record = rowsRead_;
      if (sorted_) {
        firstSort_->fieldValue(0)->setInt(number);
        // With match outputs the reference is a byte position in the conditions file, otherwise
        // the record's number. fetch uses it only in the first case.
        firstSort_->fieldValue(1)->setInt(matchOutputs_ ? (int64_t)blockStart : (int64_t)record);
        if (firstSort_->append(nullptr) != VQ_DATAFILE_OK) {
          logf(2, "CLUSTER: Failed to write to DataFile");
          stepReportText(host_, "Failed to write to file, check available disk space. %s", firstSort_->errorText());
          return 2;
        }
        if (matchOutputs_) {
          unsigned char word[8];
          put_u64(word, record);
          if (!condsFile_.write(word, 8)) return shortWrite();
          block += 8;
        }
      }
      if (matchOutputs_) {
        condsPosition_ += block;
        // loadCounts sizes its read buffer by the largest block. As a block includes the length
        // words, any single key is sure to fit.
        if (block > largestBlock) largestBlock = block;
      }
      rowsRead_++;
      status_ = "";
    }
    // The parent failed. The normal end of its rows is 1, which goes on below.
    if (rc == 2) return 2;
    // The engine may be missing here when DELAYMEMALLOC was set and no row came.
    if (engine_ != nullptr) {
      int code = gc_.cue_get_clust_maps_array(engine_, &DTS_ClusterUpdate::engineProgress, this, &mapArray_, &mapCount_);
      // No array isn't an error: finalNumber then asks the engine for one number at a time.
      if (code == GC_ERR_NO_ARRAY) mapArray_ = nullptr, mapCount_ = 0;
      else if (code != 0) {
        logf(2, "CLUSTER: Failed to get clust maps array %d", code);
        CLUSTER_REPORT(host_, kSource, code == GC_ERR_STOPPED ? 548 : 549);
        return 2;
      }
      if (logSetting_ >= 1) logf(1, "CUE: %" PRIu64 " rows clustered", rowsRead_);
    }
    if (matchOutputs_ && largestBlock > 0 && !loadCounts(largestBlock)) return 2;
    loaded_ = true;
    return 0;
  }

  int shortWrite() {
    stepReportText(host_, "Failed to write to file, check available disk space.");
    return 2;
  }

  /* The keys of the conditions file into tallylib. */
  bool loadCounts(size_t largestBlock) {
    block_.assign(largestBlock, 0);
    uint64_t mapBytes = 4 * (uint64_t)mapCount_;
    // What the map array and the block buffer take is deducted from the budget. With 67108864
    // bytes, 1000000 map entries and a block of 64 bytes, 67108864 - 4000000 - 64 = 63108800
    // remain. The comparison guards the unsigned subtraction, which would wrap to a huge number.
    uint64_t budget = budget_ > mapBytes + largestBlock ? budget_ - mapBytes - largestBlock : 0;
    StepContext* context = host_->getContext();
    VqbString temp = context ? context->getOption("BASE/TEMP", "") : VqbString("");
    int rc = tally_initialize2(conds_.count(), budget, temp.isNull() ? "" : temp.c_str(),
                               &DTS_ClusterUpdate::engineProgress, this, logSetting_, kTallyBlock, &tally_);
    if (rc != 0) {
      logf(2, "TALLY: Failed to initialize, err: %d", rc);
      stepReportText(host_, "Conditions match init error: %s", tally_get_error_string(rc));
      tally_ = nullptr;
      return false;
    }
    // The seek also writes out what is still buffered, so the last rows are in the file before it
    // is read.
    if (!condsFile_.seek(0)) return seekFailed("load_parent_row: failed to seek_cur in mconds file:");
    for (uint64_t b = 0; b < rowsRead_; b++) {
      if (b % kStatusInterval == 0 && b > 0) {
        status_.format("%d%% loading conditions", (int)(b * 100 / rowsRead_));
        host_->shouldContinue();
      }
      for (int c = 0; c < conds_.count(); c++) {
        unsigned char head[4];
        if (!condsFile_.read(head, 4, true)) return seekFailed("load_parent_row: failed to seek_cur in mconds file:");
        uint32_t length = get_u32(head);
        // A length beyond the buffer can only mean that the file isn't what loadPass wrote, so it
        // is refused before the read could run past block_.
        if (length > block_.size() || (length && !condsFile_.read(block_.data(), length, true)))
          return seekFailed("load_parent_row: failed to seek_cur in mconds file:");
        // Empty keys aren't counted, so rows without a key don't count as sharing one. fetch
        // agrees with this and gives false for length 0 without asking.
        if (length == 0) continue;
        rc = tally_push_item(tally_, c, (int)length, block_.data());
        if (rc != 0) {
          logf(2, "TALLY: Failed to push item, err: %d", rc);
          stepReportText(host_, "Conditions matching error: %s", tally_get_error_string(rc));
          return false;
        }
      }
      unsigned char word[8];
      // The record number isn't used here, but its 8 bytes must be read to arrive at the next
      // row's block.
      if (sorted_ && !condsFile_.read(word, 8, true))
        return seekFailed("load_parent_row: failed to seek_cur in mconds file:");
    }
    rc = tally_complete_counts2(tally_, 0, 0);
    if (rc != 0) {
      logf(2, "TALLY: Failed to complete count, err: %d", rc);
      stepReportText(host_, "Conditions matching error: %s", tally_get_error_string(rc));
      return false;
    }
    // Back to the first block for fetch, which reads straight through the file when the output
    // isn't sorted.
    if (!condsFile_.seek(0)) return seekFailed("load_parent_row: failed to seek_cur in mconds file:");
    return true;
  }

  bool seekFailed(const char* line) {
    logf(2, "%s %d", line, errno);
    stepReportText(host_, "Failed to read from data file.");
    return false;
  }

  /* The final number of an engine number. */
  bool finalNumber(int32_t n, int32_t* out) {
    // In the map -1 means that the number stays. With the entries -1, 0, -1 the engine's 1 becomes
    // 0, so the rows of 0 and 1 share a cluster, while 2 remains 2. Numbers outside the array are
    // asked of the engine.
    if (mapArray_ != nullptr && n >= 0 && n < mapCount_) {
      *out = mapArray_[n] == -1 ? n : mapArray_[n];
      return true;
    }
    int code = gc_.cue_get_new_clust_idx(engine_, &DTS_ClusterUpdate::engineProgress, this, n, out);
    if (code != 0) {
      logf(2, "CLUSTER: Failed to get new cluster number %d", code);
      if (code == GC_ERR_STOPPED) CLUSTER_REPORT(host_, kSource, 548);
      else stepReportText(host_, "Failed to get cluster number.");
      return false;
    }
    return true;
  }

  /* The cluster pass: final numbers, with each stored record, into the
  ** second sort file, sorted by number. */
  bool clusterPass() {
    uint64_t memory = tally_ ? 0 : 4 * (uint64_t)mapCount_;
    if (tally_) tally_get_mem_size(tally_, 0, &memory);
    uint64_t budget = budget_ > memory ? budget_ - memory : 0;
    // The sort gets what the counts or, without them, the map array leave of the budget, but at
    // least 64 MiB. A budget of 268435456 with 1000000 map entries leaves 264435456; one of
    // 67108864 would fall below the floor and is raised to it again.
    if (budget < kDefaultBytes) budget = kDefaultBytes;
    sortManager_->setSortBytes(budget);
    int fields = 2 + (int)stored_.size();
    if (!sortManager_->setFieldCount(fields) || !sortManager_->defineField(0, STEP_TYPE_INTEGER, 0) ||
        !sortManager_->defineField(1, STEP_TYPE_INTEGER, -1))
      return writeFailed(sortManager_->errorText());
    // The stored record follows the two leading fields, so its field f is number 2 + f here. fetch
    // adds the same 2 as its base.
    for (size_t f = 0; f < stored_.size(); f++)
      if (!sortManager_->defineField(2 + (int)f, stored_[f].type, stored_[f].maxBytes))
        return writeFailed(sortManager_->errorText());
    secondSort_ = sortManager_->create(0x50000000u);
    if (secondSort_ == nullptr) return writeFailed(sortManager_->errorText());
    secondSort_->setProgressCallback(this);
    secondSort_->setInfoCallback(this);
    secondSort_->setSortKeyCount(1);
    secondSort_->setSortKey(0, 0, true, nullptr);
    status_.format("%d%% retrieving cluster numbers", 0);
    host_->shouldContinue();
    VqDatafile* numbers = sortManager_->openReader(firstSort_);
    VqDatafile* records = manager_->openReader(mainFile_);
    bool ok = numbers != nullptr && records != nullptr;
    if (!ok) {
      logf(2, "CLUSTER: Failed to seek to 0 in DataFile");
      stepReportText(host_, "Failed to rewind data file.");
    }
    for (uint64_t r = 0; ok && r < rowsRead_; r++) {
      if (r > 0 && r % kStatusInterval == 0) status_.format("%d%% retrieving cluster numbers", (int)(r * 100 / rowsRead_));
      // Both readers move in step: record r of the first sort file and record r of the main file
      // come from the same input row. Either one failing or ending early ends the pass.
      if ((r == 0 ? numbers->read(0) : numbers->next(nullptr)) != VQ_DATAFILE_OK ||
          (r == 0 ? records->read(0) : records->next(nullptr)) != VQ_DATAFILE_OK) {
        logf(2, "CLUSTER: Failed to get_next in DataFile");
        stepReportText(host_, "Failed to read from data file.");
        ok = false;
        break;
      }
      int32_t final = 0;
      if (!finalNumber((int32_t)numbers->fieldValue(0)->toInt64(), &final)) {
        ok = false;
        break;
      }
      secondSort_->fieldValue(0)->setInt(final);
      *secondSort_->fieldValue(1) = *numbers->fieldValue(1);
      for (size_t f = 0; f < stored_.size(); f++) *secondSort_->fieldValue(2 + (int)f) = *records->fieldValue((int)f);
      if (secondSort_->append(nullptr) != VQ_DATAFILE_OK) {
        ok = writeFailed(secondSort_->errorText());
        break;
      }
    }
    if (numbers) numbers->release();
    if (records) records->release();
    if (!ok) return false;
    // Its contents are now in the second file, so it is given up before the sort begins instead of
    // at the end of the run.
    firstSort_->release();
    firstSort_ = nullptr;
    status_.format("%d%% sorting clusters", 0);
    host_->shouldContinue();
    int rc = secondSort_->sort();
    if (rc == VQ_DATAFILE_CANCELLED) return CLUSTER_REPORT(host_, kSource, 548), false;
    if (rc != VQ_DATAFILE_OK) return writeFailed(secondSort_->errorText());
    if (logSetting_ >= 1) logf(1, "CUE: %" PRIu64 " rows sorted by cluster", rowsRead_);
    return true;
  }

  bool writeFailed(const char* why) {
    logf(2, "CLUSTER: Failed to write to DataFile");
    stepReportText(host_, "Failed to write data to file, check available disk space. %s", why ? why : "");
    return false;
  }

  /* The next cluster row into target with its number (final + start): 0,
  ** 1 at the end, 2 after a reported failure. */
  int fetch(std::vector<VqbDatavar>& target, int64_t* number) {
    VqDatafile* source = nullptr;
    if (reader_ == nullptr) {
      reader_ = sorted_ ? sortManager_->openReader(secondSort_) : manager_->openReader(mainFile_);
      if (reader_ == nullptr) {
        logf(2, "CLUSTER: Failed to seek to 0 in DataFile");
        stepReportText(host_, "Failed to rewind data file.");
        return 2;
      }
    }
    source = reader_;
    // The first record is fetched by number, later ones by stepping on.
    int rc = started_ ? source->next(nullptr) : source->read(0);
    started_ = true;
    if (rc == VQ_DATAFILE_END) return 1;
    if (rc != VQ_DATAFILE_OK) {
      logf(2, "CLUSTER: Failed to get_next in DataFile");
      stepReportText(host_, "Failed to read from data file. %s", source->errorText());
      return 2;
    }
    int base = sorted_ ? 2 : 0;
    int32_t engineNumber = (int32_t)source->fieldValue(base + clusterStored_)->toInt64();
    int32_t final = 0;
    // Sorted rows already carry their final number; unsorted ones get it now, which is why the
    // engine stays open while rows are written.
    if (sorted_) final = (int32_t)source->fieldValue(0)->toInt64();
    else if (!finalNumber(engineNumber, &final)) return 2;
    if (matchOutputs_) {
      // Sorted rows come in another order than their blocks, so each one needs a seek. Reading
      // ahead would be thrown away at the next seek, hence the reads below are buffered only when
      // the output is unsorted.
      if (sorted_ && !condsFile_.seek((uint64_t)source->fieldValue(1)->toInt64())) {
        logf(2, "get_next_clust_row: failed to seek_set in mconds file: %d", errno);
        stepReportText(host_, "Failed to read from data file.");
        return 2;
      }
      for (int c = 0; c < conds_.count(); c++) {
        unsigned char head[4];
        bool ok = condsFile_.read(head, 4, !sorted_);
        uint32_t length = ok ? get_u32(head) : 0;
        ok = ok && length <= block_.size() && (length == 0 || condsFile_.read(block_.data(), length, !sorted_));
        if (!ok) {
          logf(2, "get_next_clust_row: failed to seek_cur in mconds file: %d", errno);
          stepReportText(host_, "Failed to read from data file.");
          return 2;
        }
        uint64_t count = 0;
        if (length > 0) {
          int code = tally_get_item_count(tally_, c, (int)length, block_.data(), &count);
          if (code != 0) {
            logf(2, "TALLY: Failed to get item count, err: %d", code);
            stepReportText(host_, "Conditions matching error: %s", tally_get_error_string(code));
            return 2;
          }
        }
        // The counts include the row itself, so a key is shared from 2 on.
        target[(size_t)(matchStart_ + c)].setBool(length > 0 && count > 1);
      }
      unsigned char word[8];
      // Nothing uses the value: the next row seeks anyway.
      if (sorted_ && !condsFile_.read(word, 8, false)) {
        stepReportText(host_, "Failed to read from data file.");
        return 2;
      }
    }
    // The stored values are copied first and some are replaced afterwards: the columns of
    // INCLUSTID would otherwise show the engine's number, and a mapped column that serves as
    // OUTCLUSTID would show its input. The order of these three steps matters.
    for (size_t o = 0; o < outputStored_.size(); o++)
      if (outputStored_[o] >= 0) target[o] = *source->fieldValue(base + outputStored_[o]);
    bool nullIn = firstNoClid_ >= 0 && (uint64_t)firstNoClid_ <= rowsWritten_;
    for (int o : inclustOutputs_) {
      if (nullIn) target[(size_t)o].setNull(STEP_TYPE_INTEGER);
      else target[(size_t)o].setInt((int64_t)engineNumber + startClid_);
    }
    *number = (int64_t)final + startClid_;
    target[(size_t)outPosition_].setInt(*number);
    return 0;
  }

  void emit(const std::vector<VqbDatavar>& row) {
    // Output items are handed to the host by value here, after which the row buffers may be filled
    // again.
    for (int i = 0; i < outputs_->count; i++) outputs_->items[i].value = row[(size_t)i];
    rowsWritten_++;
  }

  int plainRow() {
    int64_t number = 0;
    int rc = fetch(current_, &number);
    if (rc == 0) emit(current_);
    return rc;
  }

  /* SKIP (rows of clusters with several rows) and SKIPMULTIROWS (rows of
  ** clusters with one row) over the sorted rows, with one row read ahead. */
  int filteredRow() {
    // Loads the first row ahead. fetch may already report the end here, which leaves aheadValid_
    // false, and the loop then returns 1.
    if (!aheadStarted_) {
      aheadStarted_ = true;
      int rc = fetch(ahead_, &aheadNumber_);
      if (rc == 2) return 2;
      aheadValid_ = rc == 0;
    }
    for (;;) {
      if (!aheadValid_) return 1;
      // The waiting row becomes the current one and its old buffer is filled with the next. Its
      // number must be saved first, as fetch overwrites aheadNumber_.
      current_.swap(ahead_);
      int64_t number = aheadNumber_;
      int rc = fetch(ahead_, &aheadNumber_);
      if (rc == 2) return 2;
      aheadValid_ = rc == 0;
      bool sameAsNext = aheadValid_ && aheadNumber_ == number;
      bool sameAsPrev = havePrev_ && prevNumber_ == number;
      havePrev_ = true, prevNumber_ = number;
      // A row has company if the row before or after it has the same number. For 3, 3, 5, 7, 7 the
      // second 3 is recognised by the one before it and the first 7 by the one after it; SKIP
      // writes 3, 3, 7, 7 and SKIPMULTIROWS writes 5.
      bool several = sameAsNext || sameAsPrev;
      if (skip_ ? several : !several) {
        emit(current_);
        return 0;
      }
    }
  }

  /* Ends the run after the last row or a failure: releases what it holds. */
  int finishWith(int rc) {
    releaseRun();
    return rc;
  }

  /* Frees the files, the managers, the engine and the counts. */
  void releaseRun() {
    // The order counts: the reader goes before the files it reads, and the files before their
    // managers. Pointers are reset afterwards, so a second call does nothing, which happens when a
    // run has ended and release follows.
    if (reader_) reader_->release();
    if (firstSort_) firstSort_->release();
    if (secondSort_) secondSort_->release();
    if (sortManager_) sortManager_->release();
    if (mainFile_) mainFile_->release();
    if (manager_) manager_->release();
    reader_ = firstSort_ = secondSort_ = mainFile_ = nullptr;
    sortManager_ = manager_ = nullptr;
    condsFile_.close();
    // Must come before the library is unloaded, because the shutdown function lives in it. The map
    // array is used only as long as the engine is there, so its pointer is dropped with it.
    if (engine_ != nullptr) gc_.cue_shutdown(engine_);
    engine_ = nullptr;
    mapArray_ = nullptr, mapCount_ = 0;
    if (dso_ != nullptr) np_dso_unload(dso_);
    dso_ = nullptr;
    gc_ = Engine();
    if (tally_ != nullptr) tally_shutdown(tally_);
    tally_ = nullptr;
    keyBuffer_.clear(), block_.clear();
    aheadStarted_ = aheadValid_ = havePrev_ = started_ = false;
    writing_ = false;
  }

  PlugStep* host_ = nullptr;
  vq_logger* logger_ = nullptr;
  ClusterConditions conds_;
  // True between a buildOutputs that read the conditions and the prepareRun that uses them.
  bool condsRead_ = false;
  VqbString outName_, matchPrefix_, tempDir_;
  bool matchOutputs_ = false;
  // Column numbers in the output row: the cluster number, and the first match column.
  int outPosition_ = -1, matchStart_ = 0;
  std::vector<StoredField> stored_;
  // outputStored_ gives the stored field for each field map row; inclustOutputs_ lists the field
  // map rows whose input is INCLUSTID.
  std::vector<int> outputStored_, inclustOutputs_;
  // Where the cluster number lies in the stored record, then the parent's item indexes of
  // INCLUSTID and DONTCLUSTFLD, which are -1 when the parameter isn't set.
  int clusterStored_ = -1, inclustInput_ = -1, dontInput_ = -1;
  std::vector<Watch> watches_;
  bool blankIsNull_ = true, sorted_ = false, skip_ = false, skipMulti_ = false;
  bool startClidMode_ = false, maxClidMode_ = false;
  int compact_ = 0, logSetting_ = 0;
  uint64_t budget_ = kDefaultBytes;
  std::string stateDir_, stateName_;
  size_t keySize_ = 1;
  std::vector<unsigned char> keyBuffer_, block_;

  VqDatafileManager *manager_ = nullptr, *sortManager_ = nullptr;
  VqDatafile *mainFile_ = nullptr, *firstSort_ = nullptr, *secondSort_ = nullptr, *reader_ = nullptr;
  CondsFile condsFile_;
  // Position in the conditions file where the next row's block begins, counted by loadPass, since
  // the file's writes are buffered.
  uint64_t condsPosition_ = 0;

  np_dso* dso_ = nullptr;
  Engine gc_ = Engine();
  cue_engine* engine_ = nullptr;
  // Obtained from the engine and never freed here. Null when the engine offers no array.
  const int32_t* mapArray_ = nullptr;
  int32_t mapCount_ = 0;
  tally_handle* tally_ = nullptr;

  StepOutputItems* outputs_ = nullptr;
  std::vector<VqbDatavar> ahead_, current_;
  // The final numbers, start included, of the row read ahead and of the last row looked at. The
  // second is meaningful only while havePrev_ is set, and it is updated for rows that aren't
  // written too.
  int64_t aheadNumber_ = 0, prevNumber_ = 0;
  bool aheadStarted_ = false, aheadValid_ = false, havePrev_ = false, started_ = false;
  uint64_t rowsRead_ = 0, rowsWritten_ = 0;
  int64_t firstNoClid_ = -1;
  // The start number is added to numbers on their way out and subtracted on their way in. It stays
  // 0 without 1ST_INROW_STARTCLID, so the sums need no special case.
  int32_t startClid_ = 0, maxClid_ = 0;
  bool loaded_ = false, writing_ = false, maxPending_ = false;
  VqbString status_;
};

}  // namespace

// Returns null when memory runs out instead of throwing. The caller gives the object back with
// release(), which deletes it.
StepPluginStep* dts_clusterupdate_create() { return new (std::nothrow) DTS_ClusterUpdate(); }
