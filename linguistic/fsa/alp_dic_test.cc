// The dictionary and path alphabets: labels in order, the string weights,
// spelling, a counted-automaton base and its pool-set handle, the lock,
// layers, both stored forms with the older layout and damaged files, the
// alphabet frame, the flat form and the path alphabet.
#include <gtest/gtest.h>

#include "alp_dic_d143.h"
#include "fsa_compact_fixture.h"
#include "fsa_fixture.h"
#include "fsobject_isin.h"
#include "obj_registry.h"
#include "pool_set.h"
#include "report_capture.h"
#include "runtime_fixture.h"
#include "tr_l143.h"
#include "word_lists.h"

namespace {

// Exercises both alphabets through their operation tables, and reaches into the records where a
// test needs a state the operations do not produce. The helpers pass an alphabet through a file on
// disk, so one test can compare what was written with what is read back. Captured reports return
// to the code under test, which then carries on; without a capture, an error report ends the call
// inside protect. Several tests compare the count of live blocks before and after, so every object
// made in between has to be released on every path.
class AlpDic : public Runtime {};

// The result of getStr is dropped, so a test that must tell a missing label from an empty text
// calls getStr itself.
std::string str_of(alph_o* a, uint32_t label) {
  dstr* s = init_dstr(10);
  a->ops.getStr(a, s, label);
  std::string out(s->text, s->length);
  rm_dstr(s);
  return out;
}


// The words are in alphabetical order, so a counted base gives them labels 1 to 5 and a direct
// numbering labels 0 to 4.
const char kFive[] = "apple\nbanana\ncherry\ndate\nelder\n";

// Each call overwrites the same file, which read_image uses too, so the bytes are returned rather
// than left to be read later.
std::string image_of(alph_o* a) {
  vstream* vs = p_fopen("alph.bin", "w");
  write_alph_o(vs, a);
  p_fclose(vs);
  return Runtime::file_text_for_tests("alph.bin");
}

alph_o* read_image(const std::string& bytes) {
  Runtime::put_file_for_tests("alph.bin", bytes);
  vstream* vs = p_fopen("alph.bin", "r");
  alph_o* a = read_alph_o(vs);
  p_fclose(vs);
  return a;
}

TEST_F(AlpDic, LabelsComeInOrderAndLookupsAddNothing) {
  alph_o* a = init_alph_o_from_dic_d143(init_alp_dic_d143(10));
  // The one symbol is the empty text that init_alp_dic_d143 adds as label 0.
  EXPECT_EQ(a->ops.nbSymbols(a), 1u);
  EXPECT_EQ(a->ops.getNum(a, "a"), 1u);
  EXPECT_EQ(a->ops.getNum(a, "b"), 2u);
  EXPECT_EQ(a->ops.getNum(a, "a"), 1u);
  // A miss gives 100000000, and the count on the next line shows that the lookup added nothing.
  EXPECT_EQ(a->ops.findNum(a, "c", nullptr), 100000000u);
  EXPECT_EQ(a->ops.nbSymbols(a), 3u);
  EXPECT_EQ(a->ops.findNum(a, "", nullptr), 0u);
  dstr* s = init_dstr(4);
  EXPECT_EQ(a->ops.getStr(a, s, 0), 0u);
  EXPECT_STREQ(s->text, "");
  EXPECT_EQ(a->ops.getStr(a, s, 2), 1u);
  EXPECT_STREQ(s->text, "b");
  EXPECT_EQ(a->ops.getStr(a, s, 3), 100000000u);
  rm_dstr(s);
  // A prefix of a stored text is a new text of its own.
  EXPECT_EQ(a->ops.getNum(a, "abc"), 3u);
  // The walk for "ab" ends inside the path of "abc", so no state is added, yet the text still gets
  // a label and a pool entry of its own.
  EXPECT_EQ(a->ops.getNum(a, "ab"), 4u);
  EXPECT_EQ(str_of(a, 4), "ab");
  EXPECT_EQ(str_of(a, 3), "abc");
  EXPECT_EQ(a->ops.checkAlph(a), 1u);
  EXPECT_EQ(a->ops.dicView(a), nullptr);
  a->ops.release(a, 0);
}

TEST_F(AlpDic, StringWeights) {
  alph_o* a = init_alph_o_from_dic_d143(init_alp_dic_d143(10));
  // The labels are 1, 2 and 3 in this order; the expected sums and products below are these same
  // labels because the results already exist.
  uint32_t ab = a->ops.getNum(a, "ab"), abc = a->ops.getNum(a, "abc"), abd = a->ops.getNum(a, "abd");
  uint32_t ax = a->ops.getNum(a, "ax");
  EXPECT_EQ(a->ops.times(a, ab, 'c'), abc);
  // The byte '0' is the epsilon character of a new record, so times returns its argument
  // unchanged.
  EXPECT_EQ(a->ops.times(a, ab, '0'), ab);
  EXPECT_EQ(str_of(a, a->ops.times(a, 0, 'z')), "z");
  EXPECT_EQ(a->ops.plus(a, abc, abd), ab);
  EXPECT_EQ(a->ops.plus(a, ab, abc), ab);
  EXPECT_EQ(a->ops.plus(a, abc, ab), ab);
  EXPECT_EQ(a->ops.plus(a, 0, abc), 0u);
  // "a" is not yet in the dictionary, so plus has to add it.
  EXPECT_EQ(str_of(a, a->ops.plus(a, abc, ax)), "a");
  EXPECT_EQ(str_of(a, a->ops.minus(a, ab, abc)), "c");
  // A text less itself leaves the empty text, which is label 0.
  EXPECT_EQ(a->ops.minus(a, ab, ab), 0u);
  EXPECT_EQ(a->ops.minus(a, ab, ax), 100000000u);
  EXPECT_EQ(a->ops.minus(a, 0, abd), abd);
  char buf[3];
  uint32_t l = a->ops.getNum(a, "abcdef");
  // Three bytes of room hold two bytes of text and the NUL, and the result is still 1, as for any
  // stored label.
  EXPECT_EQ(a->ops.getStrBuf(a, buf, 3, l), 1u);
  EXPECT_STREQ(buf, "ab");
  // Comes last because the weight operations compare labels with epsilon, and after this label 0
  // no longer counts as the empty one.
  a->ops.setEpsilon(a, 0x1234);
  EXPECT_EQ(a->ops.getEpsilon(a), 0x34u);
  a->ops.release(a, 0);
}

TEST_F(AlpDic, LockedDictionaryReportsAndAddsUnderAReturningCallback) {
  alph_o* a = init_alph_o_from_dic_d143(init_alp_dic_d143(10));
  a->ops.lock(a);
  {
    ReportCapture reports;
    // The captured report returns, so the addition goes through and "x" gets label 1 despite the
    // lock.
    EXPECT_EQ(a->ops.getNum(a, "x"), 1u);
    EXPECT_EQ(reports.last(), "Alphabet is locked, modification not authorized\n");
    EXPECT_EQ(reports.last_kind(), (uint32_t)P_ERROR);
  }
  EXPECT_EQ(a->ops.findNum(a, "x", nullptr), 1u);  // a lookup is not refused
  // No capture is active here, so the report ends the call before "y" is added.
  EXPECT_NE(protect([&] { a->ops.getNum(a, "y"); }), 0);
  a->ops.unlock(a);
  // Label 2 shows that the refused attempt used up no label.
  EXPECT_EQ(a->ops.getNum(a, "y"), 2u);
  a->ops.release(a, 0);
}

TEST_F(AlpDic, CountedAutomatonBase) {
  uint32_t before = live_blocks();
  FSOBJECT* f = tr_l143_to_fso(numbering_transducer(kFive));
  alp_dic_d143* d = init_alp_dic_d143_fso(f);
  alph_o* a = init_alph_o_from_dic_d143(d);
  // Five words and the reserved label 0 make 6, and the empty text stored above them brings the
  // symbol count to 7.
  EXPECT_EQ(d->base_count, 6u);
  EXPECT_EQ(a->ops.nbSymbols(a), 7u);
  EXPECT_EQ(str_of(a, 1), "apple");
  EXPECT_EQ(str_of(a, 5), "elder");
  // A word of the base is found rather than added, so its label stays 3.
  EXPECT_EQ(a->ops.getNum(a, "cherry"), 3u);
  EXPECT_EQ(a->ops.findNum(a, "date", nullptr), 4u);
  // The first text outside the base comes after the empty text, which holds label 6.
  EXPECT_EQ(a->ops.getNum(a, "fig"), 7u);
  EXPECT_EQ(str_of(a, 7), "fig");
  EXPECT_EQ(a->ops.findNum(a, "fig", nullptr), 7u);
  EXPECT_EQ(a->ops.checkAlph(a), 1u);
  {
    ReportCapture reports;
    // The stored empty text already lies above the base, so next_label is 7 against a base count
    // of 6 and a layer is refused.
    EXPECT_EQ(a->ops.newLayer(a), nullptr);
    EXPECT_EQ(reports.last(), "Operation not possible\n");
  }
  // Through a pool set: one handle, kept under its index and reused.
  pool_set* ps = init_pool_set();
  EXPECT_EQ(a->ops.findNum(a, "banana", ps), 2u);
  // The number is ALP_DIC_LOOKUP_KIND, under which the lookup registers its handle.
  void* kept = get_release_list(ps->releases, 12438);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(((lookup_iter*)kept)->fso, f);
  for (const char* w : {"apple", "banana", "cherry", "date", "elder"})
    EXPECT_EQ(a->ops.findNum(a, w, ps), a->ops.findNum(a, w, nullptr)) << w;
  EXPECT_EQ(a->ops.findNum(a, "zzz", ps), 100000000u);
  // Neither the hits nor the miss replaced the handle.
  EXPECT_EQ(get_release_list(ps->releases, 12438), kept);
  // A second dictionary through the same pool set does not walk the first
  // one's handle: it answers from its own base.
  FSOBJECT* g = tr_l143_to_fso(numbering_transducer("kiwi\nlime\n"));
  alph_o* other = init_alph_o_from_dic_d143(init_alp_dic_d143_fso(g));
  // "lime" is word 1 of the second automaton and therefore label 2.
  EXPECT_EQ(other->ops.findNum(other, "lime", ps), 2u);
  EXPECT_EQ(other->ops.findNum(other, "banana", ps), 100000000u);
  // The second dictionary used temporary handles and left the first one's in place.
  EXPECT_EQ(get_release_list(ps->releases, 12438), kept);
  other->ops.release(other, 0);
  // The pool set goes first, as its kept handle was opened on the automaton that the next release
  // frees.
  rm_pool_set(ps);
  a->ops.release(a, 0);  // the dictionary's reference was the automaton's only one
  EXPECT_EQ(live_blocks(), before);
}

TEST_F(AlpDic, LayersOverADirectNumbering) {
  TR_L143* t = numbering_transducer(kFive);
  TR_D143* td = tr_l143_to_tr_d143(t, 0, 0);
  free_tr_l143(t, 0);
  // A dictionary whose labels are all its base's.
  alp_dic_d143* d = init_alp_dic_d143(10);
  d->numbering = td;
  d->base_count = 5;
  d->next_label = 5;
  d->stored = 0;
  // Takes the empty text out of the trie; otherwise a lookup of "" would give label 0, which now
  // belongs to "apple".
  d->trie->states[0]->type = 0;
  alph_o* a = init_alph_o_from_dic_d143(d);
  // A direct numbering's labels are used as they come, without the + 1 of a counted base.
  EXPECT_EQ(a->ops.findNum(a, "apple", nullptr), 0u);
  EXPECT_EQ(a->ops.findNum(a, "elder", nullptr), 4u);
  alph_o* layer = a->ops.newLayer(a);
  ASSERT_NE(layer, nullptr);
  alp_dic_d143* l = (alp_dic_d143*)layer->data;
  EXPECT_EQ(l->shared_base, 1u);
  EXPECT_EQ(l->numbering, td);
  EXPECT_EQ(layer->ops.findNum(layer, "cherry", nullptr), 2u);
  // The layer stores no empty text, so its first own label is the base count.
  EXPECT_EQ(layer->ops.getNum(layer, "fig"), 5u);
  // Layers share the base but not the trie, so the addition stays invisible below.
  EXPECT_EQ(a->ops.findNum(a, "fig", nullptr), 100000000u);
  // The stored form keeps the direct numbering.
  alph_o* back = read_image(image_of(layer));
  ASSERT_NE(back, nullptr);
  for (const char* w : {"apple", "banana", "cherry", "date", "elder", "fig"})
    EXPECT_EQ(back->ops.findNum(back, w, nullptr), layer->ops.findNum(layer, w, nullptr)) << w;
  // The dictionary read back has its own copy of the numbering and may go in any order.
  back->ops.release(back, 0);
  // The layer only borrows the numbering, so it is released before the dictionary that owns it.
  layer->ops.release(layer, 0);
  a->ops.release(a, 0);
}

TEST_F(AlpDic, StoredFormRoundTripsAndSharesByCookie) {
  alph_o* a = init_alph_o_from_dic_d143(init_alp_dic_d143(10));
  // Covers a text that extends a stored one, a prefix of a stored one, the empty text and bytes
  // above 0x7f.
  std::vector<std::string> texts = {"x", "xy", "hello", "", "h", "\xc3\xa9t\xc3\xa9"};
  for (const auto& t : texts) a->ops.getNum(a, t.c_str());
  vstream* vs = p_fopen("two.bin", "w");
  write_alph_o(vs, a);
  write_alph_o(vs, a);
  p_fclose(vs);
  vs = p_fopen("two.bin", "r");
  alph_o* b = read_alph_o(vs);
  alph_o* c = read_alph_o(vs);
  p_fclose(vs);
  ASSERT_NE(b, nullptr);
  // The second image is a reference, so both reads yield the same alphabet object.
  EXPECT_EQ(b, c);
  EXPECT_EQ(b->type_id, 9977u);
  EXPECT_EQ(b->ops.nbSymbols(b), a->ops.nbSymbols(a));
  for (const auto& t : texts) {
    uint32_t l = a->ops.findNum(a, t.c_str(), nullptr);
    EXPECT_EQ(b->ops.findNum(b, t.c_str(), nullptr), l) << t;
    EXPECT_EQ(str_of(b, l), t);
  }
  // The five new texts and the empty one take labels 0 to 5, so the next label is 6, the same as
  // the symbol count.
  EXPECT_EQ(b->ops.getNum(b, "new"), a->ops.nbSymbols(a));
  // b and c are one object, so there is one release.
  b->ops.release(b, 0);

  // A dictionary alone in a stream twice: the second is its cookie reference.
  alp_dic_d143* d = (alp_dic_d143*)a->data;
  vs = p_fopen("dic.bin", "w");
  write_alp_dic_d143(vs, d);
  write_alp_dic_d143(vs, d);
  p_fclose(vs);
  vs = p_fopen("dic.bin", "r");
  alp_dic_d143* e = read_alp_dic_d143(vs);
  EXPECT_EQ(read_alp_dic_d143(vs), e);
  p_fclose(vs);
  // The reference read second returned the same record without a further reference, so one call
  // frees it.
  rm_alp_dic_d143(e, 0);
  a->ops.release(a, 0);
}

TEST_F(AlpDic, CountedBaseRoundTrips) {
  FSOBJECT* f = tr_l143_to_fso(numbering_transducer(kFive));
  alph_o* a = init_alph_o_from_dic_d143(init_alp_dic_d143_fso(f));
  a->ops.getNum(a, "fig");
  alph_o* b = read_image(image_of(a));
  ASSERT_NE(b, nullptr);
  // Six base labels, the empty text and "fig".
  EXPECT_EQ(b->ops.nbSymbols(b), 8u);
  for (uint32_t l = 1; l < 8; l++) EXPECT_EQ(str_of(b, l), str_of(a, l)) << l;
  EXPECT_EQ(b->ops.findNum(b, "date", nullptr), 4u);
  b->ops.release(b, 0);
  a->ops.release(a, 0);
}

// The class data of a written dictionary alphabet: the bytes after the frame.
std::string class_data(alph_o* a) { return image_of(a).substr(24); }

TEST_F(AlpDic, OlderVersionIsReadWithAWarning) {
  alph_o* a = init_alph_o_from_dic_d143(init_alp_dic_d143(10));
  a->ops.getNum(a, "word");
  // Bytes 0 to 7 are the header, then come the version, the cookie flag, the cookie number and the
  // string weight, four bytes each. The older form keeps the header, puts a zero word after it and
  // resumes at byte 24 with epsilon.
  std::string v1 = class_data(a);
  // Version 0: no cookie and no string-weight word.
  std::string v0 = v1.substr(0, 8) + std::string(4, '\0') + v1.substr(24);
  Runtime::put_file_for_tests("old.bin", v0);
  ReportCapture reports;
  vstream* vs = p_fopen("old.bin", "r");
  alp_dic_d143* d = read_alp_dic_d143(vs);
  p_fclose(vs);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(reports.reports().at(0).second, "Older version (0)\n");
  EXPECT_EQ(reports.reports().at(0).first, (uint32_t)P_WARNING);
  EXPECT_EQ(d->string_weight, 0u);
  alph_o* b = init_alph_o_from_dic_d143(d);
  EXPECT_EQ(b->ops.findNum(b, "word", nullptr), 1u);
  EXPECT_EQ(b->ops.dicView(b), nullptr);
  b->ops.release(b, 0);
  // Version 7 becomes the string-weight flag, and dicView gives the alphabet.
  std::string v7 = v0;
  // Byte 8 is the low byte of the word after the header, which the older layout reads as the
  // string weight.
  v7[8] = 7;
  Runtime::put_file_for_tests("old.bin", v7);
  vs = p_fopen("old.bin", "r");
  d = read_alp_dic_d143(vs);
  p_fclose(vs);
  ASSERT_NE(d, nullptr);
  b = init_alph_o_from_dic_d143(d);
  EXPECT_EQ(b->ops.dicView(b), b);
  b->ops.release(b, 0);
  a->ops.release(a, 0);
}

TEST_F(AlpDic, DamagedFilesAreRefused) {
  alph_o* a = init_alph_o_from_dic_d143(init_alp_dic_d143(10));
  for (const char* w : {"one", "two", "three"}) a->ops.getNum(a, w);
  std::string data = class_data(a);
  Runtime::put_file_for_tests("bad.bin", data);
  // Counted while a is alive, so a must not be released before the comparison at the end.
  uint32_t before = live_blocks();
  {
    ReportCapture reports;
    std::string wrong = data;
    // Changes the low byte of the class number in the second header word.
    wrong[4] = 1;
    Runtime::put_file_for_tests("bad.bin", wrong);
    vstream* vs = p_fopen("bad.bin", "r");
    alp_dic_d143* d = read_alp_dic_d143(vs);
    end_cookie_fs(vs);
    p_fclose(vs);
    EXPECT_EQ(reports.reports().at(0).second, "Incorrect type\n");
    ASSERT_NE(d, nullptr);  // reading goes on
    rm_alp_dic_d143(d, 0);
  }
  // A reference to a dictionary never written.
  {
    // The header and version are kept, then comes flag 0, which marks a reference, and the number
    // 5, which no definition in this stream has used.
    std::string ref = data.substr(0, 12) + std::string("\0\0\0\0\x05\0\0\0", 8);
    Runtime::put_file_for_tests("bad.bin", ref);
    vstream* vs = p_fopen("bad.bin", "r");
    ReportCapture reports;
    EXPECT_EQ(read_alp_dic_d143(vs), nullptr);
    EXPECT_EQ(reports.last(), "Object not recovered from cookie.");
    end_cookie_fs(vs);
    p_fclose(vs);
  }
  // Every cut, and counts that the file cannot hold (reported to a callback
  // that returns, so that the readers' own ends are what stops them).
  ReportCapture reports;
  // Cuts the data at every length from 0 to one byte short. Whether a cut gives a record or not is
  // left open; what counts is that nothing stays allocated.
  for (size_t n = 0; n < data.size(); n++) {
    Runtime::put_file_for_tests("bad.bin", data.substr(0, n));
    vstream* vs = p_fopen("bad.bin", "r");
    alp_dic_d143* d = nullptr;
    protect([&] { d = read_alp_dic_d143(vs); });
    end_cookie_fs(vs);
    p_fclose(vs);
    if (d != nullptr) rm_alp_dic_d143(d, 0);
  }
  // Sets the high byte of each word after the version in turn, so that each count, label or tag
  // becomes a very large number.
  for (size_t at = 12; at + 4 <= data.size(); at += 4) {
    std::string big = data;
    big[at + 3] = '\x7f';
    Runtime::put_file_for_tests("bad.bin", big);
    vstream* vs = p_fopen("bad.bin", "r");
    alp_dic_d143* d = nullptr;
    protect([&] { d = read_alp_dic_d143(vs); });
    end_cookie_fs(vs);
    p_fclose(vs);
    // Some changed words do not stop the read, a stored offset for example. Such a record must
    // still survive spelling and lookup, where an offset beyond the pool gives an empty text.
    if (d != nullptr) {
      alph_o* b = init_alph_o_from_dic_d143(d);
      dstr* s = init_dstr(4);
      // Labels 0 to 3 were written; 4 and 5 lie beyond them.
      for (uint32_t l = 0; l < 6; l++) b->ops.getStr(b, s, l);
      b->ops.findNum(b, "three", nullptr);
      rm_dstr(s);
      b->ops.release(b, 0);
    }
  }
  EXPECT_EQ(live_blocks(), before);
  a->ops.release(a, 0);
}

TEST_F(AlpDic, CreatorFlatFormAndDestroy) {
  alph_o* a = init_alph_o_from_type(9977);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->type_id, 9977u);
  a->ops.getNum(a, "red");
  a->ops.getNum(a, "green");
  uint64_t size = size_alph_o_buff(a);
  std::vector<char> block(size + 8);
  // The flat form reports its size rounded up to a multiple of 4.
  EXPECT_EQ(alph_o_to_buff(block.data(), a), (size + 3) & ~3ull);
  uint32_t type;
  memcpy(&type, block.data(), 4);
  EXPECT_EQ(type, 2987832u);
  hdic* h = alp_dic_d143_to_hdic((alp_dic_d143*)a->data);
  alph_o* ha = init_alph_o_hdic(h);
  // The flat dictionary keeps the labels: "red" is 1 and "green" is 2.
  EXPECT_EQ(ha->ops.findNum(ha, "green", nullptr), 2u);
  EXPECT_EQ(ha->ops.findNum(ha, "", nullptr), 0u);
  ha->ops.release(ha, 0);
  EXPECT_GT(mem_size_alp_dic_d143((alp_dic_d143*)a->data), sizeof(alp_dic_d143));
  {
    ReportCapture reports;
    // Destroy frees the alphabet after its warning, so no release follows.
    a->ops.destroy(a);
    EXPECT_EQ(reports.last(), "Call rm_alp_dic_d143() instead.\n");
  }
  // The byte alphabet's view is a dictionary with its epsilon byte.
  alph_o* ascii = init_alph_o_from_type(72923);
  alph_o* view = ascii->ops.dicView(ascii);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(((alp_dic_d143*)view->data)->epsilon_char, (uint32_t)'0');
  view->ops.release(view, 0);
  ascii->ops.release(ascii, 0);
}

// ---- the path alphabet ------------------------------------------------------

TEST_F(AlpDic, PathSymbols) {
  // A path alphabet starts with no symbol at all, so the first path gets label 0.
  alph_o* a = init_alph_o_from_type(11112);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ops.getNum(a, "A/B"), 0u);
  EXPECT_EQ(a->ops.getNum(a, "A/C"), 1u);
  EXPECT_EQ(a->ops.getNum(a, "A/B"), 0u);
  // Unknown at this point, although the part "A" is already known from the paths above.
  EXPECT_EQ(a->ops.findNum(a, "A/", nullptr), 100000000u);
  EXPECT_EQ(a->ops.getNum(a, "A"), 2u);
  // A trailing separator is dropped, so this finds "A". A leading or doubled one makes a distinct
  // symbol, as the next two additions show.
  EXPECT_EQ(a->ops.findNum(a, "A/", nullptr), 2u);
  EXPECT_EQ(a->ops.getNum(a, "/A"), 3u);
  EXPECT_EQ(a->ops.getNum(a, "A//B"), 4u);
  EXPECT_EQ(str_of(a, 1), "A/C");
  EXPECT_EQ(str_of(a, 3), "/A");
  EXPECT_EQ(str_of(a, 4), "A//B");
  // A label past the end is refused before the output string is needed, so a null one will do.
  EXPECT_EQ(a->ops.getStr(a, nullptr, 5), 100000000u);
  EXPECT_EQ(a->ops.nbSymbols(a), 5u);
  alph_o* parts = a->ops.innerDic(a);
  // The empty text counts as a part: it comes with the dictionary and stands for the gaps in "/A"
  // and "A//B".
  EXPECT_EQ(parts->ops.nbSymbols(parts), 4u);  // "", A, B, C
  EXPECT_EQ(parts->ops.findNum(parts, "A", nullptr), 1u);
  EXPECT_EQ(parts->ops.findNum(parts, "C", nullptr), 3u);
  // A lookup adds unknown parts, but no symbol.
  EXPECT_EQ(a->ops.findNum(a, "Q/R", nullptr), 100000000u);
  // The failed lookup left "Q" and "R" behind as parts, raising the count from 4 to 6.
  EXPECT_EQ(parts->ops.nbSymbols(parts), 6u);
  parts->ops.release(parts, 0);

  alph_o* b = read_image(image_of(a));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->type_id, 11112u);
  for (uint32_t l = 0; l < 5; l++) EXPECT_EQ(str_of(b, l), str_of(a, l)) << l;
  EXPECT_EQ(b->ops.findNum(b, "A/C", nullptr), 1u);
  // The next label continues after the five symbols read back.
  EXPECT_EQ(b->ops.getNum(b, "X/Y/Z"), 5u);
  EXPECT_EQ(str_of(b, 5), "X/Y/Z");
  b->ops.release(b, 0);
  {
    ReportCapture reports;
    a->ops.destroy(a);
    EXPECT_EQ(reports.last(), "Call rm_alp_dic_d143() instead.\n");
  }
}

TEST_F(AlpDic, PathFileOfAnotherTypeAndDamagedFiles) {
  alph_o* a = init_alph_o_from_type(11112);
  a->ops.getNum(a, "x/y");
  a->ops.getNum(a, "x/z");
  std::string data = image_of(a).substr(24);
  // Released before the blocks are counted, since only the bytes are needed from here on.
  a->ops.release(a, 0);
  Runtime::put_file_for_tests("bad.bin", data);
  uint32_t before = live_blocks();
  {
    std::string wrong = data;
    // The class word is changed, but the report returns and the rest is read normally, so "x/z"
    // still has label 1.
    wrong[4] = 2;
    Runtime::put_file_for_tests("bad.bin", wrong);
    ReportCapture reports;
    vstream* vs = p_fopen("bad.bin", "r");
    alp4* p = read_alp4(vs);
    end_cookie_fs(vs);
    p_fclose(vs);
    EXPECT_EQ(reports.reports().at(0).second, "[..\\..\\src\\alp4,505] error 0 read_alp4.\nThe file is of incorrect type.");
    ASSERT_NE(p, nullptr);
    dstr* s = init_dstr(4);
    EXPECT_EQ(get_str_alp4(s, 1, p), 1u);
    EXPECT_STREQ(s->text, "x/z");
    rm_dstr(s);
    rm_alp4(p, 0);
  }
  ReportCapture reports;
  for (size_t n = 0; n < data.size(); n++) {
    Runtime::put_file_for_tests("bad.bin", data.substr(0, n));
    vstream* vs = p_fopen("bad.bin", "r");
    alp4* p = nullptr;
    protect([&] { p = read_alp4(vs); });
    end_cookie_fs(vs);
    p_fclose(vs);
    if (p != nullptr) rm_alp4(p, 0);
  }
  // Steps byte by byte, so that every byte of each word after the header is damaged in turn, not
  // only the high one.
  for (size_t at = 8; at + 4 <= data.size(); at += 1) {
    std::string big = data;
    big[at] = '\x7f';
    Runtime::put_file_for_tests("bad.bin", big);
    vstream* vs = p_fopen("bad.bin", "r");
    alp4* p = nullptr;
    protect([&] { p = read_alp4(vs); });
    end_cookie_fs(vs);
    p_fclose(vs);
    if (p != nullptr) {
      dstr* s = init_dstr(4);
      // Spelling a damaged path may itself end in a report, so each call is protected and the
      // record is still freed below.
      for (uint32_t l = 0; l < 3; l++) protect([&] { get_str_alp4(s, l, p); });
      // This lookup may add parts to the dictionary inside p; they go with rm_alp4 and must not
      // show in the final count.
      find_num_alp4(p, "x/y");
      rm_dstr(s);
      rm_alp4(p, 0);
    }
  }
  EXPECT_EQ(live_blocks(), before);
}

TEST_F(AlpDic, PathSpellingNeedsAnEmptyBase) {
  alp4* p = init_alp4();
  get_num_alp4(p, "a/b");
  // Set by hand: spelling label 0, now below the base count, prints its message and ends the call.
  p->base_count = 1;
  StderrText err;
  dstr* s = init_dstr(4);
  EXPECT_NE(protect([&] { get_str_alp4(s, 0, p); }), 0);
  EXPECT_EQ(err.text(), "TODO get_str_alp_dic_d143\n");
  rm_dstr(s);
  // Put back so that the record is removed in the state in which it was built.
  p->base_count = 0;
  rm_alp4(p, 0);
}

}  // namespace
