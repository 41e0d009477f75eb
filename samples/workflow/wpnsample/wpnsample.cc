/*
** libwpnsample.so: the sample node plug-in of the workflow engine, with one
** node type, STANDARDIZE. Its node reads one column of an input work table,
** standardizes each value with a standardization definition of a knowledge
** base through the engine (libtamsl98.so), and writes an output work table:
** the input's columns and one more with the standardized values. It is the
** workflow counterpart of the data-service worker's standardize operation
** (platform/tools/vqwsvc.cc) and loads the engine the same way: dlopen of
** libtamsl98.so beside the running program, vq_init, vq_mrl_path_set on the
** knowledge base, vq_mrl_locale_load of English (United States),
** vq_standardize. The engine finds its home on its own ($VQEXEC_HOME/bin or
** PATH); when it does not, the node says so rather than blaming the
** knowledge base.
**
** A plug-in sees only the workflow's interface, not the configuration, so
** the knowledge base is an input (KB; the sample job's default value is
** "%%MRL/PATH%%", which the engine expands from the configuration). The
** output table is made through the exec node's work-table manager
** (libvqworktable.so), so a node running in a node process writes into the
** store of its job's run like any other.
**
** Inputs: INPUT_TABLE (a work table), COLUMN (the column to standardize),
** DEFINITION (the standardization definition; default "Name"), KB (the
** knowledge base's directory), OUTPUT_COLUMN (the name of the new column;
** default "STANDARDIZED"), PART and PARTS (whole numbers: with PARTS above
** 1 the node takes only part PART, from 1, of PARTS equal runs of the input
** rows, so that the branches of a fork loop share a table). Output: the public table variable OUTPUT_TABLE,
** and the status values ROWS (rows written) and FAILED (values the engine
** refused, written as the empty text). A definition the knowledge base
** lacks fails the node, naming it. Its discovery lists these inputs and
** the output for "__INPUTS" and "__OUTPUTS".
**
** Bounds. One engine handle per knowledge base in a process, made on first
** use and kept until the plug-in is unloaded; calls on a handle are serialised, since a handle keeps the
** errors of its last call. A standardized value is at most 1027 bytes.
** Tested by wpnsample_test.cc.
*/
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "flowrun.h"
#include "worktable.h"

namespace {

/* The engine's English (United States) locale, and the size of the buffer
** that vq_standardize fills. */
constexpr uint32_t k_locale = 29840;
constexpr size_t k_standard_size = 1028;
/* What vq_init answers when the engine finds no home (VQ_E_NOT_FOUND), and
** what vq_standardize answers for a definition the knowledge base lacks
** and for one that lacks a part its run needs. */
constexpr int k_home_not_found = -708;
constexpr int k_no_such_definition = -801;
constexpr int k_incomplete_definition = -301;

using init_fn = int (*)(void**, const char*);
using path_fn = int (*)(void*, const char*);
using locale_fn = int (*)(void*, uint32_t, uint32_t);
using standardize_fn = int (*)(void*, const char*, const char*, char*);
using close_fn = int (*)(void*);

/* One opened knowledge base: its handle and the lock of its calls. */
struct KnowledgeBase {
  void* handle = nullptr;
  std::mutex calls;
};

/* The engine library, loaded once, and the knowledge bases opened on it,
** closed when the plug-in is unloaded or the process ends. */
struct Engine {
  ~Engine() {
    for (auto& [root, base] : bases) {
      if (close != nullptr) close(base->handle);
      delete base;
    }
  }
  std::mutex mutex;
  bool tried = false;
  std::string failure; /* why the library is not usable */
  init_fn init = nullptr;
  path_fn setRoot = nullptr;
  locale_fn loadLocale = nullptr;
  standardize_fn standardize = nullptr;
  close_fn close = nullptr;
  std::map<std::string, KnowledgeBase*> bases;
};
Engine g_engine;

std::string program_dir() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  std::string p(path);
  return p.substr(0, p.rfind('/'));
}

/* The knowledge base root opened on the engine, or null with *error set. */
KnowledgeBase* open_base(const std::string& root, std::string* error) {
  std::lock_guard<std::mutex> hold(g_engine.mutex);
  if (!g_engine.tried) {
    g_engine.tried = true;
    std::string lib = program_dir() + "/libtamsl98.so";
    void* so = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (so == nullptr) {
      const char* reason = dlerror();
      g_engine.failure = "cannot load the engine " + lib + ": " + (reason ? reason : "unknown reason");
    } else {
      g_engine.init = reinterpret_cast<init_fn>(dlsym(so, "vq_init"));
      g_engine.setRoot = reinterpret_cast<path_fn>(dlsym(so, "vq_mrl_path_set"));
      g_engine.loadLocale = reinterpret_cast<locale_fn>(dlsym(so, "vq_mrl_locale_load"));
      g_engine.standardize = reinterpret_cast<standardize_fn>(dlsym(so, "vq_standardize"));
      g_engine.close = reinterpret_cast<close_fn>(dlsym(so, "vq_close"));
      if (g_engine.init == nullptr || g_engine.setRoot == nullptr || g_engine.loadLocale == nullptr ||
          g_engine.standardize == nullptr)
        g_engine.failure =
            "the engine " + lib + " lacks vq_init, vq_mrl_path_set, vq_mrl_locale_load or vq_standardize";
    }
  }
  if (!g_engine.failure.empty()) {
    *error = g_engine.failure;
    return nullptr;
  }
  auto found = g_engine.bases.find(root);
  if (found != g_engine.bases.end()) return found->second;
  void* handle = nullptr;
  /* The handle first, then the knowledge base: a handle that cannot be
  ** made means the engine did not find its home, whatever the base is. */
  int rc = g_engine.init(&handle, nullptr);
  if (rc == k_home_not_found) {
    *error = "the engine's home was not found: the engine looks for the folder holding libtamsl98.so in "
             "$VQEXEC_HOME/bin, then on PATH; set VQEXEC_HOME to the installation home or put " +
             program_dir() + " on PATH";
    return nullptr;
  }
  if (rc >= 0) rc = g_engine.setRoot(handle, root.c_str());
  if (rc >= 0) rc = g_engine.loadLocale(handle, k_locale, 0xFFFFFFFFu);
  if (rc < 0) {
    if (handle != nullptr && g_engine.close != nullptr) g_engine.close(handle);
    *error = "cannot open the knowledge base " + root + " (engine code " + std::to_string(rc) + ")";
    return nullptr;
  }
  KnowledgeBase* base = new KnowledgeBase();
  base->handle = handle;
  g_engine.bases[root] = base;
  return base;
}

/* The node object of STANDARDIZE: one run per init. */
class StandardizeNode final : public WPNode {
 public:
  bool init(WPExecNode* node) override {
    node_ = node;
    return node != nullptr;
  }
  int reinit() override { return 0; }
  bool isReusable() override { return true; }
  void release() override { delete this; }
  void run() override { node_->setCompletion(standardizeTable(), 0); }
  WECursor* getStatus(bool) override { return nullptr; }
  void cancel() override {}
  void setObject(const char*, void*) override {}

 private:
  ~StandardizeNode() = default;
  std::string input(const char* name, const char* fallback = "") {
    unsigned type = 0;
    VqbString value = node_->getInput(name, &type);
    return value.isEmpty() ? fallback : value.str();
  }
  bool fail(const std::string& text) {
    node_->setError(text.c_str());
    return false;
  }
  /* The run: false with the node's error text set. */
  bool standardizeTable();

  WPExecNode* node_ = nullptr;
};

bool StandardizeNode::standardizeTable() {
  std::string source = input("INPUT_TABLE"), column = input("COLUMN"), root = input("KB");
  std::string definition = input("DEFINITION", "Name"), added = input("OUTPUT_COLUMN", "STANDARDIZED");
  if (source.empty()) return fail("STANDARDIZE: the input INPUT_TABLE names no work table");
  if (column.empty()) return fail("STANDARDIZE: the input COLUMN names no column");
  if (root.empty()) return fail("STANDARDIZE: the input KB names no knowledge base");
  long part = atol(input("PART", "1").c_str()), parts = atol(input("PARTS", "1").c_str());
  if (parts < 1 || part < 1 || part > parts)
    return fail("STANDARDIZE: PART must be a whole number from 1 to PARTS (" + input("PART") + " of " +
                input("PARTS") + ")");
  std::string error;
  KnowledgeBase* base = open_base(root, &error);
  if (base == nullptr) return fail("STANDARDIZE: " + error);
  /* the definition is asked for once before the rows: one the knowledge
  ** base lacks fails the node, even over an empty table, rather than
  ** leaving every value empty */
  {
    char probe[k_standard_size] = "";
    std::lock_guard<std::mutex> hold(base->calls);
    int rc = g_engine.standardize(base->handle, definition.c_str(), "", probe);
    if (rc == k_no_such_definition)
      return fail("STANDARDIZE: the knowledge base " + root + " has no standardization definition \"" + definition +
                  "\" (DEFINITION)");
    if (rc == k_incomplete_definition)
      return fail("STANDARDIZE: the standardization definition \"" + definition + "\" of " + root +
                  " lacks a part its run needs (engine code -301)");
  }
  WECursor* rows = node_->openWorkTableCursor(source.c_str(), 0);
  if (rows == nullptr) return fail("STANDARDIZE: cannot read the work table " + source);
  int columns = rows->getColumnCount(), at = -1;
  std::vector<std::string> names;
  for (int c = 0; c < columns; c++) {
    VqbString name;
    rows->getColumnName(name, c);
    names.push_back(name.str());
    if (at < 0 && name.equals(VqbString(column.c_str()), false)) at = c;
  }
  if (at < 0) {
    rows->release();
    return fail("STANDARDIZE: the work table has no column " + column);
  }
  int total = 0;
  if (parts > 1 && !rows->getRowCount(total)) {
    rows->release();
    return fail("STANDARDIZE: the rows of " + source + " cannot be counted");
  }
  /* rows [first, end) are this part's */
  long first = parts > 1 ? (long)total * (part - 1) / parts : 0;
  long end = parts > 1 ? (long)total * part / parts : -1;
  names.push_back(added);
  VqWorkTableManager* manager = node_->getWorkTableManager();
  VqbString made;
  VqWorkTable* out = manager != nullptr ? manager->createTable((int)names.size(), &made) : nullptr;
  if (out == nullptr) {
    rows->release();
    return fail("STANDARDIZE: cannot make the output work table: " + made.str());
  }
  bool ok = true;
  for (size_t c = 0; ok && c < names.size(); c++) ok = out->setColumn((int)c, names[c].c_str(), VQWT_TYPE_TEXT);
  long written = 0, refused = 0;
  std::vector<VqbDatavar> cells(names.size());
  int step = 0;
  for (long index = 0; ok && (step = rows->next()) == 1; index++) {
    if (index < first || (end >= 0 && index >= end)) continue;
    if (node_->isCancelled()) {
      ok = false;
      node_->setError("STANDARDIZE: cancelled");
      break;
    }
    for (int c = 0; c < columns; c++) {
      VqbString value;
      rows->getValue(value, c);
      cells[(size_t)c].assign(value.c_str());
    }
    VqbString value;
    rows->getValue(value, at);
    char standard[k_standard_size] = "";
    int rc;
    {
      std::lock_guard<std::mutex> hold(base->calls);
      rc = g_engine.standardize(base->handle, definition.c_str(), value.c_str(), standard);
    }
    if (rc < 0) {
      standard[0] = '\0';
      refused++;
    }
    cells[(size_t)columns].assign(standard);
    ok = out->appendRow(cells.data());
    if (ok) written++;
  }
  if (ok && step == 2) {
    VqbString reason;
    rows->getLastError(reason);
    ok = fail("STANDARDIZE: reading " + source + " failed: " + reason.str());
  }
  rows->release();
  if (ok && !out->finish()) ok = false;
  if (!ok && !out->lastError().isEmpty()) node_->setError(("STANDARDIZE: " + out->lastError().str()).c_str());
  std::string uri = "vqwt:" + out->name().str();
  out->release();
  if (!ok) {
    manager->eraseTable(uri.c_str() + 5);
    return false;
  }
  node_->setVariable("OUTPUT_TABLE", uri.c_str(), 1, true, false);
  node_->setStatusValue("ROWS", std::to_string(written).c_str());
  node_->setStatusValue("FAILED", std::to_string(refused).c_str());
  return true;
}

WPNode* make_node() { return new StandardizeNode(); }

/* The discovery of STANDARDIZE: its inputs and outputs, as the property
** tables of the workflow's discovery ids "__INPUTS" and "__OUTPUTS" (the
** columns Name, Type, Description, Needs Encoding); nothing for other ids. */
struct Property {
  const char* name;
  const char* type;
  const char* description;
};
const Property k_inputs[] = {
    {"INPUT_TABLE", "TABLE", "The work table whose column is standardized"},
    {"COLUMN", "STRING", "The column to standardize"},
    {"DEFINITION", "STRING", "The standardization definition of the knowledge base (default Name)"},
    {"KB", "STRING", "The knowledge base's directory"},
    {"OUTPUT_COLUMN", "STRING", "The name of the column of standardized values (default STANDARDIZED)"},
    {"PART", "STRING", "The part of the rows to take, from 1 (default 1)"},
    {"PARTS", "STRING", "Into how many equal parts the rows are cut (default 1)"}};
const Property k_outputs[] = {
    {"OUTPUT_TABLE", "TABLE", "The input's columns and the column of standardized values"}};

class StandardizeDiscovery final : public WPDiscovery {
 public:
  void getLastError(VqbString& text) override { text = VqbString(""); }
  int initDiscovery(WPDiscoveryNode*, const char* id, bool* reusable) override {
    id_ = id == nullptr ? "" : id;
    if (reusable != nullptr) *reusable = true;
    return id_ == "__INPUTS" || id_ == "__OUTPUTS" ? 1 : 2;
  }
  void resetDiscovery() override {}
  bool getRequirements(WPDiscoveryCursor*) override { return true; }
  void setParameter(const char*, const char*) override {}
  bool executeDiscovery(WPDiscoveryCursor* cursor) override {
    for (const char* column : {"Name", "Type", "Description", "Needs Encoding"}) cursor->addColumn(VqbString(column));
    bool inputs = id_ == "__INPUTS";
    const Property* rows = inputs ? k_inputs : k_outputs;
    size_t count = inputs ? sizeof k_inputs / sizeof k_inputs[0] : sizeof k_outputs / sizeof k_outputs[0];
    for (size_t i = 0; i < count; i++) {
      int row = cursor->addRow();
      cursor->setValue(0, row, VqbString(rows[i].name));
      cursor->setValue(1, row, VqbString(rows[i].type));
      cursor->setValue(2, row, VqbString(rows[i].description));
      cursor->setValue(3, row, VqbString("FALSE"));
    }
    return true;
  }
  void release() override { delete this; }
  void setObject(const char*, void*) override {}
  int getFlags() override { return 0; }

 private:
  ~StandardizeDiscovery() = default;
  std::string id_;
};

WPDiscovery* make_discovery() { return new StandardizeDiscovery(); }

class SampleFactory final : public WPNodeFactory {
 public:
  int getInterfaceVersion() override { return 1; }
  int getNodeCount() override { return 1; }
  WPNodeExecCreator getExecCreator(int i) override { return i == 0 ? make_node : nullptr; }
  WPNodeDiscoveryCreator getDiscoveryCreator(int i) override { return i == 0 ? make_discovery : nullptr; }
  VqbString getNodeTypeId(int i) override { return VqbString(i == 0 ? "STANDARDIZE" : ""); }
  VqbString getNodeDescription(int i) override {
    return VqbString(i == 0 ? "Standardizes a column of a work table with a standardization definition" : "");
  }
  /* 4: the engine's thread pool unless the job or FLOWRUN/WORKTYPE asks for
  ** a node process. */
  int getNodeFlags(int i) override { return i == 0 ? 4 : 0; }
  bool getNodeProperty(int, int, VqbString&, int&) override { return false; }
  void release() override { delete this; }

 private:
  ~SampleFactory() = default;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) WPNodeFactory* node_create_factory11() { return new SampleFactory(); }
