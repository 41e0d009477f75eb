/*
** The message layer on a memory connection: requests read into records
** whatever the order of their children, enumerations, skipped and refused
** children, defaults of missing members, and the writers' output.
*/
#include <string.h>

#include "soap_test_fixture.h"

using vqsoap_test::SoapLayerTest;

namespace {

// Sends requests through the complete serve path on a memory connection and checks the returned
// code, the record the handler got and the bytes written back. Tests put handlers into the shared
// soap_ops table; these store the request pointer and often a call count in variables that the
// test resets and then reads. The requests are inspected after Serve has returned, so the tests
// depend on the context keeping their memory until then. The wide order test captures records by
// type id and compares them as text written by the generated writer.
struct tolvxsd__SendJobLogRequestType* g_job_log;
int g_job_log_calls;
int on_job_log(struct soap*, struct tolvxsd__SendJobLogRequestType* req,
               struct tolvxsd__GetJobLogResponseType* resp) {
  g_job_log = req;
  g_job_log_calls++;
  // Static because the response is written after this handler has returned; a local array would be
  // gone by then. The values cover a zero byte, a leading zero digit and bytes above 127.
  static unsigned char bytes[] = {0x00, 0x1f, 0xab, 0xff};
  resp->fileName = const_cast<char*>("/logs/a.log");
  resp->data.__ptr = bytes;
  resp->data.__size = 4;
  // A negative number, so ResponseWriting can check that the sign is written.
  resp->nextchunkIdx = -1;
  return 0;
}

struct tolvxsd__SendMaxNumJobsRequestType* g_max;
int g_max_calls;
int on_max(struct soap*, struct tolvxsd__SendMaxNumJobsRequestType* req,
           struct tolvxsd__GetMaxNumJobsResponseType* resp) {
  g_max = req;
  // The count shows whether a refused request stopped before the handler, which the stored pointer
  // alone would not prove.
  g_max_calls++;
  resp->previousMax = 3;
  return 0;
}

// -1 is no object kind. A 0 found here later must have come from the handler and is not left over
// from the start.
int g_list_kind = -1;
int on_list(struct soap*, enum tolvxsd__ObjectType kind, struct tolvxsd__GetObjectListResponseType*) {
  g_list_kind = kind;
  return 0;
}

struct tolvxsd__SendTolvernServiceUnloadRequestType* g_unload;
int on_unload(struct soap*, struct tolvxsd__SendTolvernServiceUnloadRequestType* req,
              struct tolvxsd__GetTolvernServiceUnloadResponseType*) {
  g_unload = req;
  return 0;
}

// Returns success with a null text, the case in which the writer must leave the status element
// out. ResponseWriting relies on it.
int on_delete_null_status(struct soap*, struct tolvxsd__SendDeleteObjectRequestType*,
                          struct tolvxsd__GetDeleteObjectResponseType* resp) {
  resp->status = nullptr;
  return 0;
}

// The position in this array is the schema position, and job_log picks children by it.
const char* job_log_children[] = {"<jobId>J1</jobId>", "<filePath>out/x.txt</filePath>",
                                  "<getStats>1</getStats>", "<chunkIdx>5</chunkIdx>"};

// Puts the chosen children first and extra last, just before the end tag. For example, {3, 0}
// gives chunkIdx and then jobId. Because extra follows them, a repeated member placed there is a
// second occurrence.
std::string job_log(const std::vector<int>& order, const std::string& extra = "") {
  std::string body = "<tolvxsd:SendJobLogRequest>";
  for (int i : order) body += job_log_children[i];
  return body + extra + "</tolvxsd:SendJobLogRequest>";
}

}  // namespace

/* Schema order, reverse order, a second single member and unknown children
** with ids and children of their own all read the same record. */
TEST_F(SoapLayerTest, RequestChildrenInAnyOrderReadTheSame) {
  soap_ops.get_job_log = on_job_log;
  // In the third case J2 and 9 come after J1 and 5, so the expectations below also say that the
  // first occurrence wins. In the last one the unknown x stands before the known children, and its
  // nested y and z drive the skipper's recursion.
  const std::string cases[] = {
      job_log({0, 1, 2, 3}),
      job_log({3, 2, 1, 0}),
      job_log({0, 1, 2, 3}, "<jobId>J2</jobId><chunkIdx>9</chunkIdx>"),
      std::string("<tolvxsd:SendJobLogRequest><x id=\"i1\"><y><z/></y></x>") +
          job_log_children[3] + job_log_children[1] + job_log_children[2] + job_log_children[0] +
          "</tolvxsd:SendJobLogRequest>",
  };
  for (const std::string& body : cases) {
    SCOPED_TRACE(body);
    // Cleared for each case; otherwise the record of the previous case would satisfy the checks
    // when the handler did not run.
    g_job_log = nullptr;
    ASSERT_EQ(Serve(body), 0) << Out();
    ASSERT_NE(g_job_log, nullptr);
    EXPECT_STREQ(g_job_log->jobId, "J1");
    EXPECT_STREQ(g_job_log->filePath, "out/x.txt");
    EXPECT_EQ(g_job_log->getStats, 1);
    EXPECT_EQ(g_job_log->chunkIdx, 5);
  }
  // Only the last case contains an x, so both trace lines come from skipping it.
  EXPECT_TRUE(Traced("Unexpected element 'x' in input"));
  EXPECT_TRUE(Traced("IGNORING element 'x'"));
}

/* Missing members keep their defaults and the handler still runs; a nil
** request element gives the handler no record. */
TEST_F(SoapLayerTest, MissingMembersAndNilRequests) {
  soap_ops.get_job_log = on_job_log;
  g_job_log = nullptr;
  ASSERT_EQ(Serve("<tolvxsd:SendJobLogRequest><jobId>J</jobId></tolvxsd:SendJobLogRequest>"), 0);
  ASSERT_NE(g_job_log, nullptr);
  // An absent number reads as 0, but an absent text is null and not an empty string. Handlers have
  // to expect the null.
  EXPECT_EQ(g_job_log->chunkIdx, 0);
  EXPECT_EQ(g_job_log->filePath, nullptr);

  g_job_log_calls = 0;
  // The address 1 is a marker that is compared and never dereferenced. A null found afterwards
  // shows that the handler itself stored null.
  g_job_log = reinterpret_cast<struct tolvxsd__SendJobLogRequestType*>(1);
  ASSERT_EQ(Serve("<tolvxsd:SendJobLogRequest xsi:nil=\"true\"/>"), 0);
  EXPECT_EQ(g_job_log_calls, 1);
  EXPECT_EQ(g_job_log, nullptr);
}

/* Enumeration texts: names with blanks around them, numbers in range, and
** a self-closed element (number 0) are taken; others are a type mismatch
** and the handler does not run. */
TEST_F(SoapLayerTest, EnumerationTexts) {
  soap_ops.max_num_jobs = on_max;
  // TOLVERN is 1 and PROCSVCWSDL is 11, so 12 and -1 lie just outside the two ends. The lower-case
  // name and TOLVERNX show that names must match exactly, in case and in length.
  struct {
    const char* text;
    int rc;
    int value;
  } cases[] = {{"TOLVERN", 0, 1},     {" TOLVERN ", 0, 1},      {"1", 0, 1},
               {"PROCSVCWSDL", 0, 11}, {"11", 0, 11},          {"", 0, 0},
               {"12", SOAP_TYPE, 0},   {"-1", SOAP_TYPE, 0},    {"tolvern", SOAP_TYPE, 0},
               {"TOLVERNX", SOAP_TYPE, 0}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.text);
    g_max_calls = 0;
    g_max = nullptr;
    // The empty text stands for a self-closed element, so that row tests the element without
    // content.
    std::string objtype = *tc.text ? std::string("<objType>") + tc.text + "</objType>" : "<objType/>";
    int rc = Serve("<tolvxsd:SendMaxNumJobsRequest><maxNum>4</maxNum>" + objtype +
                   "</tolvxsd:SendMaxNumJobsRequest>");
    EXPECT_EQ(rc, tc.rc) << Out();
    if (tc.rc == 0) {
      ASSERT_EQ(g_max_calls, 1);
      EXPECT_EQ(g_max->objType, tc.value);
      // The neighbouring member is checked too, so reading the enumeration must not disturb
      // maxNum.
      EXPECT_EQ(g_max->maxNum, 4);
    } else {
      EXPECT_EQ(g_max_calls, 0);
    }
  }
}

/* The bare ObjectType request: a self-closed element asks for kind 0; the
** optional svcType self-closed is a present 0. */
TEST_F(SoapLayerTest, SelfClosedEnumerations) {
  soap_ops.get_object_list = on_list;
  soap_ops.get_tolvern_service_unload = on_unload;
  g_list_kind = -1;
  ASSERT_EQ(Serve("<tolvxsd:SendObjectListRequest/>"), 0) << Out();
  EXPECT_EQ(g_list_kind, 0);
  // Here the enumeration is the whole request element, and blanks around the name are dropped just
  // as in a member. PROCSERVICE is 3.
  ASSERT_EQ(Serve("<tolvxsd:SendObjectListRequest> PROCSERVICE </tolvxsd:SendObjectListRequest>"),
            0);
  EXPECT_EQ(g_list_kind, 3);

  g_unload = nullptr;
  ASSERT_EQ(Serve("<tolvxsd:SendTolvernServiceUnloadRequest><svcType/><unloadSvc><name>s</name>"
                  "<svcId>-1</svcId><flag>1</flag></unloadSvc></tolvxsd:SendTolvernServiceUnloadRequest>"),
            0)
      << Out();
  ASSERT_NE(g_unload, nullptr);
  // An optional member is a pointer: null when the element is absent, and pointing at 0 when it is
  // present but empty.
  ASSERT_NE(g_unload->svcType, nullptr);
  EXPECT_EQ(*g_unload->svcType, 0);
  ASSERT_EQ(g_unload->__sizeunloadSvc, 1);
  EXPECT_EQ(g_unload->unloadSvc[0]->svcId, -1);
  // The variable is not cleared first, but the earlier record had a svcType. The null below can
  // therefore only belong to the new one.
  ASSERT_EQ(Serve("<tolvxsd:SendTolvernServiceUnloadRequest/>"), 0);
  EXPECT_EQ(g_unload->svcType, nullptr);
}

/* Refused children: one in the envelope namespace is a tag mismatch, an
** unknown one marked mustUnderstand a must-understand fault; integers that
** are no decimal 32-bit number are a type mismatch. */
TEST_F(SoapLayerTest, RefusedChildren) {
  soap_ops.get_job_log = on_job_log;
  // 4294967296 is 2 to the power 32, which would wrap to 0 in 32 bits, so the case shows that
  // overflow is refused and not cut. The last row holds a valid number and fails on its xsi:type
  // alone.
  struct {
    const char* inner;
    int rc;
  } cases[] = {
      {"<SOAP-ENV:Body/>", SOAP_TAG_MISMATCH},
      {"<zz SOAP-ENV:mustUnderstand=\"1\">x</zz>", SOAP_MUSTUNDERSTAND},
      {"<chunkIdx>12a</chunkIdx>", SOAP_TYPE},
      {"<chunkIdx>4294967296</chunkIdx>", SOAP_TYPE},
      {"<chunkIdx xsi:type=\"xsd:string\">1</chunkIdx>", SOAP_TYPE},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.inner);
    g_job_log_calls = 0;
    // A valid jobId comes first, so the failure has to come from the child under test.
    EXPECT_EQ(Serve(std::string("<tolvxsd:SendJobLogRequest><jobId>J</jobId>") + tc.inner +
                    "</tolvxsd:SendJobLogRequest>"),
              tc.rc);
    EXPECT_EQ(g_job_log_calls, 0);
    EXPECT_NE(Out().find("SOAP-ENV:Fault"), std::string::npos);
  }
  EXPECT_TRUE(Traced("REJECTING element 'SOAP-ENV:Body'"));

  /* xsi:type on a record: its own type is taken, another one refused */
  static int acl_calls;
  // The counter is static so that the lambda can use it without a capture; a lambda with captures
  // does not convert to the plain function pointer of soap_ops. It keeps its value between runs,
  // hence the reset.
  acl_calls = 0;
  soap_ops.get_acl = [](struct soap*, struct tolvxsd__SendGetACLRequestType*,
                        struct tolvxsd__GetGetACLResponseType*) {
    acl_calls++;
    return 0;
  };
  EXPECT_EQ(Serve("<tolvxsd:SendGetACLRequest><object xsi:type=\"tolvxsd:ObjectDefinition\">"
                  "<objectName>n</objectName></object></tolvxsd:SendGetACLRequest>"),
            0)
      << Out();
  EXPECT_EQ(acl_calls, 1);
  EXPECT_EQ(Serve("<tolvxsd:SendGetACLRequest><object xsi:type=\"tolvxsd:DateTime\">"
                  "<objectName>n</objectName></object></tolvxsd:SendGetACLRequest>"),
            SOAP_TYPE);
  // Still 1 from the accepted request, so the refused one never reached the handler.
  EXPECT_EQ(acl_calls, 1);
}

/* DataRow values interleaved with reserved keep their order; self-closed
** is an empty text and nil a null text, both counted. */
TEST_F(SoapLayerTest, DataRowValuesKeepOrderAndCountNil) {
  std::string body =
      "<tolvxsd:SendTolvernServiceRequest><serviceName>svc</serviceName>"
      "<dataRows><value>a</value><reserved>7</reserved><value/><value xsi:nil=\"true\"/>"
      "<value>d</value></dataRows><timeout>30</timeout></tolvxsd:SendTolvernServiceRequest>";
  // No handler is installed, yet the result is 0: this operation is not served through soap_ops.
  // Its command id and decoded request are left in the connection for the caller.
  ASSERT_EQ(Serve(body), 0) << Out();
  EXPECT_EQ(c_.command, SOAP_CMD_DATA_SVC_RUN);
  auto* req = static_cast<struct tolvxsd__SendTolvernServiceRequestType*>(c_.service_request);
  ASSERT_NE(req, nullptr);
  EXPECT_STREQ(req->serviceName, "svc");
  ASSERT_NE(req->timeout, nullptr);
  EXPECT_EQ(*req->timeout, 30);
  ASSERT_EQ(req->__sizedataRows, 1);
  struct tolvxsd__DataRow* row = req->dataRows[0];
  EXPECT_EQ(row->reserved, 7);
  // The four are a, the empty text, the nil and d. The reserved element between the values is not
  // counted and does not split the list.
  ASSERT_EQ(row->__sizevalue, 4);
  EXPECT_STREQ(row->value[0], "a");
  EXPECT_STREQ(row->value[1], "");
  // Nil keeps its place as a null entry. Dropping it would move d to index 2 and shift the values
  // after it.
  EXPECT_EQ(row->value[2], nullptr);
  EXPECT_STREQ(row->value[3], "d");
  EXPECT_TRUE(Out().empty()) << "a read-only request is answered later";
}

/* The writers: hexBinary inline with two digits per byte, a null required
** text left out (not nil), no xsi:type, and the SOAP header only when the
** request had one. */
TEST_F(SoapLayerTest, ResponseWriting) {
  soap_ops.get_job_log = on_job_log;
  ASSERT_EQ(Serve("<tolvxsd:SendJobLogRequest><jobId>J</jobId></tolvxsd:SendJobLogRequest>"), 0);
  std::string out = Out();
  EXPECT_NE(out.find("HTTP/1.1 200 OK"), std::string::npos) << out;
  EXPECT_NE(out.find("<tolvxsd:GetJobLogResponse>"), std::string::npos) << out;
  // The bytes 00, 1f, ab and ff come out as upper-case digits, with the leading zeros kept.
  EXPECT_NE(out.find("<data>001FABFF</data>"), std::string::npos) << out;
  EXPECT_NE(out.find("<nextchunkIdx>-1</nextchunkIdx>"), std::string::npos);
  EXPECT_EQ(out.find("xsi:type"), std::string::npos);
  EXPECT_EQ(out.find("SOAP-ENV:Header"), std::string::npos);
  // All six prefixes of the namespace table are declared, whether the body uses them or not.
  for (const char* prefix : {"xmlns:SOAP-ENV=", "xmlns:SOAP-ENC=", "xmlns:xsi=", "xmlns:xsd=",
                             "xmlns:tolvwsdl=", "xmlns:tolvxsd="})
    EXPECT_NE(out.find(prefix), std::string::npos) << prefix;

  // The second argument puts an empty header into the request; the body is the same as before. The
  // difference in the output therefore comes from the header.
  ASSERT_EQ(Serve("<tolvxsd:SendJobLogRequest><jobId>J</jobId></tolvxsd:SendJobLogRequest>",
                  "<SOAP-ENV:Header></SOAP-ENV:Header>"),
            0);
  EXPECT_NE(Out().find("<SOAP-ENV:Header></SOAP-ENV:Header>"), std::string::npos) << Out();

  soap_ops.delete_object = on_delete_null_status;
  ASSERT_EQ(Serve("<tolvxsd:SendDeleteObjectRequest/>"), 0);
  out = Out();
  EXPECT_NE(out.find("<tolvxsd:GetDeleteObjectResponse>"), std::string::npos) << out;
  EXPECT_EQ(out.find("<status"), std::string::npos) << out;
  // The search covers the whole output, so the status may not appear as a nil element under any
  // prefix.
  EXPECT_EQ(out.find("nil"), std::string::npos) << out;
}

/* Envelopes the engine refuses or accepts, and the input limits. */
TEST_F(SoapLayerTest, EnvelopesAndLimits) {
  soap_ops.get_job_log = on_job_log;
  const std::string ok_body = "<tolvxsd:SendJobLogRequest><jobId>J</jobId></tolvxsd:SendJobLogRequest>";

  std::string soap12 = zsoap_memconn_request(ok_body);
  // Cuts the request from its Content-Length line to the end, leaving the request line and the
  // headers before it. The new length and the changed envelope are appended below.
  soap12.replace(soap12.find("Content-Length: "), std::string::npos, "");
  std::string env12 = zsoap_memconn_request(ok_body);
  // The 4 steps over the blank line, so that only the envelope remains.
  env12 = env12.substr(env12.find("\r\n\r\n") + 4);
  env12.replace(env12.find("http://schemas.xmlsoap.org/soap/envelope/"),
                strlen("http://schemas.xmlsoap.org/soap/envelope/"),
                "http://www.w3.org/2003/05/soap-envelope");
  // The length is counted again because the SOAP 1.2 URI is two characters shorter than the one it
  // replaces. With the old number the reader would expect two bytes that never come.
  soap12 += "Content-Length: " + std::to_string(env12.size()) + "\r\n\r\n" + env12;
  g_job_log_calls = 0;
  EXPECT_EQ(c_.serve(soap12), 0) << c_.out();
  EXPECT_EQ(g_job_log_calls, 1);

  // 10000 levels against a limit of 256. The n elements are unknown to the record, so it is the
  // skipper that descends into them.
  std::string deep;
  for (int i = 0; i < 10000; i++) deep += "<n>";
  for (int i = 0; i < 10000; i++) deep += "</n>";
  g_job_log_calls = 0;
  EXPECT_NE(Serve("<tolvxsd:SendJobLogRequest>" + deep + "</tolvxsd:SendJobLogRequest>"), 0);
  EXPECT_EQ(g_job_log_calls, 0);

  std::string many = "<tolvxsd:SendTolvernServiceRequest><dataRows>";
  // Twice the 100000 occurrences allowed for one repeated member, although the message stays far
  // below the size limit.
  for (int i = 0; i < 200000; i++) many += "<value>v</value>";
  many += "</dataRows></tolvxsd:SendTolvernServiceRequest>";
  EXPECT_NE(Serve(many), 0);

  std::string doctype = zsoap_memconn_request(ok_body);
  std::string env = doctype.substr(doctype.find("\r\n\r\n") + 4);
  env.insert(env.find("<SOAP-ENV:Envelope"), "<!DOCTYPE x [<!ENTITY e \"boom\">]>");
  // Replaces the 9 characters from the start tag through the next angle bracket, so the text J
  // becomes a reference to the entity declared just above.
  env.replace(env.find("<jobId>J<"), 9, "<jobId>&e;<");
  std::string http = doctype.substr(0, doctype.find("Content-Length: ")) +
                     "Content-Length: " + std::to_string(env.size()) + "\r\n\r\n" + env;
  g_job_log = nullptr;
  // Both outcomes pass, a refused document as well as one read without expansion. Only a jobId
  // holding the entity's text fails the test.
  int rc = c_.serve(http);
  /* the engine never expands a document's own entities */
  if (rc == 0 && g_job_log && g_job_log->jobId) { EXPECT_EQ(strstr(g_job_log->jobId, "boom"), nullptr); }
}

/* Malformed values inside request records fail before the handler. */
TEST_F(SoapLayerTest, MalformedValues) {
  int calls = 0;
  // The handler has to be a lambda without captures, so it reaches the local count through this
  // static pointer. The pointer is set anew on each run, as calls is a new variable each time.
  static int* counter;
  counter = &calls;
  soap_ops.post_object = [](struct soap*, struct tolvxsd__SendPostObjectRequestType*,
                            struct tolvxsd__GetPostObjectResponseType*) {
    ++*counter;
    return 0;
  };
  // In order: an odd number of hex digits, characters that are no hex digits, an integer with a
  // trailing letter, and a name that only begins like the known DSN.
  const char* bad[] = {
      "<data>ABC</data>",
      "<data>ZZ</data>",
      "<genWsdl>1x</genWsdl>",
      "<object><objectName>n</objectName><objectType>DSN2</objectType></object>",
  };
  for (const char* inner : bad) {
    SCOPED_TRACE(inner);
    EXPECT_NE(Serve(std::string("<tolvxsd:SendPostObjectRequest>") + inner +
                    "</tolvxsd:SendPostObjectRequest>"),
              0);
  }
  EXPECT_EQ(calls, 0);
  // A well-formed request with hex digits in both cases gets through. This shows that the handler
  // was installed, so the 0 above comes from the bad values.
  ASSERT_EQ(Serve("<tolvxsd:SendPostObjectRequest><data>0aFF</data><replace>1</replace>"
                  "</tolvxsd:SendPostObjectRequest>"),
            0)
      << Out();
  EXPECT_EQ(calls, 1);
}

/* The converters outside the readers: names, numbers, blanks, range ends,
** and numbers without a name written as digits. */
TEST_F(SoapLayerTest, EnumerationConverters) {
  struct soap* s = &c_.soap;
  // The pairs around the upper ends are 15 and 16 for the permission bits, where the last valid
  // number stands beside the first refused one. Blanks, case and the empty text are tried without
  // any XML around them.
  struct {
    int (*from)(struct soap*, const char*, int*);
    const char* text;
    int rc;
    int value;
  } cases[] = {
      {zsoap_text_to_cmd_perm_bit, "execPROFJOB", 0, 3},  {zsoap_text_to_cmd_perm_bit, "15", 0, 15},
      {zsoap_text_to_cmd_perm_bit, "16", SOAP_TYPE, 0},   {zsoap_text_to_account_type, " GROUP", 0, 1},
      {zsoap_text_to_account_type, "2", SOAP_TYPE, 0},    {zsoap_text_to_access_value, "INHERIT", 0, 2},
      {zsoap_text_to_access_value, "allow", SOAP_TYPE, 0}, {zsoap_text_to_field_type, "DATE", 0, 5},
      {zsoap_text_to_field_type, "6", SOAP_TYPE, 0},      {zsoap_text_to_object_type, "", 0, 0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.text);
    // -7 is no expected value in the table, so a match proves that the converter wrote its result.
    // After a failure v is not checked, because the converter leaves it alone.
    int v = -7;
    EXPECT_EQ(tc.from(s, tc.text, &v), tc.rc);
    if (tc.rc == 0) { EXPECT_EQ(v, tc.value); }
  }
  EXPECT_STREQ(zsoap_object_type_to_text(s, 1), "TOLVERN");
  EXPECT_STREQ(zsoap_cmd_perm_bit_to_text(s, 15), "listPROFJOB");
  // 42 is no field type, so the digits come back in place of a name.
  EXPECT_STREQ(zsoap_field_type_to_text(s, 42), "42");
}

namespace {

/* The last request a capturing handler saw, and its generated type id. */
const void* g_captured;
// Needed beside the pointer because g_captured is untyped: soap_putelement chooses the writer by
// this id.
int g_captured_type;

// Only the type id is given where a row is filled; the two record types are deduced from the
// signature of that row. The compiler does not check that the id fits the row, and a wrong one
// would make canonical write the record with the wrong writer.
template <int TypeId, typename Request, typename Response>
int capture(struct soap*, Request* req, Response*) {
  g_captured = req;
  g_captured_type = TypeId;
  return SOAP_OK;
}

/* The record written back with the generated writer: equal texts mean
** equal records. */
std::string canonical(struct soap* soap) {
  // Borrows the context's output stream for one record. The stream is put back only after
  // soap_end_send, so that buffered bytes reach this text and not the connection's output.
  std::ostringstream out;
  std::ostream* saved = soap->os;
  soap->os = &out;
  soap_begin_send(soap);
  soap_putelement(soap, g_captured, "record", -1, g_captured_type);
  soap_end_send(soap);
  soap->os = saved;
  return out.str();
}

// One string may hold several elements. Reversing swaps whole strings, so repeated elements whose
// order matters are kept together in one of them.
struct request_case {
  const char* element;
  std::vector<std::string> children; /* schema order */
};

}  // namespace

/* Every request record with children read in schema order, in reverse
** order, and with a second occurrence of its first single member (skipped)
** gives the same record. */
TEST_F(SoapLayerTest, EveryRequestTypeReadsTheSameInAnyOrder) {
  // The rows replaced below are those whose request is a record. The four left as they are take a
  // bare text or an enumeration, which has no children to reorder.
  soap_ops = zsoap_memconn_answer_all();
  soap_ops.max_num_jobs = capture<SOAP_TYPE_tolvxsd__SendMaxNumJobsRequestType>;
  soap_ops.get_object_list2 = capture<SOAP_TYPE_tolvxsd__SendObjectListRequest2Type>;
  soap_ops.get_tolvern_service_preload = capture<SOAP_TYPE_tolvxsd__SendTolvernServicePreloadRequestType>;
  soap_ops.get_tolvern_service_unload = capture<SOAP_TYPE_tolvxsd__SendTolvernServiceUnloadRequestType>;
  soap_ops.get_job_status = capture<SOAP_TYPE_tolvxsd__SendJobStatusRequestType>;
  soap_ops.get_job_status2 = capture<SOAP_TYPE_tolvxsd__SendJobStatus2RequestType>;
  soap_ops.get_executing_job_info = capture<SOAP_TYPE_tolvxsd__SendExecutingJobInfoRequestType>;
  soap_ops.get_job_log = capture<SOAP_TYPE_tolvxsd__SendJobLogRequestType>;
  soap_ops.get_obj_file = capture<SOAP_TYPE_tolvxsd__SendObjFileRequestType>;
  soap_ops.post_object = capture<SOAP_TYPE_tolvxsd__SendPostObjectRequestType>;
  soap_ops.delete_object = capture<SOAP_TYPE_tolvxsd__SendDeleteObjectRequestType>;
  soap_ops.run_profile_job = capture<SOAP_TYPE_tolvxsd__SendRunProfileJobRequestType>;
  soap_ops.run_tolvern_job = capture<SOAP_TYPE_tolvxsd__SendRunTolvernJobRequestType>;
  soap_ops.work_flow_job_params = capture<SOAP_TYPE_tolvxsd__SendWorkFlowJobParamsRequestType>;
  soap_ops.terminate_job = capture<SOAP_TYPE_tolvxsd__SendTerminateJobRequestType>;
  soap_ops.delete_job_log = capture<SOAP_TYPE_tolvxsd__SendDeleteJobLogRequestType>;
  soap_ops.generate_wsdl = capture<SOAP_TYPE_tolvxsd__SendGenerateWsdlRequestType>;
  soap_ops.list_accounts = capture<SOAP_TYPE_tolvxsd__SendListAccountsRequestType>;
  soap_ops.set_permissions = capture<SOAP_TYPE_tolvxsd__SendSetPermissionsRequestType>;
  soap_ops.delete_account = capture<SOAP_TYPE_tolvxsd__SendDeleteAccountRequestType>;
  soap_ops.get_acl = capture<SOAP_TYPE_tolvxsd__SendGetACLRequestType>;
  soap_ops.set_acl = capture<SOAP_TYPE_tolvxsd__SendSetACLRequestType>;

  const std::string obj = "<object><objectName>a\\b</objectName><objectType>TOLVERN</objectType></object>";
  const std::string table =
      "<inDataTables><tableName>t</tableName><tableFields><fieldName>f</fieldName>"
      "<fieldType>INTEGER</fieldType><fieldLength>4</fieldLength></tableFields>"
      "<tableRows><value>1</value><reserved>0</reserved></tableRows></inDataTables>";
  const std::string var = "<varValue><varName>v</varName><varValue>x</varValue></varValue>";
  // Only some members of the date record are given; the others stay at their defaults and must do
  // so in both orders.
  const std::string when = "<unixTime>5</unixTime><year>2026</year><month>1</month>";
  const std::string account =
      "<account><accId>ann</accId><accType>GROUP</accType><perms><permDescr>d</permDescr>"
      "<permBit>listPROFJOB</permBit><bitVal>INHERIT</bitVal></perms></account>";
  // The two ACEs differ in account and permission, so a reader that swapped them would change the
  // canonical text. Their order stays fixed inside this string.
  const std::string acl =
      "<acl>" + obj + "<ownerId>o</ownerId><ACEs><accId>x</accId><perm>DENY</perm></ACEs>"
      "<ACEs><accId>y</accId><perm>ALLOW</perm></ACEs></acl>";
  // The elements in braces are the direct children of the request. Nested records keep their inner
  // order when the list is reversed.
  const request_case cases[] = {
      {"SendMaxNumJobsRequest", {"<maxNum>4</maxNum>", "<objType>DSN</objType>"}},
      {"SendObjectListRequest2", {"<objType>PROCSERVICE</objType>", "<checkAccess>1</checkAccess>"}},
      {"SendTolvernServicePreloadRequest",
       {"<preloadSvc><name>a</name><count>2</count></preloadSvc>"
        "<preloadSvc><name>b</name><count>3</count></preloadSvc>"}},
      {"SendTolvernServiceUnloadRequest",
       {"<svcType>PROCSERVICE</svcType>", "<usrJobId>u1</usrJobId>",
        "<unloadSvc><name>s</name><svcId>2</svcId><flag>1</flag></unloadSvc>"}},
      {"SendJobStatusRequest",
       {"<jobId>j</jobId>", "<startIdx>1</startIdx>", "<numItems>9</numItems>",
        "<filterAccId>a</filterAccId>", "<filterJobName>n</filterJobName>",
        "<filterStartedBefore>" + when + "</filterStartedBefore>",
        "<filterStartedAfter>" + when + "</filterStartedAfter>",
        "<filterEndedBefore>" + when + "</filterEndedBefore>",
        "<filterEndedAfter>" + when + "</filterEndedAfter>"}},
      {"SendJobStatus2Request",
       {"<userJobId>u</userJobId>", "<filterUserJobId>f</filterUserJobId>",
        "<filterStatusCode>3</filterStatusCode>",
        "<statusRequest><jobId>j</jobId><numItems>2</numItems></statusRequest>"}},
      {"SendExecutingJobInfoRequest", {"<jobId>j</jobId>", "<infoFlag>2</infoFlag>"}},
      {"SendJobLogRequest",
       {"<jobId>j</jobId>", "<filePath>p</filePath>", "<getStats>1</getStats>",
        "<chunkIdx>3</chunkIdx>"}},
      {"SendObjFileRequest", {obj}},
      {"SendPostObjectRequest",
       {obj, "<data>00ff10</data>", "<genWsdl>1</genWsdl>", "<replace>0</replace>"}},
      {"SendDeleteObjectRequest",
       {"<job><objectName>j</objectName><objectType>1</objectType></job>"}},
      {"SendRunProfileJobRequest",
       {"<jobName>p</jobName>", "<reportName>r</reportName>", "<description>d</description>",
        "<append>1</append>", table, var, "<reserved1>z</reserved1>"}},
      {"SendRunTolvernJobRequest",
       {"<job>b</job>", "<genStats>1</genStats>", table, var, "<reserved1>z</reserved1>"}},
      {"SendWorkFlowJobParamsRequest", {obj, "<reserved1>z</reserved1>"}},
      {"SendTerminateJobRequest", {"<jobId>j</jobId>", "<killProc>1</killProc>", "<waitTime>5</waitTime>"}},
      {"SendDeleteJobLogRequest", {"<jobId>j</jobId>"}},
      {"SendGenerateWsdlRequest",
       {"<jobFile><objectName>a</objectName><objectType>0</objectType></jobFile>",
        "<jobDir><objectName>d</objectName><objectType>3</objectType></jobDir>"}},
      {"SendListAccountsRequest", {"<accType>GROUP</accType>", "<accId>a</accId>"}},
      {"SendSetPermissionsRequest", {account}},
      {"SendDeleteAccountRequest", {account}},
      {"SendGetACLRequest", {obj}},
      {"SendSetACLRequest", {acl}},
  };
  for (const request_case& tc : cases) {
    SCOPED_TRACE(tc.element);
    auto body = [&](const std::vector<std::string>& kids, const std::string& extra) {
      std::string b = std::string("<tolvxsd:") + tc.element + ">";
      for (const std::string& k : kids) b += k;
      return b + extra + "</tolvxsd:" + tc.element + ">";
    };
    std::vector<std::string> reversed(tc.children.rbegin(), tc.children.rend());
    /* a second occurrence of the first member, when that one is single:
    ** an empty element of the same name, which must be skipped */
    std::string second = tc.children[0];
    // For <maxNum>4</maxNum> the bracket is at 7, the name is the 6 characters from 1, and the
    // result is an empty maxNum element.
    size_t gt = second.find('>');
    std::string name = second.substr(1, gt - 1);
    std::string dup = "<" + name + "/>";

    g_captured = nullptr;
    ASSERT_EQ(Serve(body(tc.children, "")), 0) << Out();
    ASSERT_NE(g_captured, nullptr);
    // Taken before the next Serve, because g_captured points into the memory of the current
    // request. As plain text it outlasts that request.
    std::string expect = canonical(&c_.soap);
    // Guards the comparisons below: if the writer produced nothing, two empty texts would count as
    // equal.
    EXPECT_NE(expect.find("<"), std::string::npos);
    g_captured = nullptr;
    ASSERT_EQ(Serve(body(reversed, "")), 0) << Out();
    EXPECT_EQ(canonical(&c_.soap), expect);
    /* (the first member of these two is repeated) */
    bool repeated = std::string(tc.element) == "SendTolvernServicePreloadRequest" ||
                    std::string(tc.element) == "SendGenerateWsdlRequest";
    if (!repeated) {
      g_captured = nullptr;
      // The empty duplicate comes last. If it were read and not skipped, the first member would
      // fall back to its default and the texts would differ.
      ASSERT_EQ(Serve(body(tc.children, dup)), 0) << Out();
      EXPECT_EQ(canonical(&c_.soap), expect);
    }
  }
}

/* Odd envelopes: an href request element gives the handler no record; no
** Body, two Bodies and stray text never reach a handler twice or crash. */
TEST_F(SoapLayerTest, OddEnvelopes) {
  // An href to a local id gives the handler a null request, just as nil does, and the handler
  // still runs once.
  soap_ops.get_job_log = on_job_log;
  g_job_log_calls = 0;
  g_job_log = reinterpret_cast<struct tolvxsd__SendJobLogRequestType*>(1);
  EXPECT_EQ(Serve("<tolvxsd:SendJobLogRequest href=\"#r1\"/>"), 0) << Out();
  EXPECT_EQ(g_job_log_calls, 1);
  EXPECT_EQ(g_job_log, nullptr);

  const std::string head =
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:tolvxsd=\"" TOLV_SCHEMA_NS "\">";
  const std::string req = "<tolvxsd:SendJobLogRequest><jobId>J</jobId></tolvxsd:SendJobLogRequest>";
  // The cases have no Body, two Bodies with a full request in each, and text around the elements
  // at several levels.
  const std::string envelopes[] = {
      head + "</SOAP-ENV:Envelope>",
      head + "<SOAP-ENV:Body>" + req + "</SOAP-ENV:Body><SOAP-ENV:Body>" + req +
          "</SOAP-ENV:Body></SOAP-ENV:Envelope>",
      head + "stray<SOAP-ENV:Body>text" + req + "more</SOAP-ENV:Body>tail</SOAP-ENV:Envelope>",
  };
  for (const std::string& env : envelopes) {
    SCOPED_TRACE(env);
    g_job_log_calls = 0;
    // The HTTP request is put together by hand because the envelope itself is the odd part, so its
    // length is counted here.
    std::string http = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                       "Content-Length: " + std::to_string(env.size()) + "\r\n\r\n" + env;
    // The result is left unchecked, since refusing or accepting such an envelope are both allowed.
    // What counts is that the handler runs at most once.
    c_.serve(http);
    EXPECT_LE(g_job_log_calls, 1);
  }
}

namespace {

struct tolvxsd__SendGetACLRequestType* g_acl;
int g_acl_calls;
int on_acl(struct soap*, struct tolvxsd__SendGetACLRequestType* req,
           struct tolvxsd__GetGetACLResponseType*) {
  g_acl = req;
  g_acl_calls++;
  return 0;
}

}  // namespace

/* The request element and a single record member under it: an xsi:type
** must name the element's own type; nil or an href to "#..." gives no
** record; any other href, or a self-closed element, gives a record at its
** defaults even when children follow; what comes after the request
** element in the Body is skipped. */
TEST_F(SoapLayerTest, RecordElementAttributes) {
  soap_ops.get_acl = on_acl;
  const std::string object = "<object><objectName>n</objectName><objectType>1</objectType></object>";
  // The outcomes go from refusal through a null request, and a request without an object, to an
  // object at its defaults and one fully read. The checks below leave the loop body at the first
  // level that settles the case.
  enum { kRefused, kNoRequest, kRequestDefaults, kNoObject, kObjectDefaults, kObjectRead };
  // The rows with href differ in the leading #: "#a1" and "#o1" give no record, while "o1" and a
  // full address give one whose children are not read. In the last row an unknown element follows
  // the request in the Body and must not change the result.
  struct {
    std::string body;
    int want;
  } cases[] = {
      {"<tolvxsd:SendGetACLRequest xsi:type=\"tolvxsd:SendGetACLRequestType\">" + object +
           "</tolvxsd:SendGetACLRequest>",
       kObjectRead},
      {"<tolvxsd:SendGetACLRequest xsi:type=\"tolvxsd:SendDeleteObjectRequestType\">" + object +
           "</tolvxsd:SendGetACLRequest>",
       kRefused},
      {"<tolvxsd:SendGetACLRequest xsi:type=\"tolvxsd:ObjectDefinition\">" + object +
           "</tolvxsd:SendGetACLRequest>",
       kRefused},
      {"<tolvxsd:SendGetACLRequest href=\"#a1\">" + object + "</tolvxsd:SendGetACLRequest>",
       kNoRequest},
      {"<tolvxsd:SendGetACLRequest href=\"http://host/a1\">" + object +
           "</tolvxsd:SendGetACLRequest>",
       kRequestDefaults},
      {"<tolvxsd:SendGetACLRequest/>", kRequestDefaults},
      {"<tolvxsd:SendGetACLRequest><object xsi:nil=\"true\"/></tolvxsd:SendGetACLRequest>",
       kNoObject},
      {"<tolvxsd:SendGetACLRequest><object href=\"#o1\"><objectName>n</objectName></object>"
       "</tolvxsd:SendGetACLRequest>",
       kNoObject},
      {"<tolvxsd:SendGetACLRequest><object href=\"o1\"><objectName>n</objectName>"
       "<objectType>1</objectType></object></tolvxsd:SendGetACLRequest>",
       kObjectDefaults},
      {"<tolvxsd:SendGetACLRequest><object/></tolvxsd:SendGetACLRequest>", kObjectDefaults},
      {"<tolvxsd:SendGetACLRequest>" + object + "</tolvxsd:SendGetACLRequest><after><x>1</x></after>",
       kObjectRead},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.body);
    g_acl_calls = 0;
    // The marker keeps a null stored by the handler apart from a handler that never ran.
    g_acl = reinterpret_cast<struct tolvxsd__SendGetACLRequestType*>(1);
    int rc = Serve(tc.body);
    if (tc.want == kRefused) {
      EXPECT_EQ(rc, SOAP_TYPE);
      EXPECT_EQ(g_acl_calls, 0);
      // Has to skip the rest: after a refusal g_acl still holds the marker, which must not be
      // dereferenced.
      continue;
    }
    ASSERT_EQ(rc, 0) << Out();
    ASSERT_EQ(g_acl_calls, 1);
    if (tc.want == kNoRequest) {
      EXPECT_EQ(g_acl, nullptr);
      continue;
    }
    ASSERT_NE(g_acl, nullptr);
    // The two outcomes look alike to a handler. An object that is nil or refers to a local id
    // cannot be told from one that was not sent.
    if (tc.want == kRequestDefaults || tc.want == kNoObject) {
      EXPECT_EQ(g_acl->object, nullptr);
      continue;
    }
    ASSERT_NE(g_acl->object, nullptr);
    if (tc.want == kObjectDefaults) {
      // In the href row the element did contain a name and a type, so the defaults here show that
      // its children were passed over.
      EXPECT_EQ(g_acl->object->objectName, nullptr);
      EXPECT_EQ(g_acl->object->objectType, 0);
    } else {
      EXPECT_STREQ(g_acl->object->objectName, "n");
      EXPECT_EQ(g_acl->object->objectType, 1);
    }
  }
}

/* A hexBinary member takes an xsi:type of hexBinary or of its own type and
** refuses another; an unknown mustUnderstand child addressed to another
** actor is skipped. */
TEST_F(SoapLayerTest, HexTypesAndOtherActors) {
  // Both variables are static so that the lambda needs no capture. They are reset for each case,
  // because the values would otherwise carry over.
  static int calls;
  static struct tolvxsd__SendPostObjectRequestType* got;
  soap_ops.post_object = [](struct soap*, struct tolvxsd__SendPostObjectRequestType* req,
                            struct tolvxsd__GetPostObjectResponseType*) {
    calls++;
    got = req;
    return 0;
  };
  // The first two rows differ only in the xsi:type, so the type alone decides. The last puts the
  // skipped element before data, which shows that the reader goes on correctly after it.
  struct {
    const char* inner;
    int rc;
  } cases[] = {
      {"<data xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xsi:type=\"xsd:hexBinary\">0aff</data>",
       0},
      {"<data xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xsi:type=\"xsd:string\">0aff</data>",
       SOAP_TYPE},
      {"<zz SOAP-ENV:mustUnderstand=\"1\" SOAP-ENV:actor=\"http://elsewhere/\">x</zz><data>0aff</data>",
       0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.inner);
    calls = 0;
    got = nullptr;
    int rc = Serve(std::string("<tolvxsd:SendPostObjectRequest>") + tc.inner +
                   "</tolvxsd:SendPostObjectRequest>");
    EXPECT_EQ(rc, tc.rc) << Out();
    EXPECT_EQ(calls, tc.rc ? 0 : 1);
    if (rc == 0 && got) {
      // Four hex digits make two bytes, so 0aff is 0x0a followed by 0xff. The accepted rows must
      // give the same two.
      ASSERT_EQ(got->data.__size, 2);
      EXPECT_EQ(got->data.__ptr[0], 0x0a);
      EXPECT_EQ(got->data.__ptr[1], 0xff);
    }
  }
}
