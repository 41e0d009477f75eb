// Tests of the schemes: transformation-scheme instances, application of
// phrase and element schemes (case, output case, multiple outputs and their
// combinations, "%" and "//Remove", sort words, the limits), the in-memory
// life cycle (entries, imports, finalize, write and reload, merge), the
// header spellings of scheme files, match-code schemes, the options stack,
// and the metadata items between two knowledge bases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_containers.h"
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_locale.h"
#include "vqi_scheme.h"
#include "vqi_session.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

namespace {

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

constexpr uint32_t kEnusa = 29840;

// A knowledge base with the English locales and the schemes of
// testdata/scheme/ installed scrambled as "<name>.sch.mrl".
class SchemeKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    prepare_root(root_);
    ASSERT_EQ(0, vq_init2(h_.out(), home_.c_str(), root_.c_str()));
    with_locale(h_);
  }
  void prepare_root(const std::string& root) {
    Session s;
    ASSERT_EQ(0, vq_init2(s.out(), home_.c_str(), root.c_str()));
    for (const char* f : {"l1.loc", "en.loc"})
      copy(s, vqtest::testdata(std::string("locale/english/") + f + ".xml"),
           root + "/locale/" + f + ".mrl");
    // ENUSA with the data type Name of the match definition "Names".
    std::string enusa = vqtest::read_file(vqtest::testdata("locale/english/enusa.loc.xml"));
    size_t at = enusa.find("<data length=\"0\">");
    ASSERT_NE(std::string::npos, at);
    enusa.insert(at,
                 "<include name=\"Datatype\"><file type=\"Datatype\" version=\"7.0\">"
                 "<property name=\"Name\">Name</property><data length=\"1\">"
                 "<record><value>NAME</value></record></data></file></include>");
    copy(s, dir_.write("plain/enusa.loc.xml", enusa), root + "/locale/enusa.loc.mrl");
    for (const char* f : {"streets.sch", "nicknames.sch", "flags.sch", "coded.sch"})
      copy(s, vqtest::testdata(std::string("scheme/") + f + ".xml"),
           root + "/scheme/" + f + ".mrl");
  }
  static void copy(vq_session* h, const std::string& source, const std::string& target) {
    vqtest::install_scrambled(h, source, target);
  }
  static void with_locale(vq_session* h) {
    ASSERT_EQ(0, vq_session_encoding_set(h, VQ_ENCODING_UTF8));
    ASSERT_EQ(0, vq_mrl_locale_load(h, kEnusa, 0xFFFFFFFFu));
    ASSERT_EQ(0, vq_locale_set(h, (int32_t)kEnusa));
  }
  vq_session* edit(Session& s, const std::string& root) {
    EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    EXPECT_EQ(0, vq_init_edit_mode(s.out(), root.c_str()));
    with_locale(s.get());
    return s.get();
  }
  int32_t load(vq_session* h, const char* name, int32_t options) {
    int32_t index = -1;
    EXPECT_EQ(0, vq_transf_scheme_load(h, name, options, -1, 0, &index)) << name;
    return index;
  }
  // The match definition "Names" of testdata/scheme read into ENUSA of h:
  // the upper-cased value, cut to its first four characters at 50.
  static void names_definition(vq_session* h) {
    vq_xml* doc = nullptr;
    std::string path = vqtest::testdata("scheme/names.mat.xml");
    ASSERT_EQ(0, vqi_xml_read(h, path.c_str(), VQ_XML_NAME_COMPLETE, &doc)) << path;
    int note = 0;
    int rc = vqi_defn_props_load(h, VQ_DEFN_MATCH, doc, (int32_t)kEnusa, VQ_DEFN_NONE, &note);
    vqx_xml_free(h, doc);
    ASSERT_GE(rc, 0) << vqtest::error_texts(h);
    EXPECT_EQ(0, note) << vqtest::error_texts(h);
  }
  // "found:output" of one application, or "rc N".
  static std::string apply(vq_session* h, int32_t index, const char* in, int32_t size = 1025) {
    char out[VQ_EXPORT_SHORT_BUFFER] = "unset";
    int32_t found = -1;
    int rc = vq_transf_scheme_apply(h, index, in, out, size, &found);
    if (rc != 0) return "rc " + std::to_string(rc);
    return std::to_string(found) + ":" + out;
  }
  // Every output of a multiple-output application joined by "|".
  static std::string apply_all(vq_session* h, int32_t index, const char* in, int32_t bufs = 8) {
    std::vector<std::vector<char>> storage(bufs, std::vector<char>(VQ_EXPORT_SHORT_BUFFER));
    std::vector<char*> outs;
    for (auto& b : storage) outs.push_back(b.data());
    int32_t n = -1;
    int rc = vq_transf_scheme_apply_mult_out(h, index, in, bufs, 1025, outs.data(), &n);
    if (rc != 0) return "rc " + std::to_string(rc);
    if (n == 0) return "none:" + std::string(outs[0]);
    std::string joined;
    for (int32_t i = 0; i < n && i < bufs; i++) joined += (i ? "|" : "") + std::string(outs[i]);
    return joined;
  }
  // A finalized scheme built in memory from pairs, with options.
  int32_t built(vq_session* h, const char* name, int32_t options,
                std::vector<std::pair<const char*, const char*>> pairs) {
    int32_t index = -1;
    EXPECT_EQ(0, vq_scheme_create_in_memory(h, name, options, &index));
    EXPECT_EQ(0, vq_scheme_import_begin(h, index));
    for (auto& p : pairs) EXPECT_EQ(0, vq_scheme_import_record(h, index, p.first, p.second));
    EXPECT_LE(0, vq_scheme_import_end(h, index));
    EXPECT_EQ(0, vq_scheme_finalize_in_memory(h, index));
    return index;
  }
  static int32_t count(vq_session* h) {
    int32_t n = -1;
    EXPECT_EQ(0, vq_scheme_zmei_count_get(h, &n));
    return n;
  }

  TempDir dir_;
  std::string root_;
  std::string home_;
  Session h_;
};

TEST_F(SchemeKb, InstancesByNameAndOptions) {
  int32_t a = load(h_, "streets", 0x1);
  int32_t b = load(h_, "streets.sch", 0x1);
  int32_t c = load(h_, "streets", 0x3);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(2, count(h_));
  // A scheme registered for editing is another instance again.
  int32_t e = -1;
  EXPECT_EQ(0, vq_scheme_load_edit(h_, "streets", nullptr, &e));
  EXPECT_EQ(3, count(h_));
  EXPECT_EQ("2:N Main Ave", apply(h_, a, "North Main Avenue"));
  int32_t index = -1;
  EXPECT_EQ(0, vq_scheme_index_get_by_name(h_, "streets.sch", &index));
  EXPECT_EQ(a, index);
  EXPECT_EQ(-404, vq_scheme_index_get_by_name(h_, "nothing", &index));
  EXPECT_EQ(-400, vq_transf_scheme_load(h_, "nothing", 0, -1, 0, &index));
  int32_t options = 0, mdef = 5, sens = 5;
  EXPECT_EQ(0, vq_transf_scheme_options_get(h_, c, &options, &mdef, &sens));
  EXPECT_EQ(0x103, options);
  EXPECT_EQ(-1, mdef);
  EXPECT_EQ(0, sens);
  for (int32_t i : {a, b, c, e}) EXPECT_EQ(0, vq_transf_scheme_unload(h_, i));
}

TEST_F(SchemeKb, PhraseApplication) {
  int32_t exact = load(h_, "nicknames", 0x0);
  int32_t nocase = load(h_, "nicknames", 0x2);
  struct {
    int32_t index;
    const char* in;
    const char* out;
  } cases[] = {
      {exact, "Bob", "1:Robert"},
      {exact, "bob", "0:bob"},              // case-sensitive: no match, value kept
      {exact, "Main St", "1:Main Street"},
      {exact, "main st", "0:main st"},
      {nocase, "main st", "1:Main Street"},
      {nocase, "  BOBBY  ", "1:Robert"},    // trimmed and upper-cased key
      {nocase, "Liz", "1:Elizabeth"},       // data trimmed when read
      {nocase, "Pat", "0:Pat"},             // "%" counts as absent
      {nocase, "Junior", "1:"},             // "//Remove" gives an empty output
      {nocase, "Nobody", "0:Nobody"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, apply(h_, c.index, c.in)) << c.in;
  // Output casing: proper before lower before upper.
  EXPECT_EQ("1:ROBERT", apply(h_, load(h_, "nicknames", 0x22), "bob"));
  EXPECT_EQ("1:robert", apply(h_, load(h_, "nicknames", 0x62), "bob"));
  EXPECT_EQ("1:Main Street", apply(h_, load(h_, "nicknames", 0xE2), "MAIN ST"));
  // Without multiple outputs a group gives its one best entry.
  EXPECT_EQ("1:Christine", apply(h_, nocase, "Chris"));
  EXPECT_EQ("rc -705", apply_all(h_, nocase, "Chris"));
  int32_t multi = load(h_, "nicknames", 0x12);
  EXPECT_EQ("Christine|Christopher", apply_all(h_, multi, "chris"));
  EXPECT_EQ("none:Nobody", apply_all(h_, multi, "Nobody"));
}

TEST_F(SchemeKb, ElementApplication) {
  int32_t exact = load(h_, "streets", 0x1);
  int32_t nocase = load(h_, "streets", 0x3);
  struct {
    int32_t index;
    const char* in;
    const char* out;
  } cases[] = {
      // The longest known run wins: "North East" before "North".
      {exact, "100 North East Main Street", "2:100 NE Main St"},
      {exact, "North Main East", "2:N Main E"},
      {exact, "100  Main   Lane", "0:100  Main   Lane"},  // nothing known: separators kept
      {exact, "100  Main   Road", "1:100 Main Rd"},       // replaced: single spaces
      {exact, "north east main street", "0:north east main street"},
      {nocase, "north east main street", "2:NE main St"},
      {exact, "Old Mill Road", "1:Old Mill Rd"},           // "%": the word stays
      {exact, "12 Elm Street Apartment 4", "2:12 Elm St 4"},  // "//Remove" drops the run
      {exact, "", "0:"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, apply(h_, c.index, c.in)) << c.in;
  EXPECT_EQ("2:100 NE main ST", apply(h_, load(h_, "streets", 0x23), "100 north east main street"));
  // The output size bounds every output.
  EXPECT_EQ("1:N Main", apply(h_, exact, "North Main", 7));
  EXPECT_EQ("1:N", apply(h_, exact, "North Main", 5));
  EXPECT_EQ("0:Lon", apply(h_, exact, "Long Lane", 4));
}

// Blocks a pool has handed out and not had back.
static size_t blocks_in_use(const vq_pool* pool) {
  size_t n = 0;
  for (const vq_pool_block* b = pool ? pool->used_list : nullptr; b; b = b->next) n++;
  return n;
}

TEST_F(SchemeKb, RepeatedElementApplicationsKeepNoPoolBlocks) {
  int32_t exact = load(h_, "streets", 0x1);
  ASSERT_EQ("2:100 NE Main St", apply(h_, exact, "100 North East Main Street"));
  const vq_pool* pools[] = {h_.get()->pool_640, h_.get()->pool_160, h_.get()->pool_1280,
                            h_.get()->pool_8192};
  size_t before[4];
  for (int i = 0; i < 4; i++) before[i] = blocks_in_use(pools[i]);
  for (int round = 0; round < 200; round++)
    ASSERT_EQ("2:100 NE Main St", apply(h_, exact, "100 North East Main Street"));
  for (int i = 0; i < 4; i++) EXPECT_EQ(before[i], blocks_in_use(pools[i])) << "pool " << i;
}

TEST_F(SchemeKb, CombinationsOfMultipleOutputs) {
  int32_t s = built(h_, "combos", 0x11,
                    {{"St", "Street"}, {"St", "Saint"}, {"Dr", "Drive"}, {"Dr", "Doctor"}});
  EXPECT_EQ("Doctor Smith Saint|Drive Smith Saint|Doctor Smith Street|Drive Smith Street",
            apply_all(h_, s, "Dr Smith St"));
  EXPECT_EQ("Doctor|Drive", apply_all(h_, s, "Dr", 2));
  // Six runs of two standards each: 64 combinations, never more than 32.
  std::vector<std::vector<char>> storage(40, std::vector<char>(VQ_EXPORT_SHORT_BUFFER));
  std::vector<char*> outs;
  for (auto& b : storage) outs.push_back(b.data());
  int32_t n = -1;
  EXPECT_EQ(0, vq_transf_scheme_apply_mult_out(h_, s, "St St St Dr Dr Dr", 40, 1025, outs.data(), &n));
  EXPECT_EQ(32, n);
  EXPECT_STREQ("Saint Saint Saint Doctor Doctor Doctor", outs[0]);
}

TEST_F(SchemeKb, LimitsOfOneApplication) {
  int32_t index = built(h_, "limits", 0x1, {{"a", "A"}, {"z", "Z"}});
  vq_library_stub* stub = nullptr;
  uint32_t options = 0;
  ASSERT_EQ(0, vqi_scheme_get(h_, (uint32_t)index, &stub, &options));
  // 70 words: the words after the 64th stay in the output.
  std::string in;
  for (int i = 0; i < 70; i++) in += (i ? " " : "") + std::string(i == 69 ? "z" : "a");
  char out[VQ_EXPORT_SHORT_BUFFER];
  char* outs[1] = {out};
  uint32_t n = 0, found = 0;
  ASSERT_EQ(0, vqi_scheme_apply(h_, stub, in.c_str(), 1, 4000, 0, options, 0, outs, &n, &found));
  std::string expected;
  for (int i = 0; i < 70; i++) expected += (i ? " " : "") + std::string(i < 64 ? "A" : i == 69 ? "z" : "a");
  EXPECT_EQ(expected, out);
  EXPECT_EQ(64u, found);
  // An output size above 1025 is taken as 1025: at most 1024 bytes.
  std::string longer(1200, 'q');
  ASSERT_EQ(0, vqi_scheme_apply(h_, stub, longer.c_str(), 1, 5000, 0, options, 0, outs, &n, &found));
  EXPECT_EQ(1024u, strlen(out));
  // Sort words: the words in byte order, the separators where they stood.
  int32_t p = built(h_, "sorting", 0x0, {{"x", "beta  alpha"}});
  ASSERT_EQ(0, vqi_scheme_get(h_, (uint32_t)p, &stub, &options));
  ASSERT_EQ(0, vqi_scheme_apply(h_, stub, "x", 1, 1024, 1, options, 0, outs, &n, &found));
  EXPECT_STREQ("alpha  beta", out);
  // A null text gives nothing; a scheme in memory cannot be applied.
  EXPECT_EQ(0, vqi_scheme_apply(h_, stub, nullptr, 1, 1024, 0, options, 0, outs, &n, &found));
  EXPECT_EQ(-500, vqi_scheme_apply(h_, stub, "x", 1, 1024, 0, options | 0x8, 0, outs, &n, &found));
}

// The name and the records are read in the session encoding before
// anything looks at them: an empty one is refused or skipped, a good one
// taken, in every encoding.
TEST_F(SchemeKb, InMemoryTextsAreReadInEverySessionEncoding) {
  auto in = [&](const std::string& utf8) { return vqtest::session_text(h_, utf8); };
  auto out = [&](const char* text) { return vqtest::utf8_text(h_, text); };
  vqtest::each_session_encoding(h_, [&](uint32_t encoding) {
    int32_t index = 7;
    EXPECT_EQ(-802, vq_scheme_create_in_memory(h_, in("").c_str(), 0, &index));
    ASSERT_EQ(0, vq_scheme_create_in_memory(h_, in("cycle" + std::to_string(encoding)).c_str(), 0,
                                            &index))
        << vqtest::error_texts(h_);
    EXPECT_EQ(0, vq_scheme_import_begin(h_, index));
    EXPECT_EQ(0, vq_scheme_import_record(h_, index, in("").c_str(), in("skipped").c_str()));
    EXPECT_EQ(0, vq_scheme_import_record(h_, index, in("Road").c_str(), in("Rd").c_str()));
    EXPECT_EQ(0, vq_scheme_import_end(h_, index));
    int32_t n = -1;
    EXPECT_EQ(0, vq_scheme_element_count_get(h_, index, &n));
    EXPECT_EQ(1, n);
    char text[4 * VQ_EXPORT_SHORT_BUFFER];
    ASSERT_EQ(0, vq_scheme_element_data_get(h_, index, 0, text));
    EXPECT_EQ("Road", out(text));
  });
}

TEST_F(SchemeKb, InMemoryLifeCycle) {
  int32_t index = 7;
  EXPECT_EQ(-802, vq_scheme_create_in_memory(h_, "", 0, &index));
  EXPECT_EQ(-1, index);
  ASSERT_EQ(0, vq_scheme_create_in_memory(h_, "cycle", 0, &index));
  int32_t n = -1;
  EXPECT_EQ(0, vq_scheme_element_count_get(h_, index, &n));
  EXPECT_EQ(0, n);
  EXPECT_EQ(0, vq_scheme_entry_add(h_, index, "  Street ", "St"));
  EXPECT_EQ(0, vq_scheme_entry_add(h_, index, "Avenue", "Ave"));
  EXPECT_EQ(-407, vq_scheme_entry_add(h_, index, "Street", "Str"));
  EXPECT_EQ(0, vq_scheme_entry_add(h_, index, "", "nothing"));
  char text[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_scheme_element_data_get(h_, index, 0, text));
  EXPECT_STREQ("Avenue", text);  // sorted by data, trimmed
  EXPECT_EQ(0, vq_scheme_element_data_get(h_, index, 1, text));
  EXPECT_STREQ("Street", text);
  EXPECT_EQ(-802, vq_scheme_element_standard_get(h_, index, 2, text));
  // Duplicates removed at the end of an import: the last in sort order stays.
  EXPECT_EQ(0, vq_scheme_import_begin(h_, index));
  EXPECT_EQ(0, vq_scheme_import_record(h_, index, "Road", "Rd"));
  EXPECT_EQ(0, vq_scheme_import_record(h_, index, "Road", "Rde"));
  EXPECT_EQ(0, vq_scheme_import_record(h_, index, "", "skipped"));
  EXPECT_EQ(112, vq_scheme_import_end(h_, index));
  EXPECT_EQ(0, vq_scheme_element_count_get(h_, index, &n));
  EXPECT_EQ(3, n);
  EXPECT_EQ(0, vq_scheme_element_standard_get(h_, index, 1, text));
  EXPECT_STREQ("Rde", text);
  EXPECT_EQ(0, vq_scheme_entry_with_standard_delete(h_, index, "Road", "Rd"));  // absent: 0
  EXPECT_EQ(0, vq_scheme_entry_delete(h_, index, "Nothing"));
  EXPECT_EQ(0, vq_scheme_entry_delete(h_, index, "Road"));
  EXPECT_EQ(0, vq_scheme_element_count_get(h_, index, &n));
  EXPECT_EQ(2, n);
  // Not yet finalized: no application; then no more editing.
  EXPECT_EQ("rc -500", apply(h_, index, "Avenue"));
  EXPECT_EQ(0, vq_scheme_finalize_in_memory(h_, index));
  EXPECT_EQ("1:Ave", apply(h_, index, "Avenue"));
  EXPECT_EQ("0:Lane", apply(h_, index, "Lane"));
  EXPECT_EQ(-501, vq_scheme_element_count_get(h_, index, &n));
  EXPECT_EQ(-501, vq_scheme_entry_add(h_, index, "Lane", "Ln"));
  EXPECT_EQ(-501, vq_scheme_import_begin(h_, index));
  EXPECT_EQ(-501, vq_transf_scheme_options_set(h_, index, 0x2, -1, 0));
  // Deleting refuses a finalized scheme before it looks at the data.
  EXPECT_EQ(-501, vq_scheme_entry_delete(h_, index, ""));
  EXPECT_EQ(-501, vq_scheme_entry_with_standard_delete(h_, index, "", "Ave"));
  // With multiple outputs an import keeps repeated data.
  int32_t multi = -1;
  ASSERT_EQ(0, vq_scheme_create_in_memory(h_, "multi", 0x10, &multi));
  EXPECT_EQ(0, vq_scheme_import_record(h_, multi, "Chris", "Christopher"));
  EXPECT_EQ(0, vq_scheme_import_record(h_, multi, "Chris", "Christine"));
  EXPECT_EQ(0, vq_scheme_import_end(h_, multi));
  EXPECT_EQ(0, vq_scheme_element_count_get(h_, multi, &n));
  EXPECT_EQ(2, n);
}

// An addition after an import began, while the entries are unsorted,
// still finds the data already there and leaves the entries sorted.
TEST_F(SchemeKb, AddAfterImportSeesUnsortedEntries) {
  int32_t index = -1;
  ASSERT_EQ(0, vq_scheme_create_in_memory(h_, "unsorted", 0, &index));
  EXPECT_EQ(0, vq_scheme_import_begin(h_, index));
  for (const char* d : {"m", "z", "a", "q"}) EXPECT_EQ(0, vq_scheme_import_record(h_, index, d, "x"));
  EXPECT_EQ(-407, vq_scheme_entry_add(h_, index, "a", "y"));
  EXPECT_EQ(0, vq_scheme_entry_add(h_, index, "b", "y"));
  std::string order;
  for (int32_t i = 0; i < 5; i++) {
    char text[VQ_EXPORT_SHORT_BUFFER];
    EXPECT_EQ(0, vq_scheme_element_data_get(h_, index, i, text));
    order += text;
  }
  EXPECT_EQ("abmqz", order);
  // A scheme loaded for editing keeps its file order until it is sorted.
  int32_t e = -1;
  ASSERT_EQ(0, vq_scheme_load_edit(h_, "streets", nullptr, &e));
  char first[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_scheme_element_data_get(h_, e, 0, first));
  EXPECT_STREQ("Street", first);
  EXPECT_EQ(-407, vq_scheme_entry_add(h_, e, "Avenue", "Av"));
}

TEST_F(SchemeKb, HeaderSpellings) {
  int32_t e = -1;
  ASSERT_EQ(0, vq_scheme_load_edit(h_, "flags", nullptr, &e));
  int32_t options = 0, mdef = 0, sens = 0;
  EXPECT_EQ(0, vq_transf_scheme_options_get(h_, e, &options, &mdef, &sens));
  // "Y" is not "Yes" for the case; it is for trimming and duplicates; a
  // match definition that does not exist leaves no match codes.
  EXPECT_EQ(0x1 | 0x8 | 0x200 | 0x400, options);
  EXPECT_EQ(-1, mdef);
  char text[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_scheme_element_data_get(h_, e, 0, text));
  EXPECT_STREQ(" b ", text);  // untrimmed
  int32_t code = 0;
  char iso[VQ_EXPORT_SHORT_BUFFER], desc[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_scheme_locale_info_get(h_, e, iso, desc, &code));
  EXPECT_EQ((int32_t)kEnusa, code);
  EXPECT_EQ(-700, vq_scheme_locale_set(h_, e, 12345678));
  // Match codes with multiple outputs are refused when the scheme is read.
  int32_t bad = load(h_, "streets", 0x14);
  EXPECT_EQ("rc -705", apply(h_, bad, "Street"));
}

TEST_F(SchemeKb, WriteAndReload) {
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_lock_init(h_, &lock));
  int32_t index = -1;
  std::string dir = root_ + "/scheme";
  ASSERT_EQ(0, vq_scheme_create(h_, dir.c_str(), "written", 0x2, lock, &index));
  EXPECT_EQ(0, vq_scheme_entry_add(h_, index, "Boulevard", "Blvd"));
  EXPECT_EQ(0, vq_scheme_vault_info_set(h_, index, "Written", "A scheme written by a test"));
  EXPECT_EQ(0, vq_scheme_write(h_, index, lock));
  EXPECT_EQ(0, vq_scheme_unload_edit(h_, index, lock));
  vq_lock_free(h_, lock);
  int32_t again = load(h_, "written", 0x2);
  EXPECT_EQ("1:Blvd", apply(h_, again, "boulevard"));
  char buf[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_scheme_zmei_objname_get(h_, again, buf));
  EXPECT_STREQ("Written", buf);
  // The header written reads back: phrase, case-insensitive.
  int32_t e = -1;
  ASSERT_EQ(0, vq_scheme_load_edit(h_, "written", nullptr, &e));
  int32_t options = 0, mdef = 0, sens = 0;
  EXPECT_EQ(0, vq_transf_scheme_options_get(h_, e, &options, &mdef, &sens));
  EXPECT_EQ(0x2 | 0x8, options);
  // create_file needs an edit handle.
  EXPECT_EQ(-501, vq_scheme_create_file(h_, dir.c_str(), "other", nullptr));
}

TEST_F(SchemeKb, MergeAndClear) {
  int32_t target = -1, source = load(h_, "nicknames", 0x0);
  ASSERT_EQ(0, vq_scheme_create_in_memory(h_, "merged", 0, &target));
  EXPECT_EQ(0, vq_scheme_entry_add(h_, target, "Bob", "Bobert"));
  EXPECT_EQ(0, vq_scheme_merge(h_, target, source));
  int32_t n = 0;
  EXPECT_EQ(0, vq_scheme_element_count_get(h_, target, &n));
  EXPECT_EQ(9, n);  // Bob kept once; the others of the source added
  EXPECT_EQ(0, vq_scheme_finalize_in_memory(h_, target));
  EXPECT_EQ("1:Bobert", apply(h_, target, "Bob"));
  EXPECT_EQ("1:William", apply(h_, target, "Bill"));
  int32_t c = -1;
  ASSERT_EQ(0, vq_scheme_create_in_memory(h_, "cleared", 0, &c));
  EXPECT_EQ(0, vq_scheme_merge(h_, c, source));
  EXPECT_EQ(0, vq_scheme_clear(h_, c));
  EXPECT_EQ(0, vq_scheme_element_count_get(h_, c, &n));
  EXPECT_EQ(0, n);
}

TEST_F(SchemeKb, ChopperAndPrerequisites) {
  dir_.write("kb/chopinfo/words.mrl", "");
  int32_t index = -1;
  ASSERT_EQ(0, vq_scheme_create_in_memory(h_, "chopped", 0, &index));
  vq_zmei_item** items = nullptr;
  int32_t sz = -1;
  EXPECT_EQ(0, vq_scheme_zmei_prereqs_get(h_, index, &items, &sz));
  EXPECT_EQ(nullptr, items);
  EXPECT_EQ(0, sz);
  char name[VQ_EXPORT_NAME_BUFFER];
  EXPECT_EQ(-708, vq_scheme_chopper_name_get(h_, index, name));
  EXPECT_EQ(0, vq_scheme_chopper_name_set(h_, index, "words"));
  EXPECT_EQ(0, vq_scheme_chopper_name_get(h_, index, name));
  EXPECT_STREQ("words", name);
  EXPECT_EQ(0, vq_scheme_zmei_prereqs_get(h_, index, &items, &sz));
  ASSERT_EQ(1, sz);
  EXPECT_EQ(0u, items[0]->kind);
  EXPECT_EQ(1u, items[0]->flags & 1u);
  EXPECT_STREQ("words", items[0]->name);
  EXPECT_EQ(0, vq_scheme_zmei_prereqs_free(h_, items, sz));
  EXPECT_EQ(0, vq_scheme_chopper_name_set(h_, index, nullptr));
  EXPECT_EQ(-708, vq_scheme_chopper_name_get(h_, index, name));
  EXPECT_EQ(-800, vq_scheme_zmei_prereqs_get(h_, 99, &items, &sz));
}

// Match-code schemes key their entries by the match code of their data
// (computed by the match-code run with the definition "Names").
TEST_F(SchemeKb, MatchCodeScheme) {
  ASSERT_NO_FATAL_FAILURE(names_definition(h_));
  int32_t index = -1;
  ASSERT_EQ(0, vq_scheme_create_in_memory(h_, "coded", 0, &index));
  EXPECT_EQ(0, vq_transf_scheme_options_set(h_, index, 0x4, 0, 50));
  EXPECT_EQ(0, vq_scheme_entry_add(h_, index, "Jonathan", "JONATHAN"));
  EXPECT_EQ(0, vq_scheme_entry_add(h_, index, "Katherine", "KATHERINE"));
  EXPECT_EQ(0, vq_scheme_finalize_in_memory(h_, index));
  EXPECT_EQ("1:JONATHAN", apply(h_, index, "jonathon"));
  EXPECT_EQ("1:KATHERINE", apply(h_, index, "Kathern"));
  EXPECT_EQ("0:Mary", apply(h_, index, "Mary"));
  int32_t options = 0, mdef = -1, sens = 0;
  EXPECT_EQ(0, vq_transf_scheme_options_get(h_, index, &options, &mdef, &sens));
  EXPECT_EQ(0x4, options);
  EXPECT_EQ(0, mdef);
  EXPECT_EQ(50, sens);
}

TEST(SchemeOptionsStack, PushPopTopAndCopy) {
  void* table = nullptr;
  ASSERT_EQ(0, vqi_scheme_options_stack_create(&table));
  auto* stack = static_cast<vq_scheme_options_stack*>(table);
  uint32_t value = 0, depth = 9;
  EXPECT_EQ(-602, vqi_scheme_options_pop(stack, 3, &value));
  EXPECT_EQ(-708, vqi_scheme_options_top(stack, 3, &value));
  EXPECT_EQ(0, vqi_scheme_options_depth_get(stack, 3, &depth));
  EXPECT_EQ(0u, depth);
  for (uint32_t v = 1; v <= 10; v++) EXPECT_EQ(0, vqi_scheme_options_push(stack, 3, v));
  EXPECT_EQ(0, vqi_scheme_options_push(stack, 40, 0x20));  // beyond the table: it grows
  EXPECT_EQ(0, vqi_scheme_options_top(stack, 3, &value));
  EXPECT_EQ(10u, value);
  void* copy = nullptr;
  ASSERT_EQ(0, vqi_scheme_options_stack_create(&copy));
  EXPECT_EQ(0, vqi_scheme_options_stack_copy(table, copy));
  EXPECT_EQ(0, vqi_scheme_options_pop(stack, 3, &value));
  EXPECT_EQ(10u, value);
  EXPECT_EQ(0, vqi_scheme_options_pop(stack, 3, nullptr));
  EXPECT_EQ(0, vqi_scheme_options_depth_get(stack, 3, &depth));
  EXPECT_EQ(8u, depth);
  auto* copied = static_cast<vq_scheme_options_stack*>(copy);
  EXPECT_EQ(0, vqi_scheme_options_depth_get(copied, 3, &depth));
  EXPECT_EQ(10u, depth);
  EXPECT_EQ(0, vqi_scheme_options_top(copied, 40, &value));
  EXPECT_EQ(0x20u, value);
  EXPECT_EQ(0, vqi_scheme_options_stack_free(table));
  EXPECT_EQ(0, vqi_scheme_options_stack_free(copy));
  EXPECT_EQ(0, vqi_scheme_options_stack_free(nullptr));
}

// The top of the handle's stack is the effective options word.
TEST_F(SchemeKb, PushedOptionsApply) {
  int32_t index = load(h_, "nicknames", 0x2);
  EXPECT_EQ("1:Robert", apply(h_, index, "bob"));
  auto* stack = vqi_scheme_options_stack_of(h_);
  ASSERT_EQ(0, vqi_scheme_options_push(stack, (uint32_t)index, 0x62));
  EXPECT_EQ("1:robert", apply(h_, index, "bob"));
  uint32_t popped = 0;
  EXPECT_EQ(0, vqi_scheme_options_pop(stack, (uint32_t)index, &popped));
  EXPECT_EQ(0x62u, popped);
  EXPECT_EQ("1:Robert", apply(h_, index, "bob"));
}

// A word pushed on the handle's stack lets an editing call through, but
// the call changes the scheme's own options word, not the pushed one.
TEST_F(SchemeKb, PushedOptionsStayOffTheScheme) {
  auto* stack = vqi_scheme_options_stack_of(h_);
  int32_t index = -1, options = 0, mdef = 0, sens = 0;
  ASSERT_EQ(0, vq_scheme_create_in_memory(h_, "pushed", 0x0, &index));
  EXPECT_EQ(0, vq_scheme_entry_add(h_, index, "x", "abc"));
  ASSERT_EQ(0, vqi_scheme_options_push(stack, (uint32_t)index, 0x8 | 0x20));
  EXPECT_EQ(0, vq_transf_scheme_options_set(h_, index, 0x2, -1, 0));
  EXPECT_EQ(0, vq_scheme_finalize_in_memory(h_, index));
  EXPECT_EQ(0, vqi_scheme_options_pop(stack, (uint32_t)index, nullptr));
  EXPECT_EQ(0, vq_transf_scheme_options_get(h_, index, &options, &mdef, &sens));
  EXPECT_EQ(0x2, options);
  EXPECT_EQ("1:abc", apply(h_, index, "X"));
}

// Replacing a scheme by one keyed by match codes looks its match
// definition up in the target's knowledge base.
TEST_F(SchemeKb, ReplaceByMatchCodeScheme) {
  TempDir other_dir;
  std::string other_root = vqtest::make_root(other_dir);
  prepare_root(other_root);
  Session a, b;
  vq_session* ea = edit(a, root_);
  vq_session* eb = edit(b, other_root);
  for (vq_session* e : {ea, eb}) ASSERT_NO_FATAL_FAILURE(names_definition(e));
  int32_t coded = -1, target = -1;
  ASSERT_EQ(0, vq_transf_scheme_load(ea, "coded", 0x0, -1, 0, &coded));
  ASSERT_EQ(0, vq_transf_scheme_load(eb, "streets", 0x0, -1, 0, &target));
  ASSERT_EQ(0, vq_scheme_zmei_replace(eb, ea, target, coded, nullptr, 0));
  EXPECT_EQ("1:JONATHAN", apply(eb, target, "jonathon"));
  int32_t options = 0, mdef = -1, sens = 0;
  EXPECT_EQ(0, vq_transf_scheme_options_get(eb, target, &options, &mdef, &sens));
  EXPECT_EQ(0x4u, (uint32_t)options & 0x4u);
  EXPECT_EQ(0, mdef);
  EXPECT_EQ(50, sens);
}

TEST_F(SchemeKb, MetadataItemsBetweenKnowledgeBases) {
  TempDir other_dir;
  std::string other_root = vqtest::make_root(other_dir);
  prepare_root(other_root);
  Session a, b;
  vq_session* ea = edit(a, root_);
  vq_session* eb = edit(b, other_root);
  int32_t na = -1, sa = -1, nb = -1, sb = -1;
  ASSERT_EQ(0, vq_transf_scheme_load(ea, "nicknames", 0x2, -1, 0, &na));
  ASSERT_EQ(0, vq_transf_scheme_load(ea, "streets", 0x1, -1, 0, &sa));
  ASSERT_EQ(0, vq_transf_scheme_load(eb, "nicknames", 0x0, -1, 0, &nb));
  ASSERT_EQ(0, vq_transf_scheme_load(eb, "streets", 0x0, -1, 0, &sb));
  int32_t ret = -1;
  EXPECT_EQ(0, vq_scheme_zmei_compare(ea, eb, na, nb, nullptr, 0, &ret));
  EXPECT_EQ(0, ret);  // the files' own options are compared
  EXPECT_EQ(0, vq_scheme_zmei_compare(ea, eb, na, sb, nullptr, 0, &ret));
  EXPECT_EQ(1, ret);
  // Copy A's nicknames into B, save it there and read it back.
  int32_t copied = -1;
  ASSERT_EQ(0, vq_scheme_zmei_copy(eb, ea, na, "copied", "Copied nicknames", (int32_t)kEnusa,
                                   nullptr, 0, &copied));
  EXPECT_EQ(0, vq_scheme_zmei_saveas(eb, copied, "copied", "Copied nicknames", "From A"));
  EXPECT_EQ(0, vq_scheme_zmei_compare(ea, eb, na, copied, nullptr, 0, &ret));
  EXPECT_EQ(0, ret);
  Session r;
  ASSERT_EQ(0, vq_init2(r.out(), home_.c_str(), other_root.c_str()));
  with_locale(r);
  int32_t fresh = load(r, "copied", 0x2);
  EXPECT_EQ("1:Robert", apply(r, fresh, "bob"));
  char buf[VQ_EXPORT_SHORT_BUFFER];
  EXPECT_EQ(0, vq_scheme_zmei_desc_get(r, fresh, buf));
  EXPECT_STREQ("From A", buf);
  // Replace B's streets by A's nicknames.
  EXPECT_EQ(0, vq_scheme_zmei_replace(eb, ea, sb, na, nullptr, 0));
  EXPECT_EQ("1:Robert", apply(eb, sb, "Bob"));
  int32_t index = 0;
  EXPECT_EQ(-800, vq_scheme_zmei_copy(eb, ea, 99, "x", "x", (int32_t)kEnusa, nullptr, 0, &index));
  EXPECT_EQ(-1, index);
  EXPECT_EQ(-800, vq_scheme_zmei_filename_get(eb, 99, buf));
  EXPECT_EQ(0, vq_scheme_zmei_filename_get(eb, nb, buf));
  EXPECT_STREQ("nicknames", buf) << "the name as registered";
}

}  // namespace
