// The library manager: registration, loading on first request, reference
// counting and unloading, names, owner texts, the version rule and the file
// lookups by library type.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <latch>
#include <string>
#include <thread>

#include "basecore.h"
#include "vq_test_env.h"
#include "vqi_library.h"
#include "vqi_xml.h"

using vqtest::Session;
using vqtest::TempDir;

namespace {

// What the test loader saw.
struct Counts {
  int loads = 0;
  int unloads = 0;
  int frees = 0;          // argument blocks let go
  int fail_load = 0;      // the loader's result when not 0
  int load_ms = 0;        // how long the loader takes
  const char* version = nullptr;  // a "Version" the loader takes in
  const char* owner = nullptr;    // an "Owner" the loader takes in
};

// An argument block that tells its counts; the manager frees the block. It
// starts as a scheme's block does, whose options the matchers compare.
struct TestArg {
  vq_scheme_library_arg scheme;
  Counts* counts;
};

void count_free(vq_library_arg* block) { reinterpret_cast<TestArg*>(block)->counts->frees++; }

int count_load(vq_session* h, vq_library_stub* stub, uintptr_t load_arg, vq_library_arg* arg) {
  Counts* c = reinterpret_cast<Counts*>(load_arg);
  EXPECT_EQ(c, reinterpret_cast<TestArg*>(arg)->counts);
  EXPECT_GT(h->write_depth, 0u) << "the loader runs under the write lock";
  c->loads++;
  if (c->load_ms) std::this_thread::sleep_for(std::chrono::milliseconds(c->load_ms));
  if (c->version || c->owner) {
    // The properties come from the library's document, as a kind reads it.
    vq_xml* doc = nullptr;
    EXPECT_EQ(0, vqi_xml_create(h, "Regex Library", "1.0", &doc));
    if (c->version) vqi_xml_addprop(h, doc, "Version", c->version);
    if (c->owner) vqi_xml_addprop(h, doc, "Owner", c->owner);
    vqi_library_version_read(h, stub, doc);
    vqi_library_owner_read(h, stub, doc);
    vqx_xml_free(h, doc);
  }
  return c->fail_load;
}

int count_unload(vq_session* h, vq_library_stub*, vq_library_arg* arg) {
  EXPECT_GT(h->write_depth, 0u) << "the unloader runs under the write lock";
  reinterpret_cast<TestArg*>(arg)->counts->unloads++;
  return 0;
}

// Matches a stub of the same name whose block carries the same options.
int match_options(vq_session*, vq_library_stub* stub, const char* wanted, vq_library_arg* arg,
                  uint32_t* found) {
  const TestArg* mine = reinterpret_cast<const TestArg*>(stub->loader.arg);
  const TestArg* theirs = reinterpret_cast<const TestArg*>(arg);
  *found = std::string(stub->name) == wanted && mine && theirs &&
           mine->scheme.options == theirs->scheme.options;
  return 0;
}

vq_library_loader make_loader(Counts* c, uint32_t options = 0, bool matchers = false) {
  TestArg* arg = static_cast<TestArg*>(calloc(1, sizeof(TestArg)));
  arg->scheme.base.free_fn = count_free;
  arg->scheme.options = options;
  arg->counts = c;
  vq_library_loader loader = {};
  loader.load = count_load;
  loader.unload = count_unload;
  if (matchers) loader.match_loaded = loader.match_unloaded = match_options;
  loader.arg = &arg->scheme.base;
  loader.load_arg = reinterpret_cast<uintptr_t>(c);
  return loader;
}

}  // namespace

// A run-time handle on a knowledge base with a few library files.
class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = vqtest::make_home(dir_);
    root_ = vqtest::make_root(dir_, "kb", "name=Library tests\n");
    dir_.write("kb/regexlib/alpha.mrl", "x");
    dir_.write("kb/scheme/beta.tmd", "x");
    dir_.write("kb/vocab/gamma.mrv", "x");
    dir_.write("kb/vocab/delta.tmv", "x");
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
  }
  vq_library_stub* stub(uint32_t type, uint32_t index) {
    vq_library_stub* s = nullptr;
    EXPECT_EQ(0, vqi_library_get(h_, type, index, &s));
    return s;
  }
  // Counts outlive the handle: its close still unloads and frees.
  Counts counts_[4];
  TempDir dir_;
  std::string home_;
  std::string root_;
  Session h_;
};

TEST(LibraryVersion, SupportedVersions) {
  const struct {
    const char* text;
    uint32_t supported;
  } cases[] = {
      {"9.8", 1},  {"9.7", 1},   {"9.10", 1}, {"9.71", 1},   {"9", 1},     {"8.9", 1},
      {"9.80", 1}, {"0009.8", 1}, {"", 1},    {"abc", 1},    {"9.9", 0},   {"10.0", 0},
      {"9.81", 0}, {"9.8a", 0},  {"10", 0},   {"123456789012345.0", 0},
  };
  for (const auto& c : cases) {
    uint32_t flag = 7;
    EXPECT_EQ(0, vqi_version_is_supported(c.text, &flag));
    EXPECT_EQ(c.supported, flag) << c.text;
  }
  uint32_t flag = 7;
  vqi_version_compare("7.1", "7.0", &flag);
  EXPECT_EQ(0u, flag);
  vqi_version_compare("7.0", "7", &flag);
  EXPECT_EQ(1u, flag);
  vqi_version_compare(nullptr, "1.0", &flag);
  EXPECT_EQ(1u, flag);
}

TEST(LibraryVersion, TypeNamesAndCodes) {
  const char* names[] = {"Chopper", "Grammar", "Rezizuz", "Regex", "Scheme", "Vocab"};
  const char* codes[] = {"chp", "gmr", "phx", "rgx", "sch", "vcb"};
  for (uint32_t t = 0; t < 6; t++) {
    EXPECT_STREQ(names[t], vqi_library_type_name_get(t));
    EXPECT_STREQ(codes[t], vqi_library_type_code_get(t));
  }
  EXPECT_EQ(nullptr, vqi_library_type_name_get(6));
  EXPECT_EQ(nullptr, vqi_library_type_code_get(6));
}

// Twice instantiated: one index, 0 then 100, two references; loaded at the
// first request only; two unreferences unload it once.
TEST_F(Library, InstantiateTwiceUnrefTwice) {
  Counts& c = counts_[0];
  uint32_t first = 99, second = 99;
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_REGEX, "alpha", nullptr, &first));
  vq_library_loader loader = make_loader(&c);
  EXPECT_EQ(100, vqi_library_instantiate(h_, VQ_LIB_REGEX, "alpha.mrl", &loader, &second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(1, c.frees) << "the ignored descriptor's block is let go";

  // A still-referenced stub keeps its descriptor: register with one first.
  Counts& d = counts_[1];
  uint32_t index = 99;
  vq_library_loader with = make_loader(&d);
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_SCHEME, "beta", &with, &index));
  vq_library_loader ignored = make_loader(&c);
  EXPECT_EQ(100, vqi_library_instantiate(h_, VQ_LIB_SCHEME, "beta", &ignored, &index));
  vq_library_stub* s = stub(VQ_LIB_SCHEME, index);
  EXPECT_EQ(2u, s->ref_count);
  EXPECT_EQ(uint32_t(VQ_LIB_NOT_LOADED), s->status);
  EXPECT_EQ(0, d.loads);

  vq_library_stub* got = nullptr;
  ASSERT_EQ(0, vqi_library_request(h_, VQ_LIB_SCHEME, index, 0, &got));
  EXPECT_EQ(s, got);
  EXPECT_EQ(0, vqi_library_release(h_, got, 0));
  ASSERT_EQ(0, vqi_library_request(h_, VQ_LIB_SCHEME, index, 0, &got));
  EXPECT_EQ(1, d.loads);
  EXPECT_EQ(0, c.loads) << "the loader of the ignored descriptor never runs";
  EXPECT_EQ(uint32_t(VQ_LIB_LOADED), s->status);

  EXPECT_EQ(0, vqi_library_unref(h_, s));
  EXPECT_EQ(0, d.unloads);
  EXPECT_EQ(0, vqi_library_unref(h_, s));
  EXPECT_EQ(1, d.unloads);
  EXPECT_EQ(uint32_t(VQ_LIB_NOT_LOADED), s->status);
  EXPECT_EQ(0u, s->ref_count);
  EXPECT_EQ(0, vqi_library_unref(h_, s)) << "below zero nothing happens";
  EXPECT_EQ(1, d.unloads);
  EXPECT_EQ(0u, h_.get()->write_depth);

  // Instantiated again after the last reference: the same index, one
  // reference, the new descriptor in place of the old.
  Counts& e = counts_[2];
  vq_library_loader again = make_loader(&e);
  uint32_t back = 99;
  EXPECT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_SCHEME, "beta.tmd", &again, &back));
  EXPECT_EQ(index, back);
  EXPECT_EQ(1u, s->ref_count);
  EXPECT_EQ(1, d.frees);
  ASSERT_EQ(0, vqi_library_request(h_, VQ_LIB_SCHEME, back, 0, &got));
  EXPECT_EQ(1, e.loads);
}

TEST_F(Library, LoadNowLoadsAtOnce) {
  vq_options_set(h_, VQ_OPT_LOAD_NOW);
  Counts& c = counts_[0];
  vq_library_loader loader = make_loader(&c);
  uint32_t index = 99;
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_REGEX, "alpha", &loader, &index));
  EXPECT_EQ(1, c.loads);
  EXPECT_EQ(uint32_t(VQ_LIB_LOADED), stub(VQ_LIB_REGEX, index)->status);

  // A failing loader's result is the instantiation's; the stub stays not
  // loaded and the next request tries again.
  Counts& f = counts_[1];
  f.fail_load = -300;
  vq_library_loader failing = make_loader(&f);
  ASSERT_EQ(-300, vqi_library_instantiate(h_, VQ_LIB_VOCAB, "gamma", &failing, &index));
  ASSERT_NE(VQ_LIB_NO_INDEX, index);
  vq_library_stub* s = stub(VQ_LIB_VOCAB, index);
  EXPECT_EQ(uint32_t(VQ_LIB_NOT_LOADED), s->status);
  EXPECT_EQ(1u, s->ref_count);
  f.fail_load = 0;
  vq_library_stub* got = nullptr;
  EXPECT_EQ(0, vqi_library_request(h_, VQ_LIB_VOCAB, index, 0, &got));
  EXPECT_EQ(2, f.loads);
  EXPECT_EQ(0u, h_.get()->write_depth);
}

TEST_F(Library, MissingFileGives400) {
  Counts& c = counts_[0];
  vq_library_loader loader = make_loader(&c);
  uint32_t index = 99;
  EXPECT_EQ(-400, vqi_library_instantiate(h_, VQ_LIB_GRAMMAR, "nowhere", &loader, &index));
  EXPECT_EQ(VQ_LIB_NO_INDEX, index);
  EXPECT_EQ(1, c.frees) << "the descriptor's block is let go";
  vqtest::LastError e = vqtest::last_error(h_);
  EXPECT_EQ(-400, e.code);
  EXPECT_NE(std::string::npos, e.text.find("nowhere")) << e.text;
  EXPECT_NE(std::string::npos, e.text.find("has no file")) << e.text;
  EXPECT_EQ(0u, h_.get()->mrl->libraries[VQ_LIB_GRAMMAR].count);

  // An empty name fails the same way without a message.
  uint32_t before = vqtest::error_count(h_);
  EXPECT_EQ(-400, vqi_library_instantiate(h_, VQ_LIB_GRAMMAR, "", nullptr, &index));
  EXPECT_EQ(before, vqtest::error_count(h_));
  // Names are case-sensitive on this platform.
  EXPECT_EQ(-400, vqi_library_instantiate(h_, VQ_LIB_REGEX, "ALPHA", nullptr, &index));
  EXPECT_EQ(-802, vqi_library_instantiate(h_, 6, "alpha", nullptr, &index));
  EXPECT_EQ(0u, h_.get()->write_depth);
}

// A newer version is a warning on the error list; the library still loads.
TEST_F(Library, NewerVersionWarns117) {
  Counts& c = counts_[0];
  c.version = "9.9";
  c.owner = "Acme";
  vq_library_loader loader = make_loader(&c);
  uint32_t index = 99;
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_REGEX, "alpha", &loader, &index));
  vq_library_stub* s = nullptr;
  ASSERT_EQ(0, vqi_library_request(h_, VQ_LIB_REGEX, index, 0, &s));
  EXPECT_EQ(uint32_t(VQ_LIB_LOADED), s->status);
  EXPECT_STREQ("9.9", s->version);
  EXPECT_EQ(0u, s->version_supported);
  vqtest::LastError e = vqtest::last_error(h_);
  EXPECT_EQ(117, e.code);
  for (const char* part : {"Regex", "alpha", "9.9"})
    EXPECT_NE(std::string::npos, e.text.find(part)) << e.text;

  uint32_t differs = 9;
  vqi_library_version_differs(s, "9.9", &differs);
  EXPECT_EQ(0u, differs);
  vqi_library_version_differs(s, "9.8", &differs);
  EXPECT_EQ(1u, differs);

  // A supported version records nothing; an empty one changes nothing.
  uint32_t before = vqtest::error_count(h_);
  vqi_library_version_take(h_, s, "9.8");
  EXPECT_EQ(1u, s->version_supported);
  vqi_library_version_take(h_, s, "");
  EXPECT_STREQ("9.8", s->version);
  EXPECT_EQ(before, vqtest::error_count(h_));

  char owner[VQ_LIBRARY_OWNER_SIZE + 1];
  EXPECT_EQ(0, vqi_library_owner_get(h_, VQ_LIB_REGEX, index, 1, owner));
  EXPECT_STREQ("Acme", owner);
  std::string long_owner(400, 'o');
  EXPECT_EQ(0, vqi_library_owner_set(h_, VQ_LIB_REGEX, index, long_owner.c_str(), 1));
  EXPECT_EQ(320u, strlen(s->owner));
  vqi_library_owner_take(s, "");
  EXPECT_EQ(320u, strlen(s->owner)) << "an empty owner property changes nothing";
  EXPECT_EQ(0u, h_.get()->write_depth);
}

TEST_F(Library, FileLookupByType) {
  dir_.write("kb/grammar/eps.mrl", "x");
  const struct {
    uint32_t type;
    const char* name;
    uint32_t exists;
  } cases[] = {
      {VQ_LIB_REGEX, "alpha", 1},    // mrl
      {VQ_LIB_SCHEME, "beta", 1},    // tmd
      {VQ_LIB_GRAMMAR, "eps", 1},    // mrl in another directory of the path
      {VQ_LIB_VOCAB, "gamma", 1},    // mrv only
      {VQ_LIB_VOCAB, "delta", 1},    // tmv only
      {VQ_LIB_VOCAB, "alpha", 1},    // vocabularies fall back to mrl
      {VQ_LIB_VOCAB, "beta", 1},     // and to tmd
      {VQ_LIB_REGEX, "gamma", 0},    // other kinds never look for mrv
      {VQ_LIB_CHOPPER, "delta", 0},  // or tmv
      {VQ_LIB_REZIZUZ, "nowhere", 0},
  };
  for (const auto& c : cases) {
    uint32_t flag = 9;
    EXPECT_EQ(0, vqi_library_file_exists(h_, c.type, c.name, &flag));
    EXPECT_EQ(c.exists, flag) << c.type << " " << c.name;
  }
  uint32_t flag = 9;
  EXPECT_EQ(-802, vqi_library_file_exists(h_, 6, "alpha", &flag));
}

TEST_F(Library, RequestFailures) {
  uint32_t index = 99;
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_REGEX, "alpha", nullptr, &index));
  vq_library_stub* s = reinterpret_cast<vq_library_stub*>(1);
  EXPECT_EQ(-800, vqi_library_request(h_, VQ_LIB_REGEX, index + 1, 0, &s));
  EXPECT_EQ(nullptr, s);
  EXPECT_EQ(-800, vqi_library_request(h_, VQ_LIB_REGEX, VQ_LIB_NO_INDEX, 1, &s));
  EXPECT_EQ(-802, vqi_library_request(h_, 6, 0, 1, &s));
  EXPECT_EQ(-800, vqi_library_stub_request(h_, VQ_LIB_VOCAB, 0, 1, &s));
  EXPECT_EQ(0u, h_.get()->write_depth) << "a failed mode-1 request gives its lock back";

  // A loader failure leaves the stub not loaded and the count as it was.
  Counts& c = counts_[0];
  c.fail_load = -301;
  vq_library_loader loader = make_loader(&c);
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_VOCAB, "delta", &loader, &index));
  EXPECT_EQ(-301, vqi_library_request(h_, VQ_LIB_VOCAB, index, 1, &s));
  EXPECT_EQ(0u, h_.get()->write_depth);
  s = stub(VQ_LIB_VOCAB, index);
  EXPECT_EQ(uint32_t(VQ_LIB_NOT_LOADED), s->status);
  EXPECT_EQ(1u, s->ref_count);
}

// Mode 1 keeps the write lock until its release; nested edit requests cost
// nothing, and the last release gives the handle its shared lock back.
TEST_F(Library, EditRequestsNestAndReturnToShared) {
  Counts& c = counts_[0];
  vq_library_loader loader = make_loader(&c);
  uint32_t index = 99;
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_REGEX, "alpha", &loader, &index));
  vq_session* h = h_.get();
  ASSERT_EQ(0, vqi_mrl_read_lock_acquire(h, h->mrl));  // as a public call does
  uint64_t gets = vqLockGetCount();
  vq_library_stub* outer = nullptr;
  vq_library_stub* inner = nullptr;
  ASSERT_EQ(0, vqi_library_request(h, VQ_LIB_REGEX, index, 1, &outer));
  EXPECT_EQ(1u, h->write_depth);
  EXPECT_EQ(1, c.loads);
  ASSERT_EQ(0, vqi_library_request(h, VQ_LIB_REGEX, index, 1, &inner));
  EXPECT_EQ(2u, h->write_depth);
  EXPECT_EQ(outer, inner);
  EXPECT_EQ(gets + 1, vqLockGetCount()) << "one exclusive get for both";
  EXPECT_EQ(0, vqi_library_release(h, inner, 1));
  EXPECT_EQ(0, vqi_library_release(h, outer, 1));
  EXPECT_EQ(0u, h->write_depth);
  EXPECT_EQ(1u, h->read_depth);
  EXPECT_EQ(gets + 2, vqLockGetCount()) << "the shared lock is taken again";
  EXPECT_EQ(-603, vqi_library_release(h, outer, 1));
  ASSERT_EQ(0, vqi_mrl_read_lock_release(h, h->mrl));

  // stub_request in mode 1 keeps the lock as well, without loading.
  ASSERT_EQ(0, vqi_library_stub_request(h, VQ_LIB_REGEX, index, 1, &outer));
  EXPECT_EQ(1u, h->write_depth);
  EXPECT_EQ(0, vqi_library_stub_release(h, outer, 1));
  EXPECT_EQ(0u, h->write_depth);
}

TEST_F(Library, NamesAndLoadedFiles) {
  uint32_t index = 99;
  EXPECT_EQ(-404, vqi_library_index_get_by_name(h_, VQ_LIB_VOCAB, "gamma", &index));
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_VOCAB, "gamma.mrv", nullptr, &index));
  EXPECT_STREQ("gamma", stub(VQ_LIB_VOCAB, index)->name);
  uint32_t found = 99;
  EXPECT_EQ(0, vqi_library_index_get_by_name(h_, VQ_LIB_VOCAB, "gamma", &found));
  EXPECT_EQ(index, found);
  EXPECT_EQ(-404, vqi_library_index_get_by_name(h_, VQ_LIB_REGEX, "gamma", &found));

  const struct {
    const char* name;
    int result;
  } cases[] = {{"gamma", 0}, {"gamma.mrv", -1}, {"gam", -1}, {"nothing", -1}, {"", -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, vqi_mrl_file_is_loaded(h_, c.name)) << c.name;
    EXPECT_EQ(c.result, vq_mrl_file_is_loaded(h_, c.name)) << c.name;
  }
  EXPECT_EQ(-802, vq_mrl_file_is_loaded(h_, nullptr));

  // Renaming: its own name is taken; a free one is accepted.
  EXPECT_EQ(-407, vqi_library_name_set(h_, VQ_LIB_VOCAB, index, "gamma"));
  EXPECT_EQ(-802, vqi_library_name_set(h_, VQ_LIB_VOCAB, index, nullptr));
  EXPECT_EQ(-800, vqi_library_name_set(h_, VQ_LIB_VOCAB, index + 1, "x"));
  EXPECT_EQ(0, vqi_library_name_set(h_, VQ_LIB_VOCAB, index, "renamed"));
  EXPECT_EQ(0, vqi_mrl_file_is_loaded(h_, "renamed"));
  EXPECT_EQ(-1, vqi_mrl_file_is_loaded(h_, "gamma"));
  vqi_library_unref(h_, stub(VQ_LIB_VOCAB, index));
  EXPECT_EQ(-800, vqi_library_name_set(h_, VQ_LIB_VOCAB, index, "other"))
      << "a stub without references is not instantiated";
  EXPECT_EQ(0, vqi_mrl_file_is_loaded(h_, "renamed")) << "it stays in its table";
  EXPECT_EQ(0u, h_.get()->write_depth);
}

// Stubs made in memory: duplicates refused unless allowed; the last
// reference unloads them like loaded ones.
TEST_F(Library, CreateInMemory) {
  Counts& c = counts_[0];
  vq_library_loader loader = make_loader(&c);
  uint32_t index = 99;
  ASSERT_EQ(0, vqi_library_create(h_, VQ_LIB_CHOPPER, "fresh", 0, &loader, &index));
  vq_library_stub* s = stub(VQ_LIB_CHOPPER, index);
  EXPECT_EQ(uint32_t(VQ_LIB_IN_MEMORY), s->status);
  EXPECT_EQ(1u, s->ref_count);
  uint32_t other = 99;
  EXPECT_EQ(-407, vqi_library_create(h_, VQ_LIB_CHOPPER, "fresh", 0, nullptr, &other));
  EXPECT_EQ(VQ_LIB_NO_INDEX, other);
  ASSERT_EQ(0, vqi_library_create(h_, VQ_LIB_CHOPPER, "fresh", 1, nullptr, &other));
  EXPECT_EQ(index + 1, other);
  ASSERT_EQ(0, vqi_library_create(h_, VQ_LIB_CHOPPER, "", 0, nullptr, &other));
  ASSERT_EQ(0, vqi_library_create(h_, VQ_LIB_CHOPPER, "", 0, nullptr, &other));

  vq_library_stub* got = nullptr;
  ASSERT_EQ(0, vqi_library_request(h_, VQ_LIB_CHOPPER, index, 0, &got));
  EXPECT_EQ(0, c.loads) << "a stub in memory is handed out as it is";
  EXPECT_EQ(0, vqi_library_ref(h_, VQ_LIB_CHOPPER, index));
  EXPECT_EQ(2u, s->ref_count);
  EXPECT_EQ(-800, vqi_library_ref(h_, VQ_LIB_CHOPPER, 99));
  EXPECT_EQ(0, vqi_library_stub_free(h_, s));
  EXPECT_EQ(1, c.unloads);
  EXPECT_EQ(1, c.frees);
  EXPECT_EQ(0u, s->ref_count);
  EXPECT_EQ(uint32_t(VQ_LIB_NOT_LOADED), s->status);
  EXPECT_EQ(nullptr, s->loader.arg);
}

// Matchers make one stub per distinct setting of one file.
TEST_F(Library, MatchersSeparateSettings) {
  Counts& c = counts_[0];
  uint32_t plain = 99, element = 99, again = 99, upper = 99;
  vq_library_loader a = make_loader(&c, 0x0, true);
  vq_library_loader b = make_loader(&c, 0x1, true);
  vq_library_loader a2 = make_loader(&c, 0x0, true);
  vq_library_loader u = make_loader(&c, 0x20, true);
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_SCHEME, "beta", &a, &plain));
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_SCHEME, "beta", &b, &element));
  EXPECT_NE(plain, element);
  EXPECT_EQ(100, vqi_library_instantiate(h_, VQ_LIB_SCHEME, "beta", &a2, &again));
  EXPECT_EQ(plain, again);
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_SCHEME, "beta", &u, &upper));

  // Scheme settings: only the bits 0x603 make two schemes differ.
  vq_scheme_library_arg* block =
      static_cast<vq_scheme_library_arg*>(calloc(1, sizeof(vq_scheme_library_arg)));
  vq_library_stub loose = {};
  loose.loader.arg = &block->base;
  uint32_t flag = 9;
  vqi_scheme_options_compare(stub(VQ_LIB_SCHEME, plain), stub(VQ_LIB_SCHEME, element), &flag);
  EXPECT_EQ(1u, flag);
  vqi_scheme_options_compare(stub(VQ_LIB_SCHEME, plain), stub(VQ_LIB_SCHEME, upper), &flag);
  EXPECT_EQ(0u, flag);
  block->options = 0x400;
  vqi_scheme_options_compare(&loose, stub(VQ_LIB_SCHEME, plain), &flag);
  EXPECT_EQ(1u, flag);
  vqi_library_arg_free(loose.loader.arg);
}

// Two handles that ask for the same library at once load it once: the
// status is looked at again once the write lock is granted.
TEST_F(Library, ConcurrentFirstRequestsLoadOnce) {
  Counts& c = counts_[0];
  c.load_ms = 10;
  vq_library_loader loader = make_loader(&c);
  uint32_t index = 99;
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_REGEX, "alpha", &loader, &index));
  Session clone;
  ASSERT_EQ(0, vq_clone(h_, clone.out()));
  vq_library_stub* got[2] = {nullptr, nullptr};
  // Both hold the shared lock before either asks: each sees the library not
  // loaded, and each waits for the other's shared hold to end.
  std::latch both_reading(2);
  auto reader = [&](vq_session* h, int slot) {
    vqi_mrl_read_lock_acquire(h, h->mrl);  // as a public call does
    both_reading.arrive_and_wait();
    EXPECT_EQ(0, vqi_library_request(h, VQ_LIB_REGEX, index, 0, &got[slot]));
    vqi_library_release(h, got[slot], 0);
    vqi_mrl_read_lock_release(h, h->mrl);
  };
  std::thread first(reader, h_.get(), 0);
  std::thread second(reader, clone.get(), 1);
  first.join();
  second.join();
  EXPECT_EQ(1, c.loads);
  EXPECT_EQ(got[0], got[1]);
  EXPECT_NE(nullptr, got[0]);
}

// Closing the last handle unloads what is loaded and lets go of every
// argument block; closing a clone leaves the libraries as they are.
TEST_F(Library, LastCloseUnloadsEverything) {
  Counts& c = counts_[0];
  vq_library_loader a = make_loader(&c);
  vq_library_loader b = make_loader(&c);
  uint32_t loaded = 99, registered = 99;
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_REGEX, "alpha", &a, &loaded));
  ASSERT_EQ(0, vqi_library_instantiate(h_, VQ_LIB_VOCAB, "delta", &b, &registered));
  vqi_library_ref(h_, VQ_LIB_REGEX, loaded);
  vq_library_stub* s = nullptr;
  ASSERT_EQ(0, vqi_library_request(h_, VQ_LIB_REGEX, loaded, 0, &s));
  {
    Session clone;
    ASSERT_EQ(0, vq_clone(h_, clone.out()));
    vq_library_stub* seen = nullptr;
    ASSERT_EQ(0, vqi_library_request(clone, VQ_LIB_REGEX, loaded, 0, &seen));
    EXPECT_EQ(s, seen);
  }
  EXPECT_EQ(0, c.unloads);
  EXPECT_EQ(0, c.frees);
  h_.reset();
  EXPECT_EQ(1, c.loads);
  EXPECT_EQ(1, c.unloads) << "only the loaded library is unloaded";
  EXPECT_EQ(2, c.frees);
}

TEST(LibraryNoBase, HandleWithoutKnowledgeBase) {
  vq_session* h = nullptr;
  ASSERT_EQ(0, vqi_session_create(&h, 0));
  uint32_t index = 99;
  vq_library_stub* s = nullptr;
  EXPECT_EQ(-603, vqi_library_instantiate(h, VQ_LIB_REGEX, "alpha", nullptr, &index));
  EXPECT_EQ(-603, vqi_library_request(h, VQ_LIB_REGEX, 0, 1, &s));
  EXPECT_EQ(0u, h->write_depth);
  EXPECT_EQ(-1, vqi_mrl_file_is_loaded(h, "alpha"));
  vqi_session_destroy(h);
}
