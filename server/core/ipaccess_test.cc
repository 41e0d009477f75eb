/*
** Address restriction: rule texts, their errors, and the decisions of
** allow and deny lists, single addresses and ranges.
*/
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ipaccess.h"
#include "server_fixture.h"

namespace vqsrv {
namespace {

/* The decision of text for each address: 1 allowed, 0 refused. */
int allowed(const char* text, const char* addr) {
  // Zeroed, because ip_access_parse frees the old rules pointer, and because a null text must
  // leave list 0 with no rules.
  ip_access acc{};
  // The codes -1 and -2 lie outside the decisions 0 and 1, so a text or address that fails to
  // parse cannot pass for a refusal.
  if (text != nullptr && ip_access_parse(&acc.lists[0], text) != 0) return -1;
  uint8_t a[4];
  if (parse_ipv4(addr, a) != 0) return -2;
  int rc = ip_access_allowed(&acc, a, 0);
  ip_access_free(&acc);
  return rc;
}

TEST(IpAccess, Decisions) {
  struct {
    const char* text;
    const char* addr;
    int allowed;
  } cases[] = {
      {"allow 10.0.0.1 10.0.0.5-10.0.0.9", "10.0.0.7", 1},
      {"allow 10.0.0.1 10.0.0.5-10.0.0.9", "10.0.0.3", 0},
      {"allow 10.0.0.1 10.0.0.5-10.0.0.9", "10.0.0.1", 1},
      {"allow 10.0.0.1 10.0.0.5-10.0.0.9", "10.0.0.9", 1},
      {"allow 10.0.0.1 10.0.0.5-10.0.0.9", "10.0.0.10", 0},
      {"deny none", "1.2.3.4", 1},
      {"allow all", "1.2.3.4", 1},
      {"allow none", "1.2.3.4", 0},
      {"deny all", "1.2.3.4", 0},
      {"allow", "1.2.3.4", 1},
      {nullptr, "1.2.3.4", 1},
      {"deny 10.0.0.1", "10.0.0.2", 1},
      {"deny 10.0.0.1", "10.0.0.1", 0},
      /* ranges across bytes compare whole addresses */
      {"allow 10.0.0.200-10.0.1.10", "10.0.0.100", 0},
      {"allow 10.0.0.200-10.0.1.10", "10.0.0.250", 1},
      {"allow 10.0.0.200-10.0.1.10", "10.0.1.5", 1},
      {"allow 10.0.200.0-10.1.100.0", "10.1.50.0", 1},
      {"allow 10.0.200.0-10.1.100.0", "10.1.100.1", 0},
      {"allow\t 1.1.1.1 \t\t2.2.2.2  ", "2.2.2.2", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(allowed(c.text, c.addr), c.allowed) << (c.text ? c.text : "(none)") << " / " << c.addr;
}

TEST(IpAccess, InvalidTexts) {
  // The first two texts fail on the leading word, the others inside parse_ipv4: too few or too
  // many parts, an empty part, a missing end of a range, a stray character or a part above 255.
  const char* cases[] = {"permit all", "1.2.3.4", "allow 1.2.3", "allow 1.2.3.4.5", "allow 1..2.3",
                         "allow 1.2.3.4-", "allow -1.2.3.4", "allow 1.2.3.300", "deny 1.2.3.x",
                         "allow 1.2.3.4-1.2.3.4-1.2.3.5", "allow 256.0.0.1"};
  for (const char* text : cases) {
    // A fresh zeroed list for each text keeps the cases apart and gives the parser a null pointer
    // to free.
    ip_list list{};
    EXPECT_EQ(ip_access_parse(&list, text), -7) << text;
    free(list.rules);
  }
  uint8_t a[4];
  EXPECT_EQ(parse_ipv4("255.255.255.255", a), 0);
  EXPECT_EQ(a[0], 255);
  // parse_ipv4 takes no blanks itself; ip_access_parse has already cut them away when it passes a
  // token on.
  EXPECT_EQ(parse_ipv4("1.2.3.4 ", a), -1);
  EXPECT_EQ(parse_ipv4("", a), -1);
}

TEST(IpAccess, InitParsesTheConfiguredLists) {
  zns_core core{};
  // The texts must be heap copies, since ip_access_free hands them to free.
  core.ipacc.all_requests = strdup("allow 127.0.0.1");
  core.ipacc.post_delete = strdup("");
  core.ipacc.nosecurity = strdup("deny 127.0.0.1");
  ASSERT_EQ(ip_access_init(&core), 0);
  uint8_t local[4] = {127, 0, 0, 1}, other[4] = {10, 1, 1, 1};
  EXPECT_EQ(ip_access_allowed(&core.ipacc, local, IPACC_ALL_REQUESTS), 1);
  EXPECT_EQ(ip_access_allowed(&core.ipacc, other, IPACC_ALL_REQUESTS), 0);
  EXPECT_EQ(ip_access_allowed(&core.ipacc, other, IPACC_POST_DELETE), 1);
  EXPECT_EQ(ip_access_allowed(&core.ipacc, local, IPACC_NOSECURITY), 0);
  // This also nulls the three texts, so the second init sees only the post_delete text set below,
  // and its -7 shows that an error in the middle list is passed on.
  ip_access_free(&core.ipacc);
  core.ipacc.post_delete = strdup("permit 127.0.0.1");
  EXPECT_EQ(ip_access_init(&core), -7);
  ip_access_free(&core.ipacc);
}

TEST(IpAccess, TenThousandRules) {
  std::string text = "allow";
  for (int i = 0; i < 10000; i++)
    text += " 10." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256) + ".1";
  EXPECT_EQ(allowed(text.c_str(), "10.39.15.1"), 1); /* the last rule */
  EXPECT_EQ(allowed(text.c_str(), "10.39.16.1"), 0);
}

// Follows a bad text through the whole server: the start must fail, the log must hold the parser's
// message, and the events must carry its return code -7.
TEST_F(ServerTest, InvalidRestrictionStopsTheStart) {
  struct {
    const char* key;
    const char* value;
    const char* line;
  } cases[] = {
      {"ZMSERVER/IPACC/ALL_REQUESTS", "permit all", "restrict access value must start with allow or deny"},
      {"ZMSERVER/IPACC/POST_DELETE", "allow 1.2.3.300", "found invalid IP in restrict access config value line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    WriteConfig({{c.key, c.value}});
    EXPECT_FALSE(Start());
    EXPECT_NE(Log().find(c.line), std::string::npos);
    EXPECT_NE(Events().find("Initialization failed with -7"), std::string::npos);
  }
  // A valid text with a single address and a range must still let the server start and stop, so
  // the refusals above come from the texts and not from the keys being set.
  WriteConfig({{"ZMSERVER/IPACC/ALL_REQUESTS", "allow 127.0.0.1 10.0.0.1-10.0.0.9"}});
  ASSERT_TRUE(Start());
  EXPECT_EQ(Stop(), 0);
}

}  // namespace
}  // namespace vqsrv
