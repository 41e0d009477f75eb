// The expander over a table of event fields, an engine whose macros are a
// map and the process's configuration options.
#include "evt_plugin_macros.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cfgfile.h"
#include "evt_plugin_test_fakes.h"

namespace {

using Fields = FakeRow;

class Engine : public DmonEventMonEngine {
 public:
  std::map<std::string, std::string> macros;
  VqbString getLastError() override { return VqbString(""); }
  void logMessage(const VqbString&) override {}
  bool beginRowLog() override { return true; }
  bool writeRowLog(int, int, const VqbString*, int) override { return true; }
  bool endRowLog() override { return true; }
  void setValue(const VqbString&, const VqbString&) override {}
  VqbString getMacro(const VqbString& name) override {
    for (const auto& m : macros)
      if (VqbString::foldCompare(m.first.c_str(), name.c_str()) == 0) return VqbString(m.second);
    return VqbString();
  }
  void raiseEvent(const VqbString&, const VqbString*, int) override {}
};

class Macros : public ::testing::Test {
 protected:
  void SetUp() override {
    macros_.setEngine(&engine_);
    macros_.setEventData(&fields_);
    vqb_cfg_set(vqbGetConfigOptions(""), "TEST/OPTION", "from the configuration", nullptr, 0);
  }
  void TearDown() override { vqb_cfg_unset(vqbGetConfigOptions(""), "TEST/OPTION"); }
  // The expanded text, or "<unchanged>" when expand gave false.
  std::string expand(const std::string& text) {
    VqbString out("<unchanged>");
    bool replaced = macros_.expand(VqbString(text), out);
    EXPECT_EQ(replaced, out.str() != "<unchanged>") << text;
    return out.str();
  }
  Fields fields_;
  Engine engine_;
  EvtPluginMacros macros_;
};

TEST_F(Macros, TextsAndTheirExpansions) {
  VqbDatavar five;
  five.setInt(5);
  fields_.fields.push_back({"X", five});
  fields_.text("city", "Lyon");
  engine_.macros["_$TASK_NAME"] = "nightly";
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"no markers", "<unchanged>"},
      {"", "<unchanged>"},
      {"A%%X%%B", "A5B"},
      {"A%%NOBODY%%B", "AB"},
      {"%%%%", ""},
      {"50%% done", "<unchanged>"},
      {"%%", "<unchanged>"},
      {"%%%", "<unchanged>"},
      {"%%%%%%", "%%"},
      {"%%CITY%%/%%X%%", "Lyon/5"},
      {"%%city%% %%City%%", "Lyon Lyon"},
      {"task %%_$task_name%%", "task nightly"},
      {"[%%TEST/OPTION%%]", "[from the configuration]"},
      {"%%X%%%%", "5%%"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.text), c.expected) << c.text;
}

TEST_F(Macros, SourcesInTheirOrder) {
  engine_.macros["TEST/OPTION"] = "from the engine";
  EXPECT_EQ(macros_.lookup("test/option").str(), "from the engine");
  engine_.macros["TEST/OPTION"] = "";  // empty but set: the configuration is not asked
  EXPECT_EQ(expand("[%%TEST/OPTION%%]"), "[]");
  engine_.macros.clear();
  fields_.text("Test/Option", "");  // an empty field hides both
  engine_.macros["TEST/OPTION"] = "from the engine";
  EXPECT_EQ(expand("[%%TEST/OPTION%%]"), "[]");
  EXPECT_TRUE(macros_.lookup("NOBODY").isNull());

  EvtPluginMacros bare;  // no engine: fields and options only
  bare.setEventData(nullptr);
  EXPECT_EQ(bare.lookup("TEST/OPTION").str(), "from the configuration");
}

TEST_F(Macros, RowFieldReferencesAreThoseExpandAnswersFromTheRow) {
  fields_.text("Dir", "a/b");
  fields_.text("NAME", "%%TEST/OPTION%%");
  engine_.macros["DIR"] = "from the engine";
  using Refs = std::vector<std::pair<std::string, std::string>>;
  auto refs = [&](const char* text) {
    Refs out;
    for (const auto& r : macros_.rowFieldReferences(VqbString(text))) out.emplace_back(r.first.str(), r.second.str());
    return out;
  };
  EXPECT_EQ(refs("%%dir%%/%%TEST/OPTION%%/%%name%%/%%NOBODY%%"),
            (Refs{{"dir", "a/b"}, {"name", "%%TEST/OPTION%%"}}));
  EXPECT_EQ(refs("50%% of %%dir"), Refs{}) << "the pair of markers expand would replace";
  EXPECT_EQ(refs("no references"), Refs{});
}

TEST_F(Macros, ValuesAreCopiedAsTheyAre) {
  fields_.text("A", "%%TEST/OPTION%%");
  fields_.text("B", "%%");
  fields_.text("SELF", "%%SELF%%");
  EXPECT_EQ(expand("<%%A%%>"), "<%%TEST/OPTION%%>");
  EXPECT_EQ(expand("%%B%%X%%B%%"), "%%X%%");
  EXPECT_EQ(expand("%%SELF%%"), "%%SELF%%");
  std::string big(1 << 20, 'v');
  fields_.text("BIG", big.c_str());
  EXPECT_EQ(expand("%%BIG%%%%BIG%%"), big + big);
}

TEST_F(Macros, ExpandOnceReplacesTheFirstReference) {
  fields_.text("X", "%%Y%%");
  VqbString out("<unchanged>");
  EXPECT_FALSE(macros_.expandOnce(VqbString("50%% done"), out));
  EXPECT_EQ(out.str(), "<unchanged>");
  EXPECT_TRUE(macros_.expandOnce(VqbString("a%%X%%b%%X%%"), out));
  EXPECT_EQ(out.str(), "a%%Y%%b%%X%%");
}

TEST_F(Macros, ManyMarkersAndLongNames) {
  std::string text;
  for (int i = 0; i < 10000; i++) text += "%%";
  EXPECT_EQ(expand(text), "");
  EXPECT_EQ(expand(text + "%%"), "%%");
  std::string name(10000, 'N');
  EXPECT_EQ(expand("a%%" + name + "%%b"), "ab");
}

}  // namespace

// Values that row fields give pass through the filter, those of macros and
// options do not; a null field value is filtered as the empty text.
// fieldReference names the first reference a row field answers.
namespace {

std::string bracket(const std::string& value) { return "<" + value + ">"; }

TEST_F(Macros, FieldValuesThroughAFilterAndFieldReferences) {
  fields_.text("city", "Lyon");
  fields_.fields.push_back({"NOTHING", VqbDatavar()});
  engine_.macros["_$TASK_NAME"] = "nightly";
  VqbString out("<unchanged>");
  ASSERT_TRUE(macros_.expand(VqbString("%%CITY%% %%_$TASK_NAME%% %%TEST/OPTION%% %%nothing%% %%NOBODY%%."), out,
                             bracket));
  EXPECT_EQ(out.str(), "<Lyon> nightly from the configuration <> .");
  VqbString untouched("<unchanged>");
  EXPECT_FALSE(macros_.expand(VqbString("no markers"), untouched, bracket));
  EXPECT_EQ(untouched.str(), "<unchanged>");
  struct {
    const char* text;
    const char* field;  // null: no reference a field answers
  } cases[] = {
      {"plain", nullptr},
      {"%%_$TASK_NAME%%/%%TEST/OPTION%%/%%NOBODY%%", nullptr},
      {"%%_$TASK_NAME%%/%%City%%/%%nothing%%", "City"},
      {"50%% %%nothing%%", nullptr},  // the markers pair as expand pairs them: " " and no more
      {"%%nothing", nullptr},
  };
  for (const auto& c : cases) {
    VqbString name = macros_.fieldReference(VqbString(c.text));
    EXPECT_EQ(name.isNull(), c.field == nullptr) << c.text;
    if (c.field != nullptr) {
      EXPECT_EQ(name.str(), c.field) << c.text;
    }
  }
}

}  // namespace
