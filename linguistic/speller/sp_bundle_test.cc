// Speller bundles and dictionary objects: their files and versions, the
// fallback corrections in their order, the two-word split, the shared
// SPELLER; and word acceptance for a SPELLER and for a bundle.
#include <gtest/gtest.h>

#include "p_track.h"
#include "report_capture.h"
#include "sp_bundle.h"
#include "speller_fixture.h"

namespace {

// Builds dictionary objects from word and insertion lists with the real tools, so the tests run
// against automata in their file form.
class Bundle : public SpellerBuild {
 protected:
  // A dictionary object over words, with the insertion lines ("helo#,@@@l@")
  // and, when split is set, the split list.
  static speller_dic_object* dic_object(const std::string& words, const std::string& insertions, bool split) {
    make_dir("words.dir", words);
    put("ins.list", insertions);
    // The comma separates a key from its outputs. Each key ends in '#', as insert_with appends it,
    // and has one output byte for each key byte.
    result r = run(_mkdic, {"_mkdic", "-t", ",", "-f", "ins.list"}, nullptr, "ins.t");
    EXPECT_EQ(r.rc, 0) << r.err;
    speller_dic_object* d = (speller_dic_object*)p_calloc(sizeof(speller_dic_object));
    // One reference, so free_dic_object, or the bundle that takes the object over, releases it.
    d->ref_count = 1;
    vstream* vs = p_fopen("words.dir", "rb");
    // The two header words are skipped, since read_at_dir_13 starts at the list itself.
    read_u32_fs(vs);
    read_u32_fs(vs);
    d->words = read_at_dir_13(vs);
    p_fclose(vs);
    vs = p_fopen("ins.t", "rb");
    read_u32_fs(vs);
    // Here the second header word is needed: it is the type that read_fsobject takes.
    d->insertions = read_fsobject(vs, read_u32_fs(vs));
    p_fclose(vs);
    if (split) {
      // The list is read a second time instead of sharing the pointer, because free_dic_object
      // releases words and split_enable separately and would free a shared one twice.
      vs = p_fopen("words.dir", "rb");
      read_u32_fs(vs);
      read_u32_fs(vs);
      d->split_enable = read_at_dir_13(vs);
      p_fclose(vs);
    }
    EXPECT_NE(d->words, nullptr);
    EXPECT_NE(d->insertions, nullptr);
    track_orphan_thread();  // later tool runs keep it
    return d;
  }
  // "-" stands for no suggestion, which keeps that case apart from any text the fallback writes.
  static std::string fallback(speller_dic_object* d, const char* word) {
    dstr* out = init_dstr(100);
    uint32_t offsets[4] = {7, 7, 7, 7};
    std::string got = suggest_with_dic_object(out, offsets, word, d) ? out->text : "-";
    rm_dstr(out);
    return got;
  }
  // The two words at the start of a speller file: the loaders skip the first and choose the reader
  // by the second.
  static std::string head(uint32_t type) {
    uint32_t h[2] = {1, type};
    return std::string((const char*)h, 8);
  }
};

TEST_F(Bundle, FallbacksInOrder) {
  // The words make the steps compete. "abc" and "defgh" would split "abcdefgh" at three letters if
  // short halves were allowed, and "abcdefg" is both "abc" + "defg" and "abcd" + "efg", each with
  // a half of only three letters.
  speller_dic_object* d =
      dic_object("Paris\ncar\ncat\nhello\nhel\npari\nabcd\nefgh\nabc\ndefgh\ndefg\nefg\n", "helo#,@@@l@\n", true);
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"paris", "Paris"},      // capitalised, before the deleted letter ("pari")
      {"helo", "hello"},       // insertions before the deleted letter ("hel")
      {"catr", "car"},         // the first deleted letter that gives a word
      {"abcdefgh", "abcd efgh"},  // eight letters: only the middle split
      {"abcdefg", "-"},        // seven letters never split
      {"hxelo", "hello"},      // a deleted letter, then insertions
      {"zzzz", "-"},
      {"", "-"},
  };
  for (auto& [word, want] : cases) EXPECT_EQ(fallback(d, word), want) << word;
  dstr* out = init_dstr(10);
  // Called directly, the split needs no split list; only suggest_with_dic_object looks at that.
  EXPECT_EQ(split_two_words(out, "abcdefgh", 8, d->words), 1u);
  EXPECT_STREQ(out->text, "abcd efgh");
  EXPECT_EQ(split_two_words(out, "abcdefg", 7, d->words), 0u);
  rm_dstr(out);
  // The list is set aside and put back afterwards, so that releasing the object still frees it.
  AT_DIR_13* split = d->split_enable;
  d->split_enable = nullptr;
  EXPECT_EQ(fallback(d, "abcdefgh"), "-");  // the split is off without its list
  d->split_enable = split;
  EXPECT_EQ(is_dic_word("car", d->words), 1u);
  // "ca" can be walked as a prefix of "car" and "cat" but ends no word; "cars" already fails in
  // the walk.
  EXPECT_EQ(is_dic_word("ca", d->words), 0u);
  EXPECT_EQ(is_dic_word("cars", d->words), 0u);

  // a bundle holding only the dictionary object answers with the fallback
  speller_bundle* b = init_speller_bundle();
  // The bundle owns the dictionary object from here on, and free_speller_bundle below releases
  // both.
  b->dic = d;
  speller_session* session = init_speller_session();
  dstr* text = init_dstr(10);
  uint32_t offsets[4];
  EXPECT_EQ(suggest_with_bundle(text, offsets, nullptr, '\n', "paris", b, session), 1u);
  EXPECT_STREQ(text->text, "Paris");
  // offsets was not initialised, so this 0 was written by the capitalisation step.
  EXPECT_EQ(offsets[0], 0u);
  rm_dstr(text);
  free_speller_session(session);
  free_speller_bundle(b);
}

TEST_F(Bundle, FilesAndVersions) {
  write_speller_files("cat\ndog\n", {phase_costs::defaults()});
  SPELLER* s = load_speller();
  ASSERT_NE(s, nullptr);
  track_orphan_thread();
  speller_dic_object* d = dic_object("car\ncat\n", "helo#,@@@l@\n", true);
  std::string v2 = bytes_of([d](vstream* vs) { write_dic_object(vs, d); });
  EXPECT_EQ(word(v2, 0), 9837832u);
  EXPECT_EQ(word(v2, 1), 2u);
  speller_dic_object* back = read_back(v2, read_dic_object);
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back->split_enable, nullptr);
  EXPECT_EQ(back->second, nullptr);
  EXPECT_EQ(fallback(back, "helo"), "hello");
  // Reading and writing again must give the same bytes, which covers both lists, the insertions
  // and the marks.
  EXPECT_EQ(bytes_of([back](vstream* vs) { write_dic_object(vs, back); }), v2);
  free_dic_object(back);
  // version 1 ends after the insertions
  AT_DIR_13* split = d->split_enable;
  // Without the split list, and with no second transducer, the object ends in two FSO_NONE marks.
  // The version 1 form is cut from these bytes.
  d->split_enable = nullptr;
  std::string plain = bytes_of([d](vstream* vs) { write_dic_object(vs, d); });
  d->split_enable = split;
  ASSERT_EQ(plain.substr(plain.size() - 8), std::string("\x00\xe1\xf5\x05\x00\xe1\xf5\x05", 8));
  uint32_t one = 1;
  // The type stays, the version becomes 1 and the last eight bytes, the two marks, are left out:
  // eight bytes skipped at the front and eight at the end make size - 16.
  std::string v1 = plain.substr(0, 4) + std::string((const char*)&one, 4) + plain.substr(8, plain.size() - 16);
  back = read_back(v1, read_dic_object);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->split_enable, nullptr);
  EXPECT_EQ(fallback(back, "catr"), "car");
  free_dic_object(back);
  {
    ReportCapture reports;
    // The values just outside the accepted versions 1 and 2.
    for (uint32_t v : {0u, 3u}) {
      std::string bad = v2.substr(0, 4) + std::string((const char*)&v, 4) + v2.substr(8);
      EXPECT_EQ(read_back(bad, read_dic_object), nullptr) << v;
    }
    // An unknown version is refused silently; a message is left to the callers.
    EXPECT_EQ(reports.count(), 0u);
    // a cut object or a damaged marker is refused whole
    std::string marker = plain.substr(0, plain.size() - 4) + std::string("\x01\0\0\0", 4);
    // The cuts fall two bytes before the end, in the middle, and after twelve bytes, where only
    // type, version and one more word are left. The last case is complete, but its final mark is
    // neither FSO_NONE nor the split marker.
    for (const std::string& bad : {v2.substr(0, v2.size() - 2), v2.substr(0, v2.size() / 2), v2.substr(0, 12), marker}) {
      speller_dic_object* got = nullptr;
      // got is null beforehand, so the check also holds when the read ends before it assigns
      // anything.
      protect([&] { got = read_back(bad, read_dic_object); });
      EXPECT_EQ(got, nullptr) << bad.size();
    }
  }

  // the bundle with both members
  speller_bundle* b = init_speller_bundle();
  // s and d now belong to b. They are still used below to write the single files, so b is released
  // only at the end of the test.
  b->speller = s;
  b->dic = d;
  std::string bundle = bytes_of([b](vstream* vs) { write_speller_bundle(vs, b); });
  EXPECT_EQ(word(bundle, 0), 2093893u);
  EXPECT_EQ(word(bundle, 1), 1u);
  // The word after the bundle's type and version is the SPELLER's own type; no separate marker
  // stands before it.
  EXPECT_EQ(word(bundle, 2), 32098u);
  speller_bundle* again = read_back(bundle, read_speller_bundle);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->speller, nullptr);
  ASSERT_NE(again->dic, nullptr);
  // Equal bytes here also show that giving up the lent records does not change what is written for
  // the SPELLER.
  EXPECT_EQ(bytes_of([again](vstream* vs) { write_speller_bundle(vs, again); }), bundle);
  {
    // the shared SPELLER lends nothing: a session is needed
    ReportCapture reports;
    EXPECT_TRUE(suggest(again->speller, "cot").empty());
    EXPECT_EQ(reports.last(), "The speller cannot recognize several word simultenously.");
  }
  speller_session* session = init_speller_session();
  dstr* text = init_dstr(10);
  uint32_t offsets[8];
  // The same SPELLER answers once a session is passed, and a null cost array is accepted. The
  // first suggestion is followed by the separator.
  ASSERT_GE(suggest_with_bundle(text, offsets, nullptr, '\n', "cot", again, session), 1u);
  EXPECT_EQ(std::string(text->text).substr(0, 4), "cat\n");
  rm_dstr(text);
  free_speller_session(session);
  free_speller_bundle(again);

  // speller files: a bare SPELLER, a bundle, a dictionary object
  put("a.bundle", head(2093893) + bundle);
  put("a.spl", head(32098) + bytes_of([s](vstream* vs) { write_speller(vs, s); }));
  put("a.dic", head(9837832) + v2);
  for (const char* name : {"a.bundle", "a.spl", "a.dic"}) {
    speller_bundle* f = load_speller_bundle(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(f->keep, 0u);
    // A bare SPELLER or a bare dictionary object is wrapped in a bundle whose other member stays
    // null.
    EXPECT_EQ(f->speller != nullptr, std::string(name) != "a.dic") << name;
    EXPECT_EQ(f->dic != nullptr, std::string(name) != "a.spl") << name;
    free_speller_bundle(f);
  }
  speller_dic_object* loaded = load_dic_object("a.dic");
  ASSERT_NE(loaded, nullptr);
  free_dic_object(loaded);
  ReportCapture reports;
  // The header names a valid type, so a null without any report shows that the name alone decided.
  // The missing ".ss" file is likewise refused before an attempt to open it could report.
  put("x.ss", head(32098));
  EXPECT_EQ(load_speller_bundle("x.ss"), nullptr);
  EXPECT_EQ(load_speller_bundle("missing.ss"), nullptr);
  EXPECT_EQ(reports.count(), 0u);
  EXPECT_EQ(load_speller_bundle("missing"), nullptr);
  EXPECT_EQ(reports.last(), "Unable to open missing.");
  // A type that neither loader knows; the two differ only in the wording of their message.
  put("other", head(4711));
  EXPECT_EQ(load_speller_bundle("other"), nullptr);
  EXPECT_EQ(reports.last(), "Incorrect file type for other.");
  EXPECT_EQ(load_dic_object("other"), nullptr);
  EXPECT_EQ(reports.last(), "Incorrect file type in other.");
  EXPECT_EQ(load_dic_object("missing"), nullptr);
  EXPECT_EQ(reports.last(), "Unable to open missing.");
  // a cut bundle gives nothing
  for (const std::string& cut : {head(2093893) + bundle.substr(0, bundle.size() - 20), head(32098) + bundle.substr(8, 200)}) {
    // The first cut loses the last 20 bytes, inside the dictionary object; the second puts the
    // first 200 bytes of the SPELLER behind a bare SPELLER's header.
    put("cut", cut);
    speller_bundle* got = nullptr;
    protect([&] { got = load_speller_bundle("cut"); });
    EXPECT_EQ(got, nullptr);
  }
  uint32_t seven = 7;
  // Skips the bundle's type and version, so the string starts at the SPELLER's own type word.
  std::string shared = bundle.substr(8);
  // Version 7 is one above the highest that read_speller_shared accepts.
  EXPECT_EQ(read_back(shared.substr(0, 4) + std::string((const char*)&seven, 4) + shared.substr(8), read_speller_shared),
            nullptr);
  EXPECT_EQ(reports.last(), "Unknown version: 7.");
  EXPECT_EQ(read_back(std::string("\x05\0\0\0", 4) + shared.substr(4), read_speller_shared), nullptr);
  EXPECT_EQ(reports.last(), "File of incorrect type.");
  // The first word is replaced by 1, so the bundle's type test fails before anything is allocated.
  EXPECT_EQ(read_back(head(1).substr(0, 4) + bundle.substr(4), read_speller_bundle), nullptr);
  free_speller_bundle(b);
}

}  // namespace

namespace {

class Acceptance : public SpellerBuild {};

TEST_F(Acceptance, FastListRomanNumeralsAndExcludedWords) {
  // checking_complete 1: no checking automaton is consulted
  SPELLER* s = build_speller(read_fixture("words30.txt"), {phase_costs::defaults()});
  ASSERT_NE(s, nullptr);
  speller_bundle* b = init_speller_bundle();
  b->speller = s;
  b->excluded = init_sdic(100, 0);
  add_sdic(b->excluded, "qwerty", 1);
  speller_session* session = init_speller_session();
  // "WATER" is found by lowering the whole word, "Water" by lowering its first letter. The numeral
  // step tests only for the letters CDILVX, not their order: 'M' is not among them, so "MMX"
  // fails, while the empty word has no letter to refuse and passes.
  const std::vector<std::pair<std::string, uint32_t>> cases = {
      {"water", 1}, {"WATER", 1}, {"Water", 1}, {"XIV", 1}, {"MMX", 0}, {"XIM", 0},
      {"", 1},      {"watr", 0},  {"qwerty", 0},
  };
  for (auto& [word, want] : cases) {
    // Acceptance may change the first byte while it tries readings and then restores it, so it
    // needs a writable copy.
    std::string w = word;
    EXPECT_EQ(accept_word_sp(w.data(), s), want) << word;
    EXPECT_EQ(w, word);  // the word is given back unchanged
    // The excluded words are looked up before the SPELLER, and only by the bundle, so the same
    // word gets two answers.
    uint32_t in_bundle = word == "qwerty" ? 1 : want;
    EXPECT_EQ(accept_word_with_bundle(w.data(), b, session), in_bundle) << word;
  }
  // the ignore list decides for the SPELLER; for the bundle checking stops at the numerals
  add_ignore_word_sp(s, "zork");
  std::string z = "zork";
  EXPECT_EQ(accept_word_sp(z.data(), s), 1u);
  EXPECT_EQ(accept_word_with_bundle(z.data(), b, session), 0u);
  free_speller_session(session);
  free_speller_bundle(b);
}

TEST_F(Acceptance, CheckingAutomatonAndCaseReadings) {
  // The literal is broken after \xE9 because 'c' is a hexadecimal digit and would be taken into
  // the escape.
  std::string words = "cat\n\xE9" "cole\nparis\n";
  write_speller_files(words, {phase_costs::defaults()});
  make_dic("chk.a", words);
  result r = run(_trst, {"_trst", "-tf"}, "chk.a", "chk.fso");
  ASSERT_EQ(r.rc, 0) << r.err;
  put("core.init", "zip\tcorr.fso\nmap\tmap.zip\nchecking\tchk.fso\n");
  // The alphabet supplies the case table. In the C locale isupper does not know \xC9 as a capital,
  // so its lower-case reading has to come from here.
  put("alpha", "Aa\nCc\nEe \xC9\xE9\nLl\nOo\nPp\nRr\nSs\nIi\nTt\n\n");
  put("speller.ini", get("speller.ini") + "alphabet\talpha\n");
  SPELLER* s = load_speller();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->core->checking, nullptr);
  ASSERT_NE(s->cases, nullptr);
  speller_bundle* b = init_speller_bundle();
  b->speller = s;
  speller_session* session = init_speller_session();
  const std::vector<std::pair<std::string, uint32_t>> cases = {
      {"cat", 1}, {"Cat", 1}, {"CAT", 1}, {"\xC9" "cole", 1}, {"Paris", 1}, {"PARIS", 1},
      {"cot", 0}, {"Cot", 0}, {"COT", 0}, {"XV", 1},
  };
  for (auto& [word, want] : cases) {
    std::string w = word;
    EXPECT_EQ(accept_word_sp(w.data(), s), want) << word;
    EXPECT_EQ(w, word);
    // The bundle must give the same answers although it runs the first check on a temporary
    // session and the case readings on the caller's.
    EXPECT_EQ(accept_word_with_bundle(w.data(), b, session), want) << word;
    EXPECT_EQ(w, word);
  }
  // checking_complete 1: the checking automaton is never consulted
  s->core->checking_complete = 1;
  for (const char* word : {"cat", "Cat", "CAT", "Paris"}) {
    std::string w = word;
    EXPECT_EQ(accept_word_sp(w.data(), s), 0u) << word;
    EXPECT_EQ(accept_word_with_bundle(w.data(), b, session), 0u) << word;
  }
  std::string roman = "XIV";
  // The numeral step comes before the point where a bundle with complete checking stops, so
  // numerals still pass.
  EXPECT_EQ(accept_word_with_bundle(roman.data(), b, session), 1u);
  free_speller_session(session);
  free_speller_bundle(b);
}

}  // namespace
