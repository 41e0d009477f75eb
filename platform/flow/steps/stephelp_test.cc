/*
** Tests of the field-map helpers through the real host: the declaration of
** the standard field map, the requests it makes, the output list with its
** map and extra items, and its refusals.
*/
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stephelp.h"

namespace {

/* A step whose outputs come from the field map plus extra items. */
class MapStep final : public StepPluginStep {
 public:
  bool declare(PlugStep* host, int* maxParents, int* maxChildren) override {
    host_ = host;
    *maxParents = 1, *maxChildren = 1;
    return addStandardFieldMap(host->getParamDeclarer());
  }
  // The step deletes itself, so it has to come from new and must not be read once the host has
  // released it.
  void release() override { delete this; }
  int buildOutputs(int flags) override {
    requested = buildInputNamesFromFieldMap(host_);
    // Filling the map with 99 shows which slots the helper wrote, as it stores only -1 or a field
    // index. Eight slots are enough for the maps used here, since the helper writes one per row
    // without knowing the size.
    map.assign(8, 99);
    items = buildOutputInfoFromFieldMap(host_, extra, flags, map.data());
    // StepHost::run goes on to prepareRun for 7 and stops at 0.
    return items ? 7 : 0;
  }
  bool prepareRun() override { return true; }
  int nextRow(unsigned) override { return 1; }
  void finishRun() override {}
  bool getStatus(int*, VqbString*) override { return false; }
  bool estimateRowCount(unsigned long long*) override { return false; }
  int reservedValue() override { return 0; }
  void reservedHook() override {}

  PlugStep* host_ = nullptr;
  int extra = 1;
  bool requested = false;
  std::vector<int> map;
  StepOutputItems* items = nullptr;
};

StepTable parent() {
  StepTable t;
  t.addField("id", STEP_TYPE_INTEGER);
  // The two sizes differ (20 bytes, 10 characters) so that a mix-up of maxBytes and maxChars would
  // show.
  t.addField("name", STEP_TYPE_STRING, 20, 10);
  return t;
}

std::vector<VqbDatavar> map_row(const char* output, const char* input) {
  return {VqbDatavar::owning(output), VqbDatavar::owning(input)};
}

TEST(StepHelp, TheFieldMapBuildsTheOutputsAndTheirMap) {
  StepHost host;
  host.addParent(parent());
  host.setParameterList(STEP_FIELD_MAP_NAME, {map_row("NAME", "name"), map_row("", "id")});
  MapStep* step = new MapStep();
  // Parents and parameters are set before this call because declare checks both against what the
  // step declares.
  ASSERT_TRUE(host.declare(step));
  ASSERT_EQ(host.declared().size(), 1u);
  EXPECT_EQ(host.declared()[0].name, STEP_FIELD_MAP_NAME);
  EXPECT_EQ(host.declared()[0].columns, (std::vector<std::string>{"OUTPUT", "INPUT"}));
  ASSERT_EQ(host.buildOutputs(2), 7);
  EXPECT_TRUE(step->requested);
  // Requests come in the order of the map's rows, not of the parent's fields.
  EXPECT_EQ(host.requests(), (std::vector<std::pair<int, std::string>>{{0, "name"}, {0, "id"}}));
  ASSERT_EQ(step->items->count, 3);
  EXPECT_EQ(step->items->items[0].name.str(), "NAME");
  EXPECT_EQ(step->items->items[0].type, STEP_TYPE_STRING);
  EXPECT_EQ(step->items->items[0].maxBytes, 20);
  EXPECT_EQ(step->items->items[0].maxChars, 10);
  EXPECT_EQ(step->items->items[1].name.str(), "id") << "an empty output takes the input's name";
  EXPECT_EQ(step->items->items[1].type, STEP_TYPE_INTEGER);
  EXPECT_TRUE(step->items->items[2].name.isNull()) << "the extra item";
  // Row 0 maps "name", which is field 1 of the parent, and row 1 maps "id", which is field 0.
  EXPECT_EQ(step->map[0], 1);
  EXPECT_EQ(step->map[1], 0);
  EXPECT_EQ(step->map[2], 99) << "one slot per row only";
  EXPECT_EQ(findOutputItemByName(step->items, VqbString("NAME")), 0);
  EXPECT_EQ(findOutputItemByName(step->items, VqbString("name")), -1);
  EXPECT_EQ(findOutputItemByName(nullptr, VqbString("NAME")), -1);
  /* without the mapping bit: names only */
  ASSERT_EQ(host.buildOutputs(0), 7);
  EXPECT_EQ(step->map[0], -1);
  EXPECT_EQ(step->items->items[0].name.str(), "NAME");
  host.releaseStep();
}

// Each case is refused by buildOutputInfoFromFieldMap, while the requested column tells whether
// the requests made before it were accepted. Only the unknown field fails there too: requests are
// checked against the parent's field list, which hiding its items leaves in place, and the extra
// count plays no part in them.
TEST(StepHelp, Refusals) {
  struct Case {
    const char* what;
    std::vector<std::vector<VqbDatavar>> map;
    bool hide;
    int extra;
    bool requested;
  } cases[] = {
      {"a field parent 0 lacks", {map_row("X", "nope")}, false, 0, false},
      {"parent 0 gives no items", {map_row("X", "id")}, true, 0, true},
      {"a negative extra count", {map_row("X", "id")}, false, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepHost host;
    host.addParent(parent());
    if (c.hide) host.hideParentItems(0);
    host.setParameterList(STEP_FIELD_MAP_NAME, c.map);
    MapStep* step = new MapStep();
    step->extra = c.extra;
    ASSERT_TRUE(host.declare(step));
    EXPECT_EQ(host.buildOutputs(2), 0);
    EXPECT_EQ(step->requested, c.requested);
    host.releaseStep();
  }
  StepHost host;
  // With the values withheld, both helpers stop at their first check, so no parent or map is
  // needed here.
  host.withholdParameterValues(true);
  MapStep* step = new MapStep();
  ASSERT_TRUE(host.declare(step));
  EXPECT_EQ(host.buildOutputs(2), 0);
  EXPECT_FALSE(step->requested);
  EXPECT_FALSE(addStandardFieldMap(nullptr));
  host.releaseStep();
}

}  // namespace
