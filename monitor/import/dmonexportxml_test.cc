/* Tests of the export files: the layout of the three kinds read back
** with the DOM, their names, and what the writers refuse. */
#include "dmonexportxml.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "dmonexport_fixture_test.h"
#include "domxml.h"

namespace {

/* The file read back as a document; a null root when it is missing. */
struct Back {
  VqDom dom;
  VqDomNode object;
  // A file that cannot be opened leaves in failed, and reading its buffer into text does not clear
  // that, so the check before loadXML() still sees it. In that case, or when the XML does not
  // parse, object stays null; the tests therefore check it before reading on.
  explicit Back(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    if (in && dom.loadXML(text.str().c_str())) object = dom.getRoot().getFirstChild();
  }
};

// Looks at direct children only and returns the first match, or a null node. Deeper elements are
// reached by nesting the calls.
VqDomNode child(VqDomNode node, const char* name) {
  for (VqDomNode c = node.getFirstChild(); !c.null(); c = c.getNextSibling())
    if (c.getName().str() == name) return c;
  return VqDomNode();
}

// Gives one "element:value" per child in document order, so a single comparison checks names,
// order, number and one attribute. An attribute the element lacks leaves the part after the colon
// empty; the tests pass "x", which the writers do not set, to compare element names alone.
std::vector<std::string> children(VqDomNode node, const char* attribute) {
  std::vector<std::string> out;
  for (VqDomNode c = node.getFirstChild(); !c.null(); c = c.getNextSibling())
    out.push_back(c.getName().str() + ":" + c.getAttributeValue(attribute).str());
  return out;
}

using V = std::vector<std::string>;

// Adds to the base fixture a directory of its own for the output, so that files() lists what the
// writers left there and nothing else from dir_.
class ExportXml : public ExportFiles {
 protected:
  // Puts a space after each name. The order of a directory listing is unspecified, so the tests
  // compare the result exactly only where at most one file is expected.
  std::string files() {
    std::string out;
    for (const auto& e : std::filesystem::directory_iterator(dir_ + "/out")) out += e.path().filename().string() + " ";
    return out;
  }
  void SetUp() override {
    ExportFiles::SetUp();
    std::filesystem::create_directory(dir_ + "/out");
    out_ = VqbString((dir_ + "/out").c_str());
  }
  VqbString out_;
};

TEST_F(ExportXml, ACustomMetricFileListsInputsThenOutputs) {
  // The name holds characters that are markup in XML; it must come back unchanged below, which
  // shows that the text is escaped on writing and not by the caller.
  int id = metric(sa_, "m <&>", {"A", "B"}, {"C"});
  ASSERT_TRUE(exp_->addCustomMetric(id));
  auto* item = static_cast<DmonCustomMetricExImpl*>(exp_->getCustomMetricAt(0));
  ASSERT_TRUE(item->writeXml(out_)) << item->itemState().error.c_str();
  std::string uuid = item->object()->getUuid().str();
  Back back(dir_ + "/out/custom_metric_" + uuid + ".xml");
  ASSERT_FALSE(back.object.null()) << files();
  EXPECT_EQ(back.dom.getRoot().getName().str(), "velquordocument");
  EXPECT_EQ(back.dom.getRoot().getAttributeValue("class").str(), "monitor_custom_metric");
  EXPECT_EQ(back.dom.getRoot().getAttributeValue("version").str(), "1");
  EXPECT_EQ(back.object.getName().str(), "custom_metric");
  EXPECT_EQ(back.object.getAttributeValue("repos_id").str(), std::to_string(id));
  EXPECT_EQ(children(back.object, "x"),
            (V{"description:", "pre_expression:", "expression:", "post_expression:", "fields:"}));
  EXPECT_EQ(child(back.object, "description").getValue().str(), "m <&>");
  EXPECT_EQ(child(back.object, "expression").getValue().str(), "x = 1");
  EXPECT_EQ(children(child(back.object, "fields"), "name"), (V{"field:A", "field:B", "field:C"}));
  // Read together with the names above: A and B are the inputs, C is the output.
  EXPECT_EQ(children(child(back.object, "fields"), "type"), (V{"field:i", "field:i", "field:o"}));
}

TEST_F(ExportXml, ARuleFileNamesEachUseOfItsCustomMetrics) {
  int m = metric(sa_, "m", {"in"}, {"out"});
  int plain = rule(sa_, "plain", {"a"});
  // The same metric is used twice with different mappings, so that merging the uses by metric
  // would be noticed. The flag true comes out as field_type "I", false as "O".
  int twice = rule(sa_, "twice", {"a", "b"},
                   {{m, {MonMapping{"a", "in", true}, MonMapping{"b", "out", false}}}, {m, {MonMapping{"b", "in", true}}}});
  ASSERT_TRUE(exp_->addRule(plain));
  ASSERT_TRUE(exp_->addRule(twice));
  auto* first = static_cast<DmonRuleExImpl*>(exp_->getRuleAt(0));
  auto* second = static_cast<DmonRuleExImpl*>(exp_->getRuleAt(1));
  ASSERT_TRUE(first->writeXml(out_)) << first->itemState().error.c_str();
  ASSERT_TRUE(second->writeXml(out_)) << second->itemState().error.c_str();

  Back p(dir_ + "/out/rule_" + first->object()->getUuid().str() + ".xml");
  ASSERT_FALSE(p.object.null()) << files();
  EXPECT_EQ(p.dom.getRoot().getAttributeValue("class").str(), "monitor_rule");
  EXPECT_EQ(children(p.object, "x"), (V{"display:", "description:", "type:", "expression:", "groupby:",
                                        "username:", "fields:", "custom_metrics:"}));
  // A rule without custom metrics still has the element, only empty.
  EXPECT_TRUE(child(p.object, "custom_metrics").getFirstChild().null());
  EXPECT_EQ(children(child(p.object, "fields"), "name"), V{"field:a"});

  Back t(dir_ + "/out/rule_" + second->object()->getUuid().str() + ".xml");
  ASSERT_FALSE(t.object.null());
  VqDomNode uses = child(t.object, "custom_metrics");
  DmonCustomMetric* loaded = sa_->getCustomMetric(m);
  // The UUID is copied into a std::string before release(), after which loaded must not be
  // touched.
  std::string uuid = loaded->getUuid().str();
  loaded->release();
  // Fixes the number of uses at two; without this the loop below would pass on an empty list.
  EXPECT_EQ(children(uses, "position"), (V{"custom_metric:0", "custom_metric:1"}));
  for (VqDomNode use = uses.getFirstChild(); !use.null(); use = use.getNextSibling()) {
    EXPECT_EQ(use.getAttributeValue("uuid").str(), uuid);
    EXPECT_EQ(use.getAttributeValue("file_name").str(), "custom_metric_" + uuid + ".xml");
    EXPECT_EQ(use.getAttributeValue("repos_id").str(), std::to_string(m));
  }
  VqDomNode maps0 = child(uses.getFirstChild(), "field_mappings");
  VqDomNode maps1 = child(uses.getFirstChild().getNextSibling(), "field_mappings");
  EXPECT_EQ(children(maps0, "field_name"), (V{"field_mapping:a", "field_mapping:b"}));
  EXPECT_EQ(children(maps0, "field_type"), (V{"field_mapping:I", "field_mapping:O"}));
  EXPECT_EQ(children(maps0, "metric_field_name"), (V{"field_mapping:in", "field_mapping:out"}));
  EXPECT_EQ(children(maps1, "field_name"), (V{"field_mapping:b"}));
}

TEST_F(ExportXml, ATaskFileIsNamedByItsCodeAndListsEachFieldOnce) {
  // Both rules share X, and b is met before a, so the expected X, a, b shows both the merging and
  // the sorting.
  int r1 = rule(sa_, "r1", {"X", "b"});
  int r2 = rule(sa_, "r2", {"X", "a"});
  std::string code;
  int t = task(sa_, "t", {r1, r2}, {}, {}, &code);
  DmonJob* job = sa_->getTask(t);
  job->setComment(VqbString("note"));
  // The data is itself XML with an entity in it. It has to be stored as plain text and come back
  // with "&amp;" still in place, neither parsed into elements nor unescaped once too often.
  ASSERT_TRUE(job->addEvent(r1, VqbString("LOGFILE"), VqbString("<log file=\"a&amp;b\"/>")));
  // The item reads the task from the source repository, so the comment and the event must be saved
  // before writeXml().
  ASSERT_EQ(job->save(false), 0) << job->getLastError().c_str();
  job->release();
  int empty = task(sa_, "empty", {});
  ASSERT_TRUE(exp_->addTask(t));
  ASSERT_TRUE(exp_->addTask(empty));
  auto* item = static_cast<DmonJobExImpl*>(exp_->getTaskAt(0));
  ASSERT_TRUE(item->writeXml(out_)) << item->itemState().error.c_str();
  Back back(dir_ + "/out/task_" + code + ".xml");
  ASSERT_FALSE(back.object.null()) << files();
  EXPECT_EQ(back.dom.getRoot().getAttributeValue("class").str(), "monitor_task");
  EXPECT_EQ(back.object.getAttributeValue("uuid").str(), code);
  EXPECT_EQ(children(back.object, "x"),
            (V{"description:", "comment:", "created_user:", "create_date:", "display_name:", "folder_id:",
               "modified_user:", "modified_date:", "fields:", "rules:"}));
  EXPECT_EQ(child(back.object, "comment").getValue().str(), "note");
  // The date differs from run to run, so only its length is checked.
  EXPECT_EQ(child(back.object, "create_date").getValue().str().size(), 19u);
  EXPECT_EQ(children(child(back.object, "fields"), "name"), (V{"field:X", "field:a", "field:b"}));
  VqDomNode rules = child(back.object, "rules");
  EXPECT_EQ(children(rules, "position"), (V{"rule:0", "rule:1"}));
  VqDomNode first = rules.getFirstChild();
  EXPECT_EQ(first.getAttributeValue("file_name").str(), "rule_" + first.getAttributeValue("uuid").str() + ".xml");
  VqDomNode event = child(first, "events").getFirstChild();
  ASSERT_FALSE(event.null());
  EXPECT_EQ(event.getAttributeValue("code").str(), "LOGFILE");
  EXPECT_EQ(child(event, "data").getValue().str(), "<log file=\"a&amp;b\"/>");
  EXPECT_FALSE(child(first, "field_mappings").getFirstChild().null());

  // A task without rules is written too, with "fields" and "rules" present but empty.
  auto* none = static_cast<DmonJobExImpl*>(exp_->getTaskAt(1));
  ASSERT_TRUE(none->writeXml(out_));
  Back e(dir_ + "/out/task_" + none->object()->getCode().str() + ".xml");
  ASSERT_FALSE(e.object.null());
  EXPECT_TRUE(child(e.object, "fields").getFirstChild().null());
  EXPECT_TRUE(child(e.object, "rules").getFirstChild().null());
}

TEST_F(ExportXml, ARuleWhoseListsCannotBeReadWritesNoFile) {
  int m = metric(sa_, "m");
  // The use of a metric is needed for the mappings to be read at all; a rule without one would not
  // reach the first failure below.
  int r = rule(sa_, "r", {"a"}, {{m, {}}});
  ASSERT_TRUE(exp_->addRule(r));
  auto* item = static_cast<DmonRuleExImpl*>(exp_->getRuleAt(0));
  // The table is dropped after addRule(), so that the failure falls into writeXml(). CMFMAP goes
  // first, while the list of metrics can still be read; once RUCMME is gone too, the earlier read
  // fails and its message replaces the other.
  ASSERT_EQ(system(("sqlite3 '" + sourcePath_ + "' 'DROP TABLE CMFMAP'").c_str()), 0);
  EXPECT_FALSE(item->writeXml(out_));
  EXPECT_EQ(item->itemState().error.str(), "listFieldMapForCustomMetricRule(): failure");
  ASSERT_EQ(system(("sqlite3 '" + sourcePath_ + "' 'DROP TABLE RUCMME'").c_str()), 0);
  EXPECT_FALSE(item->writeXml(out_));
  EXPECT_EQ(item->itemState().error.str(), "listCustomMetricsForRule(): failure");
  EXPECT_EQ(files(), "");
}

/* The writers over records: names, refusals and escaping. */
TEST_F(ExportXml, WritersRefuseWhatCannotNameOrFillAFile) {
  MonCustomMetricDoc m;
  EXPECT_TRUE(monWriteCustomMetricFile(m, out_, m.name)) << m.name.c_str();
  // An empty UUID is accepted, unlike an empty task code. The file is removed again because
  // files() below expects the task file alone.
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/out/custom_metric_.xml"));
  std::filesystem::remove(dir_ + "/out/custom_metric_.xml");

  struct Case {
    const char* code;
    bool written;
  } codes[] = {{"../x", false}, {"..", false}, {".", false}, {"", false}, {"a\\b", false}, {"a/b", false},
               {"ok.code", true}};
  for (const Case& c : codes) {
    MonTaskDoc t;
    t.code = VqbString(c.code);
    VqbString error;
    EXPECT_EQ(monWriteTaskFile(t, out_, error), c.written) << c.code;
    if (!c.written) {
      // The code is repeated in the message as given; for the empty one this leaves two spaces in
      // a row.
      EXPECT_EQ(error.str(), std::string("The task code ") + c.code + " cannot name an export file");
    }
  }
  EXPECT_EQ(files(), "task_ok.code.xml ");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/task_.xml"));
  MonRuleDoc r;
  // The explicit length keeps the NUL and the b. The uuid attribute has been noted as bad too, but
  // the check of the name runs first and decides the message.
  r.uuid = VqbString(std::string("a\0b", 3));
  VqbString error;
  EXPECT_FALSE(monWriteRuleFile(r, out_, error));
  EXPECT_NE(error.str().find("cannot name an export file"), std::string::npos);

  /* texts XML cannot hold: refused with the element's name, no file */
  struct Text {
    std::string text;
    const char* element;
  } texts[] = {{"a\x01z", "expression"}, {"\xff", "expression"}, {std::string("a\0b", 3), "expression"}};
  // The first two texts are refused by the DOM, the one with the NUL by the builder; both messages
  // have to contain "element expression".
  for (const Text& t : texts) {
    MonCustomMetricDoc bad;
    bad.uuid = VqbString("u1");
    bad.expression = VqbString(t.text);
    VqbString why;
    EXPECT_FALSE(monWriteCustomMetricFile(bad, out_, why));
    EXPECT_NE(why.str().find(std::string("element ") + t.element), std::string::npos) << why.c_str();
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/out/custom_metric_u1.xml"));
  }
  /* field names in attributes are checked too */
  MonCustomMetricDoc attr;
  attr.uuid = VqbString("u2");
  // The error names the element "field" and not the attribute "name" that holds the text.
  attr.inputs.push_back(VqbString("f\x02"));
  EXPECT_FALSE(monWriteCustomMetricFile(attr, out_, error));
  EXPECT_NE(error.str().find("element field"), std::string::npos) << error.c_str();

  /* a directory that is missing or cannot be written */
  MonCustomMetricDoc fine;
  fine.uuid = VqbString("u3");
  // The writer does not create the directory; it fails and leaves a reason in error.
  EXPECT_FALSE(monWriteCustomMetricFile(fine, VqbString((dir_ + "/missing").c_str()), error));
  EXPECT_FALSE(error.isEmpty());
  // Root may write regardless of the permission bits, so the refusal could not be seen when
  // running as root. The mode is put back afterwards so that entries can be made and removed in
  // the directory again.
  if (geteuid() != 0) {
    chmod((dir_ + "/out").c_str(), 0500);
    EXPECT_FALSE(monWriteCustomMetricFile(fine, out_, error));
    chmod((dir_ + "/out").c_str(), 0700);
  }
}

}  // namespace
