// The mail action through its contract, with vqmailspool as the mail
// command: what reaches the spool per firing, what the executor's log
// gets, the configuration and data it refuses, and row data that tries to
// add headers.
#include "evplugin_email.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "cfgfile.h"
#include "evt_plugin_test_fakes.h"
#include "mailspool_testing.h"

namespace {

namespace fs = std::filesystem;
using Action = HeldAction<createEvtPluginEmail>;

int runContext;  // what the executor's start hands on as the option of kind 0

// A spool and a temporary directory, with BASE/EMAILCMD and BASE/TEMP set
// to them for the test and unset afterwards.
class Email : public ::testing::Test {
 protected:
  void SetUp() override {
    spool_ = dirs_.spool;
    temp_ = dirs_.temp;
    root_ = dirs_.root;
    set("BASE/EMAILCMD", dirs_.spoolCommand());
    set("BASE/TEMP", temp_);
  }
  void TearDown() override {
    vqb_cfg_unset(vqbGetConfigOptions(), "BASE/EMAILCMD");
    vqb_cfg_unset(vqbGetConfigOptions(), "BASE/TEMP");
  }
  static void set(const char* key, const std::string& value) {
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), key, value.c_str(), nullptr, 0), 0);
  }
  bool init(DmonEventPlugin* a, const std::string& xml) {
    a->setOption(0, &runContext);
    return initAction(a, &engine_, &row_, xml);
  }
  std::string mail(int n) const { return MailDirs::read(spool_ + "/" + std::to_string(n) + ".eml"); }
  // The header lines of a spooled mail, Date left out.
  std::string head(int n) const {
    std::string text = mail(n), out;
    std::istringstream lines(text.substr(0, text.find("\n\n") + 1));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("Date: ", 0) != 0) out += line + "\n";
    return out;
  }
  std::string body(int n) const {
    std::string text = mail(n);
    return text.substr(text.find("\n\n") + 2);
  }
  size_t spooled() const { return MailDirs::count(spool_); }

  MailDirs dirs_;
  std::string root_, spool_, temp_;
  FakeEngine engine_;
  FakeRow row_;
};

TEST_F(Email, EachFiringMailsThatRowsRecipient) {
  Action a;
  ASSERT_TRUE(init(a.p, "<email><to>%%MAILTO%%</to><from>monitor@example.com</from>"
                        "<subject>Rule fired for %%CITY%%</subject><message>Value %%CITY%%, see %%NONE%%.</message>"
                        "<other>ignored</other></email>"));
  const char* rows[][2] = {{"ann@example.com", "Lyon"}, {"bob@example.com", "Oslo"}, {"cy@example.com", "Bonn"}};
  for (const auto& r : rows) {
    FakeRow firing;
    firing.text("mailto", r[0]);
    firing.text("CITY", r[1]);
    EXPECT_TRUE(a.p->run(&firing)) << a.p->getLastError().str();
  }
  ASSERT_EQ(spooled(), 3u) << "one message per firing";
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(head(i + 1), std::string("To: ") + rows[i][0] +
                               "\nFrom: monitor@example.com\nSubject: Rule fired for " + rows[i][1] + "\n");
    EXPECT_EQ(body(i + 1), std::string("Value ") + rows[i][1] + ", see .");
  }
  ASSERT_EQ(engine_.logged.size(), 3u);
  EXPECT_EQ(engine_.logged[0], "Send email to ann@example.com");
  EXPECT_EQ(engine_.logged[2], "Send email to cy@example.com");
  EXPECT_TRUE(a.p->end(&row_));
  EXPECT_TRUE(fs::is_empty(temp_)) << "no message file stays behind";
}

TEST_F(Email, OnlyARecipientAndLastElementsWin) {
  Action a;
  ASSERT_TRUE(init(a.p, "<EMAIL><TO>first@example.com</TO></EMAIL>"));
  EXPECT_TRUE(a.p->run(&row_));
  EXPECT_EQ(head(1), "To: first@example.com\n") << "no subject or sender";
  EXPECT_EQ(body(1), "");
  Action b;
  ASSERT_TRUE(init(b.p, "<Email><to>first@example.com</to><Subject>one</Subject><to>second@example.com</to>"
                        "<subject>two</subject><MESSAGE>a</MESSAGE><message>b</message></Email>"));
  EXPECT_TRUE(b.p->run(&row_));
  EXPECT_EQ(head(2), "To: second@example.com\nSubject: two\n");
  EXPECT_EQ(body(2), "b");
}

TEST_F(Email, ConfigurationIsCheckedBeforeTheData) {
  struct {
    const char* unset;
    const char* xml;
    const char* error;
  } cases[] = {
      {"BASE/EMAILCMD", "<email><to>x", "Event Plugin 363"},
      {"BASE/EMAILCMD", "<mail/>", "Event Plugin 363"},
      {"BASE/TEMP", "not xml", "Event Plugin 364"},
      {"BASE/TEMP", "<email><to>a@example.com</to></email>", "Event Plugin 364"},
  };
  for (const auto& c : cases) {
    set("BASE/EMAILCMD", dirs_.spoolCommand());
    set("BASE/TEMP", temp_);
    vqb_cfg_unset(vqbGetConfigOptions(), c.unset);
    Action a;
    EXPECT_FALSE(init(a.p, c.xml)) << c.xml;
    EXPECT_NE(a.p->getLastError().str().find(c.error), std::string::npos) << a.p->getLastError().str();
    EXPECT_TRUE(engine_.logged.empty());
    // An empty option counts as unset.
    set(c.unset, "");
    Action b;
    EXPECT_FALSE(init(b.p, c.xml));
    EXPECT_NE(b.p->getLastError().str().find(c.error), std::string::npos);
  }
}

TEST_F(Email, RefusedEventData) {
  struct {
    std::string xml;
    const char* inError;  // null: the last error stays empty
    bool logsRoot;
  } cases[] = {
      {"", nullptr, false},
      {"not xml", "", false},
      {"<email><to>a@example.com</to>", "", false},
      {"<!DOCTYPE email><email><to>a@example.com</to></email>", "", false},
      {"<mail><to>a@example.com</to></mail>", "Event Plugin 362", true},
      {"<email><from>a@example.com</from><subject>s</subject></email>", "Event Plugin 365", false},
      {"<email><pair><to>nested@example.com</to></pair></email>", "Event Plugin 365", false},
  };
  for (const auto& c : cases) {
    FakeEngine engine;
    Action a;
    a.p->setOption(0, &runContext);
    EXPECT_FALSE(initAction(a.p, &engine, &row_, c.xml)) << c.xml;
    std::string error = a.p->getLastError().str();
    if (c.inError == nullptr) {
      EXPECT_TRUE(error.empty()) << error;
    } else {
      EXPECT_FALSE(error.empty()) << c.xml;
      EXPECT_NE(error.find(c.inError), std::string::npos) << c.xml << ": " << error;
    }
    ASSERT_EQ(engine.logged.size(), c.logsRoot ? 1u : 0u) << c.xml;
    if (c.logsRoot) {
      EXPECT_EQ(engine.logged[0], "Failed to find email event data's XML root");
    }
  }
  EXPECT_EQ(spooled(), 0u);
}

TEST_F(Email, NoMailWithoutARunContext) {
  Action a;
  ASSERT_TRUE(initAction(a.p, &engine_, &row_, "<email><to>a@example.com</to></email>"));
  EXPECT_FALSE(a.p->run(&row_)) << "no option of kind 0 was set";
  EXPECT_TRUE(a.p->getLastError().str().empty());
  a.p->setOption(0, &runContext);
  EXPECT_TRUE(a.p->run(&row_));
  a.p->setOption(1, &runContext);  // another kind takes the run context away
  EXPECT_FALSE(a.p->run(&row_));
  a.p->setOption(0, nullptr);
  EXPECT_FALSE(a.p->run(&row_));
  EXPECT_EQ(spooled(), 1u);
  EXPECT_EQ(engine_.logged.size(), 1u);
}

TEST_F(Email, LineEndsFromTheRowAddNoHeader) {
  Action a;
  ASSERT_TRUE(init(a.p, "<email><to>%%TO%%</to><from>%%FROM%%</from><subject>Alert %%SUBJECT%%</subject>"
                        "<message>%%SUBJECT%%</message></email>"));
  row_.text("TO", "a@example.com\r\nBcc: spy@example.com");
  row_.text("FROM", "m@example.com\nReply-To: spy@example.com");
  row_.text("SUBJECT", "hi\r\nBcc: x");
  ASSERT_TRUE(a.p->run(&row_)) << a.p->getLastError().str();
  EXPECT_EQ(head(1),
            "To: a@example.com  Bcc: spy@example.com\nFrom: m@example.com Reply-To: spy@example.com\n"
            "Subject: Alert hi  Bcc: x\n");
  EXPECT_EQ(body(1), "hi\r\nBcc: x") << "the body keeps its lines";
  ASSERT_EQ(engine_.logged.size(), 1u);
  EXPECT_EQ(engine_.logged[0], "Send email to a@example.com  Bcc: spy@example.com");
}

TEST_F(Email, FailingMailCommandAndDirectory) {
  set("BASE/EMAILCMD", dirs_.script("busy.sh", "echo 'mailbox busy, try later' >&2; exit 75") + " -t");
  Action a;
  ASSERT_TRUE(init(a.p, "<email><to>a@example.com</to></email>"));
  EXPECT_FALSE(a.p->run(&row_));
  EXPECT_EQ(a.p->getLastError().str(), "The mail command exited with status 75: mailbox busy, try later");
  EXPECT_EQ(engine_.logged.size(), 1u) << "the send was logged before it failed";
  // The options are read once, in init: a later change does not reach it.
  set("BASE/EMAILCMD", dirs_.spoolCommand());
  EXPECT_FALSE(a.p->run(&row_));
  EXPECT_NE(a.p->getLastError().str().find("status 75"), std::string::npos);
  // A temporary directory that is gone fails the mail object's start.
  set("BASE/TEMP", root_ + "/gone");
  Action b;
  ASSERT_TRUE(init(b.p, "<email><to>a@example.com</to></email>"));
  EXPECT_FALSE(b.p->run(&row_));
  EXPECT_NE(b.p->getLastError().str().find("is not a writable directory"), std::string::npos);
  EXPECT_EQ(engine_.logged.size(), 2u) << "nothing logged before the mail object starts";
  EXPECT_EQ(spooled(), 0u);
}

TEST_F(Email, LargeData) {
  std::string to(10000, 'r');
  std::string xml = "<email>";
  for (int i = 0; i < 10000; i++) xml += "<to>" + std::to_string(i) + "@example.com</to>";
  xml += "<to>%%TO%%</to><message>" + std::string(1 << 20, 'b') + "</message></email>";
  row_.text("TO", to.c_str());
  Action a;
  ASSERT_TRUE(init(a.p, xml));
  ASSERT_TRUE(a.p->run(&row_)) << a.p->getLastError().str();
  EXPECT_EQ(head(1), "To: " + to + "\n");
  EXPECT_EQ(body(1).size(), (size_t)1 << 20);
}

}  // namespace
