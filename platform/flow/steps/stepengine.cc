/*
** Data-flow step engine stand-in (stepengine): designer jobs read from
** their documents through the XML DOM; see stepengine.h.
*/
#include "stepengine.h"

#include <string.h>

#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "domxml.h"

namespace {

// Guards the three hook variables below. They belong to the process and not to an engine, so a
// hook set by a test takes effect on whichever engine asks first.
std::mutex g_hook_mutex;
bool g_fail_create = false;
bool g_fail_initialize = false;
std::string g_initialize_error;

/* A null value for indexes out of range. */
const VqbDatavar k_null_value;

/* The attribute of an element as an owning value (null when absent). */
VqbDatavar attribute(const VqDomNode& node, const char* name) {
  VqbString text = node.getAttributeValue(name);
  // Keeps an absent attribute apart from one present but empty: only the absent one is passed on
  // as a null pointer.
  return VqbDatavar::owning(text.isNull() ? nullptr : text.c_str());
}

class Values final : public StepValueList {
 public:
  size_t count() override { return values.size(); }
  const VqbDatavar& value(size_t index) override {
    return index < values.size() ? values[index] : k_null_value;
  }
  std::vector<VqbDatavar> values;
};

struct Property {
  VqbString name;
  Values values;
};

class Table final : public StepParamTable {
 public:
  size_t getRowCount() override { return rows.size(); }
  bool getValue(size_t row, int column, VqbDatavar* value) override {
    // The range check comes before the look at value, so a caller may pass null just to ask
    // whether a cell exists.
    if (row >= rows.size() || (column != 0 && column != 1)) return false;
    if (value != nullptr) *value = column == 0 ? rows[row].first : rows[row].second;
    return true;
  }
  VqbString name;
  std::vector<std::pair<VqbDatavar, VqbDatavar>> rows;
};

// The job is its own property iterator, so it has a single read position. Asking for the iterator
// again does not rewind it; a second pass needs reset.
class Job final : public DesignerJob, public StepPropertyIterator {
 public:
  StepPropertyIterator* getPropertyIterator() override { return this; }
  StepParamTable* getParamTable(const char* name) override {
    if (name == nullptr) return nullptr;
    // Scans in document order with an exact, case-sensitive match, which is why the first of two
    // tables with the same name wins.
    for (Table& t : tables)
      if (strcmp(t.name.c_str(), name) == 0) return &t;
    return nullptr;
  }
  void release() override { delete this; }
  void reset() override { position_ = 0; }
  // With two properties the calls answer true, true, false, and go on answering false until reset,
  // since position_ stays at 2. A null out pointer is skipped, but the property still counts as
  // read.
  bool next(VqbString* name, StepValueList** values) override {
    if (position_ >= properties.size()) return false;
    Property& p = properties[position_++];
    if (name != nullptr) *name = p.name;
    // Points into the properties vector, so that vector must not change once the job has been
    // handed out.
    if (values != nullptr) *values = &p.values;
    return true;
  }

  std::vector<Property> properties;
  std::vector<Table> tables;

 private:
  ~Job() = default;
  size_t position_ = 0;
};

/* The "name" attribute of a property or parameter table; false with a text
** when it is absent or empty. */
bool name_of(const VqDomNode& node, const char* what, VqbString* name, VqbString* error) {
  *name = node.getAttributeValue("name");
  if (!name->isEmpty()) return true;
  error->format("a designer job %s has no name", what);
  return false;
}

/* Reads a designer document into job; false with the reason in error. */
bool read_job(const char* text, Job* job, VqbString* error) {
  VqDom dom;
  if (!dom.loadXML(text)) {
    error->format("the designer job cannot be read: %s", dom.getErrorMessage().c_str());
    return false;
  }
  VqDomNode root = dom.getRoot();
  VqbString root_name = root.getName();
  if (strcmp(root_name.c_str(), "velquordocument") != 0) {
    error->format("the document is not a designer job (root element '%s')", root_name.c_str());
    return false;
  }
  VqbString doc_class = root.getAttributeValue("class");
  // The null test must come first, as strcmp needs a real string; an absent class is reported as
  // ''.
  if (doc_class.isNull() || strcmp(doc_class.c_str(), "tolvernjob") != 0) {
    error->format("the document is not a designer job (class '%s')",
                  doc_class.isNull() ? "" : doc_class.c_str());
    return false;
  }
  // Walks only the root's direct children, so a property nested inside another element is not
  // picked up.
  for (VqDomNode child = root.getFirstChild(); !child.null(); child = child.getNextSibling()) {
    VqbString kind = child.getName();
    if (strcmp(kind.c_str(), "property") == 0) {
      Property p;
      // A failure here leaves the entries read so far in job; the caller has to discard it.
      if (!name_of(child, "property", &p.name, error)) return false;
      // A property without value children is still kept, with a count of 0.
      for (VqDomNode v = child.getFirstChild(); !v.null(); v = v.getNextSibling())
        if (strcmp(v.getName().c_str(), "value") == 0)
          p.values.values.push_back(VqbDatavar::owning(v.getValue().c_str()));
      job->properties.push_back(std::move(p));
    } else if (strcmp(kind.c_str(), "paramtable") == 0) {
      Table t;
      if (!name_of(child, "parameter table", &t.name, error)) return false;
      for (VqDomNode row = child.getFirstChild(); !row.null(); row = row.getNextSibling())
        if (strcmp(row.getName().c_str(), "param") == 0)
          t.rows.emplace_back(attribute(row, "name"), attribute(row, "description"));
      job->tables.push_back(std::move(t));
    }
  }
  return true;
}

class Engine final : public StepEngine {
 public:
  bool initialize() override {
    std::lock_guard<std::mutex> hold(g_hook_mutex);
    // The hook is used up by one failure, so the next call succeeds. initialized_ is left as it
    // was.
    if (g_fail_initialize) {
      g_fail_initialize = false;
      error_ = g_initialize_error.c_str();
      return false;
    }
    initialized_ = true;
    error_ = "";
    return true;
  }
  const VqbString& getLastError() override { return error_; }
  DesignerJob* loadJob(const char* text, const char*, int) override {
    if (!initialized_) {
      error_ = "the step engine is not initialised";
      return nullptr;
    }
    Job* job = new (std::nothrow) Job;
    if (job == nullptr) {
      error_ = "out of memory";
      return nullptr;
    }
    if (!read_job(text != nullptr ? text : "", job, &error_)) {
      // The destructor is private, so release is the way to free a partly filled job.
      job->release();
      return nullptr;
    }
    error_ = "";
    return job;
  }
  void release() override { delete this; }

 private:
  ~Engine() = default;
  bool initialized_ = false;
  VqbString error_;
};

}  // namespace

StepEngine* createStepEngine(int) {
  {
    std::lock_guard<std::mutex> hold(g_hook_mutex);
    // Taking the flag under the lock makes exactly one creation fail; the inner block ends the
    // lock before the engine is allocated.
    if (g_fail_create) {
      g_fail_create = false;
      return nullptr;
    }
  }
  return new (std::nothrow) Engine;
}

void stepengineTestFailNextCreate() {
  std::lock_guard<std::mutex> hold(g_hook_mutex);
  g_fail_create = true;
}

void stepengineTestFailNextInitialize(const char* text) {
  std::lock_guard<std::mutex> hold(g_hook_mutex);
  g_fail_initialize = true;
  // Copies the text, so the caller's buffer need not outlive this call. Setting the hook again
  // before it is used replaces the text and still gives one failure.
  g_initialize_error = text != nullptr ? text : "";
}
