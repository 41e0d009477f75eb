/*
** Cluster conditions and keys (see cluster_keys.h). Tested by
** cluster_keys_test.cc and fuzz/fuzz_cluster_keys.cc.
*/
#include "cluster_keys.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "stephelp.h"

// Turns the CONDITIONS parameter into lists of input-item indexes and builds from them one byte
// key per condition and row. ClusterConditions::read must succeed first; maxConditionSize then
// gives M, from which the caller sizes the buffer of 2 x M + 1 bytes that clusterUpdateKey fills
// through clusterEscape. A key that does not fit comes back as -1 with a size, which
// clusterReportOverlong puts into its texts. The remaining functions request input fields, read
// flags and format status text.
const ClusterPartSizes kClusterUpdateParts = {1, 8, 24, 8};
const ClusterPartSizes kRealTimeClusterParts = {1, 4, 8, 8};
const ClusterPartSizes kClusterClientParts = {1, 8, 24, 8};

bool ClusterConditions::read(PlugStep* host, const char* source) {
  conditions_.clear();
  StepOutputItems* items = host->getInputItems(0, false);
  StepParamValues* values = host->getParamValues();
  StepParamList* list = values ? values->getListAt(1) : nullptr;
  if (items == nullptr || list == nullptr) return false;
  int rows = list->getRowCount();
  if (rows <= 0) {
    CLUSTER_REPORT(host, source, 543);
    return false;
  }
  std::vector<int64_t> numbers((size_t)rows);
  int64_t largest = 0;
  for (int r = 0; r < rows; r++) {
    VqbDatavar v = list->getValue(0, r, true);
    int64_t n = 0;
    // An integer value is taken directly, and the comma expression then yields false so that only
    // the range test can refuse it. Another type must convert, so "one" ends in message 544.
    if (v.isNull() || (v.type() == VQB_TYPE_INT ? (n = v.toInt64(), false) : !v.asInt64(&n)) || n > INT32_MAX) {
      CLUSTER_REPORT(host, source, 544);
      return false;
    }
    numbers[(size_t)r] = n;
    if (n > largest) largest = n;
  }
  try {
    // Rows (0,A), (0,B), (2,C), (-1,X) over items A, B, C give {3,0,1}, {1} and {2,2}. A negative
    // number equals no c, so the field X is never looked up. Since largest starts at 0, there is
    // at least one condition.
    std::vector<std::vector<int32_t>> read((size_t)largest + 1);
    for (size_t c = 0; c < read.size(); c++) {
      std::vector<int32_t>& condition = read[c];
      condition.push_back(1);
      for (int r = 0; r < rows; r++) {
        if (numbers[(size_t)r] != (int64_t)c) continue;
        VqbString name = stepValueText(list->getValue(1, r, true));
        int index = findOutputItemByName(items, name);
        if (index < 0) {
          CLUSTER_REPORT_FIELD(host, source, 545, name);
          return false;
        }
        condition.push_back(index);
        condition[0]++;
      }
    }
    // The result is swapped in only when complete, so a failure part way leaves conditions_ empty.
    conditions_.swap(read);
  } catch (const std::bad_alloc&) {
    conditions_.clear();
    return false;
  }
  return true;
}

bool clusterRequestField(PlugStep* host, const char* source, const VqbString& name, int number) {
  if (host->requestInputField(name, 0) >= 0) return true;
  CLUSTER_REPORT_FIELD(host, source, number, name);
  return false;
}

bool clusterRequestFieldMap(PlugStep* host, const char* source) {
  StepParamValues* values = host->getParamValues();
  if (values == nullptr) return false;
  host->clearInputRequests();
  StepParamList* map = values->getListAt(0);
  // Without a map there are no rows to request and the function succeeds.
  int rows = map ? map->getRowCount() : 0;
  for (int r = 0; r < rows; r++) {
    VqbString name(stepValueText(map->getValue(STEP_FIELD_MAP_INPUT, r, true)));
    if (!clusterRequestField(host, source, name, 546)) return false;
  }
  return true;
}

// With the update step's sizes, an integer, a real, a date and a boolean in one condition give 8 +
// 24 + 8 + 1 = 41, hence a buffer of 83 bytes. The largest condition decides, so one buffer size
// serves them all.
size_t ClusterConditions::maxConditionSize(const StepOutputItems* items, const ClusterPartSizes& sizes) const {
  size_t largest = 0;
  for (const std::vector<int32_t>& condition : conditions_) {
    size_t total = 0;
    for (int32_t k = 1; k < condition[0]; k++) {
      const StepOutputItem& item = items->items[condition[(size_t)k]];
      switch (item.type) {
        case STEP_TYPE_BOOLEAN: total += (size_t)sizes.boolean; break;
        case STEP_TYPE_INTEGER: total += (size_t)sizes.integer; break;
        case STEP_TYPE_REAL: total += (size_t)sizes.real; break;
        case STEP_TYPE_STRING:
          total += 1 + (size_t)(item.maxBytes > 0 ? item.maxBytes : CLUSTER_UNSIZED_STRING);
          break;
        case STEP_TYPE_DATE: total += (size_t)sizes.date; break;
        default: break;
      }
    }
    if (total > largest) largest = total;
  }
  return largest;
}

long clusterEscape(const unsigned char* in, size_t n, bool tilde, unsigned char* out, size_t room) {
  size_t at = 0;
  for (size_t i = 0; i < n; i++) {
    unsigned char b = in[i];
    bool escaped = b == '!' || b == '\\' || (tilde && b == '~');
    if (at + (escaped ? 2 : 1) > room) return -1;
    if (escaped) out[at++] = '\\';
    out[at++] = b;
  }
  return (long)at;
}

namespace {

bool blank_text(const char* text) {
  for (const unsigned char* p = (const unsigned char*)text; *p; p++)
    if (!isspace(*p)) return false;
  return true;
}

/* The escaped size of n bytes. */
size_t escaped_size(const unsigned char* in, size_t n) {
  // Counts the same escapes as clusterEscape does with tilde off, which is how clusterUpdateKey
  // calls it.
  size_t size = n;
  for (size_t i = 0; i < n; i++)
    if (in[i] == '!' || in[i] == '\\') size++;
  return size;
}

}  // namespace

int clusterUpdateKey(const int32_t* condition, const StepOutputItems* items, bool blankIsNull, bool dontCluster,
                     unsigned char* buffer, size_t size, size_t* length, size_t* needed) {
  *length = 0;
  if (dontCluster) return 0;
  size_t at = 0;
  unsigned char scratch[32];
  for (int32_t k = 1; k < condition[0]; k++) {
    const StepOutputItem& item = items->items[condition[k]];
    const VqbDatavar& v = item.value;
    // One null part empties the whole key: *length is still 0, whatever earlier parts have put
    // into the buffer.
    if (v.isNull()) return 0;
    /* The part as bytes (a string after its "!"), with its unescaped size. */
    const unsigned char* bytes = nullptr;
    size_t count = 0, unescaped = 0;
    bool text = false;
    switch (item.type) {
      case STEP_TYPE_BOOLEAN: {
        bool on = false;
        if (v.type() == VQB_TYPE_BOOL) on = v.toInt64() != 0;
        else v.asBool(&on);
        if (at >= size) return *needed = at + 1, -1;
        buffer[at++] = on ? 'Y' : 'N';
        if (at >= size) return *needed = at, -1;
        continue;
      }
      case STEP_TYPE_STRING: {
        const char* t = v.text();
        // An empty string counts as blank too.
        if (blankIsNull && blank_text(t)) return 0;
        bytes = (const unsigned char*)t;
        count = strlen(t);
        unescaped = 1 + count;
        text = true;
        break;
      }
      case STEP_TYPE_INTEGER:
      case STEP_TYPE_DATE:
      case STEP_TYPE_REAL: {
        size_t raw = 0;
        VqbDatavar converted;
        const VqbDatavar* typed = &v;
        if (v.type() != item.type) {
          /* A value of another kind than its field's counts as the field's
          ** type where it converts. */
          converted = v;
          if (converted.convertTo(item.type)) typed = &converted;
        }
        bytes = (const unsigned char*)typed->getRaw(&raw);
        if (typed == &converted) {
          // converted ends with this case block, so its raw bytes are copied to scratch, which
          // lives until the escaping below.
          memcpy(scratch, bytes, raw < sizeof scratch ? raw : sizeof scratch);
          bytes = scratch, raw = raw < sizeof scratch ? raw : sizeof scratch;
        }
        count = raw;
        unescaped = item.type == STEP_TYPE_REAL ? raw : 8;
        break;
      }
      default:
        continue;
    }
    // For a string(10) field M is 11 and size 23; a value of 30 characters needs 1 + 30 = 31 and
    // is refused before anything of it is written.
    if (at + unescaped >= size) return *needed = at + unescaped, -1;
    // This mark is not escaped, unlike a "!" in the data, so "ab","c" gives !ab!c and "a","bc"
    // gives !a!bc.
    if (text) buffer[at++] = '!';
    long written = clusterEscape(bytes, count, false, buffer + at, size - 1 - at);
    // The check above ignores escapes. With size 21, twelve "!" pass it as 13 bytes but escape to
    // 24, more than the 19 left after the mark, so *needed becomes 1 + 24 = 25.
    if (written < 0) return *needed = at + escaped_size(bytes, count), -1;
    at += (size_t)written;
  }
  *length = at;
  return 0;
}

void clusterReportOverlong(PlugStep* host, void (*logLine)(void* context, const char* text), void* context,
                           uint64_t row, int condition, size_t needed, size_t size, const char* secondLine) {
  char line[256];
  snprintf(line, sizeof line, "In row %d length of condition %d is at least %d Bytes, yet it should be under %u Bytes",
           (int)row, condition, (int)needed, (unsigned)size);
  logLine(context, line);
  logLine(context, secondLine);
  stepReportText(host, "Row %d exceeded max size for condition %d (%d Bytes)", (int)row, condition, (int)needed);
}

bool clusterLooseFlag(const VqbDatavar& v) {
  bool on = false;
  if (v.type() == VQB_TYPE_BOOL) return v.toInt64() != 0;
  // A value that does not convert counts as set here, while clusterStrictFlag takes it as not set.
  return !v.asBool(&on) || on;
}

bool clusterStrictFlag(const VqbDatavar& v) {
  bool on = false;
  if (v.type() == VQB_TYPE_BOOL) return v.toInt64() != 0;
  return v.asBool(&on) && on;
}

bool clusterStatusText(int percent, const char* text, VqbString* status) {
  // A text of 69 characters is the longest accepted, as 69 + 6 is 75.
  if (text == nullptr || strlen(text) + 6 > 75 || percent < -998 || percent > 998) return false;
  status->format("%d%% %s", percent, text);
  return true;
}
