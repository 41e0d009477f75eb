// Tests of the chop engine and the character table: the built-in choppers
// and the default table (words, separators, suppressed pieces, starts),
// the public chop with its count argument and the 1024-byte limits, the
// chop info, the classes and operations of the table pass, implicit
// separation, table editing sessions, and the table and class exports.
#include <gtest/gtest.h>

#include <string>

#include "chop_fixture.h"
#include "tamsel.h"
#include "vqi_chop.h"

namespace {

using choptest::ChopKb;

TEST_F(ChopKb, BuiltinChoppersCutByTheDefaultTable) {
  struct Case {
    const char* text;
    const char* pieces;
  } cases[] = {
      {"", ""},
      {"a  b", "W:a@0 S:  @1 W:b@3"},
      {" lead", "S: @0 W:lead@1"},
      {"a\tb\nc\r\x0c" "d", "W:a@0 S:\t@1 W:b@2 S:\n@3 W:c@4 S:\r\x0c@5 W:d@7"},
      {"a\x0b" "b", "W:a\x0b" "b@0"},                       // line tabulation is a letter
      {"abc123", "W:abc123@0"},                               // no implicit separation
      {"x\xc2\xa0y", "W:x@0 S:\xc2\xa0@1 W:y@3"},             // U+00A0 is a space
      {"caf\xc3\xa9 au", "W:caf\xc3\xa9@0 S: @5 W:au@6"},     // U+00E9 is a letter
      {"a\xe3\x80\x80" "b", "W:a@0 S:\xe3\x80\x80@1 W:b@4"},  // U+3000
      {"trail ", "W:trail@0 S: @5"},
      {"bad\xff" "byte", "W:bad\xff" "byte@0"},               // invalid UTF-8 reads as a letter
  };
  for (int32_t index : {-1, -2, -3})
    for (const auto& c : cases) EXPECT_EQ(c.pieces, chop(index, c.text)) << index << " " << c.text;
  EXPECT_EQ("rc -802", chop(-4, "a b"));
  EXPECT_EQ("rc -802", chop(-100, "a b"));
}

TEST_F(ChopKb, PublicChopCountAndLimits) {
  EXPECT_EQ("a|b", words(-1, "a  b"));
  EXPECT_EQ("one|two", words(-3, " one two  "));
  EXPECT_EQ("rc -802", words(-4, "a b"));
  EXPECT_EQ("rc -802", words(-1, "a b", 0));
  // Fewer buffers than words: the first words, and the count says how many.
  EXPECT_EQ("a|b", words(-1, "a b c d", 2));
  char buffer[VQ_SHORT_TEXT_SIZE];
  char* out[1] = {buffer};
  int32_t n = 1;
  EXPECT_EQ(0, vq_chop_string(h_, -1, "x y z", out, &n));
  EXPECT_EQ(1, n);
  EXPECT_STREQ("x", buffer);
  n = 0;
  EXPECT_EQ(-802, vq_chop_string(h_, -1, "x", out, &n));
  EXPECT_EQ(-802, vq_chop_string(h_, -1, nullptr, out, &n));

  // The internal chop takes 1024 bytes and refuses 1025; the public chop
  // cuts a longer text to its 1024-byte import.
  std::string exact(1023, 'a');
  exact += "b";
  EXPECT_EQ("W:" + exact + "@0", chop(-1, exact));
  EXPECT_EQ("rc -601", chop(-1, exact + "c"));
  std::string longer = std::string(1020, 'a') + " bcdefgh";
  EXPECT_EQ(std::string(1020, 'a') + "|bcd", words(-1, longer));
}

TEST_F(ChopKb, ChopInfoTellsWhereWordsStart) {
  vq_chop_info* info = nullptr;
  ASSERT_EQ(0, vq_chop_info_init(h_, &info));
  EXPECT_EQ(-802, vq_chop_info_init(h_, nullptr));
  int32_t type = -1, data = -1;
  EXPECT_EQ(-800, vq_chop_info_source_type_get(h_, info, 0, &type));

  char b0[VQ_SHORT_TEXT_SIZE], b1[VQ_SHORT_TEXT_SIZE], b2[VQ_SHORT_TEXT_SIZE];
  char* out[3] = {b0, b1, b2};
  int32_t n = 3;
  ASSERT_EQ(0, vq_chop_string_with_info(h_, -1, "ab\tcd ef", out, &n, info));
  ASSERT_EQ(3, n);
  EXPECT_EQ(0, vq_chop_info_source_type_get(h_, info, 1, &type));
  EXPECT_EQ(0, vq_chop_info_source_data_get(h_, info, 1, &data));
  EXPECT_EQ(1, type);
  EXPECT_EQ('\t', data);
  EXPECT_EQ(0, vq_chop_info_source_data_get(h_, info, 2, &data));
  EXPECT_EQ(' ', data);
  EXPECT_EQ(-800, vq_chop_info_source_type_get(h_, info, 3, &type));
  EXPECT_EQ(-800, vq_chop_info_source_type_get(h_, info, -1, &type));

  // Implicit separation records the code point split at; a second chop
  // leaves only its own words in the info.
  int32_t index = create();
  ASSERT_EQ(0, vq_chopper_table_impsep_flag_set(h_, index, 1));
  n = 3;
  ASSERT_EQ(0, vq_chop_string_with_info(h_, index, "abc123", out, &n, info));
  ASSERT_EQ(2, n);
  EXPECT_EQ(0, vq_chop_info_source_type_get(h_, info, 1, &type));
  EXPECT_EQ(0, vq_chop_info_source_data_get(h_, info, 1, &data));
  EXPECT_EQ(3, type);
  EXPECT_EQ('1', data);
  EXPECT_EQ(-800, vq_chop_info_source_type_get(h_, info, 2, &type));

  // A chop that finds no words leaves none in the info: neither a chopper
  // with both passes off nor a chopper that cannot be had keeps the words
  // of the chop before.
  ASSERT_EQ(0, vq_chopper_table_enabled_set(h_, index, 0));
  n = 3;
  ASSERT_EQ(0, vq_chop_string_with_info(h_, index, "abc123", out, &n, info));
  EXPECT_EQ(0, n);
  EXPECT_EQ(-800, vq_chop_info_source_type_get(h_, info, 0, &type));
  n = 3;
  ASSERT_EQ(0, vq_chop_string_with_info(h_, -1, "a b", out, &n, info));
  EXPECT_EQ(0, vq_chop_info_source_type_get(h_, info, 1, &type));
  EXPECT_EQ(-802, vq_chop_string_with_info(h_, -4, "a b", out, &n, info));
  EXPECT_EQ(-800, vq_chop_info_source_type_get(h_, info, 0, &type));
  EXPECT_EQ(0, vq_chop_info_free(h_, info));
}

TEST_F(ChopKb, ClassesAndOperationsOfTheTablePass) {
  int32_t index = create();
  ASSERT_EQ(0, vq_chopper_table_char_metadata_set_begin(h_, index));
  struct Set {
    int32_t cp;
    int32_t cls;
    int32_t op;
  } sets[] = {
      {'-', 0, 2},   // suppressed
      {'/', 6, 0},   // full separator, used: a word of its own
      {'#', 4, 0},   // lead separator, used: starts a word
      {'.', 5, 0},   // trail separator, used: ends a word
      {'_', 0, 3},   // REPLACE chops as USE
  };
  for (const auto& s : sets)
    ASSERT_EQ(0, vq_chopper_table_char_metadata_set(h_, index, s.cp, "test", s.cls, s.op));
  ASSERT_EQ(0, vq_chopper_table_char_metadata_set_end(h_, index));
  struct Case {
    const char* text;
    const char* pieces;
  } cases[] = {
      {"ab-cd", "W:ab@0 X:-@2 W:cd@3"},
      {"ab--cd ef", "W:ab@0 X:--@2 W:cd@4 S: @6 W:ef@7"},
      {" -x", "S: @0 X:-@1 W:x@2"},
      {"a/b", "W:a@0 W:/@1 W:b@2"},
      {"a#1x", "W:a@0 W:#1x@1"},
      {"a.b", "W:a.@0 W:b@2"},
      {"a_b", "W:a_b@0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.pieces, chop(index, c.text)) << c.text;
  vq_chop_result r;
  ASSERT_EQ(0, vqi_chopper_chop(h_, nullptr, index, "ab-cd ef", &r));
  EXPECT_STREQ("abcd ef", r.text);  // suppressed pieces are not in the text
  EXPECT_EQ(2u, vqi_chop_pieces_get(&r.words, 0)->char_count);
  vqi_chop_result_free(&r);
  EXPECT_EQ("ab|cd", words(index, "ab-cd"));
}

TEST_F(ChopKb, ImplicitSeparationAndSwitches) {
  int32_t index = create();
  EXPECT_EQ("W:abc123@0", chop(index, "abc123"));
  EXPECT_EQ(0, vq_chopper_table_impsep_flag_set(h_, index, 2));
  int32_t flag = -1;
  EXPECT_EQ(0, vq_chopper_table_impsep_flag_get(h_, index, &flag));
  EXPECT_EQ(1, flag);
  EXPECT_EQ("W:abc@0 W:123@3", chop(index, "abc123"));
  EXPECT_EQ("W:12@0 W:ab@2 W:3@4", chop(index, "12ab3"));
  EXPECT_EQ("abc|123", words(index, "abc123"));
  // Both passes off: an empty result for any text, even an overlong one.
  EXPECT_EQ(0, vq_chopper_table_enabled_set(h_, index, 0));
  EXPECT_EQ("", chop(index, "abc 123"));
  EXPECT_EQ("", chop(index, std::string(2000, 'a')));
  EXPECT_EQ(0, vq_chopper_table_enabled_get(h_, index, &flag));
  EXPECT_EQ(0, flag);
  // Built-ins cannot be edited.
  EXPECT_EQ(-800, vq_chopper_table_enabled_set(h_, -1, 0));
  EXPECT_EQ(-800, vq_chopper_table_enabled_set(h_, 99, 0));
}

TEST_F(ChopKb, TableEditingSessions) {
  int32_t index = create();
  int32_t count = 0, cls = -1, op = -1, cp = -1;
  EXPECT_EQ(0, vq_chopper_table_char_count_get(h_, index, &count));
  EXPECT_EQ(128, count);
  EXPECT_EQ(-501, vq_chopper_table_char_metadata_set(h_, index, 0xE9, "E ACUTE", 3, 0));
  EXPECT_EQ(-501, vq_chopper_table_char_metadata_set_end(h_, index));
  // Outside a session the set refuses before it looks at the description.
  vq_options_set(h_, vq_options_get(h_) | VQ_OPT_STRICT_ENCODING);
  EXPECT_EQ(-501, vq_chopper_table_char_metadata_set(h_, index, 0xE9, "bad\xff", 3, 0));
  vq_options_set(h_, vq_options_get(h_) & ~VQ_OPT_STRICT_ENCODING);

  ASSERT_EQ(0, vq_chopper_table_char_metadata_set_begin(h_, index));
  ASSERT_EQ(0, vq_chopper_table_char_metadata_set_begin(h_, index));  // again is allowed
  vq_options_set(h_, vq_options_get(h_) | VQ_OPT_STRICT_ENCODING);
  EXPECT_EQ(-10000, vq_chopper_table_char_metadata_set(h_, index, 0xE9, "bad\xff", 3, 0));
  vq_options_set(h_, vq_options_get(h_) & ~VQ_OPT_STRICT_ENCODING);
  EXPECT_EQ(0, vq_chopper_table_char_metadata_set(h_, index, 0xE9, "E ACUTE", 3, 0));
  EXPECT_EQ(0, vq_chopper_table_char_metadata_set(h_, index, 0x4E00, "CJK ONE", 6, 0));
  EXPECT_EQ(0, vq_chopper_table_char_metadata_set(h_, index, 0xA0, "NBSP", 6, 1));  // default
  EXPECT_EQ(-802, vq_chopper_table_char_metadata_set(h_, index, -1, "x", 0, 0));
  // While editing, lookups, counts and reads by position refuse; so does a chop.
  EXPECT_EQ(-500, vq_chopper_table_char_count_get(h_, index, &count));
  EXPECT_EQ(-500, vq_chopper_table_char_metadata_get_by_index(h_, index, 0, &cp, &cls, &op));
  EXPECT_EQ(-500, vq_chopper_table_char_metadata_get_by_codepoint(h_, index, 65, &cls, &op));
  EXPECT_EQ("rc -500", chop(index, "a b"));
  EXPECT_EQ("rc -500", words(index, "a b"));
  ASSERT_EQ(0, vq_chopper_table_char_metadata_set_end(h_, index));

  EXPECT_EQ(0, vq_chopper_table_char_count_get(h_, index, &count));
  EXPECT_EQ(130, count);
  // Entries from 128 on descend: U+4E00 before U+00E9.
  EXPECT_EQ(0, vq_chopper_table_char_metadata_get_by_index(h_, index, 128, &cp, &cls, &op));
  EXPECT_EQ(0x4E00, cp);
  EXPECT_EQ(0, vq_chopper_table_char_metadata_get_by_index(h_, index, 129, &cp, &cls, &op));
  EXPECT_EQ(0xE9, cp);
  EXPECT_EQ(3, cls);
  EXPECT_EQ(-802, vq_chopper_table_char_metadata_get_by_index(h_, index, 130, &cp, &cls, &op));
  EXPECT_EQ("W:caf\xc3\xa9@0", chop(index, "caf\xc3\xa9"));  // no split with the matrix off
  // Back to the default in a second session: the entry goes.
  ASSERT_EQ(0, vq_chopper_table_char_metadata_set_begin(h_, index));
  EXPECT_EQ(0, vq_chopper_table_char_metadata_set(h_, index, 0xE9, "E ACUTE", 0, 0));
  // U+00A0 as a letter differs from its default and is stored.
  EXPECT_EQ(0, vq_chopper_table_char_metadata_set(h_, index, 0xA0, "NBSP", 0, 0));
  ASSERT_EQ(0, vq_chopper_table_char_metadata_set_end(h_, index));
  EXPECT_EQ(0, vq_chopper_table_char_count_get(h_, index, &count));
  EXPECT_EQ(130, count);
  EXPECT_EQ(0, vq_chopper_table_char_metadata_get_by_codepoint(h_, index, 0xA0, &cls, &op));
  EXPECT_EQ(0, cls);
  EXPECT_EQ(0, op);
  EXPECT_EQ("W:x\xc2\xa0y@0", chop(index, "x\xc2\xa0y"));
}

TEST_F(ChopKb, LookupOfANewTable) {
  struct Case {
    uint32_t cp;
    int rc;
    uint32_t cls, op;
  } cases[] = {
      {'A', 0, 0, 0},     {'7', 0, 3, 0},       {9, 0, 6, 1},        {11, 0, 0, 0},
      {0xA0, 0, 6, 1},    {0xE9, 0, 0, 0},      {0x2005, 0, 6, 1},   {0x10FFFF, 0, 0, 0},
      {0x110000, -802, 0, 0},
  };
  int32_t index = create();
  vq_chopper* c = chopper(index);
  for (const auto& k : cases) {
    for (const vq_chopper* which : {(const vq_chopper*)c, (const vq_chopper*)nullptr}) {
      uint32_t cls = 99, op = 99;
      EXPECT_EQ(k.rc, vqi_chopper_char_lookup(h_, which, k.cp, &cls, &op)) << k.cp;
      if (k.rc == 0) {
        EXPECT_EQ(k.cls, cls) << k.cp;
        EXPECT_EQ(k.op, op) << k.cp;
      }
    }
  }
  // A finish refuses a table whose ASCII entries are out of place.
  c->table.chars[5].value = 6;
  EXPECT_EQ(-706, vqi_chopper_table_finish(h_, c));
  c->table.chars[5].value = 5;
  EXPECT_EQ(0, vqi_chopper_table_finish(h_, c));
}

// The character-table records of a chopper file, read from a document made
// in memory: a value beyond U+10FFFF is kept as it is (no lookup reaches
// it), two records of one code point leave one entry, and a second
// spelling reads as its class.
TEST_F(ChopKb, TableRecordsOfAFile) {
  vq_xml* doc = nullptr;
  ASSERT_EQ(0, vqi_xml_create(h_, "Chopping Table", "7.0", &doc));
  ASSERT_EQ(0, vqi_xml_addprop(h_, doc, "Encoding", "UTF-8"));
  ASSERT_EQ(0, vqi_xml_addcol(h_, doc, "Char Description", VQ_XML_TYPE_STRING));
  ASSERT_EQ(0, vqi_xml_addcol(h_, doc, "Char Value", VQ_XML_TYPE_INT));
  ASSERT_EQ(0, vqi_xml_addcol(h_, doc, "Char Classification", VQ_XML_TYPE_STRING));
  ASSERT_EQ(0, vqi_xml_addcol(h_, doc, "Char Operation", VQ_XML_TYPE_STRING));
  struct Rec {
    const char* desc;
    int32_t value;
    const char* cls;
    const char* op;
  } recs[] = {
      {"E ACUTE", 0xE9, "NUMBER", "USE"},
      {"E ACUTE AGAIN", 0xE9, "LEAD_SEPARATOR", "USE"},
      {"BEYOND", 0x110000, "LETTER", "TRIM"},
      {"LATIN CAPITAL LETTER A", 'A', "LETTER", "TRIM"},
  };
  for (const auto& r : recs) {
    vq_xml_field fields[4];
    fields[0].type = VQ_XML_TYPE_STRING;
    fields[0].text = (char*)r.desc;
    fields[1].type = VQ_XML_TYPE_INT;
    fields[1].number = r.value;
    fields[2].type = VQ_XML_TYPE_STRING;
    fields[2].text = (char*)r.cls;
    fields[3].type = VQ_XML_TYPE_STRING;
    fields[3].text = (char*)r.op;
    ASSERT_EQ(0, vqi_xml_addrec(h_, doc, "", nullptr, fields));
  }
  vq_chopper c{};
  ASSERT_EQ(0, vqi_chopper_init(&c));
  strcpy(c.builtin_name, "records");
  EXPECT_EQ(0, vqi_chopper_table_read(h_, &c, doc)) << errors();
  ASSERT_EQ(130u, c.table.char_count);
  EXPECT_EQ(0x110000u, c.table.chars[128].value);
  EXPECT_EQ(0xE9u, c.table.chars[129].value);
  uint32_t cls = 99, op = 99;
  EXPECT_EQ(0, vqi_chopper_char_lookup(h_, &c, 0xE9, &cls, &op));
  EXPECT_TRUE(cls == 3 || cls == 4) << cls;
  EXPECT_EQ(0, vqi_chopper_char_lookup(h_, &c, 'A', &cls, &op));
  EXPECT_EQ(0u, cls);
  EXPECT_EQ(1u, op);
  EXPECT_EQ(-802, vqi_chopper_char_lookup(h_, &c, 0x110000, &cls, &op));
  vqi_chopper_clear(&c);
  vqx_xml_free(h_, doc);
}

// A vocabulary rule reaches for its vocabulary and category before it
// needs the current locale to upper-case the text.
TEST_F(ChopKb, VocabularyRuleFailsOnItsCategoryFirst) {
  install_file(vqtest::testdata("chop/placewords.xml"), root_ + "/vocab/placewords.mrl");
  std::string target = root_ + "/vocab/placewords.mrv";
  ASSERT_EQ(0, vq_vocab_file_convert(h_, 0, "placewords", target.c_str())) << errors();
  int32_t index = create("vocab");
  ASSERT_EQ(0, vq_chopper_rules_enabled_set(h_, index, 1));
  ASSERT_EQ(0, vq_chopper_table_enabled_set(h_, index, 0));
  int32_t r = -1;
  ASSERT_EQ(0, vq_chopper_vocab_rule_add(h_, index, "placewords", "", 0, "", "", 3, "", &r));
  EXPECT_EQ("rc -707", chop(index, "Saint John"));
  vq_chopper_rule* rule = vqi_chopper_rule_get_by_id(chopper(index), (uint32_t)r);
  ASSERT_NE(nullptr, rule);
  rule->vocab_category = 9999;  // a category the vocabulary does not have
  EXPECT_EQ("rc -800", chop(index, "Saint John"));
}

TEST_F(ChopKb, ClassAndOperationCalls) {
  int32_t count = 0, code = -5;
  char name[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_chopper_table_char_classif_count_get(h_, &count));
  EXPECT_EQ(5, count);
  int32_t want[] = {0, 3, 4, 5, 6};
  for (int32_t i = 0; i < 5; i++) {
    EXPECT_EQ(0, vq_chopper_table_char_classif_get_by_index(h_, i, &code));
    EXPECT_EQ(want[i], code);
  }
  EXPECT_EQ(-1, vq_chopper_table_char_classif_get_by_index(h_, 5, &code));
  EXPECT_EQ(8, code);
  EXPECT_EQ(0, vq_chopper_table_char_classif_name_get(h_, 6, name));
  EXPECT_STREQ("FULL SEPARATOR", name);
  EXPECT_EQ(0, vq_chopper_table_char_classif_name_get(h_, 7, name));
  EXPECT_STREQ("NULL", name);
  EXPECT_EQ(-802, vq_chopper_table_char_classif_name_get(h_, 8, name));
  EXPECT_EQ(0, vq_chopper_table_char_oper_count_get(h_, &count));
  EXPECT_EQ(3, count);
  EXPECT_EQ(0, vq_chopper_table_char_oper_get_by_index(h_, 2, &code));
  EXPECT_EQ(2, code);
  EXPECT_EQ(-1, vq_chopper_table_char_oper_get_by_index(h_, 3, &code));
  EXPECT_EQ(4, code);
  EXPECT_EQ(0, vq_chopper_table_char_oper_name_get(h_, 3, name));
  EXPECT_STREQ("REPLACE", name);
  EXPECT_EQ(-802, vq_chopper_table_char_oper_name_get(h_, -1, name));
  uint32_t id = 0;
  EXPECT_EQ(0, vqi_chop_class_get_by_name("LETTER", &id));
  EXPECT_EQ(0u, id);
  EXPECT_EQ(0, vqi_chop_class_get_by_name("TRAIL_SEPARATOR", &id));
  EXPECT_EQ(5u, id);
  EXPECT_EQ(-1, vqi_chop_class_get_by_name("letter", &id));
  EXPECT_EQ(8u, id);
  EXPECT_EQ(-1, vqi_chop_oper_get_by_name("Use", &id));
  EXPECT_EQ(4u, id);
}

TEST_F(ChopKb, CreateNeedsAnEditHandleAndNamesMayRepeat) {
  vqtest::Session rt;
  ASSERT_EQ(0, vq_init2(rt.out(), home_.c_str(), root_.c_str()));
  int32_t index = -7;
  EXPECT_EQ(-501, vq_chopper_create(rt, "x", &index));
  EXPECT_EQ(-7, index);
  int32_t a = create("same"), b = create("same");
  EXPECT_NE(a, b);
  int32_t count = 0;
  EXPECT_EQ(0, vq_chopper_zmei_count_get(h_, &count));
  EXPECT_EQ(2, count);
  EXPECT_EQ(-802, vq_chopper_zmei_compare(h_, h_, a, b, nullptr, 0, nullptr));
  int32_t ret = -1;
  EXPECT_EQ(0, vq_chopper_zmei_compare(h_, h_, a, b, nullptr, 0, &ret));
  EXPECT_EQ(0, ret);
  EXPECT_EQ(0, vq_chopper_table_impsep_flag_set(h_, b, 1));
  EXPECT_EQ(0, vq_chopper_zmei_compare(h_, h_, a, b, nullptr, 0, &ret));
  EXPECT_EQ(1, ret);
}

}  // namespace
