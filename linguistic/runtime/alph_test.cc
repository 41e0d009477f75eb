// Alphabets: the frame with its cookies, the creator by type id, the byte,
// concatenated, string-dictionary and hashed-dictionary classes, flat forms.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "alph_o.h"
#include "report_capture.h"
#include "runtime_fixture.h"
#include "stream_bytes.h"

namespace {

using Alph = Runtime;

// The text is copied into a std::string before rm_dstr, so the result outlives the buffer that
// getStr filled.
std::string str_of(alph_o* a, uint32_t label) {
  dstr* d = init_dstr(4);
  a->ops.getStr(a, d, label);
  std::string s(d->text);
  rm_dstr(d);
  return s;
}

// An alp_sdic alphabet listing its strings by number, holding words.
alph_o* sdic_alph(std::vector<const char*> words_in) {
  // The table of strings by number has to be there before the first word goes in. Words are
  // numbered in list order, so {"a", "b", "c"} gives 0, 1 and 2, and a word listed twice keeps its
  // first number.
  sdic* d = init_sdic(10, 0);
  add_sdic_table(d);
  alph_o* a = init_alph_o_sdic(d);
  for (const char* w : words_in) a->ops.getNum(a, w);
  return a;
}

// The caller owns the alphabet it gets and has to release it. A refused stream gives null, so
// tests assert on the pointer before using its ops.
alph_o* read_alph(const std::string& bytes) {
  return read_back<alph_o*>(bytes, [](vstream* vs) { return read_alph_o(vs); });
}

TEST_F(Alph, ByteAlphabet) {
  alph_o* a = init_alph_o_from_type(ALP_ASCII);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ops.nbSymbols(a), 256u);
  // Just the first byte of the text counts: "abc" gives 'a', which is 97, and the empty string
  // gives its terminator, 0.
  EXPECT_EQ(a->ops.getNum(a, "abc"), 97u);
  EXPECT_EQ(a->ops.getNum(a, ""), 0u);
  // The byte is taken as unsigned: 0xff must come back as 255 and not as a sign-extended value,
  // which would look like P_NONE.
  EXPECT_EQ(a->ops.findNum(a, "\xff", nullptr), 255u);
  EXPECT_EQ(a->ops.getEpsilon(a), 48u);
  EXPECT_EQ(a->ops.getSelf(a), a);
  EXPECT_EQ(str_of(a, 0x141), "A");  // the label's low byte
  char buf[4] = "zzz";
  // The buffer starts out full of z, so reading back "q" shows that the terminator was written
  // too. The result is the length without it.
  EXPECT_EQ(a->ops.getStrBuf(a, buf, sizeof buf, 'q'), 1u);
  EXPECT_STREQ(buf, "q");
  // The unfilled operations stay empty.
  EXPECT_EQ(a->ops.times, nullptr);
  EXPECT_EQ(a->ops.innerDic, nullptr);
  EXPECT_EQ(a->ops.clear, nullptr);

  // Written to a fresh stream: frame, definition 0, header, epsilon byte.
  std::string bytes = written([&](vstream* vs) { write_alph_o(vs, a); });
  EXPECT_EQ(bytes, Bytes().u(8533).u(1).u(1).u(0).u(106).u(72923).raw("0").str());
  // Six 4-byte fields and the single epsilon byte make 6 * 4 + 1 = 25. The tests below cut and
  // compare streams by this size.
  EXPECT_EQ(bytes.size(), 25u);

  // Epsilon is held in one byte, so 0x17A is stored as 0x7A.
  a->ops.setEpsilon(a, 0x17A);
  EXPECT_EQ(a->ops.getEpsilon(a), 0x7Au);
  alph_o* b = read_alph(written([&](vstream* vs) { write_alph_o(vs, a); }));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->type_id, (uint32_t)ALP_ASCII);
  EXPECT_EQ(b->ops.getEpsilon(b), 0x7Au);
  b->ops.release(b, 0);

  // A stream that ends before the epsilon byte gives 255.
  b = read_alph(bytes.substr(0, 24));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->ops.getEpsilon(b), 255u);
  b->ops.release(b, 0);

  EXPECT_EQ(size_alph_o_buff(a), 4 + sizeof(alp_ascii_rec));
  // size_alph_o_buff does not round the record, while the count returned by alph_o_to_buff rounds
  // it up to a multiple of 4. The two can differ by up to 3 bytes, which the 4 spare bytes cover.
  std::vector<char> block(size_alph_o_buff(a) + 4);
  EXPECT_EQ(alph_o_to_buff(block.data(), a), 4 + ((sizeof(alp_ascii_rec) + 3) & ~3u));
  uint32_t type;
  memcpy(&type, block.data(), 4);
  EXPECT_EQ(type, (uint32_t)ALP_ASCII);
  alp_ascii_rec rec;
  // The record is copied out rather than read through a cast, since a char block promises no
  // alignment for it.
  memcpy(&rec, block.data() + 4, sizeof rec);
  EXPECT_EQ(rec.epsilon, 0x7A);
  a->ops.release(a, 0);
}

TEST_F(Alph, SharedAlphabetIsWrittenOnce) {
  alph_o* a = init_alph_o_from_type(ALP_ASCII);
  std::string bytes = written([&](vstream* vs) {
    write_alph_o(vs, a);
    write_alph_o(vs, a);
  });
  // The first 25 bytes are the full definition. The second write adds just a 16-byte frame, whose
  // third field is 0 for a reference and whose fourth names definition 0.
  EXPECT_EQ(bytes.substr(25), Bytes().u(8533).u(1).u(0).u(0).str());
  alph_o* got[2];
  read_back<int>(bytes, [&](vstream* vs) {
    got[0] = read_alph_o(vs);
    got[1] = read_alph_o(vs);
    return 0;
  });
  ASSERT_NE(got[0], nullptr);
  EXPECT_EQ(got[0], got[1]);
  EXPECT_EQ(got[0]->ref_count, 0u);  // a reference adds none
  // Both pointers are the same object and the second read counted no holder, so a single release
  // ends it. Releasing got[1] as well would free it twice.
  got[0]->ops.release(got[0], 0);
  a->ops.release(a, 0);
}

TEST_F(Alph, BadFramesAndTypes) {
  ReportCapture reports;
  struct {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"frame version 2", Bytes().u(8533).u(2).u(1).u(0).u(106).u(72923).str(),
       "[..\\..\\src\\alph_o_fs,254,read_alph_o] error 0.\nUnknown version.\n"},
      {"hashed dictionaries are not read back", Bytes().u(8533).u(1).u(1).u(0).u(106).u(2987832).str(),
       "error read_alph_o :Unknwon alphabet type."},
      {"dictionary alphabet", Bytes().u(8533).u(1).u(1).u(0).u(106).u(9977).str(),
       "error read_alph_o :Unknwon alphabet type."},
      {"path alphabet", Bytes().u(8533).u(1).u(1).u(0).u(106).u(11112).str(),
       "error read_alph_o :Unknwon alphabet type."},
      {"reference never defined", Bytes().u(8533).u(1).u(0).u(3).str(), "Object not recovered from cookie."},
      {"empty stream", "", "[..\\..\\src\\alph_o_fs,254,read_alph_o] error 0.\nUnknown version.\n"},
      {"bad dictionary magic", Bytes().u(8533).u(1).u(1).u(0).u(106).u(8389273).u(5).str(), "Incorrect file type"},
      {"bad dictionary version", Bytes().u(8533).u(1).u(1).u(0).u(106).u(8389273).u(8389273).u(4).str(),
       "Unknown version"},
      {"dictionary of 4e9 entries", Bytes().u(8533).u(1).u(1).u(0).u(106).u(8389273).u(8389273).u(3).u(4000000000u).u(11).str(),
       "Incorrect file type"},
      {"dictionary without buckets", Bytes().u(8533).u(1).u(1).u(0).u(106).u(8389273).u(8389273).u(3).u(0).u(0).str(),
       "Incorrect file type"},
      {"bad concatenation magic", Bytes().u(8533).u(1).u(1).u(0).u(106).u(9988323).u(1).str(), "Incorrect file type"},
      {"bad concatenation version", Bytes().u(8533).u(1).u(1).u(0).u(106).u(9988323).u(2309483).u(2).str(),
       "Unknown version"},
  };
  // Each stream is broken at one field, and the fields before it are valid, so the report shows
  // which check stopped the read. Clearing first keeps a report of the previous case from passing
  // for this one.
  for (const auto& c : cases) {
    reports.clear();
    EXPECT_EQ(read_alph(c.bytes), nullptr) << c.what;
    EXPECT_EQ(reports.last(), c.text) << c.what;
    EXPECT_EQ(reports.last_kind(), (uint32_t)P_ERROR) << c.what;
  }

  // An unknown type still takes its cookie number: a reference to it finds none.
  reports.clear();
  std::string two = Bytes().u(8533).u(1).u(1).u(0).u(106).u(12345).u(8533).u(1).u(0).u(0).str();
  read_back<int>(two, [](vstream* vs) {
    EXPECT_EQ(read_alph_o(vs), nullptr);
    EXPECT_EQ(read_alph_o(vs), nullptr);
    return 0;
  });
  // The first report is for type 12345 and the second for the reference, so index 1 below is the
  // cookie message.
  ASSERT_EQ(reports.count(), 2u);
  EXPECT_EQ(reports.reports()[1].second, "Object not recovered from cookie.");

  reports.clear();
  // Type 9988323 is accepted inside a frame, where its parts follow, but an alphabet cannot be
  // made from that bare type id, as there would be no parts to give it.
  for (uint32_t type : {77940u, 9977u, 11112u, 9988323u, 1u}) {
    EXPECT_EQ(init_alph_o_from_type(type), nullptr) << type;
    EXPECT_EQ(reports.last(), "I can't create this type of alphabet in init_alph_o_from_type") << type;
  }
  alph_o* ascii = init_alph_o_from_type(ALP_ASCII);
  reports.clear();
  // The text alphabets live in the automaton layer, which this test does not
  // link: without its registration they are unknown here.
  EXPECT_EQ(ascii->ops.dicView(ascii), nullptr);
  EXPECT_EQ(reports.count(), 1u);
  ascii->ops.release(ascii, 0);
}

TEST_F(Alph, ConcatenatedAlphabet) {
  alph_o* p0 = sdic_alph({"a", "b", "c"});
  alph_o* p1 = sdic_alph({"d", "e", "f", "g", "h"});
  // Zeroed memory starts ref_count at 0. The hold that init_alph_o_concat takes then makes it 1,
  // as checked below.
  alp_concat_rec* rec = (alp_concat_rec*)p_calloc(sizeof(alp_concat_rec));
  rec->part_count = 2;
  rec->parts = (alph_o**)p_alloc(2 * sizeof(alph_o*));
  rec->cumulative = (uint32_t*)p_alloc(8);
  rec->parts[0] = p0;
  rec->parts[1] = p1;
  // Running totals: part 0 has labels 0 to 2 and part 1 labels 3 to 7, since 3 + 5 = 8. A label is
  // looked up in its part after the total before it is taken off, so label 5 is symbol 5 - 3 = 2
  // of part 1, "f".
  rec->cumulative[0] = 3;
  rec->cumulative[1] = 8;
  // The record counts as a holder of both parts. The test does not release p0 and p1 itself; they
  // go with the concatenation at the end.
  hold_ref(&p0->ref_count, p0->owner);
  hold_ref(&p1->ref_count, p1->owner);
  alph_o* a = init_alph_o_concat(rec);
  EXPECT_EQ(rec->ref_count, 1u);

  EXPECT_EQ(a->ops.nbSymbols(a), 8u);
  EXPECT_EQ(a->ops.getNum(a, "b"), 1u);
  EXPECT_EQ(a->ops.getNum(a, "f"), 5u);  // P1's symbol 2
  EXPECT_EQ(a->ops.findNum(a, "h", nullptr), 7u);
  EXPECT_EQ(a->ops.findNum(a, "new", nullptr), P_NONE);
  EXPECT_EQ(str_of(a, 5), "f");
  EXPECT_EQ(a->ops.getNum(a, "new"), 8u);  // added to the last part
  // Growing the last part leaves every earlier label where it was; growing part 0 would shift all
  // labels of part 1. That is why just the last total moves, from 8 to 9.
  EXPECT_EQ(rec->cumulative[0], 3u);
  EXPECT_EQ(rec->cumulative[1], 9u);
  EXPECT_EQ(a->ops.nbSymbols(a), 9u);
  EXPECT_EQ(str_of(a, 8), "new");
  dstr* out = init_dstr(4);
  set_dstr(out, "kept");
  // Label 9 is one past the last. A concatenation answers 0 and leaves the output text alone,
  // whereas a dictionary alphabet answers P_NONE for a number it does not have.
  EXPECT_EQ(a->ops.getStr(a, out, 9), 0u);
  EXPECT_STREQ(out->text, "kept");
  rm_dstr(out);

  // Written and read back: the record, its counts and both parts.
  std::string bytes = written([&](vstream* vs) { write_alph_o(vs, a); });
  // The first 16 bytes are the alphabet's own frame. After the header and version come the
  // record's definition flag 1 and cookie 1, as the alphabet itself took cookie 0.
  EXPECT_EQ(bytes.substr(16, 24), Bytes().u(106).u(9988323).u(2309483).u(1).u(1).u(1).str());
  alph_o* b = read_alph(bytes);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->type_id, (uint32_t)ALP_CONCAT);
  EXPECT_EQ(b->ops.nbSymbols(b), 9u);
  // The comparison uses findNum, because getNum would add a missing word to both sides and hide a
  // loss.
  for (const char* w : {"a", "c", "d", "h", "new"}) EXPECT_EQ(b->ops.findNum(b, w, nullptr), a->ops.findNum(a, w, nullptr)) << w;
  b->ops.release(b, 0);
  a->ops.release(a, 0);

  // A part that refers to the record still being read is refused.
  ReportCapture reports;
  std::string loop = Bytes()
                         .u(8533).u(1).u(1).u(0).u(106).u(9988323).u(2309483).u(1).u(1).u(1).u(1).u(3)
                         .u(8533).u(1).u(1).u(2).u(106).u(9988323).u(2309483).u(1).u(0).u(1)
                         .str();
  // The outer record has cookie 1. The inner alphabet, cookie 2, gives flag 0 and number 1 for its
  // record, so it points back at the one whose parts are still being read.
  alph_o* c = read_alph(loop);
  EXPECT_EQ(reports.last(), "Object not recovered from cookie.");
  if (c != nullptr) {
    EXPECT_EQ(c->ops.nbSymbols(c), 0u);  // the record kept no part
    c->ops.release(c, 0);
  }
}

TEST_F(Alph, NestingDeeperThanAnyAlphabetIsRefused) {
  // Concatenations of one part each, 300 deep, around a byte alphabet.
  Bytes b;
  const uint32_t depth = 300;
  // Each level uses two cookies, 2k for the alphabet and 2k + 1 for its record, then a part count
  // of 1 and the total 256. The byte alphabet at the core therefore gets cookie 2 * 300 = 600.
  for (uint32_t k = 0; k < depth; k++)
    b.u(8533).u(1).u(1).u(2 * k).u(106).u(9988323).u(2309483).u(1).u(1).u(2 * k + 1).u(1).u(256);
  b.u(8533).u(1).u(1).u(2 * depth).u(106).u(72923).raw("0");
  ReportCapture reports;
  alph_o* a = read_alph(b.str());
  ASSERT_NE(a, nullptr);  // the outer levels keep what was read
  EXPECT_EQ(reports.last(), "Alphabets are nested too deeply.");
  // Just the level that is refused reports; the levels around it close without adding messages of
  // their own.
  EXPECT_EQ(reports.count(), 1u);
  a->ops.release(a, 0);

  // 200 deep is read whole.
  Bytes ok;
  for (uint32_t k = 0; k < 200; k++)
    ok.u(8533).u(1).u(1).u(2 * k).u(106).u(9988323).u(2309483).u(1).u(1).u(2 * k + 1).u(1).u(256);
  ok.u(8533).u(1).u(1).u(400).u(106).u(72923).raw("0");
  reports.clear();
  a = read_alph(ok.str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(reports.count(), 0u);
  // With one part per level nothing is subtracted on the way down, so 'z' keeps its number 122
  // through all 200 levels.
  EXPECT_EQ(a->ops.findNum(a, "z", nullptr), (uint32_t)'z');
  a->ops.release(a, 0);
}

// The version-2 form of a dictionary: texts carry their terminator.
std::string sdic_v2(const sdic* d) {
  Bytes b;
  b.u(106).u(8389273).u(8389273).u(2).u(d->count).u(d->bucket_count);
  for (uint32_t k = 0; k < d->bucket_count; k++) {
    // Empty buckets are left out, so each bucket written has to start with its own number.
    if (d->buckets[k] == nullptr) continue;
    b.u(k);
    // Entries go out in chain order, which the reader must restore. The stored length counts the
    // terminator: for "x" it is 2, the field says 1, and two bytes follow. Version 3 writes the
    // same field but one byte.
    for (const sdic_entry* e = d->buckets[k]; e != nullptr; e = e->next)
      b.u(e->length - 1).raw(std::string(e->key, e->length)).u(e->number);
    b.u(P_NONE);
  }
  // P_NONE where a bucket number would stand ends the buckets. The 1 announces the table of
  // strings by number: its offsets, then the pool they point into.
  b.u(P_NONE).u(1);
  for (uint32_t i = 0; i < d->count; i++) b.u(d->offsets->data[i]);
  b.u(d->strings_use).raw(std::string(d->strings->text, d->strings_use));
  return b.str();
}

void expect_same_dictionary(const sdic* x, const sdic* y, const std::vector<const char*>& keys) {
  EXPECT_EQ(x->count, y->count);
  EXPECT_EQ(x->bucket_count, y->bucket_count);
  for (const char* k : keys) EXPECT_EQ(find_sdic(k, x), find_sdic(k, y)) << k;
  // Chains are walked in step, so the order inside a bucket has to match as well, not just the set
  // of keys.
  for (uint32_t b = 0; b < x->bucket_count; b++) {
    const sdic_entry* e = x->buckets[b];
    const sdic_entry* f = y->buckets[b];
    for (; e != nullptr && f != nullptr; e = e->next, f = f->next) {
      EXPECT_EQ(std::string(e->key, e->length), std::string(f->key, f->length));
      EXPECT_EQ(e->number, f->number);
    }
    EXPECT_EQ(e == nullptr, f == nullptr) << "bucket " << b;
  }
  // This must be an ASSERT: it leaves the function when the sizes differ, and memcmp would
  // otherwise read past the shorter pool.
  ASSERT_EQ(x->strings_use, y->strings_use);
  EXPECT_EQ(memcmp(x->strings->text, y->strings->text, x->strings_use), 0);
}

TEST_F(Alph, DictionaryAlphabet) {
  // Chains of several entries: 'a', 'l' and 'w' share a bucket of 11.
  std::vector<const char*> keys = {"a", "l", "w", "word", "ab", "zz"};
  alph_o* a = sdic_alph({});
  // One-letter keys fall in the bucket given by their byte modulo 11: 97, 108 and 119 all leave 9.
  // These three make the chain whose order the rebuilt dictionaries are compared on.
  for (uint32_t i = 0; i < keys.size(); i++) EXPECT_EQ(a->ops.getNum(a, keys[i]), i);
  EXPECT_EQ(a->ops.getNum(a, "l"), 1u);
  EXPECT_EQ(a->ops.findNum(a, "absent", nullptr), P_NONE);
  // Six symbols show that neither the repeated getNum of "l" nor the failed findNum added an
  // entry.
  EXPECT_EQ(a->ops.nbSymbols(a), 6u);
  EXPECT_EQ(str_of(a, 3), "word");
  dstr* out = init_dstr(4);
  EXPECT_EQ(a->ops.getStr(a, out, 6), P_NONE);
  rm_dstr(out);
  EXPECT_EQ(a->ops.setOwner(a, 0), 1u);
  sdic* d = (sdic*)a->data;

  std::string v3 = written([&](vstream* vs) { a->ops.write(a, vs); });
  EXPECT_EQ(v3.substr(0, 24), Bytes().u(106).u(8389273).u(8389273).u(3).u(6).u(11).str());
  // The first 8 bytes, the header and the type id, are dropped because read_sdic_alph starts at
  // the dictionary's own magic number.
  sdic* from_v3 = read_back<sdic*>(v3.substr(8), [](vstream* vs) { return read_sdic_alph(vs); });
  sdic* from_v2 = read_back<sdic*>(sdic_v2(d).substr(8), [](vstream* vs) { return read_sdic_alph(vs); });
  ASSERT_NE(from_v3, nullptr);
  ASSERT_NE(from_v2, nullptr);
  expect_same_dictionary(d, from_v3, keys);
  expect_same_dictionary(d, from_v2, keys);
  // The rebuilt dictionary goes on growing like the original.
  alph_o* b = init_alph_o_sdic(from_v2);
  EXPECT_EQ(b->ops.getNum(b, "next"), 6u);
  EXPECT_EQ(str_of(b, 6), "next");
  EXPECT_EQ(str_of(b, 2), "w");
  b->ops.clear(b);
  EXPECT_EQ(b->ops.nbSymbols(b), 0u);
  // Releasing b also disposes of from_v2, which it was built on. from_v3 was not given to an
  // alphabet and is freed directly.
  b->ops.release(b, 0);
  rm_sdic(from_v3);

  // Without the table of strings by number, field 7 is 0.
  sdic* plain = init_sdic(0, 0);
  add_sdic(plain, "x", 0);
  std::string p = written([&](vstream* vs) { write_sdic_alph(vs, plain); });
  // "x" is byte 120, and 120 % 11 = 10 is its bucket. After the length, the text and number 0, one
  // P_NONE ends the chain, the next ends the buckets, and the last 0 says that no table follows.
  EXPECT_EQ(p, Bytes().u(8389273).u(3).u(1).u(11).u(120 % 11).u(1).raw("x").u(0).u(P_NONE).u(P_NONE).u(0).str());
  rm_sdic(plain);

  // A file cut short: too short for its entry count, it is refused; cut in
  // its string pool, it keeps its entries.
  std::string whole = written([&](vstream* vs) { write_alph_o(vs, a); });
  {
    ReportCapture reports;
    // Frame and dictionary header take 40 of the 70 bytes. The 30 left cannot hold six entries,
    // whose lengths and numbers alone need 6 * 8 = 48.
    EXPECT_EQ(read_alph(whole.substr(0, 70)), nullptr);
    EXPECT_EQ(reports.last(), "Incorrect file type");
  }
  // A text length of 4e9 is not believed: the entries read so far stay.
  alph_o* huge = read_alph(Bytes().u(8533).u(1).u(1).u(0).u(106).u(8389273).u(8389273).u(3).u(1).u(11)
                               .u(3).u(4000000000u).raw("abc").str());
  ASSERT_NE(huge, nullptr);
  // The header promised one entry, yet the count is 0: it follows the entries really read and not
  // the field in the stream.
  EXPECT_EQ(huge->ops.nbSymbols(huge), 0u);
  huge->ops.release(huge, 0);
  alph_o* c = read_alph(whole.substr(0, whole.size() - 4));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ops.nbSymbols(c), 6u);
  EXPECT_EQ(c->ops.findNum(c, "word", nullptr), 3u);
  c->ops.release(c, 0);
  a->ops.release(a, 0);
}

TEST_F(Alph, HashedDictionaryAlphabet) {
  sdic* d = init_sdic(0, 1);
  add_sdic_table(d);
  std::vector<const char*> keys = {"a", "l", "w", "word", "ab"};
  for (uint32_t i = 0; i < keys.size(); i++) add_sdic(d, keys[i], i);
  // The number of such an entry indexes the value store, so it may equal the symbol number of "a",
  // also 0.
  set_sdic_str(d, "zz", "value");  // number 0 in the value store
  hdic* h = sdic_to_hdic(d);
  alph_o* a = init_alph_o_hdic(h);
  EXPECT_EQ(h->ref_count, 1u);
  EXPECT_EQ(a->ops.nbSymbols(a), 6u);
  for (const char* k : keys) EXPECT_EQ(a->ops.findNum(a, k, nullptr), find_sdic(k, d)) << k;
  EXPECT_EQ(a->ops.findNum(a, "zz", nullptr), 0u);
  // "b" (98 mod 11 = 10) falls in an empty bucket.
  ASSERT_EQ(h->buckets[10], P_NONE);
  EXPECT_EQ(a->ops.findNum(a, "b", nullptr), P_NONE);
  EXPECT_EQ(a->ops.findNum(a, "lw", nullptr), P_NONE);
  dstr* out = init_dstr(4);
  // Here 0 means that the text was found, and P_NONE that the number is past the end.
  EXPECT_EQ(a->ops.getStr(a, out, 3), 0u);
  EXPECT_STREQ(out->text, "word");
  EXPECT_EQ(a->ops.getStr(a, out, 6), P_NONE);
  rm_dstr(out);
  EXPECT_EQ(h->values_size, 6u);
  EXPECT_EQ(memcmp(h->values, "value", 6), 0);

  // The flat block: a multiple of 4 bytes, usable where it lies.
  uint64_t size = a->ops.flatSize(a);
  EXPECT_EQ(size % 4, 0u);
  // 64-bit cells give the block the alignment that the pointers in hdic need, which a char vector
  // does not promise. The size is rounded up to whole cells, with one to spare.
  std::vector<uint64_t> block((size + 7) / 8 + 1);
  EXPECT_EQ(a->ops.toBuff(a, block.data()), size);
  alph_o* flat = init_alph_o_hdic((hdic*)block.data());
  for (const char* k : keys) EXPECT_EQ(flat->ops.findNum(flat, k, nullptr), find_sdic(k, d)) << k;
  // The strings lie behind the header, 11 bucket cells and the entry cells, 4 bytes each. The
  // pointer is absolute, so a block copied to another address would still point into the old one.
  EXPECT_EQ(((hdic*)block.data())->strings, (char*)block.data() + sizeof(hdic) + 4 * (11 + h->entries_len));
  // The hdic lies in the vector's memory, so the frame alone is freed here; a release that reached
  // the dictionary would free memory it does not own.
  free_alph_o(flat);
  EXPECT_EQ(size_alph_o_buff(a), 4 + size);
  std::vector<uint64_t> with_type((size + 4 + 7) / 8 + 1);
  EXPECT_EQ(alph_o_to_buff(with_type.data(), a), 4 + size);
  EXPECT_EQ(*(uint32_t*)with_type.data(), (uint32_t)ALP_HDIC);

  std::string bytes = written([&](vstream* vs) { a->ops.write(a, vs); });
  Bytes head;
  head.u(106).u(2987832).u(2987832).u(2).u(6).u(11);
  EXPECT_EQ(bytes.substr(0, 24), head.str());
  // The tail is a flag, a length and 6 bytes of text, 4 + 4 + 6 = 14. The explicit length 6 keeps
  // the terminator, which a plain C string would drop.
  EXPECT_EQ(bytes.substr(bytes.size() - 14), Bytes().u(1).u(6).raw(std::string("value\0", 6)).str());
  a->ops.release(a, 0);
  // The conversion left d whole, which is why it could serve as the reference for lookups above,
  // and it is freed separately.
  rm_sdic(d);
}

}  // namespace
