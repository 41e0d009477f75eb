/*
** Start, run and stop of the real server program on a temporary home:
** the defaults, the configuration dump, failed starts and the ordered stop
** on SIGTERM.
*/
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server_fixture.h"

namespace vqsrv {
namespace {

/* The lines of a log without their time, level and logger prefix. */
std::vector<std::string> messages(const std::string& log) {
  // Each input line gives one output line, so an index into the result is also valid in
  // split_lines() of the same log.
  std::vector<std::string> out;
  for (const std::string& line : split_lines(log)) {
    // The marker is 9 characters long with its two blanks, hence at + 9 below. A line without it
    // is kept whole, which lets the same function read standard error, where some lines carry no
    // logger prefix.
    size_t at = line.find(" VQ.ZNS: ");
    out.push_back(at == std::string::npos ? line : line.substr(at + 9));
  }
  return out;
}

/* true when each of want occurs in lines, in this order. */
::testing::AssertionResult in_order(const std::vector<std::string>& lines,
                                    const std::vector<std::string>& want) {
  // Index of the first line still open to the next wanted text. Other lines may stand between two
  // matches, but a text wanted twice needs two separate lines: the row of '#' listed three times
  // in the defaults test must be logged at least three times.
  int at = 0;
  for (const std::string& w : want) {
    int found = -1;
    // Taking the earliest match is enough, since it leaves the most lines for the texts that
    // follow. The comparison is of whole lines, not of parts.
    for (int i = at; i < (int)lines.size(); i++)
      if (lines[i] == w) {
        found = i;
        break;
      }
    if (found < 0) return ::testing::AssertionFailure() << "missing or out of order: \"" << w << "\"";
    at = found + 1;
  }
  return ::testing::AssertionSuccess();
}

// A path that does not exist gives false, as does a plain file; stat follows symbolic links, so a
// link to a directory counts as one.
bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The whole sequence of a running server that is told to stop: the loop ends and the STOPs are
// processed before the shutdown begins.
const std::vector<std::string> k_stop_lines = {
    "received ZNS ALL STOP",       "ZNS monitor loop was stopped",  "SOAP STOP was processed",
    "WLP STOP was processed",      "begin ZNS shutdown",            "begin SOAP shutdown",
    "SOAP shutdown completed",     "WLP shutdown completed",        "Batch Jobs shutdown completed",
    "Process Pooler shutdown completed", "ZNS shutdown completed"};

// The shutdown part alone, for a start that failed: it has none of the lines about the stop
// request, the monitor loop or the STOPs, and does not ask for "begin SOAP shutdown".
const std::vector<std::string> k_shutdown_lines = {
    "begin ZNS shutdown",           "SOAP shutdown completed", "WLP shutdown completed",
    "Batch Jobs shutdown completed", "Process Pooler shutdown completed", "ZNS shutdown completed"};

TEST_F(ServerTest, RunsOnDefaultsAndStopsInOrderOnSigterm) {
  // ASSERT ends the test here when the start fails; the checks below need a running server and its
  // log.
  ASSERT_TRUE(Start());
  std::string log_path = LogPath();
  std::vector<std::string> lines = messages(Log());

  /* A new per-start work directory under var/server_logs/. */
  std::regex work_re(work_root_ + "\\d{8}-\\d{2}\\.\\d{2}-pid\\d+__[A-Za-z0-9]{6}/zmserver\\.log");
  EXPECT_TRUE(std::regex_match(log_path, work_re)) << log_path;
  // Only the file name is cut off, so work keeps its final '/'. The expected "WORK dir" line and
  // the joined "cur_work_dir" paths depend on that.
  std::string work = log_path.substr(0, log_path.size() - strlen("zmserver.log"));
  std::string var = home_ + "var/";
  for (const std::string& dir : {var + "data_services", var + "process_services",
                                 var + "batch_jobs", work + "cur_work_dir"})
    EXPECT_TRUE(is_dir(dir)) << dir;

  EXPECT_TRUE(in_order(lines, {
      "ZNS installation root: " + home_,
      "####################################",
      "Velquor Zenmark Server version 9.9 (build 196)",
      "####################################",
      "...  General Server Configuration  ...",
      "Server Executable = " + program_dir(),
      "WORK dir = " + work,
      "ZMSERVER/JOBS_ROOT_PATH = " + var,
      "Data Services = " + var + "data_services/",
      "Proc Services = " + var + "process_services/",
      "Batch Jobs = " + var + "batch_jobs/",
      "ZMSERVER/JOBS_LOGS_DIR = " + work,
      "ZMSERVER/JOBS_MAX_NUM = 25",
      "ZMSERVER/JOBS_QUEUE = 0",
      "ZMSERVER/JOBS_KEEP_HISTORY = 0",
      "ZMSERVER/JOBS_HISTORY_MAXAGE = -1",
      "ZMSERVER/JOBS_NO_STATE = 0",
      "ZMSERVER/LOG_CHUNK_SIZE = 524288",
      "DSNs dir = " + home_ + "etc/vqtkdsn/",
      "SAVED CONNs dir = " + home_ + "etc/dsn/",
      "REPOs dir = ",
      "MACROs dir = " + home_ + "etc/macros/",
      "ZMSERVER/IPACC/ALL_REQUESTS = [not set]",
      "ZMSERVER/IPACC/POST_DELETE = [not set]",
      "ZMSERVER/IPACC/NOSECURITY = [not set]",
      "ZNS job/svc file name comparisons:  case-sensitive",
      "ZMSERVER/THREADS/COUNT_MAX = 1024",
      "failed to get the default repository: no default repository is configured",
      "...  initializing WLP services  ...",
      "completed WLP services initialization",
      "...  initializing SOAP services  ...",
      "completed SOAP services initialization",
      "...  security subsystem disabled  ...",
      "...  collecting version info  ...",
      "ZNS initialization successful",
      "####################################",
  }));
  // The whole event text is compared, so a second event during the start would fail the test too.
  EXPECT_EQ(Events(), "105 information The service was started.\n");
  /* The job manager made the job io directory the server's current one. */
  std::error_code ec;
  // This must come before Stop(), because the /proc entry goes away with the process. The link's
  // target has no final '/', so one is added to compare with work. With ec given, an unreadable
  // link yields an empty path and a failed expectation instead of an exception.
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(last_pid_) + "/cwd", ec).string() + "/",
            work + "cur_work_dir/");

  EXPECT_EQ(Stop(), 0);
  // The log is read again, as the lines taken earlier end before the stop.
  lines = messages(Log());
  EXPECT_TRUE(in_order(lines, k_stop_lines));
  // in_order() would accept further lines after the last wanted one; this check makes the shutdown
  // line the final one.
  EXPECT_EQ(lines.back(), "ZNS shutdown completed");
  EXPECT_EQ(Events(),
            "105 information The service was started.\n108 information The service was stopped.\n");

  /* The loop notices the stop event at once, not after its next full tick;
  ** the bound leaves room for a loaded machine. */
  std::vector<std::string> raw = split_lines(Log());
  // The unstripped lines are searched here, because messages() removes the times that are compared
  // below.
  int posted = find_line(raw, "received ZNS ALL STOP");
  int ended = find_line(raw, "ZNS monitor loop was stopped");
  // These two assertions also guard the indexing of raw below: a missing line gives a negative
  // index.
  ASSERT_GE(posted, 0);
  ASSERT_GT(ended, posted);
  // Skips the first 11 characters of a line and turns the time of day after them into
  // milliseconds: 01:02:03.004 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
  auto millis = [](const std::string& line) {
    int h, m, s, ms;
    sscanf(line.c_str() + 11, "%d:%d:%d.%d", &h, &m, &s, &ms);
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
  };
  EXPECT_LT(millis(raw[ended]) - millis(raw[posted]), 1000);
}

TEST_F(ServerTest, ConfiguredValuesAndTheirLowerBounds) {
  // Values that are too low are not all treated alike: a COUNT_MAX of 3 is raised to 6, while -5
  // for LOG_CHUNK_SIZE and 0 for JOBS_MAX_NUM end as 524288 and 25, the values the defaults test
  // expects.
  WriteConfig({{"ZMSERVER/THREADS/COUNT_MAX", "3"},
               {"ZMSERVER/THREADS/IDLE_TIMEOUT", "0"},
               {"ZMSERVER/LOG_CHUNK_SIZE", "-5"},
               {"zmserver/jobs_max_num", "0"},             /* keys compare without case */
               {"ZMSERVER/JOBS_QUEUE", "yes"},
               {"ZMSERVER/JOBS_KEEP_HISTORY", "Yes"},      /* only "yes" is on */
               {"ZMSERVER/JOBS_HISTORY_MAXAGE", "30days"}, /* converted as atoi does */
               {"ZMSERVER/IPACC/NOSECURITY", "allow 127.0.0.1"},
               {"ZMSERVER/JOBS_ROOT_PATH", home_ + "objects/"},
               {"BASE/DEFAULT_REPOSITORY", "main"}});
  ASSERT_TRUE(Start());
  std::vector<std::string> lines = messages(Log());
  // The expected lines follow the order of the server's dump, not that of the keys above. The root
  // path was configured with a final '/' and is logged with one more, hence "objects//".
  EXPECT_TRUE(in_order(lines, {"ZMSERVER/JOBS_ROOT_PATH = " + home_ + "objects//",
                               "ZMSERVER/JOBS_MAX_NUM = 25", "ZMSERVER/JOBS_QUEUE = 1",
                               "ZMSERVER/JOBS_KEEP_HISTORY = 0", "ZMSERVER/JOBS_HISTORY_MAXAGE = 30",
                               "ZMSERVER/LOG_CHUNK_SIZE = 524288",
                               "ZMSERVER/IPACC/NOSECURITY = allow 127.0.0.1",
                               "ZMSERVER/THREADS/COUNT_MAX = 6", "using repository named: main"}));
  /* The missing object directories are made, below the doubled separator. */
  EXPECT_TRUE(is_dir(home_ + "objects/data_services"));
  EXPECT_EQ(Stop(), 0);
}

TEST_F(ServerTest, NoWorkSubdirsUsesTheRootAndKeepsTheOldLog) {
  std::string root = home_ + "logs/";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  // The old log must be in place before the start, so that the server finds the name taken.
  ASSERT_TRUE(write_file(root + "zmserver.log", "the former run\n"));
  WriteConfig({{"ZMSERVER/WORK_ROOT_PATH", root}, {"ZMSERVER/NO_WORK_SUBDIRS", "yes"}});
  ASSERT_TRUE(Start());
  EXPECT_EQ(LogPath(), root + "zmserver.log");
  std::vector<std::string> lines = messages(Log());
  ASSERT_TRUE(in_order(lines, {"renaming existing file:  " + root + "zmserver.log"}));
  // The new name ends with a suffix the test cannot foretell, so the line is found by its known
  // beginning; in_order() compares whole lines and could not do this.
  int renamed = find_line(lines, "new name is  " + root + "zmserver.log.");
  ASSERT_GE(renamed, 0);
  std::string moved = lines[renamed].substr(strlen("new name is  "));
  // The old text must be found under the new name, which shows that the log was moved and not
  // emptied.
  EXPECT_EQ(read_file(moved), "the former run\n");
  EXPECT_TRUE(in_order(lines, {"WORK dir = " + root}));
  EXPECT_EQ(Stop(), 0);
}

/* A home named by a relative path is the folder it names from where the
** program was started, although the server then works in a folder of its
** own (the job io directory). */
TEST_F(ServerTest, ARelativeHomeIsReadFromTheStartingFolder) {
  std::string relative = std::filesystem::relative(home_).string();
  // An empty result would slip through the next check, since relative[0] is then the terminating
  // zero and not '/'.
  ASSERT_FALSE(relative.empty());
  ASSERT_NE(relative[0], '/');
  WriteConfig({});
  ASSERT_TRUE(Start({"-home", relative})) << Stderr();
  // The log must show the absolute home although only the relative one was passed.
  EXPECT_TRUE(in_order(messages(Log()), {"ZNS installation root: " + home_}));
  EXPECT_EQ(Stop(), 0);
}

struct failed_start {
  const char* name;
  key_table keys;
  // The server's own code, which appears in the event text; the process exit code is 1 in every
  // case.
  int code;
  std::string message; /* logged before "ZNS initialization failed": the reason */
};

TEST_F(ServerTest, FailedStartsEndWithTheShutdownAndExitCode1) {
  // The parent folders are missing as well, so stat fails with error 2, ENOENT. The expected
  // message has a '/' that is not in the configured value.
  const std::string missing = home_ + "no/such/logs";
  const failed_start cases[] = {
      {"job logs directory missing", {{"ZMSERVER/JOBS_LOGS_DIR", missing}}, -7,
       "error 2 from stat on ZMSERVER/JOBS_LOGS_DIR = " + missing + "/"},
      {"security without administrators",
       {{"ZMSERVER/SECURE", "yes"}, {"BASE/AUTH_SERVER_LOC", home_}}, -7,
       "Security is enabled. Must configure ZNS Administrators group"},
      {"security without a server", {{"ZMSERVER/SECURE", "yes"}}, -1,
       "must set 'BASE/AUTH_SERVER_LOC'"},
      {"unknown server definition", {{"ZMSERVER/NAME", "nowhere"}}, -1,
       "Did not locate server definition 'nowhere' in metadata (cannot read " + home_ +
           "etc/authsvc/servers: No such file or directory)."},
      {"wrong pooling value", {{"POOLING/APISVC/MAXIMUM_PROCESSES", "many"}}, -1,
       "failed to create Process Pool: POOLING/APISVC/MAXIMUM_PROCESSES must be a count of "
       "processes, not 'many'"},
  };
  for (const failed_start& c : cases) {
    SCOPED_TRACE(c.name);
    // Events add up over the cases, so the length before the start marks where this case's own
    // events begin.
    std::string events_before = Events();
    // The cases rely on a fresh configuration each time: "security without a server" works only
    // without the BASE/AUTH_SERVER_LOC of the case before it.
    WriteConfig(c.keys);
    EXPECT_FALSE(Start());
    EXPECT_EQ(exit_code_, 1);
    std::vector<std::string> lines = messages(Log());
    EXPECT_TRUE(in_order(lines, {c.message, "ZNS initialization failed"}));
    int failed = find_line(lines, "ZNS initialization failed");
    // The search begins at the failure line, so shutdown lines logged before it would not count.
    // If that line is missing, the whole log is searched, which avoids an iterator before begin().
    EXPECT_TRUE(in_order(std::vector<std::string>(lines.begin() + (failed < 0 ? 0 : failed), lines.end()),
                         k_shutdown_lines));
    /* The reason goes to the event log and, with the log's path, to the
    ** standard error. */
    EXPECT_EQ(Events().substr(events_before.size()),
              "109 error Initialization failed with " + std::to_string(c.code) + " (" + c.message +
                  ")\n104 error The initialization process failed.\n");
    // The comparison is exact: once the log is open, standard error holds just these two lines.
    EXPECT_EQ(Stderr(), "vqintgsvr: the server did not start: " + c.message + "\nvqintgsvr: its log is " +
                            LogPath() + "\n");
  }
}

TEST_F(ServerTest, UnreadableConfigurationStopsTheStart) {
  std::string cfg = home_ + "etc/zmserver.cfg";
  struct {
    const char* name;
    std::string reason;
    // A plain function pointer, so the lambdas cannot capture cfg and get the path as an argument.
    void (*prepare)(const std::string& cfg);
  } cases[] = {
      {"missing", "No such file or directory", [](const std::string& p) { unlink(p.c_str()); }},
      {"a directory", "it is a directory, not a file",
       [](const std::string& p) { mkdir(p.c_str(), 0755); }},
      {"a line without '='", "line 2 is not of the form AREA/NAME = value",
       [](const std::string& p) { write_file(p, "ZMSERVER/WLP = no\nZMSERVER/JOBS_QUEUE\n"); }},
      {"a key without an area", "line 1: 'JOBS_QUEUE' is not a key of the form AREA/NAME",
       [](const std::string& p) { write_file(p, "JOBS_QUEUE = yes\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The former case may have left a file or a directory under this name; either would spoil the
    // next one, as mkdir fails on an existing name and a directory cannot be written as a file. A
    // name that does not exist is no error here.
    std::filesystem::remove_all(cfg);
    c.prepare(cfg);
    std::filesystem::remove_all(home_ + "var");
    EXPECT_FALSE(Start());
    EXPECT_EQ(exit_code_, 1);
    /* No work directory was chosen yet, so the log never opened and its
    ** lines went to the standard error. */
    std::vector<std::string> lines = messages(Stderr());
    EXPECT_TRUE(in_order(lines, {"failed to read file " + cfg + "; err: " + c.reason,
                                 "ZNS initialization failed", "begin ZNS shutdown",
                                 "ZNS shutdown completed"}));
    std::string reason = "failed to read file " + cfg + "; err: " + c.reason;
    // The events are searched, not compared as a whole, so those of former cases may precede. Each
    // case has its own reason, so an older event cannot satisfy the check.
    EXPECT_NE(Events().find("109 error Initialization failed with -7 (" + reason + ")\n"
                            "104 error The initialization process failed.\n"),
              std::string::npos);
    // The reason is the last line: unlike the failed starts above, no line with a log path follows
    // it.
    EXPECT_EQ(lines.back(), "vqintgsvr: the server did not start: " + reason);
  }
}

}  // namespace
}  // namespace vqsrv
