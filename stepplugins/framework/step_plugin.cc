/*
** The framework's table walk and its log helpers. Every text a step shows
** a user goes through stepReportMessage (step_plugin.h), so the catalogue
** is the one place where those texts are written. Tested by step_factory_test.cc.
*/
#include "step_plugin.h"

#include <stdio.h>

const StepTypeRow* stepTableRowOfStep(const StepTypeRow* rows, int count, bool enabledColumn, int i) {
  if (i < 0) return nullptr;
  // Without the column the enabled field is not looked at, and the step index is the row index.
  if (!enabledColumn) return i < count ? &rows[i] : nullptr;
  int seen = 0;
  // The count grows only on enabled rows, as && stops before ++seen on the others. With rows on,
  // off, on and i = 1, row 0 makes it 1, row 1 is passed over and row 2 makes it 2, which is i +
  // 1.
  for (int r = 0; r < count; r++)
    if (rows[r].enabled && ++seen == i + 1) return &rows[r];
  return nullptr;
}

int stepTableStepCount(const StepTypeRow* rows, int count, bool enabledColumn) {
  if (!enabledColumn) return count;
  int n = 0;
  for (int r = 0; r < count; r++) n += rows[r].enabled ? 1 : 0;
  return n;
}

bool stepTableProperty(const StepTypeRow* rows, int count, int i, int j, VqbString* value, int* type) {
  if (j == STEP_PROPERTY_NONE || (j != 0 && j != 1) || i < 0 || i >= count) return false;
  *value = VqbString(j == 0 ? rows[i].category : rows[i].property1);
  *type = 2;
  return true;
}

namespace {

// Uses up args, so a caller can't format with the same list twice and still has to call va_end
// itself. Text beyond 2047 bytes is cut off.
VqbString vformat(const char* format, va_list args) {
  char buffer[2048];
  vsnprintf(buffer, sizeof buffer, format, args);
  return VqbString(buffer);
}

}  // namespace

std::string stepFieldMessage(const VqbString& message, const VqbString& field) {
  std::string text = message.str();
  // Takes off one full stop at most: "Bad name." with field F becomes 'Bad name (field "F").'. An
  // empty message has no last character to look at, hence the first test.
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text + " (field \"" + field.str() + "\").";
}

void stepReportField(PlugStep* host, const char* source, int line, const char* component, int number,
                     const VqbString& field) {
  host->reportError(stepFieldMessage(vqb_get_message(component, number, source, line), field).c_str());
}

void stepReportText(PlugStep* host, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VqbString text = vformat(format, args);
  va_end(args);
  host->reportError(text.c_str());
}

void stepLogf(PlugStep* host, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VqbString text = vformat(format, args);
  va_end(args);
  host->logMessage(text.c_str(), 0);
}

void stepWarnf(PlugStep* host, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VqbString text = vformat(format, args);
  va_end(args);
  // With no context the warning is dropped without a sign to the caller.
  StepContext* context = host->getContext();
  if (context) context->logWarning(text.c_str());
}
