// Test fixture of the chopping tests: an edit handle on a fresh knowledge
// base (with the Global locale current), choppers made in memory, and a
// rendering of chop results as "W:text@start S:... X:..." in position order.
#ifndef CHOP_FIXTURE_H
#define CHOP_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tamsel.h"
#include "vq_test_env.h"
#include "vqi_chop.h"
#include "vqi_encoding.h"
#include "vqi_xml.h"

namespace choptest {

// Every piece of a result in position order: W word, S separator, X
// suppressed piece.
inline std::string render(const vq_chop_result& r) {
  std::string out;
  const vq_ptrarray* lists[3] = {&r.words, &r.separators, &r.suppressed};
  const char tags[3] = {'W', 'S', 'X'};
  int32_t cursor[3] = {0, 0, 0};
  for (;;) {
    int best = -1;
    for (int l = 0; l < 3; l++) {
      const vq_chop_piece* c = vqi_chop_pieces_get(lists[l], cursor[l]);
      if (c && (best < 0 || c->start < vqi_chop_pieces_get(lists[best], cursor[best])->start))
        best = l;
    }
    if (best < 0) break;
    const vq_chop_piece* p = vqi_chop_pieces_get(lists[best], cursor[best]++);
    if (!out.empty()) out += " ";
    out += std::string(1, tags[best]) + ":" + p->text + "@" + std::to_string(p->start);
  }
  return out;
}

class ChopKb : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vqtest::make_root(dir_);
    home_ = dir_.write("bin/libtamsl98.so", "");
    install_file(vqtest::testdata("locale/global/gb.loc.xml"), root_ + "/locale/gb.loc.mrl");
    vqtest::EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
    ASSERT_EQ(0, vq_init_edit_mode(h_.out(), root_.c_str()));
    ASSERT_EQ(0, vq_session_encoding_set(h_, VQ_ENCODING_UTF8));
  }
  // Makes the Global locale (800010) current.
  void global_locale() {
    ASSERT_EQ(0, vq_mrl_locale_load(h_, 800010, 0)) << vqtest::error_texts(h_);
    ASSERT_EQ(0, vq_locale_set(h_, 800010)) << vqtest::error_texts(h_);
  }
  // Reads the plain document at source and writes it scrambled to target.
  void install_file(const std::string& source, const std::string& target) {
    vqtest::Session s;
    ASSERT_EQ(0, vq_init2(s.out(), home_.c_str(), nullptr));
    vqtest::install_scrambled(s, source, target);
  }
  // Installs testdata/chop/<name>.xml as chopinfo/<name>.mrl.
  void install_chopper(const std::string& name) {
    install_file(vqtest::testdata("chop/" + name + ".xml"), root_ + "/chopinfo/" + name + ".mrl");
  }
  // A new chopper in memory.
  int32_t create(const char* name = "test") {
    int32_t index = -1;
    EXPECT_EQ(0, vq_chopper_create(h_, name, &index));
    return index;
  }
  vq_chopper* chopper(int32_t index) {
    vq_chopper* c = nullptr;
    EXPECT_EQ(0, vqi_chopper_get(h_, index, &c));
    return c;
  }
  // Chops text with index and renders the pieces; "rc N" on failure.
  std::string chop(int32_t index, const std::string& text, vq_chop_info* info = nullptr) {
    vq_chop_result r;
    int rc = vqi_chopper_chop_with_info(h_, nullptr, index, text.c_str(), &r, info);
    std::string out = rc < 0 ? "rc " + std::to_string(rc) : render(r);
    vqi_chop_result_free(&r);
    return out;
  }
  // The words vq_chop_string gives, joined by "|"; "rc N" on failure.
  std::string words(int32_t index, const std::string& text, int32_t room = 64) {
    std::vector<std::vector<char>> buffers((size_t)room, std::vector<char>(VQ_SHORT_TEXT_SIZE));
    std::vector<char*> out((size_t)room);
    for (int32_t i = 0; i < room; i++) out[(size_t)i] = buffers[(size_t)i].data();
    int32_t n = room;
    int rc = vq_chop_string(h_, index, text.c_str(), out.data(), &n);
    if (rc < 0) return "rc " + std::to_string(rc);
    std::string joined;
    for (int32_t i = 0; i < n; i++) joined += std::string(i ? "|" : "") + out[(size_t)i];
    return joined;
  }
  std::string errors() { return vqtest::error_texts(h_); }

  vqtest::TempDir dir_;
  std::string root_;
  std::string home_;
  vqtest::Session h_;
};

}  // namespace choptest

#endif  // CHOP_FIXTURE_H
