// The file log action through its contract: where its file goes, that it is
// always a new file, the header, lines and footer it writes, the file left
// or deleted at release, and the failures it reports.
#include "evplugin_filelog.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "evt_plugin_test_fakes.h"
#include "sysfileio.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The names of the files in dir.
Lines filesIn(const std::string& dir) {
  // The order in which a directory is walked is unspecified, so callers compare the number of
  // names, or a list that can hold one name at most in a passing run.
  Lines names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// One action at a time lives in p_. init releases the former one before it makes the next, so a
// test can call it repeatedly, and release clears the pointer so that TearDown does not release
// the same action twice.
class FileLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // With an empty path, dir_ + "/a.log" would name a file in the root directory. A failed
    // assertion here keeps the test body from running.
    ASSERT_FALSE(dir_.empty());
    row_.text("CITY", "Lyon");
    row_.text("EMPTY", "");
  }
  void TearDown() override {
    // The fault goes off first, so that a test which stopped early passes it on neither to the
    // release below nor to the next test.
    np_fio_fault_set(NP_FIO_FAULT_OFF, 0, 0);
    if (p_ != nullptr) p_->release();
  }
  // A new action made and given the run context and the event data.
  bool init(const std::string& xml) {
    if (p_ != nullptr) p_->release();
    p_ = createEvtPluginFileLog();
    // The fixture's address serves as a run context that is not null; without one, run and end
    // refuse, as TheRunContext shows.
    p_->setOption(0, this);
    return initAction(p_, &engine_, &row_, xml);
  }
  std::string error() const { return p_->getLastError().str(); }
  void release() {
    // Tests call this before they look at the result, because the file is closed, and deleted when
    // no firing wrote to it, at release.
    p_->release();
    p_ = nullptr;
  }

  // Must stay above dir_, which is initialised from it: members are initialised in the order of
  // their declaration.
  ActionTestDir held_;
  const std::string dir_ = held_.path;
  DmonEventPlugin* p_ = nullptr;
  FakeEngine engine_;
  FakeRow row_;
};

TEST_F(FileLog, HeaderLinesAndFooterEachEndingInCrLf) {
  // The element names come in mixed case and still match. Of the two message elements the later
  // one counts, so "ignored" never reaches the file, and the unknown element other does no harm.
  ASSERT_TRUE(init("<FILELOG><path>" + dir_ + "</path><Name>rule.log</Name><header>Start %%CITY%%</header>"
                   "<message>ignored</message><MESSAGE>%%CITY%%;%%N%%</MESSAGE><footer>End %%city%%</footer>"
                   "<other>x</other></FILELOG>"))
      << error();
  std::string path = dir_ + "/rule.log";
  struct stat st;
  // init already makes the file but leaves it at 0 bytes; the header has to wait for a row to be
  // expanded from.
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  int n = 0;
  for (const char* city : {"Lyon", "Oslo", "Rome"}) {
    // The row ends with its pass of the loop, so run has to expand the line before it returns.
    FakeRow r;
    r.text("CITY", city);
    r.text("N", std::to_string(++n).c_str());
    ASSERT_TRUE(p_->run(&r)) << error();
  }
  FakeRow last;
  // Bern differs from the last firing's Rome, which shows which of the two rows the footer was
  // expanded from.
  last.text("city", "Bern");
  ASSERT_TRUE(p_->end(&last)) << error();
  release();
  // The header is expanded from the first firing, the footer from end's row.
  EXPECT_EQ(readActionFile(path), "Start Lyon\r\nLyon;1\r\nOslo;2\r\nRome;3\r\nEnd Bern\r\n");
  // Three equal lines, one for each run; init and end add nothing to the engine's log when they
  // succeed.
  EXPECT_EQ(engine_.logged, Lines(3, "Write to log file " + path));
}

TEST_F(FileLog, WhereTheFileGoes) {
  fs::create_directory(dir_ + "/sub");
  // In the two root cases substr(1) drops the leading '/'. With a dir_ of "/tmp/x", the directory
  // "/" and the name "tmp/x/sub/h.log" join to "/tmp/x/sub/h.log" again.
  struct {
    std::string path, name;
    std::string file;  // the file made, under dir_
  } cases[] = {
      {dir_ + "/sub\\", "a.log", "sub/a.log"},
      {dir_ + "/sub/", "b.log", "sub/b.log"},
      {dir_ + "/sub//", "c.log", "sub/c.log"},
      {dir_ + "/sub  \t", "d.log", "sub/d.log"},
      {"", dir_ + "/sub/e.log", "sub/e.log"},
      {"  ", dir_ + "/f.log  ", "f.log"},
      {"", dir_ + "/sub/g.log/", "sub/g.log"},
      // The root directory keeps its '/'.
      {"/", dir_.substr(1) + "/sub/h.log", "sub/h.log"},
      {"//", dir_.substr(1) + "/i.log", "i.log"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(init("<filelog><path>" + c.path + "</path><name>" + c.name + "</name></filelog>"))
        << c.path << " " << c.name << ": " << error();
    // This has to be checked before release, which deletes the file since no firing wrote to it.
    EXPECT_TRUE(fs::is_regular_file(dir_ + "/" + c.file)) << c.file;
    release();
    EXPECT_FALSE(fs::exists(dir_ + "/" + c.file)) << "a file nothing was written to is deleted";
  }
  // Without a directory the name is taken in the working directory.
  std::string cwd = fs::current_path().string();
  // The working directory belongs to the whole process. The results are therefore kept in made and
  // there and checked only after the old directory is back, so a failure cannot leave later tests
  // in this one.
  fs::current_path(dir_);
  bool made = init("<filelog><path/><name>here.log</name></filelog>");
  bool there = fs::exists(dir_ + "/here.log");
  release();
  fs::current_path(cwd);
  EXPECT_TRUE(made) << error();
  EXPECT_TRUE(there);
}

TEST_F(FileLog, ForceUniqueMakesANewFileWhateverItsValue) {
  Lines made;
  // The same prefix is used three times, and each file is written to and so stays, which means
  // that the later actions have to find another name. Even "no" and "0" switch the flag on.
  for (const char* value : {"yes", "no", "0"}) {
    ASSERT_TRUE(init(std::string("<filelog><path>") + dir_ + "/</path><name force_unique=\"" + value +
                     "\">run-</name><message>%%CITY%%</message></filelog>"))
        << error();
    ASSERT_TRUE(p_->run(&row_));
    release();
  }
  made = filesIn(dir_);
  ASSERT_EQ(made.size(), 3u);
  for (const std::string& name : made) {
    EXPECT_EQ(name.rfind("run-", 0), 0u) << name;
    // Four characters of "run-" and six that the unique name adds make ten.
    EXPECT_EQ(name.size(), 10u) << name;
    EXPECT_EQ(readActionFile(dir_ + "/" + name), "Lyon\r\n");
  }
  // An empty attribute is no unique flag; a unique name needs no name.
  ASSERT_TRUE(init("<filelog><path>" + dir_ + "</path><name force_unique=\"\">fixed.log</name></filelog>"));
  EXPECT_TRUE(fs::exists(dir_ + "/fixed.log"));
  release();
  ASSERT_TRUE(init("<filelog><path>" + dir_ + "</path><name force_unique=\"1\"/></filelog>")) << error();
  // Three run- files and the one just made, whose action is still held. fixed.log is not among
  // them: nothing was written to it, so its release deleted it.
  EXPECT_EQ(filesIn(dir_).size(), 4u);
}

TEST_F(FileLog, WhatIsWrittenAndWhatIsLeft) {
  // A header that expands to nothing: no header, the footer after the lines.
  ASSERT_TRUE(init("<filelog><path>" + dir_ + "</path><name>a.log</name><header>%%EMPTY%%</header>"
                   "<message>m</message><footer>f</footer></filelog>"));
  ASSERT_TRUE(p_->run(&row_));
  ASSERT_TRUE(p_->end(&row_));
  release();
  EXPECT_EQ(readActionFile(dir_ + "/a.log"), "m\r\nf\r\n");
  // A line that expands to nothing writes nothing, and the file stays.
  ASSERT_TRUE(init("<filelog><path>" + dir_ + "</path><name>b.log</name><message>%%EMPTY%%</message></filelog>"));
  ASSERT_TRUE(p_->run(&row_));
  ASSERT_TRUE(p_->end(&row_));
  release();
  // A successful run is what keeps the file, not its size, which is 0 here.
  EXPECT_TRUE(fs::exists(dir_ + "/b.log"));
  EXPECT_EQ(readActionFile(dir_ + "/b.log"), "");
  // No firing: end writes no footer and release deletes the file.
  ASSERT_TRUE(init("<filelog><path>" + dir_ + "</path><name>c.log</name><header>h</header><footer>f</footer>"
                   "</filelog>"));
  // Having no line to close is no failure, so end answers true.
  ASSERT_TRUE(p_->end(&row_));
  release();
  EXPECT_FALSE(fs::exists(dir_ + "/c.log"));
  // A repeated init starts a new file; the first, never written, goes.
  ASSERT_TRUE(init("<filelog><path>" + dir_ + "</path><name>d.log</name></filelog>"));
  // The fixture's init would make a new action, so the second init is called on the held one
  // directly. It takes references that are not const, hence the named strings.
  VqbString code("LOGFILE"), xml("<filelog><path>" + dir_ + "</path><name>e.log</name><message>x</message></filelog>");
  ASSERT_TRUE(p_->init(&engine_, &row_, 1, code, xml));
  EXPECT_FALSE(fs::exists(dir_ + "/d.log"));
  ASSERT_TRUE(p_->run(&row_));
  release();
  EXPECT_EQ(readActionFile(dir_ + "/e.log"), "x\r\n");
}

TEST_F(FileLog, AFixedNameIsAlwaysANewFile) {
  // Three ways for a name to be taken: a plain file, a link to a file and a link to nothing. A
  // create that followed links would write into target or make nowhere.
  std::ofstream(dir_ + "/old.log") << "earlier run\n";
  std::ofstream(dir_ + "/target") << "someone's file\n";
  ASSERT_EQ(symlink((dir_ + "/target").c_str(), (dir_ + "/link.log").c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "/nowhere").c_str(), (dir_ + "/dangling.log").c_str()), 0);
  for (const char* name : {"old.log", "link.log", "dangling.log"}) {
    // The whole log is compared for each name, so it must hold only this init's lines.
    engine_.logged.clear();
    EXPECT_FALSE(init("<filelog><path>" + dir_ + "</path><name>" + name + "</name><message>x</message></filelog>"))
        << name;
    std::string expected = "Event Plugin 370: The log file " + dir_ + "/" + name +
                           " could not be created: the file exists already.";
    EXPECT_EQ(error(), expected);
    EXPECT_EQ(engine_.logged, Lines{expected});
    // The failed init left no file open, so neither call has anywhere to write.
    EXPECT_FALSE(p_->run(&row_));
    EXPECT_FALSE(p_->end(&row_));
    release();
  }
  EXPECT_EQ(readActionFile(dir_ + "/old.log"), "earlier run\n");
  EXPECT_EQ(readActionFile(dir_ + "/target"), "someone's file\n");
  EXPECT_TRUE(fs::is_symlink(dir_ + "/link.log"));
  EXPECT_FALSE(fs::exists(dir_ + "/nowhere"));
  // A new fixed file is readable by the owner's group, a unique one by the
  // owner only.
  mode_t mask = umask(022);
  ASSERT_TRUE(init("<filelog><path>" + dir_ + "</path><name>new.log</name></filelog>"));
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/new.log").c_str(), &st), 0);
  // The mask 022 takes away write permission only. That others may not read the file therefore
  // comes from the mode the action asks for.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileLog, RefusedEventDataAndMissingDirectories) {
  // In logged, "*" stands for one line equal to the last error, and an empty list means that
  // nothing may be logged.
  struct {
    std::string xml;
    const char* error;  // a part of the last error
    Lines logged;
  } cases[] = {
      {"", "", {}},
      {"no xml", "", {}},
      {"<filelog><name>x</name>", "", {}},
      {"<!DOCTYPE filelog><filelog><name>x</name></filelog>", "", {}},
      {"<log><name>x</name></log>", "Event Plugin 366", {"Failed to find FileLog event data XML root"}},
      {"<filelog><path>" + dir_ + "</path><message>m</message></filelog>", "Event Plugin 367", {}},
      {"<filelog><name>" + std::string(300, 'n') + "</name></filelog>", "Event Plugin 367", {"*"}},
      {"<filelog><path>" + dir_ + "/none</path><name>x.log</name></filelog>", "Event Plugin 370", {"*"}},
      {"<filelog><path>" + dir_ + "/none</path><name force_unique='y'>x</name></filelog>", "Event Plugin 371", {"*"}},
      {"<filelog><path>" + dir_ + "</path><name force_unique='y'>a/b</name></filelog>", "Event Plugin 371", {"*"}},
      {"<filelog><path>" + dir_ + "</path><name>sub/</name></filelog>", "Event Plugin 370", {"*"}},
  };
  // The last case needs this directory: "sub/" loses its '/' and then names something that exists,
  // so it is refused like a taken file name.
  fs::create_directory(dir_ + "/sub");
  for (const auto& c : cases) {
    engine_.logged.clear();
    EXPECT_FALSE(init(c.xml)) << c.xml;
    // An empty text is found in every string, so the first four cases ask for no particular error.
    EXPECT_NE(error().find(c.error), std::string::npos) << error();
    Lines logged = c.logged == Lines{"*"} ? Lines{error()} : c.logged;
    EXPECT_EQ(engine_.logged, logged) << c.xml;
    EXPECT_FALSE(p_->run(&row_));
    EXPECT_FALSE(p_->end(&row_));
  }
  EXPECT_EQ(filesIn(dir_), Lines{"sub"});
  // 371 names the directory, the prefix and the reason.
  init("<filelog><path>" + dir_ + "/none</path><name force_unique='y'>pre-</name></filelog>");
  // The configured directory has no '/' at its end, but the message shows it with the one the
  // action adds.
  EXPECT_EQ(error(), "Event Plugin 371: No new log file could be made in the directory " + dir_ +
                         "/none/ with the name prefix pre-: the file does not exist.");
}

TEST_F(FileLog, TheRunContext) {
  ASSERT_TRUE(init("<filelog><path>" + dir_ + "</path><name>a.log</name><message>m</message><footer>f</footer>"
                   "</filelog>"));
  p_->setOption(1, this);  // another kind clears the context
  EXPECT_FALSE(p_->run(&row_));
  EXPECT_FALSE(p_->end(&row_));
  // A call without a run context is refused silently, with no error set and no log line.
  EXPECT_EQ(error(), "");
  EXPECT_TRUE(engine_.logged.empty());
  p_->setOption(0, this);
  // Setting the context again is enough to go on without a new init, but a null row is still
  // refused.
  EXPECT_FALSE(p_->run(nullptr));
  EXPECT_TRUE(p_->run(&row_));
  release();
  // There is no footer, since the only call of end came while the context was cleared.
  EXPECT_EQ(readActionFile(dir_ + "/a.log"), "m\r\n");
}

TEST_F(FileLog, AFullDiskFailsTheWriteAndTheHeaderIsTriedAgain) {
  ASSERT_TRUE(init("<filelog><path>" + dir_ + "</path><name>a.log</name><header>h</header><message>%%CITY%%</message>"
                   "<footer>f</footer></filelog>"));
  // The second argument is the number of writes that still pass. With 0 the header fails, which
  // gives 372; with 1 the header passes and the line fails, which gives 369.
  np_fio_fault_set(NP_FIO_FAULT_ERRNO, 0, ENOSPC);
  EXPECT_FALSE(p_->run(&row_));
  EXPECT_EQ(error().rfind("Event Plugin 372", 0), 0u) << error();
  EXPECT_EQ(engine_.logged.back(), error());
  // The header still stands first; the line then fails on its own.
  np_fio_fault_set(NP_FIO_FAULT_ERRNO, 1, ENOSPC);
  EXPECT_FALSE(p_->run(&row_));
  EXPECT_EQ(error().rfind("Event Plugin 369", 0), 0u) << error();
  // The error quotes the line as expanded, not its template.
  EXPECT_NE(error().find("Lyon"), std::string::npos) << error();
  EXPECT_EQ(engine_.logged.back(), error());
  np_fio_fault_set(NP_FIO_FAULT_OFF, 0, 0);
  // The header is in the file by now, so this run writes the line alone.
  EXPECT_TRUE(p_->run(&row_));
  np_fio_fault_set(NP_FIO_FAULT_ERRNO, 0, ENOSPC);
  EXPECT_FALSE(p_->end(&row_));
  EXPECT_EQ(error().rfind("Event Plugin 368", 0), 0u) << error();
  np_fio_fault_set(NP_FIO_FAULT_OFF, 0, 0);
  release();
  // The header stands once although three runs were made, and neither the failed line nor the
  // failed footer left a part behind.
  EXPECT_EQ(readActionFile(dir_ + "/a.log"), "h\r\nLyon\r\n");
}

TEST_F(FileLog, LargeEventData) {
  std::string xml = "<filelog><path>" + dir_ + "</path><name>big.log</name>";
  for (int i = 0; i < 10000; i++) xml += "<message>line " + std::to_string(i) + "</message>";
  xml += "<header>" + std::string(1 << 20, 'h') + "</header></filelog>";
  ASSERT_TRUE(init(xml)) << error();
  ASSERT_TRUE(p_->run(&row_));
  release();
  EXPECT_EQ(readActionFile(dir_ + "/big.log"), std::string(1 << 20, 'h') + "\r\nline 9999\r\n");
}

}  // namespace
