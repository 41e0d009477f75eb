/*
** The property table of the plain-function interface over one property of
** flowbase's FlowPropertySet. Nothing is reported and the handle has no
** error sink. Bounds: two buffers per handle (the name, a value).
** Tested by vqflowrun_test.cc.
*/
#include "vqflowrun_impl.h"

namespace {

VqwfPropertyHandle* P(vqwf_handle* h) { return reinterpret_cast<VqwfPropertyHandle*>(h); }
bool empty(vqwf_handle* h) { return h == nullptr || h->object == nullptr; }
FlowProperty* O(vqwf_handle* h) { return static_cast<FlowProperty*>(h->object); }

/* The property's fourth operation. */
void clear(vqwf_handle* h) {
  if (!empty(h)) O(h)->clear();
}
void copyFrom(vqwf_handle* h, vqwf_handle* other) {
  if (!empty(h) && !empty(other)) O(h)->copyFrom(O(other));
}
/* The property's sixth operation. */
void removeValueAt(vqwf_handle* h, int index) {
  if (!empty(h)) O(h)->removeValue(index);
}
int getValueCount(vqwf_handle* h) { return empty(h) ? 0 : O(h)->getValueCount(); }
const char* getName(vqwf_handle* h) { return empty(h) ? vqwf_empty() : vqwf_keep(P(h)->name, O(h)->getName()); }
const char* getValue(vqwf_handle* h, int index) {
  return empty(h) ? vqwf_empty() : vqwf_keep(P(h)->value, O(h)->getValue(index));
}
void release(vqwf_handle* h) { delete P(h); }
void setValue(vqwf_handle* h, int index, const char* text) {
  if (!empty(h)) O(h)->setValue(VqbString(text), index);
}

}  // namespace

const vqwf_entry vqwf_property_table[VQWF_PROPERTY_ENTRIES] = {
    VQWF_ENTRY(clear),    VQWF_ENTRY(copyFrom), VQWF_ENTRY(removeValueAt), VQWF_ENTRY(getValueCount),
    VQWF_ENTRY(getName),  VQWF_ENTRY(getValue), VQWF_ENTRY(release),       VQWF_ENTRY(setValue),
};
