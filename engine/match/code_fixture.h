// Test fixture of the match-code tests: the match-definition knowledge base
// of match_fixture.h with the libraries of testdata/matchrun/ installed
// (scrambled) and its definitions TEXT, NAME and NAME_MC read into L1,
// the recording speller in place, and helpers that run the single-code and
// multicode paths on token values.
#ifndef CODE_FIXTURE_H
#define CODE_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match_fixture.h"
#include "vqi_match_run.h"
#include "vqi_vocab.h"

namespace mtest {

class CodeKb : public MatchKb {
 protected:
  void SetUp() override {
    MatchKb::SetUp();
    if (HasFatalFailure()) return;
    recorder_ = std::make_unique<RecorderScope>();
    const std::pair<const char*, const char*> libs[] = {
        {"mr_norm.rgx", "regexlib/mr_norm"},       {"mr_trans.rgx", "regexlib/mr_trans"},
        {"mr_nicknames.sch", "scheme/mr_nicknames.sch"}, {"mr_sounds.rez", "rezizuz/mr_sounds"}};
    for (const auto& l : libs)
      install_file(vqtest::testdata(std::string("matchrun/") + l.first + ".xml"),
                   root_ + "/" + l.second + ".mrl");
    // Vocabularies are compiled.
    for (const char* v : {"mr_titles", "mr_cats"}) {
      vq_xml* doc = nullptr;
      std::string path = vqtest::testdata(std::string("matchrun/") + v + ".voc.xml");
      ASSERT_EQ(0, vqi_xml_read(h_, path.c_str(), VQ_XML_NAME_COMPLETE, &doc)) << path;
      EXPECT_EQ(0, vqi_vocab_bake(h_, doc, VQ_VOCAB_BAKED_ENCODE, (root_ + "/vocab/" + v).c_str()));
      vqx_xml_free(h_, doc);
    }
  }
  void TearDown() override {
    MatchKb::TearDown();
    docs_.clear();
    h_.reset();
    recorder_.reset();
  }

  // The definition testdata/matchrun/<name>.mat.xml read into L1 and
  // configured.
  // With edits, each (from, to) pair replaces text of the document first;
  // with configure off the caller configures.
  vq_defn* defn(const std::string& name,
                const std::vector<std::pair<std::string, std::string>>& edits = {},
                bool configure = true) {
    std::string text = vqtest::read_file(vqtest::testdata("matchrun/" + name + ".mat.xml"));
    for (const auto& e : edits) {
      size_t at = text.find(e.first);
      EXPECT_NE(std::string::npos, at) << e.first;
      if (at != std::string::npos) text.replace(at, e.first.size(), e.second);
    }
    vq_xml* doc = doc_of(text);
    if (!doc) return nullptr;
    int rc = 0;
    vq_defn* d = load(h_, doc, &rc);
    EXPECT_GE(rc, 0) << name << " " << vqtest::error_texts(h_);
    if (!d) return nullptr;
    if (configure) {
      EXPECT_EQ(0, vqi_match_defn_configure(h_, d)) << vqtest::error_texts(h_);
    }
    return d;
  }

  // Sizes an info object for a run of d over its tokens, as the run does.
  void prepare_info(vq_match_info* info, vq_defn* d) {
    vqi_match_info_reset(info);
    ASSERT_EQ(0, vqi_match_info_preproc_prepare(info, 0, 0));
    ASSERT_EQ(0, vqi_match_info_prepare(h_, info, d->tokens.count, d->tokens.count, d));
    for (uint32_t t = 0; t < d->tokens.count; t++) {
      snprintf(info->sig[t].name.s, sizeof info->sig[t].name.s, "%s", d->tokens.items[t].name);
    }
  }

  // The encoded form of a plain code.
  std::string enc(const std::string& plain) {
    std::vector<char> buf(plain.begin(), plain.end());
    buf.resize(plain.size() + 1025, 0);
    EXPECT_GE(vq_match_encode(h_, buf.data()), 0);
    return buf.data();
  }

  // Token records holding values (in token order).
  static std::vector<vq_match_token_record> records(const std::vector<std::string>& values) {
    std::vector<vq_match_token_record> out(VQ_MATCH_MAX_TOKENS);
    for (auto& r : out) {
      r.key = VQ_MATCH_NO_KEY;
      r.text[0] = 0;
    }
    for (size_t i = 0; i < values.size() && i < out.size(); i++) {
      out[i].key = (uint32_t)i;
      snprintf(out[i].text, sizeof out[i].text, "%s", values[i].c_str());
    }
    return out;
  }

  // The single code of values at sens; *rc the generation's result.
  std::string code(vq_defn* d, const std::vector<std::string>& values, uint32_t sens,
                   vq_match_info* info = nullptr, int* rc = nullptr) {
    auto recs = records(values);
    std::vector<char> out(4 * 1024 + 8, 0);
    char* outs[1] = {out.data()};
    int r = vqi_match_codes_generate(h_, d, &sens, 1, recs.data(), 0, outs, info);
    if (rc) {
      *rc = r;
    } else {
      EXPECT_EQ(0, r) << vqtest::error_texts(h_);
    }
    return out.data();
  }

  // The handle's work area.
  vq_match_context* area() { return (vq_match_context*)((vq_session*)h_)->match_context; }

  // The candidate codes of values at the sensitivities, with their scores,
  // one list per sensitivity.
  struct Scored {
    std::string code;
    double score;
  };
  std::vector<std::vector<Scored>> multicodes(vq_defn* d, const std::vector<std::string>& values,
                                              std::vector<uint32_t> sens,
                                              vq_match_info* info = nullptr, int* rc = nullptr) {
    EXPECT_EQ(0, vqi_match_speller_output_prepare(h_, area(), d));
    std::vector<vq_match_multicode_output> outs(sens.size(), nullptr);
    for (auto& o : outs) EXPECT_EQ(0, vq_match_multicode_output_create(h_, d->name, &o));
    std::vector<uint32_t> counts(sens.size(), 99);
    auto recs = records(values);
    int r = vqi_match_multicodes_generate(h_, d, area(), sens.data(), (uint32_t)sens.size(),
                                          recs.data(), 0, outs.data(), counts.data(), info);
    if (rc) {
      *rc = r;
    } else {
      EXPECT_EQ(0, r) << vqtest::error_texts(h_);
    }
    std::vector<std::vector<Scored>> lists;
    for (size_t i = 0; i < sens.size(); i++) {
      std::vector<Scored> list;
      for (uint32_t k = 0; r == 0 && k < counts[i]; k++)
        list.push_back({outs[i][k].code, outs[i][k].score});
      lists.push_back(list);
      vq_match_multicode_output_destroy(h_, outs[i]);
    }
    return lists;
  }

  std::unique_ptr<RecorderScope> recorder_;
};

// An info object freed at the end of the scope.
struct Info {
  Info(vq_session* h) : h(h) { EXPECT_EQ(0, vq_match_info_init(h, &info)); }
  ~Info() { vq_match_info_free(h, info); }
  operator vq_match_info*() { return info; }
  vq_session* h;
  vq_match_info* info = nullptr;
};

}  // namespace mtest

#endif  // CODE_FIXTURE_H
