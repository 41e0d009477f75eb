/*
** Tests of the job node and exec node tables of the plain-function
** interface: links, discovery cells, the node callbacks and their adapter,
** and the exec nodes of real runs of the test node plug-in.
*/
#include <algorithm>
#include <thread>

#include "../testing/plain_fixture.h"
#include "impl_we_jobnode.h"
#include "vqflowrun_impl.h"
#include "we_exec.h"
#include "we_execnode.h"

namespace {

/* status(record, node id, instance, key, value): reads the exec node of
** the call through the tables while the node runs. */
struct StatusRecord : PlainRecord<StatusRecord> {
  vqwf_handle* node = nullptr; /* the job node handle to look the exec node up */
  std::vector<std::string> seen;
  std::string readBack;
  static int fn(vqwf_callback* record, const char* id, int instance, const char* key, const char* value) {
    StatusRecord* self = of(record);
    if (self->node != nullptr && strcmp(key, "phase") == 0) {
      vqwf_handle* exec = pcall<vqwf_handle*>(self->node, VQWF_JOBNODE_GETEXECNODE, instance);
      if (exec != nullptr) {
        const char* text = nullptr;
        if (pcall(exec, VQWF_EXECNODE_GETSTATUSVALUE, key, &text) == 0) self->readBack = text;
        pcall<void>(exec, VQWF_EXECNODE_RELEASE);
      }
    }
    {
      std::lock_guard<std::mutex> hold(self->lock);
      self->seen.push_back(std::string(id) + "/" + std::to_string(instance) + "/" + key + "=" + value);
    }
    return self->counted();
  }
};

/* variable(record, node id, instance, name, value, type, metric, public) */
struct VariableRecord : PlainRecord<VariableRecord> {
  std::vector<std::string> seen;
  static int fn(vqwf_callback* record, const char* id, int instance, const char* name, const char* value, int type,
                int metric, int isPublic) {
    VariableRecord* self = of(record);
    {
      std::lock_guard<std::mutex> hold(self->lock);
      self->seen.push_back(std::string(id) + "/" + std::to_string(instance) + "/" + name + "=" + value + "/" +
                           std::to_string(type) + std::to_string(metric) + std::to_string(isPublic));
    }
    return self->counted();
  }
};

/* checkPoint(record, node id, instance) */
struct CheckPointRecord : PlainRecord<CheckPointRecord> {
  static int fn(vqwf_callback* record, const char*, int) {
    of(record)->counted();
    return of(record)->answer;
  }
};

class PlainNode : public PlainRunFixture {
 protected:
  std::vector<std::string> nodeReports() {
    std::vector<std::string> mine;
    for (const std::string& r : reports)
      if (r.rfind("node:", 0) == 0) mine.push_back(r.substr(5));
    return mine;
  }
  WEJobNodeImpl* model(vqwf_handle* h) { return static_cast<WEJobNodeImpl*>(h->object); }
  vqwf_handle* execNode(vqwf_handle* node, int index = 0) {
    vqwf_handle* made = pcall<vqwf_handle*>(node, VQWF_JOBNODE_GETEXECNODE, index);
    if (made != nullptr) {
      pcall<void>(made, VQWF_EXECNODE_SETERRORSINK, &execNodeSink.base);
      execNodes.push_back(made);
    }
    return made;
  }
  void TearDown() override {
    for (vqwf_handle* h : execNodes) pcall<void>(h, VQWF_EXECNODE_RELEASE);
    PlainRunFixture::TearDown();
  }
  std::vector<vqwf_handle*> execNodes;
};

TEST_F(PlainNode, LinksWithEmptyHandlesDoNothing) {
  vqwf_handle* a = node("TEST_INPROC", "a");
  vqwf_handle* b = node("TEST_INPROC", "b");
  int notFound = 0;
  vqwf_handle* none = pcall<vqwf_handle*>(job, VQWF_JOB_FINDNODE, "nothing", &notFound);
  reports.clear();
  for (int slot : {VQWF_JOBNODE_ADDNEXT, VQWF_JOBNODE_ADDSUBNODE, VQWF_JOBNODE_REMOVENEXT,
                   VQWF_JOBNODE_REMOVESUBNODE, VQWF_JOBNODE_CHECKADDNEXT, VQWF_JOBNODE_CHECKNODEACCESS,
                   VQWF_JOBNODE_CHECKSAMECONTAINER}) {
    EXPECT_EQ(pcall(a, slot, none), 0) << slot;
    EXPECT_EQ(pcall(none, slot, a), 0) << slot;
  }
  EXPECT_EQ(pcall(a, VQWF_JOBNODE_GETSUBNODECOUNT), 0);
  EXPECT_EQ(pcall(a, VQWF_JOBNODE_GETNEXTCOUNT), 0);
  EXPECT_TRUE(reports.empty());

  /* real links: b leaves the root and follows a on slot 1 */
  EXPECT_GE(pcall(root, VQWF_JOBNODE_REMOVENEXT, b), 0);
  EXPECT_EQ(pcall(a, VQWF_JOBNODE_ADDSUBNODE, b), 0);
  EXPECT_EQ(pcall(a, VQWF_JOBNODE_SETSUBNODESLOT, 0, 1), 0);
  int slot = -1;
  vqwf_handle* next = pcall<vqwf_handle*>(a, VQWF_JOBNODE_GETSUBNODE, 0, &slot);
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(pcall<const char*>(next, VQWF_JOBNODE_GETID), "b");
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(static_cast<vqwf_handle*>(next->parent), job) << "the parent is the job handle";
  vqwf_handle* previous = pcall<vqwf_handle*>(b, VQWF_JOBNODE_GETPREVIOUS, 0);
  ASSERT_NE(previous, nullptr);
  EXPECT_STREQ(pcall<const char*>(previous, VQWF_JOBNODE_GETID), "a");
  EXPECT_EQ(pcall<vqwf_handle*>(b, VQWF_JOBNODE_GETPREVIOUS, 5), nullptr);
  vqwf_handle* head = nullptr;
  EXPECT_EQ(pcall(b, VQWF_JOBNODE_FINDBRANCHHEAD, &head), 0);
  ASSERT_NE(head, nullptr);
  pcall<void>(head, VQWF_JOBNODE_RELEASE);
  EXPECT_EQ(pcall(a, VQWF_JOBNODE_REMOVESUBNODE, b), 0) << "no successor left";
  for (vqwf_handle* h : {next, previous, none}) pcall<void>(h, VQWF_JOBNODE_RELEASE);
}

TEST_F(PlainNode, IsTopLevelAndBehaviourCodes) {
  vqwf_handle* fork = node("FORK", "fork");
  vqwf_handle* inner = node("TEST_INPROC", "inner", {}, fork);
  EXPECT_EQ(pcall(fork, VQWF_JOBNODE_ISTOPLEVEL), 0);
  EXPECT_EQ(pcall(inner, VQWF_JOBNODE_ISTOPLEVEL), 1);
  int notFound = 0;
  vqwf_handle* none = pcall<vqwf_handle*>(job, VQWF_JOB_FINDNODE, "nothing", &notFound);
  EXPECT_EQ(pcall(none, VQWF_JOBNODE_ISTOPLEVEL), 1);
  EXPECT_EQ(pcall(none, VQWF_JOBNODE_SETSKIPEXEC, 1), -1);
  EXPECT_EQ(pcall(none, VQWF_JOBNODE_INITDISCOVERY, "__INPUTS"), -1);
  pcall<void>(none, VQWF_JOBNODE_RELEASE);
  vqwf_handle* parent = pcall<vqwf_handle*>(inner, VQWF_JOBNODE_GETPARENT);
  ASSERT_NE(parent, nullptr);
  EXPECT_STREQ(pcall<const char*>(parent, VQWF_JOBNODE_GETID), "fork");
  pcall<void>(parent, VQWF_JOBNODE_RELEASE);

  struct {
    int set, get, top;
    int in, out;
  } cases[] = {{VQWF_JOBNODE_SETERRORBEHAVIOR, VQWF_JOBNODE_GETERRORBEHAVIOR, 3, 3, 3},
               {VQWF_JOBNODE_SETERRORBEHAVIOR, VQWF_JOBNODE_GETERRORBEHAVIOR, 3, 7, 0},
               {VQWF_JOBNODE_SETMAPFAILBEHAVIOR, VQWF_JOBNODE_GETMAPFAILBEHAVIOR, 2, 2, 2},
               {VQWF_JOBNODE_SETMAPFAILBEHAVIOR, VQWF_JOBNODE_GETMAPFAILBEHAVIOR, 2, -1, 0},
               {VQWF_JOBNODE_SETSKIPEXEC, VQWF_JOBNODE_GETSKIPEXEC, 2, 1, 1},
               {VQWF_JOBNODE_SETSKIPEXEC, VQWF_JOBNODE_GETSKIPEXEC, 2, 3, 0},
               {VQWF_JOBNODE_SETWORKTYPE, VQWF_JOBNODE_GETWORKTYPE, 2, 2, 2},
               {VQWF_JOBNODE_SETWORKTYPE, VQWF_JOBNODE_GETWORKTYPE, 2, 9, 0}};
  for (auto c : cases) {
    pcall(inner, c.set, c.in);
    EXPECT_EQ(pcall(inner, c.get), c.out) << c.set << " " << c.in;
  }
  EXPECT_EQ(pcall(inner, VQWF_JOBNODE_SETBREAKFLAGS, 5u), 0);
  EXPECT_EQ(pcall(inner, VQWF_JOBNODE_GETBREAKFLAGS), 5);
}

TEST_F(PlainNode, DiscoveryCellsAreReadByRowAndColumn) {
  vqwf_handle* n = node("TEST_INPROC", "disc", {{"DISC_COLUMNS", "3"}, {"DISC_ANSWER2", "__NOSUCH"}});
  pcall<void>(n, VQWF_JOBNODE_SETERRORSINK, &nodeSink.base);
  EXPECT_EQ(pcall<const char*>(n, VQWF_JOBNODE_GETDISCOVERYVALUE, 0, 0), nullptr);
  EXPECT_EQ(nodeReports(), (std::vector<std::string>{"No discovery initalized"}));

  reports.clear();
  EXPECT_EQ(pcall(n, VQWF_JOBNODE_INITDISCOVERY, "__NOSUCH"), -1);
  EXPECT_TRUE(reports.empty()) << "an unknown id is no failure";
  ASSERT_EQ(pcall(n, VQWF_JOBNODE_INITDISCOVERY, "__INPUTS"), 0);
  int rows = -1, columns = -1;
  ASSERT_EQ(pcall(n, VQWF_JOBNODE_EXECUTEDISCOVERY, &rows, &columns), 0);
  ASSERT_EQ(columns, 3);
  ASSERT_GE(rows, 2);

  struct {
    int row, column;
    const char* report;
  } bad[] = {{0, 3, "Invalid column 3, Max column 2"},
             {0, -1, "Invalid column -1, Max column 2"},
             {-1, 0, "Invalid row -1, Max row "},
             {rows, 0, "Invalid row "}};
  for (auto c : bad) {
    reports.clear();
    EXPECT_EQ(pcall<const char*>(n, VQWF_JOBNODE_GETDISCOVERYVALUE, c.row, c.column), nullptr);
    ASSERT_EQ(nodeReports().size(), 1u);
    EXPECT_EQ(nodeReports()[0].rfind(c.report, 0), 0u) << nodeReports()[0];
  }
  std::string second = pcall<const char*>(n, VQWF_JOBNODE_GETDISCOVERYVALUE, 1, 0);
  std::string first = pcall<const char*>(n, VQWF_JOBNODE_GETDISCOVERYVALUE, 0, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(first, "CUST");
  EXPECT_EQ(second, "LIMIT");
  EXPECT_STREQ(pcall<const char*>(n, VQWF_JOBNODE_GETDISCOVERYVALUE, 0, 2), "Customer table") << "same row";

  /* requirements: their own cursor and buffer */
  ASSERT_EQ(pcall(n, VQWF_JOBNODE_GETREQUIREMENTS, &rows, &columns), 0);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(columns, 4);
  EXPECT_STREQ(pcall<const char*>(n, VQWF_JOBNODE_GETREQUIREMENTVALUE, 0, 0), "CUST");
  EXPECT_STREQ(pcall<const char*>(n, VQWF_JOBNODE_GETDISCOVERYVALUE, 1, 0), "LIMIT");
  const char* text = nullptr;
  int length = 0;
  EXPECT_EQ(pcall(n, VQWF_JOBNODE_DISCOVERNODE, &text, &length), 0);
  EXPECT_EQ((size_t)length, strlen(text));
}

TEST_F(PlainNode, CallbacksSetBeforeTheExecNodesReachEveryOneMadeAfterwards) {
  vqwf_handle* n = node("TEST_INPROC", "cb", {{"STATUS", "phase=one"}, {"SET", "v=1"}, {"PUBLIC", "v"}, {"METRIC", "v"}});
  StatusRecord status;
  status.node = n;
  VariableRecord variables;
  pcall<void>(n, VQWF_JOBNODE_SETSTATUSCALLBACK, &status.base);
  pcall<void>(n, VQWF_JOBNODE_SETVARIABLECALLBACK, &variables.base);
  /* two exec nodes made now share the adapter's views */
  WECallCtx ctx;
  WEExecImpl* model_exec = static_cast<WEExecImpl*>(exec->object);
  ASSERT_TRUE(model_exec->createExecNodes(&ctx, model(n), 2));
  VQWFProcessNodeCB* adapter = reinterpret_cast<VqwfJobNodeHandle*>(n)->callbacks;
  for (WEExecNodeImpl* e : model(n)->execNodes) {
    EXPECT_EQ(e->statusCallback, static_cast<WEExecNodeStatusCB*>(adapter));
    EXPECT_EQ(e->variableCallback, static_cast<WEExecNodeVariableCB*>(adapter));
  }
  EXPECT_EQ(pcall(n, VQWF_JOBNODE_GETEXECNODECOUNT), 2);
  EXPECT_EQ(pcall(n, VQWF_JOBNODE_GETREQUIREDEXECNODECOUNT), 2);

  EXPECT_EQ(runToEnd(), 3);
  ASSERT_FALSE(status.seen.empty());
  EXPECT_EQ(status.seen.front(), "cb/0/phase=one");
  EXPECT_EQ(status.readBack, "one") << "the exec node table read from inside the callback";
  EXPECT_NE(std::find(variables.seen.begin(), variables.seen.end(), "cb/0/v=1/011"), variables.seen.end());

  /* a table variable reaches the host as type 2; without a record nothing is called */
  EXPECT_TRUE(adapter->onVariable(VqbString("cb"), 1, VqbString("t"), VqbString("vqwt:WT_X"), 1, false, false));
  EXPECT_EQ(variables.seen.back(), "cb/1/t=vqwt:WT_X/200");
  int calls = variables.calls;
  VQWFProcessNodeCB bare;
  EXPECT_TRUE(bare.onVariable(VqbString("cb"), 0, VqbString("t"), VqbString(""), 1, true, true));
  EXPECT_TRUE(bare.onLog(VqbString("cb"), 0, VqbString("line")));
  EXPECT_TRUE(bare.onCheckPoint(VqbString("cb"), 0));
  EXPECT_EQ(variables.calls, calls);
}

TEST_F(PlainNode, ARefusingCallbackFailsTheNodeAndAReleasedHandleKeepsItsAdapter) {
  vqwf_handle* n = node("TEST_INPROC", "cp", {{"CHECKPOINT", "1"}});
  CheckPointRecord refusing;
  refusing.answer = 1;
  pcall<void>(n, VQWF_JOBNODE_SETCHECKPOINTCALLBACK, &refusing.base);
  /* the handle goes before the run; the model still holds its views */
  nodes.erase(std::find(nodes.begin(), nodes.end(), n));
  pcall<void>(n, VQWF_JOBNODE_RELEASE);
  EXPECT_EQ(runToEnd(), 4) << "the refused checkpoint fails the job";
  EXPECT_EQ(refusing.calls, 1);
  /* a variable run without a variable record goes on */
  node("TEST_INPROC", "plain", {{"SET", "a=1"}});
  pcall(job, VQWF_JOB_DELETENODE, "cp");
  EXPECT_EQ(runToEnd(), 3);
}

TEST_F(PlainNode, ExecNodeVariablesStatusAndOutputs) {
  vqwf_handle* n = node("TEST_INPROC", "vars",
                        {{"SET", "m=5;p=6;h=7"}, {"PUBLIC", "m,p"}, {"METRIC", "m"}, {"STATUS", "s1=a;s2=b"}});
  pcall<void>(n, VQWF_JOBNODE_SETERRORSINK, &nodeSink.base);
  EXPECT_EQ(runToEnd(), 3);
  EXPECT_EQ(pcall(n, VQWF_JOBNODE_GETEXECNODECOUNT), 1);
  EXPECT_EQ(pcall<vqwf_handle*>(n, VQWF_JOBNODE_GETEXECNODE, 4), nullptr);
  vqwf_handle* e = execNode(n);
  ASSERT_NE(e, nullptr);
  int instance = -1;
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_GETINSTANCE, &instance), 0);
  EXPECT_EQ(instance, 0);

  struct {
    const char* name;
    int rc, metric, failed;
    const char* value;
  } vars[] = {{"m", 0, 0, 0, "5"}, {"p", 0, -1, 0, "6"}, {"h", -1, -1, 1, ""}, {"zz", -1, -1, 1, ""}};
  for (auto c : vars) {
    int type = 9, metric = 9, failed = 9;
    const char* value = nullptr;
    EXPECT_EQ(pcall(e, VQWF_EXECNODE_GETVARIABLE, c.name, &type, &value, &metric, &failed), c.rc) << c.name;
    EXPECT_EQ(metric, c.metric) << c.name;
    EXPECT_EQ(failed, c.failed) << c.name;
    EXPECT_STREQ(value, c.value) << c.name;
    EXPECT_EQ(type, 0);
  }

  const char* before = nullptr;
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_GETSTATUSVALUE, "s2", &before), 0);
  EXPECT_STREQ(before, "b");
  /* the status listing and the output values listing keep their own cursors */
  int statusCount = 0, variableCount = 0;
  ASSERT_EQ(pcall(e, VQWF_EXECNODE_GETSTATUSCOUNT, &statusCount), 0);
  ASSERT_EQ(pcall(e, VQWF_EXECNODE_GETVARIABLECOUNT, &variableCount), 0);
  EXPECT_GE(statusCount, 2);
  EXPECT_GE(variableCount, 2);
  const char *name = nullptr, *value = nullptr;
  int type = 9, metric = 9;
  ASSERT_EQ(pcall(e, VQWF_EXECNODE_GETVARIABLEAT, 0, &name, &type, &value, &metric), 0);
  ASSERT_EQ(pcall(e, VQWF_EXECNODE_GETSTATUSAT, 0, &name, &value), 0);
  std::string firstStatus = std::string(name) + "=" + value;
  std::vector<std::string> variableRows;
  for (int i = 0; i < variableCount; i++) {
    ASSERT_EQ(pcall(e, VQWF_EXECNODE_GETVARIABLEAT, i, &name, &type, &value, &metric), 0);
    variableRows.push_back(std::string(name) + "=" + value + "/" + std::to_string(metric));
  }
  ASSERT_EQ(pcall(e, VQWF_EXECNODE_GETSTATUSAT, 1, &name, &value), 0);
  EXPECT_EQ(firstStatus, "s1=a");
  EXPECT_EQ(std::string(name) + "=" + value, "s2=b");
  EXPECT_NE(std::find(variableRows.begin(), variableRows.end(), "m=5/0"), variableRows.end());
  EXPECT_NE(std::find(variableRows.begin(), variableRows.end(), "p=6/-1"), variableRows.end());
  /* the status listing hands the values over: they are read once */
  const char* status = nullptr;
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_GETSTATUSVALUE, "s2", &status), 0);
  EXPECT_STREQ(status, "");

  /* the plug-in's outputs: the inputs it ran with */
  int outputs = 0;
  ASSERT_EQ(pcall(e, VQWF_EXECNODE_GETOUTPUTCOUNT, &outputs), 0);
  EXPECT_GE(outputs, 4);
  int failed = 9;
  const char* first = nullptr;
  const char* firstValue = nullptr;
  ASSERT_EQ(pcall(e, VQWF_EXECNODE_GETOUTPUTAT, 0, &first, &type, &firstValue), 0);
  std::string firstName = first, firstText = firstValue;
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_GETOUTPUT, firstName.c_str(), &type, &value, &failed), 0);
  EXPECT_EQ(value, firstText);
  EXPECT_EQ(failed, 0);
  reports.clear();
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_GETOUTPUT, "NO_SUCH", &type, &value, &failed), -1);
  EXPECT_EQ(failed, 1);
  EXPECT_STREQ(value, "");
  ASSERT_EQ(reports.size(), 4u) << "exec node, job node, job, engine";
  EXPECT_EQ(reports[0].substr(0, 9), "execnode:");

  /* rows before their count entry and past the end */
  vqwf_handle* fresh = execNode(n);
  EXPECT_EQ(pcall(fresh, VQWF_EXECNODE_GETSTATUSAT, 0, &name, &value), -1);
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_GETSTATUSAT, statusCount, &name, &value), -1);

  vqwf_handle* back = pcall<vqwf_handle*>(e, VQWF_EXECNODE_GETJOBNODE);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(pcall<const char*>(back, VQWF_JOBNODE_GETID), "vars");
  EXPECT_EQ(static_cast<vqwf_handle*>(back->parent), job);
  pcall<void>(back, VQWF_JOBNODE_RELEASE);
}

TEST_F(PlainNode, ExecNodeStatesAndMoveTypes) {
  vqwf_handle* n = node("TEST_INPROC", "st");
  WECallCtx ctx;
  ASSERT_TRUE(static_cast<WEExecImpl*>(exec->object)->createExecNodes(&ctx, model(n), 1));
  vqwf_handle* e = execNode(n);
  ASSERT_NE(e, nullptr);
  WEExecNodeImpl* m = model(n)->execNodes[0];
  struct {
    unsigned model;
    int code;
  } states[] = {{0, 0}, {1, 1}, {3, 3}, {5, 5}, {6, 0}, {99, 0}};
  for (auto c : states) {
    m->state = c.model;
    int state = -1;
    const char* text = nullptr;
    EXPECT_EQ(pcall(e, VQWF_EXECNODE_GETSTATE, &state, &text), 0);
    EXPECT_EQ(state, c.code) << c.model;
  }
  m->state = 0;

  /* without a context: no move types (1623), no context */
  int yes = 9, code = 9;
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_HASCONTEXT, &yes), 0);
  EXPECT_EQ(yes, -1);
  reports.clear();
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_GETMOVETYPE, &code), -1);
  EXPECT_EQ(reports.front(), "execnode:" + message(1623));
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_RESUME), -1);

  /* a context stands at the node once it is added to the execution */
  ASSERT_EQ(pcall(exec, VQWF_EXEC_ADDNODE, n, 1, 2), 0);
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_HASCONTEXT, &yes), 0);
  EXPECT_EQ(yes, 0);
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_SETMOVETYPE, 2), 0);
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_SETCHILDMOVETYPE, 7), 0);
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_GETMOVETYPE, &code), 0);
  EXPECT_EQ(code, 2) << "slot 3 reads what slot 20 set";
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_GETCHILDMOVETYPE, &code), 0);
  EXPECT_EQ(code, 0) << "7 is no move type";
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_SETWORKTYPE, 1), 0);
  EXPECT_EQ(pcall(exec, VQWF_EXEC_REMOVENODE, n), -1) << "a context stands at it";
  EXPECT_EQ(pcall(exec, VQWF_EXEC_RESET), 0);
  EXPECT_EQ(pcall(exec, VQWF_EXEC_REMOVENODE, n), 0);

  const char* text = nullptr;
  int length = 0;
  reports.clear();
  EXPECT_EQ(pcall(e, VQWF_EXECNODE_OPENWORKTABLETEXT, "vqwt:WT_NONE", 0, 0, &text, &length), -1);
  EXPECT_EQ(reports.front(), "execnode:Failed to get table.");

  /* a global table of the execution as bean text without rows */
  vqwf_host_cursor* rows = pcall<vqwf_host_cursor*>(job, VQWF_JOB_CREATETEXTCURSOR);
  ASSERT_NE(rows, nullptr);
  pcall(rows, VQWF_CURSOR_ADDCOLUMN, "CITY");
  pcall(rows, VQWF_CURSOR_SETVALUE, 0, pcall(rows, VQWF_CURSOR_ADDROW), "Oslo");
  ASSERT_EQ(pcall(exec, VQWF_EXEC_SETJOBVARIABLES, "CITIES", rows), 0);
  pcall<void>(rows, VQWF_CURSOR_RELEASE);
  const char* uri = nullptr;
  int type = 0, failed = 0;
  ASSERT_EQ(pcall(exec, VQWF_EXEC_GETJOBVARIABLE, "CITIES", &uri, &type, &failed), 0);
  std::string table = uri;
  ASSERT_EQ(pcall(e, VQWF_EXECNODE_OPENWORKTABLETEXT, table.c_str(), 0, 0, &text, &length), 0)
      << (reports.empty() ? "" : reports.back());
  EXPECT_EQ((size_t)length, strlen(text));
  EXPECT_NE(strstr(text, "<value>CITY</value>"), nullptr);
  EXPECT_NE(strstr(text, "<constructor-arg index='2'><list></list>"), nullptr) << text;
  EXPECT_EQ(strstr(text, "Oslo"), nullptr);
  pcall<void>(e, VQWF_EXECNODE_RESERVED0);
}

}  // namespace
