// Fuzzes the repository reads: ids, names of any bytes, dates and flags from
// the input go into every query of a small repository file made once. Each
// call gives a cursor, read to its end, or none with a text in the last
// error; no call changes a row (the database's change counter stays put).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <sqlite3.h>

#include "mon_repos.h"

namespace {

// Each reader takes its bytes off the front and never goes past the end. A drained input yields 0,
// 0.0 or an empty text, so an input of any length drives the whole run.
struct Input {
  const uint8_t* data;
  size_t size;
  int i32() {
    int32_t v = 0;
    // With fewer than 4 bytes left the rest of v stays zero: on a little-endian machine the last
    // bytes 05 01 give 261.
    size_t n = size < 4 ? size : 4;
    memcpy(&v, data, n);
    data += n, size -= n;
    return v;
  }
  double real() {
    double v = 0;
    size_t n = size < 8 ? size : 8;
    memcpy(&v, data, n);
    data += n, size -= n;
    return v;
  }
  std::string text() {
    size_t n = size > 0 ? data[0] : 0;
    if (size > 0) data++, size--;
    // The length byte is a wish, cut to what is left: 05 'a' 'b' at the end of the input gives
    // "ab".
    if (n > size) n = size;
    std::string t(reinterpret_cast<const char*>(data), n);
    data += n, size -= n;
    return t;
  }
};

MonitorRepository* repository() {
  static MonitorRepository* repo = [] {
    // A writable array, since mkdtemp puts the final name over the X's in place.
    char pattern[] = "/tmp/vqfuzzmon-XXXXXX";
    std::string dir = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    VqbString error;
    MonitorRepository* r =
        MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString((dir + "/f.vqrepo").c_str()), VqbString(""), error);
    if (r == nullptr) abort();
    return r;
  }();
  return repo;
}

// SQLite counts total_changes() per connection, so it has to be asked through the same repository
// that runs the queries; the count comes back in the out parameter.
long long changes() {
  int cursor = 0;
  repository()->queryInt(false, VqbString("SELECT total_changes()"), &cursor, 0);
  return cursor;
}

// Takes over the cursor and releases it. The error text belongs to the repository, so a null
// cursor has to be checked before another query is made.
void check(MonitorRepository* r, DmonCursor* c) {
  if (c == nullptr) {
    if (r->getLastError().isEmpty()) abort();
    return;
  }
  while (c->next() == 1)
    for (int i = 0; i < c->getColumnCount(); i++) c->getString(i);
  c->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MonitorRepository* r = repository();
  Input in{data, size};
  long long before = changes();
  int a = in.i32(), b = in.i32(), c = in.i32(), d = in.i32();
  // Passing c_str() ends the name at its first zero byte, so 'a' 00 'b' becomes "a".
  VqbString name(in.text().c_str());
  std::string code = in.text();
  // Raw bytes make any double, NaN and infinities included, and start may lie after end.
  VqbDate start(in.real()), end(in.real());
  // The flags are the low bits of two ids, so an odd a always comes with f1 set.
  bool f1 = a & 1, f2 = b & 1;
  check(r, r->selectRule(a));
  check(r, r->listRowRulesOfType(a));
  check(r, r->findRulesByName(name));
  check(r, r->listRulesOfRuleSet(a));
  check(r, r->listRulesOfCustomMetric(a));
  check(r, r->listRulesOfField(name));
  check(r, r->listRulesOfTask(b));
  check(r, r->listRulesOfDimension(b));
  check(r, r->getRuleDetails(c));
  check(r, r->selectFieldDescription(name));
  check(r, r->listFieldsOfFieldSet(a));
  check(r, r->listRuleFields(a));
  check(r, r->listFieldSets(b));
  check(r, r->getFieldSetDetails(c));
  check(r, r->selectRuleSet(d));
  check(r, r->getRuleSetDetails(a));
  check(r, r->findCustomMetricsByName(name));
  check(r, r->listCustomMetrics(a));
  check(r, r->listCustomMetricsOfRule(b));
  check(r, r->getCustomMetricDetails(c));
  check(r, r->listCustomMetricFields(d));
  check(r, r->listCustomMetricFieldMap(a, b, c));
  check(r, r->findTasksByName(name));
  check(r, r->listTasks(a));
  check(r, r->listTasksOfRule(b));
  check(r, r->listTasksOfCustomMetric(c));
  check(r, r->listTasksOfField(name));
  check(r, r->listTasksOfDimension(d));
  check(r, r->listTasksOfThreshold(a));
  check(r, r->getTaskDetails(b));
  check(r, r->listEventTypes());
  check(r, r->listTaskEvents(a, b, f1 ? code.c_str() : nullptr));
  check(r, r->findExecSourcesByName(name));
  check(r, r->listExecSources(c));
  // A null pointer stands for a bound not given; the next calls swap the flags or pass both dates.
  check(r, r->listExecutions(f1 ? &start : nullptr, f2 ? &end : nullptr, d, f1));
  check(r, r->listExecutionsOfReportGroup(a, f2 ? &start : nullptr, f1 ? &end : nullptr));
  check(r, r->listExecutionsOfExecSource(b, &start, &end));
  check(r, r->listExecutionHistory(f1 ? &start : nullptr, f2 ? &end : nullptr, f2, f1));
  check(r, r->listTriggerCounts(c));
  check(r, r->listRowLog(a, b, c, d, f1));
  check(r, r->listHistoricStandardMetricMap(a));
  check(r, r->listHistoricCustomMetricMap(b));
  /* group and metric counts kept small: they size the statement */
  int g = (c & 0xff) % 8 - 1, m = (d & 0xff) % 8 - 1;
  DmonCursor* h = r->openHistoricStandardMetricData(a, g, m);
  check(r, h);
  // Noted before the next open can replace it: with both counts zero or less, a null from the
  // custom metric open must leave this same text.
  VqbString last = r->getLastError();
  h = r->openHistoricCustomMetricData(b, g, m);
  if (h == nullptr && g <= 0 && m <= 0 && r->getLastError().str() != last.str()) abort();
  check(r, h);
  VqbString uuid;
  r->getRepositoryUuid(uuid);
  int id = 0;
  r->findTaskIdByCode(name, &id);
  r->findHistoricMetaOfExecution(a);
  r->findLatestHistoricMetaOfTask(b, &id);
  r->loadFieldNames();
  check(r, r->listDimensionRows(a, name));
  check(r, r->selectReportGroup(b, name));
  check(r, r->selectThreshold(c, name));
  check(r, r->listReportGroupMembers(d, -1));
  check(r, r->listReportGroupResults(a, start, end));
  check(r, r->openExecutionResourceCursor(a, b));
  check(r, r->openResourceCursor());
  // Compared only after every cursor has been stepped and released, so a change made while rows
  // were being fetched counts too.
  if (changes() != before) abort();
  return 0;
}
