/*
** Job logs, files, execution info and parameters: the request check and
** the chunk reader as tables of cases, then the back ends over real jobs
** of a server inside the test process: chunks of log, state and generated
** files and the refusals around the state directory, deletion while
** another request reads the job, the running job's execution info, and
** the parameters of batch jobs and process services.
*/
#include "joblogs.h"

#include <fcntl.h>
#include <limits.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>

#include "job_test_fixture.h"
#include "tempdir_testing.h"

namespace vqsrv {
namespace {

// Each row pairs a type code with the FieldType it must become. Code 6 lies just above the range
// and -1 just below 0, so an off-by-one bound shows up, and INT_MAX covers codes far outside it.
TEST(JobFieldType, KeepsTheFieldTypesAndMapsTheRestToUnknown) {
  const int rows[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 0}, {9, 0}, {-1, 0}, {INT_MAX, 0}};
  for (const auto& r : rows) EXPECT_EQ(job_field_type(r[0]), r[1]) << r[0];
}

// A path, when given, takes over from getStats: the full path row passes although its getStats is
// 7, while the same request with an empty path and getStats 2 is refused. That row also shows the
// normal form: doubled slashes and "." steps disappear and the separators become backslashes. A
// ".." step is refused rather than resolved.
TEST(JobFileRequest, ChecksAndNormalises) {
  // One slash and 4095 letters make exactly 4096 bytes, a length this check still accepts.
  std::string long_path = "/" + std::string(4095, 'a');
  struct {
    const char* what;
    std::string job_id, path;
    int get_stats, chunk, rc;
    const char* normalised; /* the path afterwards, or null when absent */
  } cases[] = {
      {"log file", "1:2:PUBLIC", "\x01", 0, 0, 0, nullptr},
      {"state file", "1:2:PUBLIC", "\x01", 1, 5, 0, nullptr},
      {"no job id", "", "\x01", 0, 0, -20, nullptr},
      {"getStats 2", "1:2:PUBLIC", "\x01", 2, 0, -20, nullptr},
      {"getStats -1 without a path", "1:2:PUBLIC", "\x01", -1, 0, -20, nullptr},
      {"chunk -1", "1:2:PUBLIC", "\x01", 0, -1, -20, nullptr},
      {"empty path is no path", "1:2:PUBLIC", "", 0, 0, 0, nullptr},
      {"empty path, getStats 2", "1:2:PUBLIC", "", 2, 0, -20, nullptr},
      {"a full path", "1:2:PUBLIC", "/var/x//./y.txt", 7, 0, 0, "\\var\\x\\y.txt"},
      {"a drive", "1:2:PUBLIC", "C:", 0, 0, -20, nullptr},
      {"a drive path", "1:2:PUBLIC", "C:/x/y", 0, 0, -20, nullptr},
      {"the root", "1:2:PUBLIC", "/", 0, 0, -20, nullptr},
      {"a parent step", "1:2:PUBLIC", "/a/b/../../etc/passwd", 0, 0, -20, nullptr},
      {"an access-list directory", "1:2:PUBLIC", "/a/.acl/b", 0, 0, -20, nullptr},
      {"a 4096-byte path", "1:2:PUBLIC", long_path, 0, 0, 0, nullptr},
      {"a path and chunk -1", "1:2:PUBLIC", "/a/b", 0, -1, -20, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The check rewrites the request in place, so every case works on its own copies, which must
    // outlive req because it only points into them.
    std::string id = c.job_id, path = c.path;
    // The one-byte string "\x01" marks a row whose filePath is a null pointer, which keeps it
    // apart from the rows that pass an empty string.
    job_log_request req{&id[0], path == "\x01" ? nullptr : &path[0], c.get_stats, c.chunk};
    EXPECT_EQ(job_file_req_check(9, &req), c.rc);
    if (c.rc != 0) continue;
    // A null here means only that the text is not compared: the 4096-byte row keeps its path but
    // gives no expected form.
    if (c.normalised != nullptr) {
      EXPECT_STREQ(req.filePath, c.normalised);
    }
    // An accepted path forces getStats to -1, so 7 comes out as -1 in the full path row. Without a
    // path the value stays as asked, such as 1 in the state file row.
    if (req.filePath != nullptr)
      EXPECT_EQ(req.getStats, -1);
    else
      EXPECT_EQ(req.getStats, c.get_stats);
  }
  // A missing request is -1, unlike a request with a bad field, which is -20.
  EXPECT_EQ(job_file_req_check(9, nullptr), -1);
}

class ChunkFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
  }
  // Creates a file of the given size whose contents tell the position: the byte at offset i is 'a'
  // + i % 26. A chunk's first byte thus shows whether reading began at the right place, for
  // example 'y' at offset 128 and 'k' at offset 192.
  std::string Write(const std::string& name, size_t size) {
    std::string path = dir_ + "/" + name;
    std::string text(size, '\0');
    for (size_t i = 0; i < size; i++) text[i] = (char)('a' + i % 26);
    // The unnamed stream is closed at the end of the statement, so the whole file is on disk
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  vqtest::TempDir tmp_{"vq_chunk"};
  std::string dir_;
};

// A chunk is twice the setting, and only a chunk that comes up short ends the file. With setting
// 32 the 197-byte file gives 64, 64, 64 and 5 bytes, and the last one answers -1. The 1048576-byte
// file fills chunk 0 exactly, so it still names chunk 1, which is empty. With setting INT_MAX,
// chunk 1 starts at 4294967294, which would be -2 in a signed 32-bit offset.
TEST_F(ChunkFile, ChunksEndWithAShortOrEmptyOneAndOffsetsAre64Bits) {
  std::string exact = Write("exact", 1048576), small = Write("small", 1000), three = Write("three", 3 * 64 + 5);
  struct {
    std::string path;
    int setting, chunk;
    size_t size;
    int next;
    size_t first; /* offset of the chunk's first byte */
  } cases[] = {
      {exact, 524288, 0, 1048576, 1, 0},
      {exact, 524288, 1, 0, -1, 0},
      {exact, 524288, INT_MAX, 0, -1, 0}, /* 2^31 - 1 MB chunks in: far past the end */
      {small, 524288, 0, 1000, -1, 0},
      {three, 32, 0, 64, 1, 0},
      {three, 32, 2, 64, 3, 128},
      {three, 32, 3, 5, -1, 192},
      {three, INT_MAX, 1, 0, -1, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.chunk));
    unsigned char* data = nullptr;
    // The 99s are values no case expects, so an output the reader forgot to set fails the
    // comparison.
    size_t size = 99;
    int next = 99;
    ASSERT_EQ(job_read_chunk(c.path.c_str(), 1, c.setting, c.chunk, result_alloc_heap(), &data, &size, &next), 0);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(next, c.next);
    // An empty chunk has no first byte to look at, and whether its buffer is null is left open.
    if (size > 0) {
      EXPECT_EQ(data[0], (unsigned char)('a' + c.first % 26));
    }
    free(data);
  }
  unsigned char* data = nullptr;
  size_t size = 0;
  int next = 0;
  // A file that cannot be opened is an error, not an empty last chunk, and data must stay null so
  // that the caller has nothing to release.
  EXPECT_EQ(job_read_chunk((dir_ + "/missing").c_str(), 1, 524288, 0, result_alloc_heap(), &data, &size, &next), -1);
  EXPECT_EQ(data, nullptr);
}

/* ---- the back ends over real jobs ---------------------------------------- */

struct log_answer {
  // Starts zeroed, so the destructor can free the fields after a refusal and the tests can check
  // that a refused request filled in nothing.
  job_log_response r{};
  int rc = 0;
  // The answer owns both buffers. It is passed by pointer throughout, as a copy would free them
  // twice.
  ~log_answer() {
    free(r.fileName);
    free(r.data);
  }
  // The length comes from dataSize, since a chunk is raw bytes and need not end in a zero byte.
  std::string text() const { return std::string(reinterpret_cast<const char*>(r.data), r.dataSize); }
};

class Logs : public JobRequestTest {
 protected:
  // Runs one GetJobLog request under request id 600, the id the expected server log lines carry. A
  // null path means no filePath at all, and then get_stats chooses between the log and the state
  // file.
  void Get(log_answer* a, const std::string& id, int get_stats, int chunk = 0, const char* path = nullptr,
           auth_user* user = SEC_NO_SECURITY) {
    // job_get_file normalises the request in place, so it gets writable copies instead of the
    // caller's strings.
    std::string i = id, p = path != nullptr ? path : "";
    job_log_request req{&i[0], path != nullptr ? &p[0] : nullptr, get_stats, chunk};
    a->rc = job_get_file(mgr(), result_alloc_heap(), user, 600, &req, &a->r);
  }
  // Runs one DeleteJobLog request under request id 601 and returns its code. The status text is
  // checked only on success; after a failure it is still null unless the call set it, and free
  // accepts null.
  int Delete(const std::string& id, auth_user* user = SEC_NO_SECURITY) {
    std::string i = id;
    delete_job_log_request req{&i[0]};
    char* status = nullptr;
    int rc = job_delete_log(mgr(), result_alloc_heap(), user, 601, &req, &status);
    if (rc == 0) {
      EXPECT_STREQ(status, "success");
    }
    free(status);
    return rc;
  }
  // Gives the directory part of the finished job's state file, without the trailing slash:
  // "/s/abc/f" would give "/s/abc". The result is empty when the job is not found or has no state
  // file.
  std::string StateDir(uint32_t rid) {
    done_job* d = Finished(rid);
    EXPECT_NE(d, nullptr);
    if (d == nullptr || d->job->state_file == nullptr) return "";
    std::string f = d->job->state_file;
    return f.substr(0, f.rfind('/'));
  }
};

TEST_F(Logs, ChunksOfTheLogStateAndGeneratedFiles) {
  Init({});
  posted_job with_state = PostFinished("writes_state_and_ends", true);
  posted_job plain = PostFinished("logs_and_ends");
  posted_job other = PostFinished("writes_state_and_ends", true);
  // Both jobs run the same workflow, yet each must have its own directory, or the refusals below
  // for another job's files would prove nothing.
  std::string dir = StateDir(with_state.rid), other_dir = StateDir(other.rid);
  ASSERT_FALSE(dir.empty());
  ASSERT_NE(dir, other_dir);

  log_answer log;
  Get(&log, with_state.id, 0);
  ASSERT_EQ(log.rc, 0);
  /* files are named relative to their store: the job logs, the state
  ** directories; the server log keeps the path */
  std::string log_file = Finished(with_state.rid)->job->log_file;
  std::string logs_dir = srv_->core.job_logs_dir;
  // The log path must begin with the logs directory, because the next check cuts off that many
  // characters to get the expected relative name.
  ASSERT_EQ(log_file.compare(0, logs_dir.size(), logs_dir), 0);
  EXPECT_EQ(std::string(log.r.fileName), log_file.substr(logs_dir.size()));
  EXPECT_NE(log.text().find("[ROOT]Setting Execution State: SUCCESS"), std::string::npos);
  EXPECT_EQ(log.r.nextchunkIdx, -1);
  EXPECT_TRUE(LogHas("rid:600; job's finished, sent chunk 0 from file: " + log_file));

  log_answer state;
  Get(&state, with_state.id, 1);
  ASSERT_EQ(state.rc, 0);
  EXPECT_EQ(state.text(), "state=running\nstate=3\n");
  std::string state_dir_name = dir.substr(dir.rfind('/') + 1);
  // Searching backwards from position 0 can match only at the start, so this tests that the name
  // begins with the state directory's own name.
  EXPECT_EQ(std::string(state.r.fileName).rfind(state_dir_name + "/", 0), 0u) << state.r.fileName;

  log_answer generated;
  // The file is asked for by its full path, and getStats 0 does not turn this into a request for
  // the log.
  Get(&generated, with_state.id, 0, 0, (dir + "/extra.txt").c_str());
  ASSERT_EQ(generated.rc, 0);
  EXPECT_EQ(generated.text(), "some text\n");
  EXPECT_EQ(std::string(generated.r.fileName), state_dir_name + "/extra.txt");

  /* a link inside the state directory that leads out of it */
  ASSERT_EQ(symlink(Finished(plain.rid)->job->log_file, (dir + "/link.txt").c_str()), 0);
  // This file exists and is readable, so its refusal comes from belonging to another job and not
  // from being absent. The link made above points at the same file.
  std::string outside = Finished(plain.rid)->job->log_file;
  // Most rows are -18 because the path does not lead to a file below this job's state directory.
  // The sibling row catches a plain prefix comparison: with directory "/s/abc", the path
  // "/s/abcx/extra.txt" shares the beginning but lies outside. The parent step is -20 because the
  // request check turns it down before any directory is compared.
  struct {
    const char* what;
    std::string path;
    int rc;
  } refused[] = {
      {"another job's log", outside, -18},
      {"another job's state directory", other_dir + "/extra.txt", -18},
      {"a link out of the directory", dir + "/link.txt", -18},
      {"the directory's name elsewhere", "/tmp" + dir.substr(dir.rfind('/')) + "/extra.txt", -18},
      {"a sibling with the same beginning", dir + "x/extra.txt", -18},
      {"the directory itself", dir, -18},
      {"a parent step through the directory", dir + "/../" + other_dir.substr(other_dir.rfind('/') + 1) + "/extra.txt", -20},
      {"a 4096-byte path", dir + "/" + std::string(4096, 'x'), -18},
  };
  for (auto& c : refused) {
    SCOPED_TRACE(c.what);
    log_answer a;
    Get(&a, with_state.id, 0, 0, c.path.c_str());
    EXPECT_EQ(a.rc, c.rc);
    EXPECT_EQ(a.r.fileName, nullptr);
    EXPECT_EQ(a.r.data, nullptr);
  }
  EXPECT_TRUE(LogHas("rid:600; job state path: " + dir));
  EXPECT_TRUE(LogHas("rid:600; authorization denied (file/jobID mismatch)"));

  /* no state file: -23 for the state file and for a generated one */
  log_answer none, none2;
  Get(&none, plain.id, 1);
  EXPECT_EQ(none.rc, -23);
  Get(&none2, plain.id, 0, 0, (dir + "/extra.txt").c_str());
  EXPECT_EQ(none2.rc, -23);
  EXPECT_TRUE(LogHas("rid:600; no state file for this job"));

  // A well-formed id that matches no job gives -16, while an id that cannot be split into its
  // parts gives -1.
  log_answer unknown;
  Get(&unknown, "1:2:PUBLIC", 0);
  EXPECT_EQ(unknown.rc, -16);
  EXPECT_TRUE(LogHas("rid:600; failed to find a running/done job"));
  log_answer unparsed;
  Get(&unparsed, "no-colon", 0);
  EXPECT_EQ(unparsed.rc, -1);
}

// Reads the log through the whole request with the default chunk setting, where a chunk is 1048576
// bytes.
TEST_F(Logs, ALogOfExactlyTwoChunkSettingsEndsWithAnEmptyChunk) {
  Init({});
  posted_job p = PostFinished("logs_and_ends");
  std::string log_file = Finished(p.rid)->job->log_file;
  // The job has finished, so its log can be replaced by one of exactly one chunk.
  std::ofstream(log_file, std::ios::binary | std::ios::trunc) << std::string(1048576, 'z');
  // Chunk 4096 begins at 4096 × 1048576 = 2^32, which would wrap to 0 in 32 bits and return the
  // first chunk again instead of an empty one.
  struct {
    int chunk;
    size_t size;
    int next;
  } cases[] = {{0, 1048576, 1}, {1, 0, -1}, {INT_MAX, 0, -1}, {4096, 0, -1}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.chunk);
    log_answer a;
    Get(&a, p.id, 0, c.chunk);
    ASSERT_EQ(a.rc, 0);
    EXPECT_EQ(a.r.dataSize, c.size);
    EXPECT_EQ(a.r.nextchunkIdx, c.next);
  }
  EXPECT_TRUE(LogHas("rid:600; returning last chunk of the file"));
}

TEST_F(Logs, RunningJobsGiveTheirLogButNoGeneratedFile) {
  Init({});
  posted_job p = Post("writes_state", true);
  std::string log_file = Running(p.rid)->log_file;
  // The job runs in its own time, so the test waits up to 200 × 10 ms for the log file to appear
  // before asking for it.
  for (int tries = 0; tries < 200 && !path_exists(log_file); tries++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  log_answer log;
  Get(&log, p.id, 0);
  EXPECT_EQ(log.rc, 0);
  EXPECT_TRUE(LogHas("rid:600; job's running, sent chunk 0 from file: "));
  log_answer state;
  // The job is known and still running, so the state file is refused with -16, not with the -23 of
  // a finished job that has none.
  Get(&state, p.id, 1);
  EXPECT_EQ(state.rc, -16);
  EXPECT_TRUE(LogHas("rid:600; cannot get job-generated file for running job"));
  /* and a running job is no finished one to delete */
  EXPECT_EQ(Delete(p.id), -22);
  EXPECT_TRUE(LogHas("rid:601; failed to find a finished job"));
  // The refused delete must leave the running job in place.
  ASSERT_NE(Running(p.rid), nullptr);
}

TEST_F(Logs, OnlyOwnersAndAdministratorsReadOrDelete) {
  InitSecure();
  posted_job p = PostFinished("logs_and_ends");
  Own(&p, "alice");
  log_answer as_mallory, as_ann, as_alice;
  Get(&as_mallory, p.id, 0, 0, nullptr, Login("mallory"));
  EXPECT_EQ(as_mallory.rc, -18);
  EXPECT_TRUE(LogHas("rid:600; authorization denied (not owner)"));
  Get(&as_ann, p.id, 0, 0, nullptr, Login("ann"));
  EXPECT_EQ(as_ann.rc, 0);
  Get(&as_alice, p.id, 0, 0, nullptr, Login("alice"));
  EXPECT_EQ(as_alice.rc, 0);
  // The refused delete comes first, since after a successful one the job would be gone and the
  // answer would be -22 for everyone.
  EXPECT_EQ(Delete(p.id, Login("mallory")), -18);
  EXPECT_EQ(Delete(p.id, Login("alice")), 0);
}

TEST_F(Logs, DeleteWaitsForTheReaderAndRemovesEveryTrace) {
  // History is switched on so that there is a row for the delete to remove.
  Init({{"ZMSERVER/JOBS_KEEP_HISTORY", "yes"}});
  posted_job p = PostFinished("writes_state_and_ends", true);
  done_job* d = Finished(p.rid);
  ASSERT_NE(d, nullptr);
  // The paths are copied now because the delete takes away the job entry that d points to.
  std::string log_file = d->job->log_file, dir = StateDir(p.rid);
  ASSERT_TRUE(path_exists(log_file));
  ASSERT_TRUE(path_exists(dir + "/extra.txt"));
  // Counts the history rows of this job over a fresh read-only connection, so each call sees what
  // is stored at that moment. A failed query leaves -1, which cannot be taken for the 0 expected
  // after the delete.
  auto rows = [&] {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(srv_->core.history_db_path, &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    std::string sql = "SELECT COUNT(*) FROM JobRunHistory_v2 WHERE RID = " + std::to_string(p.rid);
    int n = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    // The statement goes before the connection, as SQLite refuses to close a connection that still
    // has open statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
  };
  ASSERT_EQ(rows(), 1);

  /* another request reads the job: the delete returns once it is done */
  job_ref_take(d->job);
  // The value 1 means the delete has not returned, since its own codes are 0 or negative. It is
  // atomic because the test reads it while the other thread may write it.
  std::atomic<int> rc{1};
  std::thread deleter([&] { rc = Delete(p.id); });
  // Gives a delete that does not wait enough time to finish and be noticed. While the reference is
  // held, the call must not return and the log must still be there.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(rc.load(), 1);
  EXPECT_TRUE(path_exists(log_file));
  // Dropping the reference lets the delete go on, so d must not be used from here.
  job_ref_drop(d->job);
  // Joining makes the delete's work complete before the checks that follow, and a thread still
  // joinable at its destruction would end the program.
  deleter.join();
  EXPECT_EQ(rc.load(), 0);
  EXPECT_FALSE(path_exists(log_file));
  EXPECT_FALSE(path_exists(dir));
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(Finished(p.rid), nullptr);
  // This was the list's one entry, so both ends must become null.
  EXPECT_EQ(mgr()->done_head, nullptr);
  EXPECT_EQ(mgr()->done_tail, nullptr);
  // Four refusals with different codes: the job is already gone (-22), the id is empty (-20), the
  // id cannot be parsed (-1) and there is no request (-1).
  EXPECT_EQ(Delete(p.id), -22);
  EXPECT_EQ(Delete(""), -20);
  EXPECT_EQ(Delete("no-colon"), -1);
  EXPECT_EQ(job_delete_log(mgr(), result_alloc_heap(), SEC_NO_SECURITY, 1, nullptr, nullptr), -1);
}

// Three finished jobs stand in the order a, b, c. Removing c must move the tail back to b, and
// removing a must move the head on to b, which is then both ends of the list.
TEST_F(Logs, DeletingTheMiddleEntryKeepsTheListLinked) {
  Init({});
  posted_job a = PostFinished("logs_and_ends"), b = PostFinished("logs_and_ends"), c = PostFinished("logs_and_ends");
  EXPECT_EQ(Delete(c.id), 0); /* the tail */
  EXPECT_EQ(mgr()->done_tail, Finished(b.rid));
  EXPECT_EQ(Delete(a.id), 0); /* the head */
  EXPECT_EQ(mgr()->done_head, Finished(b.rid));
  // A new entry is attached behind the tail, so a tail or next pointer left stale by the deletes
  // would show here as d missing behind b.
  posted_job d = PostFinished("logs_and_ends");
  EXPECT_EQ(mgr()->done_tail, Finished(d.rid));
  EXPECT_EQ(mgr()->done_head->next, Finished(d.rid));
}

TEST_F(Logs, ExecutionInfoOfARunningJob) {
  Init({});
  posted_job running = Post("sleeps");
  posted_job finished = PostFinished("logs_and_ends");
  // Sends one GetExecutingJobInfo request under request id 602; on success the caller owns the
  // string placed in xml.
  auto ask = [&](const std::string& id, int flag, char** xml) {
    std::string i = id;
    exec_job_info_request req{&i[0], flag};
    return job_get_exec_info(mgr(), result_alloc_heap(), SEC_NO_SECURITY, 602, &req, xml);
  };
  char* xml = nullptr;
  EXPECT_EQ(ask(running.id, 1, &xml), -20);
  EXPECT_TRUE(LogHas("invalid 'infoFlag': 1"));
  EXPECT_EQ(ask(running.id, -1, &xml), -20);
  EXPECT_EQ(ask("", 0, &xml), -20);
  // The finished job is known to the server but has no execution to report, so it counts as not
  // found here.
  EXPECT_EQ(ask(finished.id, 0, &xml), -16);
  EXPECT_TRUE(LogHas("rid:602; failed to find a running job"));
  EXPECT_EQ(ask("no-colon", 0, &xml), -1);
  /* the runner is in its second step, the sleep, once it has logged */
  std::string info;
  // Asks up to 100 times, 20 ms apart, until the second step shows. The text is copied into info
  // before the buffer is freed, so the last answer is still there for the checks below.
  for (int tries = 0; tries < 100 && info.find("index=\"2\"") == std::string::npos; tries++) {
    ASSERT_EQ(ask(running.id, 0, &xml), 0);
    ASSERT_NE(xml, nullptr);
    info = xml;
    free(xml);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(info.rfind("<jobInfo name=\"sleeps\" state=\"1\" running=\"1\">", 0), 0u) << info;
  EXPECT_NE(info.find("<step index=\"2\" of=\"3\"/>"), std::string::npos) << info;
  // The logged size is that of the last answer, which is the one info still holds.
  EXPECT_TRUE(LogHas("rid:602; returning info string of " + std::to_string(info.size()) + " Bytes"));
  EXPECT_EQ(job_get_exec_info(mgr(), result_alloc_heap(), SEC_NO_SECURITY, 1, nullptr, &xml), -1);
}

/* ---- WorkFlowJobParams ------------------------------------------------ */

struct params_answer {
  // Starts empty, so the destructor can release it even when the request was refused before
  // anything was built.
  job_params_response r{};
  int rc = 0;
  char* description = nullptr;
  uint32_t file_time = 0;
  // The description is not part of the response, so job_params_free leaves it and it is freed on
  // its own.
  ~params_answer() {
    job_params_free(result_alloc_heap(), &r);
    free(description);
  }
};

class Params : public JobRequestTest {
 protected:
  // Asks for the parameters under request id 603. With extras it also passes the two optional
  // outputs, the file time and the description; without them both pointers are null and the fields
  // keep their initial values.
  void Ask(params_answer* a, const std::string& name, int type, bool extras = false) {
    std::string n = name;
    job_object obj{&n[0], type};
    job_params_request req{&obj, nullptr};
    a->rc = job_get_params(mgr(), result_alloc_heap(), SEC_NO_SECURITY, 603, extras ? &a->file_time : nullptr,
                           extras ? &a->description : nullptr, &req, &a->r);
  }
};

TEST_F(Params, InputsOutputsAndTablesOfABatchJob) {
  Init({});
  params_answer a;
  Ask(&a, "params", 1);
  ASSERT_EQ(a.rc, 0);
  ASSERT_EQ(a.r.inputNameCount, 2);
  EXPECT_STREQ(a.r.inputName[0], "REGION");
  EXPECT_STREQ(a.r.inputName[1], "MONTH");
  ASSERT_EQ(a.r.inDataTablesCount, 1);
  const job_data_table* in = a.r.inDataTables[0];
  EXPECT_STREQ(in->tableName, "CUSTOMERS");
  ASSERT_EQ(in->tableFieldsCount, 3);
  const char* names[] = {"ID", "NAME", "JOINED"};
  const int types[] = {FIELD_INTEGER, FIELD_STRING, FIELD_DATE};
  const int lengths[] = {10, 40, 8}; /* as the job file gives them */
  for (int i = 0; i < 3; i++) {
    EXPECT_STREQ(in->tableFields[i]->fieldName, names[i]);
    EXPECT_EQ(in->tableFields[i]->fieldType, types[i]);
    EXPECT_EQ(in->tableFields[i]->fieldLength, lengths[i]);
  }
  ASSERT_EQ(a.r.outputNameCount, 1);
  EXPECT_STREQ(a.r.outputName[0], "TOTAL");
  ASSERT_EQ(a.r.outDataTablesCount, 1);
  ASSERT_EQ(a.r.outDataTables[0]->tableFieldsCount, 3);
  EXPECT_EQ(a.r.outDataTables[0]->tableFields[1]->fieldType, FIELD_REAL);
  EXPECT_EQ(a.r.outDataTables[0]->tableFields[2]->fieldType, FIELD_UNKNOWN); /* type code 9 */
  EXPECT_EQ(a.description, nullptr);
  EXPECT_TRUE(LogHas("rid:603; batch job: params"));
  // No process was at hand for this first load, so the pool had to start one.
  EXPECT_TRUE(LogHas("rid:603; got new proc with PID: "));

  params_answer b;
  Ask(&b, "params", 1, true);
  ASSERT_EQ(b.rc, 0);
  ASSERT_NE(b.description, nullptr);
  EXPECT_STREQ(b.description, "Monthly sales by region");
  struct stat st;
  ASSERT_EQ(stat((std::string(srv_->core.batch_jobs_dir) + "params").c_str(), &st), 0);
  // The file time is handed out as 32 bits, so the value from stat is narrowed the same way before
  // comparing.
  EXPECT_EQ(b.file_time, (uint32_t)st.st_mtime);
  /* a job without a description gives none */
  params_answer c;
  Ask(&c, "sleeps", 1, true);
  ASSERT_EQ(c.rc, 0);
  EXPECT_EQ(c.description, nullptr);
  EXPECT_EQ(c.r.inputNameCount, 0);
  EXPECT_EQ(c.r.inDataTablesCount, 0);
}

/* The file time for the service descriptions comes without an access
** check; the parameters themselves need the right to run the job. */
TEST_F(Params, TheFileTimeNeedsNoAccessCheck) {
  InitSecure();
  auth_user* bob = Login("bob");
  std::string n = "params";
  job_object obj{&n[0], 1};
  job_params_request req{&obj, nullptr};
  job_params_response r{};
  // Without a place for the file time this is an ordinary parameter request, and bob may not run
  // the job.
  EXPECT_EQ(job_get_params(mgr(), result_alloc_heap(), bob, 604, nullptr, nullptr, &req, &r), -18);
  uint32_t when = 0;
  char* description = nullptr;
  // The same user and request now succeed because a file time is asked for, which skips the access
  // check. The response can be reused, as the refusal left nothing in it.
  ASSERT_EQ(job_get_params(mgr(), result_alloc_heap(), bob, 605, &when, &description, &req, &r), 0);
  EXPECT_GT(when, 0u);
  EXPECT_STREQ(description, "Monthly sales by region");
  EXPECT_EQ(r.inputNameCount, 2);
  free(description);
  job_params_free(result_alloc_heap(), &r);
  // Releasing also empties the response, so no pointer to freed names is left behind.
  EXPECT_EQ(r.inputName, nullptr);
}

TEST_F(Params, RefusedRequests) {
  Init({});
  // The line column is a piece of text the server log must contain, which tells apart causes that
  // share a code. The first three rows name a job that exists, so the type alone causes the -25.
  struct {
    const char* what;
    std::string name;
    int type, rc;
    const char* line;
  } cases[] = {
      {"a profile job", "params", 2, -25, "unsupported obj type 2"},
      {"a data service", "params", 0, -25, "unsupported obj type 0"},
      {"a repository object", "params", 4, -25, "unsupported obj type 4"},
      {"no name", "", 1, -20, "no job name given"},
      {"a 4096-byte name", std::string(4096, 'p'), 1, -20, "job name too long"},
      {"no such job", "nothing_here", 1, -6, "rid:603; failed to stat file: "},
      {"an invalid name", "par*ams", 1, -19, "rid:603; invalid file name: "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    params_answer a;
    Ask(&a, c.name, c.type);
    EXPECT_EQ(a.rc, c.rc);
    EXPECT_EQ(a.r.inputNameCount, 0);
    EXPECT_TRUE(LogHas(c.line));
  }
  // A request without an object is a bad request (-20), while no request at all is -1.
  job_params_request no_object{nullptr, nullptr};
  job_params_response r{};
  EXPECT_EQ(job_get_params(mgr(), result_alloc_heap(), SEC_NO_SECURITY, 1, nullptr, nullptr, &no_object, &r), -20);
  EXPECT_EQ(job_get_params(mgr(), result_alloc_heap(), SEC_NO_SECURITY, 1, nullptr, nullptr, nullptr, &r), -1);
}

TEST_F(Params, AHundredInputTables) {
  Init({});
  std::ofstream job(std::string(srv_->core.batch_jobs_dir) + "wide");
  job << "#vqwfproc\n";
  // Field B takes the type codes 0 to 6 in turn: T5 gets 5, a date, T6 gets 6, which must come
  // back as 0, and T7 starts again at 0.
  for (int i = 0; i < 100; i++) job << "input_table T" << i << " A:1:1 B:" << (i % 7) << ":2\n";
  // The job is read by another process, so the buffered text must reach the disk before the
  // request is made.
  job.close();
  params_answer a;
  Ask(&a, "wide", 1);
  ASSERT_EQ(a.rc, 0);
  ASSERT_EQ(a.r.inDataTablesCount, 100);
  EXPECT_EQ(a.r.inputNameCount, 0);
  for (int i = 0; i < 100; i++) {
    ASSERT_EQ(a.r.inDataTables[i]->tableFieldsCount, 2);
    EXPECT_EQ(a.r.inDataTables[i]->tableName, "T" + std::to_string(i));
    EXPECT_EQ(a.r.inDataTables[i]->tableFields[1]->fieldType, job_field_type(i % 7));
  }
}

TEST_F(Params, AProcessServiceLoadsThroughItsOwnPuddle) {
  Init({});
  std::ifstream in(std::string(VQ_TESTDATA_DIR) + "/jobs/params.wf");
  // The service is a copy of the params job placed only in the process services directory, so a
  // lookup in any other store cannot find it.
  std::ofstream(std::string(srv_->core.proc_svc_dir) + "svc.wf") << in.rdbuf();
  pp_pool* pool = srv_->core.proc_pool;
  // Taken before the request, so that the counts below show how many processes the request itself
  // added.
  int before = pp_live_count(pool);
  params_answer a;
  Ask(&a, "svc.wf", 3);
  ASSERT_EQ(a.rc, 0);
  EXPECT_EQ(a.r.inputNameCount, 2);
  EXPECT_EQ(a.r.inDataTablesCount, 1);
  EXPECT_TRUE(LogHas("rid:603; proc service: svc.wf"));
  /* the runner went back idle into FLOWRUNSVC: lending from there reuses it */
  EXPECT_EQ(pp_live_count(pool), before + 1);
  pp_process* proc = nullptr;
  int code = 0;
  char err[256];
  // Had the runner gone back anywhere else, this would start a second process and the count would
  // be before + 2.
  ASSERT_EQ(pp_obtain(pool, "FLOWRUNSVC", &proc, &code, err, sizeof err), 0) << err;
  EXPECT_EQ(pp_live_count(pool), before + 1);
  // Hands the process back, so it is not still lent out when the test ends.
  pp_release(pool, proc, 0);
  /* the batch jobs directory holds no such service */
  params_answer b;
  // The same name asked for as a batch job is -6, which shows that the type chooses the directory
  // searched.
  Ask(&b, "svc.wf", 1);
  EXPECT_EQ(b.rc, -6);
}

}  // namespace
}  // namespace vqsrv
