/*
** Stand-in for the outside library of temporary data files and sorters
** (datafile), which the sorting steps buffer and sort their rows through.
**
** A manager holds the settings of the data files it makes: the temporary
** directory, the fields (a type code of the step host and a maximum size
** each), the chunk size of the in-memory buffer, the memory budget of a
** sort, the sort threads and the options stable, no-duplicates and group
** marks. Its create makes a sorter: records are appended through the
** sorter's field slots, kept in chunks in memory and, once the budget is
** spent, sorted into run files in the temporary directory; sort orders what
** is left in memory, and readers then merge the runs and the memory part.
** Every reader starts from the first record, so several readers (one per
** child of a step) read one result. Run files are made 0600 under unique
** names and removed on release, on failure and on cancel.
**
** Keys: several, each over one field, ascending or descending, compared in
** the order of VqbDatavar::compare (nulls first, booleans, integers, reals
** and dates by their numbers, texts by their bytes) or, for texts, under an
** ICU collator built from a VqDatafileCollation.
**
** Result codes of append, sort, read and next: VQ_DATAFILE_* below; the
** text of a failure is the object's errorText until its next call. The
** callbacks are called only from inside the calls of the thread that makes
** them (appending, sorting, reading), never from the library's own
** threads.
**
** This layer is a library of its own (vqdatafile), the one part of the
** platform that links ICU's collation. Tested by datafile_test.cc and
** fuzz/fuzz_datafile_runs.cc.
*/
#ifndef PLATFORM_DATAFILE_H
#define PLATFORM_DATAFILE_H

#include <stddef.h>
#include <stdint.h>

#include "baseclass.h"

/* Result codes. Never re-use a number. */
enum {
  VQ_DATAFILE_OK = 0,        /* done; a record is current */
  VQ_DATAFILE_FAILED = 1,    /* a call out of order or a refused value */
  VQ_DATAFILE_CANCELLED = 2, /* the progress callback answered false */
  VQ_DATAFILE_IO = 3,        /* a run file could not be made, written or read */
  VQ_DATAFILE_END = 4,       /* no more records */
  VQ_DATAFILE_NOMEM = 5,     /* out of memory */
  VQ_DATAFILE_CORRUPT = 6,   /* a run file does not hold what was written */
};

/* The manager's chunk size unless setChunkSize says otherwise: 1 MiB. */
#define VQ_DATAFILE_DEFAULT_CHUNK ((size_t)1 << 20)
/* The memory budget of a sort unless setSortBytes says otherwise. */
#define VQ_DATAFILE_DEFAULT_SORT_BYTES ((uint64_t)256 << 20)

/* The sort's progress: fraction from 0 to 1; false stops the sort. */
class VqDatafileSortProgress {
 public:
  virtual bool progress(double fraction) = 0;

 protected:
  ~VqDatafileSortProgress() = default;
};

/* The library's log lines. */
class VqDatafileSortInfo {
 public:
  virtual void message(const char* text) = 0;

 protected:
  ~VqDatafileSortInfo() = default;
};

/* A text collation: the locale (null or empty: the root collation) and the
** option bits vqDatafileParseCollateParms folds in. */
struct VqDatafileCollation {
  const char* locale;
  uint32_t flags;
};

/* Folds the collation options that are set (true, or a non-empty text)
** into *flags; an option left empty or false leaves its bits as they are.
** alternateHandling: variable characters (blanks, punctuation) are ignored
** at the first three strengths. caseFirst: "UPPER", "LOWER" or "OFF".
** collation: a collation type of the locale ("STANDARD", "PHONEBOOK",
** "PINYIN", "STROKE", "TRADITIONAL", "DICTIONARY", "SEARCH", ...).
** numeric: digits compare as numbers. strength: "PRIMARY", "SECONDARY",
** "TERTIARY", "QUATERNARY" or "IDENTICAL". Texts compare without regard to
** case. false with a text in *error for a value it does not know; *flags
** is then untouched. */
bool vqDatafileParseCollateParms(bool alternateHandling, const char* caseFirst, const char* collation,
                                 bool numeric, const char* strength, uint32_t* flags, VqbString* error);

/* A sorter (made by VqDatafileManager::create) or a reader of its result
** (openReader, openThreadedReader). */
class VqDatafile {
 public:
  /* Sorter: appends a record of the values (fieldCount of them; null: the
  ** field slots). A value is kept with its own type code; a null keeps its
  ** type. 0, or a code with errorText. */
  virtual int append(const VqbDatavar* values) = 0;
  /* Sorter: the records appended. */
  virtual uint64_t count() = 0;
  /* Sorter: the number of keys, most significant first; before the first
  ** append. */
  virtual void setSortKeyCount(int count) = 0;
  /* Sorter: key index key over field field; collation null compares texts
  ** by their bytes. false (and every later append, sort and read fails with
  ** the text) for an index out of range or a collation ICU refuses. */
  virtual bool setSortKey(int key, int field, bool ascending, const VqDatafileCollation* collation) = 0;
  /* Sorter: orders the records by the keys; after it only readers read.
  ** 0, or a code with errorText. */
  virtual int sort() = 0;
  virtual void setProgressCallback(VqDatafileSortProgress* progress) = 0;
  virtual void setInfoCallback(VqDatafileSortInfo* info) = 0;
  /* Reader: makes record number record (from 0) of the result current:
  ** 0, VQ_DATAFILE_END when there are not that many, or a failure. A
  ** result held in memory alone, or one without keys (read in input
  ** order) whose records went to run files, is reached at once; one with
  ** run files and keys, or with no-duplicates or group marks, is merged
  ** again from its first record. */
  virtual int read(uint64_t record) = 0;
  /* Reader: the next record; *groupStart (when given) is true when its
  ** keys differ from the record before it (with group marks on; false
  ** otherwise). */
  virtual int next(bool* groupStart) = 0;
  /* The slot of field index: a sorter's to assign before append, a
  ** reader's holding the current record. Null out of range. */
  virtual VqbDatavar* fieldValue(int index) = 0;
  virtual const char* errorText() = 0;
  /* Frees the object; a sorter's run files go with it. A sorter outlives
  ** its readers. */
  virtual void release() = 0;

 protected:
  ~VqDatafile() = default;
};

class VqDatafileManager {
 public:
  /* Field index of the records: a type code (1 boolean ... 5 date) and its
  ** maximum bytes (not enforced). false with errorText for an index
  ** outside setFieldCount's or an unknown type. */
  virtual bool defineField(int index, int type, int maxBytes) = 0;
  /* The number of fields; false for a negative count or too many. */
  virtual bool setFieldCount(int count) = 0;
  /* The bytes of one buffer chunk; 0 keeps the default. */
  virtual void setChunkSize(size_t bytes) = 0;
  /* The memory a sorter may hold before it writes a run file; 0 keeps the
  ** default. */
  virtual void setSortBytes(uint64_t bytes) = 0;
  /* Threads that sort runs (1: the calling thread alone). */
  virtual void setThreads(int threads) = 0;
  /* Equal keys keep their input order. */
  virtual void setStable(bool stable) = 0;
  /* Of records with equal keys only the first (in input order) is read. */
  virtual void setNoDups(bool noDups) = 0;
  /* Readers say where each group of equal keys begins. */
  virtual void setMarkGroups(bool mark) = 0;
  /* Kept for callers that set it; this library generates no code. */
  virtual void setNoCodeGen(bool noCodeGen) = 0;
  /* A sorter with the fields and settings made so far; flags choose the
  ** record layout and engine of the sort (accepted and kept: this library
  ** has one of each). Null with errorText. */
  virtual VqDatafile* create(uint32_t flags) = 0;
  /* A reader of sorter's result, from its first record; null with
  ** errorText (a sorter of another manager, a reader given as the sorter,
  ** a failed sorter, or records spilled but not sorted). */
  virtual VqDatafile* openReader(VqDatafile* sorter) = 0;
  /* The same, with the merge of the run files done ahead on a thread of
  ** its own. */
  virtual VqDatafile* openThreadedReader(VqDatafile* sorter) = 0;
  virtual const char* errorText() = 0;
  /* Frees the manager; its sorters and readers are released first. */
  virtual void release() = 0;

 protected:
  ~VqDatafileManager() = default;
};

/* A manager whose run files go into tempDir (the empty text: the working
** directory), or null with a text in *error (tempDir null or not a
** directory). */
VqDatafileManager* vqDatafileManagerCreate(const char* tempDir, VqbString* error);

#endif /* PLATFORM_DATAFILE_H */
