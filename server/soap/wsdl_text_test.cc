/*
** The job WSDL document and the GET pages' texts on hand-made entries:
** types of columns, the empty service, the soapAction, escaping read back
** by an XML parser, and the service address from the Host header with its
** fall-backs.
*/
#include "wsdl_text.h"

#include <expat.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sec_fixture.h"
#include "soap_util.h"
#include "stdsoap2.h"

namespace {

// Links a configuration, a server and a request context to a real soap context, so the text
// functions run without a network. The server has no cache core, so list pages find no entries.
class WsdlText : public ::testing::Test {
 protected:
  void SetUp() override {
    // The port expected wherever an endpoint is refused and the listen port stands in.
    cfg_.listen_port = 4321;
    server_.config = &cfg_;
    ctx_.rid = 5;
    ctx_.server = &server_;
    soap_ = soap_new();
    soap_->user = &ctx_;
    Host("127.0.0.1:8080");
  }
  void TearDown() override {
    // The context object belongs to the fixture, so the soap context lets go of it before it is
    // torn down.
    soap_->user = nullptr;
    // gSOAP's order of cleaning up: class instances, then other allocated data, then the context
    // itself.
    soap_destroy(soap_);
    soap_end(soap_);
    soap_free(soap_);
  }
  void Host(const std::string& host, const char* scheme = "http://") {
    snprintf(soap_->endpoint, sizeof soap_->endpoint, "%s%s/datasvc/x", scheme, host.c_str());
  }
  std::string Text(const job_wsdl& e) {
    char* t = wsdl_build_text(soap_, &e);
    // Null becomes an empty string, so a failed build shows up as failed searches in the test and
    // not as a crash.
    return t != nullptr ? t : "";
  }
  // The structs have plain char pointers. The cast is for literals that are only read; writing
  // through one would be undefined.
  static char* S(const char* text) { return const_cast<char*>(text); }

  vqsrv::log_capture log_;
  soap_config cfg_{};
  soap_server server_{};
  request_ctx ctx_{};
  struct soap* soap_ = nullptr;
};

/* The character data of every element of that name, as an XML parser
** reads it; empty when the text is no well-formed XML. */
std::vector<std::string> element_texts(const std::string& xml, const std::string& name) {
  struct state {
    std::string name;
    // Counts open elements of the wanted name, so that one nested in another adds its text to the
    // outer one and only the outermost is reported.
    int depth = 0;
    std::string current;
    std::vector<std::string> found;
  } st;
  st.name = name;
  XML_Parser p = XML_ParserCreate(nullptr);
  XML_SetUserData(p, &st);
  XML_SetElementHandler(
      p,
      [](void* d, const XML_Char* el, const XML_Char**) {
        auto* s = static_cast<state*>(d);
        // The increment runs only when the name matches, as the left side is tested first. The
        // text is cleared at the outermost start alone.
        if (s->name == el && s->depth++ == 0) s->current.clear();
      },
      [](void* d, const XML_Char* el) {
        auto* s = static_cast<state*>(d);
        if (s->name == el && --s->depth == 0) s->found.push_back(s->current);
      });
  XML_SetCharacterDataHandler(p, [](void* d, const XML_Char* t, int len) {
    auto* s = static_cast<state*>(d);
    if (s->depth > 0) s->current.append(t, static_cast<size_t>(len));
  });
  bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  // Texts found before a syntax error are dropped, so an empty result also tells that the document
  // did not parse.
  return ok ? st.found : std::vector<std::string>{};
}

TEST_F(WsdlText, ColumnsTablesAndTheBinding) {
  // Three column cases: type 4 with a length, type 4 with -1, and a type without a maximum length.
  wsdl_column cols[] = {{S("NAME"), 4, 40}, {S("FREE"), 4, -1}, {S("COUNT"), 2, 8}};
  wsdl_table in{S(""), S("table_"), S("table__in"), cols, 3, nullptr, 0, S("row__in")};
  // Shares the array but counts one column, so COUNT is in the input table only and "integer"
  // appears once among the documentation texts below.
  wsdl_table out{S(""), S("table_"), S("table__out"), cols, 1, nullptr, 0, S("row__out")};
  wsdl_var inputs[] = {{S("GREETING"), nullptr, 0}};
  wsdl_var outputs[] = {{S("MSG"), nullptr, 0}};
  job_wsdl e{};
  e.name = S("sub\\orders");
  e.kind = 0;
  e.description = S("Orders <&> 'all'");
  strcpy(e.uid, "U123");
  e.request_element = S("datasvc_sub_orders_in");
  e.response_element = S("datasvc_sub_orders_out");
  e.inputs = inputs;
  e.input_count = 1;
  e.outputs = outputs;
  e.output_count = 1;
  e.input_tables = &in;
  e.input_table_count = 1;
  e.output_tables = &out;
  e.output_table_count = 1;
  std::string t = Text(e);
  // Searching backwards from position 0 can match only at the start, which makes this a test for a
  // prefix.
  EXPECT_EQ(t.rfind("<?xml version=\"1.0\"?>\n<definitions name=\"ZMService\"\n", 0), 0u);
  EXPECT_NE(t.find("<element name=\"NAME\">\n     <simpleType>\n      <restriction base=\"string\">\n"
                   "       <maxLength value=\"40\"/>"),
            std::string::npos);
  // The column with length -1 gets the limit 65536.
  EXPECT_NE(t.find("<maxLength value=\"65536\"/>"), std::string::npos);
  EXPECT_NE(t.find("<element name=\"COUNT\">\n     <annotation>\n      <documentation>integer</documentation>\n"
                   "     </annotation>\n     <simpleType>\n      <restriction base=\"string\">\n"
                   "      </restriction>"),
            std::string::npos);
  EXPECT_NE(t.find("<complexType name=\"row__in\">"), std::string::npos);
  EXPECT_NE(t.find("<element name=\"row\" type=\"tns:row__out\" minOccurs=\"1\" maxOccurs=\"unbounded\"/>"),
            std::string::npos);
  EXPECT_NE(t.find("<element name=\"table_\" type=\"tns:table__in\" minOccurs=\"0\" maxOccurs=\"1\"/>\n"
                   "    <element name=\"GREETING\" type=\"xsd:string\" minOccurs=\"0\" maxOccurs=\"1\"/>"),
            std::string::npos);
  EXPECT_NE(t.find("<portType name=\"ZenmarkServicePortType\">"), std::string::npos);
  EXPECT_NE(t.find("<binding name=\"ZenmarkService\" type=\"tns:ZenmarkServicePortType\">"), std::string::npos);
  EXPECT_NE(t.find("soapAction=\"sub\\orders*1*U123\""), std::string::npos);
  EXPECT_NE(t.find("<service name=\"ZMService\">"), std::string::npos);
  EXPECT_NE(t.find("<SOAP:address location=\"http://127.0.0.1:8080\"/>"), std::string::npos);
  /* the description reads back as it was */
  EXPECT_EQ(element_texts(t, "documentation"),
            (std::vector<std::string>{"integer", "Orders <&> 'all'", "Zenmark Server"}));
}

TEST_F(WsdlText, AServiceWithoutInterfaceStillHasBothTypesAndMessages) {
  // The zeroed entry has null arrays and counts of 0, so no loop over tables or variables runs.
  job_wsdl e{};
  e.name = S("bare");
  e.kind = 3;
  e.description = S("");
  e.request_element = S("procsvc_bare_in");
  e.response_element = S("procsvc_bare_out");
  std::string t = Text(e);
  EXPECT_NE(t.find("<complexType name=\"request\">\n    <sequence>\n   </sequence>"), std::string::npos);
  EXPECT_NE(t.find("<complexType name=\"response\">\n    <sequence>\n   </sequence>"), std::string::npos);
  EXPECT_NE(t.find("<element name=\"procsvc_bare_in\" type=\"tns:request\"/>"), std::string::npos);
  EXPECT_NE(t.find("<message name=\"procsvc_bare_in\">\n <part name=\"body\" element=\"tolvxsd:procsvc_bare_in\"/>"),
            std::string::npos);
  EXPECT_NE(t.find("<message name=\"procsvc_bare_out\">"), std::string::npos);
  // A text is found only if the whole document parsed, so this doubles as a check that it is well
  // formed.
  EXPECT_FALSE(element_texts(t, "definitions").empty());
}

TEST_F(WsdlText, HostHeadersAndTheirFallBacks) {
  // The fall-back host depends on the machine, so the expected links are put together from the
  // same function.
  std::string local;
  local_host_name(local);
  const struct {
    const char* host;
    const char* scheme;
    std::string link;
  } cases[] = {
      {"127.0.0.1:8080", "http://", "http://127.0.0.1:8080"},
      {"[::1]:8080", "http://", "http://[::1]:8080"},
      {"example.org:99", "https://", "http://example.org:99"},
      {"example.org", "http://", "http://" + local + ":4321"},
      {"", "http://", "http://" + local + ":4321"},
      {"a:b:c", "http://", "http://" + local + ":4321"},
      {"<script>:80", "http://", "http://" + local + ":4321"},
      {"host:99999", "http://", "http://" + local + ":4321"},
      {"host:80", "", "http://" + local + ":4321"},
  };
  for (const auto& c : cases) {
    Host(c.host, c.scheme);
    EXPECT_EQ(server_link(soap_), c.link) << c.host;
  }
  Host("example.org");
  // The loop above has logged similar warnings; clearing them ties the next check to this one
  // call.
  log_.clear();
  std::string host;
  endpoint_host(host, soap_);
  // The part in brackets is the endpoint behind its scheme, path included.
  EXPECT_TRUE(log_.has("rid:5; WARN: unexpected request endpoint format: http://example.org/datasvc/x "
                       "(example.org/datasvc/x)"));
  Host("host:80", "");
  // The variable is reused and now receives the port's text.
  endpoint_port(host, soap_);
  EXPECT_EQ(host, "4321");
  EXPECT_TRUE(log_.has("rid:5; WARN: missing HTTP in request endpoint: host:80/datasvc/x"));
  /* with SSL every address and link is https */
  cfg_.ssl = 1;
  Host("example.org:443");
  EXPECT_EQ(server_link(soap_), "https://example.org:443");
  char* page = html_root_page(soap_);
  ASSERT_NE(page, nullptr);
  EXPECT_NE(strstr(page, "<a href=\"https://example.org:443/procsvc/\"><b>/procsvc/</b></a></li></ul>\n"),
            nullptr);
  // A single link built with the wrong scheme would be found here.
  EXPECT_EQ(strstr(page, "http://"), nullptr);
}

TEST_F(WsdlText, ServiceListLinksAreEncodedAndEscaped) {
  // One subdirectory, marked by its backslash, and one file name with characters that need
  // escaping. Nothing is cached for the file, so it appears without a link.
  const char* entries[] = {"it's here\\", "plain <b>.ddf"};
  // An array and not a literal, because the function turns its backslashes into slashes in place.
  char directory[] = "a b\\";
  char* page = html_service_list(soap_, 0, entries, 2, directory);
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page,
               "<html>\n<body>\n<h4>List Of Services:</h4>\n<ul>\n"
               "  <li><a href=\"http://127.0.0.1:8080/datasvc/a%20b/it%27s%20here/\">"
               "<b>it&apos;s here/</b></a></li>\n"
               "  <li>plain &lt;b&gt;.ddf</li>\n"
               "</ul>\n</body>\n</html>");
  EXPECT_STREQ(directory, "a b/");
}

}  // namespace
