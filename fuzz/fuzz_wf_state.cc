// Fuzzes the reading of a workflow state file: a state made once by create
// and filled with records is copied for each input, altered by statements
// drawn from the input (rows deleted, columns set to fuzzed integers, texts
// or NULL, the file cut short), then opened and read by every reading
// operation. Any answer is a code with a text; nothing may crash or leak.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sqlitewrap.h"
#include "wf_state.h"

namespace {

namespace fs = std::filesystem;

std::string g_dir;       /* the work folder of this process */
std::string g_template;  /* the state file made at start-up */

// Operations pick a table and column by remainder, so no column list may be empty, and reordering
// entries changes what a saved input does. ID is left out because the statements use it to find
// the row.
const struct {
  const char* table;
  std::vector<const char*> columns;
} k_tables[] = {
    {"wfs_priv", {"TIME", "TYPE", "KEY", "VAL"}},
    {"wfs_keyval", {"TIME", "JLID", "NID", "NINST", "KEY", "VAL", "VTYPE", "UTYPE", "METRIC"}},
    {"wfs_event", {"TIME", "JLID", "NID", "NINST", "NAME", "DATA", "EVID", "NTYPE"}},
    {"wfs_exeptr", {"TIME", "JLID", "NID", "NINST", "PNID", "PNINST", "STATE", "MTYPE", "CLDMTYPE"}},
    {"wfs_jobvars", {"TIME", "JLID", "JID", "KEY", "VAL", "VTYPE"}},
    {"wfs_jobfile", {"JID", "JOB"}},
};

/* Reads bytes of the input in order; zeros once it is spent. */
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  // Takes eight bytes, highest first. If only the byte 01 is left, the zeros that follow make it
  // 0x0100000000000000.
  int64_t number() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | byte();
    return (int64_t)v;
  }
  std::string text() {
    // A length byte of 33 gives one character. Length 0 gives an empty text, which the caller
    // binds as NULL.
    size_t n = byte() % 32;
    std::string s;
    while (n-- > 0 && more()) s += (char)byte();
    return s;
  }
};

void make_template() {
  char templ[] = "/tmp/vqfuzzwfs-XXXXXX";
  if (mkdtemp(templ) == nullptr) abort();
  g_dir = templ;
  WorkFlowState s;
  VqbString err;
  if (s.create(g_dir.c_str(), "Fuzz", "J1", "fuzz", 0, "Main", true, &err) != 0) abort();
  s.setJobVar("[ROOT]", "J1", WFS_JOB_KEY, "<job/>", 0);
  s.setJobVar("[ROOT]", "J1", "v", "x", 0);
  s.setJobVar("[ROOT]", "J1", "t", "vqwt:WT_0", 1);
  // Instances 1 and 2 each get k as "a", a stamp, k as "b" and a second stamp, so the checkpoint
  // reads have values on both sides of a stamp.
  for (int n = 1; n <= 2; ++n) {
    s.putKey("[ROOT]", "N1", n, "__START_TIME", "t", 0, 3, 0);
    s.putKey("[ROOT]", "N1", n, "k", "a", 0, 0, 0);
    s.putCheckpointStamp("[ROOT]", "N1", n, 0);
    s.putKey("[ROOT]", "N1", n, "k", "b", 0, 0, 0);
    s.putCheckpointStamp("[ROOT]", "N1", n, 1);
  }
  s.addExecPtr("[ROOT]", "N1", 1, "P", 0, 1, 2, 3);
  s.addEvent("[ROOT]", "N1", 1, "Task", "done", "d", 7);
  g_template = s.getPath().c_str();
  // Registered after g_dir was constructed, so it runs before g_dir is destroyed.
  atexit([] {
    std::error_code ec;
    fs::remove_all(g_dir, ec);
  });
}

}  // namespace

// libFuzzer calls this once before the first input, so the template exists when the first copy is
// made.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  make_template();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string work = g_dir + "/work.wfs";
  std::error_code ec;
  // SQLite's side files go too: a log or journal left by the previous input could be applied to
  // the new copy.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(work + suffix, ec);
  fs::copy_file(g_template, work, ec);
  if (ec) abort();
  Input in{data, size};
  int64_t cut = -1;
  VqbString err;
  SqlwDatabase* db = openSqliteDatabase(work.c_str(), &err);
  if (db == nullptr) abort();
  // The copy is disposable, so waiting for the disk is unnecessary; one transaction also spares a
  // commit per statement.
  db->execute("PRAGMA synchronous=OFF");
  db->execute("BEGIN");
  for (int ops = 0; in.more() && ops < 16; ++ops) {
    uint8_t op = in.byte();
    // The low two bits of op choose the action, the upper six the table. Op 5 is action 1, an
    // integer update, on entry 1, wfs_keyval.
    const auto& t = k_tables[(op >> 2) % (sizeof k_tables / sizeof k_tables[0])];
    int64_t row = in.byte() % 16;
    std::string sql;
    switch (op & 3) {
      case 0:
        sql = "DELETE FROM \"" + std::string(t.table) + "\" WHERE ID = ?";
        break;
      case 3:
        // The first cut wins, giving a length of 0 to 65535. Later ones read no further bytes,
        // though they count towards the 16 operations.
        if (cut < 0) cut = in.number() & 0xffff;
        continue;
      default:
        sql = "UPDATE \"" + std::string(t.table) + "\" SET " + t.columns[in.byte() % t.columns.size()] +
              " = ? WHERE ID = ?";
        break;
    }
    SqlwStatement* s = db->prepare(sql.c_str());
    if (s == nullptr) continue;
    // Parameters count from 0: a DELETE binds its row at 0, an UPDATE its value at 0 and its row
    // at 1.
    int next = 0;
    if ((op & 3) == 1) s->bindInt64(next++, in.number());
    if ((op & 3) == 2) {
      std::string v = in.text();
      if (v.empty())
        s->bindNull(next++);
      else
        s->bindText(next++, v.c_str());
    }
    s->bindInt64(next, row);
    s->execute();
    s->release();
  }
  db->execute("COMMIT");
  db->close();
  // Cutting waits until the database is closed, so no later write of the connection can restore
  // the length. A cut beyond the end is ignored, so the file never grows.
  if (cut >= 0 && (uintmax_t)cut < fs::file_size(work, ec)) fs::resize_file(work, (uintmax_t)cut, ec);

  WorkFlowState st;
  // The top bit of the first byte, which also helps choose the first operation's table, decides
  // whether open is given a job id to expect.
  const char* expected = size > 0 && (data[0] & 0x80) ? "J1" : nullptr;
  if (st.open(work.c_str(), expected, &err) == 0) {
    VqbString value;
    int type = 0, cp = 0, count = 0, flag = 0, instance = 0;
    int64_t id = 0;
    // Instances 1 and 2 are in the template; 0 and 3 ask for ones it never had.
    for (int n = 0; n <= 3; ++n) {
      st.findKey("[ROOT]", "N1", n, "k", 0, &value, &type, &cp, &id);
      st.getLastStamp("[ROOT]", "N1", n, &count, &id, &flag);
      st.findStampId("[ROOT]", "N1", n, 1, &id);
      std::vector<WorkFlowStateKeyVal> keys;
      st.getCheckpointKeys("[ROOT]", "N1", n, &keys, &cp);
    }
    st.getMaxInstance("[ROOT]", "N1", &instance);
    std::vector<WorkFlowStateExecPtr> ptrs;
    st.listExecPtrs("[ROOT]", &ptrs);
    std::vector<WorkFlowStateEvent> events;
    st.listEvents("[ROOT]", &events);
    std::vector<WorkFlowStateJobVar> vars;
    st.listJobVars("[ROOT]", &vars);
    st.getJobVar("[ROOT]", WFS_JOB_KEY, &value, &type);
    st.readValue("[ROOT]", "v", &value, &type);
    for (int64_t r = 0; r < 4; ++r) st.getJobFile(r, &value);
  }
  return 0;
}
