/*
** The names of a job as slots: small numbers that stand for a name of the
** job's variables, inputs and status values without regard to case, so
** that an exec node looks a name up by comparing numbers and no lookup of a
** run folds case. The job enters the names of its document when it is
** loaded (WEJobImpl::internNames); a name that a plug-in or a host brings
** later gets its slot at its first use. Two texts that compare equal
** without regard to case (VqbString::compare with exact off) have one slot.
**
** Each text is looked up as it is written: a table of spellings, hashed on
** their bytes, answers the slot. Only a spelling not seen before is folded,
** once, to find the slot of a name that another spelling entered, or to
** give the name a new one. The reserved names of exec nodes have the first
** slots (WE_SLOT_*), the same in every job, so that an exec node keeps
** their variables in a fixed array.
**
** Threads. Look-ups read without a lock (the table of spellings is
** published whole and only grows: an old table stays readable until the
** names go); entering a spelling takes the names' mutex. Bounds: a job's
** names are those of its document and those its plug-ins and hosts use;
** they live as long as the job.
** Tested by wf_names_test.cc.
*/
#ifndef WORKFLOW_MODEL_WF_NAMES_H
#define WORKFLOW_MODEL_WF_NAMES_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "baseclass.h"

/* The slots of the reserved variables of exec nodes, in this order in
** every job's names. */
enum {
  WE_SLOT_START_TIME = 0,  /* "__START_TIME" */
  WE_SLOT_START_TIX = 1,   /* "__START_TIX" */
  WE_SLOT_END_TIME = 2,    /* "__END_TIME" */
  WE_SLOT_ELAPSED = 3,     /* "__ELAPSED" */
  WE_SLOT_PLUGIN_LOADED = 4, /* "__PLUGIN_LOADED" */
  WE_SLOT_ERRORMSG = 5,    /* "__ERRORMSG" */
  WE_SLOT_WARNING = 6,     /* "__WARNING" */
  WE_SLOT_SUMMARY = 7,     /* "__SUMMARY" */
  WE_SLOT_RESERVED = 8     /* the number of reserved slots */
};

class WENames {
 public:
  /* A slot that no name has. */
  static constexpr uint32_t kNone = 0xffffffffu;

  /* The reserved names take their slots. */
  WENames();
  ~WENames();
  WENames(const WENames&) = delete;
  WENames& operator=(const WENames&) = delete;

  /* The slot of the text (length bytes, no NUL needed), entered when it is
  ** new. A null text is the empty name. */
  uint32_t slot(const char* text, size_t length);
  uint32_t slot(const char* text) { return slot(text, text == nullptr ? 0 : strlen(text)); }
  uint32_t slot(const VqbString& text) { return slot(text.c_str(), text.length()); }
  /* The slot of a spelling entered before, or kNone; never enters one. */
  uint32_t find(const char* text, size_t length) const;
  /* The text of a reserved slot. */
  static const char* reservedName(uint32_t slot);
  /* How many names (not spellings) have a slot. */
  size_t count() const;

 private:
  /* One spelling: its bytes and slot, never changed once published. */
  struct Spelling {
    uint64_t hash;
    uint32_t slot;
    std::string text;
  };
  /* The open-addressed table of spellings, at most half full. */
  struct Table {
    explicit Table(size_t size) : mask(size - 1), cells(new std::atomic<const Spelling*>[size]) {
      for (size_t i = 0; i < size; i++) cells[i].store(nullptr, std::memory_order_relaxed);
    }
    size_t mask;
    std::unique_ptr<std::atomic<const Spelling*>[]> cells;
    size_t used = 0;
  };
  static uint64_t hashOf(const char* text, size_t length);
  static const Spelling* probe(const Table* table, uint64_t hash, const char* text, size_t length);
  /* Enters a spelling into the current table (the mutex held), growing it. */
  void place(const Spelling* spelling);

  std::atomic<Table*> table_;
  mutable std::mutex mutex_;                      /* for entering */
  std::vector<std::unique_ptr<Table>> tables_;     /* every table made, the current one last */
  std::vector<std::unique_ptr<Spelling>> spellings_;
  std::vector<std::string> first_;                 /* the first spelling of each slot */
  std::unordered_multimap<uint64_t, uint32_t> byFold_; /* folded hash -> slots */
};

#endif /* WORKFLOW_MODEL_WF_NAMES_H */
