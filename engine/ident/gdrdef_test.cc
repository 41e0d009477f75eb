// Gender definition type: what loading the documents of testdata/gender
// gives (values, tokens, layouts, the broken variants with their codes and
// messages), the reading of single documents, the file form the writer
// gives, the conversion to the per-token layout, copy and compare.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gender_fixture.h"
#include "vqi_mrl.h"
#include "vqi_xml.h"
#include "vqx.h"

namespace {

using gtest_gender::GenderKb;

// The first embedded document of that file type in doc, or none.
const vq_xml* sub(const vq_xml* doc, const char* type) {
  // Looks at the direct includes only. A null document runs no turn of the loop and gives null, so
  // calls can be nested without a check between them.
  for (int32_t i = 0; doc && i < doc->include_count; i++)
    if (doc->includes[i].doc && strcmp(doc->includes[i].doc->file_type, type) == 0)
      return doc->includes[i].doc;
  return nullptr;
}

// Token document t (in include order) of a written definition element.
const vq_xml* token_doc(const vq_xml* element, int t) {
  // The countdown sits behind the name test, so includes of other names do not use it up. With t =
  // 1 the first Token lowers t to 0 and the second one is returned.
  for (int32_t i = 0; element && i < element->include_count; i++)
    if (strcmp(element->includes[i].name, "Token") == 0 && t-- == 0) return element->includes[i].doc;
  return nullptr;
}

// A document read from text (plain XML).
vq_xml* parse_doc(vq_session* h, vqtest::TempDir& dir, const std::string& xml) {
  std::string path = dir.write("probe.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmxml>\n" +
                                                xml + "\n</tmxml>\n");
  vq_xml* doc = nullptr;
  // Not an ASSERT, since the function returns a value; callers check the result for null before
  // use. They also own the document and free it with vqx_xml_free.
  EXPECT_EQ(0, vqi_xml_read(h, path.c_str(), 0, &doc)) << vqtest::error_texts(h);
  return doc;
}

TEST(GenderType, AlgorithmNames) {
  // The name must stand at the start, alone or followed by a tail such as " -- Velquor". Another
  // word in front, another case or a null pointer is refused.
  EXPECT_TRUE(vqi_gender_defn_algorithm_check("Vazevovizi"));
  EXPECT_TRUE(vqi_gender_defn_algorithm_check("Vazevovizi -- Velquor"));
  EXPECT_FALSE(vqi_gender_defn_algorithm_check("Velquor Vazevovizi"));
  EXPECT_FALSE(vqi_gender_defn_algorithm_check("vazevovizi"));
  EXPECT_FALSE(vqi_gender_defn_algorithm_check(nullptr));
}

TEST_F(GenderKb, LoadingGivesLevelsValuesAndMessages) {
  struct {
    const char* name;
    int32_t level;
    const char* message;
  } cases[] = {
      {"Name", 9, nullptr},
      {"Old", 0, nullptr},
      {"Chopped", 9, nullptr},
      {"No Records", 9, "The gender values of the gender analysis definition \"No Records\" are missing or hold no records."},
      {"No Columns", 9, "The column \"Category\" is missing from the element \"Parse Substring\" of the gender analysis definition \"No Columns\"."},
      {"Bad Regexlib", 9, "A match regex library of the gender analysis definition \"Bad Regexlib\", token \"Given Name\", could not be loaded."},
      {"Bad Parse", 9, "The parse definition \"Broken\" that the definition \"Bad Parse\" (Gender Analysis) tokenizes with cannot be used: it is not valid, or its data type is not the definition's."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vq_defn* d = record(h_, c.name);
    // A broken definition is still in the table after loading: it keeps its record, is marked not
    // valid and carries the load note, so its level can be checked like that of a good one.
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(c.level, d->format_level);
    if (c.message) {
      EXPECT_EQ(0u, d->valid);
      EXPECT_NE(0u, d->valid_flag_info & VQ_DEFN_INFO_LOAD_NOTE);
      // Searched in the texts gathered during loading, since that is when the definitions were
      // read and the messages raised.
      EXPECT_NE(std::string::npos, load_errors_.find(c.message)) << load_errors_;
    }
  }
  // Values cut to 4 bytes; descriptions kept.
  const vq_gender_defn_part* six = vqi_gender_defn_part_of(record(h_, "Six"));
  // Asserted because the lines below index both values.
  ASSERT_EQ(2u, six->value_count);
  EXPECT_STREQ("FEMA", six->values[0].value);
  EXPECT_STREQ("Long", six->values[0].desc);
  EXPECT_EQ(1u, six->values[1].dflt_flag);
  // Name: per-token vocabulary, categories and match library.
  const vq_gender_token_part* given = token_part(h_, "Name", 0);
  ASSERT_EQ(1u, given->vocab_count);
  ASSERT_EQ(2u, given->category_count);
  EXPECT_STREQ("FEMALE", given->categories[1].abbrev);
  // Category and value are separate texts: words of category FEMALE count towards the gender value
  // F.
  EXPECT_STREQ("F", given->categories[1].value);
  EXPECT_EQ(1u, given->regexlib_count);
  // VQ_DEFN_NONE marks "no chop table"; the first token of Chopped below is the opposite case.
  EXPECT_EQ(VQ_DEFN_NONE, given->chopper);
  // Old: every token takes the definition's vocabulary and library.
  vq_defn* old = record(h_, "Old");
  EXPECT_EQ(1u, old->vocabulary_count);
  EXPECT_EQ(1u, old->normalization_regexlib_count);
  for (uint32_t t = 0; t < old->tokens.count; t++) {
    // The tokens stay at level 0 although they now hold lists: what they took from the definition
    // does not make them per-token layouts. The writer test relies on this difference.
    EXPECT_EQ(0u, old->tokens.items[t].format_level);
    EXPECT_EQ(1u, token_part(h_, "Old", t)->vocab_count);
    EXPECT_EQ(1u, old->tokens.items[t].regexlib_count);
  }
  // Chopped: only the token with its own chop table is at level 9; the
  // empty "Vocabularies 9.5" raises its token and still takes the
  // definition's vocabulary.
  vq_defn* chopped = record(h_, "Chopped");
  EXPECT_EQ(9u, chopped->tokens.items[0].format_level);
  EXPECT_NE(VQ_DEFN_NONE, token_part(h_, "Chopped", 0)->chopper);
  EXPECT_EQ(0u, chopped->tokens.items[1].format_level);
  EXPECT_EQ(0u, token_part(h_, "Chopped", 1)->regexlib_count);  // no "Match Regexlibs"
  EXPECT_EQ(9u, chopped->tokens.items[2].format_level);
  EXPECT_EQ(1u, token_part(h_, "Chopped", 2)->vocab_count);
}

// Reads the definition part straight from a small document into a fresh record, without the loader
// around it, so the return code and the valid flag can be seen for one fault at a time.
TEST_F(GenderKb, PartReadOfSingleDocuments) {
  struct {
    const char* values;
    int rc;
    uint32_t count;
    const char* message;
  } cases[] = {
      {"<include name=\"Gender Values\"><file type=\"Gender Values\" version=\"7.0\"><data length=\"1\">"
       "<layout width=\"2\"><column type=\"string\">Description</column><column type=\"int\">Default</column></layout>"
       "<record><field column=\"Description\">d</field><field column=\"Default\">1</field></record></data></file></include>",
       105, 0, "The column \"Value\" is missing from the element \"Gender Values\""},
      {"", 105, 0, "are missing or hold no records"},
      {"<include name=\"Gender Values\"><file type=\"Gender Values\" version=\"7.0\"><data length=\"1\">"
       "<layout width=\"3\"><column type=\"string\">Description</column><column type=\"string\">Value</column>"
       "<column type=\"int\">Default</column></layout>"
       "<record><field column=\"Description\">d</field><field column=\"Value\">MALE</field>"
       "<field column=\"Default\">1</field></record></data></file></include>",
       0, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    vq_xml* doc = parse_doc(h_, dir_, std::string("<file type=\"Vazevovizi\" version=\"7.0\">") +
                                          c.values + "<data length=\"0\"></data></file>");
    ASSERT_NE(nullptr, doc);
    vq_defn d;
    ASSERT_EQ(0, vqi_defn_record_init(h_, VQ_DEFN_GENDER, &d));
    strcpy(d.name, "Probe");
    // Set by hand so that a failed read can be seen to clear it; the good document must leave it
    // at 1.
    d.valid = 1;
    // A missing column and missing records give the same code, 105; only the message tells them
    // apart.
    EXPECT_EQ(c.rc, vqi_gender_defn_part_read(h_, doc, &d));
    EXPECT_EQ(c.rc ? 0u : 1u, d.valid);
    // The part exists even after a failed read and then holds no values.
    EXPECT_EQ(c.count, vqi_gender_defn_part_of(&d)->value_count);
    if (c.message) {
      EXPECT_NE(std::string::npos, vqtest::error_texts(h_).find(c.message));
    }
    // The record is freed under the write lock, as in the other tests here. The document is
    // independent of it and is freed after the release.
    ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
    EXPECT_EQ(0, vqi_defn_record_free(h_, &d, 0));
    ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
    vqx_xml_free(h_, doc);
  }
}

// Reads single tokens against the loaded definition Old. Old is at the old layout and has one
// vocabulary, which explains the vocabulary count of 1 expected for each row, failing rows
// included.
TEST_F(GenderKb, TokenReadOfSingleDocuments) {
  const std::string cats =
      "<data length=\"1\"><layout width=\"2\"><column type=\"string\">Category</column>"
      "<column type=\"string\">Gender</column></layout><record><field column=\"Category\">" +
      std::string(90, 'm') + "</field><field column=\"Gender\">FEMALE</field></record></data>";
  const std::string no_records =
      "<data length=\"0\"><layout width=\"2\"><column type=\"string\">Category</column>"
      "<column type=\"string\">Gender</column></layout></data>";
  // The unknown library comes first and a known one second, so the row shows whether reading goes
  // on after the failure.
  const std::string unregistered =
      "<include name=\"Match Regexlibs\"><file type=\"Match Regexlibs\" version=\"7.0\"><data length=\"2\">"
      "<layout width=\"2\"><column type=\"string\">Regexlib</column><column type=\"string\">Gender</column>"
      "</layout><record><field column=\"Regexlib\">gdr_nosuch</field><field column=\"Gender\">F</field></record>"
      "<record><field column=\"Regexlib\">gdr_a</field><field column=\"Gender\">F</field></record>"
      "</data></file></include>";
  // Has the Regexlib column but no Gender column, and no records: the column check must fail even
  // with nothing to read.
  const std::string bad_match =
      "<include name=\"Match Regexlibs\"><file type=\"Match Regexlibs\" version=\"7.0\"><data length=\"0\">"
      "<layout width=\"1\"><column type=\"string\">Regexlib</column></layout></data></file></include>";
  struct {
    // Text of the Stop Flag property. It is read as a leading decimal number: blanks and a plus
    // sign are skipped, trailing text is ignored, no digits give 0 and a number that is too large
    // stops at 2147483647.
    const char* stop;
    std::string body;
    int rc;
    uint32_t stop_flag;
    uint32_t categories;
    // The default lets the rows without match libraries leave the field out.
    uint32_t match = 0;  // match regex libraries kept, the first without library
  } cases[] = {
      {"1", cats, 0, 1, 1},
      {"0", cats, 0, 0, 1},
      {"", no_records, 0, 0, 0},
      {"Yes", no_records, 0, 0, 0},
      {"  +7 and more", no_records, 0, 7, 0},
      {"99999999999999999999", no_records, 0, 2147483647u, 0},
      {"1", "<data length=\"0\"></data>", -300, 1, 0},      // no columns, nothing else
      {"0", bad_match + no_records, -300, 0, 0},           // "Gender" missing in the match list
      {"0", unregistered + no_records, -400, 0, 0, 2},     // read on after the failure
  };
  vq_defn* d = record(h_, "Old");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop + std::string(" / ") + c.body.substr(0, 40));
    vq_xml* doc = parse_doc(h_, dir_, std::string("<file type=\"Parse Substring\" version=\"7.0\">"
                                                  "<property name=\"Name\">Given Name</property>"
                                                  "<property name=\"Stop Flag\">") +
                                          c.stop + "</property>" + c.body + "</file>");
    ASSERT_NE(nullptr, doc);
    vq_defn_token token;
    memset(&token, 0, sizeof token);
    ASSERT_EQ(0, vqi_defn_token_init(h_, VQ_DEFN_GENDER, &token));
    strcpy(token.name, "Given Name");
    // d is the shared loaded record, and a failing read clears its valid flag. The value is saved
    // and put back so that each row starts from the same state.
    uint32_t valid = d->valid;
    // Held from the read of the token until it is freed and the flag of the shared record is
    // restored.
    ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
    EXPECT_EQ(c.rc, vqi_gender_defn_token_read(h_, d, doc, &token));
    const vq_gender_token_part* p = vqi_gender_token_part_of(&token);
    // Checked for failing rows too: the stop flag is read before the lists, so the row without
    // columns still gives 1.
    EXPECT_EQ(c.stop_flag, p->stop_flag);
    // Asserted since the first category is read below when the row expects one.
    ASSERT_EQ(c.categories, p->category_count);
    if (c.categories) {
      // Cut to 80 bytes, kept as written; the value cut to 4.
      EXPECT_EQ(std::string(80, 'm'), p->categories[0].abbrev);
      EXPECT_STREQ("FEMA", p->categories[0].value);
    }
    // A negative code from a token makes the whole definition not valid, not just the token.
    if (c.rc < 0) {
      EXPECT_EQ(0u, d->valid);
    }
    ASSERT_EQ(c.match, p->regexlib_count);
    if (c.match) {
      // The library that could not be loaded keeps its entry, with its gender value but without an
      // index, and the second one follows in its own place. The call still returns -400.
      EXPECT_EQ(VQ_DEFN_NONE, p->regexlibs[0].regexlib);
      EXPECT_STREQ("F", p->regexlibs[0].value);
      EXPECT_NE(VQ_DEFN_NONE, p->regexlibs[1].regexlib);
    }
    // The token took the definition's vocabulary (no "Vocabularies 9.5").
    EXPECT_EQ(1u, p->vocab_count);
    // Frees what the read put into the token; the token itself lives on the stack.
    EXPECT_EQ(0, vqi_defn_token_free(h_, &token, 0));
    d->valid = valid;
    ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
    vqx_xml_free(h_, doc);
  }
  // Looked up once after the loop; it comes from the row with the incomplete match list. The
  // message names Old and Given Name because the read was given that definition and that token.
  EXPECT_NE(std::string::npos,
            vqtest::error_texts(h_).find("The column \"Gender\" is missing from the element \"Match "
                                         "Regexlibs\" of the gender analysis definition \"Old\", "
                                         "token \"Given Name\"."))
      << vqtest::error_texts(h_);
}

// The definition element an edit handle writes for a definition.
vq_xml* written(vq_session* e, uint32_t index) {
  vq_xml* doc = nullptr;
  // A fresh container document for the definition element. The caller frees the container only, as
  // elements found with sub() are part of it.
  EXPECT_EQ(0, vqi_xml_create(e, "Locale Settings", "7.0", &doc));
  EXPECT_EQ(0, vq_gender_defn_write(e, doc, index)) << vqtest::error_texts(e);
  for (int32_t i = 0; doc && i < doc->include_count; i++)
    if (doc->includes[i].doc && strcmp(doc->includes[i].doc->file_type, "Vazevovizi") == 0)
      return doc;
  return doc;
}

TEST_F(GenderKb, WriterKeepsTheLayoutOfEachToken) {
  vqtest::Session e;
  edit_open(e);
  // An ASSERT that fails inside edit_open leaves only that helper, so the test has to stop itself
  // before using a session that is not ready.
  if (HasFatalFailure()) return;
  // Old layout: nothing per token, the definition's lists stay.
  vq_xml* doc = written(e, index_of(e, "Old"));
  const vq_xml* element = sub(doc, "Vazevovizi");
  ASSERT_NE(nullptr, element);
  // In the old layout the vocabulary is a property of the definition element, not a list inside
  // its tokens.
  EXPECT_STREQ("gdr_given", vqi_xml_getprop(e, element, "Vocabulary"));
  EXPECT_NE(nullptr, sub(element, "Gender Values"));
  for (int t = 0; t < 3; t++) {
    const vq_xml* tok = token_doc(element, t);
    ASSERT_NE(nullptr, tok);
    EXPECT_STREQ("Parse Substring", tok->file_type);
    // The tokens hold a vocabulary in memory, taken from the definition while loading. Writing it
    // here would turn the old layout into the per-token one, so the writer must leave it out.
    EXPECT_EQ(nullptr, sub(tok, "Vocabularies 9.5"));
    EXPECT_EQ(nullptr, sub(tok, "Regexlibs"));
    EXPECT_STREQ("", vqi_xml_getprop(e, tok, "Chop Table"));
    EXPECT_NE(nullptr, sub(tok, "Match Regexlibs"));  // always, records or not
    EXPECT_STREQ("0", vqi_xml_getprop(e, tok, "Stop Flag"));
  }
  vqx_xml_free(e, doc);
  // Per-token layout: the token's own vocabularies, with their columns.
  doc = written(e, index_of(e, "Chopped"));
  // The earlier element went away with the first document, so it is looked up again in the new
  // one.
  element = sub(doc, "Vazevovizi");
  const vq_xml* first = token_doc(element, 0);
  EXPECT_STREQ("tabled", vqi_xml_getprop(e, first, "Chop Table"));
  const vq_xml* vocabs = sub(first, "Vocabularies 9.5");
  ASSERT_NE(nullptr, vocabs);
  // Asserted before the last of the five columns, index 4, is read.
  ASSERT_EQ(5, vocabs->width);
  EXPECT_STREQ("Fuzzy Vocab Category List", vocabs->columns[4].name);
  // Token 1 of Chopped is at level 0, so it writes no list although its neighbour does: the layout
  // is decided token by token.
  EXPECT_EQ(nullptr, sub(token_doc(element, 1), "Vocabularies 9.5"));
  vqx_xml_free(e, doc);
}

// Raises a definition from the old layout to level 9, then checks the record, the written form and
// the genders found, since the change of layout must not change any result tested here.
TEST_F(GenderKb, LayoutRaiseMovesTheListsIntoTheTokens) {
  vqtest::Session e;
  edit_open(e);
  if (HasFatalFailure()) return;
  uint32_t index = index_of(e, "Old");
  ASSERT_EQ(0, vqi_gender_defn_layout_raise(e, index, 9)) << vqtest::error_texts(e);
  vq_defn* old = record(e, "Old");
  EXPECT_EQ(9, old->format_level);
  // Moved, not copied: the definition's own lists are empty and its chop table is unset
  // afterwards, so there is one place left for the tokens' lists.
  EXPECT_EQ(0u, old->vocabulary_count);
  EXPECT_EQ(0u, old->normalization_regexlib_count);
  EXPECT_EQ(VQ_DEFN_NONE, old->chopper_index);
  for (uint32_t t = 0; t < old->tokens.count; t++) EXPECT_EQ(9u, old->tokens.items[t].format_level);
  vq_xml* doc = written(e, index);
  const vq_xml* element = sub(doc, "Vazevovizi");
  // The property is now empty, while the token below carries the lists that the old layout kept
  // out of it.
  EXPECT_STREQ("", vqi_xml_getprop(e, element, "Vocabulary"));
  const vq_xml* tok = token_doc(element, 0);
  EXPECT_NE(nullptr, sub(tok, "Vocabularies 9.5"));
  EXPECT_NE(nullptr, sub(tok, "Regexlibs"));
  vqx_xml_free(e, doc);
  // The same genders as before.
  vq_token_value in = {0, "J.o.h.n"};
  char gender[8];
  // Two ways in: here one ready value for token 0, below a whole text that must be split into
  // tokens first. Both depend on the lists that were just moved.
  EXPECT_EQ(0, vq_gender_determine_parsed(e, "Old", &in, 1, gender)) << vqtest::error_texts(e);
  EXPECT_STREQ("M", gender);
  EXPECT_EQ(0, vq_gender_determine(e, "Old", "Mary Smith", gender));
  EXPECT_STREQ("F", gender);
}

TEST_F(GenderKb, CopyAndCompare) {
  // Held for the whole test, because it changes values of the loaded record d as well as the copy
  // and frees the copy at the end.
  ASSERT_EQ(0, vqi_mrl_write_lock_acquire(h_, h_.get()->mrl));
  vq_defn* d = record(h_, "Name");
  vq_defn other;
  ASSERT_EQ(0, vqi_defn_record_init(h_, VQ_DEFN_GENDER, &other));
  ASSERT_EQ(0, vqi_defn_record_copy(h_, &other, d, 0));
  EXPECT_EQ(9, other.format_level);
  // Receives the result of the comparisons: 0 for the same, above 0 for a difference. The return
  // value only says whether the call worked.
  uint32_t level = 0;
  EXPECT_EQ(0, vqi_gender_defn_part_compare(h_, h_, d, &other, nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  // The same values in another order.
  vq_gender_defn_part* q = vqi_gender_defn_part_of(&other);
  // Exchanges the first and third value of the copy; the comparison must match values wherever
  // they stand.
  std::swap(q->values[0], q->values[2]);
  EXPECT_EQ(0, vqi_gender_defn_part_compare(h_, h_, d, &other, nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  // [A, A] against [A, A] is the same, [A, A] against [A, B] is not.
  vq_gender_defn_part* p = vqi_gender_defn_part_of(d);
  // Keeps B, the second value, before it is overwritten in the loaded record.
  vq_gender_value saved = p->values[1];
  p->values[1] = p->values[0];
  q->values[0] = p->values[0];
  q->values[1] = p->values[0];
  q->values[2] = p->values[2];
  EXPECT_EQ(0, vqi_gender_defn_part_compare(h_, h_, d, &other, nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  // Now d holds A, A, C and the copy A, B, C. Each value of d is still found somewhere in the
  // copy, so a plain one-way lookup would call them equal; a value matched once must not be
  // matched again.
  q->values[1] = saved;
  EXPECT_EQ(0, vqi_gender_defn_part_compare(h_, h_, d, &other, nullptr, 0, &level));
  EXPECT_EQ(1u, level);
  // Puts the loaded record back as it was before the tokens are compared.
  p->values[1] = saved;
  // Tokens: other abbreviations and fuzzy parameters are not compared; a
  // stop flag is.
  vq_gender_token_part* ta = vqi_gender_token_part_of(&d->tokens.items[0]);
  vq_gender_token_part* tb = vqi_gender_token_part_of(&other.tokens.items[0]);
  strcpy(tb->categories[0].abbrev, "HE");
  tb->fuzzy_params[0].enabled = 1;
  // The last comparison left 1 here, so it is reset to keep that result from being taken for the
  // next one.
  level = 0;
  EXPECT_EQ(0, vqi_gender_defn_token_compare(h_, h_, &d->tokens.items[0], &other.tokens.items[0],
                                             nullptr, 0, &level));
  EXPECT_EQ(0u, level);
  // Gives the copy the opposite flag. The difference reported below also shows that the copy has
  // token parts of its own, as a shared part would compare equal to itself.
  tb->stop_flag = !ta->stop_flag;
  EXPECT_EQ(0, vqi_gender_defn_token_compare(h_, h_, &d->tokens.items[0], &other.tokens.items[0],
                                             nullptr, 0, &level));
  EXPECT_EQ(1u, level);
  // Starts at 9 so that the 0 expected below must have been written by the call.
  uint32_t found = 9;
  EXPECT_EQ(0, vqi_gender_defn_token_refs_check(h_, h_, &d->tokens.items[0], nullptr, 0, &found));
  EXPECT_EQ(0u, found);
  // Freed while the write lock is still held.
  EXPECT_EQ(0, vqi_defn_record_free(h_, &other, 0));
  ASSERT_EQ(0, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
}

}  // namespace
