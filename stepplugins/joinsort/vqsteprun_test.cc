/*
** Tests of vqsteprun over the join and sort steps, run as a user runs it:
** the output renamed into place only after a run that ended well (a
** failed run, a refused parameter and a full disk leave no partial
** output and no temporary file), every write checked (a full device and
** a small full tmpfs), relative folders and the default temporary folder,
** a progress line on a terminal and nothing extra without one, and peak
** memory that stays flat as the input grows past the sort and join
** budgets.
*/
#include <pty.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "step_testing.h"

namespace fs = std::filesystem;

namespace {

using steptest::ProgramRun;
using steptest::TempDir;

/* Writes text into folder/name. */
void write_file(const std::string& folder, const char* name, const std::string& text) {
  std::ofstream(folder + "/" + name, std::ios::binary) << text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

/* The names in folder that begin with a dot (temporary outputs). */
std::vector<std::string> hidden_files(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string n = e.path().filename().string();
    if (!n.empty() && n[0] == '.' && n.rfind(".run.", 0) != 0) names.push_back(n);
  }
  return names;
}

ProgramRun steprun(const std::string& job, const std::string& output, const std::string& folder,
                   const std::vector<std::string>& env = {}) {
  std::vector<std::string> argv = {VQ_VQSTEPRUN, VQ_JSPLUG_LIBRARY, job};
  if (!output.empty()) argv.push_back(output);
  return steptest::run_program(argv, folder, env);
}

/* n rows of an id, a name and a 60-byte text. */
std::string rows_csv(size_t n, size_t from = 0) {
  std::string text = "id:integer,name,note\n";
  std::string note(60, 'n');
  for (size_t i = from; i < from + n; i++)
    text += std::to_string(i) + ",name " + std::to_string((i * 7919) % 100003) + "," + note + "\n";
  return text;
}

const char* kSortJob =
    "{\"step\": \"SORT\", \"parents\": [{\"csv\": \"in.csv\"}],"
    " \"parameters\": {\"SORT_FIELDS\": [[\"name\", false]]}}";

TEST(StepRun, TheOutputIsRenamedIntoPlaceAfterARunThatEndedWell) {
  TempDir dir("steprun");
  std::string d = dir.path();
  write_file(d, "in.csv", "id:integer,name\n1,b\n2,a\n3,c\n");
  write_file(d, "sort.json", kSortJob);
  ProgramRun run = steprun(d + "/sort.json", d + "/out.csv", dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(d + "/out.csv"), "id:integer,name:string\n3,c\n1,b\n2,a\n");
  EXPECT_TRUE(hidden_files(d).empty());
  /* Standard output when no OUTPUT is named. */
  run = steprun(d + "/sort.json", "", dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "id:integer,name:string\n3,c\n1,b\n2,a\n");
}

/* Every failed run exits 1 with a line that says why, and leaves an
** earlier OUTPUT as it was and no temporary file, also when the step had
** already written its header and rows. */
TEST(StepRun, AFailedRunLeavesNoPartialOutput) {
  struct Case {
    const char* what;
    std::string job;
    std::string parent;
    const char* says;
  } cases[] = {
      {"a misspelt parameter", "{\"step\": \"SORT\", \"parents\": [{\"csv\": \"in.csv\"}],"
                               " \"parameters\": {\"SORTFIELDS\": [[\"name\", true]]}}",
       "id:integer,name\n1,b\n", "host error: The step has no parameter \"SORTFIELDS\"."},
      {"a bad cell after rows went out",
       "{\"step\": \"UNION\", \"parents\": [{\"csv\": \"in.csv\"}, {\"csv\": \"in.csv\"}],"
       " \"parameters\": {\"FIELDS\": [[\"id\", \"id\", \"ID\"]]}}",
       "id:integer,name\n1,a\n2,b\nthree,c\n", "in.csv, line 4, column 1: \"three\" is not a value of type integer"},
      {"an unknown join type",
       "{\"step\": \"JOIN\", \"parents\": [{\"csv\": \"in.csv\"}, {\"csv\": \"in.csv\"}],"
       " \"parameters\": {\"JOINTYPE\": \"OUTER\", \"MEMLOAD\": \"LEFT\", \"JOINS\": [[0, \"id\", \"id\"]],"
       " \"OUTPUT_FIELDS\": [[\"id\", \"ID\", 0]]}}",
       "id:integer,name\n1,b\n", "JOINTYPE must be INNER, LEFT, RIGHT or FULL."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("steprun");
    std::string d = dir.path();
    write_file(d, "in.csv", c.parent);
    write_file(d, "job.json", c.job);
    write_file(d, "out.csv", "earlier output\n");
    ProgramRun run = steprun(d + "/job.json", d + "/out.csv", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(read_file(d + "/out.csv"), "earlier output\n");
    EXPECT_TRUE(hidden_files(d).empty());
    fs::remove(d + "/out.csv");
    run = steprun(d + "/job.json", d + "/out.csv", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fs::exists(d + "/out.csv")) << "no header-only file";
    EXPECT_TRUE(hidden_files(d).empty());
  }
}

/* A write the system refuses fails the run with the system's reason. */
TEST(StepRun, AFullDiskFailsTheRunWithTheSystemsReason) {
  TempDir dir("steprun");
  std::string d = dir.path();
  write_file(d, "in.csv", rows_csv(3000));
  write_file(d, "sort.json", kSortJob);
  /* A device that is always full, written as it goes. */
  ProgramRun run = steprun(d + "/sort.json", "/dev/full", dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("/dev/full: No space left on device"), std::string::npos) << run.err;
  /* A small tmpfs filled but for a few bytes, where the mount is allowed. */
  std::string mnt = d + "/small";
  fs::create_directory(mnt);
  if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here: " << strerror(errno);
  for (size_t left : {0, 4096, 20000}) {
    SCOPED_TRACE("bytes left " + std::to_string(left));
    fs::remove_all(mnt + "/fill");
    {
      std::ofstream fill(mnt + "/fill", std::ios::binary);
      std::string block(4096, 'f');
      while (fill.write(block.data(), block.size())) {
      }
    }
    /* Give back what the case leaves free. */
    fs::resize_file(mnt + "/fill", fs::file_size(mnt + "/fill") > left ? fs::file_size(mnt + "/fill") - left : 0);
    run = steprun(d + "/sort.json", mnt + "/out.csv", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(mnt + "/out.csv"));
    EXPECT_TRUE(hidden_files(mnt).empty());
  }
  umount(mnt.c_str());
}

/* A join of sides in key order spools its rows through a file of the
** temporary folder: a disk that refuses it fails the run with the
** system's reason and leaves no output. */
TEST(StepRun, AFullDiskFailsAMergedJoin) {
  TempDir dir("steprun");
  std::string d = dir.path();
  write_file(d, "a.csv", rows_csv(30000));
  write_file(d, "b.csv", rows_csv(30000, 10));
  std::string mnt = d + "/small";
  fs::create_directory(mnt);
  write_file(d, "join.json",
             "{\"step\": \"JOIN\", \"parents\": [{\"csv\": \"a.csv\"}, {\"csv\": \"b.csv\"}],"
             " \"options\": {\"BASE/TEMP\": \"small\"}, \"parameters\": {\"JOINTYPE\": \"INNER\","
             " \"JOINS\": [[0, \"id\", \"id\"]], \"OUTPUT_FIELDS\": [[\"id\", \"ID\", 0], [\"note\", \"L\", 0],"
             " [\"note\", \"R\", 1]]}}");
  ProgramRun good = steprun(d + "/join.json", d + "/out.csv", dir.path());
  ASSERT_EQ(good.status, 0) << good.err;
  EXPECT_NE(good.err.find("merged without sorting"), std::string::npos) << good.err;
  EXPECT_GT(fs::file_size(d + "/out.csv"), (uintmax_t)2 << 20) << "the spool's file was not used";
  fs::remove(d + "/out.csv");
  if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here: " << strerror(errno);
  ProgramRun full = steprun(d + "/join.json", d + "/out.csv", dir.path());
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("could not be written: no space is left on the device"), std::string::npos) << full.err;
  EXPECT_FALSE(fs::exists(d + "/out.csv"));
  EXPECT_TRUE(fs::is_empty(mnt));
  umount(mnt.c_str());
}

/* Relative folders are read from the description's folder, and without
** BASE/TEMP the sort spills into the system's temporary folder. */
TEST(StepRun, FoldersOfTheDescription) {
  TempDir dir("steprun");
  std::string d = dir.path();
  fs::create_directory(d + "/jobs");
  fs::create_directory(d + "/jobs/spill");
  fs::create_directory(d + "/tmp");
  write_file(d + "/jobs", "in.csv", rows_csv(2000));
  std::string job =
      "{\"step\": \"SORT\", \"parents\": [{\"csv\": \"in.csv\"}], \"options\": {\"BASE/SORTTEMP\": \"spill\"},"
      " \"parameters\": {\"SORT_FIELDS\": [[\"name\", true]], \"BASE/SORTBYTES\": 65536}}";
  write_file(d + "/jobs", "sort.json", job);
  ProgramRun relative = steprun(d + "/jobs/sort.json", d + "/a.csv", dir.path());
  ASSERT_EQ(relative.status, 0) << relative.err;
  write_file(d + "/jobs", "sort2.json",
             "{\"step\": \"SORT\", \"parents\": [{\"csv\": \"in.csv\"}], \"parameters\": {\"SORT_FIELDS\": "
             "[[\"name\", true]], \"BASE/SORTBYTES\": 65536}}");
  ProgramRun system = steprun(d + "/jobs/sort2.json", d + "/b.csv", dir.path(), {"TMPDIR=" + d + "/tmp"});
  ASSERT_EQ(system.status, 0) << system.err;
  EXPECT_EQ(read_file(d + "/a.csv"), read_file(d + "/b.csv"));
  /* A temporary folder that does not exist shows that the option was read
  ** from the description's folder. */
  write_file(d + "/jobs", "sort3.json",
             "{\"step\": \"SORT\", \"parents\": [{\"csv\": \"in.csv\"}], \"options\": {\"BASE/SORTTEMP\": \"none\"},"
             " \"parameters\": {\"SORT_FIELDS\": [[\"name\", true]]}}");
  ProgramRun missing = steprun(d + "/jobs/sort3.json", d + "/c.csv", dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(d + "/jobs/none"), std::string::npos) << missing.err;
}

/* Progress goes to a terminal, about once a second; a standard error
** that is no terminal gets nothing extra. The parent is a pipe that gives
** half its rows, then the rest a second and a half later, so that the
** run lasts long enough however fast the build is. */
TEST(StepRun, ProgressOnATerminalOnly) {
  TempDir dir("steprun");
  std::string d = dir.path();
  std::string all = rows_csv(40000);
  size_t half = all.find('\n', all.size() / 2) + 1;
  write_file(d, "in.csv", all);
  write_file(d, "sort.json", kSortJob);
  ProgramRun quiet = steprun(d + "/sort.json", d + "/out.csv", dir.path());
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find(" rows read, "), std::string::npos) << quiet.err;
  EXPECT_EQ(quiet.err.find('\r'), std::string::npos) << quiet.err;
  /* The same under a terminal, over the slow pipe. */
  fs::remove(d + "/in.csv");
  ASSERT_EQ(mkfifo((d + "/in.csv").c_str(), 0600), 0);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string job = d + "/sort.json", out = d + "/out2.csv";
    execl(VQ_VQSTEPRUN, VQ_VQSTEPRUN, VQ_JSPLUG_LIBRARY, job.c_str(), out.c_str(), (char*)nullptr);
    _exit(127);
  }
  std::thread feeder([&]() {
    std::ofstream pipe(d + "/in.csv", std::ios::binary);
    pipe.write(all.data(), (std::streamsize)half).flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    pipe.write(all.data() + half, (std::streamsize)(all.size() - half));
  });
  std::string screen;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break; /* EIO once the child has closed the terminal */
    screen.append(buffer, (size_t)n);
  }
  feeder.join();
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
  EXPECT_NE(screen.find(" rows read, "), std::string::npos) << screen;
  EXPECT_NE(screen.find("40000 rows sorted"), std::string::npos) << screen;
  EXPECT_EQ(read_file(d + "/out.csv"), read_file(d + "/out2.csv"));
}

/* Peak memory stays flat as the input grows six times, for a union
** (rows pass through) and for a sort and a sorted join past their
** budgets. */
TEST(StepRun, PeakMemoryIsFlatInTheInputSize) {
  struct Case {
    const char* what;
    std::string job;
  } cases[] = {
      {"UNION", "{\"step\": \"UNION\", \"parents\": [{\"csv\": \"a.csv\"}, {\"csv\": \"b.csv\"}],"
                " \"parameters\": {\"FIELDS\": [[\"id\", \"id\", \"ID\"], [\"note\", \"note\", \"NOTE\"]]}}"},
      {"SORT", "{\"step\": \"SORT\", \"parents\": [{\"csv\": \"a.csv\"}],"
               " \"parameters\": {\"SORT_FIELDS\": [[\"name\", true]], \"BASE/SORTBYTES\": 262144,"
               " \"CHUNKSIZE\": 65536}}"},
      {"JOIN, sides in key order (merged as they come)",
       "{\"step\": \"JOIN\", \"parents\": [{\"csv\": \"a.csv\"}, {\"csv\": \"b.csv\"}],"
       " \"options\": {\"BASE/SORTBYTES\": \"262144\"},"
       " \"parameters\": {\"JOINTYPE\": \"INNER\", \"JOINS\": [[0, \"id\", \"id\"]], \"CHUNKSIZE\": 65536,"
       " \"OUTPUT_FIELDS\": [[\"id\", \"ID\", 0], [\"note\", \"NOTE\", 1]]}}"},
      {"JOIN, the sorted way", "{\"step\": \"JOIN\", \"parents\": [{\"csv\": \"a.csv\"}, {\"csv\": \"b.csv\"}],"
                               " \"options\": {\"BASE/SORTBYTES\": \"262144\"},"
                               " \"parameters\": {\"JOINTYPE\": \"LEFT\", \"JOINS\": [[0, \"name\", \"name\"]],"
                               " \"CHUNKSIZE\": 65536, \"OUTPUT_FIELDS\": [[\"id\", \"ID\", 0], [\"note\", \"NOTE\", 1]]}}"},
  };
  TempDir dir("steprun");
  std::string d = dir.path();
  long peak[2] = {0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(d, "job.json", c.job);
    size_t sizes[2] = {20000, 120000};
    for (int s = 0; s < 2; s++) {
      write_file(d, "a.csv", rows_csv(sizes[s]));
      write_file(d, "b.csv", rows_csv(sizes[s], sizes[s] / 2));
      ProgramRun run = steprun(d + "/job.json", d + "/out.csv", dir.path(),
                               {"ASAN_OPTIONS=quarantine_size_mb=1:detect_leaks=0"});
      ASSERT_EQ(run.status, 0) << run.err;
      peak[s] = run.maxKiB;
    }
    /* The larger input is 20 MB more, which held whole would show. What
    ** grows is a sorted join's place of each side's record (8 bytes a row)
    ** and, under the sanitizers, their allocator's own tables. */
    EXPECT_LT(peak[1] - peak[0], 8 * 1024) << peak[0] << " KiB, then " << peak[1] << " KiB";
  }
}

}  // namespace
