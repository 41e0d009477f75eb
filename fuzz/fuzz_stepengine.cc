// Fuzz target of the step engine's designer-job reader: any bytes either
// load as a designer job or give an error text; a loaded job's properties
// and parameter tables are walked to the end twice with the same count.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "stepengine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  StepEngine* engine = createStepEngine(0);
  if (engine == nullptr || !engine->initialize()) abort();
  DesignerJob* job = engine->loadJob(text.c_str(), "", 0);
  if (job == nullptr) {
    if (engine->getLastError().isEmpty()) abort();
  } else {
    StepPropertyIterator* it = job->getPropertyIterator();
    size_t counts[2] = {0, 0};
    for (size_t& count : counts) {
      it->reset();
      VqbString name;
      StepValueList* values = nullptr;
      while (it->next(&name, &values)) {
        if (name.isEmpty()) abort();
        for (size_t i = 0; i < values->count(); i++)
          if (values->value(i).isNull()) abort();
        count++;
      }
    }
    if (counts[0] != counts[1]) abort();
    for (const char* name : {"WFINPUTS", "WFOUTPUTS"}) {
      StepParamTable* table = job->getParamTable(name);
      if (table == nullptr) continue;
      VqbDatavar value;
      for (size_t r = 0; r < table->getRowCount(); r++)
        if (!table->getValue(r, 0, &value) || !table->getValue(r, 1, &value)) abort();
      if (table->getValue(table->getRowCount(), 0, &value)) abort();
    }
    job->release();
  }
  engine->release();
  return 0;
}
