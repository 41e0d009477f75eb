// vqwfrun: runs a workflow job document from the command line with the
// workflow library libflowrun19.so, as a host of the library does, and
// prints the run's final state, its job variables and the rows of every
// table variable. It exists so that a user can try a job document without
// writing a host; docs/workflow.md runs its examples through it.
//
//   vqwfrun [-c CONFIG] [-i NAME=VALUE]... [-s STATE_DIR] JOB.vjf
//   vqwfrun [-c CONFIG] [-i NAME=VALUE]... -r STATE_FILE
//   vqwfrun [-c CONFIG] -t
//
// -c names the configuration file (KEY = VALUE lines) that the library
// reads through VQ_CONFIG_FILE; -i sets a job input (inputs stand first
// for %%NAME%% macros) and, when the job defines a single-value variable of
// that name, that variable; -s keeps the run's checkpoints in a state file
// under STATE_DIR; -r restarts the job saved in a state file (a run that
// was cut off goes on where it stood, one that had ended runs again); -t
// prints the node types (the built-in ones and those of BASE/PLUGIN_PATH)
// with their inputs and outputs as Markdown tables, from the library's own
// discovery.
//
// After the run it prints, beside the variables, the status values that
// the nodes' runs left (ROWS of the sample STANDARDIZE node, say); a
// restart first tells how the saved run had ended when it had failed.
//
// While the job runs, a line "N nodes done" goes to stderr about once a
// second when stderr is a terminal. Exit status: 0 when the run completed,
// 1 when it failed, was cancelled or could not start, 2 for wrong
// arguments. Tested by docs/test_docs.py and the tests of
// examples/CMakeLists.txt.

// OS headers kept: a host of the public headers only takes the system's calls as any host does.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "flowrun.h"

namespace {

const char k_usage[] =
    "usage: vqwfrun [-c CONFIG] [-i NAME=VALUE]... [-s STATE_DIR] JOB.vjf\n"
    "       vqwfrun [-c CONFIG] [-i NAME=VALUE]... -r STATE_FILE\n"
    "       vqwfrun [-c CONFIG] -t\n";

/* The execution states by number (WEExec::getState). */
const char* const k_states[] = {"IDLE", "RUNNING", "ENDING", "COMPLETED", "ERROR", "CANCELLED"};

struct Options {
  const char* config = nullptr;
  std::vector<std::pair<std::string, std::string>> inputs;
  const char* stateDir = nullptr;
  const char* restart = nullptr;
  const char* job = nullptr;
  bool nodeTypes = false;
};

/* false with the usage printed for arguments that do not fit. */
bool parse(int argc, char** argv, Options* o) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; i++) {
    const char* flag = argv[i];
    if (strcmp(flag, "-t") == 0) {
      o->nodeTypes = true;
      continue;
    }
    if (strlen(flag) != 2 || i + 1 >= argc) return false;
    const char* value = argv[++i];
    switch (flag[1]) {
      case 'c':
        o->config = value;
        break;
      case 's':
        o->stateDir = value;
        break;
      case 'r':
        o->restart = value;
        break;
      case 'i': {
        const char* eq = strchr(value, '=');
        if (eq == nullptr || eq == value) return false;
        o->inputs.emplace_back(std::string(value, eq), std::string(eq + 1));
        break;
      }
      default:
        return false;
    }
  }
  if (o->nodeTypes) return i == argc && o->restart == nullptr && o->stateDir == nullptr && o->inputs.empty();
  if (o->restart != nullptr) return i == argc && o->stateDir == nullptr;
  if (i + 1 != argc) return false;
  o->job = argv[i];
  return true;
}

/* The end of the run and the count of nodes that ended, told by the
** execution on its threads. */
class RunWatch final : public WEExecCompleteCB, public WEExecNodeStateCB {
 public:
  bool onComplete(bool, const VqbString&) override {
    std::lock_guard<std::mutex> hold(mutex_);
    ended_ = true;
    changed_.notify_all();
    return true;
  }
  bool onStateChange(const VqbString&, unsigned, unsigned state, const VqbString&) override {
    if (state == 3 || state == 4 || state == 5) done_++;
    return true;
  }
  /* Waits for the end; with progress, writes the count of ended nodes to
  ** stderr about once a second meanwhile. */
  void wait(bool progress) {
    std::unique_lock<std::mutex> hold(mutex_);
    while (!ended_) {
      if (changed_.wait_for(hold, std::chrono::seconds(1), [this] { return ended_; })) break;
      if (progress) fprintf(stderr, "vqwfrun: %d nodes done\n", done_.load());
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ended_ = false;
  std::atomic<int> done_{0};
};

std::string text(const VqbString& value) { return value.isNull() ? "" : value.str(); }

/* The rows of the work table behind a table variable, a line each, the
** column names first. */
void printRows(WEExec* exec, const std::string& name, const std::string& uri) {
  WECallCtx ctx;
  WECursor* rows = exec->openWorkTableCursor(&ctx, uri.c_str(), 0);
  if (rows == nullptr) {
    printf("rows of %s: cannot be read: %s\n", name.c_str(), text(ctx.message).c_str());
    return;
  }
  printf("rows of %s:\n", name.c_str());
  int columns = rows->getColumnCount();
  std::string line = " ";
  for (int c = 0; c < columns; c++) {
    VqbString column;
    rows->getColumnName(column, c);
    line += (c ? " | " : " ") + text(column);
  }
  printf("%s\n", line.c_str());
  while (rows->next() == 1) {
    line = " ";
    for (int c = 0; c < columns; c++) {
      VqbString value;
      rows->getValue(value, c);
      line += (c ? " | " : " ") + text(value);
    }
    printf("%s\n", line.c_str());
  }
  rows->release();
}

/* The status values that the nodes' runs left (those the engine keeps for
** itself, "__..." and empty ones, left out), a line per exec node that
** has any: "  node(instance): KEY = value, ...". */
void printStatusValues(WEJob* job) {
  WECallCtx ctx;
  int nodes = 0;
  job->getNodeCount(&ctx, &nodes);
  bool first = true;
  for (int n = 0; n < nodes; n++) {
    WEJobNode* node = job->getNodeAt(&ctx, n);
    int count = 0;
    if (node == nullptr || !node->getExecNodeCount(&ctx, &count)) continue;
    for (int i = 0; i < count; i++) {
      WECallCtx quiet;
      WEExecNode* exec = node->getExecNode(&quiet, i);
      WECursor* rows = exec != nullptr ? exec->getStatusCursor(&quiet, false) : nullptr;
      if (rows == nullptr) continue;
      std::string line;
      while (rows->next() == 1) {
        VqbString key, value;
        rows->getValue(key, 0);
        rows->getValue(value, 1);
        if (text(key).rfind("__", 0) == 0 || text(value).empty()) continue;
        line += (line.empty() ? "" : ", ") + text(key) + " = " + text(value);
      }
      rows->release();
      if (line.empty()) continue;
      if (first) printf("status values:\n");
      first = false;
      printf("  %s(%d): %s\n", text(node->getId(&ctx)).c_str(), i, line.c_str());
    }
  }
}

/* The final state, the job variables in their order and the rows of each
** table variable. */
void printRun(WEExec* exec) {
  WECallCtx ctx;
  unsigned state = 0;
  VqbString error;
  exec->getState(&ctx, &state, &error);
  printf("state: %s\n", state < 6 ? k_states[state] : "UNKNOWN");
  if (!text(error).empty()) printf("error: %s\n", text(error).c_str());
  std::vector<std::pair<std::string, std::string>> tables;
  WECursor* variables = exec->getVariablesCursor(&ctx);
  if (variables == nullptr) return;
  bool first = true;
  while (variables->next() == 1) {
    VqbString name, value, type;
    variables->getValue(name, 0);
    variables->getValue(value, 1);
    variables->getValue(type, 2);
    if (first) printf("variables:\n");
    first = false;
    if (text(type) == "TABLE") {
      int count = -1;
      WECursor* rows = exec->openWorkTableCursor(&ctx, text(value).c_str(), 0);
      if (rows != nullptr && !rows->getRowCount(count)) count = -1;
      if (rows != nullptr) rows->release();
      printf("  %s = table of %d rows\n", text(name).c_str(), count);
      tables.emplace_back(text(name), text(value));
    } else {
      printf("  %s = %s\n", text(name).c_str(), text(value).c_str());
    }
  }
  variables->release();
  for (const auto& [name, uri] : tables) printRows(exec, name, uri);
}

/* One property of a node type, as its discovery tells it. */
struct Property {
  std::string name, type, description;
};

/* The properties of one discovery id ("__INPUTS", "__OUTPUTS") of a node;
** none when the type answers nothing for it. */
std::vector<Property> discover(WEJobNode* node, const char* id) {
  std::vector<Property> out;
  WECallCtx ctx;
  if (node->initDiscovery(&ctx, id) != 1) return out;
  bool failed = false;
  WECursor* rows = node->executeDiscovery(&ctx, &failed);
  if (rows == nullptr) return out;
  while (rows->next() == 1) {
    VqbString name, kind, description;
    rows->getValue(name, 0);
    rows->getValue(kind, 1);
    rows->getValue(description, 2);
    out.push_back({text(name), text(kind), text(description)});
  }
  rows->release();
  return out;
}

std::string names(const std::vector<Property>& properties) {
  std::string out;
  for (const Property& p : properties) out += (out.empty() ? "`" : ", `") + p.name + "`";
  return out.empty() ? "none" : out;
}

/* The node types with their inputs and outputs as Markdown tables, asked
** of each type's discovery in a job of its own: the types, the outputs
** every node has, and each type's own properties. */
int printNodeTypes(WEEngine* engine) {
  WECursor* types = engine->getPluginCursor();
  WEJob* job = engine->createJob();
  if (types == nullptr || job == nullptr) {
    fprintf(stderr, "vqwfrun: %s\n", text(engine->getLastError()).c_str());
    return 1;
  }
  struct Type {
    std::string id, description;
    std::vector<Property> inputs, outputs;
  };
  std::vector<Type> all;
  WECallCtx ctx;
  while (types->next() == 1) {
    VqbString id, description;
    types->getValue(id, 0);
    types->getValue(description, 1);
    Type type{text(id), text(description), {}, {}};
    WEJobNode* node = job->createNode(&ctx, type.id.c_str(), nullptr);
    if (node != nullptr) {
      type.inputs = discover(node, "__INPUTS");
      type.outputs = discover(node, "__OUTPUTS");
    }
    all.push_back(type);
  }
  types->release();
  job->release();
  /* the outputs that every type lists are every node's */
  std::vector<Property> common = all.empty() ? std::vector<Property>() : all[0].outputs;
  for (const Type& type : all)
    common.erase(std::remove_if(common.begin(), common.end(),
                                [&](const Property& p) {
                                  return std::none_of(type.outputs.begin(), type.outputs.end(),
                                                      [&](const Property& q) { return q.name == p.name; });
                                }),
                 common.end());
  auto own = [&](std::vector<Property> properties) {
    properties.erase(std::remove_if(properties.begin(), properties.end(),
                                    [&](const Property& p) {
                                      return std::any_of(common.begin(), common.end(),
                                                         [&](const Property& q) { return q.name == p.name; });
                                    }),
                     properties.end());
    return properties;
  };
  printf("| Node type | Description | Inputs | Outputs |\n|---|---|---|---|\n");
  for (const Type& type : all)
    printf("| `%s` | %s | %s | %s |\n", type.id.c_str(), type.description.c_str(), names(own(type.inputs)).c_str(),
           names(own(type.outputs)).c_str());
  printf("\nEvery node also has these outputs:\n\n| Output | Type | Description |\n|---|---|---|\n");
  for (const Property& p : common) printf("| `%s` | %s | %s |\n", p.name.c_str(), p.type.c_str(), p.description.c_str());
  printf("\nThe inputs and outputs of each type:\n\n| Node type | Property | Type | Description |\n|---|---|---|---|\n");
  for (const Type& type : all) {
    for (const Property& p : own(type.inputs))
      printf("| `%s` | input `%s` | %s | %s |\n", type.id.c_str(), p.name.c_str(), p.type.c_str(), p.description.c_str());
    for (const Property& p : own(type.outputs))
      printf("| `%s` | output `%s` | %s | %s |\n", type.id.c_str(), p.name.c_str(), p.type.c_str(), p.description.c_str());
  }
  return 0;
}

/* The library refuses to start without BASE/PLUGIN_PATH, the folder of its
** node plug-ins. A user trying jobs of built-in nodes has none, so when the
** configuration names no such folder this program hands the library a copy
** of it that names an empty private folder. The copy and the folder live in
** a temporary folder removed at exit; path is the file the library reads. */
std::string g_scratch;

void removeScratch() {
  if (g_scratch.empty()) return;
  std::string plugins = g_scratch + "/plugins", cfg = g_scratch + "/vqwfrun.cfg";
  unlink(cfg.c_str());
  rmdir(plugins.c_str());
  rmdir(g_scratch.c_str());
}

bool namesPluginPath(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    size_t p = text.find_first_not_of(" \t", at);
    if (p != std::string::npos && p < end && text.compare(p, 16, "BASE/PLUGIN_PATH") == 0) {
      size_t q = text.find_first_not_of(" \t", p + 16);
      if (q != std::string::npos && q < end && text[q] == '=') return true;
    }
    at = end + 1;
  }
  return false;
}

bool effectiveConfig(const char* config, std::string* path) {
  std::string text;
  if (config != nullptr) {
    /* The library reads its options once, from the file VQ_CONFIG_FILE
    ** names, and only logs a file it cannot read: one that cannot be read
    ** ends the program here. */
    FILE* f = fopen(config, "rb");
    if (f == nullptr) {
      fprintf(stderr, "vqwfrun: the configuration file %s cannot be read: %s\n", config, strerror(errno));
      return false;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    if (namesPluginPath(text)) {
      *path = config;
      return true;
    }
  }
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/vqwfrun.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) {
    fprintf(stderr, "vqwfrun: cannot make a temporary folder in %s: %s\n", pattern.c_str(), strerror(errno));
    return false;
  }
  g_scratch = name.data();
  atexit(removeScratch);
  std::string plugins = g_scratch + "/plugins";
  *path = g_scratch + "/vqwfrun.cfg";
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += "BASE/PLUGIN_PATH = " + plugins + "\n";
  FILE* f = nullptr;
  if (mkdir(plugins.c_str(), 0700) != 0 || (f = fopen(path->c_str(), "wb")) == nullptr ||
      fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) {
    fprintf(stderr, "vqwfrun: cannot write a configuration in %s: %s\n", g_scratch.c_str(), strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) {
    fputs(k_usage, stderr);
    return 2;
  }
  std::string effective;
  if (!effectiveConfig(o.config, &effective)) return 1;
  setenv("VQ_CONFIG_FILE", effective.c_str(), 1);
  WEEngine* engine = createWorkflowEngine(1);
  VqbString why;
  if (engine == nullptr || !engine->init(why)) {
    fprintf(stderr, "vqwfrun: the workflow engine did not start: %s\n",
            engine == nullptr ? "out of memory" : text(why).c_str());
    if (engine != nullptr) engine->release();
    return 1;
  }
  if (o.nodeTypes) {
    int rc = printNodeTypes(engine);
    engine->release();
    return rc;
  }
  bool converted = false;
  WEJob* job = o.restart != nullptr ? engine->loadJobFromStateFile(o.restart) : engine->loadJob(o.job, &converted);
  if (job == nullptr) {
    fprintf(stderr, "vqwfrun: %s cannot be loaded: %s\n", o.restart != nullptr ? o.restart : o.job,
            text(engine->getLastError()).c_str());
    engine->release();
    return 1;
  }
  WECallCtx ctx;
  for (const auto& [name, value] : o.inputs) job->setInput(&ctx, name.c_str(), value.c_str());
  if (o.stateDir != nullptr) job->setInput(&ctx, "STATE_DIR", o.stateDir);
  RunWatch watch;
  int nodes = 0;
  job->getNodeCount(&ctx, &nodes);
  for (int n = 0; n < nodes; n++) {
    WEJobNode* node = job->getNodeAt(&ctx, n);
    if (node != nullptr) node->setStateCallback(&ctx, &watch);
  }
  WEExec* exec = job->getExec(&ctx);
  if (o.restart != nullptr && exec != nullptr) {
    /* the restore tells how the saved run had ended when it failed, also
    ** when it stopped because its state file did not take a write */
    unsigned saved = 0;
    VqbString why;
    if (exec->getState(&ctx, &saved, &why) && saved == 4)
      fprintf(stderr, "vqwfrun: the saved run had failed: %s\n", text(why).c_str());
  }
  /* An input that names a single-value variable of the job sets it too; the
  ** execution option 4 keeps such values when the run sets up its
  ** variables, as the server's job runner does with job parameters. */
  bool kept = false;
  for (const auto& [name, value] : o.inputs) {
    WEJobVariableDefinition* defined = job->findVariableDefinition(&ctx, name.c_str());
    if (exec == nullptr || defined == nullptr || defined->getType() != 0) continue;
    exec->setJobVariable(&ctx, name.c_str(), value.c_str(), 0);
    kept = true;
  }
  unsigned options = 0;
  if (kept && exec->getOptions(&ctx, &options)) exec->setOptions(&ctx, options | 4);
  int rc = 1;
  if (exec == nullptr || !exec->run(&ctx, &watch)) {
    fprintf(stderr, "vqwfrun: the run did not start: %s\n", text(ctx.message).c_str());
  } else {
    watch.wait(isatty(2) != 0);
    printRun(exec);
    printStatusValues(job);
    VqbString path;
    if (exec->getStateFilePath(&ctx, &path) && !text(path).empty()) printf("state file: %s\n", text(path).c_str());
    unsigned state = 0;
    exec->getState(&ctx, &state, nullptr);
    rc = state == 3 ? 0 : 1;
  }
  job->release();
  engine->release();
  return rc;
}
