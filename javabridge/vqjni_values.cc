/*
** Readers of the Java side's answers and callbacks: the values of a
** response and the rows of its row sets, checked against the types the
** bridge expects before anything is taken from them. The wire library has
** checked the response-type string of a call; row sets (whose columns the
** Java side chooses) and callback parameters are checked only here.
**
** Tested by vqjni_values_test.cc; fuzzed by fuzz/fuzz_jni_values.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqjni_internal.h"

char* vqjniValueText(const vqwlpValue* v, bool* no_memory) {
  if (no_memory != nullptr) *no_memory = false;
  if (v == nullptr || v->type != VQWLP_TEXT || !v->present) return nullptr;
  char* out = static_cast<char*>(malloc(v->length + 1));
  if (out == nullptr) {
    if (no_memory != nullptr) *no_memory = true;
    return nullptr;
  }
  if (v->length > 0) memcpy(out, v->data, v->length);
  out[v->length] = '\0';
  return out;
}

int vqjniReadVMCreate(int count, const vqwlpValue* values, int64_t* id, char** classpath) {
  *id = 0;
  *classpath = nullptr;
  if (count != 2 || values == nullptr || values[0].type != VQWLP_INT64 || !values[0].present ||
      values[1].type != VQWLP_TEXT)
    return 1354;
  bool no_memory = false;
  char* text = values[1].present ? vqjniValueText(&values[1], &no_memory) : strdup("");
  if (text == nullptr) return 29;
  *id = values[0].num;
  *classpath = text;
  return 0;
}

int vqjniRowSetColumnTexts(vqwlpRowSet* rows, int column, vqjniTextVisit visit, void* data) {
  int columns = 0;
  const int* types = nullptr;
  if (rows == nullptr || vqwlpRowSet_getColumns(rows, &columns, &types) != 0) return VQWLP_ERR_ARGS;
  if (column < 0 || column >= columns || types[column] != VQWLP_TEXT) return VQWLP_ERR_ARGS;
  for (;;) {
    const vqwlpValue* row = nullptr;
    int rc = vqwlpRowSet_nextRow(rows, &row);
    if (rc == 1) return 0;
    if (rc != 0 || row == nullptr) return rc != 0 ? rc : VQWLP_ERR_STATE;
    const vqwlpValue& cell = row[column];
    if (cell.present && cell.data != nullptr) visit(data, cell.data, cell.length);
  }
}

bool vqjniReadLogLine(int columns, const int* types, const vqwlpValue* row, vqjniLogLine* out) {
  static const int expected[5] = {VQWLP_TEXT, VQWLP_INT16, VQWLP_TEXT, VQWLP_INT32, VQWLP_TEXT};
  if (columns != 5 || types == nullptr || row == nullptr || memcmp(types, expected, sizeof expected) != 0) return false;
  auto text = [](const vqwlpValue& v) { return v.present && v.data != nullptr ? v.data : ""; };
  out->logger = text(row[0]);
  out->logger_len = row[0].present ? row[0].length : 0;
  out->level = row[1].present ? (int)row[1].num : 0;
  out->source = text(row[2]);
  out->line = row[3].present ? (int)row[3].num : 0;
  out->text = text(row[4]);
  return true;
}
