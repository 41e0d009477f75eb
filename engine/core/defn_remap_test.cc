// Parse remapping: editing the items and assignments through the match
// family's exports, applying Concatenate items to parsed input (limits
// included) and Parse items (a parse that cannot run ends it), and the
// embedded "Parse Definition Remapping" document through save and load.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "defn_fixture.h"
#include "vqi_error.h"
#include "vqi_locale.h"
#include "vqi_lock.h"
#include "vqi_xml.h"

using namespace vqtest;

namespace {

// Exercises parse remapping in three ways, all starting from the definition that the fixture finds
// at index m_. Most tests build items and assignments through the exported calls, addressing each
// by its position in the order added. They then read the values back, run the remapping over in_
// into out_, or save and reload through a second session. The last test skips the exports and
// feeds XML directly to the reader. Failure cases check the outputs as well as the return code,
// because a failed call must not leave earlier values behind.
constexpr uint32_t kMatch = VQ_DEFN_MATCH;

// ENUSA's match definition "Name Match" (parse definition EN's "Name":
// GIVEN NAME 0, MIDDLE NAME 1, FAMILY NAME 2) on an edit handle.
class Remap : public EditKb {
 protected:
  // A fatal assertion here keeps the test body from running, so the tests can use m_ without
  // checking it. Every input token gets its own position as key and an empty text; a test then
  // fills in only the tokens it needs. out_ is not initialised, so it may be read only after
  // apply().
  void SetUp() override {
    EditKb::SetUp();
    e_ = editor(s_, kENUSA);
    m_ = find(e_, kMatch, "Name Match");
    ASSERT_NE(kNone, m_);
    for (uint32_t i = 0; i < VQ_PARSED_TOKEN_COUNT; i++) {
      in_[i].key = i;
      in_[i].text[0] = '\0';
    }
  }
  // Looks the definition up again on each call, so edits made through the exports between two
  // calls take effect. Returns the library's code unchanged, and the results land in out_ and
  // *count.
  int apply(uint32_t* count) {
    return vqi_defn_parse_remapping_apply(e_, defn(e_, kMatch, m_), in_, out_, count);
  }
  Session s_;
  vq_session* e_ = nullptr;
  uint32_t m_ = kNone;
  vq_parsed_token in_[VQ_PARSED_TOKEN_COUNT];
  vq_parsed_token out_[VQ_PARSED_TOKEN_COUNT];
};

}  // namespace

TEST_F(Remap, ItemsAndAssignmentsThroughTheExports) {
  // The 9s are values no call here should produce, so an output that was never written shows up as
  // a failure.
  uint32_t used = 9, count = 9;
  EXPECT_EQ(0, vq_match_defn_parse_remapping_used_get(e_, m_, &used));
  EXPECT_EQ(0u, used);
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_add(e_, m_, VQ_DEFN_REMAP_CONCATENATE,
                                                      "FAMILY NAME", ""));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_add(e_, m_, VQ_DEFN_REMAP_PARSE, "GIVEN NAME",
                                                      "Name"))
      << errors(e_);
  // An unknown subsidiary definition leaves the list as it was.
  EXPECT_EQ(VQ_E_NO_NAME, vq_match_defn_parse_remapping_item_add(e_, m_, VQ_DEFN_REMAP_PARSE,
                                                                 "GIVEN NAME", "Nothing"));
  EXPECT_EQ(0, vq_match_defn_parse_remapping_item_count_get(e_, m_, &count));
  EXPECT_EQ(2u, count);
  // Items alone make the remapping count as used; no source definition has been set yet.
  EXPECT_EQ(0, vq_match_defn_parse_remapping_used_get(e_, m_, &used));
  EXPECT_EQ(1u, used);
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_add(e_, m_, 0, "GIVEN NAME", " "));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_add(e_, m_, 0, "FAMILY NAME", ", "));
  // Items 0 and 1 exist, so 2 is the first index out of range.
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_parse_remapping_item_assignment_add(e_, m_, 2, "A", "B"));
  EXPECT_EQ(0, vq_match_defn_parse_remapping_item_assignment_count_get(e_, m_, 0, &count));
  EXPECT_EQ(2u, count);
  char first[VQ_SHORT_TEXT_SIZE], second[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_match_defn_parse_remapping_item_assignment_get(e_, m_, 0, 1, first, second));
  EXPECT_STREQ("FAMILY NAME", first);
  EXPECT_STREQ(", ", second);
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_parse_remapping_item_assignment_get(e_, m_, 0, 2, first,
                                                                        second));
  // The failed read clears the buffer, which still held "FAMILY NAME" from the call before.
  EXPECT_STREQ("", first);
  uint32_t type = 9, assignments = 9;
  char token[VQ_SHORT_TEXT_SIZE], sub[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_match_defn_parse_remapping_item_get(e_, m_, 1, &type, token, sub, &assignments));
  EXPECT_EQ((uint32_t)VQ_DEFN_REMAP_PARSE, type);
  EXPECT_STREQ("GIVEN NAME", token);
  EXPECT_STREQ("Name", sub);
  // Assignments belong to one item: the two added to item 0 do not show up under item 1.
  EXPECT_EQ(0u, assignments);
  EXPECT_EQ(VQ_E_ARG, vq_match_defn_parse_remapping_item_get(e_, m_, 2, &type, token, sub,
                                                             &assignments));
  // The type is reset as well, from the PARSE that the previous call stored.
  EXPECT_EQ((uint32_t)VQ_DEFN_REMAP_NONE, type);

  // The source parse definition.
  char name[VQ_SHORT_TEXT_SIZE];
  EXPECT_EQ(0, vq_match_defn_parse_remapping_src_defn_get(e_, m_, name));
  EXPECT_STREQ("", name);
  EXPECT_EQ(VQ_E_NO_NAME, vq_match_defn_parse_remapping_src_defn_set(e_, m_, "Nothing"));
  EXPECT_EQ(0, vq_match_defn_parse_remapping_src_defn_set(e_, m_, "Name"));
  EXPECT_EQ(0, vq_match_defn_parse_remapping_src_defn_get(e_, m_, name));
  EXPECT_STREQ("Name", name);
  uint32_t prereqs[4] = {0, 0, 0, 0};
  EXPECT_EQ(0, vqi_defn_parse_remapping_prereq_count(e_, defn(e_, kMatch, m_), &count));
  // One prerequisite is the source and the other is the Parse item's subsidiary definition. Both
  // name "Name", so index 256 is listed twice: duplicates are not merged. The Concatenate item,
  // with its empty definition name, adds none.
  EXPECT_EQ(2u, count);
  EXPECT_EQ(0, vqi_defn_parse_remapping_prereqs_get(e_, defn(e_, kMatch, m_), prereqs));
  EXPECT_EQ(256u, prereqs[0]);
  EXPECT_EQ(256u, prereqs[1]);

  // Emptying an item's assignments leaves the item itself in place; the items go only with the
  // next delete.
  EXPECT_EQ(0, vq_match_defn_parse_remapping_item_assignment_delete_all(e_, m_, 0));
  EXPECT_EQ(0, vq_match_defn_parse_remapping_item_assignment_count_get(e_, m_, 0, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, vq_match_defn_parse_remapping_item_delete_all(e_, m_));
  EXPECT_EQ(0, vq_match_defn_parse_remapping_item_count_get(e_, m_, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, vq_match_defn_parse_remapping_src_defn_get(e_, m_, name));
  EXPECT_STREQ("Name", name);  // the source stays
  // The write depth is back at zero after all these edits, including the ones that failed.
  EXPECT_EQ(0u, e_->write_depth);
  // Run-time handles only read.
  Session r;
  vq_session* h = reader(r, kENUSA);
  EXPECT_EQ(VQ_E_RUNTIME_HANDLE, vq_match_defn_parse_remapping_item_delete_all(h, 0));
}

TEST_F(Remap, ConcatenateJoinsWithLaterSeparatorsAndItsLimit) {
  uint32_t count = 9;
  // Items without a source: nothing comes out.
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_add(e_, m_, VQ_DEFN_REMAP_CONCATENATE,
                                                      "FAMILY NAME", ""));
  strcpy(in_[0].text, "Anna");
  strcpy(in_[2].text, "Smith");
  ASSERT_EQ(0, apply(&count));
  EXPECT_EQ(0u, count);
  // A key of kNone marks the end of the output, here in the very first entry.
  EXPECT_EQ(kNone, out_[0].key);

  ASSERT_EQ(0, vq_match_defn_parse_remapping_src_defn_set(e_, m_, "Name"));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_add(e_, m_, 0, "GIVEN NAME", "X"));
  // The lower-case name still finds "FAMILY NAME", so token names match regardless of case.
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_add(e_, m_, 0, "family name", "Y"));
  ASSERT_EQ(0, apply(&count)) << errors(e_);
  // The output has one entry for each of the source definition's three tokens, followed by the end
  // mark in entry 3.
  EXPECT_EQ(3u, count);
  EXPECT_EQ(0u, out_[0].key);
  EXPECT_EQ(2u, out_[2].key);
  EXPECT_EQ(kNone, out_[3].key);
  // A separator goes in front of its own value, and the first value joined gets none. "Anna" + "Y"
  // + "Smith" therefore gives this text, and the "X" is never used.
  EXPECT_STREQ("AnnaYSmith", out_[2].text);
  // Input does not pass through by itself: "Anna" was given for token 0, but no item targets that
  // token.
  EXPECT_STREQ("", out_[0].text);

  // A value that would bring the text to 1024 bytes is left out; a later,
  // shorter one still goes in.
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_add(e_, m_, 0, "MIDDLE NAME", "Z"));
  memset(in_[2].text, 'f', 1014);
  in_[2].text[1014] = '\0';  // 4 + 1 + 1014 = 1019: fits
  strcpy(in_[1].text, "Lee");  // 1019 + 3 + 1 = 1023: fits
  ASSERT_EQ(0, apply(&count));
  EXPECT_EQ(1023u, strlen(out_[2].text));
  memset(in_[2].text, 'f', 1016);
  in_[2].text[1016] = '\0';  // 4 + 1 + 1016 = 1021; then + 3 + 1 = 1025: left out
  ASSERT_EQ(0, apply(&count));
  // The separator is dropped together with its value; a lone "Z" would have made the length 1022.
  EXPECT_EQ(1021u, strlen(out_[2].text));
  EXPECT_EQ(std::string::npos, std::string(out_[2].text).find("Lee"));

  // An unknown token name ends the application.
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_add(e_, m_, 0, "NOPE", "-"));
  EXPECT_EQ(VQ_E_ARG, apply(&count));
}

// The input texts are all still empty here, and the parse is attempted regardless. The error code
// comes back through apply(), and the count is reset to 0 instead of keeping its 9.
TEST_F(Remap, AFailingParseEndsTheApplication) {
  ASSERT_EQ(0, vq_match_defn_parse_remapping_src_defn_set(e_, m_, "Name"));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_add(e_, m_, VQ_DEFN_REMAP_PARSE, "GIVEN NAME",
                                                      "Name"));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_add(e_, m_, 0, "GIVEN NAME",
                                                                 "GIVEN NAME"));
  // The subsidiary definition's grammar has no rule for its sought
  // category (none is named), so the parse cannot run.
  uint32_t count = 9;
  EXPECT_EQ(-706, apply(&count));  // the parse cannot be set up
  EXPECT_EQ(0u, count);
}

TEST_F(Remap, SaveAndLoadBackTheRemapping) {
  ASSERT_EQ(0, vq_match_defn_parse_remapping_src_defn_set(e_, m_, "Name"));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_add(e_, m_, VQ_DEFN_REMAP_CONCATENATE,
                                                      "FAMILY NAME", ""));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_add(e_, m_, 0, "GIVEN NAME", " "));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_add(e_, m_, 0, "FAMILY NAME", ", "));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_add(e_, m_, VQ_DEFN_REMAP_PARSE, "GIVEN NAME",
                                                      "Name"));
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_add(e_, m_, 1, "GIVEN NAME",
                                                                 "MIDDLE NAME"));
  // An assignment without an expected token is not written.
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_assignment_add(e_, m_, 1, "FAMILY NAME", ""));
  // An item with no action is still an item: it must survive the round trip as the third one.
  ASSERT_EQ(0, vq_match_defn_parse_remapping_item_add(e_, m_, VQ_DEFN_REMAP_NONE, "X", ""));
  vq_lock* lock = nullptr;
  ASSERT_EQ(0, vq_match_defn_save(e_, m_, &lock)) << errors(e_);
  vq_lock_free(e_, lock);

  Session s2;
  // A fresh session loads the definition from disk, so the checks below see what was written and
  // not the state held by e_.
  vq_session* f = editor(s2, kENUSA);
  uint32_t m = find(f, kMatch, "Name Match");
  const vq_defn* d = defn(f, kMatch, m);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(1u, d->valid);
  const vq_defn_parse_remap& r = d->parse_remapping;
  // The source comes back as an index, the same 256 that the prerequisites reported in the first
  // test.
  EXPECT_EQ(256u, r.source_index);
  ASSERT_EQ(3u, r.item_count);
  EXPECT_EQ((uint32_t)VQ_DEFN_REMAP_CONCATENATE, r.items[0].action);
  EXPECT_STREQ("FAMILY NAME", r.items[0].token_name);
  ASSERT_EQ(2u, r.items[0].assignment_count);
  EXPECT_STREQ("FAMILY NAME", r.items[0].assignments[1].first);
  EXPECT_STREQ(", ", r.items[0].assignments[1].second);
  EXPECT_EQ((uint32_t)VQ_DEFN_REMAP_PARSE, r.items[1].action);
  EXPECT_EQ(256u, r.items[1].subsidiary_index);
  // Two assignments were added to this item, but the one with the empty second name did not reach
  // the file.
  ASSERT_EQ(1u, r.items[1].assignment_count);
  EXPECT_STREQ("MIDDLE NAME", r.items[1].assignments[0].second);
  EXPECT_EQ((uint32_t)VQ_DEFN_REMAP_NONE, r.items[2].action);
}

TEST_F(Remap, ReadingUnknownActionsAndMissingDefinitions) {
  // Wraps the body in the envelope the reader expects and parses it. The caller owns the returned
  // document and must free it. EXPECT is used because a gtest ASSERT cannot return from a function
  // that has a result.
  auto element = [&](const std::string& body) {
    std::string text = "<tmxml><file type=\"Revidivirer\" version=\"7.0\">"
                       "<include name=\"Parse Definition Remapping\">"
                       "<file type=\"Parse Definition Remapping\" version=\"9.5\">" +
                       body + "</file></include></file></tmxml>";
    vq_xml* doc = nullptr;
    EXPECT_EQ(0, vqi_xml_read_buffer(e_, "element", text.data(), text.size(), 0, &doc));
    return doc;
  };
  vq_defn* d = defn(e_, kMatch, m_);
  vq_xml* doc = element(
      "<property name=\"Other Parse Definition\"></property>"
      "<include name=\"Parse Definition Remap Item\"><file type=\"Parse Definition Remap Item\" "
      "version=\"9.5\"><property name=\"Action Type\">parse</property></file></include>");
  ASSERT_EQ(0, vqi_defn_parse_remapping_read(e_, d, doc));
  // An empty source name means no source and is not an error, unlike the unknown name further
  // down.
  EXPECT_EQ(kNone, d->parse_remapping.source_index);
  ASSERT_EQ(1u, d->parse_remapping.item_count);
  // The action text "parse" is not recognised, yet the read succeeds and the item is kept with no
  // action.
  EXPECT_EQ((uint32_t)VQ_DEFN_REMAP_NONE, d->parse_remapping.items[0].action);
  vqx_xml_free(e_, doc);
  doc = element("<property name=\"Other Parse Definition\">Nothing</property>");
  EXPECT_EQ(VQ_E_NO_NAME, vqi_defn_parse_remapping_read(e_, d, doc));
  EXPECT_NE(std::string::npos, last_error(e_).text.find("Nothing")) << last_error(e_).text;
  // The same definition held one item from the first read; the failed read does not leave it
  // there.
  EXPECT_EQ(0u, d->parse_remapping.item_count);
  vqx_xml_free(e_, doc);
}
