// The speller build: the list writer with its line formats and frequency
// scales, the cost files and "speller.ini", the reading in pieces, the
// hand-written parts of the steps, the character-set table, and the steps
// themselves with the files each leaves behind.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "speller_build.h"
#include "speller_handle.h"
#include "speller_lists.h"
#include "syschar.h"
#include "tools_fixture.h"

namespace {

using Entries = speller_lists::entries;
using VectorList = speller_lists::vector_list;


class Build : public Tools {
 protected:
  // The file written for one list of the table.
  static std::string written(int index, std::vector<std::pair<std::string, std::string>> entries,
                             uint32_t charset = 0) {
    VectorList l(std::move(entries));
    const speller_list_row& row = speller_list_table[index];
    EXPECT_EQ(write_speller_list(charset, l.list(), row.name, row.kind, row.compound, row.separator), 0);
    return get(row.name);
  }
  // The lists written empty, as a build starts from them.
  static void empty_lists() {
    for (const auto& row : speller_list_table)
      ASSERT_EQ(write_speller_list(0, nullptr, row.name, row.kind, row.compound, row.separator), 0);
  }
};

constexpr int kChecking = 0, kMap = 1, kCandidates = 2, kCompounds = 3, kFreq = 4, kCompoundFreq = 5,
              kVariations = 6;

TEST_F(Build, ListLineFormats) {
  struct Case {
    int list;
    std::vector<std::pair<std::string, std::string>> entries;
    std::string want;
  } cases[] = {
      {kChecking, {{"ab,c d", ""}}, "abc d\n"},
      {kCompounds, {{"ab,c d", ""}}, "abc/d\n"},
      {kCompounds, {{"alone", ""}, {"  ", ""}, {"new york", ""}}, "new/york\n"},
      {kMap, {{"\xC3\x80" "B", "x"}}, "\xE0" "b x\n"},
      {kVariations, {{"Colour", "Color"}, {"a,b", "c,d"}}, "Colour,Color\nab,c,d\n"},
      {kCandidates, {{"cat", "ignored"}, {"cat", ""}}, "cat\ncat\n"},
      // A letter the set lacks becomes '?'.
      {kChecking, {{"\xE2\x82\xAC" "uro", ""}}, "?uro\n"},
      {kChecking, {}, ""},
      // An empty entry, also one of commas only, is no entry.
      {kChecking, {{"", ""}, {",,", ""}, {"a", ""}}, "a\n"},
      {kVariations, {{"", "x"}, {",", "y"}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.list, c.entries), c.want) << c.list << " " << c.want;
}

TEST_F(Build, LongEntriesAreCut) {
  std::string w1500(1500, 'a');
  std::string got = written(kChecking, {{w1500, ""}});
  EXPECT_EQ(got, std::string(1024, 'a') + "\n");
  // A compound counts its tokens in the first 1024 bytes only.
  std::string tail_token = std::string(1030, 'b') + " c";
  EXPECT_EQ(written(kCompounds, {{tail_token, ""}}), "");
}

TEST_F(Build, FrequenciesScaleToTenThousand) {
  // 500 of a total of 1000 is the peak: it becomes 10000, and 50 becomes 1000.
  std::string got = written(kFreq, {{"a", "500"},
                                   {"b", "50"},
                                   {"c", "450"},
                                   {"zero", "0"},
                                   {"tiny", "1e-11"},
                                   {"word", "abc"},
                                   {"neg", "-5"}});
  EXPECT_EQ(got, "a,10000\nb,1000\nc,9000\n");
  EXPECT_EQ(written(kFreq, {{"huge", "1e300"}, {"small", "1"}}), "huge,10000\nsmall,0\n");
  // An empty entry is not written, but its frequency is part of the scale.
  EXPECT_EQ(written(kFreq, {{",", "1000"}, {"a", "500"}}), "a,5000\n");
}

TEST_F(Build, CompoundFrequenciesScaleByLength) {
  // Each length is scaled against its own total; the length with the
  // highest peak share reaches 10000.
  std::vector<std::pair<std::string, std::string>> entries = {
      {"new york", "30"}, {"los angeles", "10"}, {"one", "99"}, {"a b c", "5"}, {"a b d", "5"}};
  std::string long40;
  for (int i = 0; i < 40; i++) long40 += (i ? " w" : "w") + std::to_string(i);
  entries.push_back({long40, "7"});
  std::string got = written(kCompoundFreq, entries);
  std::string long40_slashed = long40;
  for (char& ch : long40_slashed)
    if (ch == ' ') ch = '/';
  EXPECT_EQ(got, "new/york,7500\nlos/angeles,2500\na/b/c,5000\na/b/d,5000\n" + long40_slashed + ",10000\n");

  VectorList l(entries);
  double* scales = nullptr;
  uint32_t largest = 0;
  ASSERT_EQ(freq_scales_by_length(l.list(), 1, &scales, &largest), 0);
  EXPECT_EQ(largest, 40u);
  EXPECT_DOUBLE_EQ(scales[2], 40.0 / 10000.0);
  EXPECT_DOUBLE_EQ(scales[4], 1.0);  // no entry of that length
  free(scales);
}

TEST_F(Build, ListsThatEndAtOnce) {
  // A list answering a negative value at once, and one without members.
  struct Ending {
    vqpm_speller_list head;
  } ending{{[](vqpm_speller_list*, const char**, const char**) { return -7; }, nullptr}};
  vqpm_speller_list bare{nullptr, nullptr};
  for (const auto& row : speller_list_table) {
    put(row.name, "old\n");
    EXPECT_EQ(write_speller_list(0, &ending.head, row.name, row.kind, row.compound, row.separator), 0);
    EXPECT_EQ(get(row.name), "") << row.name;
    put(row.name, "old\n");
    EXPECT_EQ(write_speller_list(0, &bare, row.name, row.kind, row.compound, row.separator), 0);
    EXPECT_EQ(get(row.name), "") << row.name;
  }
}

TEST_F(Build, CostFileAndInitFile) {
  vqpm_speller_phase p{};
  p.mandatory = 1;
  p.insert_cost = 0.256;
  p.delete_cost = -0.5;
  p.identity_cost = 0;
  p.replace_cost = 1;
  p.first_letter_to_upper_weight = 0.005;
  p.do_insertion = 1;
  p.do_phonetics = 1;
  p.threshold = 0.4;
  p.maxstates = 4000000000u;
  p.phase_scale = 1;
  ASSERT_EQ(write_phase_file(&p, 3), 0);
  EXPECT_EQ(get("pass_3"),
            "1\t0\tmandatory\n0.26\t0\tinsert_cost\n-0.50\t0\tdelete_cost\n0.00\t0\tidentity_cost\n"
            "0.00\t0\tidentity_spell_cost\n0.00\t0\tidentity_phon_cost\n0.00\t0\twhitespace_cost\n"
            "0.00\t0\twhitespace_compound_cost\n0.00\t0\ttranspose_cost\n1.00\t0\treplace_cost\n"
            "0.01\t0\tfirst_letter_to_upper_weight\n0.00\t0\tupper_to_lower_cost\n1\t0\tdo_insertion\n"
            "0\t0\tdo_deletion\n0\t0\tdo_identity\n0\t0\tdo_whitespaceinsertion\n"
            "0\t0\tdo_whitespaceinsertion_compound\n0\t0\tdo_transposition\n0\t0\tdo_replacement\n"
            "1\t0\tdo_phonetics\n0.40\t0\tthreshold\n4000000000\t0\tmaxstates\n1\t0\tphase_scale\n");
  ASSERT_EQ(write_speller_ini(5, 2), 0);
  EXPECT_EQ(get("speller.ini"), "core_init\tcore.init\nmax_suggestions\t5\npasse\t0\tpass_0\npasse\t1\tpass_1\n");
}

TEST_F(Build, PiecesOf127BytesOrALine) {
  put("f", std::string(300, 'x') + "\nab\n" + std::string(127, 'y') + std::string(20, 'z'));
  vstream* vs = p_fopen("f", "r");
  char buf[SPELLER_PIECE_BUFFER];
  std::vector<int> lengths;
  int n;
  while ((n = speller_piece(vs, buf)) >= 0) lengths.push_back(n);
  p_fclose(vs);
  // 127, 127 and 47 of the long line; "ab\n"; 127 without a line feed; the
  // last 20 bytes are dropped.
  EXPECT_EQ(lengths, (std::vector<int>{127, 127, 47, 3, 127}));
}

TEST_F(Build, FunctionalMappingKeepsTheFirstOfEachKey) {
  put("mapspell", "a x\na y\nnoblank\nb z\n" + std::string(200, 'q') + "\nc w");
  ASSERT_EQ(build_functional_mapping(), 0);
  // The long line's pieces have no blank; a last line without line feed is
  // dropped.
  EXPECT_EQ(get("mapspell.func"), "a x\nb z\n");
  put("mapspell", "fffoooo x\nk v\n");
  ASSERT_EQ(build_functional_mapping(), 0);
  EXPECT_EQ(get("mapspell.func"), "k v\n");
}

TEST_F(Build, WordCollectionAndPairing) {
  // Words reported with ",5" are kept, others keep a comma and drop out at
  // the pairing; a long word's pieces grow the collection past its count
  // of separators.
  std::string long_word(300, 'w');
  put("isin.out", "dog,5\ncat,5\ncow,OUT\ncat,5\nAb,5\n" + long_word + ",5\n");
  ASSERT_EQ(build_word_collection(), 0);
  std::string s1 = get("s1");
  EXPECT_EQ(s1, "Ab\ncat\ncow,OUT\ndog\n" + std::string(46, 'w') + "\n" + std::string(127, 'w') + "\n");

  ASSERT_EQ(build_lowercase_words(0), 0);
  EXPECT_EQ(get("lmx06.lowercase"), "ab\ncat\ncow,out\ndog\n" + std::string(46, 'w') + "\n" + std::string(127, 'w') + "\n");

  // The 127-byte word is read as a piece without line end and a piece that
  // is only one: the second pair is empty and must not be written.
  put("s2", "AB\nKAT\nKOW,OUT\nDOK\n" + std::string(46, 'W') + "\n" + std::string(127, 'W') + "\n");
  ASSERT_EQ(build_word_pairs(), 0);
  EXPECT_EQ(get("foo1"), "Ab,AB\ncat,KAT\ndog,DOK\n" + std::string(46, 'w') + "," + std::string(46, 'W') + "\n" +
                             std::string(127, 'w') + "," + std::string(127, 'W') + "\n");

  // One side ended: no pair with an empty side.
  put("s1", "a\nb\n");
  put("s2", "A\n");
  ASSERT_EQ(build_word_pairs(), 0);
  EXPECT_EQ(get("foo1"), "a,A\n");
}

TEST_F(Build, LowerCasingFollowsTheSetsPairs) {
  struct Case {
    uint32_t charset;
    std::string utf8_upper, utf8_lower;
  } cases[] = {
      {0, "\xC3\x80\xC3\x9E" "Z", "\xC3\xA0\xC3\xBE" "z"},                  // ÀÞZ
      {1, "\xC5\xBB\xC5\x81", "\xC5\xBC\xC5\x82"},                          // ŻŁ
      {2, "\xD0\x9F\xD0\x81", "\xD0\xBF\xD1\x91"},                          // ПЁ
      {3, "\xCE\x8F\xCE\xA3", "\xCF\x8E\xCF\x83"},                          // ΏΣ
      {4, "I\xC4\xB0\xC5\x9E", "\xC4\xB1i\xC5\x9F"},                        // Iİ Ş: dotless and dotted i
      {5, "A\xE0\xB8\x9F", "a\xE0\xB8\x9F"},                                // Aฟ: Thai has no case
  };
  for (const auto& c : cases) {
    int code = speller_charset(c.charset)->conversion;
    char upper[64], lower[64];
    ASSERT_EQ(np_uchar_decode(code, c.utf8_upper.c_str(), upper, sizeof upper), 0);
    ASSERT_EQ(np_uchar_decode(code, c.utf8_lower.c_str(), lower, sizeof lower), 0);
    put("s1", std::string(upper) + "\n");
    ASSERT_EQ(build_lowercase_words(c.charset), 0);
    EXPECT_EQ(get("lmx06.lowercase"), std::string(lower) + "\n") << c.charset;
  }
}

// The alphabets as the table writes them, in UTF-8.
std::string az_lines() {
  std::string s;
  for (char c = 'A'; c <= 'Z'; c++) s += std::string(1, c) + std::string(1, (char)(c + 32)) + "\r\n";
  return s;
}

std::string lines(std::vector<std::string> l, bool last_end = true) {
  std::string s;
  for (const auto& x : l) s += x + "\r\n";
  if (!last_end) s.resize(s.size() - 2);
  return s;
}

TEST_F(Build, AlphabetsByteForByte) {
  std::string latin1 = lines({"Aa Àà Áá Ââ Ãã Ää Åå", "Ææ", "Bb", "Cc Çç", "Dd", "Ee Èè Éé Êê Ëë", "Ff", "Gg", "Hh",
                              "Ii Ìì Íí Îî Ïï", "Jj", "Kk", "Ll", "Mm", "Nn Ññ", "Oo Òò Óó Ôô Õõ Öö Øø", "Pp", "Qq",
                              "Rr", "Ss", "Tt", "Uu Ùù Úú  Ûû Üü", "Vv", "Ww", "Xx", "Yy Ýý", "Zz", "ßß", "Ðð", "Þþ"});
  std::string latin2 = lines({"Aa Áá Ââ Ăă Ää Ąą", "Bb", "Cc Ćć Çç Čč", "Dd Ďď Đđ", "Ee Éé Ęę Ëë Ěě", "Ff", "Gg", "Hh",
                              "Ii Íí Îî", "Jj", "Kk", "Ll Łł  Ľľ Ĺĺ", "Mm", "Nn Ńń Ňň", "Oo Óó Ôô Őő Öö", "Pp", "Qq",
                              "Rr  Řř Ŕŕ", "Ss Śś Šš Şş ", "Tt Ťť Ţţ", "Uu Ůů Úú Űű Üü", "Vv", "Ww", "Xx", "Yy Ýý",
                              "Zz Źź Žž Żż", "ßß"});
  std::string cyrillic = az_lines() + lines({"Ёё", "Ђђ", "Ѓѓ", "Єє", "Ѕѕ", "Іі", "Її", "Јј", "Љљ", "Њњ", "Ћћ", "Ќќ",
                                             "Ўў", "Џџ"});
  for (uint32_t cp = 0x410; cp < 0x430; cp++) {
    char a[8] = {0}, b[8] = {0};
    np_uchar_intcopy(cp, a, sizeof a);
    np_uchar_intcopy(cp + 0x20, b, sizeof b);
    cyrillic += std::string(a) + b + "\r\n";
  }
  std::string greek = az_lines() + lines({"Αα Άά", "Ββ", "Γγ", "Δδ", "Εε Έέ", "Ζζ", "Ηη Ήή", "Θθ", "Ιι Ϊϊ Ίί", "Κκ",
                                          "Λλ", "Μμ", "Νν", "Ξξ", "Οο Όό", "Ππ", "Ρρ", "Σσ", "Ττ", "Υυ Ύύ Ϋϋ ", "Φφ",
                                          "Χχ", "Ψψ", "Ωω Ώώ"},
                                         false);
  std::string latin5 = lines({"Aa Àà Áá Ââ Ãã Ää Åå", "Ææ", "Bb", "Cc Çç", "Dd", "Ee Èè Éé Êê Ëë", "Ff", "Gg Ğğ", "Hh",
                              "Iı Ìì Íí Îî Ïï İi", "Jj", "Kk", "Ll", "Mm", "Nn Ññ", "Oo Òò Óó Ôô Õõ Öö Øø", "Pp", "Qq",
                              "Rr", "Ss Şş", "Tt", "Uu Ùù Úú  Ûû Üü", "Vv", "Ww", "Xx", "Yy", "Zz", "ßß"});
  std::string utf8[] = {latin1, latin2, cyrillic, greek, latin5};
  const uint32_t sizes[] = {202, 231, 288, 226, 200, 384};
  for (uint32_t cs = 0; cs < 5; cs++) {
    const speller_charset_row* row = speller_charset(cs);
    ASSERT_EQ(row->conversion, (int)cs + 1);
    std::vector<char> want(1024);
    ASSERT_EQ(np_uchar_decode(row->conversion, utf8[cs].c_str(), want.data(), want.size()), 0) << cs;
    EXPECT_EQ(std::string(row->alphabet, row->length), std::string(want.data())) << cs;
    EXPECT_EQ(row->length, sizes[cs]);
  }
  // Thai: every character written twice, in byte order.
  std::string thai;
  for (char c = 'A'; c <= 'Z'; c++) thai += std::string(1, c) + std::string(1, (char)(c + 32)) + "\r\n";
  for (int b = 0xA1; b <= 0xFB; b++)
    if (b <= 0xD0 || b == 0xD2 || b == 0xD3 || (b >= 0xE0 && b <= 0xE6) || b >= 0xEF)
      thai += std::string(2, (char)b) + "\r\n";
  EXPECT_EQ(std::string(speller_charset(5)->alphabet, speller_charset(5)->length), thai);
  EXPECT_EQ(speller_charset(5)->length, 384u);
  EXPECT_EQ(speller_charset(5)->conversion, NP_CS_THAI);
  EXPECT_EQ(speller_charset(6), nullptr);
}

TEST_F(Build, ByteBFIsALetterWhereTheAlphabetHasIt) {
  // ż, П, Ώ and ฟ: the tokenizer's rule agrees with the alphabets.
  for (uint32_t cs = 0; cs < SPELLER_CHARSET_COUNT; cs++) {
    const speller_charset_row* row = speller_charset(cs);
    bool in_alphabet = std::string(row->alphabet, row->length).find('\xBF') != std::string::npos;
    EXPECT_EQ(charset_bf_is_letter(cs) != 0, in_alphabet) << cs;
  }
}

TEST_F(Build, CompoundEntries) {
  put("compounds.lst", "new/york\nalone\nlos/angeles\n" + std::string(130, 'x') + "/y\nlast/line");
  ASSERT_EQ(build_compound_entries(), 0);
  // The 130-byte line gives a piece of 127 bytes without '/' and one "xxx/y".
  EXPECT_EQ(get("ff"), "new/york,nc\nlos/angeles,nc\nxxx/y,nc\n");
}

TEST_F(Build, CompoundFrequencyLinesAndGroups) {
  put("compound_freq.lst",
      "a/bb/ccc,5\nnew/york,12\n(new)/york,3\nx+y/zzz,1\nno comma\nnew/jersey,7\nnew/new/york,2\n");
  ASSERT_EQ(build_compound_freq_lines(), 0);
  EXPECT_EQ(get("foo1"),
            "ccc,a/bb/_x;5\nnew,_x/york;12\nyork,new/_x;12\nnew,_x/jersey;7\njersey,new/_x;7\n"
            "new,_x/_x/york;2\nnew,_x/_x/york;2\nyork,new/new/_x;2\n");

  put("foo2", "new,_x/jersey;7\nnew,_x/york;12\nnocomma\nyork,nosemi\nyork,new/_x;12\n");
  ASSERT_EQ(build_compound_freq_groups(), 0);
  EXPECT_EQ(get("foo3"), "new,_x/jersey;7:_x/york;12\nyork,new/_x;12\n");
}

TEST_F(Build, CompoundOfMoreThan32Parts) {
  // Only the first 32 parts are kept: a long part at 33 or later gets no
  // line, and the line of the first part joins 32 parts.
  std::string xs;
  for (int i = 0; i < 39; i++) xs += "/x";
  put("compound_freq.lst", "abc" + xs + ",1\n" + xs.substr(1) + "/def,2\n");
  ASSERT_EQ(build_compound_freq_lines(), 0);
  EXPECT_EQ(get("foo1"), "abc,_x" + xs.substr(0, 62) + ";1\n");
}

TEST_F(Build, EmptyMappingBecomesOnePair) {
  empty_lists();
  ASSERT_EQ(build_mapspell(), 0);
  EXPECT_EQ(get("map.corrected"), "a a\n");
  EXPECT_TRUE(exists("mapspell.map"));
  EXPECT_TRUE(exists("mapspell.zip"));
  for (const char* gone : {"foo", "mapspell", "mapspell.func"}) EXPECT_FALSE(exists(gone)) << gone;
}

TEST_F(Build, StepsLeaveOnlyTheirOwnFiles) {
  VectorList checking(Entries{{"cat", ""}, {"dog", ""}, {"house", ""}});
  VectorList candidates(Entries{{"cat", ""}, {"dog", ""}, {"mouse", ""}, {"house", ""}});
  VectorList compounds(Entries{{"hot dog", ""}});
  VectorList freqs(Entries{{"cat", "10"}, {"dog", "20"}});
  VectorList compound_freqs(Entries{{"hot dog", "5"}});
  VectorList variations(Entries{{"colour", "color"}});
  vqpm_speller_list* lists[] = {checking.list(), nullptr, candidates.list(), compounds.list(), freqs.list(),
                                compound_freqs.list(), variations.list()};
  std::set<std::string> want;
  for (int i = 0; i < VQPM_SPELLER_LIST_COUNT; i++) {
    const speller_list_row& row = speller_list_table[i];
    ASSERT_EQ(write_speller_list(0, lists[i], row.name, row.kind, row.compound, row.separator), 0);
    want.insert(row.name);
  }
  EXPECT_EQ(thread_file_names(), want);
  struct Step {
    int (*run)();
    std::vector<std::string> kept;
  } steps[] = {
      {build_checking_dic, {"checking.bin"}},
      {build_mapspell, {"mapspell.map", "mapspell.zip"}},
      {[] { return build_correction_dic(0); }, {"correction_dic.bin"}},
      {build_compound_matcher, {"compound.cm"}},
      {build_simple_freq_cl, {"simple_freq.cl"}},
      {build_compound_freq_cl, {"compound_freq.cl"}},
      {build_variations_cl, {"variations.cl"}},
  };
  for (const auto& s : steps) {
    ASSERT_EQ(s.run(), 0) << s.kept[0];
    want.insert(s.kept.begin(), s.kept.end());
    EXPECT_EQ(thread_file_names(), want) << s.kept[0];
  }
  // The correction dictionary holds the candidates the checking dictionary
  // knows; "mouse" is not among them.
  put("words", "cat\nmouse\n");
  result keys = run(_generalize, {"_generalize", "-apply_mapping", "mapspell.map"}, "words", "keys");
  ASSERT_EQ(keys.rc, 0) << keys.err;
  std::string probe;
  size_t k = 0;
  for (const char* w : {"cat", "mouse"}) {
    size_t end = keys.out.find('\n', k);
    std::string key = keys.out.substr(k, end - k);
    k = end + 1;
    ASSERT_EQ(key.size(), strlen(w)) << key;
    for (size_t i = 0; i < key.size(); i++) probe += std::string(i ? "/" : "") + w[i] + ":" + key[i];
    probe += "\n";
  }
  put("probe", probe);
  result r = run(_isin, {"_isin", "-trans", "correction_dic.bin"}, "probe", "answers");
  EXPECT_EQ(r.out, "5\nOUT\n");
}

TEST_F(Build, FailingStepsStillRemoveTheirFiles) {
  // No checking dictionary: the first tool of step 3 fails, and nothing
  // the step made is left.
  empty_lists();
  EXPECT_EQ(build_correction_dic(0), P_CAUGHT);
  EXPECT_EQ(build_compound_freq_cl(), 0);
  p_remove("compound_freq.lst");
  EXPECT_EQ(build_compound_freq_cl(), -301);
  p_remove("map.corrected");
  EXPECT_EQ(build_mapspell(), -301);
  std::set<std::string> want;
  for (const auto& row : speller_list_table) want.insert(row.name);
  want.erase("compound_freq.lst");
  want.erase("map.corrected");
  want.insert("compound_freq.cl");
  EXPECT_EQ(thread_file_names(), want);
}

TEST_F(Build, EmptyListsMakeLoadableClassifiers) {
  // The engine's usual case: no compounds, frequencies or variations.
  empty_lists();
  EXPECT_EQ(build_compound_matcher(), 0);
  EXPECT_EQ(build_simple_freq_cl(), 0);
  EXPECT_EQ(build_compound_freq_cl(), 0);
  EXPECT_EQ(build_variations_cl(), 0);
  put("probe", "new york\n");
  result r = run(_cl_matcher, {"_cl_matcher", "-tkz_with_compounds", "compound.cm"}, "probe", "tokens");
  EXPECT_EQ(r.rc, 0) << r.err;
}

TEST_F(Build, NoPhasesEndStepFour) {
  EXPECT_EQ(build_speller_s(0, 5, 0), -202);
  EXPECT_TRUE(thread_file_names().empty());
}

}  // namespace
