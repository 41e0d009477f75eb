// The table automaton: the exact class form, lookups against the source,
// states without transitions, transition counts, the slots that report,
// loading by type, version and damaged files.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "at_tab_l13.h"
#include "fsa_compact_fixture.h"
#include "stream_bytes.h"

namespace {

// Checks the table automaton against hand-built bytes, against its linked-list source and against
// damaged input. Most tests build an AT_L13, convert it and then work through the direct functions
// or the object slots. Once a table is wrapped, releasing the object also disposes of the table,
// whereas the source automaton is freed separately.
class AtTabL13 : public Runtime {};

TEST_F(AtTabL13, ClassFormOfOneTransition) {
  AT_L13* a = init_atl13(10);
  add_state_atl13(a);
  add_state_atl13(a);
  add_trans_atl13(a, 0, 'a', 1);
  a->states[1]->type = 5;
  AT_TAB_L13* t = atl13_to_at_tab_l13(a);
  std::string props = written([&](vstream* vs) { write_props_fso(vs, t->props); });
  // In order: type 147, version 2, props, 2 states, 1 transition, counts 1 and 0, starts 0 and 1,
  // types 0 and 5, table length 1 and the entry 0x61000001.
  std::string expected = Bytes().u(147).u(2).raw(props).u(2).u(1).u(1).u(0).u(0).u(1).u(0).u(5).u(1)
                             .u(('a' << 24) | 1).str();
  EXPECT_EQ(written([&](vstream* vs) { write_at_tab_l13(vs, t); }), expected);
  EXPECT_EQ(isin_at_tab_l13("a", t), 5u);
  // The empty word ends in state 0, whose type is 0.
  EXPECT_EQ(isin_at_tab_l13("", t), FSO_NONE);
  EXPECT_EQ(isin_at_tab_l13("ab", t), FSO_NONE);  // through a state without transitions
  FSOBJECT* f = at_tab_l13_to_fso(t);
  void* it = f->getTransX(f);
  EXPECT_EQ(f->firstTransX(f, it, 1), nullptr);
  f->freeTransX(f, it);
  f->release(f, 0);
  free_atl13(a);
}

TEST_F(AtTabL13, LookupsAndWalksAgreeWithTheSource) {
  std::vector<std::string> words = dictionary_slice(20000);
  ASSERT_GT(words.size(), 10000u) << "the wamerican list is missing";
  std::map<std::string, uint32_t> typed;
  // Types run from 2 to 8, never 0, so each listed word has to be accepted with its own type.
  for (size_t i = 0; i < words.size(); i++) typed[words[i]] = 2 + i % 7;
  AT_L13* a = byte_dictionary(typed);
  minimize_atl13(a, 1, nullptr, nullptr);
  AT_TAB_L13* t = atl13_to_at_tab_l13(a);
  for (size_t i = 0; i < words.size(); i += 3) {
    ASSERT_EQ(isin_at_tab_l13(words[i].c_str(), t), typed[words[i]]) << words[i];
    // The added '#' must leave the automaton or end in a state of type 0.
    ASSERT_EQ(isin_at_tab_l13((words[i] + "#").c_str(), t), FSO_NONE);
  }
  FSOBJECT* f = at_tab_l13_to_fso(t);
  EXPECT_EQ(count_transitions_fso(f), f->nb_transitions);
  FSOBJECT* src = atl13_to_fso(a);
  // Conversion keeps state numbers and transition order, so the texts can be compared state by
  // state.
  for (uint32_t s = 0; s < a->nb_states; s += 97) ASSERT_EQ(transition_text(f, s), transition_text(src, s)) << s;
  void* it = f->getTransX(f);
  ASSERT_NE(f->firstLabelTransX(f, it, 0, 'A', 0), nullptr);
  EXPECT_EQ(f->labelX(f, it, 0), (uint32_t)'A');
  // The iterator stands on the only 'A' of state 0, so the search for another must end in null.
  EXPECT_EQ(f->nextLabelTransX(f, it, 'A', 0), nullptr);
  f->freeTransX(f, it);
  // written by the tool, loaded by type
  std::string bytes = Bytes().u(106).u(147).str() + written([&](vstream* vs) { write_at_tab_l13(vs, t); });
  // Two numbers precede the table's stored form, the second repeating its type as write_slot does.
  Runtime::put_file_for_tests("tab.bin", bytes);
  FSOBJECT* g = load_fsobject("tab.bin");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->type_id, T_AT_TAB_L13);
  EXPECT_EQ(g->nb_states, a->nb_states);
  EXPECT_EQ(isin_at_tab_l13(words[5].c_str(), (AT_TAB_L13*)g->storage), typed[words[5]]);
  g->release(g, 0);
  src->release(src, 0);
  f->release(f, 0);
}

TEST_F(AtTabL13, ChangingSlotsAndTheOldProtocolReport) {
  AT_L13* a = byte_dictionary({{"ab", 5}});
  FSOBJECT* f = at_tab_l13_to_fso(atl13_to_at_tab_l13(a));
  uint32_t labels[1] = {'x'};
  void* it = f->getTransX(f);
  // Puts the iterator on a real transition before it is handed to the changing slots below.
  f->firstTransX(f, it, 0);
  struct Case {
    const char* text;
    std::function<void()> call;
  } cases[] = {
      {"Not implemented\n", [&] { f->setStateType(f, 0, 1); }},
      {"Not implemented\n", [&] { f->setNbStates(f, 1); }},
      {"Not implemented\n", [&] { f->reset(f); }},
      {"Not implemented\n", [&] { f->setAlph(f, 0, nullptr); }},
      {"Not implemented\n", [&] { f->chgLabel(f, 1, 'x', 0); }},
      {"Not implemented\n", [&] { f->chgTarget(f, 1, 0); }},
      {"Not implemented\n", [&] { f->chgTargetX(f, it, 0); }},
      {"Not implemented\n", [&] { f->delFirstTrans(f, 0); }},
      {"Not implemented\n", [&] { f->delNextTransX(f, 0, it, it); }},
      {"Use firstTransX() instead\n", [&] { f->firstTrans(f, 0); }},
      {"Use firstTransX() instead\n", [&] { f->nextTrans(f, 1); }},
      {"Use firstTransX() instead\n", [&] { f->firstLabelTrans(f, 0, 'a'); }},
      {"Use firstTransX() instead\n", [&] { f->nextLabelTrans(f, 'a', 0, 1); }},
      {"Use firstTransX() instead\n", [&] { f->label(f, 1, 0); }},
      {"Use firstTransX() instead\n", [&] { f->target(f, 1); }},
      {"Use firstTransX() instead\n", [&] { f->addState(f); }},
      {"Use firstTransX() instead\n", [&] { f->adjustToSize(f, 10); }},
      {"Use firstTransX() instead\n", [&] { f->addTrans(f, 0, labels, 0); }},
      {"Use firstTransX() instead\n", [&] { f->labels(f, labels, 1); }},
      {"Use firstTransX() instead\n", [&] { char b[1000]; f->labelToStr(b, f, 1, 0); }},
      {"Obsolete function\n", [&] { f->obsolete1(); }},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the count of 1 shows that the slot reported exactly once.
    ReportCapture reports;
    c.call();
    ASSERT_EQ(reports.count(), 1u) << c.text;
    EXPECT_EQ(reports.last(), c.text);
  }
  EXPECT_EQ(transition_text(f, 0), "97>1 ");  // nothing changed
  // The start state plus one state for each byte of "ab".
  EXPECT_EQ(f->nb_states, 3u);
  f->freeTransX(f, it);
  f->release(f, 0);
  free_atl13(a);
}

TEST_F(AtTabL13, VersionTypeAndDamagedFiles) {
  AT_L13* a = byte_dictionary({{"ab", 5}, {"b", 3}, {"ba", 2}});
  AT_TAB_L13* t = atl13_to_at_tab_l13(a);
  std::string good = written([&](vstream* vs) { write_at_tab_l13(vs, t); });
  free_at_tab_l13(t, 0);
  free_atl13(a);
  auto read = [](const std::string& bytes) {
    return read_back<AT_TAB_L13*>(bytes, [](vstream* vs) { return read_at_tab_l13(vs); });
  };
  {
    ReportCapture reports;
    // The version is refused before anything further is read, so these two numbers are enough.
    EXPECT_EQ(read(Bytes().u(147).u(1).str()), nullptr);
    EXPECT_EQ(reports.last(), "Unknown version (1)\n");
    // A wrong type throws instead of returning null, hence the protected call.
    EXPECT_EQ(protect([&] { read(Bytes().u(24).u(2).str()); }), P_CAUGHT);
    EXPECT_EQ(reports.last(), "Incorrect object type (24)\n");
  }
  // Cuts begin after type and version. The table is stored last, so any shorter file lacks part of
  // the data; steps of 2 also cut inside a number.
  for (size_t cut = 8; cut < good.size(); cut += 2) {
    ReportCapture reports;
    EXPECT_EQ(read(good.substr(0, cut)), nullptr) << cut;
  }
  // The fixed seed makes the same 400 damaged files on each run.
  std::mt19937 rng(147);
  for (int k = 0; k < 400; k++) {
    std::string bad = good;
    // Bytes 0 to 7 are spared, so type and version still match and the damage reaches the props,
    // counts and tables.
    bad[8 + rng() % (bad.size() - 8)] = (char)(rng() & 0xFF);
    ReportCapture reports;
    AT_TAB_L13* b = read(bad);
    // Refusal is a valid outcome. A changed type or label may still load, and then the lookups and
    // walks below must stay inside the tables.
    if (b == nullptr) continue;
    for (const char* w : {"ab", "b", "ba", "bab", ""}) isin_at_tab_l13(w, b);
    FSOBJECT* f = at_tab_l13_to_fso(b);
    for (uint32_t s = 0; s < f->nb_states; s++) transition_text(f, s);
    f->release(f, 0);
  }
}

}  // namespace
