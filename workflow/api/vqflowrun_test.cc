/*
** Tests of the plain-function interface through its tables only: the
** export, the error chain, texts handed out, row access, the engine, job,
** value-object and cursor tables, the cache adapter, the text cursor, and
** the null-pointer answers of every entry.
*/
#include <string.h>

#include <new>
#include <stdexcept>

#include <string>
#include <vector>

#include "../testing/engine_fixture.h"
#include "impl_we_job.h"
#include "job_locks.h"
#include "repoassets.h"
#include "stepengine.h"
#include "vqflowrun.h"
#include "vqflowrun_impl.h"

namespace {

/* Entry `slot` of the handle's table called with args. */
template <class R = int, class... A>
R call(void* handle, int slot, A... args) {
  using Fn = R (*)(void*, A...);
  // The entry's signature is rebuilt from the argument types as deduced at the call, so each
  // argument must already have the exact type that the entry takes. Null arguments are therefore
  // cast, as in (vqwf_error_sink*)nullptr, and sizes are cast to int. R has to be named for
  // entries that do not return int.
  return reinterpret_cast<Fn>(static_cast<vqwf_handle*>(handle)->table[slot])(handle, args...);
}
// The same for cursors, which have their own struct with a table in it. Adapters for host cursors
// and handles over model cursors are both reached this way, since both begin as a vqwf_cursor.
template <class R = int, class... A>
R callCursor(void* cursor, int slot, A... args) {
  using Fn = R (*)(void*, A...);
  // The cursor is passed as its own first argument, as an entry finds its state through it.
  return reinterpret_cast<Fn>(static_cast<vqwf_cursor*>(cursor)->table[slot])(cursor, args...);
}

/* Every report of every sink in one log: "<sink>:<text>". */
std::vector<std::string> reports;

// A sink that records what it is told. Each object carries a name, so one shared log shows both
// which sinks were reached and in what order.
struct Sink {
  // Must stay the first member: the library hands back a pointer to base, and report casts that
  // same address to Sink.
  vqwf_error_sink base;
  const char* name;
  static void report(vqwf_error_sink* sink, const char* text, int length) {
    Sink* self = reinterpret_cast<Sink*>(sink);
    // The length counts the characters without the closing zero, and the text must be
    // zero-terminated for strlen to agree with it.
    EXPECT_EQ((size_t)length, strlen(text));
    reports.push_back(std::string(self->name) + ":" + text);
  }
};
// One table serves all the sinks; they differ only in their name member.
const vqwf_report_fn sinkTable[1] = {Sink::report};

// Gives each test a live engine handle with a sink attached and an empty log. Tests that need a
// job store it in job, which TearDown releases; further handles are released by the test that made
// them.
class PlainTest : public EngineFixture {
 protected:
  // Flags of 0 leave bit 31 clear, so the step engine is made inside this call and not later. The
  // log is emptied again afterwards, so a test that expects a number of reports counts only its
  // own.
  void SetUp() override {
    EngineFixture::SetUp();
    reports.clear();
    engine = nullptr;
    eh = vqwfEngineCreate(0, &engineSink.base);
    ASSERT_NE(eh, nullptr);
    reports.clear();
  }
  // The job goes before the engine, because a job handle has the engine handle as its parent. Both
  // are checked for null, as SetUp may have stopped at its ASSERT and many tests make no job.
  void TearDown() override {
    if (job != nullptr) call<void>(job, VQWF_JOB_RELEASE);
    if (eh != nullptr) call<void>(eh, VQWF_ENGINE_RELEASE);
    // The cache manager and the default repository are set outside the engine handle, so releasing
    // the engine does not undo them. Clearing them here keeps one test from changing the next,
    // even when an ASSERT ended the test early.
    setFileCacheManager(nullptr);
    vqb_cfg_unset(vqbGetConfigOptions(), "BASE/DEFAULT_REPOSITORY");
    EngineFixture::TearDown();
  }
  // A job handle with jobSink attached, so its failures are logged as "job:" and then "engine:".
  // The caller owns the handle; storing it in job leaves the release to TearDown.
  vqwf_handle* newJob() {
    vqwf_handle* made = call<vqwf_handle*>(eh, VQWF_ENGINE_CREATEJOB);
    EXPECT_NE(made, nullptr);
    call<void>(made, VQWF_JOB_SETERRORSINK, &jobSink.base);
    return made;
  }
  // Members rather than locals, so they outlive the handles that point to them: TearDown releases
  // the job and the engine while the sinks still exist.
  Sink engineSink{{sinkTable}, "engine"}, jobSink{{sinkTable}, "job"}, nodeSink{{sinkTable}, "node"},
      valueSink{{sinkTable}, "value"};
  vqwf_handle* eh = nullptr;
  vqwf_handle* job = nullptr;
};

/* ---- the export ---------------------------------------------------------- */

TEST_F(PlainTest, EngineCreateReadsOnlyBit31AndHandsTheInitTextToTheSink) {
  /* Deferred: the failing step engine is met later, not in init. */
  stepengineTestFailNextCreate();
  // Bit 31 alone is set. The failure armed just above would make this call return null if init
  // made the step engine, so a handle and an empty log prove that the creation was put off.
  vqwf_handle* deferred = vqwfEngineCreate(0x80000000u, &engineSink.base);
  ASSERT_NE(deferred, nullptr);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(deferred->table, vqwf_engine_table);
  call<void>(deferred, VQWF_ENGINE_RELEASE);

  /* Bit 0 is ignored: the step engine is made in init, which fails. */
  stepengineTestFailNextCreate();
  // The value 1 has bit 31 clear, so init meets the armed failure. The caller gets null and has
  // nothing to release; the reason reaches it only through the sink given as the second argument.
  EXPECT_EQ(vqwfEngineCreate(1, &engineSink.base), nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "engine:" + message(1103));
  stepengineTestFailNextCreate();
  EXPECT_EQ(vqwfEngineCreate(1, nullptr), nullptr) << "no sink: silent";
  // The out-of-memory text is message 29 with the name of the thing that could not be made filled
  // in.
  EXPECT_EQ(vqwf_no_memory(__FILE__, __LINE__, "(Engine)").str(), message(29, "(Engine)"));
  EXPECT_NE(message(29, "(Engine Wrapper)").find("(Engine Wrapper)"), std::string::npos);
}

/* ---- the error chain ----------------------------------------------------- */

TEST_F(PlainTest, FailuresRunUpTheChainOwnSinkFirst) {
  // Builds a chain of four: the value hangs on the node, the node on the job, the job on the
  // engine. Each has its own sink, so a single failure at the bottom must leave four entries in
  // the log.
  job = newJob();
  vqwf_handle* node = call<vqwf_handle*>(job, VQWF_JOB_CREATENODE, "FORK", "n1");
  ASSERT_NE(node, nullptr);
  call<void>(node, VQWF_JOBNODE_SETERRORSINK, &nodeSink.base);
  vqwf_handle* value = call<vqwf_handle*>(node, VQWF_JOBNODE_CREATEDEFAULTVALUE, "v");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->table, vqwf_nodedefaultvalue_table);
  call<void>(value, VQWF_DEFAULTVALUE_SETERRORSINK, &valueSink.base);
  // A new default value is a scalar until its type is set, which makes addColumn a convenient
  // failure with a known message, 1637.
  EXPECT_EQ(call(value, VQWF_DEFAULTVALUE_ADDCOLUMN, "c"), -1) << "a scalar value has no columns";
  std::string text = message(1637);
  EXPECT_EQ(reports, (std::vector<std::string>{"value:" + text, "node:" + text, "job:" + text, "engine:" + text}));

  reports.clear();
  // This value is made from the job and not from the node, so its parent is the job. The node
  // still exists and still has a sink, yet it must not appear in the log.
  vqwf_handle* jobValue = call<vqwf_handle*>(job, VQWF_JOB_CREATEDEFAULTVALUE, "jv");
  ASSERT_NE(jobValue, nullptr);
  call<void>(jobValue, VQWF_DEFAULTVALUE_SETERRORSINK, &valueSink.base);
  EXPECT_EQ(call(jobValue, VQWF_DEFAULTVALUE_ADDROW), -1);
  EXPECT_EQ(reports, (std::vector<std::string>{"value:" + text, "job:" + text, "engine:" + text}));

  /* Sinks that are not set are skipped. */
  reports.clear();
  // Removing a sink does not cut the chain. With the value's and the job's sinks gone, the report
  // still travels through both handles and arrives at the engine.
  call<void>(jobValue, VQWF_DEFAULTVALUE_SETERRORSINK, (vqwf_error_sink*)nullptr);
  call<void>(job, VQWF_JOB_SETERRORSINK, (vqwf_error_sink*)nullptr);
  EXPECT_EQ(call(jobValue, VQWF_DEFAULTVALUE_ADDROW), -1);
  EXPECT_EQ(reports, (std::vector<std::string>{"engine:" + text}));

  /* Property sets and properties report nothing. */
  reports.clear();
  vqwf_handle* set = call<vqwf_handle*>(job, VQWF_JOB_GETPROPERTYSET);
  ASSERT_NE(set, nullptr);
  int notFound = 0;
  // A failed search gives two answers at once: notFound becomes 1, and a handle comes back whose
  // object is null. Its getters answer with empty text, so a host can read it without a check.
  vqwf_handle* absent = call<vqwf_handle*>(set, VQWF_PROPERTYSET_FINDPROPERTY, "nothing", &notFound);
  ASSERT_NE(absent, nullptr);
  EXPECT_EQ(notFound, 1);
  EXPECT_EQ(absent->object, nullptr);
  EXPECT_STREQ(call<const char*>(absent, VQWF_PROPERTY_GETNAME), "");
  EXPECT_TRUE(reports.empty());
  // A handle that wraps nothing is still an allocated handle and is released like the others.
  // Children are released before the handle they were made from.
  call<void>(absent, VQWF_PROPERTY_RELEASE);
  call<void>(set, VQWF_PROPERTYSET_RELEASE);
  call<void>(jobValue, VQWF_DEFAULTVALUE_RELEASE);
  call<void>(value, VQWF_DEFAULTVALUE_RELEASE);
  call<void>(node, VQWF_JOBNODE_RELEASE);
}

/* ---- texts handed out ---------------------------------------------------- */

TEST_F(PlainTest, TextsStayUntilTheirOwnGetterRunsAgain) {
  job = newJob();
  vqwf_handle* value = call<vqwf_handle*>(job, VQWF_JOB_CREATEDEFAULTVALUE, "table");
  // The type has to be set before the column is added, because a scalar value refuses columns.
  ASSERT_EQ(call(value, VQWF_DEFAULTVALUE_SETTYPE, 2), 0) << "host 2 is the table type";
  EXPECT_EQ(call(value, VQWF_DEFAULTVALUE_GETTYPE), 2);
  ASSERT_EQ(call(value, VQWF_DEFAULTVALUE_ADDCOLUMN, "A"), 0);
  // addRow answers the index of the new row, here 0, 1 and 2, and not a plain success code. A
  // failure is -1, so a host must test for a negative result.
  for (int r = 0; r < 3; r++) ASSERT_EQ(call(value, VQWF_DEFAULTVALUE_ADDROW), r);
  ASSERT_EQ(call(value, VQWF_DEFAULTVALUE_SETVALUE, 2, 0, "row two"), 0);
  // The pointer leads into a buffer held by the handle, not to a copy for the caller. The checks
  // below read it again after other getters have run, which works because each getter has its own
  // buffer.
  const char* cell = call<const char*>(value, VQWF_DEFAULTVALUE_GETVALUE, 2, 0);
  EXPECT_STREQ(cell, "row two");
  const char* name = call<const char*>(value, VQWF_DEFAULTVALUE_GETNAME);
  const char* header = call<const char*>(value, VQWF_DEFAULTVALUE_GETCOLUMNHEADER, 0);
  EXPECT_STREQ(cell, "row two") << "other getters leave the text alone";
  EXPECT_STREQ(name, "table");
  EXPECT_STREQ(header, "A");
  // Cell (0, 0) was never set and reads as empty. Reading it refills the buffer that cell still
  // points to, so the earlier "row two" is gone; a host that needs both texts must copy the first.
  EXPECT_STREQ(call<const char*>(value, VQWF_DEFAULTVALUE_GETVALUE, 0, 0), "");
  EXPECT_STREQ(cell, "") << "the same getter fills the buffer again";

  EXPECT_EQ(call(value, VQWF_DEFAULTVALUE_GETNULLMACRO), 1);
  // The code 5 reads back as 0, so the setter does not treat a non-zero number as "on".
  call(value, VQWF_DEFAULTVALUE_SETNULLMACRO, 5);
  EXPECT_EQ(call(value, VQWF_DEFAULTVALUE_GETNULLMACRO), 0);
  call<void>(value, VQWF_DEFAULTVALUE_RELEASE);
}

/* ---- row access (engine listing of node types) --------------------------- */

TEST_F(PlainTest, PluginRowsWalkForwardAndResetBackwards) {
  const char *type = nullptr, *description = nullptr;
  int exec = -1, discovery = -1, dynamic = -1;
  // The count entry is what creates the cursor, so a row asked for before it has nothing to walk.
  // The answer is 1, and the sink stays silent.
  EXPECT_EQ(call(eh, VQWF_ENGINE_GETPLUGINAT, 0, &type, &description, &exec, &discovery, &dynamic), 1)
      << "before the count entry: no cursor";
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(call(eh, VQWF_ENGINE_GETPLUGINCOUNT), 9) << "the built-in types of an empty plug-in directory";
  ASSERT_EQ(call(eh, VQWF_ENGINE_GETPLUGINAT, 0, &type, &description, &exec, &discovery, &dynamic), 0);
  EXPECT_STREQ(type, "FORK");
  // Looks inside the handle, since the position of the cursor cannot be seen through the table and
  // the results alone would not show how a row was reached.
  auto* e = reinterpret_cast<VqwfEngineHandle*>(eh);
  EXPECT_EQ(e->plugins.position, 0);
  // The cursor only moves forward, and it already stands on row 0. Asking for row 0 again
  // therefore needs a reset and one step.
  ASSERT_EQ(call(eh, VQWF_ENGINE_GETPLUGINAT, 0, &type, &description, &exec, &discovery, &dynamic), 0);
  EXPECT_STREQ(type, "FORK") << "the same row again resets and walks";
  // From row 0 to row 4 takes four steps and no reset.
  ASSERT_EQ(call(eh, VQWF_ENGINE_GETPLUGINAT, 4, &type, &description, &exec, &discovery, &dynamic), 0);
  EXPECT_STREQ(type, "JOB");
  EXPECT_EQ(exec, 1);
  EXPECT_EQ(discovery, 1);
  EXPECT_EQ(dynamic, 1);
  EXPECT_EQ(e->plugins.position, 4);
  // Row 2 lies behind position 4, so the cursor is reset and then stepped to 2. Reading rows in
  // falling order costs a new walk for each of them.
  ASSERT_EQ(call(eh, VQWF_ENGINE_GETPLUGINAT, 2, &type, &description, &exec, &discovery, &dynamic), 0);
  EXPECT_EQ(e->plugins.position, 2);
  // Nine rows have the indexes 0 to 8, so 9 is the first one past the end. Unlike the call without
  // a cursor above, this failure leaves a report.
  EXPECT_EQ(call(eh, VQWF_ENGINE_GETPLUGINAT, 9, &type, &description, &exec, &discovery, &dynamic), 1)
      << "past the last row";
  EXPECT_EQ(reports.size(), 1u) << "the cursor's last error is reported";
  reports.clear();
  for (int index : {-1, 2147483647}) {
    // A fresh marker before each call: if the entry wrote its outputs on failure, the marker would
    // be lost.
    type = "kept";
    EXPECT_EQ(call(eh, VQWF_ENGINE_GETPLUGINAT, index, &type, &description, &exec, &discovery, &dynamic), 1);
    EXPECT_STREQ(type, "kept") << "outputs are written only on success";
  }
  EXPECT_EQ(reports.size(), 1u) << "-1 fails without a walk, 2^31 - 1 walks off the end";
}

/* Walking by the same function as every listing: count entry, then rows. */
TEST_F(PlainTest, RowIndexTwoAfterTheCountWalksThreeRowsAndIndexOneResets) {
  // A cursor of five rows that counts how often it is stepped and reset, so that the cost of
  // reaching a row can be checked and not only the row itself.
  struct Counting final : WECursor {
    int steps = 0, resets = 0, rows = 5;
    void getLastError(VqbString& text) override { text = "no more rows"; }
    // Empty because the cursor lives on the stack of the test and must not be deleted.
    void release() override {}
    // Follows the model's convention: 1 when the cursor now stands on a row, 0 at the end. The
    // call is counted either way, and at the end the position stays on the last row.
    int next() override { return ++steps, position < rows - 1 ? (++position, 1) : 0; }
    int getColumnCount() override { return 1; }
    void getColumnName(VqbString& text, int) override { text = "C"; }
    void getValue(VqbString& text, int) override { text.assignInt(position); }
    bool getRowCount(int& count) override { return count = rows, true; }
    bool reserved7() override { return true; }
    bool reset() override { return ++resets, position = -1, true; }
    // Starts before the first row, so the first next lands on row 0.
    int position = -1;
  } cursor;
  VqwfRows rows;
  rows.cursor = &cursor;
  VqwfHandle handle;
  ASSERT_TRUE(vqwf_seek_row(&handle, 0, rows, 2));
  // From -1 the walk goes to 0, 1 and 2: three steps for index 2, with no reset because the cursor
  // had not yet passed the row.
  EXPECT_EQ(cursor.steps, 3);
  EXPECT_EQ(cursor.resets, 0);
  cursor.steps = 0;
  ASSERT_TRUE(vqwf_seek_row(&handle, 0, rows, 1));
  // Row 1 lies behind row 2, so the cursor goes back to -1 and takes two steps, to 0 and to 1.
  EXPECT_EQ(cursor.resets, 1);
  EXPECT_EQ(cursor.steps, 2);
  cursor.steps = 0;
  ASSERT_TRUE(vqwf_seek_row(&handle, 0, rows, 2));
  EXPECT_EQ(cursor.steps, 1) << "the next row costs one step";
  // Rows without a cursor are the state before the count entry has run; the search answers false
  // without touching anything.
  VqwfRows none;
  EXPECT_FALSE(vqwf_seek_row(&handle, 0, none, 0));
}

/* ---- engine table -------------------------------------------------------- */

TEST_F(PlainTest, LoadJobWithTheRepositorySwitch) {
  // Written empty at first only to learn the path. The real contents follow below, once a job has
  // been turned into XML.
  std::string path = writeFile("job.xml", "");
  {
    vqwf_handle* made = call<vqwf_handle*>(eh, VQWF_ENGINE_CREATEJOB);
    const char* xml = nullptr;
    int length = 0;
    ASSERT_EQ(call(made, VQWF_JOB_TOXML, &xml, &length), 0);
    // The XML belongs to the job handle, so it is copied into the file before that handle is
    // released.
    writeFile("job.xml", std::string(xml, (size_t)length));
    EXPECT_EQ(call(made, VQWF_JOB_ISCONVERTED), 0);
    call<void>(made, VQWF_JOB_RELEASE);
  }
  /* Switch on, no default repository: reported, loaded as given. */
  job = call<vqwf_handle*>(eh, VQWF_ENGINE_LOADJOB, path.c_str(), 1);
  ASSERT_NE(job, nullptr);
  ASSERT_EQ(reports.size(), 1u);
  // rfind with start 0 equals 0 only when the text begins with the given prefix. The reason inside
  // the brackets is left unchecked.
  EXPECT_EQ(reports[0].rfind("engine:Failed to acquire default repository (", 0), 0u) << reports[0];
  EXPECT_STREQ(call<const char*>(job, VQWF_JOB_GETINPUT, "REPOSITORY"), "") << "no REPOSITORY input";
  EXPECT_EQ(call(job, VQWF_JOB_GETINPUTCOUNT), 3) << "JOBPATH, JOBFILENAME, FILENAME";
  EXPECT_EQ(call(job, VQWF_JOB_ISCONVERTED), 0);
  reports.clear();
  // No job comes back here, and the log holds the repository failure alone. loadJob above reports
  // the same failure and still delivers the job.
  EXPECT_EQ(call<vqwf_handle*>(eh, VQWF_ENGINE_LOADJOBFROMSTATEFILE, "/nowhere.wfs", 1), nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind("engine:Failed to acquire default repository (", 0), 0u);

  /* Switch on with a repository: content-repository URIs are refused. */
  reports.clear();
  set("BASE/DEFAULT_REPOSITORY", "main");
  // The upper-case HTTPS shows that the scheme is compared without regard to case. The refusal
  // needs the switch: the same kind of address with switch 0 further down fails with a different
  // text.
  for (const char* uri : {"http://host/job.xml", "HTTPS://host/job.xml"}) {
    EXPECT_EQ(call<vqwf_handle*>(eh, VQWF_ENGINE_LOADJOB, uri, 1), nullptr);
    EXPECT_EQ(reports.back(), "engine:Execution of content repository job is not permitted.");
  }
  /* A repository reference that cannot be resolved is reported and refused. */
  reports.clear();
  EXPECT_EQ(call<vqwf_handle*>(eh, VQWF_ENGINE_LOADJOB, "repos:/nowhere/job", 1), nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind("engine:Failed to resolve job path 'repos:/nowhere/job' (", 0), 0u) << reports[0];
  /* Switch off: the path goes to the engine as it is. */
  reports.clear();
  EXPECT_EQ(call<vqwf_handle*>(eh, VQWF_ENGINE_LOADJOB, "http://host/job.xml", 0), nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].find("Execution of content"), std::string::npos);
  /* A plain path with a repository gets the REPOSITORY input. */
  reports.clear();
  // The same file as in the first load, now with a default repository configured. The job gains
  // the input that was empty then.
  vqwf_handle* withRepository = call<vqwf_handle*>(eh, VQWF_ENGINE_LOADJOB, path.c_str(), 1);
  ASSERT_NE(withRepository, nullptr) << (reports.empty() ? "" : reports[0]);
  EXPECT_STREQ(call<const char*>(withRepository, VQWF_JOB_GETINPUT, "REPOSITORY"), "main");
  call<void>(withRepository, VQWF_JOB_RELEASE);
}

TEST_F(PlainTest, DesignerDocumentsLoadConvertedAndConvertJobReadsExactlyLength) {
  std::string designer =
      "<?xml version=\"1.0\"?><velquordocument class=\"tolvernjob\" version=\"1.0\"><page n=\"0\"/></velquordocument>";
  // A designer document is not a job yet, so loadJob converts it on the way in and the handle
  // remembers that: isConverted answers 1.
  job = call<vqwf_handle*>(eh, VQWF_ENGINE_LOADJOB, writeFile("d.xml", designer).c_str(), 0);
  ASSERT_NE(job, nullptr) << (reports.empty() ? "" : reports[0]);
  EXPECT_EQ(call(job, VQWF_JOB_ISCONVERTED), 1);

  std::string padded = designer + "garbage that must not be read";
  // The garbage behind the document would spoil the parse if the text were read up to its closing
  // zero. Success therefore shows that the length decides where reading stops. The result of an
  // explicit conversion is not marked as converted.
  vqwf_handle* converted = call<vqwf_handle*>(eh, VQWF_ENGINE_CONVERTJOB, padded.c_str(), (int)designer.size());
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(call(converted, VQWF_JOB_ISCONVERTED), 0);
  call<void>(converted, VQWF_JOB_RELEASE);
  EXPECT_EQ(call<vqwf_handle*>(eh, VQWF_ENGINE_CONVERTJOB, padded.c_str(), 0), nullptr);
  EXPECT_FALSE(reports.empty());
}

TEST_F(PlainTest, WorkTypeCodesAndCatalogue) {
  // The stored code is read from the model itself, because the entry returns 0 whatever it was
  // given.
  WEEngineImpl* model = static_cast<WEEngineImpl*>(reinterpret_cast<VqwfEngineHandle*>(eh)->engine());
  // Only 1 and 2 are kept. The others, such as 7 and -1, are stored as 0, and the host is not
  // told.
  for (auto [code, stored] : {std::pair{1, 1}, {2, 2}, {7, 0}, {-1, 0}, {0, 0}}) {
    EXPECT_EQ(call(eh, VQWF_ENGINE_SETWORKTYPE, code), 0);
    EXPECT_EQ(model->getWorkType(), stored) << code;
  }
  const char* text = nullptr;
  int length = -1;
  ASSERT_EQ(call(eh, VQWF_ENGINE_GETPLUGINCATALOGUE, &text, &length), 0) << (reports.empty() ? "" : reports[0]);
  EXPECT_EQ((size_t)length, strlen(text));
  EXPECT_NE(std::string(text).find("FORK"), std::string::npos);
  // A search that finds nothing is a count of 0 and not a failure, and it still sets up the
  // listing. Row 0 of that empty listing is then past the end and answers 1.
  EXPECT_EQ(call(eh, VQWF_ENGINE_GETSTATEFILECOUNT, "no-such-job", home.c_str()), 0);
  const char *file = nullptr, *stamp = nullptr;
  EXPECT_EQ(call(eh, VQWF_ENGINE_GETSTATEFILEAT, 0, &file, &stamp), 1);
}

/* The host's cache seen through repoassets. */
struct HostEntry {
  // First for the same reason as in Sink: the table functions receive a pointer to base and cast
  // it back to HostEntry.
  vqwf_cache_entry base;
  const char *error, *text;
  double date;
  int flag;
};
// The order is fixed by the struct: error, text, date, flag. The lambdas capture nothing, which is
// what lets them turn into plain function pointers.
const vqwf_cache_entry_table entryTable = {
    [](vqwf_cache_entry* e) { return reinterpret_cast<HostEntry*>(e)->error; },
    [](vqwf_cache_entry* e) { return reinterpret_cast<HostEntry*>(e)->text; },
    [](vqwf_cache_entry* e) { return reinterpret_cast<HostEntry*>(e)->date; },
    [](vqwf_cache_entry* e) { return reinterpret_cast<HostEntry*>(e)->flag; },
};
// A null error marks the entry as usable. The flag is 7 so that the test can see it arrive as 1,
// reduced to yes or no.
HostEntry goodEntry{{&entryTable}, nullptr, "cached text", 45000.5, 7};
// Has a text as well as an error, so the error must win over the contents.
HostEntry badEntry{{&entryTable}, "the entry is stale", "x", 0, 0};
// Knows two paths and answers null for the rest, which gives the lookups their three outcomes: 0
// for a usable entry, 2 for an entry with an error, 1 for no entry.
const vqwf_cache_manager_table managerTable = {[](vqwf_cache_manager*, const char* path) -> vqwf_cache_entry* {
  if (strcmp(path, "good") == 0) return &goodEntry.base;
  if (strcmp(path, "bad") == 0) return &badEntry.base;
  return nullptr;
}};
vqwf_cache_manager hostManager{&managerTable};

TEST_F(PlainTest, FileCacheManagerAnswersZeroOneTwo) {
  EXPECT_EQ(call(eh, VQWF_ENGINE_SETFILECACHEMANAGER, &hostManager), 0);
  // One helper call makes three lookups, with a code and an error text for each.
  int codes[3];
  VqbString text, errors[3];
  // Starts at 9 so that the 1 expected below has to be written by the lookup.
  unsigned char flag = 9;
  VqbDate date;
  ASSERT_TRUE(repoassetsTestFileCacheLookups("good", codes, &text, &flag, &date, errors));
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 0);
  EXPECT_EQ(codes[2], 0);
  EXPECT_EQ(text.str(), "cached text");
  EXPECT_EQ(flag, 1);
  EXPECT_DOUBLE_EQ(date.asDouble(), 45000.5);
  EXPECT_TRUE(errors[0].isEmpty());
  ASSERT_TRUE(repoassetsTestFileCacheLookups("bad", codes, &text, &flag, &date, errors));
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(codes[i], 2);
    EXPECT_EQ(errors[i].str(), "the entry is stale");
  }
  ASSERT_TRUE(repoassetsTestFileCacheLookups("unknown", codes, &text, &flag, &date, errors));
  // A null entry from the host is reported as message 29, the out-of-memory text, and not as a
  // missing file.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(codes[i], 1);
    EXPECT_EQ(errors[i].str(), message(29, "(Cache entry wrapper)"));
  }
  // Null takes the manager away again, after which the helper answers false instead of filling in
  // codes. The error texts came back through the errors array, which is why the engine's sink has
  // heard nothing.
  EXPECT_EQ(call(eh, VQWF_ENGINE_SETFILECACHEMANAGER, (vqwf_cache_manager*)nullptr), 0);
  EXPECT_FALSE(repoassetsTestFileCacheLookups("good", codes, &text, &flag, &date, errors)) << "removed";
  EXPECT_TRUE(reports.empty());
}

/* ---- job table ----------------------------------------------------------- */

TEST_F(PlainTest, FindNodeOfAnUnknownIdStillGivesAnEmptyHandle) {
  job = newJob();
  int notFound = 0;
  // The search runs on the job, so message 1625 starts at the job's sink. The empty node handle
  // has the job as its parent, but it is not part of that report.
  vqwf_handle* node = call<vqwf_handle*>(job, VQWF_JOB_FINDNODE, "nobody", &notFound);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(notFound, 1);
  EXPECT_EQ(node->object, nullptr);
  EXPECT_EQ(node->parent, job);
  EXPECT_EQ(reports, (std::vector<std::string>{"job:" + message(1625), "engine:" + message(1625)}));
  reports.clear();
  EXPECT_STREQ(call<const char*>(node, VQWF_JOBNODE_GETID), "");
  // Making something on a handle that wraps nothing gives null and no report, so a host has to
  // look at the result itself.
  EXPECT_EQ(call<vqwf_handle*>(node, VQWF_JOBNODE_CREATEMAPPING, "m"), nullptr);
  EXPECT_TRUE(reports.empty());
  call<void>(node, VQWF_JOBNODE_RELEASE);

  vqwf_handle* made = call<vqwf_handle*>(job, VQWF_JOB_CREATENODE, "FORK", "n1");
  node = call<vqwf_handle*>(job, VQWF_JOB_FINDNODE, "n1", &notFound);
  EXPECT_EQ(notFound, 0);
  EXPECT_NE(node, made) << "two lookups, two handles";
  // Both handles wrap the same node. Releasing them below frees the handles only: the node is
  // still in the job afterwards, as the first deleteNode succeeds and the second answers 1 for an
  // unknown id.
  EXPECT_EQ(node->object, made->object);
  EXPECT_STREQ(call<const char*>(node, VQWF_JOBNODE_GETID), "n1");
  EXPECT_EQ(call(job, VQWF_JOB_GETNODECOUNT), 1);
  call<void>(node, VQWF_JOBNODE_RELEASE);
  call<void>(made, VQWF_JOBNODE_RELEASE);
  EXPECT_EQ(call(job, VQWF_JOB_DELETENODE, "n1"), 0);
  EXPECT_EQ(call(job, VQWF_JOB_DELETENODE, "n1"), 1);
}

TEST_F(PlainTest, SetInputsText) {
  job = newJob();
  EXPECT_EQ(call(job, VQWF_JOB_SETINPUTSTEXT, ""), 0);
  EXPECT_EQ(call(job, VQWF_JOB_GETINPUTCOUNT), 0);
  // Parsed as attributes separated by blanks: "a" gets the value 1, and "b" has no value and is
  // still counted as an input.
  EXPECT_EQ(call(job, VQWF_JOB_SETINPUTSTEXT, "a=1 b"), 0);
  EXPECT_STREQ(call<const char*>(job, VQWF_JOB_GETINPUT, "a"), "1");
  EXPECT_EQ(call(job, VQWF_JOB_GETINPUTCOUNT), 2);
  const char *name = nullptr, *value = nullptr;
  ASSERT_EQ(call(job, VQWF_JOB_GETINPUTAT, 1, &name, &value), 0);
  EXPECT_STREQ(name, "b");
  EXPECT_STREQ(value, "") << "the null text reads empty";
  EXPECT_TRUE(reports.empty());

  // A quote left open stops the parse. The entry answers -1 and reports a general message that
  // names no input.
  EXPECT_EQ(call(job, VQWF_JOB_SETINPUTSTEXT, "x=\"open"), -1);
  EXPECT_EQ(reports.front(), "job:Failed to parse job options.");

  /* An attribute that cannot be set (another change holds the job):
  ** reported with its name and the model's message. */
  reports.clear();
  {
    WECallCtx held;
    // Holds the job for a change under another call context. The entry comes with a context of its
    // own, cannot get hold of the job, and fails with message 1624 while the scope lasts.
    JobChangeScope guard(static_cast<WEJobImpl*>(job->object), &held);
    ASSERT_TRUE(guard.held());
    EXPECT_EQ(call(job, VQWF_JOB_SETINPUTSTEXT, "late=2"), -1);
  }
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "job:Failed to set job option 'late' (" + message(1624) + ").");
  // The text is added to the inputs already there and does not replace them, so "a" survives both
  // failed calls.
  EXPECT_STREQ(call<const char*>(job, VQWF_JOB_GETINPUT, "a"), "1") << "earlier inputs stay";
  EXPECT_EQ(call(job, VQWF_JOB_SETINPUTSTEXT, "=1"), -1) << "an = without a name";

  std::string many;
  for (int i = 0; i < 10000; i++) many += "k" + std::to_string(i) + "=v ";
  EXPECT_EQ(call(job, VQWF_JOB_SETINPUTSTEXT, many.c_str()), 0);
  // The 10000 new names come on top of "a" and "b". Neither "x" nor "late" was stored by the
  // failed calls.
  EXPECT_EQ(call(job, VQWF_JOB_GETINPUTCOUNT), 10000 + 2);
}

TEST_F(PlainTest, GetExecIsEmbeddedAndMadeOnce) {
  job = newJob();
  // Taken as a difference, because the count may already be above 0 when this test starts.
  int before = vqwfTestCompletionAdapters();
  vqwf_handle* exec = call<vqwf_handle*>(job, VQWF_JOB_GETEXEC);
  ASSERT_NE(exec, nullptr);
  EXPECT_EQ(call<vqwf_handle*>(job, VQWF_JOB_GETEXEC), exec);
  EXPECT_EQ(vqwfTestCompletionAdapters(), before + 1);
  EXPECT_EQ(exec->table, vqwf_exec_table);
  EXPECT_EQ(exec->parent, job);
  EXPECT_NE(exec->object, nullptr);
  // The exec handle is a member of the job handle and no allocation of its own. It ends with the
  // job, so it must not be used after the job is released.
  EXPECT_EQ((void*)exec, (void*)&reinterpret_cast<VqwfJobHandle*>(job)->exec);
}

TEST_F(PlainTest, BehavioursAndIds) {
  job = newJob();
  // Codes outside the known range read back as 0, although the setter answers 0 for them too. The
  // value 3 is known here but not to the map-fail behaviour below, so the two ranges must be kept
  // apart.
  for (auto [code, read] : {std::pair{1, 1}, {3, 3}, {9, 0}, {-1, 0}}) {
    EXPECT_EQ(call(job, VQWF_JOB_SETERRORBEHAVIOR, code), 0);
    EXPECT_EQ(call(job, VQWF_JOB_GETERRORBEHAVIOR), read);
  }
  for (auto [code, read] : {std::pair{2, 2}, {3, 0}}) {
    EXPECT_EQ(call(job, VQWF_JOB_SETMAPFAILBEHAVIOR, code), 0);
    EXPECT_EQ(call(job, VQWF_JOB_GETMAPFAILBEHAVIOR), read);
  }
  const char* id = call<const char*>(job, VQWF_JOB_SETID, "my-job");
  EXPECT_STREQ(id, "my-job");
  EXPECT_STREQ(call<const char*>(job, VQWF_JOB_GETID), "my-job");
  // A null id asks for a generated one. The length of 36 is that of a UUID as text: 32 hexadecimal
  // digits and 4 hyphens.
  const char* fresh = call<const char*>(job, VQWF_JOB_SETID, (const char*)nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(strlen(fresh), 36u) << "a new UUID";

  vqwf_handle* definition = call<vqwf_handle*>(job, VQWF_JOB_CREATEVARIABLEDEFINITION, "VAR");
  ASSERT_NE(definition, nullptr);
  const char* text = nullptr;
  int length = -1;
  ASSERT_EQ(call(job, VQWF_JOB_GETVARIABLEDEFINITIONSTEXT, &text, &length), 0);
  EXPECT_EQ((size_t)length, strlen(text));
  EXPECT_NE(std::string(text).find("VAR"), std::string::npos);
  ASSERT_EQ(call(job, VQWF_JOB_TOXML, &text, &length), 0);
  EXPECT_EQ((size_t)length, strlen(text));
  call<void>(definition, VQWF_VARDEF_RELEASE);
  int notFound = 0;
  vqwf_handle* none = call<vqwf_handle*>(job, VQWF_JOB_FINDVARIABLEDEFINITION, "none", &notFound);
  EXPECT_EQ(notFound, 1);
  // The failure is reported even though its text is empty, so a host may receive a report of
  // length 0.
  EXPECT_EQ(reports, (std::vector<std::string>{"job:", "engine:"})) << "the model leaves the text empty";
  call<void>(none, VQWF_VARDEF_RELEASE);
  reports.clear();
  vqwf_handle* noValue = call<vqwf_handle*>(job, VQWF_JOB_FINDDEFAULTVALUE, "none", &notFound);
  EXPECT_EQ(notFound, 1);
  EXPECT_TRUE(reports.empty()) << "findDefaultValue reports nothing";
  call<void>(noValue, VQWF_DEFAULTVALUE_RELEASE);
}

TEST_F(PlainTest, SubJobHandlesHangOnTheEngine) {
  /* Without a run there is no sub-job; the failure goes up the chain. */
  job = newJob();
  EXPECT_EQ(call<vqwf_handle*>(job, VQWF_JOB_GETSUBJOB, "node", 0), nullptr);
  EXPECT_EQ(reports.size(), 2u);
  /* A sub-job handle as getSubJob makes it: its parent is the engine. */
  WECallCtx ctx;
  WEJob* other = reinterpret_cast<VqwfEngineHandle*>(eh)->engine()->createJob();
  // Made by hand, as no run exists that could supply a real sub-job. With the engine as parent,
  // its failures pass by the job that started it, and it does not depend on how long that job's
  // handle lives.
  VqwfJobHandle* sub = vqwf_job_make(reinterpret_cast<VqwfEngineHandle*>(eh), other, false);
  EXPECT_EQ(sub->parent, eh);
  call<void>(sub, VQWF_JOB_RELEASE);
  EXPECT_EQ(call(job, VQWF_JOB_GETNODECOUNT), 0) << "the parent job handle is untouched";
}

TEST_F(PlainTest, TextCursorIsFilledThroughItsView) {
  job = newJob();
  vqwf_host_cursor* view = call<vqwf_host_cursor*>(job, VQWF_JOB_CREATETEXTCURSOR);
  ASSERT_NE(view, nullptr);
  // On this cursor, addColumn and addRow answer the index of what they added, 0 and then 1.
  // addColumn of a default value differs: it answers 0 for success.
  EXPECT_EQ(callCursor(view, VQWF_CURSOR_ADDCOLUMN, "NAME"), 0);
  EXPECT_EQ(callCursor(view, VQWF_CURSOR_ADDCOLUMN, "VALUE"), 1);
  EXPECT_EQ(callCursor(view, VQWF_CURSOR_ADDROW), 0);
  EXPECT_EQ(callCursor(view, VQWF_CURSOR_ADDROW), 1);
  EXPECT_EQ(callCursor(view, VQWF_CURSOR_SETVALUE, 1, 1, "b"), 0);
  // Index 2 is past the end, as there are two rows and two columns. The answer is 1, and the cells
  // stay as they are.
  EXPECT_EQ(callCursor(view, VQWF_CURSOR_SETVALUE, 2, 1, "x"), 1);
  EXPECT_EQ(callCursor(view, 3), 1);
  EXPECT_EQ(callCursor(view, VQWF_CURSOR_GETCOLUMNCOUNT), 2);
  EXPECT_EQ(callCursor(view, VQWF_CURSOR_GETROWCOUNT), 2);
  /* Read back as the model reads host cursors. */
  WECursorVQWF* rows = new WECursorVQWF(view);
  VqbString text;
  rows->getColumnName(text, 1);
  EXPECT_EQ(text.str(), "VALUE");
  // Reading starts before the first row. The second next reaches row 1, whose column 1 holds the
  // "b" set above.
  EXPECT_EQ(rows->next(), 1);
  EXPECT_EQ(rows->next(), 1);
  rows->getValue(text, 1);
  EXPECT_EQ(text.str(), "b");
  EXPECT_EQ(rows->next(), 0);
  EXPECT_TRUE(rows->reset());
  EXPECT_EQ(rows->next(), 1);
  // Two releases for two objects: the adapter does not own the view, which is released separately
  // and after it.
  rows->release();
  callCursor<void>(view, VQWF_CURSOR_RELEASE);
}

/* ---- value tables -------------------------------------------------------- */

TEST_F(PlainTest, ValueObjectTables) {
  job = newJob();
  vqwf_handle* node = call<vqwf_handle*>(job, VQWF_JOB_CREATENODE, "FORK", "n");
  vqwf_handle* value = call<vqwf_handle*>(node, VQWF_JOBNODE_CREATEDEFAULTVALUE, "cells");
  ASSERT_EQ(call(value, VQWF_DEFAULTVALUE_SETTYPE, 2), 0);
  call(value, VQWF_DEFAULTVALUE_ADDCOLUMN, "A");
  call(value, VQWF_DEFAULTVALUE_ADDCOLUMN, "B");
  for (int r = 0; r < 3; r++) call(value, VQWF_DEFAULTVALUE_ADDROW);
  // The table takes the row first and then the column.
  EXPECT_EQ(call(value, VQWF_DEFAULTVALUE_SETVALUE, 2, 0, "r2c0"), 0);
  EXPECT_STREQ(call<const char*>(value, VQWF_DEFAULTVALUE_GETVALUE, 2, 0), "r2c0");
  WECallCtx ctx;
  VqbString cell;
  // The model takes the column first and then the row. With three rows and two columns, column 2
  // does not exist, so an exchange of the two would not go unnoticed.
  static_cast<WEJobDefaultValue*>(value->object)->getValue(0, 2, cell);
  EXPECT_EQ(cell.str(), "r2c0") << "model column 0, row 2";
  EXPECT_EQ(call(value, VQWF_DEFAULTVALUE_GETROWCOUNT), 3);
  EXPECT_EQ(call(value, VQWF_DEFAULTVALUE_GETCOLUMNCOUNT), 2);

  vqwf_handle* mapping = call<vqwf_handle*>(node, VQWF_JOBNODE_CREATEMAPPING, "IN");
  ASSERT_NE(mapping, nullptr);
  // The two sides number the mapping types differently: host 1 is model 2, host 2 is model 1, and
  // 0 is the same on both. The getter translates back, so the host reads what it wrote.
  for (auto [host, model] : {std::pair{1, 2}, {2, 1}, {0, 0}}) {
    /* The model refuses its type 2 but keeps it. */
    EXPECT_EQ(call(mapping, VQWF_MAPPING_SETMAPPINGTYPE, host), host == 1 ? -1 : 0);
    EXPECT_EQ(static_cast<WEJobNodeMapping*>(mapping->object)->getMappingType(), model);
    EXPECT_EQ(call(mapping, VQWF_MAPPING_GETMAPPINGTYPE), host);
  }
  // The node has no sink in this test, so the refusal is logged by two handles and not three.
  EXPECT_EQ(reports.size(), 2u) << "the refusal of host 1 reached the job's and the engine's sinks";
  reports.clear();
  // The loop ended on type 0; the column mapping is added only after a type that the model accepts
  // without complaint.
  call(mapping, VQWF_MAPPING_SETMAPPINGTYPE, 2);
  EXPECT_EQ(call(mapping, VQWF_MAPPING_ADDCOLUMNMAPPING, "s", "t"), 0);
  const char *source = nullptr, *target = nullptr;
  EXPECT_EQ(call(mapping, VQWF_MAPPING_GETCOLUMNMAPPING, 0, &source, &target), 0);
  EXPECT_STREQ(source, "s");
  EXPECT_STREQ(target, "t");
  // An index past the end cannot be told from the return value. The outputs are overwritten with
  // empty text, so the earlier "s" is gone.
  EXPECT_EQ(call(mapping, VQWF_MAPPING_GETCOLUMNMAPPING, 5, &source, &target), 0) << "always 0";
  EXPECT_STREQ(source, "");

  vqwf_handle* definition = call<vqwf_handle*>(job, VQWF_JOB_CREATEVARIABLEDEFINITION, "D");
  // Another translated code: host 2 is model 1 here. The scope below is passed through unchanged,
  // with values it does not know, such as 4, read as 0.
  for (auto [host, model] : {std::pair{2, 1}, {0, 0}}) {
    ASSERT_EQ(call(definition, VQWF_VARDEF_SETTYPE, host), 0);
    EXPECT_EQ(static_cast<WEJobVariableDefinition*>(definition->object)->getType(), model);
    EXPECT_EQ(call(definition, VQWF_VARDEF_GETTYPE), host);
  }
  for (auto [code, read] : {std::pair{3, 3}, {4, 0}}) {
    call(definition, VQWF_VARDEF_SETSCOPE, code);
    EXPECT_EQ(call(definition, VQWF_VARDEF_GETSCOPE), read);
  }

  vqwf_handle* resource = call<vqwf_handle*>(job, VQWF_JOB_CREATERESOURCE, "FILE", "r1");
  ASSERT_NE(resource, nullptr);
  // Set to something other than the expected result, so the empty text and the length 0 must come
  // from the entry.
  const char* location = "x";
  int length = -1;
  EXPECT_EQ(call(resource, VQWF_RESOURCE_GETLOCATION, &location, &length), 0);
  EXPECT_STREQ(location, "");
  EXPECT_EQ(length, 0);
  // The first 12 characters are exactly "/data/in.csv"; the rest of the text is ignored.
  EXPECT_EQ(call(resource, VQWF_RESOURCE_SETLOCATION, "/data/in.csv-and-more", 12), 0);
  EXPECT_EQ(call(resource, VQWF_RESOURCE_GETLOCATION, &location, &length), 0);
  EXPECT_STREQ(location, "/data/in.csv");
  EXPECT_EQ(length, 12);
  EXPECT_STREQ(call<const char*>(resource, VQWF_RESOURCE_GETTYPE), "FILE");
  EXPECT_STREQ(call<const char*>(resource, VQWF_RESOURCE_GETID), "r1");

  vqwf_handle* set = call<vqwf_handle*>(job, VQWF_JOB_GETPROPERTYSET);
  vqwf_handle* property = call<vqwf_handle*>(set, VQWF_PROPERTYSET_TAKEPROPERTY, "P");
  // Writing position 1 of a property without values also creates position 0, so the count becomes
  // 2.
  call<void>(property, VQWF_PROPERTY_SETVALUE, 1, "second");
  EXPECT_EQ(call(property, VQWF_PROPERTY_GETVALUECOUNT), 2);
  EXPECT_STREQ(call<const char*>(property, VQWF_PROPERTY_GETVALUE, 1), "second");
  EXPECT_EQ(call(set, VQWF_PROPERTYSET_GETPROPERTYCOUNT), 1);
  call<void>(property, VQWF_PROPERTY_RELEASE);
  // Leaves the set without properties: the count falls from 1 to 0.
  call<void>(set, VQWF_PROPERTYSET_PASSTHROUGH);
  EXPECT_EQ(call(set, VQWF_PROPERTYSET_GETPROPERTYCOUNT), 0);
  EXPECT_TRUE(reports.empty());
  call<void>(resource, VQWF_RESOURCE_RELEASE);
  call<void>(definition, VQWF_VARDEF_RELEASE);
  call<void>(mapping, VQWF_MAPPING_RELEASE);
  call<void>(value, VQWF_DEFAULTVALUE_RELEASE);
  call<void>(set, VQWF_PROPERTYSET_RELEASE);
  call<void>(node, VQWF_JOBNODE_RELEASE);
}

/* ---- cursor handles ------------------------------------------------------ */

struct ScriptedCursor final : WECursor {
  // Two rows, starting before the first; at is the current row, and getValue answers it as text.
  int rows = 2, at = -1;
  bool failing = false;
  void getLastError(VqbString& text) override { text = "broken cursor"; }
  void release() override { released = true; }
  // The model's three answers: 1 for a row, 0 for the end, 2 for an error. The failing switch
  // turns each later call into an error without moving the cursor.
  int next() override { return failing ? 2 : at + 1 < rows ? (++at, 1) : 0; }
  int getColumnCount() override { return 1; }
  void getColumnName(VqbString& text, int) override { text = "COLUMN"; }
  void getValue(VqbString& text, int) override { text.assignInt(at); }
  bool getRowCount(int& count) override { return count = rows, true; }
  bool reserved7() override { return true; }
  bool reset() override { return at = -1, true; }
  // Static, so it is shared by all cursors of this type and must be cleared before it is used.
  // release only sets it, since the cursor in the test lives on the stack.
  static inline bool released = false;
};

TEST_F(PlainTest, CursorHandles) {
  ScriptedCursor cursor;
  VqwfCursorHandle* handle = vqwf_cursor_make(&cursor);
  ASSERT_NE(handle, nullptr);
  // Over a model cursor these slots answer 1 whatever they are given; the 7 and 8 only fill the
  // argument places.
  for (int slot : {0, 1, 2, 3, 9, 12}) EXPECT_EQ(callCursor(handle, slot, 7, 8), 1) << slot;
  const char *name = nullptr, *value = nullptr;
  EXPECT_EQ(callCursor(handle, VQWF_CURSOR_GETCOLUMNNAME, 0, &name), 0);
  EXPECT_STREQ(name, "COLUMN");
  // The handle turns the model's answers into the host's: 1 becomes 0 for a row, 0 becomes 1 for
  // the end, and 2 becomes -1 for an error.
  EXPECT_EQ(callCursor(handle, VQWF_CURSOR_NEXT), 0);
  EXPECT_EQ(callCursor(handle, VQWF_CURSOR_GETVALUE, 0, &value), 0);
  EXPECT_STREQ(value, "0");
  // Reading the value has overwritten the column name, as both getters fill the same buffer.
  // Default values keep a buffer for each getter; with a cursor, a host must copy a text before
  // asking for the next.
  EXPECT_STREQ(name, "0") << "slots 4, 5 and 8 share one buffer";
  EXPECT_EQ(callCursor(handle, VQWF_CURSOR_NEXT), 0);
  EXPECT_EQ(callCursor(handle, VQWF_CURSOR_NEXT), 1) << "past the last row";
  EXPECT_EQ(callCursor(handle, VQWF_CURSOR_GETROWCOUNT), 2);
  EXPECT_EQ(callCursor(handle, VQWF_CURSOR_RESET), 0);
  cursor.failing = true;
  EXPECT_EQ(callCursor(handle, VQWF_CURSOR_NEXT), -1);
  EXPECT_STREQ(callCursor<const char*>(handle, VQWF_CURSOR_GETLASTERROR), "broken cursor");
  ScriptedCursor::released = false;
  callCursor<void>(handle, VQWF_CURSOR_RELEASE);
  // The handle owns the cursor it was made from and passes the release on to it.
  EXPECT_TRUE(ScriptedCursor::released);
}

/* A host cursor whose row count fails. */
int hostRowCountFails(void*) { return -1; }
// For a host cursor 0 means success, so 1 from its reset is a failure.
int hostAnswersOne(void*) { return 1; }
int hostNextError(void*) { return -3; }
TEST_F(PlainTest, HostCursorWithoutRowCount) {
  // Only three entries are filled in and the rest stay null, so the adapter must get through this
  // test, its own release included, without a release entry from the host.
  vqwf_entry table[VQWF_CURSOR_ENTRIES] = {};
  table[VQWF_CURSOR_GETROWCOUNT] = VQWF_ENTRY(hostRowCountFails);
  table[VQWF_CURSOR_NEXT] = VQWF_ENTRY(hostNextError);
  table[VQWF_CURSOR_RESET] = VQWF_ENTRY(hostAnswersOne);
  vqwf_host_cursor host{table};
  WECursorVQWF* adapter = new WECursorVQWF(&host);
  int count = 5;
  EXPECT_FALSE(adapter->getRowCount(count));
  // On failure the count is set to 0 and does not keep the 5, so a caller that ignores the result
  // sees no rows.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(adapter->next(), 2) << "a negative answer is an error";
  EXPECT_FALSE(adapter->reset());
  adapter->release();
}

/* ---- null handles and null out-parameters -------------------------------- */

TEST_F(PlainTest, NullHandlesAndNullOutParametersAnswerEmptyOrFailure) {
  struct Case {
    const vqwf_entry* table;
    int slot;
    int kind; /* 0 int result, 1 pointer result, 2 no result */
    // The answer expected for a null handle. It differs between entries: a plug-in count is 0, a
    // state-file count is -1, and row getters answer 1.
    long empty;
  };
  /* Every entry is called with a null handle and zeros for its other
  ** arguments (null texts, null out-parameters, index 0). */
  using Any = long (*)(void*, void*, void*, void*, void*, void*, void*);
  const Case cases[] = {
      {vqwf_engine_table, VQWF_ENGINE_CREATEJOB, 1, 0},     {vqwf_engine_table, VQWF_ENGINE_GETPROCESSPOOL, 1, 0},
      {vqwf_engine_table, VQWF_ENGINE_GETPLUGINCOUNT, 0, 0}, {vqwf_engine_table, VQWF_ENGINE_GETPLUGINAT, 0, 1},
      {vqwf_engine_table, VQWF_ENGINE_GETPLUGINCATALOGUE, 0, 1}, {vqwf_engine_table, VQWF_ENGINE_LOADJOB, 1, 0},
      {vqwf_engine_table, VQWF_ENGINE_CONVERTJOB, 1, 0},    {vqwf_engine_table, VQWF_ENGINE_RELEASE, 2, 0},
      {vqwf_engine_table, VQWF_ENGINE_SETWORKTYPE, 0, 0},   {vqwf_engine_table, VQWF_ENGINE_GETSTATEFILECOUNT, 0, -1},
      {vqwf_engine_table, VQWF_ENGINE_DELETESTATEFILE, 0, 1}, {vqwf_engine_table, VQWF_ENGINE_GETSTATEFILEAT, 0, 1},
      {vqwf_engine_table, VQWF_ENGINE_LOADJOBFROMSTATEFILE, 1, 0},
  };
  for (const Case& c : cases) {
    long got = reinterpret_cast<Any>(c.table[c.slot])(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Only the int part is compared, as the upper half of the long means nothing for an entry that
    // returns int. Entries of kind 2 have no result to check; for them it is enough to come back.
    if (c.kind == 0) {
      EXPECT_EQ((int)got, (int)c.empty) << "engine slot " << c.slot;
    } else if (c.kind == 1) {
      EXPECT_EQ(got, 0) << "engine slot " << c.slot;
    }
  }
  /* The other tables: every slot with a null handle. Text getters give the
  ** empty text (or null where the table says so), the rest their empty
  ** results; none may crash or report. */
  const std::pair<const vqwf_entry*, int> tables[] = {
      {vqwf_job_table, VQWF_JOB_ENTRIES},
      {vqwf_jobdefaultvalue_table, VQWF_JOBDEFAULTVALUE_ENTRIES},
      {vqwf_nodedefaultvalue_table, VQWF_NODEDEFAULTVALUE_ENTRIES},
      {vqwf_mapping_table, VQWF_MAPPING_ENTRIES},
      {vqwf_variabledefinition_table, VQWF_VARIABLEDEFINITION_ENTRIES},
      {vqwf_resource_table, VQWF_RESOURCE_ENTRIES},
      {vqwf_propertyset_table, VQWF_PROPERTYSET_ENTRIES},
      {vqwf_property_table, VQWF_PROPERTY_ENTRIES},
      {vqwf_cursor_table, VQWF_CURSOR_ENTRIES},
      {vqwf_jobnode_table, VQWF_JOBNODE_ENTRIES},
  };
  // The sizes come from the headers, so an entry added to a table is called here without a change
  // to the test. Empty slots are passed over, and so is the job's text-cursor maker.
  for (auto [table, size] : tables)
    for (int slot = 0; slot < size; slot++)
      if (table[slot] != nullptr && !(table == vqwf_job_table && slot == VQWF_JOB_CREATETEXTCURSOR))
        reinterpret_cast<Any>(table[slot])(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

  /* Live handles with null out-parameters: failure results, nothing written. */
  job = newJob();
  EXPECT_EQ(call(job, VQWF_JOB_TOXML, (const char**)nullptr, (int*)nullptr), 1);
  EXPECT_EQ(call(job, VQWF_JOB_GETINPUTAT, 0, (const char**)nullptr, (const char**)nullptr), 1);
  // Without a place for notFound the search is not made at all: the result is null and not an
  // empty handle, and nothing is reported.
  EXPECT_EQ(call<vqwf_handle*>(job, VQWF_JOB_FINDNODE, "x", (int*)nullptr), nullptr);
  EXPECT_EQ(call(job, VQWF_JOB_ANALYZELINEAGE, "x", (const char**)nullptr, (int*)nullptr), -1);
  EXPECT_EQ(call(job, VQWF_JOB_LOADNODEXML, "<x/>", 4, (vqwf_handle**)nullptr), -1);
  EXPECT_EQ(call(eh, VQWF_ENGINE_GETPLUGINCATALOGUE, (const char**)nullptr, (int*)nullptr), 1);
  EXPECT_EQ(call(job, VQWF_JOB_PASTEXML, "<x/>", -1), -1);
  EXPECT_TRUE(reports.empty());
  /* Entries on a handle that wraps nothing: the empty results. */
  int notFound = 0;
  vqwf_handle* node = call<vqwf_handle*>(job, VQWF_JOB_FINDNODE, "x", &notFound);
  // The search for "x" has just reported its failure; it is dropped so that the check at the end
  // covers only the calls on empty handles.
  reports.clear();
  // A search on an empty node gives an empty value handle in turn, so emptiness passes from handle
  // to handle without a crash.
  vqwf_handle* noValue = call<vqwf_handle*>(node, VQWF_JOBNODE_FINDDEFAULTVALUE, "v", &notFound);
  for (int slot = 0; slot < VQWF_NODEDEFAULTVALUE_ENTRIES; slot++) {
    // A release inside the loop would end the handle that the later slots and the checks below
    // still use.
    if (slot == VQWF_DEFAULTVALUE_RELEASE || slot == VQWF_DEFAULTVALUE_SETERRORSINK) continue;
    reinterpret_cast<Any>(vqwf_nodedefaultvalue_table[slot])(noValue, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                             nullptr);
  }
  EXPECT_EQ(call(noValue, VQWF_DEFAULTVALUE_ADDCOLUMN, "c"), -1);
  EXPECT_EQ(call(noValue, VQWF_DEFAULTVALUE_GETNULLMACRO), 0);
  EXPECT_STREQ(call<const char*>(noValue, VQWF_DEFAULTVALUE_GETVALUE, -1, 2147483647), "");
  EXPECT_TRUE(reports.empty());
  call<void>(noValue, VQWF_DEFAULTVALUE_RELEASE);
  call<void>(node, VQWF_JOBNODE_RELEASE);
}

TEST_F(PlainTest, APropertyPositionFarPastTheEndIsRefused) {
  job = newJob();
  vqwf_handle* set = call<vqwf_handle*>(job, VQWF_JOB_GETPROPERTYSET);
  ASSERT_NE(set, nullptr);
  vqwf_handle* property = call<vqwf_handle*>(set, VQWF_PROPERTYSET_TAKEPROPERTY, "P1");
  ASSERT_NE(property, nullptr);
  // Values are kept by position up to the highest one set, so accepting this would mean filling
  // over two thousand million places. The next call tries 1 << 24, or 16777216, which is refused
  // as well. Both leave the count at 0.
  call<void>(property, VQWF_PROPERTY_SETVALUE, 2147483647, "x");
  call<void>(property, VQWF_PROPERTY_SETVALUE, 1 << 24, "x");
  EXPECT_EQ(call<int>(property, VQWF_PROPERTY_GETVALUECOUNT), 0);
  // A refused position does no lasting harm: a small one still works, and position 1 gives the
  // count of 2.
  call<void>(property, VQWF_PROPERTY_SETVALUE, 1, "second");
  EXPECT_EQ(call<int>(property, VQWF_PROPERTY_GETVALUECOUNT), 2);
  call<void>(property, VQWF_PROPERTY_RELEASE);
  call<void>(set, VQWF_PROPERTYSET_RELEASE);
}

/* Entries that throw, as a model failing to allocate would. */
int throwsNoMemory(vqwf_handle*, int) { throw std::bad_alloc(); }
// The throwing functions differ in return type, because the guard chooses the failure value by it:
// -1 for an int, empty text for a text, null for a handle.
const char* throwsText(vqwf_handle*) { throw std::runtime_error("broken invariant"); }
vqwf_handle* throwsAnything(vqwf_handle*) { throw 7; }

TEST_F(PlainTest, AnExceptionInAnEntryBecomesItsFailureAndAReport) {
  job = newJob();
  vqwf_handle* node = call<vqwf_handle*>(job, VQWF_JOB_CREATENODE, "TEST_DEFAULT", "n1");
  ASSERT_NE(node, nullptr);
  call<void>(node, VQWF_JOBNODE_SETERRORSINK, &nodeSink.base);
  reports.clear();
  /* the frame every table entry runs in */
  EXPECT_EQ(VqwfGuarded<&throwsNoMemory>::call(node, 1), -1);
  // The expected text is built the same way from message 444, so the test does not depend on its
  // wording.
  WECallCtx memory;
  wf_message(&memory, __FILE__, __LINE__, 444);
  std::string text = memory.message.str();
  EXPECT_EQ(reports, (std::vector<std::string>{"node:" + text, "job:" + text, "engine:" + text}));
  reports.clear();
  EXPECT_STREQ(VqwfGuarded<&throwsText>::call(job), "");
  ASSERT_EQ(reports.size(), 2u);
  // For a standard exception its what() text is appended. The job is the handle called, so the
  // report starts there and goes on to the engine.
  EXPECT_EQ(reports[0], "job:The call failed inside the workflow library: broken invariant");
  reports.clear();
  // An int carries no description, so a fixed phrase takes the place of the text. The exception
  // still must not leave the entry, since the callers use a plain-function interface.
  EXPECT_EQ(VqwfGuarded<&throwsAnything>::call(eh), nullptr);
  EXPECT_EQ(reports, (std::vector<std::string>{"engine:The call failed inside the workflow library: an unknown exception"}));
  call<void>(node, VQWF_JOBNODE_RELEASE);
}

TEST_F(PlainTest, TextsWithExplicitLengths) {
  job = newJob();
  vqwf_handle* other = newJob();
  // The node handle is not needed and is released at once; the node stays in the job and appears
  // in its XML.
  call<void>(call<vqwf_handle*>(other, VQWF_JOB_CREATENODE, "FORK", "a"), VQWF_JOBNODE_RELEASE);
  const char* xml = nullptr;
  int length = 0;
  ASSERT_EQ(call(other, VQWF_JOB_TOXML, &xml, &length), 0);
  // The open bracket would break the parse if loadXml read past the given length.
  std::string padded = std::string(xml, (size_t)length) + "<trailing garbage";
  EXPECT_EQ(call(job, VQWF_JOB_LOADXML, padded.c_str(), length), 0) << (reports.empty() ? "" : reports[0]);
  EXPECT_EQ(call(job, VQWF_JOB_GETNODECOUNT), 1);
  EXPECT_EQ(call(job, VQWF_JOB_LOADXML, padded.c_str(), 0), -1);
  std::string huge(1 << 20, 'x');
  // A megabyte of text that is not XML must end in an ordinary failure, and the node count checked
  // below shows that it added nothing.
  EXPECT_EQ(call(job, VQWF_JOB_PASTEXML, huge.c_str(), (int)huge.size()), -1);
  // Both jobs hold a node made with the id "a", and pasting still raises the count from 1 to 2, so
  // an equal id does not replace the node already there.
  EXPECT_EQ(call(job, VQWF_JOB_PASTEJOB, other), 0);
  EXPECT_EQ(call(job, VQWF_JOB_GETNODECOUNT), 2);
  // Built by hand to wrap nothing. Pasting it counts as success and leaves the two nodes alone.
  vqwf_handle empty{vqwf_job_table, nullptr, eh, nullptr};
  EXPECT_EQ(call(job, VQWF_JOB_PASTEJOB, &empty), 0) << "an empty other handle does nothing";
  EXPECT_EQ(call(job, VQWF_JOB_GETNODECOUNT), 2);
  call<void>(other, VQWF_JOB_RELEASE);
}

}  // namespace
