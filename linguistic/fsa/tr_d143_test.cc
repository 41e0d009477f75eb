// TR_D143: the numbers of the numbering transducer kept, stored prefixes,
// the unused-byte error, both target widths, the slots and damaged files.
#include <gtest/gtest.h>

#include <fstream>

#include "fsa_fixture.h"
#include "tr_d143.h"
#include "word_lists.h"

namespace {

// Builds numbering transducers from short word lists, converts them to the direct-access form and
// checks that both forms give the same answers. numbering_of makes the source transducer and
// image_of yields the stored bytes, which a test can read back, rewrite or damage before handing
// them to read_tr_d143. The conversion leaves its source usable, so the tests free the transducer
// separately from the object made from it. Failure cases are judged by the text of the last
// captured report.
class TrD143 : public Runtime {};

TR_L143* numbering_of(const std::string& list) {
  vstream* in = stream_of("list.txt", list);
  AT_L13* a = mk_dicnum_atl13(in, ',', 2);
  p_fclose(in);
  // atl13_to_tr_l143 refuses an automaton whose flag 7 is not 1 and would leave t empty.
  FSO_FLAG(a->props, 7) = 1;
  TR_L143* t = init_tr_l143(0);
  atl13_to_tr_l143(t, a);
  free_atl13(a);
  return t;
}

std::string image_of(TR_D143* d) {
  vstream* vs = p_fopen("d.bin", "w");
  write_tr_d143(vs, d);
  // The size is passed because the image holds zero bytes; a plain C string would stop at the
  // first.
  std::string image(vs->file->data, vs->file->size);
  p_fclose(vs);
  return image;
}

TEST_F(TrD143, EveryWordKeepsItsNumber) {
  std::ifstream dict("/usr/share/dict/american-english");
  ASSERT_TRUE(dict.good()) << "the wamerican list is missing";
  std::vector<std::string> words;
  std::string line;
  for (int i = 0; i < 20000 && std::getline(dict, line); i++) words.push_back(line);
  // Sorted and free of duplicates, the list gives each word its index as its number, which the
  // checks on i below rely on.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  std::string list;
  for (const auto& w : words) list += w + "\n";
  TR_L143* t = numbering_of(list);
  TR_D143* d = tr_l143_to_tr_d143(t, 0, 0);
  for (const auto& w : words) {
    uint32_t type = 0;
    ASSERT_EQ(isin_num_tr_d143(&type, w.c_str(), d), str_to_num_tr_l143(w.c_str(), t)) << w;
    ASSERT_EQ(type, 5u);
  }
  // Read back: the same numbers.
  vstream* vs = stream_of("d2.bin", image_of(d));
  TR_D143* back = read_tr_d143(vs);
  p_fclose(vs);
  ASSERT_NE(back, nullptr);
  for (size_t i = 0; i < words.size(); i += 13)
    ASSERT_EQ(isin_num_tr_d143(nullptr, words[i].c_str(), back), i) << words[i];
  // The flat copy fills exactly what the object says it needs, and answers
  // from its own bytes.
  FSOBJECT* f = tr_d143_to_fso(back);
  // Words of eight bytes align the block, and the extra one covers a size that is no multiple of
  // 8: 20 bytes give 20 / 8 + 1 = 3 words.
  std::vector<uint64_t> block(f->memSize(f) / 8 + 1);
  EXPECT_EQ(f->toBuff(f, block.data()), f->memSize(f));
  FSOBJECT* flat = (FSOBJECT*)block.data();
  TR_D143* copy = (TR_D143*)flat->storage;
  // Both bounds together show that the copy's references lead into block and not back to the
  // source's arrays.
  EXPECT_GE((const char*)copy->outputs, (const char*)block.data());
  EXPECT_LT((const char*)copy->outputs, (const char*)(block.data() + block.size()));
  for (size_t i = 0; i < words.size(); i += 13)
    ASSERT_EQ(isin_num_tr_d143(nullptr, words[i].c_str(), copy), i) << words[i];
  free_tr_d143(copy);  // a borrowed copy: nothing is freed
  f->release(f, 0);
  free_tr_d143(d);
  free_tr_l143(t, 0);
}

TEST_F(TrD143, PrefixesAndTheEmptyWord) {
  TR_L143* t = numbering_of("ab\nabc\nb\n");
  TR_D143* d = tr_l143_to_tr_d143(t, 0, 0);
  // 100000000 is the answer for a word that is not stored; "a" only leads to "ab" and "abc".
  EXPECT_EQ(isin_num_tr_d143(nullptr, "a", d), 100000000u);
  EXPECT_EQ(isin_num_tr_d143(nullptr, "", d), 100000000u);  // the start state is not terminal
  // The numbers are ab 0, abc 1, b 2: the outputs along "abc" are 0, 0 and 1, since the state
  // after "ab" is itself a word and takes the first number there.
  EXPECT_EQ(isin_num_tr_d143(nullptr, "abc", d), 1u);
  EXPECT_EQ(isin_num_tr_d143(nullptr, "abcd", d), 100000000u);
  EXPECT_EQ(d->empty_byte, 0);   // 0 and 1 are not inputs
  EXPECT_EQ(d->final_byte, 1);
  // The slots walk the same transitions in byte order.
  FSOBJECT* f = tr_d143_to_fso(d);
  auto words = object_words(f, 5);
  EXPECT_EQ(words, (std::map<std::string, uint32_t>{{"ab", 5}, {"abc", 5}, {"b", 5}}));
  f->release(f, 0);
  free_tr_l143(t, 0);
}

TEST_F(TrD143, ASourceUsingEveryByteIsReported) {
  TR_L143* t = init_tr_l143(10);
  add_state_trl143(t);
  add_state_trl143(t);
  // All 256 byte values leave state 0, so none is left over for the empty and final bytes.
  for (uint32_t b = 0; b < 256; b++) add_trans_tr_l143(t, 0, b, b, 1);
  ReportCapture reports;
  TR_D143* d = tr_l143_to_tr_d143(t, 0, 0);
  EXPECT_EQ(reports.last(), "The input automaton should have at least one ASCII character not used.");
  free_tr_d143(d);
  free_tr_l143(t, 0);
}

TEST_F(TrD143, NarrowTargetsAreReadAndUsed) {
  TR_L143* t = numbering_of("a\nab\nb\n");
  TR_D143* d = tr_l143_to_tr_d143(t, 0, 0);
  std::string image = image_of(d);
  // Rewrite the target block as u16 targets, as files made elsewhere hold.
  size_t width_at = image.size() - 4 * d->cell_count - 4;
  // The image ends with the width word and cell_count targets of four bytes; with 200 cells the
  // last 804 bytes are cut here and 404 take their place.
  std::string narrow = image.substr(0, width_at);
  uint32_t two = 2;
  narrow.append((const char*)&two, 4);
  for (uint32_t i = 0; i < d->cell_count; i++) {
    uint16_t v = (uint16_t)d->targets[i];
    narrow.append((const char*)&v, 2);
  }
  vstream* vs = stream_of("narrow.bin", narrow);
  TR_D143* back = read_tr_d143(vs);
  p_fclose(vs);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->targets, nullptr);
  ASSERT_NE(back->targets16, nullptr);
  // In this list a is 0, ab is 1 and b is 2, so both lookups need correct narrow targets to reach
  // their outputs.
  EXPECT_EQ(isin_num_tr_d143(nullptr, "ab", back), 1u);
  EXPECT_EQ(isin_num_tr_d143(nullptr, "b", back), 2u);
  free_tr_d143(back);

  // Damaged files: no record and a report.
  std::string wild = image;
  uint32_t far = 0xFFFFFF;
  size_t target_a = image.size() - 4 * d->cell_count + 4 * (size_t)'a';  // base 0's cell 'a'
  wild.replace(target_a, 4, std::string((const char*)&far, 4));
  std::string type = image, version = image;
  // One byte in the first word and one in the second are changed, so each copy fails on its own
  // check.
  type[0] = 1;
  version[4] = 2;
  struct Case {
    const char* what;
    std::string bytes;
    const char* report;
  } cases[] = {
      {"another type", type, "Unknown data type."},
      {"another version", version, "Unknown version"},
      {"a target outside", wild, "Corrupted transducer: a transition leads outside the transducer."},
      {"cut short", image.substr(0, image.size() / 2), "Corrupted transducer: the cell count is more than the file holds."},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps an earlier case's report from satisfying this one.
    ReportCapture reports;
    vstream* in = stream_of("damaged.bin", c.bytes);
    EXPECT_EQ(read_tr_d143(in), nullptr) << c.what;
    EXPECT_EQ(reports.last(), c.report) << c.what;
    p_fclose(in);
  }
  free_tr_d143(d);
  free_tr_l143(t, 0);
}

}  // namespace
