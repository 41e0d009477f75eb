/*
** The property set table of the plain-function interface over flowbase's
** FlowPropertySet, for the sets of jobs and of job nodes alike (the handle's
** parent is always the job handle). No entry reports anything and the
** handle has no error sink; lookups always give a property handle, which
** wraps nothing when the set has no such property. Tested by
** vqflowrun_test.cc.
*/
#include "vqflowrun_impl.h"

namespace {

bool empty(vqwf_handle* h) { return h == nullptr || h->object == nullptr; }
FlowPropertySet* S(vqwf_handle* h) { return static_cast<FlowPropertySet*>(h->object); }

/* A property handle under the set handle; an allocation failure reports to
** the set's, the job's and the engine's sinks. */
vqwf_handle* property(vqwf_handle* h, FlowProperty* object) {
  return reinterpret_cast<vqwf_handle*>(vqwf_make_child<VqwfPropertyHandle>(
      __FILE__, vqwf_property_table, reinterpret_cast<VqwfHandle*>(h), VQWF_CHAIN_JOBCHILD, object,
      "(Property Wrapper)"));
}

/* The set's tenth operation (removes every property). */
void passThrough(vqwf_handle* h) {
  if (!empty(h)) S(h)->removeAll();
}
void copyFrom(vqwf_handle* h, vqwf_handle* other) {
  if (!empty(h) && !empty(other)) S(h)->copyFrom(S(other));
}
vqwf_handle* takeProperty(vqwf_handle* h, const char* name) {
  if (h == nullptr) return nullptr;
  return property(h, empty(h) || name == nullptr ? nullptr : S(h)->getProperty(VqbString(name)));
}
void removeProperty(vqwf_handle* h, const char* name) {
  if (!empty(h) && name != nullptr) S(h)->removeProperty(VqbString(name));
}
void removePropertyAt(vqwf_handle* h, int index) {
  if (!empty(h)) S(h)->removePropertyAt(index);
}
int getPropertyCount(vqwf_handle* h) { return empty(h) ? 0 : S(h)->getCount(); }
vqwf_handle* findProperty(vqwf_handle* h, const char* name, int* notFound) {
  if (h == nullptr || notFound == nullptr) return nullptr;
  FlowProperty* found = empty(h) || name == nullptr ? nullptr : S(h)->findProperty(VqbString(name));
  *notFound = found == nullptr ? 1 : 0;
  return property(h, found);
}
vqwf_handle* getPropertyAt(vqwf_handle* h, int index) {
  if (h == nullptr) return nullptr;
  return property(h, empty(h) ? nullptr : S(h)->getPropertyAt(index));
}
void merge(vqwf_handle* h, vqwf_handle* other) {
  if (!empty(h) && !empty(other)) S(h)->merge(S(other));
}
/* The set belongs to its job or node. */
void release(vqwf_handle* h) { delete reinterpret_cast<VqwfPropertySetHandle*>(h); }

}  // namespace

const vqwf_entry vqwf_propertyset_table[VQWF_PROPERTYSET_ENTRIES] = {
    VQWF_ENTRY(passThrough),      VQWF_ENTRY(copyFrom),     VQWF_ENTRY(takeProperty),  VQWF_ENTRY(removeProperty),
    VQWF_ENTRY(removePropertyAt), VQWF_ENTRY(getPropertyCount), VQWF_ENTRY(findProperty), VQWF_ENTRY(getPropertyAt),
    VQWF_ENTRY(merge),            VQWF_ENTRY(release),
};

VqwfPropertySetHandle* vqwf_propertyset_make(VqwfHandle* job, FlowPropertySet* set) {
  return vqwf_make_child<VqwfPropertySetHandle>(__FILE__, vqwf_propertyset_table, job, VQWF_CHAIN_JOB, set,
                                                "(PropertySet Wrapper)");
}
