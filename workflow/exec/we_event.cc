/*
** The workflow event object: its values and its two views. The delivery
** that raise starts (host callback or event dispatcher) belongs to the
** execution.
*/
#include "we_event.h"

#include "flowbase.h"
#include "we_exec.h"

void WEEventImpl::setValue(const char* key, const char* value) {
  values.insert(VqbString(key == nullptr ? "" : key), VqbString(value == nullptr ? "" : value));
}

bool WEEventImpl::raise() {
  if (execution == nullptr) return false;
  if (holder != nullptr && *holder == this) *holder = nullptr;
  holder = nullptr;
  execution->deliverEvent(this);
  return true;
}

WECursor* WEEventImpl::getValuesCursor() {
  ResidentCursor* cursor = createResidentCursor();
  if (cursor == nullptr) return nullptr;
  cursor->addColumn(VqbString("KEY"));
  cursor->addColumn(VqbString("VALUE"));
  for (size_t i = 0; i < values.count(); i++) {
    int row = cursor->addRow();
    cursor->setValue(0, row, values.keyAt(i));
    cursor->setValue(1, row, values.valueAt(i));
  }
  return cursor;
}
