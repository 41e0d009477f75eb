/*
** Calls typed by a job's own WSDL on memory connections: the request
** element found in the cache, the reader with its any-order children,
** skipped and repeated ones, nil and references, strict mode, the command
** ids, the conversions to and from the real-time services' run
** requests, and the typed response.
*/
#include "wsdl_call.h"

#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "jobsubmit.h"
#include "soap_call.h"
#include "soap_server.h"
#include "soap_test_fixture.h"
#include "wsdl_cache.h"

using vqsoap_test::connection;
using vqsoap_test::SoapLayerTest;

namespace {

// Sends typed request bodies through Serve() against a cache of one hand-built entry, then checks
// the request's copy, the log lines, the run requests made from the copy and the typed response.
// The fixture links the core's cache to a record in the test's own memory, so a test can alter or
// replace the entry between calls. A successful Serve() leaves the command and the copy in c_;
// conversions and marshalling work on that copy and so come after it. Texts are literals cast to
// char* because the records hold non-const pointers, and must not be written through.
char* S(const char* text) { return const_cast<char*>(text); }

/* A data service sub\orders with two inputs, one input table of two
** columns, one output and one output table, pushed into a cache. */
struct cached_service {
  // A column is name, type, length: AGE has type 2 and length 4, which the conversion tests read
  // back from the field definitions.
  wsdl_column in_cols[2] = {{S("NAME"), 4, 40}, {S("AGE"), 2, 4}};
  wsdl_column out_cols[2] = {{S("NAME_UP"), 4, 40}, {S("LEN"), 2, 4}};
  // The tables point at the column arrays beside them, and entry points at the tables and
  // variables. A copied cached_service would still point into the first one, so use it in place.
  wsdl_table in{S(""), S("table_"), S("table__in"), in_cols, 2, nullptr, 0, S("row__in")};
  wsdl_table out{S(""), S("table_"), S("table__out"), out_cols, 2, nullptr, 0, S("row__out")};
  wsdl_var inputs[2] = {{S("GREETING"), nullptr, 0}, {S("TITLE"), nullptr, 0}};
  wsdl_var outputs[2] = {{S("MSG"), nullptr, 0}, {S("COUNT"), nullptr, 0}};
  job_wsdl entry{};

  // Kind 0 is the data service; another value gives the procsvc names. The element names carry no
  // prefix here, since matches_tag puts "tolvxsd:" before the entry's name when it compares.
  explicit cached_service(int kind = 0) {
    entry.name = S("sub\\orders");
    entry.kind = kind;
    entry.description = S("orders");
    strcpy(entry.uid, "U1");
    entry.request_element = S(kind == 0 ? "datasvc_sub_orders_in" : "procsvc_sub_orders_in");
    entry.response_element = S(kind == 0 ? "datasvc_sub_orders_out" : "procsvc_sub_orders_out");
    entry.inputs = inputs;
    entry.input_count = 2;
    entry.outputs = outputs;
    entry.output_count = 2;
    entry.input_tables = &in;
    entry.input_table_count = 1;
    entry.output_tables = &out;
    entry.output_table_count = 1;
    // Must not be 0: an entry with job_mtime 0 is not found by its request element, as a later
    // test shows.
    entry.job_mtime = 1;
    entry.refs = 1000; /* the test owns the record: no release frees it */
  }
};

class WsdlCall : public SoapLayerTest {
 protected:
  void SetUp() override {
    SoapLayerTest::SetUp();
    cfg_.wsdl_run_ignore_mtime = 1;
    // Server and core share one config object, so a setting changed in cfg_ is seen through either
    // pointer.
    server_.config = &cfg_;
    core_.front_config = &cfg_;
    core_.wh_lock = vqLockCreate(0, 0);
    core_.wsdl_cache = &svc_.entry;
    core_.wsdl_cache_count = 1;
    server_.core = &core_;
    c_.ctx.server = &server_;
  }
  void TearDown() override {
    // The entry is not the core's to free, and one test points the cache at loop-local records
    // that are gone by now, so the link is cut before the base class tears down.
    core_.wsdl_cache = nullptr;
    vqLockDestroy(core_.wh_lock);
    SoapLayerTest::TearDown();
  }
  // Meaningful only after a Serve() that returned 0: wsdl_req_serve stores the copy as its last
  // step, once the whole envelope has been read.
  job_wsdl* Copy() { return static_cast<job_wsdl*>(c_.service_request); }
  call_ctx* Call() { return zsoap_call(&c_.soap); }

  cached_service svc_;
  soap_config cfg_{};
  zns_core core_{};
  soap_server server_{};
};

// Covers the reader's cases in one body: TITLE comes before the table and AGE before NAME, unknown
// elements stand at request, table and row level, TITLE is repeated, GREETING is absent and the
// second row has no AGE.
const char k_request[] =
    "<tolvxsd:datasvc_sub_orders_in>"
    "<TITLE>Dr</TITLE>"
    "<unknown><deep>x</deep></unknown>"
    "<table_><row><AGE>41</AGE><NAME>ann</NAME><EXTRA>e</EXTRA></row><other/>"
    "<row><NAME>bob</NAME></row></table_>"
    "<TITLE>second</TITLE>"
    "</tolvxsd:datasvc_sub_orders_in>";

TEST_F(WsdlCall, ChildrenInAnyOrderOnceEachUnknownOnesSkipped) {
  ASSERT_EQ(Serve(k_request), 0) << Out();
  EXPECT_EQ(c_.command, -6);
  EXPECT_TRUE(Logged("rid:7; request:  Run Svc From WSDL              ("));
  EXPECT_TRUE(Logged("rid:7; found existing WSDL (U1)"));
  job_wsdl* copy = Copy();
  ASSERT_NE(copy, nullptr);
  // The reader writes values and rows into the record it is given, so it must work on a copy and
  // not on the shared entry.
  EXPECT_NE(copy, &svc_.entry);
  EXPECT_EQ(copy->rid, 7u);
  // The copy's names carry the schema prefix, because the readers hand them to the engine as
  // qualified tags.
  EXPECT_STREQ(copy->request_element, "tolvxsd:datasvc_sub_orders_in");
  EXPECT_STREQ(copy->request_type, "tolvxsd:request");
  EXPECT_STREQ(copy->input_tables[0].row_type, "tolvxsd:row__in");
  EXPECT_EQ(copy->description, nullptr);
  /* the input not sent stays null; the repeated one was skipped */
  EXPECT_EQ(copy->inputs[0].value, nullptr);
  // Once TITLE is read its read_mark is set and the loop passes over it. The second TITLE then
  // matches no candidate and goes to zsoap_skip_element, so "Dr" stays.
  EXPECT_STREQ(copy->inputs[1].value, "Dr");
  ASSERT_EQ(copy->input_tables[0].row_count, 2);
  // Cells are stored by column index, not by arrival: AGE came first in the row but lands in cell
  // 1.
  EXPECT_STREQ(copy->input_tables[0].rows[0][0], "ann");
  EXPECT_STREQ(copy->input_tables[0].rows[0][1], "41");
  EXPECT_STREQ(copy->input_tables[0].rows[1][0], "bob");
  EXPECT_EQ(copy->input_tables[0].rows[1][1], nullptr);
  /* the cache entry itself holds no values */
  EXPECT_EQ(svc_.entry.inputs[1].value, nullptr);
  EXPECT_EQ(svc_.entry.input_tables[0].rows, nullptr);

  /* into a data-service run request */
  svc_request* run = wsdl_to_data_svc_req(Call(), copy);
  ASSERT_NE(run, nullptr);
  EXPECT_STREQ(run->serviceName, "sub\\orders");
  ASSERT_EQ(run->fieldDefinitionCount, 2);
  EXPECT_STREQ(run->fieldDefinitions[1]->fieldName, "AGE");
  EXPECT_EQ(run->fieldDefinitions[1]->fieldType, 2);
  EXPECT_EQ(run->fieldDefinitions[1]->fieldLength, 4);
  ASSERT_EQ(run->dataRowCount, 2);
  // The value count is the table's column count, so a row with an unsent cell also has 2 values,
  // one of them null.
  EXPECT_EQ(run->dataRows[0]->valueCount, 2);
  EXPECT_STREQ(run->dataRows[0]->value[1], "41");
  ASSERT_EQ(run->varValueCount, 2);
  EXPECT_STREQ(run->varValue[0]->varName, "GREETING");
  // An input that was not sent is still passed on with its name and a null value, which keeps the
  // count at 2.
  EXPECT_EQ(run->varValue[0]->varValue, nullptr);
  EXPECT_STREQ(run->varValue[1]->varValue, "Dr");
  EXPECT_EQ(run->timeout, nullptr);
  /* a process-service run takes the input tables by name with their
  ** columns and rows */
  proc_svc_request* proc = wsdl_to_proc_svc_req(Call(), copy);
  // The same copy can be converted twice, since both conversions only read it and share its texts.
  ASSERT_NE(proc, nullptr);
  ASSERT_EQ(proc->inDataTableCount, 1);
  const svc_data_table* table = proc->inDataTables[0];
  EXPECT_STREQ(table->tableName, "");
  ASSERT_EQ(table->tableFieldCount, 2);
  EXPECT_STREQ(table->tableFields[1]->fieldName, "AGE");
  EXPECT_EQ(table->tableFields[1]->fieldLength, 4);
  ASSERT_EQ(table->tableRowCount, 2);
  EXPECT_EQ(table->tableRows[1]->valueCount, 2);
  EXPECT_STREQ(table->tableRows[1]->value[0], "bob");
  EXPECT_EQ(table->tableRows[1]->value[1], nullptr);
  EXPECT_EQ(proc->inputCount, 2);
}

TEST_F(WsdlCall, EmptyTablesAndRowsPassOutsideStrictMode) {
  // The blank inside the table counts as content, so has_content passes and the table has 0 rows.
  // A bare empty element would fail instead.
  const char body[] =
      "<tolvxsd:datasvc_sub_orders_in><table_> </table_><GREETING>hi</GREETING>"
      "</tolvxsd:datasvc_sub_orders_in>";
  ASSERT_EQ(Serve(body), 0) << Out();
  EXPECT_EQ(Copy()->input_tables[0].row_count, 0);
  EXPECT_STREQ(Copy()->inputs[0].value, "hi");
  // The mode stays on for both calls below. The first fails because the table has no rows, the
  // second because its row lacks AGE. An input that is not sent is no error even in strict mode.
  soap_set_imode(&c_.soap, SOAP_XML_STRICT);
  EXPECT_EQ(Serve(body), SOAP_OCCURS);
  EXPECT_EQ(Serve("<tolvxsd:datasvc_sub_orders_in><table_><row><NAME>a</NAME></row></table_>"
                  "</tolvxsd:datasvc_sub_orders_in>"),
            SOAP_OCCURS);
}

TEST_F(WsdlCall, RowsBeyondTheInputLimitFailTheRequest) {
  std::string rows;
  // The <= makes one row more than the limit. zsoap_in_table compares the size before it stores a
  // row, so a table of exactly maxoccurs rows passes and the next row fails.
  for (int i = 0; i <= TOLV_MAX_OCCURS; i++) rows += "<row><NAME>a</NAME></row>";
  EXPECT_EQ(Serve("<tolvxsd:datasvc_sub_orders_in><table_>" + rows +
                  "</table_></tolvxsd:datasvc_sub_orders_in>"),
            SOAP_OCCURS);
  EXPECT_TRUE(Logged("rid:7; soap_in_table() error"));
}

TEST_F(WsdlCall, NilAndReferencesFailWithTheirLines) {
  // The expected line shows how deep the reader got: nil is caught by the peeking wsdl_in_ptr_req,
  // zsoap_in_ptr_table or zsoap_in_ptr_tblrow, missing content by the reader behind it. Neither is
  // a tag mismatch, so the request fails instead of the element being skipped.
  const struct {
    const char* body;
    const char* line;
  } cases[] = {
      {"<tolvxsd:datasvc_sub_orders_in xsi:nil=\"true\"/>", "rid:7; wsdl_in_ptr_req() error"},
      /* the engine keeps no references in tree mode: an href element is
      ** read as it stands, here one without content */
      {"<tolvxsd:datasvc_sub_orders_in href=\"#x\"/>", "rid:7; wsdl_in_reqType() error"},
      {"<tolvxsd:datasvc_sub_orders_in/>", "rid:7; wsdl_in_reqType() error"},
      {"<tolvxsd:datasvc_sub_orders_in><table_ xsi:nil=\"true\"/></tolvxsd:datasvc_sub_orders_in>",
       "rid:7; soap_in_ptr_table() error"},
      {"<tolvxsd:datasvc_sub_orders_in><table_ href=\"#t\"/></tolvxsd:datasvc_sub_orders_in>",
       "rid:7; soap_in_table() error"},
      {"<tolvxsd:datasvc_sub_orders_in><table_/></tolvxsd:datasvc_sub_orders_in>",
       "rid:7; soap_in_table() error"},
      {"<tolvxsd:datasvc_sub_orders_in><table_><row xsi:nil=\"true\"/></table_>"
       "</tolvxsd:datasvc_sub_orders_in>",
       "rid:7; soap_in_ptr_tblrow() error"},
      {"<tolvxsd:datasvc_sub_orders_in><table_><row/></table_></tolvxsd:datasvc_sub_orders_in>",
       "rid:7; soap_in_tblrow() error"},
  };
  for (const auto& c : cases) {
    // The last line checked is the same for all cases, so lines left from an earlier case would
    // satisfy it.
    vqsoap_test::log_lines().clear();
    EXPECT_NE(Serve(c.body), 0) << c.body;
    EXPECT_TRUE(Logged(c.line)) << c.body;
    EXPECT_TRUE(Logged("rid:7; wsdl_req_serve() error 2")) << c.body;
  }
}

TEST_F(WsdlCall, OtherNamespacesAndPlaceholdersAreNotJobWsdls) {
  std::string other =
      "<o:datasvc_sub_orders_in xmlns:o=\"urn:other\"><TITLE>x</TITLE></o:datasvc_sub_orders_in>";
  // The local name is the entry's, but tags are matched by namespace, so urn:other finds no
  // method.
  EXPECT_EQ(Serve(other), SOAP_NO_METHOD);
  EXPECT_TRUE(Logged("rid:7; request:  unknown; o:datasvc_sub_orders_in ("));
  /* any prefix bound to the schema namespace is the schema's */
  EXPECT_EQ(Serve("<z:datasvc_sub_orders_in xmlns:z=\"" TOLV_SCHEMA_NS "\"><TITLE>x</TITLE>"
                  "</z:datasvc_sub_orders_in>"),
            0);
  // Changes the cached entry itself; the request that succeeds with job_mtime 1 now finds no
  // entry.
  svc_.entry.job_mtime = 0;
  EXPECT_EQ(Serve(k_request), SOAP_NO_METHOD);
}

TEST_F(WsdlCall, ProcessServicesAndBatchJobsGetMinusFive) {
  // wsdl_req_serve singles out only the data-service kind, so 3 and 1 both end in -5.
  for (int kind : {3, 1}) {
    cached_service proc(kind);
    proc.entry.input_table_count = 0;
    // Each round puts its own record at the head of the cache; the count of 1 set in SetUp still
    // holds.
    core_.wsdl_cache = &proc.entry;
    ASSERT_EQ(Serve("<tolvxsd:procsvc_sub_orders_in><GREETING>g</GREETING>"
                    "</tolvxsd:procsvc_sub_orders_in>"),
              0)
        << Out();
    EXPECT_EQ(c_.command, -5) << kind;
    proc_svc_request* r = wsdl_to_proc_svc_req(Call(), Copy());
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->jobName, "sub\\orders");
    EXPECT_EQ(r->inDataTableCount, 0);
    // Only GREETING was sent, but both declared inputs are passed on.
    ASSERT_EQ(r->inputCount, 2);
    EXPECT_STREQ(r->inputs[0]->varValue, "g");
  }
}

TEST_F(WsdlCall, AnswersAreTakenByPositionAndNameAndSentTyped) {
  ASSERT_EQ(Serve(k_request), 0);
  job_wsdl* copy = Copy();
  auto field = [](const char* name, int type) {
    svc_field_def f;
    f.fieldName = S(name);
    f.fieldType = type;
    f.fieldLength = 40;
    return f;
  };
  auto var = [](const char* name, const char* value) {
    var_value v;
    v.varName = S(name);
    v.varValue = S(value);
    return v;
  };
  svc_field_def f0 = field("NAME_UP", 4);
  svc_field_def f1 = field("LEN", 4); /* another type */
  svc_field_def* fields[] = {&f0, &f1};
  char* v1[] = {S("ANN"), S("3")};
  // One cell for two columns, so valueCount must be 1 to keep readers inside the array. The
  // ampersand is there for the escaping check at the end.
  char* v2[] = {S("B&B")};
  svc_data_row r1, r2;
  r1.valueCount = 2;
  r1.value = v1;
  r2.valueCount = 1;
  r2.value = v2;
  svc_data_row* rows[] = {&r1, &r2};
  var_value moved = var("COUNT", "2");
  var_value msg = var("MSG", "hello");
  var_value* vars[] = {&msg, &moved};
  svc_response resp{};
  resp.fieldDefinitionCount = 2;
  resp.fieldDefinitions = fields;
  resp.dataRowCount = 2;
  resp.dataRows = rows;
  resp.varValueCount = 2;
  resp.varValue = vars;
  ASSERT_EQ(wsdl_from_data_svc_resp(Call(), copy, &resp), 0);
  // A reference into the copy, so it shows what each later conversion puts there.
  const wsdl_table& t = copy->output_tables[0];
  ASSERT_EQ(t.row_count, 2);
  EXPECT_STREQ(t.rows[0][0], "ANN");
  EXPECT_EQ(t.rows[0][1], nullptr); /* type differs */
  EXPECT_STREQ(t.rows[1][0], "B&B");
  EXPECT_EQ(t.rows[1][1], nullptr); /* the row is short */
  EXPECT_STREQ(copy->outputs[0].value, "hello");
  EXPECT_STREQ(copy->outputs[1].value, "2");
  /* variables in another order than the WSDL's come back null */
  var_value* swapped[] = {&moved, &msg};
  resp.varValue = swapped;
  ASSERT_EQ(wsdl_from_data_svc_resp(Call(), copy, &resp), 0);
  // Position 0 now holds COUNT where the WSDL has MSG, and position 1 the reverse, so neither name
  // fits. The nulls also show that "hello" and "2" from the first conversion are not kept.
  EXPECT_EQ(copy->outputs[0].value, nullptr);
  EXPECT_EQ(copy->outputs[1].value, nullptr);
  proc_svc_response proc{};
  proc.outputCount = 2;
  proc.outputs = vars;
  /* a process service's output table comes by its name, cell by position;
  ** a table of another name is not taken */
  svc_data_table other{}, named{};
  other.tableName = S("ELSEWHERE");
  other.tableRowCount = 1;
  other.tableRows = rows;
  named.tableName = copy->output_tables[0].name;
  named.tableRowCount = 2;
  named.tableRows = rows;
  // The wanted table is second: taking it by position would give the 1 row of ELSEWHERE instead of
  // 2.
  svc_data_table* tables[] = {&other, &named};
  // The conversions below replace the table's rows, so the pointer and count are saved to be put
  // back before the response is sent.
  char*** dataRows = t.rows;
  int dataRowCount = t.row_count;
  proc.outDataTableCount = 2;
  proc.outDataTables = tables;
  EXPECT_EQ(wsdl_from_proc_svc_resp(Call(), copy, &proc), 0);
  EXPECT_STREQ(copy->outputs[1].value, "2");
  ASSERT_EQ(t.row_count, 2);
  EXPECT_STREQ(t.rows[0][0], "ANN");
  EXPECT_STREQ(t.rows[1][0], "B&B");
  EXPECT_EQ(t.rows[1][1], nullptr); /* the row is short */
  // Hides the second table, leaving only the one whose name does not match; the 2 rows from the
  // call before must not remain.
  proc.outDataTableCount = 1;
  EXPECT_EQ(wsdl_from_proc_svc_resp(Call(), copy, &proc), 0);
  EXPECT_EQ(t.row_count, 0) << "no table of its name: no rows";
  /* the data service's rows again for the marshalling below */
  copy->output_tables[0].rows = dataRows;
  copy->output_tables[0].row_count = dataRowCount;

  // The output buffer already holds earlier bytes, so only what follows this offset belongs to the
  // response.
  size_t before = Out().size();
  ASSERT_EQ(wsdl_soap_marshall(&c_.soap, copy), 0);
  std::string sent = Out().substr(before);
  EXPECT_NE(sent.find("HTTP/1.1 200 OK"), std::string::npos);
  /* a value that is null is left out, as the engine writes a null text */
  EXPECT_NE(sent.find("<tolvxsd:datasvc_sub_orders_out><table_><row><NAME_UP>ANN</NAME_UP>"
                      "</row><row><NAME_UP>B&amp;B</NAME_UP></row></table_>"),
            std::string::npos)
      << sent;
  // wsdl_out_response writes the tables first, then the outputs in the WSDL's order. These values
  // come from the process-service conversion, as the swapped one had cleared them.
  EXPECT_NE(sent.find("</table_><MSG>hello</MSG><COUNT>2</COUNT></tolvxsd:datasvc_sub_orders_out>"),
            std::string::npos)
      << sent;
  EXPECT_TRUE(Logged("<<<<< rid:7; sent "));
}

}  // namespace
