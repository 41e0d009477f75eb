// Tests of the file layer: names by kind, the search path and its order,
// opening and locating through it, sharing, path helpers and the bounded
// reads and writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vq_test_env.h"
#include "vqi_file.h"
#include "vqi_session.h"

using vqtest::HandleFixture;
using vqtest::TempDir;

namespace {

// Checks the file layer from building names in caller buffers up to opening, locking and editing
// real files. The name and path cases need no session; the search path cases do, because the
// directory list is kept there. The open cases go further: they set a root inside a temporary
// directory as the session's path, so that relative names resolve through its subdirectories.
// Handles are closed before a step that needs the file free, since one that is still held can make
// later opens and deletes fail. The helpers return buffer results as strings so that whole values
// can be compared.
std::string made(uint32_t kind, uint32_t mode, const char* name, int* rc = nullptr) {
  char out[64];
  int r = vqi_file_name_make(nullptr, kind, mode, name, out, sizeof out);
  if (rc) *rc = r;
  return out;
}

std::string search_text(vq_session* h) {
  char buf[VQ_FILE_PATH_BUFFER];
  EXPECT_EQ(0, vqi_search_path_get(h, buf, sizeof buf));
  return buf;
}

// The whole content of an open file from its start.
std::string contents(vq_file* f) {
  // Rewinds first, so the result does not depend on where earlier reads or writes left the
  // position; afterwards the position is at the end.
  EXPECT_EQ(0, vqi_file_seek(f, 0, VQ_SEEK_SET));
  std::string all;
  char buf[100];
  int32_t n;
  while ((n = vqi_file_read(f, buf, sizeof buf)) > 0) all.append(buf, (size_t)n);
  // The loop stops on 0 and on negative codes alike; this check tells the end of the file from a
  // failed read.
  EXPECT_EQ(0, n);
  return all;
}

}  // namespace

TEST(FileName, ExtensionsByKind) {
  struct Case {
    uint32_t kind, mode;
    const char* name;
    const char* expected;
  };
  // A lock name keeps the target's own extension and adds to it, so enusa.mrl gives enusa.mrl.lck,
  // a companion in the same directory.
  const Case cases[] = {
      {VQ_FILE_MRL, 0, "abc", "abc.mrl"},
      {VQ_FILE_MRL, 0, "abc.tmd", "abc.mrl"},      // the plain form's pair
      {VQ_FILE_MRL, 0, "abc.xyz", "abc.xyz.mrl"},
      {VQ_FILE_MRL, 0, "abc.mrl", "abc.mrl"},
      {VQ_FILE_MRL, 0, "abc.MRL", "abc.MRL"},      // extensions compare without case
      {VQ_FILE_MRV, 0, "words.tmv", "words.mrv"},
      {VQ_FILE_TMD, 0, "abc.mrl", "abc.mrl.tmd"},  // pairs go one way only
      {VQ_FILE_MRV, 0, "abc.tmd", "abc.tmd.mrv"},
      {VQ_FILE_LCK, 0, "/kb/locale/enusa.mrl", "/kb/locale/enusa.mrl.lck"},
      {VQ_FILE_XML, 0, "dir.v2/name", "dir.v2/name.xml"},  // a '.' of a directory is no extension
      {VQ_FILE_DAT, 0, "x", "x.dat"},
      {VQ_FILE_SCH, 0, "x", "x.sch"},
      {VQ_FILE_MCT, 0, "x", "x.mct"},
      {VQ_FILE_TMV, 0, "x", "x.tmv"},
      {VQ_FILE_MRL, VQ_FMODE_COMPLETE, "abc.xyz", "abc.xyz"},
  };
  for (const Case& c : cases) {
    // Starts at 1 so that a call which left the result unset would fail the check for 0.
    int rc = 1;
    EXPECT_EQ(c.expected, made(c.kind, c.mode, c.name, &rc)) << c.name;
    EXPECT_EQ(0, rc) << c.name;
  }
  // Failures leave the output empty.
  int rc = 0;
  EXPECT_EQ("", made(9, 0, "abc", &rc));
  EXPECT_EQ(-1, rc);
  EXPECT_EQ("", made(VQ_FILE_MRL, 0, "", &rc));
  EXPECT_EQ(-802, rc);
  // Eight bytes just hold "abc.mrl", 7 characters and the terminator; "abcd.mrl" needs nine and is
  // refused whole instead of being cut.
  char small[8];
  EXPECT_EQ(-1, vqi_file_name_make(nullptr, VQ_FILE_MRL, 0, "abcd", small, sizeof small));  // "abcd.mrl" + 0
  EXPECT_STREQ("", small);
  EXPECT_EQ(0, vqi_file_name_make(nullptr, VQ_FILE_MRL, 0, "abc", small, sizeof small));
  // The complete mode adds no extension, but the 8 characters still leave no room for the
  // terminator.
  EXPECT_EQ(-1, vqi_file_name_make(nullptr, 0, VQ_FMODE_COMPLETE, "12345678", small, sizeof small));
}

TEST(FilePath, JoinBasenameExtensions) {
  char out[32];
  struct Join {
    const char* dir;
    const char* name;
    const char* expected;
  };
  // A trailing separator of either kind is kept and no second one added; otherwise '/' is
  // inserted, even after a directory written with backslashes. An empty or null directory adds
  // nothing, so the name stays relative.
  const Join joins[] = {
      {"C:\\kb", "x", "C:\\kb/x"},  {"C:\\kb\\", "x", "C:\\kb\\x"}, {"C:/kb/", "x", "C:/kb/x"},
      {"/kb", "vocab", "/kb/vocab"}, {"", "x", "x"},                 {nullptr, "x", "x"},
  };
  for (const Join& j : joins) {
    EXPECT_EQ(strlen(j.expected), vqi_path_join(j.dir, j.name, out, sizeof out));
    EXPECT_STREQ(j.expected, out);
  }
  // Too long: the length it needs, and nothing cut.
  EXPECT_EQ(9u, vqi_path_join("/kb", "vocab", out, 9));
  EXPECT_STREQ("", out);

  // Both separators count, even mixed in one path, and a trailing one is skipped: "a/b/" gives
  // "b", not an empty name.
  const std::pair<const char*, const char*> bases[] = {
      {"/kb/vocab/words.mrv", "words.mrv"}, {"C:\\kb\\x.mrl", "x.mrl"}, {"a/b\\c", "c"},
      {"a/b/", "b"},                       {"plain", "plain"},         {"", ""},
  };
  for (auto [path, base] : bases) {
    EXPECT_EQ(0, vqi_path_basename(path, out, sizeof out)) << path;
    EXPECT_STREQ(base, out) << path;
  }
  // The size passed is 8 although the buffer is larger, so the base name does not fit and the call
  // fails.
  EXPECT_EQ(-1, vqi_path_basename("/a/a-very-long-base-name-indeed.mrl", out, 8));

  // Just the last extension goes, and just if it is a known one: "a.b.tmd" becomes "a.b" while
  // "notes.txt" stays. A known extension on a directory is left alone.
  const std::pair<const char*, const char*> cuts[] = {
      {"enusa.mrl", "enusa"}, {"words.tmv", "words"}, {"doc.XML", "doc"}, {"a.b.tmd", "a.b"},
      {"notes.txt", "notes.txt"}, {"dir.mrl/name", "dir.mrl/name"}, {"plain", "plain"},
  };
  for (auto [name, cut] : cuts) {
    EXPECT_EQ(0, vqi_name_known_ext_cut(name, out, sizeof out)) << name;
    EXPECT_STREQ(cut, out) << name;
  }

  EXPECT_EQ(VQ_PATH_UNKNOWN, vqi_path_type(""));
  EXPECT_EQ(VQ_PATH_RELATIVE, vqi_path_type("locale/enusa.mrl"));
  EXPECT_EQ(VQ_PATH_ABSOLUTE, vqi_path_type("/kb"));
  EXPECT_EQ(VQ_PATH_NETWORK, vqi_path_type("//host/kb"));

  const char* const* names = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(0, vqi_own_file_names_get(&names, &count));
  ASSERT_EQ(1u, count);
  EXPECT_STREQ("libtamsl98.so", names[0]);
}

using SearchPath = HandleFixture;

TEST_F(SearchPath, SetGetCopy) {
  EXPECT_EQ(nullptr, h_.get()->search_path.text);  // no search path yet
  EXPECT_EQ("", search_text(h_));
  // Empty entries are dropped, so this holds two directories and reads back as "a;b".
  ASSERT_EQ(0, vqi_search_path_set(h_, "a;;b;"));
  EXPECT_EQ(2u, h_.get()->search_path.count);
  EXPECT_EQ("a;b", search_text(h_));
  ASSERT_EQ(0, vqi_search_path_set(h_, ";;;"));
  EXPECT_EQ(0u, h_.get()->search_path.count);
  EXPECT_NE(nullptr, h_.get()->search_path.text);  // an empty list, not none
  ASSERT_EQ(0, vqi_search_path_set(h_, nullptr));
  EXPECT_EQ("", search_text(h_));

  ASSERT_EQ(0, vqi_search_path_set(h_, "/one;/two/three;/four"));
  char cut[8];
  // Unlike the join, this getter cuts and still returns 0: eight bytes take "/one;/t" and the
  // terminator, so success does not prove that the text is complete.
  EXPECT_EQ(0, vqi_search_path_get(h_, cut, sizeof cut));
  EXPECT_STREQ("/one;/t", cut);
  vq_search_path copy{};
  ASSERT_EQ(0, vqi_search_path_copy(&h_.get()->search_path, &copy));
  ASSERT_EQ(3u, copy.count);
  EXPECT_STREQ("/two/three", copy.dirs[1]);
  // The pointers must differ: the copy has its own strings, so freeing it leaves the session's
  // list intact.
  EXPECT_NE(h_.get()->search_path.dirs[1], copy.dirs[1]);
  vqi_search_path_free(&copy);
  vqi_search_path_free(&copy);  // twice is harmless
  EXPECT_EQ(0u, copy.count);
}

// Adds a directory tree to the session fixture and makes it the search root, so that tests can
// place files under kb/ and open them by bare name.
class FileOpen : public HandleFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because vq_mrl_path_set below works on its session.
    HandleFixture::SetUp();
    root_ = vqtest::make_root(dir_);
    ASSERT_EQ(0, vq_mrl_path_set(h_, root_.c_str()));
  }
  std::string root_;
};

TEST_F(FileOpen, SearchOrderAndKinds) {
  // The same name gets different text in two directories, so the content read back shows which one
  // was chosen.
  dir_.write("kb/scheme/both.mrl", "in scheme");
  dir_.write("kb/vocab/both.mrl", "in vocab");
  dir_.write("kb/vocab/words.tmv", "plain vocabulary");
  dir_.write("kb/locale/enusa.tmd", "plain document");
  vq_file* f = nullptr;
  // The first directory of the search path that has the file wins.
  ASSERT_EQ(0, vqi_file_open(h_, "both", VQ_FILE_MRL, VQ_FMODE_READ, &f));
  EXPECT_EQ("in scheme", contents(f));
  EXPECT_EQ(root_ + "/scheme/both.mrl", vqi_file_path(f));
  EXPECT_EQ(0, vqi_file_close(f));
  // An absolute name is opened as given.
  ASSERT_EQ(0, vqi_file_open(h_, (root_ + "/vocab/both.mrl").c_str(), VQ_FILE_MRL, VQ_FMODE_READ, &f));
  EXPECT_EQ("in vocab", contents(f));
  vqi_file_close(f);

  // f still holds the pointer closed above, so the null check that follows shows that a failed
  // open clears its output.
  EXPECT_EQ(-404, vqi_file_open(h_, "missing", VQ_FILE_MRL, VQ_FMODE_READ, &f));
  EXPECT_EQ(nullptr, f);
  EXPECT_EQ(-1, vqi_file_open(h_, "both", 9, VQ_FMODE_READ, &f));
  EXPECT_EQ(-802, vqi_file_open(h_, nullptr, VQ_FILE_MRL, VQ_FMODE_READ, &f));
  EXPECT_EQ(-802, vqi_file_open(h_, "both", VQ_FILE_MRL, VQ_FMODE_READ, nullptr));
  // A name too long for any path.
  std::string huge(VQ_FILE_PATH_MAX, 'n');
  // The length is refused with -1 before it could pass for a missing file, which would be -404.
  EXPECT_EQ(-1, vqi_file_open(h_, huge.c_str(), VQ_FILE_MRL, VQ_FMODE_READ, &f));
  EXPECT_EQ(nullptr, f);

  // Locating: the combined kinds fall back to the plain forms.
  char path[VQ_FILE_PATH_BUFFER];
  // enusa exists here just as .tmd, both just as .mrl, and words just as .tmv; the combined kinds
  // find each of them under the form it has.
  EXPECT_EQ(0, vqi_file_locate(h_, "enusa", VQ_FILE_DOC, path, sizeof path));
  EXPECT_EQ(root_ + "/locale/enusa.tmd", path);
  EXPECT_EQ(0, vqi_file_locate(h_, "both", VQ_FILE_DOC, path, sizeof path));
  EXPECT_EQ(root_ + "/scheme/both.mrl", path);
  EXPECT_EQ(0, vqi_file_locate(h_, "words", VQ_FILE_VOCAB, path, sizeof path));
  EXPECT_EQ(root_ + "/vocab/words.tmv", path);
  EXPECT_EQ(-404, vqi_file_locate(h_, "none", VQ_FILE_DOC, path, sizeof path));
  // path held the words.tmv result until now; a failed locate empties it, so no stale path is left
  // to use.
  EXPECT_STREQ("", path);
  EXPECT_EQ(0, vqi_file_locate(h_, (root_ + "/vocab/both").c_str(), VQ_FILE_MRL, path, sizeof path));
  EXPECT_EQ(root_ + "/vocab/both.mrl", path);
  // A directory is not a file.
  EXPECT_EQ(-404, vqi_file_locate(h_, root_.c_str(), VQ_FILE_DAT, path, sizeof path));
  EXPECT_EQ(-1, vqi_file_locate(h_, "both", 11, path, sizeof path));
  char small[10];
  // Ten bytes cannot hold the full path, and a located path is not cut: the call fails and leaves
  // an empty string.
  EXPECT_EQ(-1, vqi_file_locate(h_, "both", VQ_FILE_MRL, small, sizeof small));
  EXPECT_STREQ("", small);

  // Without a usable search path relative names are not located; with an
  // empty list they are not opened either.
  ASSERT_EQ(0, vqi_search_path_set(h_, ""));
  EXPECT_EQ(-1, vqi_file_locate(h_, "both", VQ_FILE_MRL, path, sizeof path));
  EXPECT_EQ(-404, vqi_file_open(h_, "both", VQ_FILE_MRL, VQ_FMODE_READ, &f));
  // Freeing the list directly takes the session from an empty list to none at all; locate answers
  // -1 in both states.
  vqi_search_path_free(&h_.get()->search_path);
  EXPECT_EQ(-1, vqi_file_locate(h_, "both", VQ_FILE_MRL, path, sizeof path));
}

TEST_F(FileOpen, SharingAndHandleOptions) {
  std::string target = dir_.write("kb/locale/enusa.mrl", "x");
  std::string lck = target + ".lck";
  vq_file* lock = nullptr;
  // The lock kind opens the .lck companion and creates it if needed; the target itself is not
  // opened, and exclusion comes from holding the companion without sharing.
  ASSERT_EQ(0, vqi_file_open(h_, target.c_str(), VQ_FILE_LCK,
                             VQ_FMODE_WRITE | VQ_FMODE_CREATE | VQ_FMODE_NO_SHARE, &lock));
  EXPECT_EQ(lck, vqi_file_path(lock));
  EXPECT_EQ(0, vqi_file_exists(lck.c_str(), nullptr, 0));
  // Another holder, shared or not, is refused while the companion is held.
  vq_file* other = nullptr;
  EXPECT_EQ(-401, vqi_file_open(nullptr, target.c_str(), VQ_FILE_LCK,
                                VQ_FMODE_WRITE | VQ_FMODE_CREATE | VQ_FMODE_NO_SHARE, &other));
  EXPECT_EQ(-401, vqi_file_open(nullptr, lck.c_str(), 0, VQ_FMODE_READ | VQ_FMODE_COMPLETE, &other));
  EXPECT_EQ(nullptr, other);
  // Deletion is refused while the companion is held and works after the close. Deleting a file
  // that is already gone also gives -400, whereas the exists check reports -404.
  EXPECT_EQ(-400, vqi_file_delete(lck.c_str()));
  vqi_file_close(lock);
  EXPECT_EQ(0, vqi_file_delete(lck.c_str()));
  EXPECT_EQ(-404, vqi_file_exists(lck.c_str(), nullptr, 0));
  EXPECT_EQ(-400, vqi_file_delete(lck.c_str()));

  // Shared opens live together, unless the handle's options refuse sharing.
  vq_file* a = nullptr;
  vq_file* b = nullptr;
  ASSERT_EQ(0, vqi_file_open(h_, "enusa", VQ_FILE_MRL, VQ_FMODE_READ, &a));
  ASSERT_EQ(0, vqi_file_open(h_, "enusa", VQ_FILE_MRL, VQ_FMODE_READ, &b));
  vqi_file_close(b);
  vq_options_set(h_, 0x00020000u);
  // With this option even a plain read open asks for the file alone, so it fails because a, opened
  // shared before the option was set, is still held.
  EXPECT_EQ(-401, vqi_file_open(h_, "enusa", VQ_FILE_MRL, VQ_FMODE_READ, &b));
  vqi_file_close(a);
  ASSERT_EQ(0, vqi_file_open(h_, "enusa", VQ_FILE_MRL, VQ_FMODE_READ, &a));
  // The reverse case: a now holds the file alone, so a shared open made without any session is
  // refused too.
  EXPECT_EQ(-401, vqi_file_open(nullptr, target.c_str(), 0, VQ_FMODE_READ | VQ_FMODE_COMPLETE, &b));
  vqi_file_close(a);
  vq_options_set(h_, 0x00010000u);  // every write synced: opens still work
  // The file holds "x" and writing starts at its beginning, so the single byte "y" replaces the
  // whole content without a truncate.
  ASSERT_EQ(0, vqi_file_open(h_, "enusa", VQ_FILE_MRL, VQ_FMODE_READ | VQ_FMODE_WRITE, &a));
  EXPECT_EQ(1, vqi_file_write_text(a, "y"));
  vqi_file_close(a);
  EXPECT_EQ("y", vqtest::read_file(target));

  // A file that is there but cannot be opened is reported as such, not as
  // missing, even when later directories lack it.
  dir_.mkdir("kb/casetab/dirname.mrl");
  EXPECT_EQ(-405, vqi_file_open(h_, "dirname", VQ_FILE_MRL, VQ_FMODE_READ, &a));
  EXPECT_EQ(nullptr, a);
  EXPECT_EQ(-404, vqi_file_open(h_, "absent", VQ_FILE_MRL, VQ_FMODE_READ, &a));
}

TEST(FileIo, ReadWriteSeekTruncate) {
  TempDir dir;
  std::string path = dir.sub("doc.xml");
  vq_file* f = nullptr;
  ASSERT_EQ(0, vqi_file_open(nullptr, path.c_str(), VQ_FILE_XML,
                             VQ_FMODE_READ | VQ_FMODE_WRITE | VQ_FMODE_CREATE | VQ_FMODE_COMPLETE, &f));
  // Writes return the number of bytes written, the newline included: "count=123456\n" gives 13,
  // and an empty text gives 0 without being an error.
  EXPECT_EQ(6, vqi_file_write(f, "first\n", 6));
  EXPECT_EQ(1, vqi_file_write_text(f, "\n"));
  EXPECT_EQ(13, vqi_file_write_format(f, "%s=%d\n", "count", 123456));
  EXPECT_EQ(0, vqi_file_write_text(f, ""));
  std::string longer(40, 'L');
  EXPECT_EQ(40, vqi_file_write_text(f, longer.c_str()));

  ASSERT_EQ(0, vqi_file_seek(f, 0, VQ_SEEK_SET));
  // Sixteen bytes hold 15 characters and the terminator, so a longer line comes in pieces: the 40
  // L's arrive as 15, 15 and 10. A piece without a newline is therefore not always the last of the
  // file.
  char line[16];
  std::vector<std::string> lines;
  int32_t n;
  while ((n = vqi_file_read_line(f, line, sizeof line)) > 0) {
    EXPECT_EQ((size_t)n, strlen(line));
    lines.emplace_back(line);
  }
  EXPECT_EQ(0, n);
  const std::vector<std::string> expected = {"first\n", "\n", "count=123456\n", std::string(15, 'L'),
                                             std::string(15, 'L'), std::string(10, 'L')};
  EXPECT_EQ(expected, lines);
  // A size of 1 has room for the terminator alone; it is refused, as a result of 0 would look like
  // the end of the file.
  EXPECT_EQ(-802, vqi_file_read_line(f, line, 1));

  // Cut after "first\n".
  ASSERT_EQ(0, vqi_file_seek(f, 6, VQ_SEEK_SET));
  uint64_t pos = 0;
  ASSERT_EQ(0, vqi_file_tell(f, &pos));
  EXPECT_EQ(6u, pos);
  // The cut is made at the current position, so the seek to 6 above decides what remains.
  EXPECT_EQ(0, vqi_file_truncate(f));
  EXPECT_EQ("first\n", contents(f));
  // Two bytes before the end of the six-byte file is offset 4, where "t\n" remains. Asking for 3
  // bytes then returns 2, a short read and not an error.
  EXPECT_EQ(0, vqi_file_seek(f, -2, VQ_SEEK_END));
  // Zeroed because the read stores bytes without a terminator, and the text is compared as a
  // string.
  char two[4] = {0};
  EXPECT_EQ(2, vqi_file_read(f, two, 3));
  EXPECT_STREQ("t\n", two);
  EXPECT_EQ(-1, vqi_file_seek(f, 0, 3));
  // The position is 6 after the read, so -100 would lead before the start of the file; that is a
  // bad argument (-802), while an unknown origin such as 3 gives -1.
  EXPECT_EQ(-802, vqi_file_seek(f, -100, VQ_SEEK_CUR));
  EXPECT_EQ(0, vqi_file_close(f));
  EXPECT_EQ(0, vqi_file_close(nullptr));

  // Writing to a file opened for reading fails with -402.
  ASSERT_EQ(0, vqi_file_open(nullptr, path.c_str(), VQ_FILE_XML, VQ_FMODE_READ | VQ_FMODE_COMPLETE, &f));
  EXPECT_EQ(-402, vqi_file_write_text(f, "no"));
  EXPECT_EQ(-402, vqi_file_write_format(f, "%d", 1));
  vqi_file_close(f);
  // The refused writes must leave the content on disk as it was.
  EXPECT_EQ("first\n", vqtest::read_file(path));

  char copy[8];
  EXPECT_EQ(0, vqi_file_exists(path.c_str(), copy, sizeof copy));
  EXPECT_EQ(path.substr(0, 7), copy);  // the copy is cut to the buffer
  // A directory does not count as an existing file, and the failure clears the path prefix left in
  // copy by the call above.
  EXPECT_EQ(-404, vqi_file_exists(dir.path().c_str(), copy, sizeof copy));
  EXPECT_STREQ("", copy);
}
