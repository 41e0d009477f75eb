/*
** The code maps for SOAP and REST requests, the fault log, the error items
** of the WSDL generation, the REST error body, the HTTP header hooks, the
** packet logger's masking and the small helpers, on contexts in the test
** process.
*/
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server_process.h"
#include "soap_conn.h"
#include "soap_handlers.h"
#include "rest_front.h"
#include "rest_hook.h"
#include "rest_port.h"
#include "soap_util.h"
#include "sec_fixture.h"
#include "tempdir_testing.h"

namespace {

// This is the kind that RestKindOfEachRequest expects for paths under /OrvaneZenmarkBatchJob/rest.
// It is a reference into the shared table, so the address that Reset puts in ctx_.rest is that of
// the table's own row.
const rest_kind& k_batch_kind = rest_kinds[2];

// Each test gets an engine context of its own with a request_ctx hung on its user pointer, which
// is where the code under test finds the request id, the REST kind and the header flags. A null
// ctx_.rest makes the request a SOAP one. Tests with several cases call Reset between them; the
// log capture lets them check what was written for the current case.
class Handlers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The router table must be filled before a test looks up a path, and registering here lets
    // each test run alone.
    zsoap_rest_register(rest_router_table());
    soap_ = soap_new();
    ctx_ = request_ctx{};
    // The request id appears in the expected log lines as "rid:7".
    ctx_.rid = 7;
    soap_->user = &ctx_;
  }
  // The order matters: the context is detached from ctx_ first, then soap_destroy and soap_end
  // release what the engine's memory holds, and soap_free comes last because the two calls before
  // it still need the context.
  void TearDown() override {
    free(ctx_.ahead); /* what the connection's reader kept for a next request */
    soap_->user = nullptr;
    soap_destroy(soap_);
    soap_end(soap_);
    soap_free(soap_);
  }
  /* A fresh request on the same context. */
  void Reset(bool rest) {
    // Memory of the earlier case goes first, so strings taken from the engine must not be used
    // after a Reset. Of ctx_ only the REST kind is set again: flags such as auth_seen, te_seen or
    // framing_status keep their values, and a test that depends on them clears them itself.
    soap_destroy(soap_);
    soap_end(soap_);
    soap_->error = SOAP_OK;
    // The fault was allocated in the memory that soap_end releases, so the pointer must not
    // outlive it. A fault left here would also replace the text that a code map chooses.
    soap_->fault = nullptr;
    // Version 1 is SOAP 1.1, whose fault codes are the "SOAP-ENV:Client" and "SOAP-ENV:Server" the
    // tables expect; SOAP 1.2 names them Sender and Receiver.
    soap_->version = 1;
    ctx_.rest = rest ? &k_batch_kind : nullptr;
    log_.clear();
  }
  bool Logged(const std::string& line) const { return log_.has(line); }
  // For log lines whose end is not fixed, such as an engine message. A line shorter than the
  // prefix compares unequal and does no harm.
  bool LoggedPrefix(const std::string& prefix) const {
    for (const std::string& l : log_.all())
      if (l.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
  // No fault and a fault without a string both read as "", so cases can compare text without a
  // null test. FaultCode and Detail keep to the same rule.
  std::string FaultString() { return soap_->fault ? soap_fault_string(soap_) ?: "" : ""; }
  std::string FaultCode() {
    // soap_faultcode gives the address of the code's slot, so both the slot and the string in it
    // can be null.
    const char** code = soap_->fault ? soap_faultcode(soap_) : nullptr;
    return code && *code ? *code : "";
  }
  std::string Detail() {
    const char* d = soap_->fault ? soap_fault_detail(soap_) : nullptr;
    return d ? d : "";
  }
  vqsrv::log_capture log_;
  struct soap* soap_ = nullptr;
  request_ctx ctx_{};
};

// Each code runs once as SOAP and once as REST. For SOAP the map returns SOAP_FAULT and leaves the
// fault on the context; for REST it returns an HTTP status with the same fault string. Code -6,
// for example, gives a Client fault "Job Not Found", and 404 for REST. Code -16 has the same text
// but carries the detail "1", and -77, which has no text of its own, ends in the general one.
TEST_F(Handlers, JobMapForSoapAndRest) {
  struct {
    int code;
    const char* faultcode;
    const char* text;
    const char* detail;
    int rest_status;
  } cases[] = {
      {-106, "SOAP-ENV:Server", "Empty Job Log File", "", 500},
      {-29, "SOAP-ENV:Server", "Job Is Not Running", "", 404},
      {-28, "SOAP-ENV:Client", "State Generation Not Allowed", "", 500},
      {-27, "SOAP-ENV:Client", "Failed To Set Job Input", "", 500},
      {-25, "SOAP-ENV:Client", "Object Type Not Supported", "", 400},
      {-24, "SOAP-ENV:Client", "Required Job Not Installed", "", 500},
      {-23, "SOAP-ENV:Client", "State File Not Available", "", 500},
      {-22, "SOAP-ENV:Server", "Finished Job Not Found", "", 404},
      {-20, "SOAP-ENV:Client", "Invalid SOAP Request Contents", "", 400},
      {-19, "SOAP-ENV:Client", "Invalid Job Name", "", 400},
      {-16, "SOAP-ENV:Client", "Job Not Found", "1", 404},
      {-10, "SOAP-ENV:Server", "Error Accessing Repository", "", 500},
      {-6, "SOAP-ENV:Client", "Job Not Found", "", 404},
      {-4, "SOAP-ENV:Server", "Can't start new job; maximum number of jobs is already running", "",
       500},
      {-1, "SOAP-ENV:Server", "Request Failed (server log has details)", "", 500},
      {-77, "SOAP-ENV:Server", "Request Failed (server log has details)", "", 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Reset(false);
    EXPECT_EQ(zsoap_job_error(soap_, c.code), SOAP_FAULT);
    EXPECT_EQ(FaultCode(), c.faultcode);
    EXPECT_EQ(FaultString(), c.text);
    EXPECT_EQ(Detail(), c.detail);
    EXPECT_TRUE(Logged("<<<<< rid:7; finished processing request"));
    EXPECT_TRUE(Logged("rid:7; ZNS error " + std::to_string(c.code)));
    // Without this Reset the fault of the SOAP pass would still be set, and the REST pass would
    // check that fault and not one of its own.
    Reset(true);
    EXPECT_EQ(zsoap_job_error(soap_, c.code), c.rest_status);
    EXPECT_EQ(FaultString(), c.text);
  }
  // Denied access is the exception to the fault rule: -18 gives the plain HTTP status 403 for both
  // front ends and sets no fault.
  for (bool rest : {false, true}) {
    Reset(rest);
    EXPECT_EQ(zsoap_job_error(soap_, -18), 403);
    EXPECT_EQ(soap_->fault, nullptr);
  }
  Reset(false);
  EXPECT_EQ(zsoap_job_error(soap_, 0), 0);
  // Success must leave no error line in the log either.
  EXPECT_FALSE(Logged("rid:7; ZNS error 0"));
  /* the back end's own fault wins */
  Reset(false);
  soap_sender_fault(soap_, "Own Fault", nullptr);
  // By itself -6 would give "Job Not Found", so the text checked next shows that the map left the
  // fault in place.
  EXPECT_EQ(zsoap_job_error(soap_, -6), SOAP_FAULT);
  EXPECT_EQ(FaultString(), "Own Fault");
}

// The maps share code numbers but not meanings: -23 is "State File Not Available" for jobs and
// "Security / Authorization Is Disabled" here. They also differ for REST: the security map still
// returns SOAP_FAULT, while the list map returns 500 for its listed codes, even for "Job Not
// Found", where the job map gives 404.
TEST_F(Handlers, SecurityAndListMaps) {
  struct {
    int (*map)(struct soap*, int);
    int code;
    const char* text;
    int rest_result;
  } cases[] = {
      {zsoap_security_error, -23, "Security / Authorization Is Disabled", SOAP_FAULT},
      {zsoap_security_error, -20, "Invalid SOAP Request Contents", SOAP_FAULT},
      {zsoap_security_error, -19, "Invalid Job Name", SOAP_FAULT},
      {zsoap_security_error, -14, "Account Has No Permissions", SOAP_FAULT},
      {zsoap_security_error, -6, "Job Not Found", SOAP_FAULT},
      {zsoap_security_error, -2, "Out Of Memory", SOAP_FAULT},
      {zsoap_security_error, -12, "Request Failed (server log has details)", SOAP_FAULT},
      {zsoap_list_error, -20, "Invalid SOAP Request Contents", 500},
      {zsoap_list_error, -16, "Job Not Found", 500},
      {zsoap_list_error, -9, "Default Repository Not Found", 500},
      {zsoap_list_error, -2, "Out Of Memory", 500},
      {zsoap_list_error, -1, "Request Failed (server log has details)", 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.code));
    Reset(false);
    EXPECT_EQ(c.map(soap_, c.code), SOAP_FAULT);
    EXPECT_EQ(FaultString(), c.text);
    Reset(true);
    EXPECT_EQ(c.map(soap_, c.code), c.rest_result);
  }
  Reset(false);
  // As in the job map, -18 becomes a bare 403, for SOAP as well as REST.
  EXPECT_EQ(zsoap_security_error(soap_, -18), 403);
  EXPECT_TRUE(Logged("rid:7; ZNS error -18. Sending SOAP Fault..."));
  Reset(true);
  EXPECT_EQ(zsoap_list_error(soap_, -18), 403);
  EXPECT_FALSE(Logged("<<<<< rid:7; finished processing request")); /* not for REST */
}

// Covers the two ways a generation error is reported: as the fault of the whole request, or as one
// line in a list when a single object fails and the others go on.
TEST_F(Handlers, WsdlGenerationMapAndErrorItems) {
  struct {
    int code;
    const char* text;
  } cases[] = {{-23, "WSDL Generation Disabled"},
               {-20, "Invalid SOAP Request Contents"},
               {-16, "Object Not Found"},
               {-7, "Multi-job WSDL Generation Not Allowed"},
               {-4, "Can't start new job; maximum number of jobs is already running"},
               {-1, "Request Failed (server log has details)"}};
  for (const auto& c : cases) {
    Reset(false);
    EXPECT_EQ(zsoap_wsdl_gen_error(soap_, c.code), SOAP_FAULT);
    EXPECT_EQ(FaultString(), c.text);
  }
  Reset(false);
  EXPECT_EQ(zsoap_wsdl_gen_error(soap_, -18), 403);

  Reset(false);
  // The list starts as null with a count of 0, and the first append creates it. It lives in the
  // engine's memory, so the test never frees it.
  char** list = nullptr;
  int count = 0;
  // Here -18 becomes the text "Access Denied", not a 403. There is no Reset between the items, so
  // an item must not leave a fault behind: the next one would take its text from it.
  zsoap_wsdl_gen_item_error(soap_, &list, &count, "jobs\\a.ddf", -18);
  zsoap_wsdl_gen_item_error(soap_, &list, &count, "b.ddf", -2);
  zsoap_wsdl_gen_item_error(soap_, &list, &count, "c.ddf", -6);
  zsoap_wsdl_gen_item_error(soap_, &list, &count, "d.ddf", -99);
  // A fault that is already set wins over the code here too: the item below passes -2 but is
  // listed with this string and not as "Out Of Memory".
  soap_sender_fault(soap_, "Object Type Not Supported", nullptr);
  zsoap_wsdl_gen_item_error(soap_, &list, &count, "e.ddf", -2);
  ASSERT_EQ(count, 5);
  EXPECT_STREQ(list[0], "jobs\\a.ddf :: Access Denied");
  EXPECT_STREQ(list[1], "b.ddf :: Out Of Memory");
  EXPECT_STREQ(list[2], "c.ddf :: Object Not Found");
  EXPECT_STREQ(list[3], "d.ddf :: Request Failed (server log has details)");
  EXPECT_STREQ(list[4], "e.ddf :: Object Type Not Supported");
}

TEST_F(Handlers, FaultLog) {
  Reset(false);
  soap_->version = 1;
  soap_sender_fault(soap_, "Job Not Found", "1");
  zsoap_log_fault(soap_);
  /* one line: the log writes the fault's line breaks as "\n" */
  EXPECT_TRUE(Logged("SOAP 1.1 fault: SOAP-ENV:Client [no subcode]\\n\"Job Not Found\"\\nDetail: 1"));
  Reset(false);
  // With version 0 no SOAP version is named, and the line starts with the engine's error number
  // instead; SOAP_EOF is -1, hence "Error -1". Only the start is checked, since the text after it
  // comes from the engine.
  soap_->version = 0;
  soap_->error = SOAP_EOF;
  zsoap_log_fault(soap_);
  EXPECT_TRUE(LoggedPrefix("Error -1 fault: ")) << (log_.all().empty() ? "" : log_.all()[0]);
  Reset(false);
  zsoap_log_fault(soap_); /* no error: nothing */
  EXPECT_TRUE(log_.all().empty());
  // All bytes are zero, so the state field lacks the mark that soap_init sets. The logger must
  // notice this before it reads a fault or a user pointer. Plain free is right here because the
  // engine never set the block up.
  void* raw = calloc(1, sizeof(struct soap)); /* never initialised */
  zsoap_log_fault(static_cast<struct soap*>(raw));
  free(raw);
  EXPECT_TRUE(Logged("Error: soap struct state not initialized"));
}

TEST_F(Handlers, RestErrorBody) {
  // With os set the engine writes its response to this stream instead of a socket. Reset leaves os
  // alone, so the stream stays attached through all the cases.
  std::ostringstream out;
  soap_->os = &out;
  Reset(true);
  // The fault string becomes the "details" member of the JSON body.
  soap_sender_fault(soap_, "Job Not Found", nullptr);
  EXPECT_EQ(zsoap_rest_send_error(soap_, 404, 404, nullptr), 404);
  std::string text = out.str();
  EXPECT_NE(text.find("HTTP/1.1 404"), std::string::npos) << text;
  EXPECT_NE(text.find("Content-Type: application/vnd.orvane.error+json"), std::string::npos);
  EXPECT_NE(text.find("\"details\" : \"Job Not Found\""), std::string::npos);
  EXPECT_NE(text.find("\"version\" : 1"), std::string::npos);
  EXPECT_EQ(text.find("\"message\""), std::string::npos);
  EXPECT_TRUE(LoggedPrefix("<<<<< rid:7; sent "));
  /* the body went out already: the error sender sends nothing more */
  out.str("");
  EXPECT_EQ(zsoap_send_error(soap_), 404);
  EXPECT_EQ(out.str(), "");
  Reset(true);
  // Reset does not touch http_content, so it is cleared by hand before the next response.
  soap_->http_content = nullptr;
  // With -1 as the third argument and no fault set, the body gets a "message" that fits the HTTP
  // status: "Access Denied" for 403 and, below, "Failed To Authenticate" for 401.
  EXPECT_EQ(zsoap_rest_send_error(soap_, 403, -1, nullptr), 403);
  EXPECT_NE(out.str().find("\"message\" : \"Access Denied\""), std::string::npos);
  out.str("");
  EXPECT_EQ(zsoap_rest_send_error(soap_, 401, -1, nullptr), 401);
  EXPECT_NE(out.str().find("\"message\" : \"Failed To Authenticate\""), std::string::npos);
  // The stream is a local that ends with this test, while TearDown still works on the context, so
  // it is detached first.
  soap_->os = nullptr;
}

/* The port attaches the kind of a REST request to its connection, and
** detaches it for a path of no prefix: a connection never keeps the kind
** of an earlier request. A prefix whose "/" does not fit the endpoint marks
** the request. */
TEST_F(Handlers, RestKindOfEachRequest) {
  const struct {
    const char* path;
    const rest_kind* kind;
  } cases[] = {
      {"/OrvaneZenmarkRTDataJob/rest", &rest_kinds[0]},
      {"/OrvaneZenmarkBatchJob/rest/jobs", &rest_kinds[2]},
      {"/OrvaneZenmarkBatchJob/restX", nullptr},
      {"/", nullptr},
  };
  // The prefix has to end at a "/" or at the end of the path: "/rest" and "/rest/jobs" match, but
  // "/restX" does not.
  for (const auto& c : cases) {
    snprintf(soap_->path, sizeof soap_->path, "%s", c.path);
    snprintf(soap_->endpoint, sizeof soap_->endpoint, "http://h%s", c.path);
    // Starting from a kind that no case expects makes both results visible: a match must replace
    // it, and a path without a match must set it to null.
    ctx_.rest = &rest_kinds[1];
    EXPECT_EQ(rest_path_match(soap_), c.kind ? 1 : 0) << c.path;
    EXPECT_EQ(ctx_.rest, c.kind) << c.path;
    EXPECT_EQ(ctx_.rest_url_overflow, 0) << c.path;
  }
  // Host and path together come to 1023 characters: the path has 27, so the host gets 996. With
  // the closing zero that leaves no room in the endpoint for one more "/".
  std::string host(1023 - strlen("/OrvaneZenmarkBatchJob/rest"), 'h');
  snprintf(soap_->path, sizeof soap_->path, "%s", "/OrvaneZenmarkBatchJob/rest");
  snprintf(soap_->endpoint, sizeof soap_->endpoint, "%s/OrvaneZenmarkBatchJob/rest", host.c_str());
  // The path still matches; the overflow is reported only through the flag.
  EXPECT_EQ(rest_path_match(soap_), 1);
  EXPECT_EQ(ctx_.rest_url_overflow, 1);
}

// The hook is called directly, one header at a time, on one context without Reset. What a header
// leaves in ctx_ therefore acts on the next one, which is how duplicates and conflicts are tested
// and why the flags are cleared by hand in between.
TEST_F(Handlers, HeaderParsing) {
  auto parse = [this](const char* name, const std::string& value) {
    return http_parse_header_hook(soap_, name, value.c_str());
  };
  auto b64 = [this](const std::string& text) {
    // The length is passed on its own, so zero bytes inside the text are encoded too, as the last
    // two credential rows need.
    return std::string(soap_s2base64(soap_, reinterpret_cast<const unsigned char*>(text.data()),
                                     nullptr, static_cast<int>(text.size())));
  };
  // User and password part at the first colon, so "ann:s:e" gives the password "s:e". The longest
  // pair accepted is "u:" with 1021 bytes, 1023 in all; one byte more is refused as a whole and
  // not cut short.
  struct {
    std::string value;
    const char* user;
    const char* password; /* null with a user: 1021 bytes of 'p' */
    int refused;
  } auth[] = {
      {"Basic " + b64("ann:s:e"), "ann", "s:e", 0},
      {"basic " + b64("bo:"), "bo", "", 0},
      {"Basic", nullptr, nullptr, 0},
      {"Basic " + b64("nocolon"), nullptr, nullptr, 0},
      {"Basic !!!notbase64", nullptr, nullptr, 0},
      {"Bearer " + b64("a:b"), nullptr, nullptr, 0},
      {"Basic " + b64("u:" + std::string(1021, 'p')), "u", nullptr, 0},
      /* credentials that would be compared by a part of them are none and
      ** refused: too long for the 1023 bytes kept, or with a zero byte */
      {"Basic " + b64("u:" + std::string(1022, 'p')), nullptr, nullptr, 1},
      {"Basic " + b64(std::string(1500, 'x') + ":p"), nullptr, nullptr, 1},
      {"Basic " + b64(std::string("u:p\0x", 5)), nullptr, nullptr, 1},
      {"Basic " + b64(std::string("u\0x:p", 5)), nullptr, nullptr, 1},
  };
  for (const auto& a : auth) {
    SCOPED_TRACE(a.value.substr(0, 30));
    soap_->userid = soap_->passwd = nullptr;
    // With auth_seen still set, the next row would count as a second Authorization header and get
    // 400.
    ctx_.auth_seen = ctx_.cred_refused = 0;
    // Refused credentials do not fail the parse: the hook returns SOAP_OK, leaves user and
    // password null and records the refusal in cred_refused.
    EXPECT_EQ(parse("Authorization", a.value), SOAP_OK);
    EXPECT_STREQ(soap_->userid, a.user);
    if (a.password || !a.user) {
      EXPECT_STREQ(soap_->passwd, a.password);
    } else {
      EXPECT_EQ(soap_->passwd, std::string(1021, 'p'));
    }
    EXPECT_EQ(ctx_.cred_refused, a.refused);
  }
  /* a second Authorization header is refused */
  EXPECT_EQ(parse("Authorization", "Basic " + b64("a:b")), 400);
  EXPECT_EQ(ctx_.framing_status, 400);
  ctx_.framing_status = 0;
  // Compressed bodies are turned down at the header, whatever the case of its name; "identity"
  // changes nothing and passes.
  EXPECT_EQ(parse("Content-Encoding", "gzip"), SOAP_ZLIB_ERROR);
  EXPECT_EQ(parse("content-encoding", "deflate"), SOAP_ZLIB_ERROR);
  EXPECT_EQ(parse("Content-Encoding", "identity"), SOAP_OK);
  soap_->error = SOAP_OK;
  // A negative length and one too large for the number type are malformed, so both give 400 and
  // not the 413 of a length that is merely over the limit.
  EXPECT_EQ(parse("Content-Length", "-1"), 400);
  EXPECT_EQ(parse("Content-Length", "99999999999999999999999"), 400);
  ctx_.framing_status = 0;
  /* a length past the message limit: 413 before any of the body is read */
  soap_->recv_maxlength = 1000;
  EXPECT_EQ(parse("Content-Length", "1001"), 413);
  EXPECT_EQ(ctx_.framing_status, 413);
  ctx_.framing_status = 0;
  // Clears the record of an earlier length, so that 12 counts as the first one and only the later
  // 13 conflicts with it.
  ctx_.length_given = 0;
  EXPECT_EQ(parse("Content-Length", "12"), SOAP_OK);
  EXPECT_EQ(soap_->length, 12u);
  /* the same length again is one length; another, or chunks beside it, are refused */
  EXPECT_EQ(parse("Content-Length", "12"), SOAP_OK);
  EXPECT_EQ(parse("Content-Length", "13"), 400);
  EXPECT_EQ(parse("Transfer-Encoding", "chunked"), 400);
  // Without this the codings below would all be refused for standing beside a Content-Length.
  ctx_.length_given = 0;
  ctx_.framing_status = 0;
  // Case and trailing blanks do not matter for "chunked". A coding the server does not support
  // gives 501, even with "chunked" after it; a repeated "chunked" or a list with no coding in it
  // is malformed and gives 400.
  struct {
    const char* value;
    int rc;
  } codings[] = {{"chunked", SOAP_OK}, {"Chunked ", SOAP_OK}, {"xchunked", 501},
                 {"gzip, chunked", 501}, {"identity", 501}, {"chunked, chunked", 400},
                 {"", 400}, {",", 400}};
  for (const auto& c : codings) {
    SCOPED_TRACE(c.value);
    ctx_.te_seen = ctx_.body_chunked = ctx_.framing_status = 0;
    soap_->error = SOAP_OK;
    EXPECT_EQ(parse("Transfer-Encoding", c.value), c.rc);
    EXPECT_EQ(ctx_.body_chunked, c.rc == SOAP_OK ? 1 : 0);
  }
  /* chunks: no second Transfer-Encoding, no Content-Length; the engine never decodes them */
  ctx_.te_seen = 0;
  EXPECT_EQ(parse("Transfer-Encoding", "chunked"), SOAP_OK);
  EXPECT_EQ(parse("Transfer-Encoding", "chunked"), 400);
  EXPECT_EQ(parse("Content-Length", "3"), 400);
  // The engine's input mode must not change to chunked, because http_read_body takes the chunks
  // apart itself; with both at work the body would be decoded twice.
  EXPECT_NE(soap_->imode & SOAP_IO, SOAP_IO_CHUNK);
  soap_->error = SOAP_OK;
  // Set first, so that the 0 below can only come from the header.
  soap_->keep_alive = 1;
  EXPECT_EQ(parse("Connection", "close"), SOAP_OK);
  EXPECT_EQ(soap_->keep_alive, 0);
  EXPECT_EQ(parse("SOAPAction", "\"urn:x\""), SOAP_OK);
  EXPECT_STREQ(soap_->action, "urn:x");
  // The action parameter of the content type replaces the one from the SOAPAction header; both
  // lose their quotes.
  EXPECT_EQ(parse("Content-Type", "text/xml; action=\"urn:y\""), SOAP_OK);
  EXPECT_STREQ(soap_->action, "urn:y");
  EXPECT_EQ(parse("Host", "h:1"), SOAP_OK);
  EXPECT_STREQ(soap_->endpoint, "http://h:1");
  // A host longer than the endpoint buffer is cut to fit and is not an error.
  EXPECT_EQ(parse("Host", std::string(3000, 'h')), SOAP_OK);
  EXPECT_EQ(strlen(soap_->endpoint), sizeof soap_->endpoint - 1);
  EXPECT_EQ(parse("Accept", "application/json"), SOAP_OK);
  EXPECT_STREQ(ctx_.accept, "application/json");
  EXPECT_EQ(parse("ETag", "ABC"), SOAP_OK);
  EXPECT_STREQ(ctx_.etag, "ABC");
  EXPECT_EQ(parse("X-Forwarded-For", "10.0.0.1"), SOAP_OK);
  EXPECT_STREQ(soap_->proxy_from, "10.0.0.1");
}

// The mask must hold however the stream is split, even inside a header name or value. Names match
// in any case but only whole and at the start of a line, so "X: Authorization: a" stays as it is,
// and so does the body after the blank line. A scheme is shown as far as it matches "Basic": in
// "Bas" + "tard" the first three letters are out before the mismatch is seen, and the rest becomes
// "****".
TEST_F(Handlers, PacketMaskHidesCredentialsAcrossPackets) {
  struct {
    std::vector<std::string> packets;
    std::string expected;
  } cases[] = {
      {{"POST / HTTP/1.1\r\nAuthorization: Basic dTpw\r\nHost: x\r\n\r\n"},
       "POST / HTTP/1.1\r\nAuthorization: Basic ****\r\nHost: x\r\n\r\n"},
      {{"POST / HTTP/1.1\r\nauthoriz", "ation:  Basic dT", "pw\r\nX: Authorization: a\r\n"},
       "POST / HTTP/1.1\r\nauthorization:  Basic ****\r\nX: Authorization: a\r\n"},
      {{"AUTHORIZATION:c2VjcmV0\n"}, "AUTHORIZATION:****\n"},
      {{"Authorization: Basic\r\n"}, "Authorization: Basic\r\n"},
      {{"Authorization: Bas", "tard\r\n"}, "Authorization: Bas****\r\n"},
      {{"Authorization: Bearer abc\r\n"}, "Authorization: B****\r\n"},
      {{"Content-Type: text/xml\r\n\r\n<a>Authorization: x</a>"},
       "Content-Type: text/xml\r\n\r\n<a>Authorization: x</a>"},
      /* the other credential headers: a scheme shown for the proxy's only */
      {{"Proxy-Authoriz", "ation: Basic cDpw\r\nCookie: s=1; t=2\r\n"},
       "Proxy-Authorization: Basic ****\r\nCookie: ****\r\n"},
      {{"Set-Cookie: id=9\r\nX-API-KEY:k1\r\nx-auth-token: t\r\nCookies: c\r\n"},
       "Set-Cookie: ****\r\nX-API-KEY:****\r\nx-auth-token: ****\r\nCookies: c\r\n"},
      {{"X-Cookie: c\r\nAuthorizations: a\r\n"}, "X-Cookie: c\r\nAuthorizations: a\r\n"},
      /* a zero byte after a whole name is no more of it */
      {{std::string("Cookie\0\0: c\r\n", 13)}, std::string("Cookie")},
  };
  for (const auto& c : cases) {
    // This int is all that is carried from one packet to the next. It starts at 0 for each stream
    // and must be passed on unchanged between the calls.
    int state = 0;
    std::string got;
    for (const std::string& p : c.packets) {
      // The output can be longer than the input: the one-byte value "t" becomes four stars. The
      // buffer leaves room for that and for the closing zero.
      std::vector<char> out(p.size() * 2 + 16);
      zsoap_packet_mask(p.data(), p.size(), &state, out.data());
      got += out.data();
    }
    EXPECT_EQ(got, c.expected);
  }
}

// Whole requests go through the engine's header parser and then http_read_body. Chunk sizes are
// hexadecimal, so each "100" is 256 bytes: the first chunk fits the limit of 300, and the second
// would make 512 and gives SOAP_LENGTH. A body that ends early, such as 5 bytes of a stated 9,
// gives SOAP_EOF, while a chunk longer than its stated size gives 400.
TEST_F(Handlers, BodyReading) {
  struct {
    std::string request;
    int rc;
    std::string body;
  } cases[] = {
      {"POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello", SOAP_OK, "hello"},
      {"POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n", SOAP_OK, ""},
      {"POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
       SOAP_OK, "abcde"},
      {"POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 9\r\n\r\nshort", SOAP_EOF, ""},
      /* chunks that break their syntax, or end before the last */
      {"POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", 400, ""},
      {"POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", SOAP_EOF, ""},
      /* chunks past the message limit (300 bytes here): no body */
      {"POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n100\r\n" + std::string(256, 'a') +
           "\r\n100\r\n" + std::string(256, 'b') + "\r\n0\r\n\r\n",
       SOAP_LENGTH, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    Reset(true);
    // Clears the input mode bits that an earlier case or the context's defaults may have left, so
    // each request starts from the same mode.
    soap_->imode &= ~SOAP_IO;
    std::istringstream in(c.request);
    soap_->is = &in;
    // The hook has to be in place before soap_begin_recv, which reads the headers; it records the
    // length or the chunked coding that http_read_body relies on.
    soap_->fparsehdr = http_parse_header_hook;
    soap_->recv_maxlength = 300;
    zsoap_trace_attach(soap_, &ctx_);
    zsoap_request_begin(soap_, 0);
    ASSERT_EQ(soap_begin_recv(soap_), SOAP_OK);
    char* body = nullptr;
    // A start value other than 0 shows that a failed read really sets the length to 0.
    size_t len = 99;
    EXPECT_EQ(http_read_body(soap_, &body, &len), c.rc);
    if (c.rc == SOAP_OK) {
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(std::string(body, len), c.body);
      // The body is closed with a zero byte that the length does not count, so it can also be read
      // as a C string, even when it is empty.
      EXPECT_EQ(body[len], '\0');
    } else {
      EXPECT_EQ(body, nullptr);
      EXPECT_EQ(len, 0u);
    }
    // The stream ends with this pass of the loop, so the context must not keep pointing to it.
    soap_->is = nullptr;
  }
}

TEST_F(Handlers, SmallHelpers) {
  // Control characters below 0x20 become "?" in place, except tab, line feed and carriage return,
  // which XML 1.0 allows. Bytes from 0x7f up stay, so UTF-8 sequences survive.
  char text[] = "a\x01\tb\n\r\x0b\x0c\x1f \xc3\xa9\x7f";
  xml_sanitize_chars(text);
  EXPECT_STREQ(text, "a?\tb\n\r??? \xc3\xa9\x7f");
  EXPECT_STREQ(socket_error_text(10053),
               "the connection has been dropped, possibly due to a timeout on the remote host");
  EXPECT_STREQ(socket_error_text(10054), "the connection was reset by the remote host");
  EXPECT_STREQ(socket_error_text(5), "standard socket error code");
  const char* names[] = {"unknownType", "boolean", "integer", "decimal", "string", "date",
                         "unknownType"};
  // Types 1 to 5 have names; 0, 6 and the -1 below stand for any value outside them and give
  // "unknownType".
  for (int t = 0; t <= 6; t++) EXPECT_STREQ(field_type_name(t), names[t]);
  EXPECT_STREQ(field_type_name(-1), "unknownType");
  // The path is cut in place after its last separator, which may be "\\" or "/", and the separator
  // stays. A bare file name has none and becomes empty.
  char p1[] = "dir\\sub\\file.ddf", p2[] = "file.ddf", p3[] = "/tmp/x/y";
  path_strip_file(p1);
  path_strip_file(p2);
  path_strip_file(p3);
  EXPECT_STREQ(p1, "dir\\sub\\");
  EXPECT_STREQ(p2, "");
  EXPECT_STREQ(p3, "/tmp/x/");

  vqtest::TempDir tmp("vqsoaputil");
  std::string dir = tmp.path() + "/";
  // Only the directories above the last component are made, so c.txt itself does not exist yet.
  // Backslashes count as separators, and "a\\b" becomes two nested directories.
  EXPECT_EQ(create_parent_dirs((dir + "a\\b/c.txt").c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir + "a/b"));
  ASSERT_TRUE(vqsrv::write_file(dir + "a/b/c.txt", "x"));
  uint32_t mtime = 0;
  EXPECT_EQ(stat_object_file(3, dir.c_str(), "a\\b\\c.txt", &mtime), 0);
  EXPECT_GT(mtime, 0u);
  // The time is optional, so null may be passed for it. A missing file gives -6, and the log line
  // names the full path with the system's error 2, no such file.
  EXPECT_EQ(stat_object_file(3, dir.c_str(), "absent", nullptr), -6);
  EXPECT_TRUE(Logged("rid:3; failed to stat file: " + dir + "absent; err: 2"));
  ASSERT_TRUE(vqsrv::write_file(dir + "plainfile", "x"));
  // A plain file stands where a directory is needed, so the path cannot be made and the result is
  // -3.
  EXPECT_EQ(create_parent_dirs((dir + "plainfile/sub/x").c_str()), -3);
  // Null must be accepted and do nothing.
  zsoap_free_copy(nullptr);
}

}  // namespace
