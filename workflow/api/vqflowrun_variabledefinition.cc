/*
** The variable definition table of the plain-function interface over
** WEJobVariableDefinition. Error chain: own sink, job, engine. Bounds: four
** buffers per handle (name, description, a column name, the XML text).
** Types cross as variable type codes: host 2 is the table type, 0 the
** text type, 1 passes the model's 2 (which the model leaves without
** effect). Tested by vqflowrun_test.cc.
*/
#include "vqflowrun_impl.h"

namespace {

// The table's functions take the general handle type, but the text buffers belong to
// VqwfVariableDefinitionHandle, so h must have been made as that type.
VqwfVariableDefinitionHandle* H(vqwf_handle* h) { return reinterpret_cast<VqwfVariableDefinitionHandle*>(h); }
// The getters test this before O(), which dereferences h; operations that can fail hand the handle
// to vqwf_forward instead.
bool empty(vqwf_handle* h) { return h == nullptr || h->object == nullptr; }
WEJobVariableDefinition* O(vqwf_handle* h) { return static_cast<WEJobVariableDefinition*>(h->object); }

// For operations that just succeed or fail: the bool of call decides, and the int reference for a
// result value stays unused. addColumn needs that value and so calls vqwf_forward itself.
template <class F>
int forward(vqwf_handle* h, F&& call) {
  return vqwf_forward<WEJobVariableDefinition>(
      H(h), VQWF_CHAIN_JOBCHILD, 0, -1, [&](WEJobVariableDefinition* d, WECallCtx* ctx, int&) { return call(d, ctx); });
}

int addColumn(vqwf_handle* h, const char* name) {
  return vqwf_forward<WEJobVariableDefinition>(H(h), VQWF_CHAIN_JOBCHILD, -1, -1,
                                               [&](WEJobVariableDefinition* d, WECallCtx* ctx, int& r) {
                                                 // The model's number is itself the result, so 0 is a
                                                 // success and a negative number a failure.
                                                 r = d->addColumn(ctx, name);
                                                 return r >= 0;
                                               });
}
int clearColumns(vqwf_handle* h) {
  return forward(h, [&](WEJobVariableDefinition* d, WECallCtx* ctx) { return d->clearColumns(ctx); });
}
int deleteColumn(vqwf_handle* h, int index) {
  return forward(h, [&](WEJobVariableDefinition* d, WECallCtx* ctx) { return d->deleteColumn(ctx, index); });
}
int getColumnCount(vqwf_handle* h) { return empty(h) ? 0 : O(h)->getColumnCount(); }
const char* getColumnName(vqwf_handle* h, int index) {
  if (empty(h)) return vqwf_empty();
  VqbString text;
  O(h)->getColumnName(index, text);
  // One buffer serves every index, so a caller that needs the name of column 0 copies it before
  // asking for column 1.
  return vqwf_keep(H(h)->column, text);
}
const char* getDescription(vqwf_handle* h) {
  if (empty(h)) return vqwf_empty();
  VqbString text;
  O(h)->getDescription(text);
  return vqwf_keep(H(h)->description, text);
}
const char* getName(vqwf_handle* h) {
  if (empty(h)) return vqwf_empty();
  VqbString text;
  O(h)->getName(text);
  return vqwf_keep(H(h)->name, text);
}
/* Outputs preset to the empty text and 0. */
int toXml(vqwf_handle* h, const char** text, int* length) {
  // Tested before the presets, which write through both pointers.
  if (text == nullptr || length == nullptr) return -1;
  *text = vqwf_empty();
  *length = 0;
  // The outputs change after the model has succeeded, so a failure leaves the presets. The length
  // comes from the copy kept in the handle, because xml ends with this call.
  return forward(h, [&](WEJobVariableDefinition* d, WECallCtx* ctx) {
    VqbString xml;
    if (!d->toXml(ctx, xml)) return false;
    *text = vqwf_keep(H(h)->xml, xml);
    *length = (int)H(h)->xml.length();
    return true;
  });
}
int getScope(vqwf_handle* h) { return empty(h) ? 0 : vqwf_code(O(h)->getScope(), 3); }
int getType(vqwf_handle* h) { return empty(h) ? 0 : vqwf_type_from_model(O(h)->getType()); }
// Deleted as the full type so that its buffers go with it; texts handed out from them end here. A
// null h does nothing.
void release(vqwf_handle* h) { delete H(h); }
int setDescription(vqwf_handle* h, const char* text) {
  return forward(h, [&](WEJobVariableDefinition* d, WECallCtx* ctx) { return d->setDescription(ctx, text); });
}
void setErrorSink(vqwf_handle* h, vqwf_error_sink* sink) {
  // The pointer alone is stored, so the sink must stay valid while it is set. A handle without an
  // object still accepts one.
  if (h != nullptr) h->sink = sink;
}
int setScope(vqwf_handle* h, int code) {
  return forward(h, [&](WEJobVariableDefinition* d, WECallCtx* ctx) { return d->setScope(ctx, vqwf_code(code, 3)); });
}
int setType(vqwf_handle* h, int code) {
  return forward(h, [&](WEJobVariableDefinition* d, WECallCtx* ctx) { return d->setType(ctx, vqwf_type_to_model(code)); });
}

}  // namespace

// The functions above have no outside name and are reached through this table. An entry beyond the
// declared size does not compile; a missing one leaves a zeroed element at the end.
const vqwf_entry vqwf_variabledefinition_table[VQWF_VARIABLEDEFINITION_ENTRIES] = {
    VQWF_ENTRY(addColumn),      VQWF_ENTRY(clearColumns), VQWF_ENTRY(deleteColumn), VQWF_ENTRY(getColumnCount),
    VQWF_ENTRY(getColumnName),  VQWF_ENTRY(getDescription), VQWF_ENTRY(getName),   VQWF_ENTRY(toXml),
    VQWF_ENTRY(getScope),       VQWF_ENTRY(getType),      VQWF_ENTRY(release),      VQWF_ENTRY(setDescription),
    VQWF_ENTRY(setErrorSink),   VQWF_ENTRY(setScope),     VQWF_ENTRY(setType),
};
