/*
** The events of one run in gap-free id order. Every posted event gets the
** next id, whatever id it came with (a restore hands in saved ids, which
** are kept when they continue the sequence). Events live in buffers of
** FLOWRUN/EVENT_BUFFER_SIZE events: the current one being filled and at
** most FLOWRUN/EVENT_BUFFER_COUNT full ones in memory; an older full buffer
** is spilled to an overflow store, a SQLite file of mode 0600 in BASE/TEMP
** made on the first spill and deleted at clear and destruction, and is
** loaded back as an aligned block of ids when an event sink needs it.
**
** Bounds. Memory holds (count + 1) x size events, plus the buffers whose
** spill failed: those stay in memory (with an error line) and are offered
** again at the next spill, so that no event is lost to a failing store.
**
** Locks. postEvent takes the dispatcher lock itself (nodes raise events on
** engine-pool threads); getBuffer and findEvent expect the caller to hold
** it, and the events they answer stay the dispatcher's. The execution's
** list of event sinks, which chooseVictim reads, is changed only under this
** lock too. Tested by event_dispatcher_test.cc; fuzzed by
** `fuzz/fuzz_wf_eventdata.cc`.
*/
#ifndef WORKFLOW_EXEC_EVENT_DISPATCHER_H
#define WORKFLOW_EXEC_EVENT_DISPATCHER_H

#include <stdint.h>

#include <map>
#include <utility>
#include <vector>

#include "basecore.h"
#include "baseclass.h"

class SqlwDatabase;
class SqlwStatement;
class WEEventImpl;
class WEExecImpl;
struct vq_logger;

/* The values of an event, in order. */
typedef std::vector<std::pair<VqbString, VqbString>> WEEventValues;

/* The DATA text of the values: name, BEL, value, BEL, name, ... with no
** separator at the end; no pairs give the empty text. Inside a name or a
** value BEL is written ESC 'a' and ESC is written ESC ESC, so a text
** without either is stored exactly as given. */
VqbString encodeEventData(const WEEventValues& values);
/* The values of a DATA text: split at BEL into names and values; a
** trailing name gets an empty value; a text without BEL is one pair with
** an empty name; the empty text is no pair. ESC 'a' and ESC ESC turn back
** into BEL and ESC; any other ESC stays as it is. */
WEEventValues decodeEventData(const char* text);

class EventDispatcher {
 public:
  /* One buffer of events: ids firstId..lastId, count appended, owned. */
  struct EventBuffer {
    EventBuffer() = default;
    ~EventBuffer();
    EventBuffer(const EventBuffer&) = delete;
    EventBuffer& operator=(const EventBuffer&) = delete;
    /* Destroys the events and makes the buffer empty again. */
    void empty();

    uint32_t pinned = 0;
    bool fromStore = false;
    int64_t firstId = -1;
    int64_t lastId = -1;
    int64_t count = 0;
    std::vector<WEEventImpl*> events;
  };

  EventDispatcher() = default;
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  /* Stores exec, creates the lock (message 1585 "mutex" into error), reads
  ** the two sizes (not a whole number, or below 1: the defaults 10000 and
  ** 10, without a warning) and makes a new empty current buffer. */
  bool init(WEExecImpl* exec);
  /* Takes ownership of event, gives it the next id (with a debug line when
  ** its own id had to be renumbered) and answers that id. Never fails. */
  int64_t postEvent(WEEventImpl* event);
  /* The position in full of the buffer holding id, loaded from the store
  ** when needed; -1 when it cannot be had. The caller holds the lock. */
  long getBuffer(int64_t id);
  /* From *cursor on, within one buffer, the first event whose name, source
  ** node id and source node type equal the criteria given (null matches
  ** anything); the cursor ends past the match, or past every event scanned
  ** when none matched. A cursor before the events a clear dropped starts at
  ** the first event kept. null for no match, a cursor below 0 (an assertion)
  ** or beyond the last id. The caller holds the lock. */
  WEEventImpl* findEvent(int64_t* cursor, const char* name, const char* source, const char* type);
  /* Drops every event and the store; the ids go on after the last one. */
  void clear();
  /* The dispatcher lock, for callers of getBuffer and findEvent. */
  void lockEvents() { vqLockGet(lock, VQ_LOCK_EXCLUSIVE, 1); }
  void unlockEvents() { vqLockRelease(lock); }

  /* ---- internal, visible for the tests ---- */
  bool openStore();
  bool spillBuffer(EventBuffer* buffer);
  EventBuffer* loadRange(int64_t from, int64_t to);
  /* The position in full of the buffer to spill. */
  long chooseVictim();

  WEExecImpl* exec = nullptr;
  int32_t bufferSize = 10000;
  int32_t bufferCount = 10;
  int64_t eventCount = 0;
  int64_t firstId = -1;
  int64_t lastId = -1;
  /* The first id posted after the last clear: the events before it are
  ** gone, and a look-up from an earlier cursor starts there. */
  int64_t keptFromId = 0;
  vq_logger* logger = nullptr;
  VqbString error;
  char storePath[261] = {0};
  SqlwDatabase* store = nullptr;
  SqlwStatement* insertStatement = nullptr;
  SqlwStatement* selectStatement = nullptr;
  vqLock* lock = nullptr;
  EventBuffer* current = nullptr;
  std::vector<EventBuffer*> full;
  std::map<int64_t, EventBuffer*> byFirstId;

 private:
  /* Spills the victim at position at and destroys it; a failed spill
  ** keeps it in memory with an error line. Answers whether it went. */
  bool evict(long at);
  /* Releases both statements and closes the store, deleting its file. */
  void dropStore();
  VqbString logPrefix() const;
};

#endif /* WORKFLOW_EXEC_EVENT_DISPATCHER_H */
