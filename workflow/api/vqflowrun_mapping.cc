/*
** The mapping table of the plain-function interface over WEJobNodeMapping:
** where an input of a job node takes its value from, with its column
** pairs. Error chain: own sink, job node, job, engine. Bounds: two buffers
** per handle, the two texts of a column pair also serving getSource and
** getTarget. Tested by vqflowrun_test.cc.
*/
#include "vqflowrun_impl.h"

namespace {

VqwfMappingHandle* M(vqwf_handle* h) { return reinterpret_cast<VqwfMappingHandle*>(h); }
bool empty(vqwf_handle* h) { return h == nullptr || h->object == nullptr; }
WEJobNodeMapping* O(vqwf_handle* h) { return static_cast<WEJobNodeMapping*>(h->object); }

template <class F>
int forward(vqwf_handle* h, F&& call) {
  return vqwf_forward<WEJobNodeMapping>(M(h), VQWF_CHAIN_NODECHILD, 0, -1,
                                        [&](WEJobNodeMapping* m, WECallCtx* ctx, int&) { return call(m, ctx); });
}

int addColumnMapping(vqwf_handle* h, const char* source, const char* target) {
  return forward(h, [&](WEJobNodeMapping* m, WECallCtx* ctx) { return m->addColumnMapping(ctx, source, target); });
}
int clearColumnMappings(vqwf_handle* h) {
  return forward(h, [&](WEJobNodeMapping* m, WECallCtx* ctx) { return m->clearColumnMappings(ctx); });
}
int deleteColumnMapping(vqwf_handle* h, int index) {
  return forward(h, [&](WEJobNodeMapping* m, WECallCtx* ctx) { return m->deleteColumnMapping(ctx, index); });
}
/* No context; always 0 with both outputs preset to the empty text. */
int getColumnMapping(vqwf_handle* h, int index, const char** source, const char** target) {
  if (source == nullptr || target == nullptr) return 0;
  *source = vqwf_empty();
  *target = vqwf_empty();
  if (empty(h)) return 0;
  VqbString s, t;
  O(h)->getColumnMapping(index, s, t);
  *source = vqwf_keep(M(h)->source, s);
  *target = vqwf_keep(M(h)->target, t);
  return 0;
}
int getColumnMappingCount(vqwf_handle* h) { return empty(h) ? 0 : O(h)->getColumnMappingCount(); }
const char* getSource(vqwf_handle* h) {
  if (empty(h)) return vqwf_empty();
  VqbString text;
  O(h)->getSource(text);
  return vqwf_keep(M(h)->source, text);
}
const char* getTarget(vqwf_handle* h) {
  if (empty(h)) return vqwf_empty();
  VqbString text;
  O(h)->getTarget(text);
  return vqwf_keep(M(h)->target, text);
}
int getMappingType(vqwf_handle* h) { return empty(h) ? 0 : vqwf_type_from_model(O(h)->getMappingType()); }
void release(vqwf_handle* h) { delete M(h); }
void setErrorSink(vqwf_handle* h, vqwf_error_sink* sink) {
  if (h != nullptr) h->sink = sink;
}
int setSource(vqwf_handle* h, const char* text) {
  return forward(h, [&](WEJobNodeMapping* m, WECallCtx* ctx) { return m->setSource(ctx, text); });
}
int setMappingType(vqwf_handle* h, int code) {
  return forward(h, [&](WEJobNodeMapping* m, WECallCtx* ctx) { return m->setMappingType(ctx, vqwf_type_to_model(code)); });
}

}  // namespace

const vqwf_entry vqwf_mapping_table[VQWF_MAPPING_ENTRIES] = {
    VQWF_ENTRY(addColumnMapping), VQWF_ENTRY(clearColumnMappings), VQWF_ENTRY(deleteColumnMapping),
    VQWF_ENTRY(getColumnMapping), VQWF_ENTRY(getColumnMappingCount), VQWF_ENTRY(getSource),
    VQWF_ENTRY(getTarget),        VQWF_ENTRY(getMappingType),        VQWF_ENTRY(release),
    VQWF_ENTRY(setErrorSink),     VQWF_ENTRY(setSource),             VQWF_ENTRY(setMappingType),
};
