// Test helpers: temporary directories, engine homes and knowledge-base
// roots, scoped environment variables and handles closed at scope end.
#ifndef VQ_TEST_ENV_H
#define VQ_TEST_ENV_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tamsel.h"
#include "tempdir_testing.h"

namespace vqtest {

// vqtest::TempDir, a fresh directory removed with everything in it, is the
// tree's one (platform/tempdir_testing.h).

// Makes dir/<sub>/libtamsl98.so and returns that file's path: a home the
// engine accepts.
std::string make_home(const TempDir& dir, const std::string& sub = "home");

// A valid "vqx.meta" content: product 1 ("CI"), release "2013A".
extern const char kValidMeta[];

// Makes a knowledge-base root dir/<sub> with its eight subdirectories and,
// unless meta is nullptr, a "vqx.meta" with that content (by default a
// valid one). Returns the root.
std::string make_root(const TempDir& dir, const std::string& sub = "kb", const char* meta = kValidMeta);

// The path of a file or directory under the source tree's testdata/
// directory (or under $VQ_TESTDATA_DIR when that is set).
std::string testdata(const std::string& name);

// Sets (or, with nullptr, unsets) an environment variable for the scope.
class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value);
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_;
};

// A handle that is closed when the object goes.
class Session {
 public:
  Session() = default;
  explicit Session(vq_session* h) : h_(h) {}
  ~Session() { reset(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  vq_session** out() {
    reset();
    return &h_;
  }
  vq_session* get() const { return h_; }
  operator vq_session*() const { return h_; }
  void reset() {
    if (h_) vq_close(h_);
    h_ = nullptr;
  }
  vq_session* release() {
    vq_session* h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  vq_session* h_ = nullptr;
};

// The code and text of the handle's last recorded error.
struct LastError {
  int code;
  std::string text;
};
LastError last_error(vq_session* h);
uint32_t error_count(vq_session* h);
// The texts of every error the last call recorded, in order, joined by " | ".
std::string error_texts(vq_session* h);

// The twenty session encodings have the ids 0 to kSessionEncodings - 1.
constexpr uint32_t kSessionEncodings = 20;
// The width in bytes (1, 2 or 4) of the session encoding's terminator.
size_t session_unit(vq_session* h);
// A UTF-8 text in the handle's session encoding, its terminator included,
// as a caller of that session passes it; a failed conversion fails the test.
std::string session_text(vq_session* h, const std::string& utf8);
// A text in the handle's session encoding (up to its terminator) as UTF-8.
std::string utf8_text(vq_session* h, const char* text);
// Runs body(encoding) once in each session encoding, set on h and named in
// the trace of whatever fails.
void each_session_encoding(vq_session* h, const std::function<void(uint32_t)>& body);

// A fixture with a run-time handle on a fresh home, without knowledge base.
class HandleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = make_home(dir_);
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), nullptr));
  }
  TempDir dir_;
  std::string home_;
  Session h_;
};

// A fixture with a run-time handle on a fresh knowledge base: a root made
// by make_root under dir_, a home at dir_/bin, the session encoding UTF-8.
class KbFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  // Opens an edit handle into s on root_ (or on root), with VQEXEC_HOME set
  // to dir_ for the call and the session encoding UTF-8; s's handle.
  vq_session* edit(Session& s, const std::string& root = "");
  TempDir dir_;
  std::string root_;
  std::string home_;
  Session h_;
};

// The whole content of a file ("" when it cannot be read).
std::string read_file(const std::string& path);

// Reads the plain document at source with h and writes it scrambled, as
// the engine keeps its knowledge-base documents, to target (a whole path,
// extension included). A failure of either step fails the test; the
// result is 0 or that step's code.
int install_scrambled(vq_session* h, const std::string& source, const std::string& target);

// Installs locale documents scrambled as root/locale/<name>.mrl, from
// (plain source, bare name) pairs. A locale document's named references are
// read while it is installed, so plain copies stand under the bare names
// meanwhile; they are gone afterwards.
void install_locales(vq_session* h, const std::string& root,
                     const std::vector<std::pair<std::string, std::string>>& files);

// The locale documents l1.*.xml of a testdata folder, as (source, bare
// name) pairs for install_locales.
std::vector<std::pair<std::string, std::string>> locale_sources(const std::string& folder);

// Checks the library items among the first sz entries of a prerequisites
// list: each item's locale code (read through the item exports) must be
// the one its library reports through its own kind's metadata-item
// locale export. ""
// when every library item agrees, else "name/kind: item X, library Y" for
// each one that differs. *kinds (when given) gets a bit per library kind
// seen (bit 0 choppers .. bit 5 vocabularies).
std::string library_item_locales_check(vq_session* h, vq_zmei_item** arr, uint32_t sz,
                                       uint32_t* kinds = nullptr);

// Adds a bare case definition named name to h's current locale and saves
// it (the save's lock object freed afterwards): 0, or the code of the step
// that failed. Another editor's change to a locale file, for the tests of
// editors that meet.
int case_defn_add_saved(vq_session* h, const char* name);

// Runs body in a child process and returns its exit code (0..255), or 128
// plus the signal that ended it. The child shares nothing loaded with this
// process afterwards: it stands for another editor of the knowledge base.
int in_child(const std::function<int()>& body);

// Runs body(0) .. body(threads - 1) on as many threads, started together,
// and waits for them all.
void run_together(int threads, const std::function<void(int)>& body);

}  // namespace vqtest

#endif  // VQ_TEST_ENV_H
