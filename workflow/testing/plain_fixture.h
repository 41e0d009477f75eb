/*
** What the tests of the plain-function interface's run tables share: calls
** of table entries by position, error sinks that record every report, host
** callback records, and an engine handle over the test node plug-in with a
** job handle whose nodes take their inputs as node default values.
*/
#ifndef WORKFLOW_TESTING_PLAIN_FIXTURE_H
#define WORKFLOW_TESTING_PLAIN_FIXTURE_H

#include <string.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "vqflowrun.h"

/* Entry `slot` of the handle's table called with args. */
template <class R = int, class... A>
R pcall(const void* handle, int slot, A... args) {
  using Fn = R (*)(const void*, A...);
  return reinterpret_cast<Fn>(static_cast<const vqwf_cursor*>(handle)->table[slot])(handle, args...);
}

/* A sink that keeps "<name>:<text>" for every report in one shared list. */
struct PlainSink {
  vqwf_error_sink base;
  const char* name;
  std::vector<std::string>* log;
  static void report(vqwf_error_sink* sink, const char* text, int length) {
    PlainSink* self = reinterpret_cast<PlainSink*>(sink);
    EXPECT_EQ((size_t)length, strlen(text));
    std::lock_guard<std::mutex> hold(self->lock());
    self->log->push_back(std::string(self->name) + ":" + text);
  }
  static std::mutex& lock() {
    static std::mutex m;
    return m;
  }
};
inline const vqwf_report_fn plainSinkTable[1] = {PlainSink::report};

/* A host callback record: entry 0 is the static `fn` of Self, which calls
** self->on(...). Calls are counted; the test waits for a count. */
template <class Self>
struct PlainRecord {
  vqwf_callback base{table};
  static inline const vqwf_entry table[1] = {reinterpret_cast<vqwf_entry>(&Self::fn)};
  std::mutex lock;
  std::condition_variable woken;
  int calls = 0;
  int answer = 0; /* what the record returns */
  /* Counts the call and gives the record's answer, read before the waiter
  ** is woken, since a woken test may let the record go at once. */
  int counted() {
    std::lock_guard<std::mutex> hold(lock);
    int given = answer;
    calls++;
    woken.notify_all();
    return given;
  }
  bool waitFor(int n, int seconds = 30) {
    std::unique_lock<std::mutex> hold(lock);
    return woken.wait_for(hold, std::chrono::seconds(seconds), [&] { return calls >= n; });
  }
  static Self* of(vqwf_callback* record) { return reinterpret_cast<Self*>(record); }
};

/* complete(record, success, text) */
struct CompletionRecord : PlainRecord<CompletionRecord> {
  int success = -1;
  std::string text;
  static int fn(vqwf_callback* record, int ok, const char* message) {
    CompletionRecord* self = of(record);
    self->success = ok;
    self->text = message != nullptr ? message : "(null)";
    return self->counted();
  }
};

class PlainRunFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    addPlugins({"wpntest"});
    eh = vqwfEngineCreate(0x80000000u, &engineSink.base);
    ASSERT_NE(eh, nullptr);
    job = pcall<vqwf_handle*>(eh, VQWF_ENGINE_CREATEJOB);
    ASSERT_NE(job, nullptr);
    pcall<void>(job, VQWF_JOB_SETERRORSINK, &jobSink.base);
    exec = pcall<vqwf_handle*>(job, VQWF_JOB_GETEXEC);
    ASSERT_NE(exec, nullptr);
    pcall<void>(exec, VQWF_EXEC_SETERRORSINK, &execSink.base);
    root = pcall<vqwf_handle*>(job, VQWF_JOB_GETROOTNODE);
    ASSERT_NE(root, nullptr);
    reports.clear();
  }
  void TearDown() override {
    for (vqwf_handle* node : nodes) pcall<void>(node, VQWF_JOBNODE_RELEASE);
    if (root != nullptr) pcall<void>(root, VQWF_JOBNODE_RELEASE);
    if (job != nullptr) pcall<void>(job, VQWF_JOB_RELEASE);
    if (eh != nullptr) pcall<void>(eh, VQWF_ENGINE_RELEASE);
    EngineFixture::TearDown();
  }
  /* A node of type with its inputs as default values, a successor of the
  ** root (or contained in container); the handle is released at the end. */
  vqwf_handle* node(const char* type, const char* id, std::map<std::string, std::string> inputs = {},
                    vqwf_handle* container = nullptr) {
    vqwf_handle* made = pcall<vqwf_handle*>(job, VQWF_JOB_CREATENODE, type, id);
    EXPECT_NE(made, nullptr) << id;
    if (made == nullptr) return nullptr;
    nodes.push_back(made);
    for (const auto& [name, value] : inputs) {
      vqwf_handle* v = pcall<vqwf_handle*>(made, VQWF_JOBNODE_CREATEDEFAULTVALUE, name.c_str());
      EXPECT_NE(v, nullptr);
      pcall(v, VQWF_DEFAULTVALUE_ADDCOLUMN, "V");
      pcall(v, VQWF_DEFAULTVALUE_ADDROW);
      EXPECT_EQ(pcall(v, VQWF_DEFAULTVALUE_SETVALUE, 0, 0, value.c_str()), 0);
      pcall<void>(v, VQWF_DEFAULTVALUE_RELEASE);
    }
    EXPECT_GE(pcall(container != nullptr ? container : root, VQWF_JOBNODE_ADDNEXT, made), 0);
    return made;
  }
  /* Runs the job to its end through the table; answers the state code. */
  int runToEnd(CompletionRecord* done = nullptr) {
    CompletionRecord local;
    CompletionRecord* waiting = done != nullptr ? done : &local;
    int before = waiting->calls;
    EXPECT_EQ(pcall(exec, VQWF_EXEC_RUN, &waiting->base), 0);
    EXPECT_TRUE(waiting->waitFor(before + 1)) << "the run did not end";
    int state = -1;
    const char* text = nullptr;
    /* the completion comes after the state is stored */
    EXPECT_EQ(pcall(exec, VQWF_EXEC_GETSTATE, &state, &text), 0);
    return state;
  }

  std::vector<std::string> reports;
  PlainSink engineSink{{plainSinkTable}, "engine", &reports}, jobSink{{plainSinkTable}, "job", &reports},
      execSink{{plainSinkTable}, "exec", &reports}, nodeSink{{plainSinkTable}, "node", &reports},
      execNodeSink{{plainSinkTable}, "execnode", &reports};
  vqwf_handle* eh = nullptr;
  vqwf_handle* job = nullptr;
  vqwf_handle* exec = nullptr;
  vqwf_handle* root = nullptr;
  std::vector<vqwf_handle*> nodes;
};

#endif /* WORKFLOW_TESTING_PLAIN_FIXTURE_H */
