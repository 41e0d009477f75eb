/*
** The resource table of the plain-function interface over WEResource.
** Error chain: own sink, job, engine. Bounds: four buffers per handle (id,
** extra text, type, location); setLocation reads exactly the length given.
** Tested by vqflowrun_test.cc.
*/
#include <string>

#include "vqflowrun_impl.h"

namespace {

VqwfResourceHandle* R(vqwf_handle* h) { return reinterpret_cast<VqwfResourceHandle*>(h); }
bool empty(vqwf_handle* h) { return h == nullptr || h->object == nullptr; }
WEResource* O(vqwf_handle* h) { return static_cast<WEResource*>(h->object); }

template <class F>
int forward(vqwf_handle* h, F&& call) {
  return vqwf_forward<WEResource>(R(h), VQWF_CHAIN_JOBCHILD, 0, -1,
                                  [&](WEResource* r, WECallCtx* ctx, int&) { return call(r, ctx); });
}

/* The three text getters differ only in the model operation and buffer. */
const char* text(vqwf_handle* h, void (WEResource::*get)(VqbString&), VqbString VqwfResourceHandle::*buffer) {
  if (empty(h)) return vqwf_empty();
  VqbString value;
  (O(h)->*get)(value);
  return vqwf_keep(R(h)->*buffer, value);
}
const char* getId(vqwf_handle* h) { return text(h, &WEResource::getId, &VqwfResourceHandle::id); }
const char* getExtra(vqwf_handle* h) { return text(h, &WEResource::getExtra, &VqwfResourceHandle::extra); }
const char* getType(vqwf_handle* h) { return text(h, &WEResource::getType, &VqwfResourceHandle::type); }
/* Always 0; the outputs preset to the empty text and 0. */
int getLocation(vqwf_handle* h, const char** location, int* length) {
  if (location == nullptr || length == nullptr) return 0;
  *location = text(h, &WEResource::getLocation, &VqwfResourceHandle::location);
  *length = empty(h) ? 0 : (int)R(h)->location.length();
  return 0;
}
void release(vqwf_handle* h) { delete R(h); }
void setErrorSink(vqwf_handle* h, vqwf_error_sink* sink) {
  if (h != nullptr) h->sink = sink;
}
int setExtra(vqwf_handle* h, const char* extra) {
  return forward(h, [&](WEResource* r, WECallCtx* ctx) { return r->setExtra(ctx, extra); });
}
int setLocation(vqwf_handle* h, const char* location, int length) {
  if (location == nullptr || length < 0) return empty(h) ? 0 : -1;
  std::string copy(location, (size_t)length);
  return forward(h, [&](WEResource* r, WECallCtx* ctx) { return r->setLocation(ctx, copy.c_str()); });
}

}  // namespace

const vqwf_entry vqwf_resource_table[VQWF_RESOURCE_ENTRIES] = {
    VQWF_ENTRY(getId),   VQWF_ENTRY(getExtra),     VQWF_ENTRY(getType),  VQWF_ENTRY(getLocation),
    VQWF_ENTRY(release), VQWF_ENTRY(setErrorSink), VQWF_ENTRY(setExtra), VQWF_ENTRY(setLocation),
};
