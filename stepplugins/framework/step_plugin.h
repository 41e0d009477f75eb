/*
** The framework that both step plug-ins are built on: the step-table row,
** the factory body that answers every factory operation from a static
** table, the report of catalogue messages and the log and status helpers
** the steps share. The plug-in contract itself (the entry record,
** StepPluginFactory, StepPluginStep, PlugStep and the host objects) is the
** step engine's and is declared once in platform/stepengine.h, which this
** header brings in: the engine calls through it, and the platform layer
** may not include a header of this folder.
**
** A plug-in names its table in a traits class (kRows, kRowCount and
** kEnabledColumn, true where the table has an enabled column) and derives
** its factory from StepTableFactory<Traits>. The factory holds no data:
** every call of the factory creator makes a new one, and release deletes
** it inside the plug-in. Tested by step_factory_test.cc.
*/
#ifndef STEPPLUGINS_FRAMEWORK_STEP_PLUGIN_H
#define STEPPLUGINS_FRAMEWORK_STEP_PLUGIN_H

#include <stdarg.h>

#include <string>

#include "baseclass.h"
#include "stepengine.h"

/* The version of the factory interface both plug-ins answer. */
#define STEP_INTERFACE_VERSION 2
/* The property number that no step type has. */
#define STEP_PROPERTY_NONE 3

/* One step type of a plug-in's table, in table order. */
struct StepTypeRow {
  const char* codeName;
  const char* description;
  StepCreator creator;   /* null only where no step class exists */
  unsigned char enabled; /* read only in a table with an enabled column */
  const char* category;  /* property 0 */
  const char* property1; /* property 1; null in every row */
};

/* The row of step i: with an enabled column the row at which the count of
** enabled rows from row 0 reaches i + 1, else row i; null when there is
** none. */
const StepTypeRow* stepTableRowOfStep(const StepTypeRow* rows, int count, bool enabledColumn, int i);
/* The number of steps: the enabled rows, or every row. */
int stepTableStepCount(const StepTypeRow* rows, int count, bool enabledColumn);
/* Property j of the row at index i into value and type (2, a text): the
** category for 0, property 1 (the null text when the row has none) for 1.
** false, value and type untouched, for property 3, any other property
** number and a row index outside the table. */
bool stepTableProperty(const StepTypeRow* rows, int count, int i, int j, VqbString* value, int* type);

template <class Traits>
class StepTableFactory : public StepPluginFactory {
 public:
  int getInterfaceVersion() override { return STEP_INTERFACE_VERSION; }
  int getStepCount() override {
    return stepTableStepCount(Traits::kRows, Traits::kRowCount, Traits::kEnabledColumn);
  }
  StepCreator getStepCreator(int i) override {
    const StepTypeRow* row = rowOf(i);
    return row ? row->creator : nullptr;
  }
  VqbString getStepName(int i) override {
    const StepTypeRow* row = rowOf(i);
    return row ? VqbString(row->codeName) : VqbString();
  }
  VqbString getStepDescription(int i) override {
    const StepTypeRow* row = rowOf(i);
    return row ? VqbString(row->description) : VqbString();
  }
  bool reservedFlag1() override { return false; }
  bool reservedFlag2() override { return false; }
  void release() override { delete this; }
  int reservedValue1() override { return 0; }
  VqbString reservedText() override { return VqbString(); }
  int reservedValue2() override { return 0; }
  bool getStepProperty(int i, int j, VqbString* value, int* type) override {
    return stepTableProperty(Traits::kRows, Traits::kRowCount, i, j, value, type);
  }

 private:
  const StepTypeRow* rowOf(int i) {
    return stepTableRowOfStep(Traits::kRows, Traits::kRowCount, Traits::kEnabledColumn, i);
  }
};

/* Hands the catalogue message number of component, filled in with the
** arguments, to host->reportError; source and line are the caller's (the
** step's source name and __LINE__). */
template <class... A>
void stepReportMessage(PlugStep* host, const char* source, int line, const char* component, int number,
                       const A&... args) {
  host->reportError(vqb_get_message(component, number, source, line, args...).c_str());
}
/* The text of a catalogue message that refuses a field name, with the
** name appended so that the user sees which field is meant: the message
** without its closing full stop, then ' (field "NAME").'. */
std::string stepFieldMessage(const VqbString& message, const VqbString& field);
/* Hands the catalogue message number of component, with the field name
** appended as stepFieldMessage does, to host->reportError. */
void stepReportField(PlugStep* host, const char* source, int line, const char* component, int number,
                     const VqbString& field);
/* The same with a text of the step's own (not a catalogue message). */
void stepReportText(PlugStep* host, const char* format, ...) __attribute__((format(printf, 2, 3)));
/* One host log line (PlugStep::logMessage(text, 0)), printf-style. */
void stepLogf(PlugStep* host, const char* format, ...) __attribute__((format(printf, 2, 3)));
/* One warning line of the host context, printf-style. */
void stepWarnf(PlugStep* host, const char* format, ...) __attribute__((format(printf, 2, 3)));

#endif /* STEPPLUGINS_FRAMEWORK_STEP_PLUGIN_H */
