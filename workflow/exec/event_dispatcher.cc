/*
** The event dispatcher of an execution: numbering, buffers, the overflow
** store and the look-ups of event sinks and the job document writer (see
** event_dispatcher.h for the bounds and the locks).
*/
#include "event_dispatcher.h"

#include <string>

#include "cfgfile.h"
#include "impl_we_job.h"
#include "logcore.h"
#include "sqlitewrap.h"
#include "sysfileio.h"
#include "we_event.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_state.h"
#include "wfcall.h"

namespace {

// BEL separates the names and values of a DATA text, and ESC marks an escaped character inside one
// of them.
const char k_bel = '\x07';
const char k_esc = '\x1b';

/* A name or value with BEL and ESC escaped. */
void append_escaped(std::string* out, const VqbString& text) {
  // ESC has to be escaped as well. A value holding ESC and the letter a becomes ESC ESC a and is
  // read back as it was; left alone it would come back as a BEL.
  for (const char* p = text.c_str(); *p != '\0'; p++) {
    if (*p == k_bel) out->append({k_esc, 'a'});
    else if (*p == k_esc) out->append({k_esc, k_esc});
    else out->push_back(*p);
  }
}

/* One piece of a DATA text, unescaped. */
VqbString unescape(const char* from, const char* to) {
  std::string out;
  for (const char* p = from; p < to; p++) {
    // An ESC that is last in the piece or is followed by another character starts no escape and is
    // kept as it stands.
    if (*p == k_esc && p + 1 < to && (p[1] == 'a' || p[1] == k_esc)) {
      out.push_back(p[1] == 'a' ? k_bel : k_esc);
      p++;
    } else {
      out.push_back(*p);
    }
  }
  return VqbString(out);
}

/* A whole-number option by the dispatcher's rule: missing, not a whole
** number or below 1 gives the default, without a warning. */
int32_t size_option(const char* key, int32_t fallback) {
  std::string text;
  int32_t value = 0;
  return wfReadOption(key, &text) && wfParseInt32(text.c_str(), &value) && value >= 1 ? value : fallback;
}

}  // namespace

// Names and values alternate with one BEL between neighbours: a=1 and b=2 become a, 1, b, 2 with
// three BELs. No pairs give an empty text, which decodeEventData turns back into no pairs.
VqbString encodeEventData(const WEEventValues& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); i++) {
    if (i > 0) out.push_back(k_bel);
    append_escaped(&out, values[i].first);
    out.push_back(k_bel);
    append_escaped(&out, values[i].second);
  }
  return VqbString(out);
}

WEEventValues decodeEventData(const char* text) {
  WEEventValues values;
  if (text == nullptr || text[0] == '\0') return values;
  const char* end = text + strlen(text);
  const char* bel = strchr(text, k_bel);
  // A text without a separator is a single value with an empty name. encodeEventData does not
  // write this form, since a pair has at least one BEL.
  if (bel == nullptr) {
    values.emplace_back(VqbString(""), unescape(text, end));
    return values;
  }
  // The bound includes the end, because a name or value may be empty there. A name without a value
  // after it is kept with an empty value.
  for (const char* at = text; at <= end;) {
    const char* nameEnd = strchr(at, k_bel);
    if (nameEnd == nullptr) {
      values.emplace_back(unescape(at, end), VqbString(""));
      break;
    }
    const char* valueStart = nameEnd + 1;
    const char* valueEnd = strchr(valueStart, k_bel);
    if (valueEnd == nullptr) valueEnd = end;
    values.emplace_back(unescape(at, nameEnd), unescape(valueStart, valueEnd));
    // Stops after a value that reaches the end of the text; going on would add an empty pair that
    // was never written.
    if (valueEnd == end) break;
    at = valueEnd + 1;
  }
  return values;
}

/* ---- buffers ----------------------------------------------------------------------------- */

EventDispatcher::EventBuffer::~EventBuffer() { empty(); }

// The buffer owns its events, so pointers given out by findEvent are dead after this. The ids go
// back to -1, which marks a buffer without events.
void EventDispatcher::EventBuffer::empty() {
  for (WEEventImpl* event : events) delete event;
  events.clear();
  firstId = lastId = -1;
  count = 0;
}

/* ---- life ------------------------------------------------------------------------------- */

bool EventDispatcher::init(WEExecImpl* owner) {
  exec = owner;
  logger = vq_log_get_logger("VQ.WorkFlow.EventDispatch");
  // The lock is made once and survives a second init, whereas the current buffer is replaced by an
  // empty one.
  if (lock == nullptr && (lock = vqLockCreate(0, 0)) == nullptr) {
    WECallCtx failed;
    wf_message(&failed, __FILE__, __LINE__, 1585, "mutex");
    error = failed.message;
    return false;
  }
  bufferSize = size_option("FLOWRUN/EVENT_BUFFER_SIZE", 10000);
  bufferCount = size_option("FLOWRUN/EVENT_BUFFER_COUNT", 10);
  delete current;
  current = new EventBuffer();
  return true;
}

EventDispatcher::~EventDispatcher() {
  delete current;
  for (EventBuffer* buffer : full) delete buffer;
  full.clear();
  // The index only points at buffers that the list owns, so it is cleared and nothing is deleted
  // through it.
  byFirstId.clear();
  if (lock != nullptr) vqLockDestroy(lock);
  dropStore();
}

VqbString EventDispatcher::logPrefix() const {
  return exec != nullptr && exec->getJob() != nullptr ? exec->getJob()->getLogName() : VqbString("");
}

void EventDispatcher::dropStore() {
  // The statements go before the database they were prepared on. Each pointer is tested because
  // openStore also comes here when only part of the store was made.
  if (insertStatement != nullptr) insertStatement->release();
  if (selectStatement != nullptr) selectStatement->release();
  insertStatement = selectStatement = nullptr;
  if (store != nullptr) store->close(true);
  store = nullptr;
  storePath[0] = '\0';
}

void EventDispatcher::clear() {
  if (current != nullptr) current->empty();
  for (EventBuffer* buffer : full) delete buffer;
  full.clear();
  byFirstId.clear();
  dropStore();
  // Numbering goes on after a clear. With lastId 41 the next event gets 42, and findEvent lifts a
  // cursor still standing at 10 to 42 instead of searching for dropped events.
  keptFromId = lastId + 1;
}

/* ---- posting ---------------------------------------------------------------------------- */

int64_t EventDispatcher::postEvent(WEEventImpl* event) {
  // Takes over the event and keeps ids consecutive. After id 5 an event may bring 6 or -1 and gets
  // 6; one that brings 9 or 3 is renumbered to 6 with a log line. Only the first event of all may
  // start at a higher number.
  lockEvents();
  int64_t id = event->eventId;
  int64_t last = lastId;
  bool none = eventCount == 0;
  if (id == -1) {
    id = last + 1;
  } else if (id > last && (id == last + 1 || none)) {
    /* kept */
  } else if (id > last + 1) {
    vq_log_write(logger, 2, __FILE__, __LINE__,
                 "%sOrdered sequence required, Event Id(%d) > next valid id, Id renumberd(%d)", logPrefix().c_str(),
                 (int)id, (int)(last + 1));
    id = last + 1;
  } else {
    vq_log_write(logger, 2, __FILE__, __LINE__, "%sEvent Id(%d) smaller then next valid id(%d), Id renumberd(%d)",
                 logPrefix().c_str(), (int)id, (int)(last + 1), (int)(last + 1));
    id = last + 1;
  }
  event->eventId = id;
  lastId = id;
  if (none) firstId = id;
  eventCount++;
  // The full buffer is put away when the next event arrives, not when it fills up: with a size of
  // 10 the eleventh event moves it. So the newest events are found in current.
  if (current->count >= bufferSize) {
    // When the spill fails, evict leaves the buffer where it is and the list grows past
    // bufferCount; events are then held in memory rather than lost.
    if ((long)full.size() >= bufferCount) evict(chooseVictim());
    full.push_back(current);
    byFirstId[current->firstId] = current;
    current = new EventBuffer();
  }
  current->events.push_back(event);
  current->count++;
  if (current->firstId < 0) current->firstId = id;
  current->lastId = id;
  int64_t result = lastId;
  unlockEvents();
  return result;
}

// Picks the oldest buffer that no event sink needs next, so that a sink that is behind does not
// have its block written out and loaded again at once.
long EventDispatcher::chooseVictim() {
  if (full.size() == 1) return 0;
  if (exec != nullptr)
    for (WEExecNodeImpl* sink : exec->eventSinks) {
      int64_t seen = 0;
      VqbString text = sink->getPluginVariable("_LAST_SEEN", nullptr, nullptr);
      if (!VqbDatavar(text.c_str()).asInt64(&seen)) continue;
      // The block with the sink's next event: with a buffer size of 10 and 24 seen last, event 25
      // lies in the block that starts at 20. The look-up works only for a buffer indexed under
      // that start.
      int64_t start = ((seen + 1) / bufferSize) * bufferSize;
      auto found = byFirstId.find(start);
      if (found != byFirstId.end()) found->second->pinned = 1;
    }
  long victim = 0; /* every buffer needed: the oldest goes, a sink reloads it */
  for (size_t i = 0; i < full.size(); i++)
    if (!full[i]->pinned) {
      victim = (long)i;
      break;
    }
  // Pins hold for one choice only; the next one is made from where the sinks stand by then.
  for (EventBuffer* buffer : full) buffer->pinned = 0;
  return victim;
}

bool EventDispatcher::evict(long at) {
  EventBuffer* victim = full[(size_t)at];
  // Deleting comes after the spill has succeeded, because until then the buffer holds the only
  // copy of its events.
  if (!spillBuffer(victim)) {
    vq_log_write(logger, 5, __FILE__, __LINE__, "%sEvent overflow store failed, keeping %d events in memory: %s",
                 logPrefix().c_str(), (int)victim->events.size(), error.c_str());
    return false;
  }
  auto indexed = byFirstId.find(victim->firstId);
  // The entry is removed only if it points to this buffer; another one may have been indexed under
  // the same first id since.
  if (indexed != byFirstId.end() && indexed->second == victim) byFirstId.erase(indexed);
  full.erase(full.begin() + at);
  delete victim;
  return true;
}

/* ---- the overflow store ----------------------------------------------------------------- */

bool EventDispatcher::openStore() {
  // The store is made when the first buffer has to leave memory, so an execution with few events
  // makes no file.
  if (store != nullptr) return true;
  std::string directory;
  if (!wfReadOption("BASE/TEMP", &directory)) directory = "";
  np_fio_file* file = nullptr;
  int rc = np_fio_open_temp(directory.c_str(), "wfevents-", &file, storePath, sizeof storePath);
  if (rc != NP_FIO_OK) {
    error.format("The event overflow store cannot be made in '%s' (file library code %d)", directory.c_str(), rc);
    storePath[0] = '\0';
    return false;
  }
  // Only the name is needed from here on. The file was created first so that the name is taken,
  // and is closed before SQLite opens it.
  np_fio_close(file);
  VqbString failure;
  /* the file exists, empty and private: SQLite takes it as a new database */
  store = openSqliteDatabase(storePath, &failure);
  if (store == nullptr) {
    error = failure;
    np_fio_delete(storePath);
    storePath[0] = '\0';
    return false;
  }
  /* a scratch file, deleted with the dispatcher: no sync, and the journal
  ** of a spill (which a failed insert rolls back) kept in memory */
  if (!store->execute("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF") || !wfsCreateEventTable(store) ||
      (insertStatement = store->prepare(WFS_EVENT_INSERT)) == nullptr ||
      (selectStatement = store->prepare(WFS_EVENT_RANGE_SELECT)) == nullptr) {
    // The text must be fetched before dropStore, which closes the store and forgets it.
    error = store->lastError();
    dropStore();
    return false;
  }
  return true;
}

bool EventDispatcher::spillBuffer(EventBuffer* buffer) {
  if (!openStore()) return false;
  // A block loaded from the store still has its rows there, so writing it again would store its
  // events twice.
  if (buffer->fromStore || buffer->events.empty()) return true;
  // One transaction per buffer: either all its events are stored or none, and a later attempt
  // after a failure does not meet rows of the first.
  if (!store->execute("BEGIN")) return error = store->lastError(), false;
  for (WEEventImpl* event : buffer->events) {
    WEEventValues values;
    for (size_t i = 0; i < event->values.count(); i++)
      values.emplace_back(event->values.keyAt(i), event->values.valueAt(i));
    VqbString data = encodeEventData(values);
    SqlwStatement* s = insertStatement;
    if (!s->bindInt32(0, 0) || !s->bindText(1, event->jobLogName.c_str()) || !s->bindText(2, event->source.c_str()) ||
        !s->bindInt32(3, event->sourceInstance) || !s->bindText(4, event->name.c_str()) ||
        !s->bindText(5, data.c_str()) || !s->bindInt64(6, event->eventId) ||
        !s->bindText(7, event->sourceType.c_str()) || !s->execute()) {
      error = s->lastError();
      store->execute("ROLLBACK");
      return false;
    }
  }
  if (!store->execute("COMMIT")) {
    error = store->lastError();
    store->execute("ROLLBACK");
    return false;
  }
  return true;
}

EventDispatcher::EventBuffer* EventDispatcher::loadRange(int64_t from, int64_t to) {
  // Without a statement nothing was spilled since the last clear, or the store could not be
  // opened, so there is nothing to load from.
  if (selectStatement == nullptr) {
    error = "The event overflow store is not open";
    return nullptr;
  }
  SqlwCursor* rows = nullptr;
  if (!selectStatement->bindInt64(0, from) || !selectStatement->bindInt64(1, to) ||
      (rows = selectStatement->query()) == nullptr) {
    error = selectStatement->lastError();
    return nullptr;
  }
  auto* buffer = new EventBuffer();
  buffer->fromStore = true;
  // The block claims the whole range even when its first ids have no rows. Otherwise getBuffer
  // would not recognise it for such an id and would load it again.
  buffer->firstId = from;
  buffer->lastId = to;
  int step;
  while ((step = rows->next()) == SQLW_ROW) {
    auto* event = new WEEventImpl();
    event->execution = exec;
    // Columns are numbered one higher than the parameters of the insert: the job's log name is
    // bound at 1 and read at 2, the event id is bound at 6 and read at 7.
    event->jobLogName = rows->text(2) ? rows->text(2) : "";
    event->source = rows->text(3) ? rows->text(3) : "";
    event->sourceInstance = rows->int32(4);
    event->name = rows->text(5) ? rows->text(5) : "";
    for (auto& [key, value] : decodeEventData(rows->text(6))) event->values.insert(key, value);
    event->eventId = rows->int64(7);
    event->sourceType = rows->text(8) ? rows->text(8) : "";
    buffer->events.push_back(event);
    buffer->count++;
    // A range that is only partly filled ends at its last row; one without rows keeps the end that
    // was asked for.
    buffer->lastId = event->eventId;
  }
  if (step != SQLW_END) {
    // The text is taken from the cursor before it is released. Deleting the buffer also deletes
    // the events read so far.
    error = rows->lastError();
    delete buffer;
    rows->release();
    return nullptr;
  }
  rows->release();
  return buffer;
}

/* ---- look-ups --------------------------------------------------------------------------- */

long EventDispatcher::getBuffer(int64_t id) {
  size_t insertAt = full.size();
  for (size_t i = 0; i < full.size(); i++) {
    if (full[i]->firstId > id) {
      insertAt = i;
      break;
    }
    if (full[i]->lastId >= id) return (long)i;
  }
  if ((long)full.size() >= bufferCount && !full.empty()) {
    long victim = chooseVictim();
    // Removing a buffer in front of the insert position moves it down: with position 3 and victim
    // 1 the block goes in at 2. After a failed eviction nothing has moved.
    if (evict(victim) && (size_t)victim < insertAt) insertAt--;
  }
  // Blocks are aligned to the buffer size: id 25 with size 10 loads 20 to 29. chooseVictim
  // computes the same start to find the block in the index.
  int64_t start = (id / bufferSize) * bufferSize;
  EventBuffer* loaded = loadRange(start, start + bufferSize - 1);
  if (loaded == nullptr) return -1;
  full.insert(full.begin() + (long)insertAt, loaded);
  byFirstId[start] = loaded;
  return (long)insertAt;
}

// Searches one buffer per call. Null with an advanced cursor means no match in this buffer and the
// caller may go on; null with the cursor beyond lastId means there is nothing newer yet. The event
// stays owned by its buffer, so the caller keeps the events locked while using it.
WEEventImpl* EventDispatcher::findEvent(int64_t* cursor, const char* name, const char* source, const char* type) {
  if (*cursor < 0) vqbAssertFailure("index is out of range", __FILE__, __LINE__);
  if (*cursor >= 0 && *cursor < keptFromId) *cursor = keptFromId; /* dropped by a clear */
  if (lastId < 0 || *cursor < 0 || *cursor > lastId) return nullptr;
  EventBuffer* buffer = nullptr;
  if (current->firstId >= 0 && *cursor >= current->firstId && *cursor <= current->lastId) {
    buffer = current;
  } else {
    long at = getBuffer(*cursor);
    if (at < 0) return nullptr;
    buffer = full[(size_t)at];
  }
  /* ids of a buffer are consecutive; a loaded block may begin later than
  ** its aligned start when the first ids were never posted */
  size_t index = 0;
  while (index < buffer->events.size() && buffer->events[index]->eventId < *cursor) index++;
  for (; index < buffer->events.size(); index++) {
    WEEventImpl* event = buffer->events[index];
    bool match = (name == nullptr || event->name == VqbString(name)) &&
                 (source == nullptr || event->source == VqbString(source)) &&
                 (type == nullptr || event->sourceType == VqbString(type));
    *cursor = event->eventId + 1;
    // The cursor already stands behind the match, so the next call does not find the same event
    // again.
    if (match) return event;
  }
  // Needed for a loaded block without events, where the loop did not move the cursor: it goes to
  // the end of the range, or the caller would ask for the same block forever.
  if (buffer->lastId >= *cursor) *cursor = buffer->lastId + 1;
  return nullptr;
}
