// The generic object over the byte automaton: printing, completeness,
// the old protocol's warnings, path insertion, loading and releases.
#include <gtest/gtest.h>

#include <string.h>

#include "fsa_fixture.h"
#include "fsobject.h"
#include "p_track.h"

namespace {

// Exercises the generic object as a wrapper around a byte automaton, from printing and self-checks
// through path insertion and file loading to reference counts. Most tests start from two_states,
// which accepts just the word a. Messages are compared through a ReportCapture, which has to exist
// before the call that reports.
class Fso : public Runtime {};

// State 0 leads on a to state 1, whose type is 5. The tests below rely on these counts: two
// states, one transition.
FSOBJECT* two_states() {
  AT_L13* a = init_atl13(10);
  add_state_atl13(a);
  add_state_atl13(a);
  add_trans_atl13(a, 0, 'a', 1);
  a->states[1]->type = 5;
  return atl13_to_fso(a);
}

TEST_F(Fso, DisplayPrintsCountsAndReachableStates) {
  FSOBJECT* f = two_states();
  vstream* vs = p_fopen("shown.txt", "w");
  display_fso(vs, f, 0);
  p_fclose(vs);
  // Each state line opens with the state number and its type, so [1,5] is the terminal state,
  // which has no transitions to list.
  EXPECT_EQ(file_text("shown.txt"),
            "FSOBJECT of dimension: 1\n\nNUMBER OF STATES  : 2.\nNUMBER OF TRANSITIONS : 1.\n"
            "DYNAMIC OBJECT: The object is created while being displayed.\n[0,0]:- a -> 1,\n[1,5]:\n");
  EXPECT_EQ(count_transitions_fso(f), 1u);
  f->release(f, 0);
}

TEST_F(Fso, CheckReportsEveryMissingMandatorySlotInOrder) {
  ReportCapture reports;
  FSOBJECT empty;
  // With every slot null, each mandatory one must be reported, and the array below fixes the order
  // as well as the names.
  memset(&empty, 0, sizeof empty);
  check_fso(&empty);
  const char* names[] = {"props", "getTransX", "freeTransX", "sizeTransX", "firstTransX",
                         "nextTransX", "getAlph", "spaceDim", "labelsX", "labelX"};
  ASSERT_EQ(reports.count(), 10u);
  for (int i = 0; i < 10; i++) EXPECT_EQ(reports.reports()[i].second, std::string("Incomplete FSO: fso->") + names[i] + "\n");
  reports.clear();
  FSOBJECT* f = two_states();
  check_fso(f);
  EXPECT_EQ(reports.count(), 0u);
  // Only the stored counter is changed. The check walks the transitions, finds 1 and reports the
  // difference.
  f->nb_transitions = 4;
  check_trans_count_fso(f);
  EXPECT_EQ(reports.last(), "<fso> has 1 transitions, but fso->nb_transitions == 4\n");
  f->release(f, 0);
}

TEST_F(Fso, OldProtocolWarnsOncePerCall) {
  ReportCapture reports;
  FSOBJECT* f = two_states();
  // Three rounds pass through the same two call places, yet only two reports are expected, one for
  // each place.
  for (int round = 0; round < 3; round++) {
    uint32_t h = FSO_firstTrans(f, 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(f->label(f, h, 0), (uint32_t)'a');
    EXPECT_EQ(f->target(f, h), 1u);
    // A handle of 0 ends the walk, which is why the first one must not be 0.
    EXPECT_EQ(FSO_nextTrans(f, h), 0u);
  }
  ASSERT_EQ(reports.count(), 2u);
  EXPECT_NE(reports.reports()[0].second.find("Using deprecated FSOBJECT function FSO_firstTrans at "), std::string::npos);
  EXPECT_NE(reports.reports()[1].second.find("Using deprecated FSOBJECT function FSO_nextTrans at "), std::string::npos);
  EXPECT_EQ(reports.reports()[0].first, 1u);
  f->release(f, 0);
}

TEST_F(Fso, AddPathCreatesStateZeroAndReusesExistingPaths) {
  FSOBJECT* f = atl13_to_fso(init_atl13(0));
  void* it = f->getTransX(f);
  uint32_t scratch[1];
  const uint32_t empty[] = {FSO_END};
  // Cleared first, so that the 1 expected below can only come from the insertion.
  FSO_FLAG(f->props(f), 6) = 0;
  add_path_fso(f, 0, empty, 0, it, scratch);
  EXPECT_EQ(f->nb_states, 1u);
  EXPECT_EQ(f->stateType(f, 0), 0u);
  EXPECT_EQ(FSO_FLAG(f->props(f), 6), 1);
  const uint32_t ab[] = {'a', 'b', FSO_END};
  add_path_fso(f, 0, ab, 0, it, scratch);
  EXPECT_EQ(f->nb_states, 3u);
  // A type of 9 is planted on the end state. Inserting the same word again must set it back to 5
  // while adding no state or transition.
  f->setStateType(f, 2, 9);
  add_path_fso(f, 0, ab, 0, it, scratch);
  EXPECT_EQ(f->nb_states, 3u);
  EXPECT_EQ(f->nb_transitions, 2u);
  EXPECT_EQ(f->stateType(f, 2), 5u);
  f->freeTransX(f, it);
  f->release(f, 0);
}

TEST_F(Fso, LoadAcceptsByteAutomataAndRefusesOtherFileTypes) {
  ReportCapture reports;
  FSOBJECT* f = two_states();
  vstream* vs = p_fopen("direct.bin", "w");
  write_atl13(vs, (AT_L13*)f->storage);
  p_fclose(vs);
  // The generic form puts the family and FSO_GENERIC in front of what the object's own write slot
  // produces.
  vs = p_fopen("generic.bin", "w");
  write_u32_fs(vs, FS_FAMILY);
  write_u32_fs(vs, FSO_GENERIC);
  f->write(f, vs);
  p_fclose(vs);
  // A tool's file: its head, then the class form with its own head.
  vs = p_fopen("headed.bin", "w");
  write_head_fs(vs, FS_FAMILY, T_AT_L13);
  write_atl13(vs, (AT_L13*)f->storage);
  p_fclose(vs);
  for (const char* name : {"direct.bin", "generic.bin", "headed.bin"}) {
    FSOBJECT* g = load_fsobject(name);
    ASSERT_NE(g, nullptr) << name;
    EXPECT_EQ(g->type_id, T_AT_L13);
    EXPECT_EQ(g->nb_states, 2u);
    // The loaded wrapper is the only holder of its storage, so one release is enough.
    EXPECT_EQ(((AT_L13*)g->storage)->ref_count, 1u);
    g->release(g, 0);
  }
  vs = p_fopen("other.bin", "w");
  // A well-formed head with a type that load_fsobject does not take, so the refusal concerns the
  // type and not the reading.
  write_head_fs(vs, FS_FAMILY, T_AT_LT44);
  p_fclose(vs);
  EXPECT_EQ(load_fsobject("other.bin"), nullptr);
  EXPECT_EQ(reports.last(), "other.bin: File does not have a compatible file type");
  EXPECT_EQ(load_fsobject("missing.bin"), nullptr);
  EXPECT_EQ(reports.last(), "missing.bin: Cannot open file");
  put_file("unknown.bin", std::string("\x11\x22\x33\x44", 4));
  vs = p_fopen("unknown.bin", "r");
  EXPECT_EQ(read_fso(vs), nullptr);
  EXPECT_NE(reports.last().find("Unknown object type"), std::string::npos);
  p_fclose(vs);
  f->release(f, 0);
}

TEST_F(Fso, ReleaseCountsDownOnlyForTheRightOwner) {
  // Taken before anything is allocated. The last line compares against it to show that the final
  // release frees wrapper and storage.
  uint32_t before = live_blocks();
  FSOBJECT* f = two_states();
  f->ref_count = 2;
  f->keep = 7;
  // The second argument must match keep: 3 changes nothing, while 7 takes the count from 2 to 1
  // and then frees the object.
  f->release(f, 3);
  EXPECT_EQ(f->ref_count, 2u);
  f->release(f, 7);
  EXPECT_EQ(f->ref_count, 1u);
  f->release(f, 7);
  EXPECT_EQ(live_blocks(), before);
}

TEST_F(Fso, FreeFsoLeavesTheStorageToItsOwner) {
  ReportCapture reports;
  AT_L13* a = init_atl13(10);
  a->ref_count = 1;  // the creator's own reference
  FSOBJECT* f = atl13_to_fso(a);
  // The wrapper adds its own reference to the creator's. free_fso gives back only that one and
  // nulls the caller's pointer, so a is still valid and is freed separately.
  EXPECT_EQ(a->ref_count, 2u);
  free_fso(&f);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(a->ref_count, 1u);
  free_atl13(a);
  FSOBJECT other;
  memset(&other, 0, sizeof other);
  // Only the type is filled in. The call must report it as unknown rather than free this object,
  // which lives on the stack.
  other.type_id = T_AT_LT12;
  FSOBJECT* p = &other;
  free_fso(&p);
  EXPECT_EQ(reports.last(), "Unknown underlying object type (20394)\n");
}

TEST_F(Fso, ResultObjectsOfAByteAlphabetAreByteAutomata) {
  alph_o* ascii = init_alph_o_from_type(ALP_ASCII);
  ascii->ref_count++;  // the test holds one reference
  FSOBJECT* f = new_mul_l4_fso(1, &ascii, 1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->type_id, T_AT_L13);
  // The alphabet is shared by pointer, not copied, and an empty object made like f holds the same
  // one.
  EXPECT_EQ(f->getAlph(f, 0), ascii);
  FSOBJECT* g = new_empty_fso_like(f);
  EXPECT_EQ(g->type_id, T_AT_L13);
  EXPECT_EQ(g->getAlph(g, 0), ascii);
  FSOBJECT* src = two_states();
  copy_fso(g, src);
  EXPECT_EQ(g->nb_states, 2u);
  EXPECT_EQ(g->nb_transitions, 1u);
  EXPECT_EQ(language((AT_L13*)g->storage), language((AT_L13*)src->storage));
  src->release(src, 0);
  g->release(g, 0);
  f->release(f, 0);
  // Gives back the test's own reference, after all objects using the alphabet are gone.
  ascii->ops.release(ascii, 0);
}

}  // namespace
