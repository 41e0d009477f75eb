// Recoding the labels of a byte automaton: Latin-1 words into UTF-8, label
// maps that give each mapped byte its own path.
#include <gtest/gtest.h>

#include <string>

#include "fsa_fixture.h"
#include "fsobject_recode.h"

namespace {

class Recode : public Runtime {};

TEST_F(Recode, Latin1WordsBecomeUtf8) {
  FSOBJECT* f = atl13_to_fso(byte_dictionary({{"caf\xE9", 5}, {"ab", 2}, {"\xE9t\xE9", 3}}));
  encoding_tables* none = (encoding_tables*)p_calloc(sizeof(encoding_tables));  // Latin-1 needs no table
  FSOBJECT* r = recode_fso(f, nullptr, ENC_LATIN1, none);
  EXPECT_EQ(object_words(r, 100), (std::map<std::string, uint32_t>{{"caf\xC3\xA9", 5}, {"ab", 2}, {"\xC3\xA9t\xC3\xA9", 3}}));
  EXPECT_EQ(object_words(f, 100).size(), 3u);  // the source is left as it was
  // Without tables the bytes stay.
  FSOBJECT* same = recode_fso(f, nullptr, ENC_LATIN1, nullptr);
  EXPECT_EQ(object_words(same, 100), object_words(f, 100));
  same->release(same, 0);
  rm_encoding_tables(none);
  r->release(r, 0);
  f->release(f, 0);
}

TEST_F(Recode, MappedBytesAreAlternativePaths) {
  FSOBJECT* f = atl13_to_fso(byte_dictionary({{"ab", 4}}));
  sdic* map = init_sdic(16, 1);
  set_sdic_str(map, "a", "xyz");
  FSOBJECT* r = recode_fso(f, map, 0, nullptr);
  EXPECT_EQ(object_words(r, 100), (std::map<std::string, uint32_t>{{"xb", 4}, {"yb", 4}, {"zb", 4}}));
  EXPECT_EQ(r->nb_states, 3u);  // minimal: one state after any of x, y, z
  rm_sdic(map);
  r->release(r, 0);
  f->release(f, 0);
}

TEST_F(Recode, AcceptedEmptyWordIsKept) {
  // State 0 is nobody's target, yet its terminal type is the empty word's.
  sdic* map = init_sdic(16, 1);
  set_sdic_str(map, "a", "xy");
  encoding_tables* none = (encoding_tables*)p_calloc(sizeof(encoding_tables));
  struct {
    std::map<std::string, uint32_t> words;
    sdic* map;
    encoding_tables* tables;
    std::map<std::string, uint32_t> expect;
  } cases[] = {
      {{{"", 7}, {"ab", 2}}, nullptr, nullptr, {{"", 7}, {"ab", 2}}},
      {{{"", 7}, {"ab", 2}}, map, nullptr, {{"", 7}, {"xb", 2}, {"yb", 2}}},
      {{{"", 7}, {"\xE9", 3}}, nullptr, none, {{"", 7}, {"\xC3\xA9", 3}}},
      {{{"", 7}}, nullptr, nullptr, {{"", 7}}},
  };
  for (const auto& c : cases) {
    std::map<std::string, uint32_t> rest = c.words;
    rest.erase("");
    AT_L13* a = byte_dictionary(rest);
    if (a->nb_states == 0) add_state_atl13(a);
    a->states[0]->type = c.words.at("");
    FSOBJECT* f = atl13_to_fso(a);
    FSOBJECT* r = recode_fso(f, c.map, ENC_LATIN1, c.tables);
    EXPECT_EQ(object_words(r, 100), c.expect) << c.expect.size();
    r->release(r, 0);
    f->release(f, 0);
  }
  rm_encoding_tables(none);
  rm_sdic(map);
}

}  // namespace
