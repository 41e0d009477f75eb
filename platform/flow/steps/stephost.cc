/*
** The step host of the data-flow step engine stand-in: typed parent tables
** kept by column, the loading of a step plug-in through its entry export,
** and StepHost, which implements every PlugStep operation over in-memory
** tables and drives one step through its life.
**
** Bounds. A host takes at most StepHost::kMaxParents parents, and never
** more than the step declares. Parent reads walk the table from its first
** row at each prepareRun. Options live in a vqb_cfg, so keys compare
** without regard to case; parameter names compare without regard to case
** too, field names exactly.
**
** Raw rows (StepRawRows) are offered only with a CSV output: a parent read
** raw keeps its current line beside its items, and a row a step delivers
** as text is written as it is. Rows read or delivered many at once count
** one by one for the progress hook.
**
** Tested by stephost_test.cc and by the step tests of stepplugins/.
*/
#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <memory>

#include "stepengine.h"
#include "syscore.h"

/* ======================================================================
** StepTable
*/

void StepTable::addField(const char* name, int type, int maxBytes, int maxChars) {
  fields_.push_back({name ? name : "", type, maxBytes, maxChars});
  Column c;
  // Rows already in the table get null in the new column. For a string column their ends are all
  // 0, matching the empty pool, so the next appended text starts at offset 0.
  c.nulls.assign(rows_, 1);
  if (type == STEP_TYPE_STRING)
    c.ends.assign(rows_, 0);
  else
    c.words.assign(rows_, 0);
  columns_.push_back(std::move(c));
}

bool StepTable::appendRow(const VqbDatavar* values, size_t* badField) {
  // Values must hold one entry per field. All conversions are done on a copy before any column is
  // touched, so a value that does not convert leaves the table as it was, with *badField naming
  // the first such field.
  std::vector<VqbDatavar> typed(values, values + fields_.size());
  for (size_t f = 0; f < fields_.size(); f++) {
    if (!typed[f].isNull() && !typed[f].convertTo(fields_[f].type)) {
      if (badField) *badField = f;
      return false;
    }
  }
  for (size_t f = 0; f < fields_.size(); f++) {
    Column& c = columns_[f];
    const VqbDatavar& v = typed[f];
    c.nulls.push_back(v.isNull() ? 1 : 0);
    size_t n = 0;
    const void* raw = v.getRaw(&n);
    if (fields_[f].type == STEP_TYPE_STRING) {
      if (raw) c.pool.append((const char*)raw, n);
      // Only the end offset of each text is kept, and its start is the end of the row before. The
      // texts "ab", null, "cde" give the ends 2, 2, 5, so a null row must repeat the last end to
      // keep later rows in place.
      c.ends.push_back(c.pool.size());
    } else {
      // The word starts at 0 so that a value shorter than 8 bytes leaves the remaining bytes
      // clear.
      uint64_t w = 0;
      if (raw) memcpy(&w, raw, n < 8 ? n : 8);
      c.words.push_back(w);
    }
  }
  rows_++;
  return true;
}

// The caller keeps row below rowCount() and field below the field count; neither is checked here.
// A null cell still carries the field's type.
void StepTable::cell(size_t row, size_t field, VqbDatavar* out) const {
  const Column& c = columns_[field];
  int type = fields_[field].type;
  if (c.nulls[row]) return out->setNull(type);
  if (type == STEP_TYPE_STRING) {
    size_t begin = row == 0 ? 0 : c.ends[row - 1];
    out->assign(STEP_TYPE_STRING, c.pool.data() + begin, c.ends[row] - begin);
    return;
  }
  uint64_t w = c.words[row];
  double d;
  switch (type) {
    case STEP_TYPE_BOOLEAN: out->setBool(w != 0); break;
    case STEP_TYPE_INTEGER: out->setInt((int64_t)w); break;
    // Reals and dates were stored as the bytes of a double, so they are copied back bit for bit; a
    // cast from the integer word would change the value.
    case STEP_TYPE_REAL: memcpy(&d, &w, 8), out->setReal(d); break;
    default: memcpy(&d, &w, 8), out->setDate(d); break;
  }
}

std::string stepValueText(const VqbDatavar& value) {
  size_t n = 0;
  // Text is taken with its length, so a zero byte inside it does not cut it short.
  if (value.type() == STEP_TYPE_STRING) {
    const char* raw = (const char*)value.getRaw(&n);
    return raw ? std::string(raw, n) : std::string();
  }
  return value.isNull() ? std::string() : std::string(value.text());
}

/* ======================================================================
** StepPluginLibrary
*/

const char* const StepPluginLibrary::kEntryNames[] = {"dtstep_cluster_entry", "dtstep_joinsort_entry",
                                                      nullptr};

// Returns a library the caller owns, or null with the reason in *error, which must not be null.
StepPluginLibrary* StepPluginLibrary::open(const char* path, std::string* error) {
  np_dso* dso = nullptr;
  char reason[512];
  /* A bare file name is a file of the current folder when there is one
  ** (the loader would search only its library folders). */
  std::string file = path ? path : "";
  // For example "step.so" becomes "./step.so" when that file exists, while a path with a slash is
  // passed on unchanged.
  if (path && file.find('/') == std::string::npos && access(path, F_OK) == 0) file = "./" + file;
  if (path == nullptr || np_dso_load(file.c_str(), 0, &dso) != 0) {
    *error = std::string("The step plug-in ") + (path ? path : "(none)") +
             " could not be loaded: " + np_dso_error(reason, sizeof reason);
    return nullptr;
  }
  void* sym = nullptr;
  // The names are tried in table order and the first one exported is used.
  for (const char* const* name = kEntryNames; *name && sym == nullptr; name++)
    if (np_dso_getsym(dso, *name, &sym) != 0) sym = nullptr;
  if (sym == nullptr) {
    np_dso_unload(dso);
    *error = std::string("The library ") + path + " has no step plug-in entry export.";
    return nullptr;
  }
  // From here on lib owns the loaded library, so the early returns below unload it through the
  // destructor.
  std::unique_ptr<StepPluginLibrary> lib(new StepPluginLibrary());
  lib->dso_ = dso;
  // The entry must answer 0 and fill in both a display name and a factory function; the function
  // is called next.
  int rc = ((StepPluginEntryFunction)sym)(&lib->entry_);
  if (rc != 0 || lib->entry_.displayName == nullptr || lib->entry_.createFactory == nullptr) {
    *error = std::string("The entry export of ") + path + " did not describe the plug-in.";
    return nullptr;
  }
  lib->factory_ = lib->entry_.createFactory();
  if (lib->factory_ == nullptr) {
    *error = std::string("The step plug-in ") + path + " made no factory.";
    return nullptr;
  }
  return lib.release();
}

StepPluginLibrary::~StepPluginLibrary() {
  // The factory's code lives in the loaded library, so it has to be released before the unload.
  // For the same reason, steps created from it must be released before this object is destroyed.
  if (factory_) factory_->release();
  np_dso_unload((np_dso*)dso_);
}

// Step names match exactly, letter case included, and a null name is looked up as an empty one.
int StepPluginLibrary::findStep(const char* name) const {
  int n = factory_->getStepCount();
  for (int i = 0; i < n; i++)
    if (factory_->getStepName(i).str() == (name ? name : "")) return i;
  return -1;
}

// The caller receives the step and ends it with release(), which StepHost::run does by itself. On
// null, *error tells an unknown name from a creator that made nothing.
StepPluginStep* StepPluginLibrary::createStep(const char* name, std::string* error) const {
  int i = findStep(name);
  if (i < 0) {
    *error = std::string("The plug-in has no step type ") + (name ? name : "(none)") + ".";
    return nullptr;
  }
  StepCreator creator = factory_->getStepCreator(i);
  StepPluginStep* step = creator ? creator() : nullptr;
  if (step == nullptr) *error = std::string("The step ") + name + " could not be created.";
  return step;
}

/* ======================================================================
** The host objects behind PlugStep
*/

struct StepHost::Parent {
  // A parent has either this table or a source; the code tells them apart by testing source.
  StepTable table;
  std::unique_ptr<StepRowSource> source; /* rows that stream, instead of table */
  std::vector<StepTable::Field> fields;
  // These point at the values inside store, as items does at its array, so store must not be
  // resized once addParent has set them up.
  std::vector<VqbDatavar*> slots;        /* the item values, for source */
  int id;
  long long estimate; /* < 0: none */
  // For a source this is simply the number of rows read since the last rewind.
  size_t next = 0;    /* the row the next read delivers */
  // SIZE_MAX stands for no planned failure.
  size_t failAfter = SIZE_MAX;
  bool hidden = false;
  bool ended = false; /* source: its last row was read */
  bool raw = false;   /* source: read raw (StepRawRows::readRaw) */
  std::vector<unsigned char> decode; /* raw: the fields a canonical line decodes */
  StepRawLine line = {nullptr, 0, 0, nullptr}; /* raw: the current line, text null when not canonical */
  std::vector<StepOutputItem> store;
  StepOutputItems items = {0, nullptr};
  struct Object final : StepParent {
    Parent* p;
    bool estimateRowCount(unsigned long long* rows) override {
      if (p->estimate < 0) return false;
      *rows = (unsigned long long)p->estimate;
      return true;
    }
    VqbString getStatus(int* percent) override {
      // A source reports its own progress until a read has found its end; ended then decides both
      // the percentage and the text.
      if (p->source) {
        *percent = p->ended ? 100 : p->source->percent();
        return VqbString(p->ended ? "Complete" : "Reading");
      }
      // The percentage is rounded down: 2 of 3 rows read gives 66. An empty table counts as
      // complete, which also avoids a division by zero.
      size_t n = p->table.rowCount();
      *percent = n == 0 ? 100 : (int)(p->next * 100 / n);
      return VqbString(p->next >= n ? "Complete" : "Reading");
    }
    StepOutputItems* getFieldItems(bool) override { return p->hidden ? nullptr : &p->items; }
  } object;
};

namespace {

/* Parameter names compare without regard to case. */
bool same_name(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

}  // namespace

// Holds the objects a step reaches through PlugStep. They work on the host's own data through back
// pointers that the StepHost constructor fills in, and the pointers handed to a step lead into
// this struct, so it must outlive the step.
struct StepHost::Impl {
  StepHost* host;

  struct Context final : StepContext {
    StepHost* host;
    VqbString getOption(const char* key, const char* defaultValue) override {
      // A null key or a look-up that fails gives the caller's default instead.
      std::vector<char> buffer(65536);
      if (key && vqb_cfg_get(host->options_, key, buffer.data(), buffer.size()) == 0)
        return VqbString(buffer.data());
      return VqbString(defaultValue);
    }
    void log(int level, const char* text) override { host->addLog(level, text); }
    void logInfo(const char* text) override { host->addLog(1, text); }
    void logWarning(const char* text) override { host->addLog(2, text); }
  } context;

  struct List final : StepParamList {
    StepHost* host;
    const StepHost::Declared* declared; /* may be null */
    const std::vector<std::vector<VqbDatavar>>* rows;
    int getRowCount() override { return (int)rows->size(); }
    VqbDatavar getValue(int column, int row, bool) override {
      // A cell outside the list, or beyond the end of a short row, reads as a null value and not
      // as an error.
      if (row < 0 || (size_t)row >= rows->size() || column < 0 || (size_t)column >= (*rows)[row].size())
        return VqbDatavar();
      VqbDatavar v = (*rows)[row][column];
      if (declared && (size_t)column < declared->columnTypes.size() && !v.isNull()) {
        // Conversion works on a copy, so a cell that does not convert to its column's type comes
        // back as it was set.
        VqbDatavar typed = v;
        if (typed.convertTo(declared->columnTypes[column])) return typed;
      }
      return v;
    }
  };
  std::vector<std::unique_ptr<List>> lists; /* made on demand, kept for the host's life */

  struct Values final : StepParamValues {
    StepHost* host;
    Impl* impl;
    // Gives null for a list that was not set, even if the step declared it, so callers have to
    // treat null as no rows.
    StepParamList* getList(const char* name) override {
      for (auto& l : host->lists_)
        if (same_name(l.first, name)) {
          // A List is recognised by the address of its rows, so repeated calls return the same
          // object. This is why setParameterList drops these objects before lists_ grows, which
          // can move the rows.
          for (auto& made : impl->lists)
            if (made->rows == &l.second) return made.get();
          auto list = std::make_unique<List>();
          list->host = host;
          list->declared = host->declaredParameter(name);
          list->rows = &l.second;
          impl->lists.push_back(std::move(list));
          return impl->lists.back().get();
        }
      return nullptr;
    }
    // The index counts the step's declarations, scalars included, in the order they were made.
    StepParamList* getListAt(int index) override {
      if (index < 0 || (size_t)index >= host->declared_.size()) return nullptr;
      return getList(host->declared_[index].name.c_str());
    }
    VqbDatavar getValue(const char* name, bool useDefault) override {
      const StepHost::Declared* d = host->declaredParameter(name);
      for (auto& s : host->scalars_)
        if (same_name(s.first, name)) return host->typedValue(d, s.second, useDefault);
      return host->typedValue(d, VqbDatavar(), useDefault);
    }
    VqbDatavar getValueAt(int index, bool useDefault) override {
      if (index < 0 || (size_t)index >= host->declared_.size()) return VqbDatavar();
      return getValue(host->declared_[index].name.c_str(), useDefault);
    }
    VqbDatavar getValue(const VqbString& name, bool useDefault) override {
      return name.isNull() ? VqbDatavar() : getValue(name.c_str(), useDefault);
    }
  } values;

  struct Columns final : PlugParamColumns {
    StepHost* host;
    // The parameter is held by its index, which stays right while declared_ grows with later
    // declarations.
    size_t declared;
    bool declareColumn(int index, const char* name, int type) override {
      StepHost::Declared& d = host->declared_[declared];
      if (index < 0 || (size_t)index >= d.columns.size() || name == nullptr) return false;
      d.columns[index] = name;
      d.columnTypes[index] = type;
      return true;
    }
  };
  std::vector<std::unique_ptr<Columns>> columns;

  struct Declarer final : PlugParamSet {
    StepHost* host;
    Impl* impl;
    bool add(const char* name, int type, int columnCount) {
      // Names must be unique without regard to case, as the look-ups are: after "Key", a
      // declaration of "KEY" is refused.
      if (name == nullptr || *name == '\0' || host->declaredParameter(name)) return false;
      StepHost::Declared d;
      d.name = name;
      d.type = type;
      d.columns.assign((size_t)columnCount, std::string());
      // Columns count as strings, with empty names, until declareColumn describes them.
      d.columnTypes.assign((size_t)columnCount, STEP_TYPE_STRING);
      host->declared_.push_back(std::move(d));
      return true;
    }
    PlugParamColumns* declareList(const char* name, int columnCount) override {
      // The count is tested first so that a refused list leaves no declaration behind. Type 0 is
      // what marks a parameter as a list in checkParameters and typedValue.
      if (columnCount < 1 || !add(name, 0, columnCount)) return nullptr;
      auto c = std::make_unique<Columns>();
      c->host = host;
      c->declared = host->declared_.size() - 1;
      impl->columns.push_back(std::move(c));
      return impl->columns.back().get();
    }
    bool declareScalar(const char* name, int type) override {
      if (type != STEP_TYPE_BOOLEAN && type != STEP_TYPE_INTEGER && type != STEP_TYPE_STRING) return false;
      return add(name, type, 0);
    }
    void setDefault(const char* name, const VqbDatavar& value) override {
      // A name that was not declared is ignored, so the declaration has to come before its
      // default.
      for (auto& d : host->declared_)
        if (same_name(d.name, name)) d.defaultValue = value;
    }
    void setDefaultAt(int index, const VqbDatavar& value) override {
      if (index >= 0 && (size_t)index < host->declared_.size()) host->declared_[index].defaultValue = value;
    }
  } declarer;

  struct Raw final : StepRawRows {
    StepHost* host;
    // Raw reading is granted only for a source that supports it, with count equal to its number of
    // fields; a parent held as a table refuses. A null decode marks no field for decoding.
    // StepHost::prepareRun clears the setting before it calls the step's prepareRun, so a step has
    // to ask again there for each run.
    bool readRaw(int parentId, const unsigned char* decode, int count) override {
      StepHost::Parent* p = host->parentById(parentId);
      if (p == nullptr || !p->source || !p->source->readsRaw() || count != (int)p->fields.size()) return false;
      p->raw = true;
      p->decode.assign((size_t)count, 0);
      if (decode) p->decode.assign(decode, decode + count);
      return true;
    }
    // Null also means that the current row has no canonical line; the step then has to work from
    // the parent's items.
    const StepRawLine* line(int parentId) override {
      StepHost::Parent* p = host->parentById(parentId);
      return p && p->raw && p->line.text ? &p->line : nullptr;
    }
    void deliver(const char* text, size_t size) override {
      // Only the pointer is kept, and the text is written after the step's nextRow returns, so the
      // step must keep the buffer alive and unchanged until then.
      host->delivered_ = text;
      host->deliveredSize_ = size;
      // Zero rows marks a single line, which nextRow passes to csv_->line; a positive count marks
      // a block for csv_->lines.
      host->deliveredRows_ = 0;
    }
    void deliverLines(const char* text, size_t size, uint64_t rows) override {
      host->delivered_ = text;
      host->deliveredSize_ = size;
      host->deliveredRows_ = rows;
    }
    // Hands over up to limit rows as one block of text and returns how many it holds, with *stop
    // saying why the block ended. A block may end at a held row, which has been read but is not
    // part of the text: the step handles that row through line() and the parent's items.
    uint64_t readLines(int parentId, uint64_t limit, std::string* scratch, const char** text, size_t* size,
                       int* stop) override {
      StepHost::Parent* p = host->parentById(parentId);
      *stop = kLinesFailed;
      *text = nullptr;
      *size = 0;
      if (p == nullptr || !p->raw || !p->source) {
        host->hostError("Parent " + std::to_string(parentId) + " is not read raw: it has no lines to give.");
        return 0;
      }
      if (p->ended) return *stop = kLinesEnd, 0;
      /* The rows before a read that is to fail are read first. */
      if (p->failAfter != SIZE_MAX) {
        // With failAfter 5 and 3 rows read, a limit of 100 is cut to 2; the next call then fails
        // and names row 6. The rows before the failure thus reach the step just as with readRow.
        if (p->next >= p->failAfter) {
          host->hostError("Parent " + std::to_string(parentId) + " could not deliver row " +
                          std::to_string(p->next + 1) + ".");
          return *stop = kLinesFailed, 0;
        }
        if (limit > p->failAfter - p->next) limit = p->failAfter - p->next;
      }
      std::string error;
      int why = kLinesLimit;
      uint64_t n = p->source->nextLines(p->slots.data(), p->decode.data(), &p->line, limit, scratch, text, size, &why,
                                        &error);
      // A negative reason means that the source cannot give lines at all, which is different from
      // a read that failed.
      if (why < 0) {
        host->hostError("Parent " + std::to_string(parentId) + " gives no lines.");
        return 0;
      }
      // A held row has been taken from the source, so it counts as read: a block of 4 rows that
      // stops at a held one moves next by 5.
      uint64_t read = n + (why == kLinesHeld ? 1 : 0);
      p->next += read;
      host->countRows(&host->rowsRead_, read);
      if (why == kLinesEnd) p->ended = true;
      if (why == kLinesFailed) host->hostError(error);
      // After a block there is no current line unless a row is held, so line() must not go on
      // showing an earlier one.
      if (why != kLinesHeld) p->line.text = nullptr;
      *stop = why;
      return n;
    }
    bool canRewind(int parentId) override {
      StepHost::Parent* p = host->parentById(parentId);
      // A table can be read again at will; a source decides for itself.
      return p && (!p->source || p->source->canRewind());
    }
    bool rewind(int parentId) override {
      StepHost::Parent* p = host->parentById(parentId);
      if (p == nullptr) {
        host->hostError("No parent has the id " + std::to_string(parentId) + ".");
        return false;
      }
      std::string error;
      // The source goes first, so a failed rewind leaves the parent's position as it was. The
      // count of rows read is not set back, so rows read again are counted again.
      if (p->source && !p->source->rewind(&error)) {
        host->hostError(error);
        return false;
      }
      p->next = 0;
      p->ended = false;
      p->line.text = nullptr;
      return true;
    }
  } raw;

  struct Parents final : StepParents {
    StepHost* host;
    VqbString getErrorText() override {
      return VqbString(host->hostErrors_.empty() ? "" : host->hostErrors_.back().c_str());
    }
    int getCount() override { return (int)host->parents_.size(); }
    StepParent* getParent(int i, int* parentId, int) override {
      // Here i is the parent's position, while *parentId receives the id that readRow and
      // getInputItems expect. The two differ when the caller chose its own ids.
      if (i < 0 || (size_t)i >= host->parents_.size()) return nullptr;
      if (parentId) *parentId = host->parents_[i]->id;
      return &host->parents_[i]->object;
    }
  } parents;
};

/* ======================================================================
** StepHost
*/

StepHost::StepHost() : impl_(new Impl()), options_(vqb_cfg_create()) {
  impl_->host = this;
  impl_->context.host = this;
  impl_->values.host = this;
  impl_->values.impl = impl_;
  impl_->declarer.host = this;
  impl_->declarer.impl = impl_;
  impl_->parents.host = this;
  impl_->raw.host = this;
}

StepHost::~StepHost() {
  // The step goes first because its release may still use the host, its parents and the objects in
  // impl_.
  releaseStep();
  for (Parent* p : parents_) delete p;
  vqb_cfg_free(options_);
  delete impl_;
}

bool StepHost::setOption(const char* key, const char* value) {
  return vqb_cfg_set(options_, key, value, nullptr, 0) == 0;
}

void StepHost::setParameter(const char* name, const VqbDatavar& value) {
  for (auto& s : scalars_)
    if (same_name(s.first, name)) return (void)(s.second = value);
  scalars_.emplace_back(name, value);
}

void StepHost::setParameterList(const char* name, const std::vector<std::vector<VqbDatavar>>& rows) {
  // Replacing the rows in place keeps their address, so List objects already handed out show the
  // new rows.
  for (auto& l : lists_)
    if (same_name(l.first, name)) return (void)(l.second = rows);
  /* The list objects handed out point into lists_: forget them first. */
  impl_->lists.clear();
  lists_.emplace_back(name, rows);
}

int StepHost::addParent(StepTable table, int id, long long estimate) {
  Parent* p = new Parent();
  p->table = std::move(table);
  for (size_t f = 0; f < p->table.fieldCount(); f++) p->fields.push_back(p->table.field(f));
  return addParent(p, id, estimate);
}

int StepHost::addParent(std::unique_ptr<StepRowSource> source, int id, long long estimate) {
  Parent* p = new Parent();
  for (size_t f = 0; f < source->fieldCount(); f++) p->fields.push_back(source->field(f));
  p->source = std::move(source);
  return addParent(p, id, estimate);
}

int StepHost::addParent(Parent* p, int id, long long estimate) {
  // A negative id stands for the position: the third parent gets id 2. Ids are not checked for
  // duplicates, and parentById finds the first.
  p->id = id < 0 ? (int)parents_.size() : id;
  p->estimate = estimate;
  // The Parent stays at its own heap address, so this back pointer and those into store hold while
  // parents_ grows.
  p->object.p = p;
  size_t n = p->fields.size();
  p->store.resize(n);
  for (size_t f = 0; f < n; f++) {
    const StepTable::Field& field = p->fields[f];
    StepOutputItem& item = p->store[f];
    item.name = field.name;
    item.type = field.type;
    item.maxBytes = field.maxBytes;
    item.maxChars = field.maxChars;
    item.value.setNull(field.type);
  }
  p->items = {(int)n, p->store.data()};
  for (StepOutputItem& item : p->store) p->slots.push_back(&item.value);
  parents_.push_back(p);
  return (int)parents_.size() - 1;
}

// Takes the position that addParent returned, not the id; at() throws when it is out of range.
void StepHost::failParentAfter(int position, size_t rows) { parents_.at(position)->failAfter = rows; }
void StepHost::hideParentItems(int position) { parents_.at(position)->hidden = true; }

StepHost::Parent* StepHost::parentById(int id) {
  for (Parent* p : parents_)
    if (p->id == id) return p;
  return nullptr;
}

void StepHost::hostError(const std::string& text) { hostErrors_.push_back(text); }

void StepHost::addLog(int level, const char* text) { log_.push_back({level, text ? text : ""}); }

const StepHost::Declared* StepHost::declaredParameter(const char* name) const {
  for (const Declared& d : declared_)
    if (same_name(d.name, name)) return &d;
  return nullptr;
}

/* A scalar's value in its declared type when it converts, else as set; an
** unset one gives the declared default with useDefault. */
VqbDatavar StepHost::typedValue(const Declared* d, const VqbDatavar& value, bool useDefault) const {
  // The default is returned as it was declared, without conversion to the parameter's type.
  if (value.isNull()) return useDefault && d ? d->defaultValue : VqbDatavar();
  if (d && d->type != 0) {
    VqbDatavar typed = value;
    if (typed.convertTo(d->type)) return typed;
  }
  return value;
}

/* ---- Driving ---- */

bool StepHost::declare(StepPluginStep* step) {
  // Kept before anything can fail, so that releaseStep also releases a step whose declaration was
  // refused.
  step_ = step;
  maxParents_ = maxChildren_ = 0;
  if (!step->declare(this, &maxParents_, &maxChildren_)) return false;
  // The smaller of the two bounds counts. Having fewer parents than the step allows is not refused
  // here.
  int limit = maxParents_ < kMaxParents ? maxParents_ : kMaxParents;
  if ((int)parents_.size() > limit) {
    char text[160];
    snprintf(text, sizeof text, "The step takes at most %d parents; %zu are given.", limit, parents_.size());
    hostError(text);
    return false;
  }
  return checkParameters();
}

/* Every parameter set must be one the step declared, of its kind: a
** misspelt name would otherwise be ignored and the run succeed with the
** wrong result. */
bool StepHost::checkParameters() {
  // The check goes on after a refusal, so one run reports every wrong parameter with a text of its
  // own.
  bool ok = true;
  auto refuse = [&](const std::string& text) { hostError(text), ok = false; };
  for (const auto& s : scalars_) {
    const Declared* d = declaredParameter(s.first.c_str());
    if (d == nullptr) refuse("The step has no parameter \"" + s.first + "\".");
    else if (d->type == 0) refuse("The parameter \"" + d->name + "\" is a list: its value is an array of rows.");
  }
  for (const auto& l : lists_) {
    const Declared* d = declaredParameter(l.first.c_str());
    if (d == nullptr) refuse("The step has no parameter \"" + l.first + "\".");
    else if (d->type != 0) refuse("The parameter \"" + d->name + "\" takes one value, not a list of rows.");
  }
  return ok;
}

int StepHost::buildOutputs(int flags) { return step_->buildOutputs(flags); }

bool StepHost::prepareRun() {
  // All parents go back to their start before the step's prepareRun, which may already read rows
  // or ask for raw reading; resetting them later would undo that.
  for (Parent* p : parents_) {
    p->next = 0;
    p->ended = false;
    p->raw = false;
    p->line.text = nullptr;
    for (StepOutputItem& item : p->store) item.value.setNull(item.type);
    std::string error;
    if (p->source && !p->source->rewind(&error)) {
      hostError(error);
      return false;
    }
  }
  rows_.clear();
  rowsRead_ = rowsDelivered_ = rowsAsText_ = 0;
  return step_->prepareRun();
}

int StepHost::nextRow(unsigned childIndex) {
  // The last call's text is forgotten first; otherwise a step that now delivers through its items
  // would have the old line written again.
  delivered_ = nullptr;
  deliveredRows_ = 0;
  int rc = step_->nextRow(childIndex);
  if (rc == 0) {
    /* Rows given at once count one by one. */
    countRows(&rowsDelivered_, deliveredRows_ > 1 ? deliveredRows_ : 1);
  }
  if (rc == 0 && csv_) {
    // The header goes out with the first delivered row, using the output list as it stands then.
    if (!csv_->headerWritten() && outputs_.count >= 0) csv_->header(outputs_);
    // A block, a single line and the output items are tried in that order. With a CSV output the
    // row reaches neither sink_ nor rows_.
    if (delivered_ && deliveredRows_ > 0) csv_->lines(delivered_, deliveredSize_), rowsAsText_ += deliveredRows_;
    else if (delivered_) csv_->line(delivered_, deliveredSize_), rowsAsText_++;
    else if (outputs_.count >= 0) csv_->row(outputs_);
  } else if (rc == 0 && outputs_.count >= 0) {
    if (sink_) {
      sink_(outputs_);
    } else {
      // The values are copied because the step fills the same output items again for its next row.
      std::vector<VqbDatavar> row;
      row.reserve((size_t)outputs_.count);
      for (int k = 0; k < outputs_.count; k++) row.push_back(outputs_.items[k].value);
      rows_.push_back(std::move(row));
    }
  }
  return rc;
}

void StepHost::finishRun() { step_->finishRun(); }

void StepHost::releaseStep() {
  if (step_) step_->release();
  // Cleared so that a second call, such as the destructor's after run, does nothing.
  step_ = nullptr;
}

// Takes the step over and releases it whatever the outcome, so the caller must not use it
// afterwards. Returns 0 when nextRow ended with 1, the end of the rows, and 1 for any other
// course.
int StepHost::run(StepPluginStep* step, int flags) {
  int result = 1;
  // The number of texts so far is compared at the end to see whether this run added one.
  size_t texts = errors_.size() + hostErrors_.size();
  std::string failed = "declare answered false";
  if (declare(step)) {
    int built = buildOutputs(flags);
    failed = "buildOutputs answered " + std::to_string(built);
    // Of the answers of buildOutputs, only 3 and 7 lead on to the run.
    if (built == 3 || built == 7) {
      failed = "prepareRun answered false";
      if (prepareRun()) {
        int rc;
        while ((rc = nextRow(0)) == 0) {
        }
        // Called after a failed nextRow too, but not when prepareRun answered false, so a step has
        // to clean up after its own failed prepareRun.
        finishRun();
        result = rc == 1 ? 0 : 1;
        failed = "nextRow answered " + std::to_string(rc);
      }
    }
  }
  releaseStep();
  /* A failure always leaves a text that says where it happened. */
  if (result != 0 && errors_.size() + hostErrors_.size() == texts)
    hostError("The step failed without a text of its own: " + failed + ".");
  return result;
}

/* ---- PlugStep ---- */

StepContext* StepHost::getContext() { return &impl_->context; }
StepParamValues* StepHost::getParamValues() { return withholdValues_ ? nullptr : &impl_->values; }
PlugParamSet* StepHost::getParamDeclarer() { return &impl_->declarer; }
void StepHost::reportError(const char* text) { errors_.push_back(text ? text : ""); }
void StepHost::logMessage(const char* text, int) { addLog(0, text); }
StepParents* StepHost::getParents() { return &impl_->parents; }

// Answers 0 for a row, 1 at the end and 2 for a failure, whose text goes to the host's errors. The
// values land in the parent's items and replace the row before, so a step that needs earlier rows
// has to copy them.
int StepHost::readRow(int parentId) {
  Parent* p = parentById(parentId);
  if (p == nullptr) {
    hostError("No parent has the id " + std::to_string(parentId) + ".");
    return 2;
  }
  // The end is tested before the planned failure. A table of 3 rows with failAfter 3 therefore
  // ends normally, while a source of 3 rows fails, since its end is known only after a read has
  // found it.
  if (p->source ? p->ended : p->next >= p->table.rowCount()) return 1;
  if (p->next >= p->failAfter) {
    hostError("Parent " + std::to_string(parentId) + " could not deliver row " + std::to_string(p->next + 1) +
              ".");
    return 2;
  }
  if (p->source) {
    std::string error;
    // Both calls fill the same slots; the raw one also sets the current line and is told which
    // fields to decode. Below 0 is an error, 0 the end, and above 0 a row.
    int rc = p->raw ? p->source->nextRaw(p->slots.data(), p->decode.data(), &p->line, &error)
                    : p->source->next(p->slots.data(), &error);
    if (rc < 0) {
      hostError(error);
      return 2;
    }
    if (rc == 0) {
      p->ended = true;
      return 1;
    }
  } else {
    for (size_t f = 0; f < p->store.size(); f++) p->table.cell(p->next, f, &p->store[f].value);
  }
  p->next++;
  countRows(&rowsRead_, 1);
  return 0;
}

bool StepHost::stepStatus(int* percent, VqbString* text) { return step_ && step_->getStatus(percent, text); }

StepOutputItems* StepHost::getInputItems(int parentId, bool) {
  Parent* p = parentById(parentId);
  return p == nullptr || p->hidden ? nullptr : &p->items;
}

StepOutputItems* StepHost::createOutputItems(int count) {
  if (count < 0) return nullptr;
  // Each call rebuilds the one output list, so item pointers from an earlier call must not be used
  // again. A count of 0 is a valid empty list; a negative outputs_.count is what means no list.
  outputStore_.assign((size_t)count, StepOutputItem{VqbString(""), STEP_TYPE_STRING, 0, VqbDatavar(), 0});
  outputs_ = {count, outputStore_.data()};
  return &outputs_;
}

StepOutputItems* StepHost::getOutputItems() { return outputs_.count >= 0 ? &outputs_ : nullptr; }

// Null tells the step to read and deliver through items; offerRaw_ can withhold raw rows even when
// there is a CSV output.
StepRawRows* StepHost::getRawRows() { return csv_ && offerRaw_ ? &impl_->raw : nullptr; }

void StepHost::clearInputRequests() { requests_.clear(); }

// Returns the field's index within the parent, or -1 for an unknown parent or field. Asking twice
// for the same field records two requests.
int StepHost::requestInputField(const VqbString& name, int parentId) {
  Parent* p = parentById(parentId);
  if (p == nullptr) return -1;
  for (size_t f = 0; f < p->fields.size(); f++)
    if (p->fields[f].name == name.str()) {
      requests_.emplace_back(parentId, name.str());
      return (int)f;
    }
  return -1;
}

bool StepHost::shouldContinue() {
  continueCalls_++;
  // With cancelAfter_ 2 the first two calls answer true and the third answers false; a negative
  // value means no cancelling.
  return cancelAfter_ < 0 || continueCalls_ <= cancelAfter_;
}
