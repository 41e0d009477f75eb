/*
** The job node table of the plain-function interface over WEJobNode, and
** the one maker of job node handles (the parent is always the job handle,
** however the node was reached). The table offers, so far, the entries a
** host needs to build a job's values and mappings and to name its nodes;
** the slots of the others are null until they come. Error chain: own sink,
** job, engine. Tested by vqflowrun_test.cc.
*/
#include "vqflowrun_impl.h"

namespace {

VqwfJobNodeHandle* N(vqwf_handle* h) { return reinterpret_cast<VqwfJobNodeHandle*>(h); }
const int kChain = VQWF_CHAIN_JOBCHILD;

template <class R, class F>
R forward(vqwf_handle* h, R empty, R failure, F&& call) {
  return vqwf_forward<WEJobNode>(N(h), kChain, empty, failure, call);
}

vqwf_handle* value(vqwf_handle* h, WEJobNodeDefaultValue* object) {
  return reinterpret_cast<vqwf_handle*>(vqwf_make_child<VqwfDefaultValueHandle>(
      __FILE__, vqwf_nodedefaultvalue_table, N(h), kChain, object, "(Process Job Wrapper)"));
}
vqwf_handle* mapping(vqwf_handle* h, WEJobNodeMapping* object) {
  return reinterpret_cast<vqwf_handle*>(vqwf_make_child<VqwfMappingHandle>(__FILE__, vqwf_mapping_table, N(h),
                                                                           kChain, object, "(Process Job Wrapper)"));
}

vqwf_handle* createDefaultValue(vqwf_handle* h, const char* name) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJobNode* node, WECallCtx* ctx, vqwf_handle*& r) {
    WEJobNodeDefaultValue* made = node->createDefaultValue(ctx, name);
    if (made == nullptr) return false;
    r = value(h, made);
    return true;
  });
}

vqwf_handle* createMapping(vqwf_handle* h, const char* name) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJobNode* node, WECallCtx* ctx, vqwf_handle*& r) {
    WEJobNodeMapping* made = node->createMapping(ctx, name);
    if (made == nullptr) return false;
    r = mapping(h, made);
    return true;
  });
}

/* Always a handle; no report. */
vqwf_handle* findDefaultValue(vqwf_handle* h, const char* name, int* notFound) {
  if (h == nullptr || notFound == nullptr) return nullptr;
  WEJobNodeDefaultValue* found = nullptr;
  if (h->object != nullptr) {
    WECallCtx ctx;
    found = static_cast<WEJobNode*>(h->object)->findDefaultValue(&ctx, name);
  }
  *notFound = found == nullptr ? 1 : 0;
  return value(h, found);
}

/* Always a handle; the context's message (empty) goes along the chain when
** nothing is found. */
vqwf_handle* findMapping(vqwf_handle* h, const char* name, int* notFound) {
  if (h == nullptr || notFound == nullptr) return nullptr;
  WEJobNodeMapping* found = nullptr;
  if (h->object != nullptr) {
    WECallCtx ctx;
    found = static_cast<WEJobNode*>(h->object)->findMapping(&ctx, name);
    if (found == nullptr) vqwf_report(N(h), kChain, ctx.message);
  }
  *notFound = found == nullptr ? 1 : 0;
  return mapping(h, found);
}

const char* getId(vqwf_handle* h) {
  if (h == nullptr || h->object == nullptr) return vqwf_empty();
  WECallCtx ctx;
  return vqwf_keep(N(h)->id, static_cast<WEJobNode*>(h->object)->getId(&ctx));
}

const char* getType(vqwf_handle* h) {
  if (h == nullptr || h->object == nullptr) return vqwf_empty();
  WECallCtx ctx;
  return vqwf_keep(N(h)->type, static_cast<WEJobNode*>(h->object)->getType(&ctx));
}

/* The node stays with its job. */
void release(vqwf_handle* h) { delete N(h); }

void setErrorSink(vqwf_handle* h, vqwf_error_sink* sink) {
  if (h != nullptr) h->sink = sink;
}

}  // namespace

/* Positional: the slots not offered yet are null. */
const vqwf_entry vqwf_jobnode_table[VQWF_JOBNODE_ENTRIES] = {
    nullptr, /* 0 */
    nullptr, /* 1 */
    nullptr, /* 2 */
    nullptr, /* 3 */
    nullptr, /* 4 */
    nullptr, /* 5 */
    VQWF_ENTRY(createDefaultValue), /* 6 */
    VQWF_ENTRY(createMapping), /* 7 */
    nullptr, /* 8 */
    nullptr, /* 9 */
    nullptr, /* 10 */
    nullptr, /* 11 */
    nullptr, /* 12 */
    nullptr, /* 13 */
    nullptr, /* 14 */
    nullptr, /* 15 */
    nullptr, /* 16 */
    nullptr, /* 17 */
    nullptr, /* 18 */
    VQWF_ENTRY(findDefaultValue), /* 19 */
    nullptr, /* 20 */
    nullptr, /* 21 */
    nullptr, /* 22 */
    nullptr, /* 23 */
    nullptr, /* 24 */
    nullptr, /* 25 */
    nullptr, /* 26 */
    nullptr, /* 27 */
    VQWF_ENTRY(findMapping), /* 28 */
    nullptr, /* 29 */
    nullptr, /* 30 */
    VQWF_ENTRY(getId), /* 31 */
    nullptr, /* 32 */
    nullptr, /* 33 */
    nullptr, /* 34 */
    nullptr, /* 35 */
    nullptr, /* 36 */
    nullptr, /* 37 */
    nullptr, /* 38 */
    nullptr, /* 39 */
    nullptr, /* 40 */
    VQWF_ENTRY(getType), /* 41 */
    nullptr, /* 42 */
    nullptr, /* 43 */
    VQWF_ENTRY(release), /* 44 */
    nullptr, /* 45 */
    nullptr, /* 46 */
    nullptr, /* 47 */
    nullptr, /* 48 */
    VQWF_ENTRY(setErrorSink), /* 49 */
    nullptr, /* 50 */
    nullptr, /* 51 */
    nullptr, /* 52 */
    nullptr, /* 53 */
    nullptr, /* 54 */
    nullptr, /* 55 */
    nullptr, /* 56 */
    nullptr, /* 57 */
    nullptr, /* 58 */
    nullptr, /* 59 */
};

VqwfJobNodeHandle* vqwf_jobnode_make(VqwfJobHandle* job, WEJobNode* node) {
  return vqwf_make_child<VqwfJobNodeHandle>(__FILE__, vqwf_jobnode_table, job, VQWF_CHAIN_JOB, node,
                                            "(Process Job Wrapper)");
}
