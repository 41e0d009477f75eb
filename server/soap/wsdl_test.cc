/*
** The served WSDL constant: it parses, has the shape clients rely on (root,
** messages, port type and binding orders, service), and names exactly the
** types, elements, occurrences and enumeration values of the schema that
** soapcpp2 writes from the gSOAP header, so the document and the message
** layer cannot drift apart.
*/
#include <expat.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtxv_wsdl.h"

namespace {

/* One element of a parsed document: name (prefix kept), attributes, path
** of ancestors' local names. */
struct node {
  std::string name;
  std::map<std::string, std::string> attrs;
  // Ancestors from the root down, without the element itself, so the root's path is empty and the
  // path's length is the element's depth.
  std::vector<std::string> path;
  // Character data directly inside this element; the text of a child goes to the child's own node.
  std::string text;
};

// Result of one parse and also the working state of its callbacks. The nodes stand in document
// order, each parent before its children. The vectors stack and open grow and shrink together, one
// entry per element still open, and both are empty again after a well-formed document.
struct parsed {
  std::vector<node> nodes;
  std::vector<std::string> stack;
  // Indexes into nodes rather than pointers, because a push_back on nodes may move the elements.
  std::vector<size_t> open;
  std::vector<std::string> comments;
};

// Drops a namespace prefix: "SOAP:body" gives "body", and a name without a colon comes back
// unchanged.
std::string local(const std::string& name) {
  size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Runs the whole text through expat and lets three callbacks fill out. Results are appended, so
// out should start empty. When the text is not well formed it returns false, and out keeps what
// was read up to the error.
bool parse(const std::string& text, parsed* out) {
  XML_Parser p = XML_ParserCreate(nullptr);
  XML_SetUserData(p, out);
  // The callbacks capture nothing, as expat takes plain function pointers; they reach the result
  // through the user data set above.
  XML_SetElementHandler(
      p,
      [](void* ud, const XML_Char* name, const XML_Char** attrs) {
        auto* d = static_cast<parsed*>(ud);
        node n;
        n.name = name;
        // Expat passes names and values alternating in one array that ends with a null name, hence
        // the step of two.
        for (int i = 0; attrs[i]; i += 2) n.attrs[attrs[i]] = attrs[i + 1];
        // The path is copied before the element's own name goes on the stack; the other way round
        // each element would count as its own ancestor.
        n.path = d->stack;
        d->stack.push_back(local(name));
        // The size before the push_back below is the index the new node is about to get.
        d->open.push_back(d->nodes.size());
        d->nodes.push_back(n);
      },
      [](void* ud, const XML_Char*) {
        auto* d = static_cast<parsed*>(ud);
        d->stack.pop_back();
        d->open.pop_back();
      });
  XML_SetCharacterDataHandler(p, [](void* ud, const XML_Char* s, int len) {
    auto* d = static_cast<parsed*>(ud);
    // Expat may deliver one run of text in several pieces, so they are appended to the innermost
    // open element. Its text is complete once that element has closed.
    if (!d->open.empty()) d->nodes[d->open.back()].text.append(s, len);
  });
  XML_SetCommentHandler(p, [](void* ud, const XML_Char* c) {
    static_cast<parsed*>(ud)->comments.push_back(c);
  });
  // The final 1 marks this as the last piece of input, which makes expat report elements left open
  // as an error.
  bool ok = XML_Parse(p, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  return ok;
}

// Finds elements by the exact path of their parent, such as "/definitions/portType", and by local
// name, in document order. Prefixes are ignored on both sides, so "binding" below
// "/definitions/binding" finds the SOAP extension element. The pointers lead into d.nodes and hold
// as long as that vector is not changed.
std::vector<const node*> children(const parsed& d, const std::string& parent_path,
                                  const std::string& name) {
  std::vector<const node*> out;
  for (const node& n : d.nodes) {
    std::string path;
    for (const std::string& s : n.path) path += "/" + s;
    if (path == parent_path && local(n.name) == name) out.push_back(&n);
  }
  return out;
}

// The binding lists its operations in another order than the port type. Here the five from
// GetJobStatus to GetObjFile follow WorkFlowService, while in the port type they come before
// PostObject. Hence there are two tables of the same 31 names.
const char* k_binding_order[] = {
    "ServerVersion", "MaxNumJobs", "UnloadProcesses", "ExecuteTolvernService",
    "GetLoadedObjectList", "GetObjectList", "GetObjectList2", "GetTolvernServiceParams",
    "GetTolvSvcVariables", "GetTolvernServicePreload", "GetTolvernServiceUnload", "PostObject",
    "DeleteObject", "RunProfileJob", "RunTolvernJob", "WorkFlowJobParams", "WorkFlowService",
    "GetJobStatus", "GetJobStatus2", "GetExecutingJobInfo", "GetJobLog", "GetObjFile",
    "TerminateJob", "DeleteJobLog", "GenerateWsdl", "RepositoryList", "ListAccounts",
    "SetPermissions", "DeleteAccount", "GetACL", "SetACL"};
const char* k_port_type_order[] = {
    "ServerVersion", "MaxNumJobs", "UnloadProcesses", "ExecuteTolvernService",
    "GetLoadedObjectList", "GetObjectList", "GetObjectList2", "GetTolvernServiceParams",
    "GetTolvSvcVariables", "GetTolvernServicePreload", "GetTolvernServiceUnload", "GetJobStatus",
    "GetJobStatus2", "GetExecutingJobInfo", "GetJobLog", "GetObjFile", "PostObject",
    "DeleteObject", "RunProfileJob", "RunTolvernJob", "WorkFlowJobParams", "WorkFlowService",
    "TerminateJob", "DeleteJobLog", "GenerateWsdl", "RepositoryList", "ListAccounts",
    "SetPermissions", "DeleteAccount", "GetACL", "SetACL"};

// Parses the served constant afresh for each test. A failed assertion in SetUp keeps the test body
// from running on a partial document.
class WsdlTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(parse(rtxv_wsdl, &doc_)); }
  parsed doc_;
};

}  // namespace

// Checks the document from the top down: root attributes, messages, port type, binding, service,
// comments. Counts are asserted before the results are indexed, so a short list ends the test
// instead of being read past its end.
TEST_F(WsdlTest, Shape) {
  ASSERT_FALSE(doc_.nodes.empty());
  const node& root = doc_.nodes[0];
  EXPECT_EQ(root.name, "definitions");
  // The at() call throws when the attribute is missing, which the test framework reports as a
  // failure.
  EXPECT_EQ(root.attrs.at("name"), "RTXVService");
  EXPECT_EQ(root.attrs.at("targetNamespace"), "zenmark.velquor.example/tolvwsdl");
  EXPECT_EQ(root.attrs.at("xmlns:tolvxsd"), "urn:velquor:zenmark:tolvxsd");
  EXPECT_EQ(root.attrs.at("xmlns"), "http://schemas.xmlsoap.org/wsdl/");
  for (const char* p : {"xmlns:tns", "xmlns:SOAP-ENV", "xmlns:SOAP-ENC", "xmlns:xsi", "xmlns:xsd",
                        "xmlns:SOAP", "xmlns:MIME", "xmlns:DIME", "xmlns:WSDL"})
    EXPECT_EQ(root.attrs.count(p), 1u) << p;

  auto messages = children(doc_, "/definitions", "message");
  // 31 operations would need 62 messages, but GetObjectList and GetObjectList2 share the output
  // GetObjectListOutput, which leaves 61.
  ASSERT_EQ(messages.size(), 61u);
  size_t parts = children(doc_, "/definitions/message", "part").size();
  EXPECT_EQ(parts, 61u);
  for (const node* p : children(doc_, "/definitions/message", "part"))
    EXPECT_EQ(p->attrs.at("name"), "body");
  EXPECT_EQ(messages[0]->attrs.at("name"), "PutServerVersionInput");
  EXPECT_EQ(messages[1]->attrs.at("name"), "GetServerVersionOutput");
  std::vector<std::string> names;
  for (const node* m : messages) names.push_back(m->attrs.at("name"));
  // The shared output makes this the irregular spot in the message order: two inputs in a row,
  // then their common output.
  auto at = std::find(names.begin(), names.end(), "PutObjectListInput");
  ASSERT_NE(at, names.end());
  EXPECT_EQ(*(at + 1), "PutObjectList2Input");
  EXPECT_EQ(*(at + 2), "GetObjectListOutput");

  auto port_types = children(doc_, "/definitions", "portType");
  ASSERT_EQ(port_types.size(), 1u);
  EXPECT_EQ(port_types[0]->attrs.at("name"), "TolvernServicePortType");
  auto pt_ops = children(doc_, "/definitions/portType", "operation");
  ASSERT_EQ(pt_ops.size(), 31u);
  for (size_t i = 0; i < 31; i++) EXPECT_EQ(pt_ops[i]->attrs.at("name"), k_port_type_order[i]);
  auto docs = children(doc_, "/definitions/portType/operation", "documentation");
  ASSERT_EQ(docs.size(), 31u);
  EXPECT_EQ(docs[0]->text, "Get server version");
  // Index 13 is GetExecutingJobInfo in the port type order.
  EXPECT_EQ(docs[13]->text,
            "Get XML info on executing job, including active subjobs, nodes' statuses, inputs, "
            "globals, etc.");
  auto inputs = children(doc_, "/definitions/portType/operation", "input");
  // Index 6 is GetObjectList2, which has an input message of its own but answers with the output
  // of GetObjectList.
  EXPECT_EQ(inputs[6]->attrs.at("message"), "tns:PutObjectList2Input");
  auto outputs = children(doc_, "/definitions/portType/operation", "output");
  EXPECT_EQ(outputs[6]->attrs.at("message"), "tns:GetObjectListOutput");

  auto bindings = children(doc_, "/definitions", "binding");
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_EQ(bindings[0]->attrs.at("name"), "TolvernService");
  EXPECT_EQ(bindings[0]->attrs.at("type"), "tns:TolvernServicePortType");
  // The inner element has the same local name as the WSDL binding around it and differs only by
  // prefix and depth, so the parent path tells them apart.
  auto sb = children(doc_, "/definitions/binding", "binding");
  ASSERT_EQ(sb.size(), 1u);
  EXPECT_EQ(sb[0]->attrs.at("style"), "document");
  auto b_ops = children(doc_, "/definitions/binding", "operation");
  ASSERT_EQ(b_ops.size(), 31u);
  for (size_t i = 0; i < 31; i++) EXPECT_EQ(b_ops[i]->attrs.at("name"), k_binding_order[i]);
  for (const node* o : children(doc_, "/definitions/binding/operation", "operation"))
    EXPECT_EQ(o->attrs.at("soapAction"), "");
  auto bodies = children(doc_, "/definitions/binding/operation/input", "body");
  auto obodies = children(doc_, "/definitions/binding/operation/output", "body");
  // Bodies are counted per operation and direction, 31 times 2, so the shared output message does
  // not lower this number.
  ASSERT_EQ(bodies.size() + obodies.size(), 62u);
  for (const node* b : bodies) EXPECT_EQ(b->attrs.at("use"), "literal");
  for (const node* b : obodies) EXPECT_EQ(b->attrs.at("use"), "literal");

  auto services = children(doc_, "/definitions", "service");
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0]->attrs.at("name"), "RTXVService");
  auto ports = children(doc_, "/definitions/service", "port");
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0]->attrs.at("name"), "RTXVService");
  EXPECT_EQ(children(doc_, "/definitions/service", "documentation")[0]->text, "Zenmark Server");
  EXPECT_EQ(children(doc_, "/definitions/service/port", "address")[0]->attrs.at("location"),
            "http://localhost:21036");

  // The two section comments are part of what is served, so they are looked for in the text that
  // the parser's comment handler collected.
  bool request_response = false, security = false;
  for (const std::string& c : doc_.comments) {
    if (c.find("REQUEST/RESPONSE") != std::string::npos) request_response = true;
    if (c.find("REMOTE ADMIN OF SECURITY") != std::string::npos) security = true;
  }
  EXPECT_TRUE(request_response);
  EXPECT_TRUE(security);
}

TEST_F(WsdlTest, EnumerationsInOrder) {
  std::map<std::string, std::vector<std::string>> by_type;
  for (size_t i = 0; i < doc_.nodes.size(); i++) {
    const node& n = doc_.nodes[i];
    if (local(n.name) != "simpleType") continue;
    // Nodes are in document order, so the descendants of n follow it directly and have longer
    // paths. The first node at the same depth or above ends the type.
    for (size_t j = i + 1; j < doc_.nodes.size() && doc_.nodes[j].path.size() > n.path.size(); j++)
      if (local(doc_.nodes[j].name) == "enumeration")
        by_type[n.attrs.at("name")].push_back(doc_.nodes[j].attrs.at("value"));
  }
  const std::map<std::string, std::vector<std::string>> expect = {
      {"ObjectType",
       {"TOLVSERVICE", "TOLVERN", "PROFILE", "PROCSERVICE", "REPOSOBJECT", "REPOS", "DSN",
        "DSNSAVECONN", "MACROSFILE", "LOGFILE", "DATASVCWSDL", "PROCSVCWSDL"}},
      {"AccountType", {"USER", "GROUP"}},
      {"AccessValue", {"ALLOW", "DENY", "INHERIT"}},
      {"CmdPermBit",
       {"execTOLVSVC", "execPROCSVC", "execTOLVJOB", "execPROFJOB", "postTOLVSVC", "postPROCSVC",
        "postTOLVJOB", "postPROFJOB", "delTOLVSVC", "delPROCSVC", "delTOLVJOB", "delPROFJOB",
        "listTOLVSVC", "listPROCSVC", "listTOLVJOB", "listPROFJOB"}},
      {"FieldType", {"UNKNOWN", "BOOLEAN", "INTEGER", "REAL", "STRING", "DATE"}}};
  // Comparing whole maps also fails on an additional enumerated type, and comparing vectors fails
  // on a changed order of values.
  EXPECT_EQ(by_type, expect);
}

namespace {

/* The schema facts both documents must share: "type T", "element T/e
** type min max", "global e type", "enum T v". */
std::set<std::string> schema_facts(const parsed& d, size_t schema_depth) {
  std::set<std::string> facts;
  // Name of the schema-level type last entered. Nested elements and enumeration values are filed
  // under it, which relies on nodes being in document order.
  std::string current;
  for (const node& n : d.nodes) {
    std::string ln = local(n.name);
    // The depth test keeps anonymous types nested in an element from replacing the current name.
    if (n.path.size() == schema_depth && (ln == "complexType" || ln == "simpleType")) {
      current = n.attrs.count("name") ? n.attrs.at("name") : "";
      // A simple type leaves no fact of its own here; its enumeration values are recorded further
      // down.
      if (ln == "complexType") facts.insert("type " + current);
    } else if (n.path.size() == schema_depth && ln == "element") {
      // The type's prefix is dropped, since the two documents may bind different prefixes to the
      // same namespace.
      facts.insert("global " + n.attrs.at("name") + " " + local(n.attrs.at("type")));
    } else if (ln == "element" && n.path.size() > schema_depth) {
      // XML Schema takes a missing minOccurs or maxOccurs as 1. Filling that in makes an explicit
      // 1 and an omitted one the same fact; an element with just minOccurs 0 ends in "0 1".
      auto get = [&](const char* k, const char* dflt) {
        return n.attrs.count(k) ? n.attrs.at(k) : std::string(dflt);
      };
      facts.insert("element " + current + "/" + n.attrs.at("name") + " " +
                   local(n.attrs.at("type")) + " " + get("minOccurs", "1") + " " +
                   get("maxOccurs", "1"));
    } else if (ln == "enumeration") {
      facts.insert("enum " + current + " " + n.attrs.at("value"));
    }
  }
  return facts;
}

}  // namespace

/* Every type, element, occurrence and enumeration value of the constant is
** in the schema soapcpp2 generated from the header, and the other way
** round. The generator also writes a simple type for each simple-typed
** global element; those carry no facts of their own. */
TEST_F(WsdlTest, AgreesWithGeneratedSchema) {
  // VQ_SOAP_XSD is a macro with the path of the generated schema. The assertion prints that path
  // if the file cannot be opened.
  std::ifstream in(VQ_SOAP_XSD);
  ASSERT_TRUE(in) << VQ_SOAP_XSD;
  std::stringstream ss;
  ss << in.rdbuf();
  parsed xsd;
  ASSERT_TRUE(parse(ss.str(), &xsd));
  // The depth is the number of ancestors of an element placed directly in the schema: three inside
  // the WSDL, one in the bare schema file.
  std::set<std::string> ours = schema_facts(doc_, 3);   /* definitions/types/schema */
  std::set<std::string> generated = schema_facts(xsd, 1);  /* schema */
  /* soapcpp2 names the type of a response element by the element's own
  ** name; the type it means is the one with "Type" appended. */
  std::set<std::string> theirs;
  for (const std::string& f : generated) {
    size_t sp = f.rfind(' ');
    std::string type = f.substr(sp + 1);
    // Seven is the length of "global ". For "global Foo Foo" the last blank is at 10, so name and
    // type are both "Foo"; if "type FooType" is among the facts, the entry becomes "global Foo
    // FooType".
    if (f.rfind("global ", 0) == 0 && f.substr(7, sp - 7) == type &&
        generated.count("type " + type + "Type"))
      theirs.insert(f + "Type");
    else
      theirs.insert(f);
  }
  std::vector<std::string> only_ours, only_theirs;
  // set_difference needs sorted ranges, which std::set provides. Taking the difference both ways
  // shows which document holds the odd fact.
  std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                      std::back_inserter(only_ours));
  std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(),
                      std::back_inserter(only_theirs));
  EXPECT_TRUE(only_ours.empty()) << "only in the constant: " << ::testing::PrintToString(only_ours);
  EXPECT_TRUE(only_theirs.empty()) << "only generated: " << ::testing::PrintToString(only_theirs);
  // Two empty sets would agree as well, so a floor on the number of facts shows that the
  // comparison had something to compare.
  EXPECT_GT(ours.size(), 300u);
}
