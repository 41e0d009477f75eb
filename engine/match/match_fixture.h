// Test fixture of the match-definition tests: a knowledge base built from
// testdata/match/ (the locales, the definitions they refer to and the
// speller's schemes, all written scrambled), empty library files for the
// names the definitions use, a run-time handle with L1 loaded, helpers to
// load definition elements, and the recording speller: a table of speller
// functions that keeps every creation record with what it read from each
// list and answers spells from canned results.
#ifndef MATCH_FIXTURE_H
#define MATCH_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "defn_fixture.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_match.h"
#include "vqi_xml.h"

namespace mtest {

using vqtest::kL1;
using vqtest::kNone;
constexpr int32_t kEN = 29000, kENUSA = 29840;
constexpr int32_t kL2 = 800001, kLS = 800003, kLC = 800004, kL5 = 800005, kGB = 800010,
                  kEL = 800870;

// ---- the recording speller ------------------------------------------------

struct Created {
  vqpm_speller_params params;                                  // lists and phases cleared
  std::vector<vqpm_speller_phase> phases;
  std::vector<std::vector<std::pair<std::string, std::string>>> lists;  // entries read
  std::vector<int> ends;                                       // the code that ended each list
};

struct Recorder {
  static inline std::vector<Created> created;
  static inline int destroyed = 0;
  static inline int create_rc = 0;
  // Canned results by word: (text, score) in rank order.
  static inline std::map<std::string, std::vector<std::pair<std::string, double>>> canned;
  // The arguments of the last spell.
  static inline double min_score = 0, kept_score = 0, char_weight = 0;
  static inline uint32_t per_token = 0, max_results = 0, normalise = 0;
  static inline std::string word;

  static void clear() {
    created.clear();
    destroyed = 0;
    create_rc = 0;
    canned.clear();
  }
  static int create(vqpm_speller** out, const vqpm_speller_params* p) {
    *out = nullptr;
    Created c;
    c.params = *p;
    for (uint32_t i = 0; i < p->phase_count; i++) c.phases.push_back(p->phases[i]);
    for (int i = 0; i < VQPM_SPELLER_LIST_COUNT; i++) {
      std::vector<std::pair<std::string, std::string>> entries;
      int end = 0;
      if (p->lists[i]) {
        p->lists[i]->reset(p->lists[i]);
        const char* a = nullptr;
        const char* b = nullptr;
        while ((end = p->lists[i]->next(p->lists[i], &a, &b)) >= 0) entries.emplace_back(a, b);
      }
      c.lists.push_back(entries);
      c.ends.push_back(end);
    }
    for (auto& l : c.params.lists) l = nullptr;
    c.params.phases = nullptr;
    created.push_back(c);
    if (create_rc != 0) return create_rc;
    *out = reinterpret_cast<vqpm_speller*>(new int(1));
    return 0;
  }
  static int destroy(vqpm_speller* s) {
    if (s) {
      destroyed++;
      delete reinterpret_cast<int*>(s);
    }
    return 0;
  }
  static int spell(vqpm_speller* s, const char* w, double min, double kept, uint32_t per,
                   uint32_t max, uint32_t norm, double weight, vqpm_speller_output* out,
                   int* flag) {
    *flag = 1;
    out->count = 0;
    if (!w) return -202;
    word = w;
    min_score = min;
    kept_score = kept;
    per_token = per;
    max_results = max;
    normalise = norm;
    char_weight = weight;
    if (!s) return vqpm_speller_spell(nullptr, w, min, kept, per, max, norm, weight, out, flag);
    auto it = canned.find(w);
    if (it == canned.end()) return 0;
    for (const auto& r : it->second) {
      if (out->count >= max || out->count >= out->capacity) break;
      vqpm_speller_result* res = &out->results[out->count++];
      snprintf(res->text, sizeof res->text, "%s", r.first.c_str());
      res->score = r.second;
    }
    *flag = 0;
    return 0;
  }
  static const vq_match_speller_api* api() {
    static const vq_match_speller_api table = {create,
                                               destroy,
                                               vqpm_speller_output_init,
                                               vqpm_speller_output_prepare,
                                               vqpm_speller_output_free,
                                               spell,
                                               vqpm_dblcmp_todp};
    return &table;
  }
};

// Puts the recorder in place for the scope.
struct RecorderScope {
  RecorderScope() {
    Recorder::clear();
    previous = vqi_match_speller_api_set(Recorder::api());
  }
  ~RecorderScope() { vqi_match_speller_api_set(previous); }
  const vq_match_speller_api* previous;
};

// ---- the knowledge base -----------------------------------------------------

class MatchKb : public vqtest::DefnKb {
 protected:
  void SetUp() override {
    DefnKb::SetUp();
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> locales, schemes;
    for (const auto& item : fs::directory_iterator(vqtest::testdata("match"))) {
      std::string file = item.path().filename().string();
      if (item.path().extension() != ".xml") continue;
      std::string bare = file.substr(0, file.size() - 4);
      if (file.find(".sch.") != std::string::npos)
        schemes.emplace_back(item.path().string(), bare);
      else
        locales.emplace_back(item.path().string(), bare);
    }
    vqtest::install_locales(h_, root_, locales);
    for (const auto& f : schemes) install_file(f.first, root_ + "/scheme/" + f.second + ".mrl");
    for (const char* f : {"kb/vocab/noise_words.tmv", "kb/vocab/fuzzy_words.tmv",
                          "kb/regexlib/rx_a.mrl", "kb/regexlib/rx_b.mrl", "kb/rezizuz/rz_a.mrl",
                          "kb/scheme/sc_a.mrl", "kb/scheme/sc_b.mrl", "kb/scheme/sc_c.mrl"})
      dir_.write(f, "");
    int rc = vq_mrl_locale_load(h_, kL1, VQ_LOCALE_LOAD_ALL);
    ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << rc << " " << vqtest::error_texts(h_);
  }
  void TearDown() override {
    for (vq_xml* d : docs_) vqx_xml_free(h_, d);
  }

  // A document read from text (freed at the end).
  vq_xml* doc_of(const std::string& text) {
    vq_xml* doc = nullptr;
    EXPECT_EQ(0, vqi_xml_read_buffer(h_, "element", text.data(), text.size(), 0, &doc)) << text;
    if (doc) docs_.push_back(doc);
    return doc;
  }
  // The plain document testdata/match/<name> (freed at the end).
  vq_xml* fixture(const std::string& name) {
    vq_xml* doc = nullptr;
    std::string path = vqtest::testdata("match/" + name);
    EXPECT_EQ(0, vqi_xml_read(h_, path.c_str(), VQ_XML_NAME_COMPLETE, &doc)) << path;
    if (doc) docs_.push_back(doc);
    return doc;
  }
  // Reads a definition element into a new record of L1 of handle h; the
  // record (valid while nothing else is added), *rc and *note.
  vq_defn* load(vq_session* h, const vq_xml* el, int* rc = nullptr, int* note = nullptr) {
    int n = 0;
    int r = vqi_defn_props_load(h, VQ_DEFN_MATCH, el, kL1, kNone, &n);
    if (rc) *rc = r;
    if (note) *note = n;
    vq_mrl_locale* entry = nullptr;
    vq_defn* own = nullptr;
    uint32_t count = 0;
    if (vqi_locale_entry_find(h, kL1, &entry) != 0) return nullptr;
    vqi_defn_own_list_get(h, VQ_DEFN_MATCH, entry, &own, &count);
    return count ? &own[count - 1] : nullptr;
  }
  vq_defn* load(const vq_xml* el, int* rc = nullptr, int* note = nullptr) {
    return load(h_, el, rc, note);
  }
  // A match definition element named name with a body.
  vq_xml* element(const std::string& name, const std::string& body) {
    return doc_of("<tmxml><file type=\"Revidivirer\" version=\"7.0\"><property name=\"Name\">" +
                  name + "</property><property name=\"Datatype\">Name</property>" + body +
                  "</file></tmxml>");
  }
  // A token document with a body.
  static std::string token(const std::string& name, const std::string& body) {
    return "<include name=\"Token\"><file type=\"Token\" version=\"7.0\"><property "
           "name=\"Name\">" +
           name + "</property>" + body + "</file></include>";
  }
  // A "Sensitivities" section: records of (sensitivity, start, end), and
  // "Sens 95" properties when s95 is not empty.
  static std::string sens(const std::vector<std::vector<int>>& rows, const std::string& s95 = "",
                          const char* cols = nullptr) {
    std::string c[3] = {"Sensitivity", "Start pos", "End pos"};
    if (cols) c[1] = cols;
    std::string out = "<include name=\"Sensitivities\"><file type=\"Sensitivities\" version=\"7.0\">" + s95;
    out += "<data length=\"" + std::to_string(rows.size()) + "\"><layout width=\"3\">";
    for (const auto& n : c) out += "<column type=\"int\">" + n + "</column>";
    out += "</layout>";
    for (const auto& r : rows) {
      out += "<record key=\"\">";
      for (int i = 0; i < 3; i++)
        out += "<field column=\"" + c[i] + "\">" + std::to_string(r[i]) + "</field>";
      out += "</record>";
    }
    return out + "</data></file></include>";
  }
  // Nine records for 90 ... 50, all (start, end).
  static std::string sens9(int start, int end) {
    std::vector<std::vector<int>> rows;
    for (int v = 90; v >= 50; v -= 5) rows.push_back({v, start, end});
    return sens(rows);
  }
  // Through the editing calls: a rule on definition d of handle e that
  // swaps GIVEN NAME and FAMILY NAME under a condition on GIVEN NAME of
  // category FAMILY, with its sensitivities and weight, the default-rule
  // weight, and the default skipped once a rule applied.
  static void add_swap_rule(vq_session* e, uint32_t d, uint32_t like, uint32_t negate, uint32_t lo,
                            uint32_t hi, double weight, uint32_t default_weight) {
    uint32_t r = 0, c = 0;
    ASSERT_EQ(0, vq_match_defn_token_combination_rule_add(e, d, &r));
    ASSERT_EQ(0, vq_match_defn_token_combination_rule_position_set(e, d, r, "GIVEN NAME", "FAMILY NAME"));
    ASSERT_EQ(0, vq_match_defn_token_combination_rule_position_set(e, d, r, "FAMILY NAME", "GIVEN NAME"));
    ASSERT_EQ(0, vq_match_defn_token_combination_rule_condition_add(e, d, r, "GIVEN NAME", "FAMILY", like,
                                                                     negate, &c));
    ASSERT_EQ(0, vq_match_defn_token_combination_rule_sensitivities_set(e, d, r, lo, hi));
    ASSERT_EQ(0, vq_match_defn_token_combination_rule_weight_set(e, d, r, weight));
    ASSERT_EQ(0, vq_match_defn_token_combination_default_rule_weight_set(e, d, default_weight));
    ASSERT_EQ(0, vq_match_defn_token_combination_skip_default_app_set(e, d, 1));
  }
  static std::string prop(const std::string& name, const std::string& value) {
    return "<property name=\"" + name + "\">" + value + "</property>";
  }
  // Reads a token document body straight through the type's token read
  // into t (initialised here, named FAMILY NAME) of a fresh record d
  // named name; free both with drop.
  int read_token(const std::string& body, vq_defn* d, vq_defn_token* t,
                 const char* name = "Direct") {
    EXPECT_EQ(0, vqi_defn_record_init(h_, VQ_DEFN_MATCH, d));
    snprintf(d->name, sizeof d->name, "%s", name);
    d->locale_code = kL1;
    EXPECT_EQ(0, vqi_defn_token_init(h_, VQ_DEFN_MATCH, t));
    snprintf(t->name, sizeof t->name, "FAMILY NAME");
    vq_xml* doc = doc_of("<tmxml><file type=\"Token\" version=\"7.0\">" + body + "</file></tmxml>");
    return vqi_match_defn_token_read(h_, d, doc, t);
  }
  void drop(vq_defn* d, vq_defn_token* t) {
    vqi_defn_token_free(h_, t, 0);
    vqi_defn_record_free(h_, d, 0);
  }
  // A record's match part and its token parts.
  static vq_match_defn_part* part(const vq_defn* d) { return vqi_match_defn_part_of(d); }
  static vq_match_token_part* tpart(const vq_defn* d, uint32_t i) {
    return i < d->tokens.count ? vqi_match_token_part_of(&d->tokens.items[i]) : nullptr;
  }
  // The reference count of a library stub.
  uint32_t refs(uint32_t type, uint32_t index) {
    vq_library_stub* stub = nullptr;
    return vqi_library_get(h_, type, index, &stub) == 0 ? stub->ref_count : 9999;
  }
  // Every stub's reference count of a library type, in index order.
  std::vector<uint32_t> all_refs(uint32_t type) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0;; i++) {
      vq_library_stub* stub = nullptr;
      if (vqi_library_get(h_, type, i, &stub) != 0) break;
      out.push_back(stub->ref_count);
    }
    return out;
  }
  // The definition document of a record written into a fresh parent.
  vq_xml* written(vq_session* h, vq_defn* d, int* rc = nullptr) {
    vq_xml* parent = nullptr;
    EXPECT_EQ(0, vqi_xml_create(h, "Locale Settings", "7.0", &parent));
    docs_.push_back(parent);
    int r = vqi_defn_document_write(h, d, parent);
    if (rc) *rc = r;
    return parent->include_count ? parent->includes[0].doc : nullptr;
  }
  std::vector<vq_xml*> docs_;
};

// The knowledge base above with an edit handle e_ on it, L1 loaded, and
// d_ the index of "Full" there.
class MatchEditKb : public MatchKb {
 protected:
  void SetUp() override {
    MatchKb::SetUp();
    if (HasFatalFailure()) return;
    e_ = edit(editor_);
    int rc = vq_mrl_locale_load(e_, kL1, VQ_LOCALE_LOAD_ALL);
    ASSERT_TRUE(rc == 0 || rc == VQ_W_PARTLY_LOADED) << vqtest::error_texts(e_);
    d_ = find(e_, VQ_DEFN_MATCH, "Full");
  }
  void TearDown() override {
    MatchKb::TearDown();
    editor_.reset();
  }
  vq_defn* full() { return named(e_, VQ_DEFN_MATCH, "Full"); }
  std::string version() { return full()->version; }
  void set_version(const char* v) { snprintf(full()->version, VQ_DEFN_VERSION_BUFFER, "%s", v); }
  vqtest::Session editor_;
  vq_session* e_ = nullptr;
  uint32_t d_ = 0;
};

}  // namespace mtest

#endif  // MATCH_FIXTURE_H
