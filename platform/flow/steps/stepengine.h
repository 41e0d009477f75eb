/*
** Stand-in for the outside data-flow step engine (stepengine), with two
** faces. The first loads designer jobs for the workflow and answers their
** properties and parameter tables. The second hosts step plug-ins: it
** loads a plug-in library by path, creates its factory through the entry
** export and drives steps over in-memory parent tables (StepHost below);
** the step tests, the benchmarks and vqsteprun run steps through it.
**
** The designer document it reads: the root "velquordocument" with the
** attribute class="tolvernjob"; the root's "property" children (attribute
** "name", each "value" child one value, as text) are the job's properties
** in document order; the root's "paramtable" children (attribute "name",
** such as "WFINPUTS") hold "param" children with the attributes "name"
** (column 0) and "description" (column 1), one row each. "page" children
** and everything else are not read.
*/
#ifndef PLATFORM_STEPENGINE_H
#define PLATFORM_STEPENGINE_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baseclass.h"
#include "cfgfile.h"

/* The values of one property. */
class StepValueList {
 public:
  virtual size_t count() = 0;
  /* The value at index (count() or more: a null value). */
  virtual const VqbDatavar& value(size_t index) = 0;

 protected:
  ~StepValueList() = default;
};

/* The properties of a designer job, in document order. */
class StepPropertyIterator {
 public:
  /* Back to the first property. */
  virtual void reset() = 0;
  /* The next property's name and values (owned by the job); false at the
  ** end. */
  virtual bool next(VqbString* name, StepValueList** values) = 0;

 protected:
  ~StepPropertyIterator() = default;
};

/* A parameter table: rows of a name (column 0) and a description (1). */
class StepParamTable {
 public:
  virtual size_t getRowCount() = 0;
  /* The value of a column of a row into value (null when the attribute is
  ** absent); false for a row or column out of range. */
  virtual bool getValue(size_t row, int column, VqbDatavar* value) = 0;

 protected:
  ~StepParamTable() = default;
};

class DesignerJob {
 public:
  /* The job's property iterator (owned by the job). */
  virtual StepPropertyIterator* getPropertyIterator() = 0;
  /* The parameter table of that name (the first one when the document names
  ** it twice; owned by the job), or null when there is none. */
  virtual StepParamTable* getParamTable(const char* name) = 0;
  virtual void release() = 0;

 protected:
  ~DesignerJob() = default;
};

class StepEngine {
 public:
  virtual bool initialize() = 0;
  virtual const VqbString& getLastError() = 0;
  /* Loads a designer job from its document text; name and flags are not
  ** used. Null with the last error for a text that is not a designer job or
  ** before initialize. */
  virtual DesignerJob* loadJob(const char* text, const char* name, int flags) = 0;
  virtual void release() = 0;

 protected:
  ~StepEngine() = default;
};

/* A new step engine (flags are not used), or null. */
StepEngine* createStepEngine(int flags);

/* For tests: the next createStepEngine answers null. */
void stepengineTestFailNextCreate();
/* For tests: the next initialize of an engine fails with that text. */
void stepengineTestFailNextInitialize(const char* text);

/* ======================================================================
** The plug-in contract: the records, classes and host objects through
** which the engine and a step plug-in meet. Host and plug-ins are built by
** one compiler with the Itanium C++ ABI, so each class declares its
** operations in the engine's slot order and the deleting destructor stands
** at its slot (the ABI gives a virtual destructor two entries there). The
** host objects below PlugStep declare only the operations steps rely on,
** in their slot order; the engine's other slots carry nothing for steps.
*/

class StepPluginFactory;
class StepPluginStep;
class PlugStep;
class StepRawRows;

/* Makes a new step, or null when memory runs out. */
typedef StepPluginStep* (*StepCreator)();
/* Makes a new factory, or null when memory runs out. */
typedef StepPluginFactory* (*StepFactoryCreator)();

/* What a plug-in's entry export writes; the host owns the record. */
struct StepPluginEntry {
  const char* displayName;          /* static text */
  StepFactoryCreator createFactory; /* the plug-in's step_create_factory11 */
};
/* The entry export: fills the record, answers 0. */
typedef int (*StepPluginEntryFunction)(StepPluginEntry* record);

/* The field type codes of items and the parameter type codes. */
enum StepFieldType {
  STEP_TYPE_BOOLEAN = 1,
  STEP_TYPE_INTEGER = 2,
  STEP_TYPE_REAL = 3,
  STEP_TYPE_STRING = 4,
  STEP_TYPE_DATE = 5,
};

/* One field item: its name, type code, maximum bytes, value and maximum
** characters, in this order. */
struct StepOutputItem {
  VqbString name;
  int32_t type;
  int32_t maxBytes;
  VqbDatavar value;
  int32_t maxChars;
};

/* A list of field items, owned by the host; steps fill names, types,
** sizes and values in place. */
struct StepOutputItems {
  int count;
  StepOutputItem* items;
};

/* A plug-in's factory of step types. */
class StepPluginFactory {
 public:
  virtual int getInterfaceVersion() = 0;
  virtual int getStepCount() = 0;
  /* The creator of step i; null when i is not below the step count. */
  virtual StepCreator getStepCreator(int i) = 0;
  /* Code name and description of step i; the null text out of range. */
  virtual VqbString getStepName(int i) = 0;
  virtual VqbString getStepDescription(int i) = 0;
  virtual bool reservedFlag1() = 0;
  virtual bool reservedFlag2() = 0;
  /* Deletes the factory inside its plug-in. */
  virtual void release() = 0;
  virtual int reservedValue1() = 0;
  virtual VqbString reservedText() = 0;
  virtual int reservedValue2() = 0;
  virtual ~StepPluginFactory() = default;
  /* Property j of step type i into value with its type code in *type. */
  virtual bool getStepProperty(int i, int j, VqbString* value, int* type) = 0;
};

/* A step. The host calls declare, buildOutputs (once or more),
** prepareRun, nextRow until it answers 1 or 2, finishRun and release. */
class StepPluginStep {
 public:
  /* Keeps host; writes the largest numbers of parents and children;
  ** declares the parameters. */
  virtual bool declare(PlugStep* host, int* maxParents, int* maxChildren) = 0;
  /* Frees everything and deletes the step inside its plug-in. */
  virtual void release() = 0;
  /* Bits of the result: 2 output list built, 4 row mapping prepared. Bit
  ** value 2 of flags asks for the mapping. */
  virtual int buildOutputs(int flags) = 0;
  virtual bool prepareRun() = 0;
  /* 0 a row is in the output items, 1 end of data, 2 error (reported). */
  virtual int nextRow(unsigned childIndex) = 0;
  virtual void finishRun() = 0;
  virtual bool getStatus(int* percent, VqbString* text) = 0;
  virtual bool estimateRowCount(unsigned long long* rows) = 0;
  virtual int reservedValue() = 0;
  virtual ~StepPluginStep() = default;
  virtual void reservedHook() = 0;
};

/* The host context of a step: options and the host log. */
class StepContext {
 public:
  /* The option of key ("AREA/NAME"), or defaultValue when it is not set. */
  virtual VqbString getOption(const char* key, const char* defaultValue) = 0;
  virtual void log(int level, const char* text) = 0;
  virtual void logInfo(const char* text) = 0;
  virtual void logWarning(const char* text) = 0;

 protected:
  ~StepContext() = default;
};

/* One list parameter's rows. */
class StepParamList {
 public:
  virtual int getRowCount() = 0;
  /* The value of a column of a row (null out of range). */
  virtual VqbDatavar getValue(int column, int row, bool useDefault) = 0;

 protected:
  ~StepParamList() = default;
};

/* The parameter values of a step. Indexes count the declared parameters
** from 0. With useDefault an unset parameter gives its declared default. */
class StepParamValues {
 public:
  virtual StepParamList* getList(const char* name) = 0;
  virtual StepParamList* getListAt(int index) = 0;
  virtual VqbDatavar getValue(const char* name, bool useDefault) = 0;
  virtual VqbDatavar getValueAt(int index, bool useDefault) = 0;
  virtual VqbDatavar getValue(const VqbString& name, bool useDefault) = 0;

 protected:
  ~StepParamValues() = default;
};

/* The columns of a list parameter being declared. */
class PlugParamColumns {
 public:
  virtual bool declareColumn(int index, const char* name, int type) = 0;

 protected:
  ~PlugParamColumns() = default;
};

/* Declares a step's parameters (types 1 boolean, 2 integer, 4 string). */
class PlugParamSet {
 public:
  virtual PlugParamColumns* declareList(const char* name, int columnCount) = 0;
  virtual bool declareScalar(const char* name, int type) = 0;
  virtual void setDefault(const char* name, const VqbDatavar& value) = 0;
  virtual void setDefaultAt(int index, const VqbDatavar& value) = 0;

 protected:
  ~PlugParamSet() = default;
};

/* One parent of a step. */
class StepParent {
 public:
  virtual bool estimateRowCount(unsigned long long* rows) = 0;
  virtual VqbString getStatus(int* percent) = 0;
  /* The parent's items, whose values each read of the parent refreshes. */
  virtual StepOutputItems* getFieldItems(bool current) = 0;

 protected:
  ~StepParent() = default;
};

/* The parents of a step. */
class StepParents {
 public:
  /* The host's error text, empty while nothing was reported. */
  virtual VqbString getErrorText() = 0;
  virtual int getCount() = 0;
  /* Parent i, with the id by which readRow, getInputItems and
  ** requestInputField name it written into *parentId (when not null). */
  virtual StepParent* getParent(int i, int* parentId, int reserved) = 0;

 protected:
  ~StepParents() = default;
};

/* The host of a step, in slot order. */
class PlugStep {
 public:
  virtual StepContext* getContext() = 0;
  virtual int reservedSlot1() = 0;
  virtual int reservedSlot2() = 0;
  virtual StepParamValues* getParamValues() = 0;
  virtual PlugParamSet* getParamDeclarer() = 0;
  /* The host keeps text as the step's error. */
  virtual void reportError(const char* text) = 0;
  virtual void logMessage(const char* text, int level) = 0;
  virtual StepParents* getParents() = 0;
  /* 0 a new row is current, 1 no more rows, 2 error (reported). */
  virtual int readRow(int parentId) = 0;
  virtual StepOutputItems* getInputItems(int parentId, bool current) = 0;
  virtual StepOutputItems* createOutputItems(int count) = 0;
  virtual StepOutputItems* getOutputItems() = 0;
  virtual void clearInputRequests() = 0;
  /* The field's index among the parent's items; -1 when it has none. */
  virtual int requestInputField(const VqbString& name, int parentId) = 0;
  virtual int getRunMode() = 0;
  virtual int getMaxChildIndex() = 0;
  virtual bool shouldContinue() = 0;
  virtual int reservedSlot17() = 0;
  virtual int getThreadCount() = 0;
  virtual int reservedSlot19() = 0;
  virtual int reservedSlot20() = 0;
  /* This host's extension behind the engine's slots: the raw rows
  ** (StepRawRows below) when the host offers them, else null. A step works
  ** without them and asks for them in prepareRun. */
  virtual StepRawRows* getRawRows() = 0;

 protected:
  ~PlugStep() = default;
};

/* ======================================================================
** Raw rows: a CSV line through a step as its bytes.
**
** When a parent's rows come from CSV and the step's output goes to a CSV
** writer (vqsteprun), most lines need not be decoded into values only to
** be formatted back into the same bytes. A line is canonical when every
** cell is written exactly as the writer writes its value: an integer
** without a sign of its own or a leading zero, a real in the shortest form
** that reads back to it, "true" or "false", a date as the date type
** writes it, a text quoted exactly when it must be (empty, or holding a
** comma, a quote or a line end), nothing for null; a line end of LF or CR
** LF. A step that reads a parent raw gets, for each canonical line, its
** bytes and its cells' bounds, and the values of the cells it asks for;
** any other line is decoded whole, as without raw reading, and the step
** goes the usual way with it. A step may deliver a row as CSV text (the
** cells of its output joined by commas) instead of filling its output
** items; the host writes the text as it is. Copying canonical cells and
** formatting every other value with stepCsvCell gives the very bytes that
** the output items would have given: the two ways write the same file.
*/

/* The current line of a parent that reads raw: its bytes without the
** line end, and each cell's begin and end within them (a quoted cell's
** quotes included). Valid until the parent's next read. */
struct StepRawLine {
  const char* text;       /* null: the line is not canonical */
  size_t size;
  int cells;
  const uint32_t* bounds; /* 2 x cells offsets: begin and end of each cell */
};

/* The raw rows of a host (PlugStep::getRawRows). */
class StepRawRows {
 public:
  /* Reads the parent parentId raw for the rest of the run: a canonical
  ** line decodes into the parent's items only the fields whose decode[i]
  ** is not 0 (count: the parent's field count; null decodes none), and the
  ** other items keep whatever they held; any other line decodes every
  ** field. false, nothing changed, for a parent whose rows do not come
  ** from CSV or a count that is not its field count. */
  virtual bool readRaw(int parentId, const unsigned char* decode, int count) = 0;
  /* The current row's line of a parent that reads raw, when it is
  ** canonical; null otherwise (every item then holds the row's value). */
  virtual const StepRawLine* line(int parentId) = 0;
  /* The row of the coming nextRow answer 0 is size bytes of canonical CSV
  ** at text (no line end), which stay valid until nextRow returns; the
  ** output items are not read for it. */
  virtual void deliver(const char* text, size_t size) = 0;
  /* Why readLines stopped. */
  enum { kLinesLimit = 0, kLinesEnd = 1, kLinesFailed = 2, kLinesHeld = 3 };
  /* Reads on from the parent's next rows, as readRow would read each, as
  ** long as they are canonical, and answers how many: at most limit
  ** (kLinesLimit: more may follow), fewer at the end (kLinesEnd), at a
  ** failure (kLinesFailed, a host error as readRow's) or at a row that is
  ** not canonical (kLinesHeld: it is the current row, read and decoded as
  ** readRow reads it, and not counted). *text and *size are the rows'
  ** lines, each ended by an LF: the parent's own bytes, or a line copied
  ** into *scratch; valid until the parent's next read. A parent that does
  ** not read raw reads nothing: 0, kLinesFailed with a host error. */
  virtual uint64_t readLines(int parentId, uint64_t limit, std::string* scratch, const char** text, size_t* size,
                             int* stop) = 0;
  /* The coming nextRow answer 0 delivers rows rows at once: size bytes at
  ** text, each row's canonical line ended by an LF; valid until nextRow
  ** returns. */
  virtual void deliverLines(const char* text, size_t size, uint64_t rows) = 0;
  /* Whether the parent can be read again from its first row (a file, not
  ** a pipe). */
  virtual bool canRewind(int parentId) = 0;
  /* Back to the parent's first row, for a step that gives up one way of
  ** working for another; false with a host error. */
  virtual bool rewind(int parentId) = 0;

 protected:
  ~StepRawRows() = default;
};

/* Appends to out a value as a CSV cell, as the CSV writer writes it:
** nothing for null, the text form otherwise, in double quotes (a quote
** doubled) when it is empty or holds a comma, a quote, a CR or an LF. */
void stepCsvCell(const VqbDatavar& value, std::string* out);

/* ======================================================================
** The host: parent tables, the plug-in library and StepHost.
*/

/* A typed table: fields, then rows kept by column. */
class StepTable {
 public:
  struct Field {
    std::string name;
    int type;     /* StepFieldType */
    int maxBytes; /* 0: no limit given */
    int maxChars;
  };
  /* Adds a field; rows added before it have it null. */
  void addField(const char* name, int type, int maxBytes = 0, int maxChars = 0);
  size_t fieldCount() const { return fields_.size(); }
  const Field& field(size_t index) const { return fields_.at(index); }
  size_t rowCount() const { return rows_; }
  /* Appends a row of fieldCount() values; a value of another kind than its
  ** field's is converted first. false, nothing appended, for a value that
  ** does not convert (index in *badField when not null). */
  bool appendRow(const VqbDatavar* values, size_t* badField = nullptr);
  /* The value of a cell into *out (row and field in range). */
  void cell(size_t row, size_t field, VqbDatavar* out) const;

 private:
  struct Column {
    std::vector<uint64_t> words; /* booleans, integers, reals, dates */
    std::vector<size_t> ends;    /* strings: the end of each text in pool */
    std::string pool;
    std::vector<unsigned char> nulls;
  };
  std::vector<Field> fields_;
  std::vector<Column> columns_;
  size_t rows_ = 0;
};

/* The header's name of a type code ("integer" ...; "string" for any code
** that is no other type). */
const char* stepTypeName(int type);
/* The text form of a value with all its bytes ("" for null). */
std::string stepValueText(const VqbDatavar& value);
/* Reads a CSV text into table. The first record is the header: one cell
** per field, "NAME:TYPE" with TYPE boolean, integer, real, date, string or
** string(N) (N the maximum bytes and characters), or a NAME without a
** colon, a string field; a UTF-8 byte-order mark before it is skipped.
** Cells are separated by
** commas; a cell in double quotes may hold commas, line ends and "" for a
** quote. An empty cell without quotes is null; "" is the empty text. A
** blank line is a row in a table of one field and passed over in a table
** of more. Dates
** are "YYYY-MM-DD hh:mm:ss" with optional ".mmm"; booleans read as the base
** classes read them, numbers in the C locale. false with "line L, column
** C: reason" in *error for a missing or bad header, a row whose cell count
** differs from the header's, or a cell that does not read as its type;
** the table is then left empty. Tested by stephost_test.cc and
** fuzz/fuzz_step_csv.cc. */
bool stepReadCsv(const char* text, size_t size, StepTable* table, std::string* error);
/* The same from a file; a file that cannot be read gives its name and the
** system's reason. */
bool stepReadCsvFile(const char* path, StepTable* table, std::string* error);

/* A parent's rows as the host reads them, one at a time, instead of a
** table held whole. */
class StepRowSource {
 public:
  virtual ~StepRowSource() = default;
  virtual size_t fieldCount() const = 0;
  virtual const StepTable::Field& field(size_t index) const = 0;
  /* Back to the first row; false with *error. */
  virtual bool rewind(std::string* error) = 0;
  /* The next row into the slots (fieldCount() of them, each given a value
  ** of its field's type or a null): 1 a row, 0 the end, -1 with *error. */
  virtual int next(VqbDatavar* const* slots, std::string* error) = 0;
  /* How far the reading has got, 0 to 100. */
  virtual int percent() const = 0;
  /* Whether nextRaw gives lines (a source of CSV). */
  virtual bool readsRaw() const { return false; }
  /* next, reading raw (StepRawRows::readRaw): decode as there, *line
  ** the row's line when it is canonical (line->text null otherwise). A
  ** source without lines decodes every field. */
  virtual int nextRaw(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line, std::string* error) {
    (void)decode;
    line->text = nullptr;
    return next(slots, error);
  }
  /* Whether rewind can be called after rows were read. */
  virtual bool canRewind() const { return true; }
  /* nextRaw over up to limit rows (StepRawRows::readLines): the rows
  ** read, their lines in *text and *size, *stop why it stopped (*error
  ** with kLinesFailed). A source without lines reads none: 0, *stop -1. */
  virtual uint64_t nextLines(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line, uint64_t limit,
                             std::string* scratch, const char** text, size_t* size, int* stop, std::string* error) {
    (void)slots, (void)decode, (void)line, (void)limit, (void)scratch, (void)text, (void)size, (void)error;
    *stop = -1;
    return 0;
  }
};

/* The record reader behind stepReadCsv: a text in memory, or a file read
** in blocks (a record longer than a block grows the buffer to it). The
** same refusals, with the same "line L, column C: reason" texts. */
class StepCsvReader {
 public:
  StepCsvReader();
  ~StepCsvReader();
  StepCsvReader(const StepCsvReader&) = delete;
  StepCsvReader& operator=(const StepCsvReader&) = delete;
  /* Reads a text that stays the caller's for the reader's life. */
  void openText(const char* text, size_t size);
  /* Opens a file, read block bytes at a time (at least 1; the default
  ** 1 MiB); false with its name and the system's reason. */
  bool openFile(const char* path, std::string* error, size_t block = (size_t)1 << 20);
  /* The header (after a UTF-8 byte-order mark, which is skipped); false
  ** with *error. */
  bool readHeader(std::vector<StepTable::Field>* fields, std::string* error);
  /* The next row into slots: 1 a row, 0 the end, -1 with *error. */
  int next(VqbDatavar* const* slots, std::string* error) { return next(slots, nullptr, nullptr, error); }
  /* The same, reading raw when line is not null: *line is the row's line
  ** when it is canonical (StepRawLine; line->text null otherwise); a
  ** canonical line decodes only the fields whose decode[i] is not 0 (decode
  ** null: none), any other line every field. The refusals are next's, at
  ** the same rows. */
  int next(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line, std::string* error);
  /* Back to the first row (the header is read again unless no row was
  ** read since it). */
  bool rewind(std::string* error);
  uint64_t fileSize() const { return fileSize_; }
  uint64_t bytesRead() const;
  /* Whether rewind can go back after rows were read: a text, or a regular
  ** file. */
  bool canRewind() const { return fd_ < 0 || regular_; }

  struct Cell;

 private:
  void start();
  bool fill(std::string* error);
  int parse(size_t* count, size_t* line, std::string* error);
  int record(size_t* count, size_t* line, std::string* error);
  /* A cell's text (its quotes taken off) as a value of field's type. */
  static bool value(const char* text, size_t size, bool quoted, const StepTable::Field& field, VqbDatavar* out);
  /* Whether the cell is written as the writer writes its value; slot
  ** receives the value when the check had to decode it (*decoded). */
  static bool canonical(const char* text, size_t size, bool quoted, const StepTable::Field& field, VqbDatavar* slot,
                        bool* decoded);
  /* The next row read raw the short way, when it is one line of cells
  ** without quotes or CRs, all canonical: 1 done, 0 the general way is to
  ** read it (nothing consumed). */
  int nextFast(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line);
  /* nextFast for a line of at most 63 bytes with 64 bytes to read: every
  ** check made on bit masks of its bytes. 1 done, 0 nextFast is to look. */
  int nextShort(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line);

 public:
  /* Rows read raw (next with decode and line) while they are canonical,
  ** at most limit, as StepRawRows::readLines says: the lines of the rows
  ** read the short way stand back to back in the buffer, LF-ended, and
  ** are handed out there; a row the short way cannot read ends them, and
  ** when it is the first it is read the usual way (a canonical one copied
  ** into *scratch with an LF). */
  uint64_t nextLines(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line, uint64_t limit,
                     std::string* scratch, const char** text, size_t* size, int* stop, std::string* error);

  int fd_ = -1;
  std::string path_;
  std::vector<char> buffer_;
  const char* text_ = nullptr;
  size_t size_ = 0, at_ = 0;
  size_t line_ = 1;
  uint64_t consumed_ = 0; /* file bytes before buffer_[0] */
  uint64_t fileSize_ = 0;
  bool eof_ = true;
  bool fresh_ = false; /* the header was read, no row yet */
  bool regular_ = false; /* the file is a regular file */
  size_t recordBegin_ = 0, recordEnd_ = 0; /* the last record's bytes in the buffer, without its line end */
  std::vector<Cell> cells_;
  std::vector<StepTable::Field> fields_;
  std::vector<uint32_t> bounds_; /* the raw line's cell bounds */
  struct Kind {
    int type;
    size_t maxBytes; /* SIZE_MAX: no limit */
  };
  std::vector<Kind> kinds_; /* per field, what nextFast checks */
};

/* A CSV file as a parent that streams: the header is read at open, each
** row as the step reads it. Errors name the file, the line and the
** column. */
class StepCsvSource final : public StepRowSource {
 public:
  bool open(const char* path, std::string* error);
  /* The same over a text, kept by the source; errors name it "(text)". */
  bool openText(std::string text, std::string* error);
  size_t fieldCount() const override { return fields_.size(); }
  const StepTable::Field& field(size_t index) const override { return fields_.at(index); }
  bool rewind(std::string* error) override;
  int next(VqbDatavar* const* slots, std::string* error) override;
  int percent() const override;
  bool readsRaw() const override { return true; }
  int nextRaw(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line,
              std::string* error) override;
  bool canRewind() const override { return reader_.canRewind(); }
  uint64_t nextLines(VqbDatavar* const* slots, const unsigned char* decode, StepRawLine* line, uint64_t limit,
                     std::string* scratch, const char** text, size_t* size, int* stop, std::string* error) override;

 private:
  std::string path_;
  std::string text_; /* openText's */
  StepCsvReader reader_;
  std::vector<StepTable::Field> fields_;
};

/* The CSV writer of step output rows, the form StepCsvReader reads: a
** typed header ("NAME:TYPE", string(N) with a maximum size), then a line
** per row of stepCsvCell cells, each line ended by LF. It writes to a
** descriptor through a buffer of 1 MiB, every write checked and the first
** failure kept with the system's error number, or appends to a text. */
class StepCsvWriter {
 public:
  explicit StepCsvWriter(int fd);
  explicit StepCsvWriter(std::string* text);
  StepCsvWriter(const StepCsvWriter&) = delete;
  StepCsvWriter& operator=(const StepCsvWriter&) = delete;
  /* The header of items, once: later calls do nothing. */
  void header(const StepOutputItems& items);
  bool headerWritten() const { return header_; }
  /* A row of the items' values. */
  void row(const StepOutputItems& items);
  /* A row given as CSV text (StepRawRows::deliver). */
  void line(const char* text, size_t size) {
    if (buffer_.size() + size + 1 > kSize) flush();
    buffer_.append(text, size);
    buffer_.push_back('\n');
  }
  /* Rows given as CSV text, each line ended (StepRawRows::deliverLines);
  ** a run of 64 KiB or more goes to the descriptor as it is, after what is
  ** buffered. */
  void lines(const char* text, size_t size);
  /* Writes what is buffered; false once a write failed. */
  bool flush();
  /* Flushes, and with closeFd closes the descriptor; false once a write
  ** or the close failed. */
  bool finish(bool closeFd);
  /* The system's error number of the first failure, 0 while none. */
  int error() const { return error_; }

 private:
  static constexpr size_t kSize = (size_t)1 << 20;
  /* Writes size bytes at p to the descriptor; false once a write failed. */
  bool writeAll(const char* p, size_t size);
  int fd_ = -1;
  std::string* text_ = nullptr;
  int error_ = 0;
  bool header_ = false;
  std::string buffer_;
};

/* A plug-in library loaded by path, with its factory. */
class StepPluginLibrary {
 public:
  /* The entry exports the host looks for, in this order. */
  static const char* const kEntryNames[];
  /* Loads the library at path (a bare file name that exists in the
  ** current folder is that file), calls its entry export and creates the
  ** factory through the record's creator. Null with a text in *error when
  ** the library does not load, has no entry export, its entry answers
  ** other than 0 or leaves a field empty, or no factory is made. */
  static StepPluginLibrary* open(const char* path, std::string* error);
  /* Releases the factory through its own release, then unloads. */
  ~StepPluginLibrary();
  const char* displayName() const { return entry_.displayName; }
  const StepPluginEntry& entry() const { return entry_; }
  StepPluginFactory* factory() const { return factory_; }
  /* The index of the step type of that code name (letter case counts), or
  ** -1. */
  int findStep(const char* name) const;
  /* A new step of that code name; null with a text in *error when there is
  ** no such step type or its creator is null or answers null. */
  StepPluginStep* createStep(const char* name, std::string* error) const;

 private:
  StepPluginLibrary() = default;
  void* dso_ = nullptr;
  StepPluginEntry entry_ = {nullptr, nullptr};
  StepPluginFactory* factory_ = nullptr;
};

/* One line of the host log: level 0 a step's log line, 1 information, 2 a
** warning. */
struct StepLogLine {
  int level;
  std::string text;
};

/* The host of one step over in-memory tables. Set it up (options,
** parameters, parents, run settings), then drive a step through declare ...
** release, or all at once with run. Every reportError text and every log
** line is kept in order. The host owns the parent tables and every item
** list; the step is the plug-in's and goes back through its release. */
class StepHost final : public PlugStep {
 public:
  /* The most parents a host takes, whatever a step declares. */
  static constexpr int kMaxParents = 32;

  StepHost();
  ~StepHost();
  StepHost(const StepHost&) = delete;
  StepHost& operator=(const StepHost&) = delete;

  /* ---- Set-up ---- */
  /* Sets an option ("AREA/NAME"); false for a key the options refuse. */
  bool setOption(const char* key, const char* value);
  /* A scalar parameter's value (replacing an earlier one). */
  void setParameter(const char* name, const VqbDatavar& value);
  /* A list parameter's rows, each a row of column values. */
  void setParameterList(const char* name, const std::vector<std::vector<VqbDatavar>>& rows);
  /* Makes getParamValues answer null (the host has no values). */
  void withholdParameterValues(bool withhold) { withholdValues_ = withhold; }
  /* Adds a parent with its id (-1: its position) and an estimate (< 0:
  ** none); answers its position. */
  int addParent(StepTable table, int id = -1, long long estimate = -1);
  /* The same for a parent whose rows stream from source (owned by the
  ** host from now on); a read that fails is a host error with the
  ** source's text. */
  int addParent(std::unique_ptr<StepRowSource> source, int id = -1, long long estimate = -1);
  /* Parent p's reads answer 2, with a host error, after rows rows. */
  void failParentAfter(int position, size_t rows);
  /* Makes parent p give no field items. */
  void hideParentItems(int position);
  void setRunMode(int mode) { runMode_ = mode; }
  void setThreadCount(int count) { threads_ = count; }
  void setMaxChildIndex(int index) { maxChild_ = index; }
  /* shouldContinue answers true to its first calls calls and false from
  ** then on (< 0: never false). */
  void cancelAfter(long long calls) { cancelAfter_ = calls; }
  /* Each row a step delivers goes to sink; without a sink the rows are
  ** kept (rows()). */
  void setRowSink(std::function<void(const StepOutputItems&)> sink) { sink_ = std::move(sink); }
  /* Each row a step delivers goes to writer instead (the header before
  ** the first), and the host offers the step raw rows (getRawRows) unless
  ** setRawRows(false) says otherwise. */
  void setCsvOutput(StepCsvWriter* writer) { csv_ = writer; }
  void setRawRows(bool offer) { offerRaw_ = offer; }
  /* hook is called every kProgressRows rows read from the parents and
  ** every kProgressRows rows delivered, so that a caller can show
  ** progress (it may call rowsRead, rowsDelivered and stepStatus). */
  static constexpr uint64_t kProgressRows = 4096;
  void setProgressHook(std::function<void()> hook) { hook_ = std::move(hook); }

  /* ---- Driving a step ---- */
  /* Declares step; false when declare answers false, the step accepts
  ** fewer parents than the host has, or a parameter set on the host is
  ** none the step declares or not of its kind (a list for a scalar, one
  ** value for a list); a host error names each. */
  bool declare(StepPluginStep* step);
  int buildOutputs(int flags);
  bool prepareRun();
  /* nextRow of the step; a row (0) goes to the sink or the kept rows. */
  int nextRow(unsigned childIndex = 0);
  void finishRun();
  /* Releases the step through its own release. */
  void releaseStep();
  /* declare, buildOutputs(flags), prepareRun, nextRow until 1 or 2,
  ** finishRun and release: 0 when the step delivered its end of data, 1
  ** when a call failed (the error texts say why; when the step gave none,
  ** a host error names the call that failed and its answer). */
  int run(StepPluginStep* step, int flags = 2);

  /* ---- What happened ---- */
  int maxParents() const { return maxParents_; }
  int maxChildren() const { return maxChildren_; }
  /* The texts the step gave reportError, and the host's own errors (a
  ** parent's read failure, a refused parent count). */
  const std::vector<std::string>& errors() const { return errors_; }
  const std::vector<std::string>& hostErrors() const { return hostErrors_; }
  const std::vector<StepLogLine>& logLines() const { return log_; }
  /* The output rows kept, as values of the output items. */
  const std::vector<std::vector<VqbDatavar>>& rows() const { return rows_; }
  /* The output items (null before createOutputItems). */
  const StepOutputItems* outputItems() const { return outputs_.count >= 0 ? &outputs_ : nullptr; }
  /* The parameters the step declared, in order, and their types (lists:
  ** the column types). */
  struct Declared {
    std::string name;
    int type;                  /* 0 for a list */
    std::vector<std::string> columns;
    std::vector<int> columnTypes;
    VqbDatavar defaultValue;   /* null without one */
  };
  const std::vector<Declared>& declared() const { return declared_; }
  /* The fields requested since the last clearInputRequests: (parent id,
  ** name). */
  const std::vector<std::pair<int, std::string>>& requests() const { return requests_; }
  long long shouldContinueCalls() const { return continueCalls_; }
  /* Rows read from every parent and rows the step delivered, in this
  ** run. */
  uint64_t rowsRead() const { return rowsRead_; }
  uint64_t rowsDelivered() const { return rowsDelivered_; }
  /* Of those, the rows the step gave as CSV text (StepRawRows::deliver). */
  uint64_t rowsDeliveredAsText() const { return rowsAsText_; }
  /* The step's getStatus; false without a step. */
  bool stepStatus(int* percent, VqbString* text);

  /* ---- PlugStep ---- */
  StepContext* getContext() override;
  int reservedSlot1() override { return 0; }
  int reservedSlot2() override { return 0; }
  StepParamValues* getParamValues() override;
  PlugParamSet* getParamDeclarer() override;
  void reportError(const char* text) override;
  void logMessage(const char* text, int level) override;
  StepParents* getParents() override;
  int readRow(int parentId) override;
  StepOutputItems* getInputItems(int parentId, bool current) override;
  StepOutputItems* createOutputItems(int count) override;
  StepOutputItems* getOutputItems() override;
  void clearInputRequests() override;
  int requestInputField(const VqbString& name, int parentId) override;
  int getRunMode() override { return runMode_; }
  int getMaxChildIndex() override { return maxChild_; }
  bool shouldContinue() override;
  int reservedSlot17() override { return 0; }
  int getThreadCount() override { return threads_; }
  int reservedSlot19() override { return 0; }
  int reservedSlot20() override { return 0; }
  StepRawRows* getRawRows() override;

  /* The host objects behind PlugStep (stephost.cc). */
  struct Impl;

 private:
  struct Parent;
  Parent* parentById(int id);
  int addParent(Parent* p, int id, long long estimate);
  bool checkParameters();
  void hostError(const std::string& text);
  void addLog(int level, const char* text);
  /* The declared parameter of name, or null. */
  const Declared* declaredParameter(const char* name) const;
  VqbDatavar typedValue(const Declared* d, const VqbDatavar& value, bool useDefault) const;

  Impl* impl_;
  vqb_cfg* options_;
  std::vector<std::pair<std::string, VqbDatavar>> scalars_;
  std::vector<std::pair<std::string, std::vector<std::vector<VqbDatavar>>>> lists_;
  std::vector<Declared> declared_;
  std::vector<Parent*> parents_;
  std::vector<std::pair<int, std::string>> requests_;
  std::vector<StepOutputItem> outputStore_;
  StepOutputItems outputs_ = {-1, nullptr};
  std::vector<std::string> errors_, hostErrors_;
  std::vector<StepLogLine> log_;
  std::vector<std::vector<VqbDatavar>> rows_;
  std::function<void(const StepOutputItems&)> sink_;
  StepCsvWriter* csv_ = nullptr;
  bool offerRaw_ = true;
  const char* delivered_ = nullptr; /* the row (or rows) the step gave as text, when it did */
  size_t deliveredSize_ = 0;
  uint64_t deliveredRows_ = 0; /* 0: one row without its line end; else the rows of delivered_ */
  std::function<void()> hook_;
  uint64_t rowsRead_ = 0, rowsDelivered_ = 0, rowsAsText_ = 0;
  /* Adds rows to a count, calling the progress hook once for each
  ** multiple of kProgressRows it passes. */
  void countRows(uint64_t* count, uint64_t rows) {
    uint64_t before = *count / kProgressRows;
    *count += rows;
    if (hook_)
      for (uint64_t k = *count / kProgressRows; k > before; k--) hook_();
  }
  StepPluginStep* step_ = nullptr;
  int maxParents_ = 0, maxChildren_ = 0;
  int runMode_ = 0, threads_ = 1, maxChild_ = 0;
  long long cancelAfter_ = -1, continueCalls_ = 0;
  bool withholdValues_ = false;
};

/* A job description for one step: a JSON object with
**   "step"        the step type's code name (text);
**   "parameters"  an object: a scalar parameter's value is a text, number,
**                 boolean or null; a list parameter's is an array of rows,
**                 each an array of column values;
**   "options"     an object of "AREA/NAME": text; BASE/TEMP is the
**                 system's temporary folder (TMPDIR, else /tmp) unless
**                 set here;
**   "parents"     an array of objects: "csv" (a file name, relative to the
**                 description's folder), optional "id" (integer) and
**                 "estimate" (integer); the rows stream from the file as
**                 the step reads them (StepCsvSource);
**   "runMode", "threads", "maxChildIndex"  integers;
**   "flags"       the buildOutputs flags (integer, default 2).
** Only "step" is required. A relative folder or file in the options
** BASE/TEMP, BASE/SORTTEMP, CLUSTER/TEMP and BASE/PLUGIN_PATH and in the
** parameters BASE/SORTTEMP, CLUSTER/TEMP, SORTTEMP, STATEFILEPREFIX and
** STATEFILE is read from the description's folder too. Tested by
** stephost_test.cc. */
struct StepJobDescription {
  std::string step;
  int flags = 2;
};
/* Reads a description from text into *job and sets host up from it
** (parents opened as StepCsvSource, relative to baseDir); false with a
** text in *error. (stepjob.cc, in vqsrvplatform: it reads JSON.) */
bool stepLoadJobDescription(const char* text, size_t size, const char* baseDir, StepHost* host,
                            StepJobDescription* job, std::string* error);

#endif /* PLATFORM_STEPENGINE_H */
