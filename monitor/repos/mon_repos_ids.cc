/*
** The id counters of UCURID: every new object of the repository takes its
** id from the counter named after its table, so that ids stay unique across
** the processes that share a repository file or a data source.
**
** Counters. An id is taken by an UPDATE guarded by NI_VAL < N, without a
** transaction or a lock: of several processes that read the same last id
** only one changes the row, and the others read again. Under heavy
** contention a read or an UPDATE can fail with a busy database; it is
** tried again a few times (a lost try) before the draw fails.
**
** Tested by mon_repos_bulk_test.cc.
*/
#include "mon_repos.h"

bool MonitorRepository::nextUniqueId(const char* counter, VqbDatavar* id) {
  lastError_ = "";
  /* The three texts depend on the table's name alone: made once. */
  if (counterSql_[0].isNull()) {
    VqbString table = qualifyName("UCURID", true);
    counterSql_[0].format("SELECT NI_VAL FROM %s WHERE NI_KEY=? ORDER BY NI_VAL DESC", table.c_str());
    counterSql_[1].format("UPDATE %s SET NI_VAL = ? WHERE NI_KEY=? AND NI_VAL < ?", table.c_str());
    counterSql_[2].format("INSERT INTO %s (NI_KEY, NI_VAL) VALUES (?,?)", table.c_str());
  }
  const VqbString &select = counterSql_[0], &update = counterSql_[1], &insert = counterSql_[2];
  VqbDatavar name = VqbDatavar::owning(counter);
  bool inserted = false;
  /* Writers of other processes can keep the file locked past the back
  ** end's wait; a read or an UPDATE that failed is tried again this often
  ** before the draw fails with its text. */
  int failuresLeft = 3;
  for (;;) {
    for (int attempt = 0; attempt < 1000; attempt++) {
      DmonCursor* cursor = openQuery(false, select, 1, &name);
      if (cursor == nullptr) {
        if (failuresLeft-- > 0) continue;
        return false;
      }
      int rc = cursor->next();
      if (rc == 2) {
        if (lastError_.isEmpty()) lastError_.format("The counter %s cannot be read.", counter != nullptr ? counter : "");
        cursor->release();
        if (failuresLeft-- > 0) continue;
        return false;
      }
      if (rc == 0) {
        cursor->release();
        break;
      }
      VqbDatavar last = cursor->getValue(0);
      cursor->release();
      if (last.isNull()) {
        setMessage(1143);
        return false;
      }
      VqbDatavar next;
      next.setInt(last.toInt64() + 1);
      int changed = 0;
      if (!execute(false, update, &changed, 3, &next, &name, &next)) {
        if (failuresLeft-- > 0) continue;
        return false;
      }
      if (changed >= 1) {
        if (id != nullptr) *id = next;
        return true;
      }
      if (attempt == 999) {
        setMessage(1143);
        return false;
      }
    }
    /* No row for the counter yet. */
    if (inserted) {
      setMessage(1143);
      return false;
    }
    VqbDatavar zero;
    zero.setInt(0);
    if (!execute(false, insert, nullptr, 2, &name, &zero)) return false;
    inserted = true;
  }
}

bool MonitorRepository::drawId(const char* counter, int* id) {
  VqbDatavar value;
  if (!nextUniqueId(counter, &value)) return false;
  if (value.isNull()) {
    setMessage(1143);
    return false;
  }
  *id = value.toInt();
  return true;
}
