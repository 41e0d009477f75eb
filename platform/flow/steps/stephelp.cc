/*
** The step support library stand-in: the standard field map over the
** host's PlugStep operations only, so it works with any host. Tested by
** stephelp_test.cc.
*/
#include "stephelp.h"

bool addStandardFieldMap(PlugParamSet* params) {
  if (params == nullptr) return false;
  // Declare this before the step's other parameters: the two builders below fetch the map with
  // getListAt(0), by position and not by name. The host gives null for a name already declared.
  PlugParamColumns* columns = params->declareList(STEP_FIELD_MAP_NAME, 2);
  return columns != nullptr && columns->declareColumn(STEP_FIELD_MAP_OUTPUT, "OUTPUT", STEP_TYPE_STRING) &&
         columns->declareColumn(STEP_FIELD_MAP_INPUT, "INPUT", STEP_TYPE_STRING);
}

namespace {

/* The text of a list cell ("" for null). */
VqbString cell_text(StepParamList* list, int column, int row) {
  return VqbString(stepValueText(list->getValue(column, row, true)));
}

}  // namespace

bool buildInputNamesFromFieldMap(PlugStep* host) {
  StepParamValues* values = host->getParamValues();
  if (values == nullptr) return false;
  // Requests are cleared only once the values are at hand, so a host that gives none keeps its
  // earlier requests. A name refused in the loop leaves the requests of the rows before it.
  host->clearInputRequests();
  StepParamList* map = values->getListAt(0);
  int rows = map ? map->getRowCount() : 0;
  for (int r = 0; r < rows; r++)
    if (host->requestInputField(cell_text(map, STEP_FIELD_MAP_INPUT, r), 0) < 0) return false;
  return true;
}

StepOutputItems* buildOutputInfoFromFieldMap(PlugStep* host, int extra, int flags, int* map) {
  StepParamValues* values = host->getParamValues();
  if (values == nullptr || extra < 0) return nullptr;
  StepParamList* list = values->getListAt(0);
  int rows = list ? list->getRowCount() : 0;
  StepOutputItems* inputs = nullptr;
  // Without this bit inputs stays null, and the loop leaves each item with the type and sizes
  // createOutputItems gave it.
  if (flags & 2) {
    inputs = host->getInputItems(0, true);
    if (inputs == nullptr) return nullptr;
  }
  // The new list replaces the host's current one at once, so a null answer from the loop leaves a
  // partly filled list behind.
  StepOutputItems* out = host->createOutputItems(rows + extra);
  if (out == nullptr) return nullptr;
  for (int r = 0; r < rows; r++) {
    VqbString input = cell_text(list, STEP_FIELD_MAP_INPUT, r);
    VqbString output = cell_text(list, STEP_FIELD_MAP_OUTPUT, r);
    StepOutputItem& item = out->items[r];
    item.name = output.isEmpty() ? input : output;
    if (map) map[r] = -1;
    if (inputs == nullptr) continue;
    int at = findOutputItemByName(inputs, input);
    if (at < 0) return nullptr;
    item.type = inputs->items[at].type;
    item.maxBytes = inputs->items[at].maxBytes;
    item.maxChars = inputs->items[at].maxChars;
    item.value.setNull(item.type);
    if (map) map[r] = at;
  }
  // Extra items follow the mapped ones: with 2 rows and extra 1, item 2 is the caller's to name.
  for (int k = rows; k < rows + extra; k++) out->items[k].name.setNull();
  return out;
}

int findOutputItemByName(const StepOutputItems* items, const VqbString& name) {
  if (items == nullptr || name.isNull()) return -1;
  // The first match wins when names repeat.
  for (int k = 0; k < items->count; k++)
    if (items->items[k].name.equals(name, true)) return k;
  return -1;
}
