// The remote real-time service action through its contract, against the
// scripted service client: what it tells the client in init and at each
// firing (read back from the client's journal), the tolerated time-out, the
// login and its password, and the event data it refuses.
#include "evplugin_tolvsvc.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "evt_plugin_test_checks.h"
#include "evt_plugin_test_fakes.h"
#include "jobsvcclient_testing.h"
#include "sysstr.h"
#include "vqmon.h"

namespace {

using Action = HeldAction<createEvtPluginTolvSvc>;

/* A row whose fields carry the type and length a test gives. */
class TypedRow : public FakeRow {
 public:
  // Both lists run parallel to the row's fields, so each field of a TypedRow must come from add;
  // one added by text alone would shift or overrun them.
  std::vector<int> types, lengths;
  void add(const char* name, const char* value, int type, int length) {
    text(name, value);
    types.push_back(type);
    lengths.push_back(length);
  }
  int getFieldType(int i) override { return types[i]; }
  int getFieldLength(int i) override { return lengths[i]; }
};

// Gives each test its own directory object, a key file and a scripted client. The script defines
// four services: score succeeds, slow times out without a text, busy fails with the code Timeout
// and a text, and broken fails with code 12. It also knows one user, bob.
class TolvSvc : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key's path is configured first, and the key is then made at that same path.
    ASSERT_TRUE(home_.set("BASE/XCINI_KEY_FILE", home_.dir + "/xcini.key"));
    ASSERT_EQ(vqs_xcini_make_key((home_.dir + "/xcini.key").c_str()), 0);
    /* The hash is the SHA-256 of "s3cret". */
    ASSERT_TRUE(home_.script("svc score ok\nsvc slow timeout\nsvc busy fail Timeout the queue is full\n"
                             "svc broken fail 12 no model\n"
                             "user bob 1ec1c26b50d5d3c58d9583181af8076655fe00756bf7285940ba3670f99fcba0\n"));
  }
  std::string Journal() { return home_.journal(); }
  int Count(const std::string& text) { return home_.count(text); }
  // The root is written TolvSvc although init asks for tolvsvc, so each document built here also
  // relies on names matching without regard to case.
  static std::string Doc(const std::string& inner) {
    return "<TolvSvc><znshost>rt.example</znshost><znsport>21036</znsport>" + inner + "</TolvSvc>";
  }
  JobSvcTestDir home_;
  // Only the address is used: run checks that the context is not null and does not read it.
  int context_ = 1;
};

// Follows one action from init through two firings to its release and compares each step with the
// journal.
TEST_F(TolvSvc, DescribesItsFieldsAndCallsWithEachFiring) {
  Action a;
  a.p->setOption(0, &context_);
  FakeEngine engine;
  TypedRow row;
  // The types are chosen around the accepted range: 4 and 2 pass unchanged, 7 lies outside it.
  row.add("NAME", "Ann", 4, 20);
  row.add("AGE", "41", 2, 0);
  row.add("BLOB", "x", 7, 3);
  // Two lists in different case, an unknown element between the items and field names in another
  // case must still give three mappings. Their numbers follow the document, not the row: in_age is
  // 0 though AGE is the row's second column.
  ASSERT_TRUE(initAction(a.p, &engine, &row,
                         Doc("<svcname>score</svcname><fields><fieldmap to_name=\"in_age\">age</fieldmap></fields>"
                             "<FIELDS><fieldmap to_name=\"in_blob\">BLOB</fieldmap><other/>"
                             "<fieldmap to_name=\"in_name\">Name</fieldmap></FIELDS>")))
      << a.p->getLastError().c_str();
  std::string j = Journal();
  EXPECT_NE(j.find("rta_initialize host=rt.example port=21036 service=score fields=3 result=0"), std::string::npos) << j;
  // The document holds no znstimeout, which is passed on as -1.
  EXPECT_NE(j.find("timeout=-1 "), std::string::npos) << j;
  EXPECT_NE(j.find("index=0 name=in_age type=2 length=0 result=0"), std::string::npos) << j;
  EXPECT_NE(j.find("index=1 name=in_blob type=0 length=3 result=0"), std::string::npos) << "type 7 is described as 0\n" << j;
  EXPECT_NE(j.find("index=2 name=in_name type=4 length=20 result=0"), std::string::npos) << j;
  EXPECT_EQ(j.find("rta_set_credentials"), std::string::npos) << "no user, no credentials";
  EXPECT_TRUE(a.p->run(&row));
  // Changing the row between firings shows that run reads the values anew each time and keeps only
  // the column numbers.
  row.fields[0].second = VqbDatavar::owning("Bea");
  EXPECT_TRUE(a.p->run(&row));
  j = Journal();
  EXPECT_NE(j.find("row=in_age=41,in_blob=x,in_name=Ann result=0"), std::string::npos) << j;
  EXPECT_NE(j.find("row=in_age=41,in_blob=x,in_name=Bea result=0"), std::string::npos) << j;
  // One launch line for each run and nothing else, as a line is also logged when a call fails.
  ASSERT_EQ(engine.logged.size(), 2u);
  EXPECT_EQ(engine.logged[0], "Launching TolvSvc score on server rt.example");
  EXPECT_TRUE(a.p->end(&row));
  // release deletes the action, so a.p would dangle; a new one takes its place. That one never
  // opened a client, so the count of terminations stays at 1.
  a.p->release();
  a.p = createEvtPluginTolvSvc();
  EXPECT_EQ(Count("rta_terminate"), 1);
}

// Without mappings the loop that fills the row does nothing, yet a row must still be added for
// each call.
TEST_F(TolvSvc, WithoutFieldsEachFiringCallsWithAnEmptyRow) {
  Action a;
  a.p->setOption(0, &context_);
  FakeEngine engine;
  FakeRow row;
  row.text("NAME", "Ann");
  ASSERT_TRUE(initAction(a.p, &engine, &row, Doc("<svcname>score</svcname>")));
  EXPECT_NE(Journal().find("fields=0 result=0"), std::string::npos);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(a.p->run(&row));
  EXPECT_EQ(Count("rta_add_row"), 3);
  EXPECT_EQ(Count("row= result=0"), 3) << Journal();
}

// Each case pairs a scripted service with a time-out setting. slow succeeds with no setting or
// with -1, and fails with 5 or with x; busy shows that the code Timeout alone is not enough, since
// its error also has a text.
TEST_F(TolvSvc, TimeOutIsToleratedOnlyWithoutATimeOutOfItsOwn) {
  struct {
    const char* service;
    const char* timeout;  // the znstimeout element, or none
    bool succeeds;
    const char* error;
  } cases[] = {
      {"slow", nullptr, true, ""},
      {"slow", "-1", true, ""},
      {"slow", "5", false, "Event Plugin 359: The remote service call failed: code Timeout, "},
      {"slow", "x", false, "Event Plugin 359"},
      {"busy", nullptr, false, "Event Plugin 359: The remote service call failed: code Timeout, the queue is full"},
      {"broken", nullptr, false, "code 12, no model"},
  };
  for (const auto& c : cases) {
    // A new action for each case keeps an earlier error or time-out from reaching the next.
    Action a;
    a.p->setOption(0, &context_);
    FakeEngine engine;
    FakeRow row;
    std::string inner = std::string("<svcname>") + c.service + "</svcname>";
    if (c.timeout != nullptr) inner += std::string("<znstimeout>") + c.timeout + "</znstimeout>";
    ASSERT_TRUE(initAction(a.p, &engine, &row, Doc(inner))) << a.p->getLastError().c_str();
    EXPECT_EQ(a.p->run(&row), c.succeeds) << c.service << " " << (c.timeout ? c.timeout : "-");
    std::string error = a.p->getLastError().str();
    // The empty text is found in any string, so for the succeeding cases this line checks nothing.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    if (!c.succeeds) {
      EXPECT_EQ(engine.logged.back(), error) << "the failure is logged as it is kept";
    }
  }
  // The journal covers all the cases; this entry comes from the one with x.
  EXPECT_NE(Journal().find("timeout=0 seconds=30"), std::string::npos) << "\"x\" reads as 0, the default wait";
}

// Covers the right password, a wrong one, none at all, one that is not encrypted, and a password
// without a user. No run context is set, as init does not need one.
TEST_F(TolvSvc, LoginWithTheDecryptedPassword) {
  VqbString sealed = vqmon_encryptString(VqbString("s3cret"));
  VqbString wrong = vqmon_encryptString(VqbString("guess"));
  ASSERT_FALSE(sealed.isNull());
  struct {
    std::string login;
    bool ready;
    const char* error;
  } cases[] = {
      {"<uname>bob</uname><passwd>" + sealed.str() + "</passwd>", true, ""},
      {"<uname>bob</uname><passwd>" + wrong.str() + "</passwd>", false, "Event Plugin 29"},
      {"<uname>bob</uname>", false, "Event Plugin 29"},
      {"<uname>bob</uname><passwd>s3cret</passwd>", false,
       "The password of the TEST event cannot be decrypted"},
      {"<passwd>not even encrypted</passwd>", true, ""},
  };
  for (const auto& c : cases) {
    Action a;
    FakeEngine engine;
    FakeRow row;
    EXPECT_EQ(initAction(a.p, &engine, &row, Doc("<svcname>score</svcname>" + c.login)), c.ready) << c.login;
    EXPECT_NE(a.p->getLastError().str().find(c.error), std::string::npos) << a.p->getLastError().c_str();
    // The password must not show up in a message, whether or not the login succeeded.
    EXPECT_EQ(a.p->getLastError().str().find("s3cret"), std::string::npos);
  }
  std::string j = Journal();
  // The three are the right, the wrong and the absent password. The unencrypted one fails before
  // anything is sent, and the last case has no user to send.
  EXPECT_EQ(Count("rta_set_credentials"), 3) << "an undecryptable password and no user send nothing\n" << j;
  EXPECT_EQ(Count("password given result=0"), 1) << j;
  EXPECT_EQ(j.find("s3cret"), std::string::npos);
  EXPECT_EQ(j.find("guess"), std::string::npos);
}

// init succeeds without a run context; it is run that refuses.
TEST_F(TolvSvc, NoRunContextNoCall) {
  Action a;
  FakeEngine engine;
  FakeRow row;
  ASSERT_TRUE(initAction(a.p, &engine, &row, Doc("<svcname>score</svcname>")));
  EXPECT_FALSE(a.p->run(&row));
  a.p->setOption(0, &context_);
  a.p->setOption(3, &context_);
  EXPECT_FALSE(a.p->run(&row)) << "an option of another kind clears the run context";
  EXPECT_EQ(Count("rta_run"), 0);
  // This refusal leaves no message, unlike the other failures of run.
  EXPECT_TRUE(a.p->getLastError().isEmpty());
  // Setting the context again is enough; the action needs no second init.
  a.p->setOption(0, &context_);
  EXPECT_TRUE(a.p->run(&row));
  EXPECT_EQ(Count("rta_run"), 1);
}

// Goes through the refusals in the order init meets them: text that does not parse, a wrong or
// missing root, no host or no port, no service name, a port the client does not accept, and a
// mapping without a column. The ports abc and 70000 pass the check for 357 and fail with 29
// instead.
TEST_F(TolvSvc, RefusedEventData) {
  RefusedData cases[] = {
      {"<tolvsvc>", "", false},
      {"<tolvjob/>", "Event Plugin 358", true},
      {"", "Event Plugin 358", true},
      {"<tolvsvc><znsport>1</znsport><svcname>s</svcname></tolvsvc>", "Event Plugin 357", false},
      {"<tolvsvc><znshost>h</znshost><svcname>s</svcname></tolvsvc>", "Event Plugin 357", false},
      {Doc(""), "Event Plugin 358", false},
      {"<tolvsvc><znshost>h</znshost><znsport>abc</znsport><svcname>s</svcname></tolvsvc>", "Event Plugin 29", false},
      {"<tolvsvc><znshost>h</znshost><znsport>70000</znsport><svcname>s</svcname></tolvsvc>", "Event Plugin 29", false},
      {Doc("<svcname>s</svcname><fields><fieldmap to_name=\"in_x\">NOSUCH</fieldmap></fields>"),
       "Event Plugin 361: The service field in_x is fed by no field of the event.", false},
  };
  FakeRow row;
  // The row has a column, so NOSUCH fails because of its name and not because the row is empty.
  row.text("NAME", "Ann");
  for (const auto& c : cases) expectRefused<createEvtPluginTolvSvc>(c, row, "Failed to find TolvSvc event data XML root");
  EXPECT_EQ(Count("rta_run"), 0);
}

// B is column 1 in init, and the shorter row has only column 0.
TEST_F(TolvSvc, AFiringRowOfAnotherShape) {
  Action a;
  a.p->setOption(0, &context_);
  FakeEngine engine;
  FakeRow row;
  row.text("A", "1");
  row.text("B", "2");
  ASSERT_TRUE(initAction(a.p, &engine, &row, Doc("<svcname>score</svcname><fields><fieldmap to_name=\"b\">B</fieldmap></fields>")));
  FakeRow shorter;
  shorter.text("A", "1");
  EXPECT_FALSE(a.p->run(&shorter));
  EXPECT_NE(a.p->getLastError().str().find("Event Plugin 360"), std::string::npos);
  // The failed firing leaves the action ready, so a row of the right shape works again without a
  // new init.
  EXPECT_TRUE(a.p->run(&row));
}

}  // namespace
