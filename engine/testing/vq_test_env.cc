// Test helpers (see vq_test_env.h).
#include "vq_test_env.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "vqi_encoding.h"
#include "vqi_xml.h"

namespace fs = std::filesystem;

namespace vqtest {

// Returns the path of an empty placeholder for the library file, for tests that need a home path
// but no real library behind it. KbFixture::SetUp makes the same kind of file under bin and hands
// its path to vq_init2.
std::string make_home(const TempDir& dir, const std::string& sub) {
  return dir.write(sub + "/libtamsl98.so", "");
}

const char kValidMeta[] =
    "# Test knowledge base\n"
    "name=Test Knowledge Base\n"
    "description=Contact Information - CI - 2013A\n"
    "version=2\n"
    "revision=1\n"
    "build=369\n"
    "date=2013\n"
    "expires=2099\n";

std::string testdata(const std::string& name) {
  const char* env = getenv("VQ_TESTDATA_DIR");
  // An empty VQ_TESTDATA_DIR counts as unset, so the source-tree path below is used then.
  if (env && *env) return std::string(env) + "/" + name;
  // This file is engine/testing/vq_test_env.cc of the source tree.
  fs::path here = fs::path(__FILE__).parent_path();
  return (here.parent_path().parent_path() / "testdata" / name).string();
}

// Makes the folder skeleton of a knowledge base, with no definitions or libraries in it. A null
// meta leaves out vqx.meta, which gives a root without its description file.
std::string make_root(const TempDir& dir, const std::string& sub, const char* meta) {
  static const char* const subdirs[] = {"casetab", "chopinfo", "grammar", "locale",
                                        "rezizuz", "regexlib", "scheme",  "vocab"};
  for (const char* s : subdirs) dir.mkdir(sub + "/" + s);
  if (meta) dir.write(sub + "/vqx.meta", meta);
  return dir.sub(sub);
}

EnvGuard::EnvGuard(const char* name, const char* value) : name_(name) {
  const char* old = getenv(name);
  had_ = old != nullptr;
  // The old value is copied before the environment changes, because the pointer from getenv may
  // not survive setenv or unsetenv. had_ keeps a variable that was set but empty apart from one
  // that was not set.
  if (had_) old_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

EnvGuard::~EnvGuard() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

LastError last_error(vq_session* h) {
  int32_t code = 0;
  char text[VQ_NAME_TEXT_SIZE] = {0};
  vq_error_info_get(h, &code, text);
  return {code, text};
}

uint32_t error_count(vq_session* h) {
  uint32_t count = 0;
  vq_error_count_get(h, &count);
  return count;
}

std::string error_texts(vq_session* h) {
  std::string out;
  for (uint32_t i = 0, n = error_count(h); i < n; i++) {
    int32_t code = 0;
    char text[VQ_NAME_TEXT_SIZE] = "";
    vq_error_info_get_by_index(h, i, &code, text);
    if (!out.empty()) out += " | ";
    out += text;
  }
  return out;
}

size_t session_unit(vq_session* h) {
  uint32_t encoding = 0, unit = 1;
  EXPECT_EQ(0, vq_session_encoding_get(h, &encoding));
  EXPECT_EQ(0, vqi_encoding_min_char_size(h, encoding, &unit));
  return unit;
}

std::string session_text(vq_session* h, const std::string& utf8) {
  // Four bytes per UTF-8 byte plus 8 leaves room for wide encodings; "abc" gets 20 bytes. The 'X'
  // filling makes sure that a zero unit found below was written by the conversion.
  std::vector<char> out(utf8.size() * 4 + 8, 'X');
  EXPECT_EQ(0, vq_xcode_session_len(h, utf8.c_str(), out.data(), (uint32_t)out.size()))
      << utf8;
  const size_t unit = session_unit(h);
  // The scan goes by whole units, since a wide character may hold a zero byte of its own: in
  // little-endian UTF-16 "a" is 61 00. The result includes the terminator, so "abc" with 2-byte
  // units comes back as 8 bytes.
  for (size_t at = 0; at + unit <= out.size(); at += unit)
    if (std::string(out.data() + at, unit) == std::string(unit, '\0'))
      return std::string(out.data(), at + unit);
  ADD_FAILURE() << "no terminator after " << utf8;
  return std::string(unit, '\0');
}

std::string utf8_text(vq_session* h, const char* text) {
  std::vector<char> out(VQ_NAME_TEXT_SIZE * 4, 0);
  EXPECT_EQ(0, vq_xcode_utf8_len(h, text, out.data(), (uint32_t)out.size()));
  return out.data();
}

// The session stays in the last encoding tried; a caller that needs another one must set it again.
// A refused encoding ends the loop, while a fatal assertion inside body ends only that call of
// body.
void each_session_encoding(vq_session* h, const std::function<void(uint32_t)>& body) {
  for (uint32_t encoding = 0; encoding < kSessionEncodings; encoding++) {
    SCOPED_TRACE("session encoding " + std::to_string(encoding));
    ASSERT_EQ(0, vq_session_encoding_set(h, encoding));
    body(encoding);
  }
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

int install_scrambled(vq_session* h, const std::string& source, const std::string& target) {
  vq_xml* doc = nullptr;
  int rc = vqi_xml_read(h, source.c_str(), VQ_XML_NAME_COMPLETE, &doc);
  EXPECT_EQ(0, rc) << "reading " << source << ": " << error_texts(h);
  if (rc == 0) {
    rc = vqi_xml_write(h, 0, target.c_str(), VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc);
    EXPECT_EQ(0, rc) << "writing " << target << ": " << error_texts(h);
  }
  // The document is released after a failed write too, so it must stay outside the success branch.
  if (doc) vqx_xml_free(h, doc);
  return rc;
}

void install_locales(vq_session* h, const std::string& root,
                     const std::vector<std::pair<std::string, std::string>>& files) {
  namespace fs = std::filesystem;
  for (const auto& f : files)
    fs::copy_file(f.first, root + "/locale/" + f.second, fs::copy_options::overwrite_existing);
  // Every plain copy is in place before the first scrambled write and is removed only after the
  // last, so the three loops cannot be merged without changing what the folder holds meanwhile. In
  // the end name "l1.x" leaves only l1.x.mrl.
  for (const auto& f : files) install_scrambled(h, f.first, root + "/locale/" + f.second + ".mrl");
  for (const auto& f : files) fs::remove(root + "/locale/" + f.second);
}

std::vector<std::pair<std::string, std::string>> locale_sources(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& item : std::filesystem::directory_iterator(testdata(folder))) {
    std::string file = item.path().filename().string();
    // rfind with position 0 tests the prefix only. "l1.x.xml" is listed under "l1.x", the last 4
    // characters being the extension; the order follows the directory and is not sorted.
    if (file.rfind("l1.", 0) == 0 && item.path().extension() == ".xml")
      files.emplace_back(item.path().string(), file.substr(0, file.size() - 4));
  }
  return files;
}

// The locale code that library name of kind reports through its kind's
// metadata-item export; *code -1 and the failure when it cannot be read. A
// phonetics rule set has no look-up by name: it is loaded (the loaded one
// when it is) and given back.
static int library_locale_code(vq_session* h, uint32_t kind, const char* name, int32_t* code) {
  typedef int (*find_fn)(vq_session*, const char*, int32_t*);
  typedef int (*locale_fn)(vq_session*, int32_t, int32_t*);
  // Indexed by the item's kind, 0 to 5, so the order of the rows matters. A null find marks the
  // kind that is loaded instead of looked up.
  static const struct {
    find_fn find;
    locale_fn locale;
  } kinds[] = {{vq_chopper_index_get_by_name, vq_chopper_zmei_locale_get},
               {vq_grammar_index_get_by_name, vq_grammar_zmei_locale_get},
               {nullptr, vq_rezizuz_zmei_locale_get},
               {vq_regexlib_index_get_by_name, vq_regexlib_zmei_locale_get},
               {vq_scheme_index_get_by_name, vq_scheme_zmei_locale_get},
               {vq_vocab_index_get_by_name, vq_vocab_zmei_locale_get}};
  *code = -1;
  if (kind >= sizeof kinds / sizeof kinds[0]) return VQ_E_ARG;
  int32_t index = -1;
  int rc = kinds[kind].find ? kinds[kind].find(h, name, &index) : vq_rezizuz_load(h, name, &index);
  if (rc < 0) return rc;
  rc = kinds[kind].locale(h, index, code);
  // Gives back the load made above, also when reading the locale failed; a failed load has already
  // returned.
  if (!kinds[kind].find) (void)vq_rezizuz_unload(h, index);
  return rc;
}

// Returns an empty string when the checked items agree with their libraries, otherwise one entry
// per mismatch or unreadable item. kinds collects a bit per kind met: kinds 0 and 3 give 9.
std::string library_item_locales_check(vq_session* h, vq_zmei_item** arr, uint32_t sz,
                                       uint32_t* kinds) {
  if (kinds) *kinds = 0;
  std::string out;
  for (uint32_t i = 0; i < sz; i++) {
    uint32_t flags = 0, kind = 0, item_code = 0;
    char name[VQ_EXPORT_NAME_BUFFER];
    if (vq_zmei_item_flags_get(h, arr[i], &flags) != 0 || !(flags & 1u)) continue;
    if (vq_zmei_item_name_get(h, arr[i], name) != 0 || vq_zmei_item_type_get(h, arr[i], &kind) != 0 ||
        vq_zmei_item_locale_code_get(h, arr[i], &item_code) != 0) {
      out += "item " + std::to_string(i) + " unreadable; ";
      continue;
    }
    if (kinds && kind < 32) *kinds |= 1u << kind;
    int32_t library_code = -1;
    int rc = library_locale_code(h, kind, name, &library_code);
    // rc is tested first because a failed look-up leaves -1, which would match an item whose code
    // is also -1.
    if (rc < 0 || (uint32_t)library_code != item_code)
      out += std::string(name) + "/" + std::to_string(kind) + ": item " +
             std::to_string((int32_t)item_code) + ", library " + std::to_string(library_code) +
             (rc < 0 ? " (" + std::to_string(rc) + ")" : "") + "; ";
  }
  return out;
}

int case_defn_add_saved(vq_session* h, const char* name) {
  uint32_t index = 0;
  vq_lock* lock = nullptr;
  int rc = vq_case_defn_add(h, name, &index);
  if (rc == 0) rc = vq_case_defn_save(h, index, &lock);
  if (lock) vq_lock_free(h, lock);
  return rc;
}

int in_child(const std::function<int()>& body) {
  // Buffered output is written before the fork, or the child's copy of the buffers could print it
  // a second time. _exit then skips the exit handlers and static destructors inherited from the
  // parent.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit status keeps only the low 8 bits of body's result, so 256 reads as 0. Death by a
  // signal gives 128 plus its number, such as 134 for SIGABRT (6).
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void run_together(int threads, const std::function<void(int)>& body) {
  std::atomic<bool> go{false};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; t++) {
    // t is captured by value because the loop changes it; go and body may be references since the
    // threads are joined before this function returns. Each thread spins until go is set, so that
    // the bodies start close together.
    running.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      body(t);
    });
  }
  go = true;
  for (auto& th : running) th.join();
}

void KbFixture::SetUp() {
  root_ = make_root(dir_);
  home_ = dir_.write("bin/libtamsl98.so", "");
  ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
  ASSERT_EQ(0, vq_session_encoding_set(h_, VQ_ENCODING_UTF8));
}

vq_session* KbFixture::edit(Session& s, const std::string& root) {
  // VQEXEC_HOME points to the test's folder only until this function returns, when the guard
  // restores the earlier state.
  EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
  EXPECT_EQ(0, vq_init_edit_mode(s.out(), (root.empty() ? root_ : root).c_str()));
  EXPECT_EQ(0, vq_session_encoding_set(s.get(), VQ_ENCODING_UTF8));
  return s.get();
}

}  // namespace vqtest
