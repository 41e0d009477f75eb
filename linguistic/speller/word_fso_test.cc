// The word automaton through the generic slots.
#include "word_fso.h"

#include <gtest/gtest.h>

#include "runtime_fixture.h"

namespace {

class WordAutomaton : public Runtime {};

TEST_F(WordAutomaton, Cat) {
  word_storage* w = init_word_storage();
  set_word_storage(w, "cat");
  FSOBJECT* f = word_to_fso(w);
  EXPECT_EQ(f->type_id, 298374839u);
  EXPECT_EQ(f->nb_states, 4u);
  EXPECT_EQ(f->nb_transitions, 3u);
  void* it = f->getTransX(f);
  const char* word = "cat";
  // s serves as state number and as byte index, since state s reads byte s. One handle is reused
  // for the three states, and no state has a second transition.
  for (uint32_t s = 0; s < 3; s++) {
    EXPECT_EQ(f->stateType(f, s), 0u);
    ASSERT_NE(f->firstTransX(f, it, s), nullptr);
    EXPECT_EQ(f->labelX(f, it, 0), (uint32_t)word[s]);
    EXPECT_EQ(f->targetX(f, it), s + 1);
    EXPECT_EQ(f->nextTransX(f, it), nullptr);
  }
  EXPECT_NE(f->stateType(f, 3), 0u);
  EXPECT_EQ(f->firstTransX(f, it, 3), nullptr);
  // From state 1 the lookup must fail on 'x' and then succeed on 'a' with the same handle, leading
  // to state 2.
  EXPECT_EQ(f->firstLabelTransX(f, it, 1, 'x', 0), nullptr);
  ASSERT_NE(f->firstLabelTransX(f, it, 1, 'a', 0), nullptr);
  EXPECT_EQ(f->targetX(f, it), 2u);
  f->freeTransX(f, it);
  // An empty word still has one state, which is initial and final at once.
  FSOBJECT* e = f->newEmpty(f);
  EXPECT_EQ(e->nb_states, 1u);
  EXPECT_NE(e->stateType(e, 0), 0u);
  e->release(e, 0);
  f->release(f, 0);
}

}  // namespace
