// TR_L143: the numbering transducer both ways, transition order and copies,
// path insertion, list rewriting, the stored form with damaged files, the
// state limit, and the list builders with their chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "alp_dic_d143.h"
#include "fsobject_det.h"
#include "fsobject_lazy.h"
#include "fsobject_prune.h"
#include "fsobject_unify.h"
#include "fsa_fixture.h"
#include "tr_l143.h"
#include "word_lists.h"

namespace {

class TrL143 : public Runtime {};

using Pair = std::pair<std::string, std::vector<uint32_t>>;

// Every (input string, outputs) path of an acyclic transducer to a terminal
// state, walked over the record directly.
std::set<Pair> relation(const TR_L143* t) {
  std::set<Pair> out;
  // An empty record has no state 0 to start from.
  if (t->nb_states == 0) return out;
  Pair cur;
  std::function<void(uint32_t)> walk = [&](uint32_t s) {
    // The pair is stored before the transitions are followed, so a word that is the beginning of a
    // longer one is found too. cur is one shared buffer: each step appends a label and takes it
    // off again on the way back. The set hides doubled transitions; transitions() below shows
    // them.
    if (t->states[s]->type != 0) out.insert(cur);
    for (trl143_trans* x = t->states[s]->first; x != nullptr; x = x->next) {
      cur.first.push_back((char)TRL143_INPUT(x));
      cur.second.push_back(x->output);
      walk(TRL143_TARGET(x));
      cur.first.pop_back();
      cur.second.pop_back();
    }
  };
  walk(0);
  return out;
}

// For ASCII text only: where char is signed, a byte above 127 would widen to a huge number and not
// match the builders' labels.
std::vector<uint32_t> bytes(const std::string& s) { return std::vector<uint32_t>(s.begin(), s.end()); }

TR_L143* numbering(const std::vector<std::string>& words) {
  std::map<std::string, uint32_t> m;
  // All words get the same value 5, so the numbers seen in the tests come from the order of the
  // words and not from stored values.
  for (const auto& w : words) m[w] = 5;
  AT_L13* a = byte_dictionary(m);
  // atl13_to_tr_l143 goes by this flag; with the value 3 it refuses the source, as
  // NumberingNeedsAnAcyclicSource shows.
  FSO_FLAG(a->props, 7) = 1;
  TR_L143* t = init_tr_l143(10);
  EXPECT_EQ(atl13_to_tr_l143(t, a), 1u);
  free_atl13(a);
  return t;
}

// Spells the transitions of state s as input.output>target, in stored order: "97.1>3 " is the byte
// 'a' with output 1 leading to state 3.
std::string transitions(TR_L143* t, uint32_t s) {
  t->ref_count++;  // the test's hold outlives the wrapper
  FSOBJECT* f = tr_l143_to_fso(t);
  std::string text = transition_text(f, s);
  f->release(f, 0);
  t->ref_count--;
  return text;
}

TEST_F(TrL143, NumberingGivesRanksAndInvertsThem) {
  TR_L143* t = numbering({"a", "ab", "b"});
  EXPECT_EQ(t->output_kind, 77927u);
  dstr* d = init_dstr(1);
  const char* words[] = {"a", "ab", "b"};
  for (uint32_t n = 0; n < 3; n++) {
    EXPECT_EQ(str_to_num_tr_l143(words[n], t), n);
    const char* back = num_to_str_tr_l143(d, n, t);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, words[n]);
  }
  EXPECT_EQ(str_to_num_tr_l143("ab\r\n", t), 1u);  // the line end stops the word
  // 100000000 is the answer for a text that is not a word, so it cannot be mistaken for one of the
  // ranks 0 to 2.
  EXPECT_EQ(str_to_num_tr_l143("c", t), 100000000u);
  {
    ReportCapture reports;
    // The ranks end at 2. Taking the 2 words before "b" off 3 leaves 1 that no transition accounts
    // for, hence the remain in the message. Only the start of the report is compared, since a
    // state follows it.
    EXPECT_EQ(num_to_str_tr_l143(d, 3, t), nullptr);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last_kind(), 0u);
    EXPECT_EQ(reports.last().rfind("The remain (1) is inconsistent with the state ", 0), 0u) << reports.last();
  }
  rm_dstr(d);
  free_tr_l143(t, 0);

  t = numbering({"ab", "abc"});
  EXPECT_EQ(str_to_num_tr_l143("a", t), 100000000u);  // a stored prefix, not a word
  EXPECT_EQ(str_to_num_tr_l143("abc", t), 1u);
  free_tr_l143(t, 0);
}

// The index of a word in the sorted vector is the number expected of the transducer, so the vector
// must be in byte order and without duplicates before the list is written from it.
TEST_F(TrL143, NumberingOfADictionarySliceIsTheRank) {
  std::ifstream dict("/usr/share/dict/american-english");
  // A missing word list makes the test fail instead of being skipped.
  ASSERT_TRUE(dict.good()) << "the wamerican list is missing";
  std::vector<std::string> words;
  std::string line;
  for (int i = 0; i < 70000 && std::getline(dict, line); i++) words.push_back(line);
  std::sort(words.begin(), words.end());  // byte order, as LC_ALL=C sort
  words.erase(std::unique(words.begin(), words.end()), words.end());
  std::string list;
  for (const auto& w : words) list += w + "\n";
  vstream* in = stream_of("slice.txt", list);
  AT_L13* a = mk_dicnum_atl13(in, ',', 2);
  p_fclose(in);
  FSO_FLAG(a->props, 7) = 1;
  // Starting from size 0 makes the record grow while it is filled.
  TR_L143* t = init_tr_l143(0);
  ASSERT_EQ(atl13_to_tr_l143(t, a), 1u);
  dstr* d = init_dstr(10);
  // A seventh of the words is looked up, in both directions; i serves as sample position and as
  // expected rank.
  for (size_t i = 0; i < words.size(); i += 7) {
    ASSERT_EQ(str_to_num_tr_l143(words[i].c_str(), t), i) << words[i];
    const char* back = num_to_str_tr_l143(d, (uint32_t)i, t);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(std::string(back), words[i]);
  }
  rm_dstr(d);
  free_tr_l143(t, 0);
  free_atl13(a);
}

TEST_F(TrL143, NumberingNeedsAnAcyclicSource) {
  AT_L13* a = byte_dictionary({{"a", 5}});
  // The one-word dictionary has no cycle itself; the refusal comes from the flag alone, which the
  // conversion trusts without walking the graph.
  FSO_FLAG(a->props, 7) = 3;
  TR_L143* t = init_tr_l143(10);
  // The state is there so that a refusal that had already reset or filled the target would show in
  // nb_states.
  add_state_trl143(t);
  ReportCapture reports;
  EXPECT_EQ(atl13_to_tr_l143(t, a), 0u);
  EXPECT_EQ(reports.last(), "The input automaton should be acyclic.\n");
  EXPECT_EQ(reports.last_kind(), 1u);
  EXPECT_EQ(t->nb_states, 1u);  // untouched
  free_tr_l143(t, 0);
  free_atl13(a);
}

// Transitions are ordered by input byte and then by output: b.1, a.2, a.1 come out as 97.1, 97.2,
// 98.1. The target takes no part in the order, which is why 97.2>1 lands after the older 97.2>2.
TEST_F(TrL143, TransitionsKeepOrderAndCopiesOfTheFirst) {
  TR_L143* t = init_tr_l143(10);
  for (int i = 0; i < 4; i++) add_state_trl143(t);
  add_trans_tr_l143(t, 0, 'b', 1, 1);
  add_trans_tr_l143(t, 0, 'a', 2, 2);
  add_trans_tr_l143(t, 0, 'a', 1, 3);
  EXPECT_EQ(transitions(t, 0), "97.1>3 97.2>2 98.1>1 ");
  add_trans_tr_l143(t, 0, 'a', 2, 2);  // present, not first: kept once
  EXPECT_EQ(t->nb_transitions, 3u);
  add_trans_tr_l143(t, 0, 'a', 1, 3);  // the state's first: a copy is added
  EXPECT_EQ(transitions(t, 0), "97.1>3 97.1>3 97.2>2 98.1>1 ");
  add_trans_tr_l143(t, 0, 'a', 2, 1);  // another target: after the older one
  EXPECT_EQ(transitions(t, 0), "97.1>3 97.1>3 97.2>2 97.2>1 98.1>1 ");
  // The three first transitions, the copy and the second target make five; the repeat that was
  // dropped is not counted.
  EXPECT_EQ(t->nb_transitions, 5u);
  free_tr_l143(t, 0);
}

TEST_F(TrL143, PathsTurnSlashesIntoBlanksInNewTransitionsOnly) {
  TR_L143* t = init_tr_l143(10);
  std::vector<uint32_t> out = bytes("xyzw");
  // The end mark of the output list, needed because add_path_tr_l143 is given no length.
  out.push_back(100000001);
  add_path_tr_l143(t, 0, "a/b/", out.data());
  // The slash inside the key has become a blank and the one at its end has stayed, while the
  // outputs are unchanged.
  EXPECT_EQ(relation(t), (std::set<Pair>{{"a b/", bytes("xyzw")}}));
  // The existing '/'-less prefix "a " is followed; a new '/' before the end
  // becomes a blank, the last byte stays.
  std::vector<uint32_t> out2 = bytes("xyq/");
  out2.push_back(100000001);
  // The first two steps follow the transitions a with x and blank with y, and only the last one is
  // new. The key has three bytes, so the fourth output in out2 is not used.
  add_path_tr_l143(t, 0, "a /", out2.data());
  EXPECT_EQ(relation(t).count({"a /", bytes("xyq")}), 1u);
  add_path_tr_l143(t, 0, "", out.data());  // nothing
  EXPECT_EQ(relation(t).size(), 2u);
  free_tr_l143(t, 0);
}

TEST_F(TrL143, ListRewritingNumbersKnownTexts) {
  TR_L143* t = numbering({"a", "ab", "b"});
  vstream* in = stream_of("in.txt", "k1,ab\nk2,zz\nk3,b\nk4,a");
  vstream* out = p_fopen("out.txt", "w");
  app_trans_tr_l143(out, in, t, ',');
  p_fclose(in);
  // The text after the separator is replaced by its rank: ab is 1 and b is 2. An unknown text
  // becomes OUT. The k4 line has no line feed and gives no output line.
  EXPECT_EQ(std::string(out->file->data, out->file->size), "k1,1\nk2,OUT\nk3,2\n");
  p_fclose(out);
  in = stream_of("bad.txt", "k1,a\nnoseparator\n");
  out = p_fopen("out2.txt", "w");
  StderrText err;
  // protect answers -302 when an error breaks off the call and 0 when the call runs to its end.
  EXPECT_EQ(protect([&] { app_trans_tr_l143(out, in, t, ','); }), -302);
  EXPECT_EQ(err.text(), "The input lines should be of shape KEY SEP INFO.\n");
  p_fclose(in);
  p_fclose(out);
  free_tr_l143(t, 0);
}

TEST_F(TrL143, StoredFormRoundTripsAndRefusesDamage) {
  TR_L143* t = numbering({"a", "ab", "b", "ba"});
  // An entry in the info list of state 1, to see that these lists are stored too; relation() does
  // not look at them.
  t->info[1][0] = add_ilist(t->info[1][0], 7, t->pool);
  vstream* vs = p_fopen("t.bin", "w");
  write_tr_l143(vs, t);
  // The damaged variants further down are all made from these bytes.
  std::string image(vs->file->data, vs->file->size);
  p_fclose(vs);
  vs = stream_of("t2.bin", image);
  TR_L143* back = read_tr_l143(vs);
  p_fclose(vs);
  EXPECT_EQ(relation(back), relation(t));
  EXPECT_EQ(back->nb_states, t->nb_states);
  EXPECT_EQ(back->nb_transitions, t->nb_transitions);
  EXPECT_EQ(back->output_kind, 77927u);
  ASSERT_NE(back->info[1][0], nullptr);
  EXPECT_EQ(back->info[1][0]->value, 7u);
  // The ranks are a 0, ab 1, b 2, ba 3, so the numbering itself has survived storing.
  EXPECT_EQ(str_to_num_tr_l143("ba", back), 3u);
  free_tr_l143(back, 0);

  // Through the generic loader, with the header once and twice.
  for (bool twice : {false, true}) {
    vstream* f = p_fopen("t.fst", "w");
    if (twice) write_head_fs(f, FS_FAMILY, T_TR_L143);
    write_tr_l143(f, t);
    p_fclose(f);
    FSOBJECT* fso = load_fsobject("t.fst");
    ASSERT_NE(fso, nullptr) << twice;
    EXPECT_EQ(fso->type_id, 154u);
    EXPECT_EQ(str_to_num_tr_l143("b", (TR_L143*)fso->storage), 2u);
    fso->release(fso, 0);
  }

  struct Case {
    const char* what;
    std::string bytes;
    const char* report;
  };
  std::string wrong_type = image;
  // Byte 4 carries the type id, and with 24 in it the image no longer claims to be a TR_L143.
  wrong_type[4] = 24;
  // The first transition of state 0 pointed at a state that is not there.
  std::string wild = image;
  size_t first_trans = image.size();
  {
    // Find the packed word of state 0's first transition ('a' << 24 | 1).
    uint32_t packed = ('a' << 24) | 1;
    // The search works on the bytes as they lie in memory, so it relies on the word being written
    // in the machine's own byte order.
    std::string needle((const char*)&packed, 4);
    first_trans = image.find(needle);
    ASSERT_NE(first_trans, std::string::npos);
    // The upper byte keeps the input 'a' and only the 24 bits of the target change. 0xFFFFFF is
    // the largest value they hold, far beyond the few states of this transducer.
    uint32_t bad = ('a' << 24) | 0xFFFFFF;
    wild.replace(first_trans, 4, std::string((const char*)&bad, 4));
  }
  Case cases[] = {
      {"another type", wrong_type, "Incorrect object type\n"},
      {"a target outside", wild, "Corrupted transducer: a transition leads outside the transducer."},
      {"cut short", image.substr(0, image.size() / 2), "Incorrect object type\n"},
  };
  for (const Case& c : cases) {
    ReportCapture reports;
    vstream* in = stream_of("damaged.bin", c.bytes);
    // Damage must break off the read with an error; a record returned with a report would not do.
    EXPECT_EQ(protect([&] { read_tr_l143(in); }), -302) << c.what;
    EXPECT_EQ(reports.last(), c.report) << c.what;
    p_fclose(in);
  }
  free_tr_l143(t, 0);
}

TEST_F(TrL143, StatesBeyondTwentyFourBitsAreRefused) {
  TR_L143* t = init_tr_l143(10);
  add_state_trl143(t);
  uint32_t real = t->nb_states;
  // A transition keeps its target in 24 bits beside the input byte, which bounds the number of
  // states. The count is set by hand because filling millions of states would be slow.
  t->nb_states = TR_L143_ADDRESSABLE - 1;
  t->capacity = TR_L143_ADDRESSABLE + 1;  // no growth: the count alone is tested
  uint32_t real_capacity = 10;
  EXPECT_EQ(protect([&] { add_state_trl143(t); }), 0);  // state 16777214 is addressable
  StderrText err;
  EXPECT_EQ(protect([&] { add_state_trl143(t); }), -302);
  EXPECT_EQ(err.text(), "The number of states in a single TR_L143 is bounded by 16777215; use AT_L44 or MUL_L4.\n");
  t->nb_states = real;
  t->capacity = real_capacity;
  free_tr_l143(t, 0);
}

TEST_F(TrL143, ObjectSlotsAnswerForBothTapes) {
  TR_L143* t = numbering({"a", "b"});
  FSOBJECT* f = tr_l143_to_fso(t);
  EXPECT_EQ(f->spaceDim(f), 2u);
  EXPECT_EQ(f->nb_states, t->nb_states);
  alph_o* in = f->getAlph(f, 0);
  ASSERT_NE(in, nullptr);
  // Tape 0 answers with the byte alphabet and tape 1 with the integer alphabet, the kinds 72923
  // and 77927 that the list builders also take as output_kind.
  EXPECT_EQ(in->type_id, 72923u);
  alph_o* out = f->getAlph(f, 1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->type_id, 77927u);
  {
    ReportCapture reports;
    // This slot cannot serve a transducer with two tapes: it answers with 100000000 and a report,
    // and callers go through the TransX slots instead.
    EXPECT_EQ(f->firstTrans(f, 0), 100000000u);
    EXPECT_EQ(reports.last(), "Do not use this function\n");
  }
  // The iterator belongs to the caller and goes back through freeTransX before the object is
  // released.
  void* it = f->getTransX(f);
  ASSERT_NE(f->firstLabelTransX(f, it, 0, 1, 1), nullptr);  // output 1 on tape 1: 'b'
  EXPECT_EQ(f->labelX(f, it, 0), (uint32_t)'b');
  // Deleting through the shared AT_L13 slots keeps both counts.
  f->delFirstTrans(f, 0);
  EXPECT_EQ(t->nb_transitions, 1u);
  EXPECT_EQ(f->nb_transitions, 1u);
  f->freeTransX(f, it);
  FSOBJECT* e = f->newEmpty(f);
  // The new object has the same type but a life of its own, so it needs its own release.
  EXPECT_EQ(e->type_id, 154u);
  e->release(e, 0);
  // No extra hold was taken on t, so this release ends the transducer as well; compare
  // transitions(), which raises ref_count first.
  f->release(f, 0);
}

// ---- list builders -----------------------------------------------------

TEST_F(TrL143, KeyAndInfoArePaddedWithTheEpsilonByte) {
  // One line has the shorter info and the other the shorter key, so padding is seen on both tapes.
  // The blank line between them adds no path.
  vstream* in = stream_of("pairs.txt", "abc,xy\n\nab,xyz\n");
  StderrText err;
  TR_L143* t = lst_tr_l143(in, 0, ',', '0');
  p_fclose(in);
  EXPECT_EQ(err.text(), "0...65536...done.\n");
  EXPECT_EQ(relation(t), (std::set<Pair>{{"abc", bytes("xy0")}, {"ab0", bytes("xyz")}}));
  EXPECT_EQ(FSO_FLAG(t->props, 7), 1);
  EXPECT_EQ(FSO_FLAG(t->props, 9), 1);
  free_tr_l143(t, 0);
}

TEST_F(TrL143, LineWithoutSeparatorIsReported) {
  vstream* in = stream_of("nosep.txt", "ab,xy\nplain\n");
  {
    // While the capture is alive the report returns to the builder, which then goes on with the
    // line.
    ReportCapture reports;
    TR_L143* t = lst_tr_l143(in, 0, ',', '0');
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last(),
              "[..\\..\\src\\tr_l143_lst_aut,297] error lst_tr_l143_buff 0.\nthe input line plain has no seperator ,");
    // The builder went on: the whole line is the key, padded outputs.
    EXPECT_EQ(relation(t), (std::set<Pair>{{"ab", bytes("xy")}, {"plain", bytes("00000")}}));
    free_tr_l143(t, 0);
  }
  p_fclose(in);
  in = stream_of("nosep2.txt", "plain\n");
  // Without a capture the same report ends the call, so no transducer comes back.
  EXPECT_EQ(protect([&] { lst_tr_l143(in, 0, ',', '0'); }), -302);
  p_fclose(in);
}

TEST_F(TrL143, AlignedPairsGiveByteAndIntegerOutputs) {
  // 72923 asks for byte outputs: the first line gives the input aa with the outputs - and h. The
  // blank line adds no path.
  vstream* in = stream_of("aligned.txt", "a:-/a:h\n\nb:x\nc:last");
  TR_L143* t = lst_tr_l143_aligned(in, 0, ':', '/', 72923, 0, nullptr);
  p_fclose(in);
  EXPECT_EQ(relation(t), (std::set<Pair>{{"aa", bytes("-h")}, {"b", bytes("x")}}));  // no line feed: not read
  EXPECT_EQ(t->output_kind, 72923u);
  free_tr_l143(t, 0);

  in = stream_of("aligned_int.txt", "ab:12/c:7\n");
  t = lst_tr_l143_aligned(in, 0, ':', '/', 77927, 0, nullptr);
  p_fclose(in);
  // The symbol is the first byte of a pair, and the reader then looks for the next ':'. The b in
  // ab:12 is therefore passed over and the input is ac, with the outputs 12 and 7.
  EXPECT_EQ(relation(t), (std::set<Pair>{{"ac", {12, 7}}}));
  EXPECT_EQ(t->output_kind, 77927u);
  free_tr_l143(t, 0);

  // A line of 999 bytes and more: the rest is the next line.
  std::string longline;
  for (int i = 0; i < 600; i++) longline += "a:b/";
  in = stream_of("aligned_long.txt", longline + "\n");
  t = lst_tr_l143_aligned(in, 0, ':', '/', 72923, 0, nullptr);
  p_fclose(in);
  std::set<Pair> r = relation(t);
  // The cuts fall inside pairs. 999 is 249 * 4 + 3, so the second piece starts with '/' and the
  // third, at offset 1998, with 'b'. Those bytes are read as symbols, which gives three different
  // inputs.
  EXPECT_EQ(r.size(), 3u);  // 999 + 999 + 402 bytes
  // The first 999 bytes: 249 pairs and a last "a:b".
  EXPECT_EQ(r.count({std::string(250, 'a'), std::vector<uint32_t>(250, 'b')}), 1u);
  free_tr_l143(t, 0);
}

TEST_F(TrL143, DictionaryOutputsRoundTripAndDamageIsRefused) {
  alp_dic_d143* dic = init_alp_dic_d143(10);
  vstream* in = stream_of("aligned_dic.txt", "a:red/b:green\nc:red\n");
  TR_L143* t = lst_tr_l143_aligned(in, 0, ':', '/', 72923, 0, dic);
  p_fclose(in);
  ASSERT_NE(t, nullptr);
  // The caller asked for 72923, but a dictionary takes precedence.
  EXPECT_EQ(t->output_kind, 9977u);
  EXPECT_EQ(t->out_dic, dic);
  // The size of the transducer includes that of its dictionary.
  EXPECT_GE(mem_size_tr_l143(t), mem_size_alp_dic_d143(dic));
  uint32_t red = find_alp_dic_d143("red", dic, nullptr), green = find_alp_dic_d143("green", dic, nullptr);
  // The text red occurs in both lines and has one number, so both paths carry the same label.
  EXPECT_EQ(relation(t), (std::set<Pair>{{"ab", {red, green}}, {"c", {red}}}));
  vstream* vs = p_fopen("t9977.bin", "w");
  write_tr_l143(vs, t);
  std::string image(vs->file->data, vs->file->size);
  p_fclose(vs);
  vs = stream_of("t9977b.bin", image);
  TR_L143* back = read_tr_l143(vs);
  p_fclose(vs);
  EXPECT_EQ(relation(back), relation(t));
  ASSERT_NE(back->out_dic, nullptr);
  dstr* text = init_dstr(8);
  // The copy that was read has a dictionary of its own, in which green still has the number it had
  // in the first one.
  EXPECT_EQ(get_str_alp_dic_d143(text, green, (alp_dic_d143*)back->out_dic), 1u);
  EXPECT_STREQ(text->text, "green");
  rm_dstr(text);
  free_tr_l143(back, 0);
  free_tr_l143(t, 0);  // the dictionary goes with the transducer
  // A dictionary cut short: the transducer is refused.
  uint32_t before = live_blocks();
  ReportCapture reports;
  // The dictionary is stored last, so losing the final six bytes damages it and leaves the part
  // before it whole.
  vs = stream_of("t9977c.bin", image.substr(0, image.size() - 6));
  EXPECT_EQ(protect([&] { read_tr_l143(vs); }), -302);
  EXPECT_EQ(reports.last(), "Corrupted transducer: its output dictionary cannot be read.");
  end_cookie_fs(vs);
  p_fclose(vs);
  p_remove("t9977c.bin");
  EXPECT_EQ(live_blocks(), before);
}

// Every (input string, output texts) path of an acyclic object to a
// terminal state, the outputs spelt through the object's tape-1 alphabet
// ("?" for a label it cannot spell).
std::set<std::pair<std::string, std::string>> spelt_relation(FSOBJECT* f) {
  // Outputs are compared as texts because two dictionaries may number the same text differently.
  std::set<std::pair<std::string, std::string>> out;
  alph_o* words = f->getAlph(f, 1);
  dstr* text = init_dstr(8);
  std::function<void(uint32_t, std::string, std::string, int)> walk = [&](uint32_t s, std::string in, std::string o,
                                                                           int depth) {
    if (f->stateType(f, s) != 0) out.insert({in, o});
    // Paths stop after nine transitions, so an object with a cycle cannot keep the walk going
    // forever.
    if (depth > 8) return;
    void* it = f->getTransX(f);
    // The transitions are gathered first and the iterator is given back before the recursion. text
    // is one buffer for all calls, so its content is copied out at once.
    std::vector<std::pair<std::pair<char, std::string>, uint32_t>> next;
    for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x)) {
      set_dstr(text, "");
      bool spelt = words != nullptr && words->ops.getStr(words, text, f->labelX(f, x, 1)) != FSO_NONE;
      next.push_back({{(char)f->labelX(f, x, 0), spelt ? std::string(text->text, text->length) : "?"}, f->targetX(f, x)});
    }
    f->freeTransX(f, it);
    for (auto& [l, t] : next) walk(t, in + l.first, o + "/" + l.second, depth + 1);
  };
  if (f->nb_states > 0) walk(0, "", "", 0);
  rm_dstr(text);
  return out;
}

// A transducer of aligned lines whose outputs are words of a dictionary of
// its own.
FSOBJECT* dictionary_transducer(const char* name, const std::string& lines) {
  vstream* in = stream_of(name, lines);
  // The dictionary is passed on without keeping a pointer to it; it goes with the transducer, so
  // one release of the returned object ends both.
  TR_L143* t = lst_tr_l143_aligned(in, 0, ':', '/', 72923, 0, init_alp_dic_d143(10));
  p_fclose(in);
  return tr_l143_to_fso(t);
}

// The object written by its write slot and read back.
FSOBJECT* stored_and_read(FSOBJECT* f) {
  vstream* vs = p_fopen("copy.bin", "w");
  f->write(f, vs);
  end_cookie_fs(vs);
  std::string image(vs->file->data, vs->file->size);
  p_fclose(vs);
  vs = stream_of("copy.bin", image);
  // Stays null when reading is broken off, which is why callers check the result before using it.
  FSOBJECT* g = nullptr;
  EXPECT_EQ(protect([&] { g = read_fso(vs); }), 0);
  end_cookie_fs(vs);
  p_fclose(vs);
  p_remove("copy.bin");
  return g;
}

TEST_F(TrL143, DictionaryOutputsGoWithCopiesAndUnions) {
  using Rel = std::set<std::pair<std::string, std::string>>;
  // Each output is preceded by a slash, so /red/green stands for two transitions.
  const Rel first = {{"ab", "/red/green"}, {"c", "/red"}};
  FSOBJECT* f = dictionary_transducer("dic1.txt", "a:red/b:green\nc:red\n");
  alph_o* words = f->getAlph(f, 1);
  EXPECT_EQ(words != nullptr ? words->type_id : 0u, (uint32_t)ALP_DIC_D143);
  EXPECT_EQ(spelt_relation(f), first);

  // A copy made by pruning into an object like it, one by determinizing,
  // and one by copying into a new empty transducer: each keeps the
  // dictionary, also through its stored form.
  FSOBJECT* pruned = new_empty_fso_like(f);
  iarr* marks = init_iarr(16);
  prune_fso(pruned, f, marks, 0);
  rm_iarr(marks);
  FSOBJECT* det = det_default_fso(0, f, 1);
  FSOBJECT* copied = f->newEmpty(f);
  copy_fso(copied, f);
  for (FSOBJECT* c : {pruned, det, copied}) {
    // The same check is run before and after storing, so a failure tells whether the copy or its
    // stored form lost the texts.
    EXPECT_EQ(spelt_relation(c), first) << c->type_id;
    FSOBJECT* back = stored_and_read(c);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(spelt_relation(back), first);
    back->release(back, 0);
  }
  copied->release(copied, 0);
  det->release(det, 0);
  pruned->release(pruned, 0);

  // The union with a transducer of another dictionary, at once and lazily:
  // every output keeps its text.
  const Rel both = {{"ab", "/red/green"}, {"c", "/red"}, {"c", "/blue"}, {"d", "/green"}};
  for (bool lazy : {false, true}) {
    // The dictionaries differ: one starts with red and the other with blue, and green is in both.
    // If the union kept bare numbers, an output of b could be spelt as a text of a. The input c
    // must end up with both red and blue.
    FSOBJECT* a = dictionary_transducer("dic1.txt", "a:red/b:green\nc:red\n");
    FSOBJECT* b = dictionary_transducer("dic2.txt", "c:blue\nd:green\n");
    FSOBJECT* u = lazy ? dyn_union_fso(a, b, 1) : unify_fso(a, b);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(spelt_relation(u), both) << lazy;
    FSOBJECT* back = stored_and_read(u);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(spelt_relation(back), both) << lazy;
    back->release(back, 0);
    u->release(u, 0);
    // The lazy union takes a and b over and lets go of them when it is released; unify_fso leaves
    // them to the caller.
    if (!lazy) {
      a->release(a, 0);
      b->release(b, 0);
    }
  }
  f->release(f, 0);
}

TEST_F(TrL143, ChunksUniteToTheSinglePassResult) {
  // 65537 keys make two chunks; the expected relation is computed here.
  std::string plain, aligned;
  std::set<Pair> expect_plain, expect_aligned;
  for (int i = 0; i < 65537; i++) {
    // 100003 is prime and larger than 65537, so the factor 7919 scatters the keys without ever
    // giving the same one twice. The products stay below 2^31.
    std::string key = "k" + std::to_string(i * 7919 % 100003);
    std::string info = std::to_string(i % 97);
    plain += key + "," + info + "\n";
    // Here the key is always at least as long as the info, so only the outputs are padded: i = 1
    // gives k7919 with the outputs 10000.
    size_t len = std::max(key.size(), info.size());
    std::string k = key, v = info;
    k.resize(len, '0');
    v.resize(len, '0');
    expect_plain.insert({k, bytes(v)});
    std::string line;
    // The info is repeated along the key: i = 13 gives k2944 and 13, hence the line
    // k:1/2:3/9:1/4:3/4:1/.
    for (size_t j = 0; j < key.size(); j++) line += std::string(1, key[j]) + ":" + info[j % info.size()] + "/";
    aligned += line + "\n";
    std::vector<uint32_t> outs;
    for (size_t j = 0; j < key.size(); j++) outs.push_back((uint8_t)info[j % info.size()]);
    expect_aligned.insert({key, outs});
  }
  StderrText err;
  vstream* in = stream_of("big.txt", plain);
  TR_L143* t = lst_tr_l143(in, 0, ',', '0');
  p_fclose(in);
  // The second chunk holds a single line but still counts as 65536.
  EXPECT_EQ(err.text(), "0...65536...131072...done.\n");
  EXPECT_EQ(relation(t), expect_plain);
  free_tr_l143(t, 0);
  in = stream_of("big_aligned.txt", aligned);
  t = lst_tr_l143_aligned(in, 0, ':', '/', 72923, 0, nullptr);
  p_fclose(in);
  EXPECT_EQ(relation(t), expect_aligned);
  free_tr_l143(t, 0);
}

}  // namespace
