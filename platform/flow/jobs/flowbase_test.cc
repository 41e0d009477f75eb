/*
** Tests of the workflow base library stand-in: property sets (null values,
** names without regard to case, copy, merge and removal), resident cursors
** as workflow row cursors, and the enumeration texts read back.
*/
#include "flowbase.h"

#include <ctype.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

/* The values of a property as texts, "<null>" for a null value. */
std::vector<std::string> values_of(const FlowProperty* p) {
  std::vector<std::string> out;
  for (int i = 0; i < p->getValueCount(); i++) {
    VqbString v = p->getValue(i);
    // An empty text stays empty here and only a null becomes "<null>", so expected lists can tell
    // the two apart.
    out.push_back(v.isNull() ? "<null>" : v.str());
  }
  return out;
}

/* "name=v1,v2;..." for the whole set, in its order. */
std::string dump(FlowPropertySet* set) {
  std::string out;
  for (int i = 0; i < set->getCount(); i++) {
    FlowProperty* p = set->getPropertyAt(i);
    out += p->getName().str() + "=";
    std::vector<std::string> values = values_of(p);
    // The comma goes before each value but the first. A property without values and one holding a
    // single empty text both print as "name=;", so a test that must tell them apart has to look at
    // the value itself.
    for (size_t j = 0; j < values.size(); j++) out += (j ? "," : "") + values[j];
    out += ";";
  }
  return out;
}

// A set is freed by its own release(), not by delete. unique_ptr skips the deleter for a null
// pointer, so a failed createPropertySet reaches the test's assertion without a call on null.
struct SetDeleter {
  void operator()(FlowPropertySet* s) const { s->release(); }
};
using SetPtr = std::unique_ptr<FlowPropertySet, SetDeleter>;

TEST(FlowBase, PropertyValuesMayBeNullAndSurviveACopy) {
  SetPtr set(createPropertySet());
  ASSERT_TRUE(set);
  FlowProperty* a = set->getProperty("a");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->setValue("x", 0));
  EXPECT_TRUE(a->setValue("z", 2)); /* position 1 grows as null */
  EXPECT_EQ(values_of(a), (std::vector<std::string>{"x", "<null>", "z"}));
  EXPECT_TRUE(a->getValue(3).isNull());
  EXPECT_TRUE(a->getValue(-1).isNull());
  EXPECT_FALSE(a->setValue("n", -1));
  /* a position far past the end is refused, not grown into */
  for (int far : {3 + FLOW_PROPERTY_MAX_GAP + 1, 1 << 24, 2147483647}) EXPECT_FALSE(a->setValue("far", far)) << far;
  // The refused calls must leave the list as it was, with no nulls added on the way to failing.
  EXPECT_EQ(a->getValueCount(), 3);
  // The largest position accepted with three values: 3 + 1024 = 1027. Positions 3 to 1026 fill
  // with 1024 nulls and the value lands behind them, which makes 1028 values.
  EXPECT_TRUE(a->setValue("gap", 3 + FLOW_PROPERTY_MAX_GAP));
  EXPECT_EQ(a->getValueCount(), 4 + FLOW_PROPERTY_MAX_GAP);
  // Asserted rather than expected, because the loop after it ends only if removeValue really
  // shrinks the list.
  ASSERT_TRUE(a->removeValue(3 + FLOW_PROPERTY_MAX_GAP));
  while (a->getValueCount() > 3) a->removeValue(3);
  // An empty text is a value of its own and must not turn into null when stored.
  EXPECT_TRUE(set->getProperty("empty")->setValue("", 0));
  EXPECT_FALSE(set->findProperty("empty")->getValue(0).isNull());

  SetPtr copy(createPropertySet());
  // Seeds the target with a property the source lacks: copyFrom has to drop it, where merge would
  // keep it.
  copy->getProperty("old")->setValue("gone", 0);
  copy->copyFrom(set.get());
  EXPECT_EQ(dump(copy.get()), "a=x,<null>,z;empty=;");
  FlowProperty* ca = copy->findProperty("a");
  ASSERT_NE(ca, nullptr);
  EXPECT_NE(ca, a);
  ASSERT_EQ(ca->getValueCount(), 3);
  EXPECT_TRUE(ca->getValue(1).isNull());
  a->setValue("changed", 0); /* the copy keeps its own values */
  EXPECT_EQ(ca->getValue(0).str(), "x");
  copy->copyFrom(nullptr);
  EXPECT_EQ(copy->getCount(), 0);
}

TEST(FlowBase, PropertyNamesCompareWithoutRegardToCase) {
  SetPtr set(createPropertySet());
  FlowProperty* p = set->getProperty("Ärger");
  EXPECT_EQ(set->getProperty("ÄRGER"), p); /* found, not made */
  EXPECT_EQ(set->findProperty("ärger"), p);
  EXPECT_EQ(set->getCount(), 1);
  EXPECT_EQ(p->getName().str(), "Ärger"); /* the name as first given */
  EXPECT_EQ(set->findProperty("STRASSE"), nullptr);
  // Before this line the lookup of "STRASSE" had nothing it could match; repeated after it, the
  // lookup shows that ß and "ss" stay different. Full case folding would make them equal.
  set->getProperty("Straße");
  EXPECT_EQ(set->findProperty("STRASSE"), nullptr); /* simple folding keeps ß */
  EXPECT_EQ(set->findProperty("missing"), nullptr);
  EXPECT_EQ(set->getCount(), 2);
  EXPECT_EQ(set->getProperty(VqbString()), nullptr);
}

/* Merging adds what this set lacks and gives present properties the
** other's values, keeping their position, name and address. */
TEST(FlowBase, MergeAndRemove) {
  SetPtr set(createPropertySet());
  set->getProperty("keep")->setValue("k", 0);
  FlowProperty* shared = set->getProperty("Shared");
  shared->setValue("mine", 0);
  // A second value that the other set has no counterpart for. Merge replaces the whole list, so it
  // must vanish rather than survive at position 1.
  shared->setValue("mine too", 1);
  SetPtr other(createPropertySet());
  other->getProperty("new")->setValue("n", 0);
  other->getProperty("SHARED")->setValue("theirs", 0);
  set->merge(other.get());
  EXPECT_EQ(dump(set.get()), "keep=k;Shared=theirs;new=n;");
  EXPECT_EQ(set->findProperty("shared"), shared);
  EXPECT_EQ(dump(other.get()), "new=n;SHARED=theirs;"); /* unchanged */
  // Source and target are the same objects here, so a merge that cleared a property before reading
  // its values would lose them.
  set->merge(set.get());
  EXPECT_EQ(dump(set.get()), "keep=k;Shared=theirs;new=n;");

  // From here on the pointer in shared is no longer valid, as its property has left the set.
  EXPECT_TRUE(set->removeProperty("SHARED"));
  EXPECT_FALSE(set->removeProperty("shared"));
  EXPECT_EQ(dump(set.get()), "keep=k;new=n;");
  EXPECT_FALSE(set->removePropertyAt(2));
  EXPECT_FALSE(set->removePropertyAt(-1));
  EXPECT_TRUE(set->removePropertyAt(0));
  EXPECT_EQ(dump(set.get()), "new=n;");
  set->removeAll();
  EXPECT_EQ(set->getCount(), 0);
  EXPECT_EQ(set->getPropertyAt(0), nullptr);

  FlowProperty* p = set->getProperty("p");
  p->setValue("a", 0);
  p->setValue("b", 1);
  p->setValue("c", 2);
  // Removing position 1 moves "c" down from 2 to 1, so position 2 is then past the end and the
  // next removal fails.
  EXPECT_TRUE(p->removeValue(1));
  EXPECT_FALSE(p->removeValue(2));
  EXPECT_EQ(values_of(p), (std::vector<std::string>{"a", "c"}));
  FlowProperty* q = set->getProperty("q");
  q->copyFrom(p);
  EXPECT_EQ(q->getName().str(), "q");
  EXPECT_EQ(values_of(q), (std::vector<std::string>{"a", "c"}));
  p->clear();
  EXPECT_EQ(p->getValueCount(), 0);
  EXPECT_EQ(q->getValueCount(), 2);
}

TEST(FlowBase, ResidentCursorReadsAsAWorkflowCursor) {
  ResidentCursor* rc = createResidentCursor();
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(rc->addColumn("NAME"), 0);
  EXPECT_EQ(rc->addColumn("VALUE"), 1);
  EXPECT_EQ(rc->addRow(), 0);
  EXPECT_EQ(rc->addRow(), 1);
  EXPECT_TRUE(rc->setValue(0, 0, "a"));
  EXPECT_TRUE(rc->setValue(1, 0, "1"));
  EXPECT_TRUE(rc->setValue(0, 1, "b")); /* (1, 1) stays null */
  EXPECT_FALSE(rc->setValue(2, 0, "x"));
  EXPECT_FALSE(rc->setValue(0, 2, "x"));
  EXPECT_FALSE(rc->setValue(-1, 0, "x"));
  VqbString error;
  rc->getLastError(error);
  // The text must describe the latest refusal, (-1, 0), and not one of the two before it.
  EXPECT_NE(error.str().find("column -1, row 0"), std::string::npos) << error.c_str();

  WECursor* c = rc; /* read through the cursor interface */
  EXPECT_EQ(c->getColumnCount(), 2);
  VqbString text;
  c->getColumnName(text, 1);
  EXPECT_EQ(text.str(), "VALUE");
  // text still holds "VALUE" from the call before, so a null result proves that an index out of
  // range overwrites it.
  c->getColumnName(text, 2);
  EXPECT_TRUE(text.isNull());
  int rows = -1;
  EXPECT_TRUE(c->getRowCount(rows));
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(c->reserved7());
  c->getValue(text, 0);
  EXPECT_TRUE(text.isNull()); /* before the first row */
  std::vector<std::string> seen;
  int step;
  // Any answer but 1 ends the loop, a failure included; the check of step after it makes sure that
  // it was the end of the rows.
  while ((step = c->next()) == 1) {
    c->getValue(text, 0);
    std::string row = text.str() + "=";
    c->getValue(text, 1);
    row += text.isNull() ? "<null>" : text.str();
    c->getValue(text, 5);
    EXPECT_TRUE(text.isNull());
    seen.push_back(row);
  }
  EXPECT_EQ(step, 0);
  EXPECT_EQ(c->next(), 0); /* stays at the end */
  EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "b=<null>"}));
  EXPECT_TRUE(c->reset());
  // reset goes back to before the first row, so next is needed again before a cell can be read.
  EXPECT_EQ(c->next(), 1);
  c->getValue(text, 0);
  EXPECT_EQ(text.str(), "a");
  c->release();

  ResidentCursor* empty = createResidentCursor();
  EXPECT_EQ(empty->next(), 0);
  EXPECT_EQ(empty->getColumnCount(), 0);
  empty->release();
}

TEST(FlowBase, EnumerationTextsReadBackToTheirNumbers) {
  struct Case {
    const char* (*to_text)(int);
    int (*to_number)(const VqbString&); /* null: no reader */
    std::vector<const char*> texts;
  } cases[] = {
      {variableTypeToString, stringToVariableType,
       {"STRING", "TABLE", "RESOURCE", "TABLEURI", "STRINGNORESOLVE", "TABLEURINORESOLVE"}},
      {variableScopeToString, stringToVariableScope, {"NONE", "INPUT", "OUTPUT", "OUTPUTMETRIC"}},
      {execStateToString, nullptr, {"IDLE", "RUNNING", "ENDING", "COMPLETED", "ERROR", "CANCELLED"}},
      {execNodeStateToString, nullptr,
       {"READY", "WAITING", "RUNNING", "FAILED", "COMPLETED", "SKIPPED"}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.texts.size(); i++) {
      EXPECT_STREQ(c.to_text((int)i), c.texts[i]);
      if (c.to_number == nullptr) continue;
      // The whole text has to match: "TABLE" also begins "TABLEURI", which must read as 3 and not
      // as 1.
      EXPECT_EQ(c.to_number(c.texts[i]), (int)i) << c.texts[i];
      std::string lower = c.texts[i];
      // The cast to unsigned char matters because tolower is undefined for negative values other
      // than EOF.
      for (char& ch : lower) ch = (char)tolower((unsigned char)ch);
      EXPECT_EQ(c.to_number(lower.c_str()), (int)i) << lower;
    }
    EXPECT_STREQ(c.to_text(-1), "UNKNOWN");
    // The number of texts is the first number without one, for example 6 for the variable types.
    EXPECT_STREQ(c.to_text((int)c.texts.size()), "UNKNOWN");
    if (c.to_number) {
      // 0 is also the number of a real text ("STRING" or "NONE"), so a caller cannot tell an
      // unknown text from that one by the result.
      EXPECT_EQ(c.to_number("no such text"), 0);
      EXPECT_EQ(c.to_number(VqbString()), 0);
      EXPECT_EQ(c.to_number(""), 0);
    }
  }
}

}  // namespace
