/*
** The job table of the plain-function interface, the execution handle
** embedded in each job handle with its completion adapter, and the cursors
** that cross the interface: the cursor handle over a WECursor and
** WECursorVQWF over a host cursor.
**
** Bounds. A job handle keeps one listing (state files) and ten text
** buffers, one per entry that hands texts out; the cursor handle keeps one
** buffer shared by its three text entries. Lengths from the host are byte
** counts: exactly that many bytes are read.
**
** Entries follow vqwf_forward; those that differ (no report, a result that
** is ignored, no handle use) say so. The execution table and its adapters
** are in vqflowrun_job_exec.cc. Tested by vqflowrun_test.cc.
*/
#include <atomic>
#include <string>

#include "impl_we_job.h"
#include "vqflowrun_impl.h"

namespace {

// Counts the completion adapters ever made and is not lowered when a job handle's release deletes
// them, so a test sees a reused adapter as a count that stays the same.
std::atomic<int> completionAdapters{0};

// The cast checks nothing: it relies on VqwfHandle having vqwf_handle's field order and on the
// caller passing a job handle. A null h gives a null pointer, so callers test h before they touch
// a field.
VqwfJobHandle* J(vqwf_handle* h) { return reinterpret_cast<VqwfJobHandle*>(h); }
vqwf_handle* out(void* h) { return reinterpret_cast<vqwf_handle*>(h); }

// One parent above the handle's own sink: a failure goes to the job's sink and then to the engine
// handle's.
const int kChain = VQWF_CHAIN_JOB;

// The lambda given as call fills its last argument r, which starts out as empty, and answers false
// to have ctx's message reported and failure returned. A null h, or one with a null object, gets
// empty and the lambda does not run. The pointer entries name R themselves, since it cannot be
// deduced from nullptr.
template <class R, class F>
R forward(vqwf_handle* h, R empty, R failure, F&& call) {
  return vqwf_forward<WEJob>(J(h), kChain, empty, failure, call);
}

/* A text of exactly length bytes, or false for a bad length. */
bool exactText(const char* text, int length, std::string& copy) {
  if (text == nullptr || length < 0) return false;
  // The copy puts a terminating zero behind the host's bytes, which need not have one, so that
  // c_str() can go to the model. With the text "<job/>xyz" and length 6 the copy is "<job/>";
  // length 0 gives an empty copy and is accepted.
  copy.assign(text, (size_t)length);
  return true;
}

// A failed allocation is reported in here, along the job's chain, and gives null. Callers inside
// forward therefore pass the null on as their result and still answer true; answering false would
// send a second report with the context's message.
template <class H>
H* child(vqwf_handle* h, const vqwf_entry* table, void* object, const char* wrapper) {
  return vqwf_make_child<H>(__FILE__, table, J(h), kChain, object, wrapper);
}

/* ---- text cursor, creators, deletes ---- */

/* Does not use the handle. */
vqwf_host_cursor* createTextCursor(vqwf_handle*) {
  // Nothing is read from h, so this entry works on a null handle and on one that wraps nothing.
  VqbTextCursor* cursor = createStringVQWFCursor();
  return cursor != nullptr ? static_cast<vqwf_host_cursor*>(cursor->getVQWFCursor()) : nullptr;
}

vqwf_handle* createDefaultValue(vqwf_handle* h, const char* name) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJob* job, WECallCtx* ctx, vqwf_handle*& r) {
    WEJobDefaultValue* value = job->createDefaultValue(ctx, name);
    if (value == nullptr) return false;
    // The new handle only points at the value, and its parent is h, through which its error
    // reports travel. The job handle therefore has to outlive it.
    r = out(child<VqwfDefaultValueHandle>(h, vqwf_jobdefaultvalue_table, value, "(Process Job Wrapper)"));
    return true;
  });
}

vqwf_handle* createNode(vqwf_handle* h, const char* type, const char* id) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJob* job, WECallCtx* ctx, vqwf_handle*& r) {
    WEJobNode* node = job->createNode(ctx, type, id);
    if (node == nullptr) return false;
    r = out(vqwf_jobnode_make(J(h), node));
    return true;
  });
}

vqwf_handle* createResource(vqwf_handle* h, const char* type, const char* id) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJob* job, WECallCtx* ctx, vqwf_handle*& r) {
    WEResource* resource = job->createResource(ctx, type, id);
    if (resource == nullptr) return false;
    r = out(child<VqwfResourceHandle>(h, vqwf_resource_table, resource, "(Process Job Wrapper)"));
    return true;
  });
}

vqwf_handle* createVariableDefinition(vqwf_handle* h, const char* name) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJob* job, WECallCtx* ctx, vqwf_handle*& r) {
    WEJobVariableDefinition* definition = job->createVariableDefinition(ctx, name);
    if (definition == nullptr) return false;
    r = out(child<VqwfVariableDefinitionHandle>(h, vqwf_variabledefinition_table, definition,
                                                "(Variable Definition Wrapper)"));
    return true;
  });
}

/* No report. */
int deleteDefaultValue(vqwf_handle* h, const char* name) {
  // An empty handle counts as success, as in forward. The context exists only because the model's
  // method takes one; its message is dropped, and the host sees just the -1.
  if (h == nullptr || J(h)->object == nullptr) return 0;
  WECallCtx ctx;
  return J(h)->job()->deleteDefaultValue(&ctx, name) ? 0 : -1;
}
int deleteDefaultValueAt(vqwf_handle* h, int index) {
  if (h == nullptr || J(h)->object == nullptr) return 0;
  WECallCtx ctx;
  return J(h)->job()->deleteDefaultValueAt(&ctx, index) ? 0 : -1;
}

/* The deletes of nodes, resources and definitions: 0/1. */
#define VQWF_JOB_DELETE(entry, arg_type)                                                                  \
  int entry(vqwf_handle* h, arg_type arg) {                                                               \
    return forward<int>(h, 0, 1, [&](WEJob* job, WECallCtx* ctx, int&) { return job->entry(ctx, arg); }); \
  }
// Each line defines an entry that has the name of the WEJob method it calls, so the two names have
// to change together, and with them the table below. Failure is 1 here, while the default value
// deletes above answer -1.
VQWF_JOB_DELETE(deleteNode, const char*)
VQWF_JOB_DELETE(deleteNodeAt, int)
VQWF_JOB_DELETE(deleteResource, const char*)
VQWF_JOB_DELETE(deleteResourceAt, int)
VQWF_JOB_DELETE(deleteVariableDefinition, const char*)
VQWF_JOB_DELETE(deleteVariableDefinitionAt, int)
#undef VQWF_JOB_DELETE

/* ---- ids, document, inputs ---- */

/* A failure gives null, not the empty text. */
const char* setId(vqwf_handle* h, const char* id) {
  // An empty handle gives the empty text, a refusal by the model gives null, so the host can tell
  // the two apart.
  return forward<const char*>(h, vqwf_empty(), nullptr, [&](WEJob* job, WECallCtx* ctx, const char*& r) {
    VqbString made;
    if (!job->setId(ctx, made, id)) return false;
    // The model writes to a local text and the buffer is replaced only on success, so a text
    // handed out earlier survives a failed call. This buffer is not the one getId uses, so the
    // results of both entries can be held at the same time.
    r = vqwf_keep(J(h)->setIdText, made);
    return true;
  });
}

// Failure is 1, for a missing output pointer too, which is not reported. The outputs are written
// only when the model has produced the document; they have no preset, so a host sets its own
// before the call. The text lies in the handle's buffer until the next successful call.
int toXml(vqwf_handle* h, const char** text, int* length) {
  if (!text || !length) return 1;
  return forward<int>(h, 0, 1, [&](WEJob* job, WECallCtx* ctx, int&) {
    VqbString xml;
    if (!job->toXml(ctx, xml)) return false;
    *text = vqwf_keep(J(h)->xml, xml);
    *length = (int)J(h)->xml.length();
    return true;
  });
}

// Same answers as setId: the empty text for an empty handle, null after a reported failure. An
// input that exists but is empty also gives the empty text.
const char* getInput(vqwf_handle* h, const char* name) {
  return forward<const char*>(h, vqwf_empty(), nullptr, [&](WEJob* job, WECallCtx* ctx, const char*& r) {
    VqbString value;
    if (!job->getInput(ctx, name, value)) return false;
    r = vqwf_keep(J(h)->input, value);
    return true;
  });
}

int getInputAt(vqwf_handle* h, int index, const char** name, const char** value) {
  // Tested before the presets, which write through both pointers.
  if (!name || !value) return 1;
  *name = vqwf_empty();
  *value = vqwf_empty();
  return forward<int>(h, 0, 1, [&](WEJob* job, WECallCtx* ctx, int&) {
    // Both texts come into locals first and then go to two separate buffers, so the name and the
    // value stay valid together until the next successful call.
    VqbString n, v;
    if (!job->getInputAt(ctx, index, n, v)) return false;
    *name = vqwf_keep(J(h)->inputName, n);
    *value = vqwf_keep(J(h)->inputValue, v);
    return true;
  });
}

/* The counts that hand the model's count out as it stands. */
template <class F>
int countOf(vqwf_handle* h, int failure, F&& call) {
  // The model writes straight into forward's result, which starts at 0. When the call fails, that
  // value is dropped and failure is returned instead.
  return forward<int>(h, 0, failure, [&](WEJob* job, WECallCtx* ctx, int& r) { return call(job, ctx, &r); });
}

int getInputCount(vqwf_handle* h) {
  return countOf(h, -1, [](WEJob* job, WECallCtx* ctx, int* n) { return job->getInputCount(ctx, n); });
}

/* ---- lookups ---- */

/* Always a handle; not-found 1 when the model finds nothing. No report. */
vqwf_handle* findDefaultValue(vqwf_handle* h, const char* name, int* notFound) {
  // The one way to a null answer apart from a failed allocation. Everything later can use h and
  // notFound freely.
  if (h == nullptr || notFound == nullptr) return nullptr;
  *notFound = 0;
  WEJobDefaultValue* value = nullptr;
  if (J(h)->object != nullptr) {
    WECallCtx ctx;
    value = J(h)->job()->findDefaultValue(&ctx, name);
  }
  // Covers both a job that lacks the name and a handle that wraps nothing. The handle made next
  // then has a null object, which entries built on vqwf_forward answer with their empty result.
  if (value == nullptr) *notFound = 1;
  return out(child<VqwfDefaultValueHandle>(h, vqwf_jobdefaultvalue_table, value, "(Process Job Wrapper)"));
}

/* No report. */
vqwf_handle* getDefaultValueAt(vqwf_handle* h, int index) {
  if (h == nullptr || J(h)->object == nullptr) return nullptr;
  WECallCtx ctx;
  WEJobDefaultValue* value = J(h)->job()->getDefaultValueAt(&ctx, index);
  if (value == nullptr) return nullptr;
  return out(child<VqwfDefaultValueHandle>(h, vqwf_jobdefaultvalue_table, value, "(Process Job Wrapper)"));
}

/* 0 when the model fails, without a report. */
int getDefaultValueCount(vqwf_handle* h) {
  if (h == nullptr || J(h)->object == nullptr) return 0;
  WECallCtx ctx;
  int count = 0;
  // A failure and an empty list both answer 0, so the host cannot tell them apart here; a count
  // the model wrote before failing is not used.
  return J(h)->job()->getDefaultValueCount(&ctx, &count) ? count : 0;
}

/* The model's answer is ignored; the value is converted. */
int getErrorBehavior(vqwf_handle* h) {
  if (h == nullptr || J(h)->object == nullptr) return 0;
  WECallCtx ctx;
  // The preset matters because the call's answer is not looked at: when the model writes nothing,
  // the entry gives 0.
  int value = 0;
  J(h)->job()->getErrorBehavior(&ctx, &value);
  // Codes 0 to 3 pass and the rest become 0, so 3 stays 3 while 4 and -1 both give 0.
  // setErrorBehavior applies the same limit on the way in.
  return vqwf_code(value, 3);
}
int getMapFailBehavior(vqwf_handle* h) {
  if (h == nullptr || J(h)->object == nullptr) return 0;
  WECallCtx ctx;
  int value = 0;
  J(h)->job()->getMapFailBehavior(&ctx, &value);
  // The limit is 2 here, not 3 as for the error behaviour: a 3 from the model is handed out as 0.
  return vqwf_code(value, 2);
}

/* The execution handle is the job handle's embedded header; the first
** success keeps the WEExec and makes the completion adapter. */
vqwf_handle* getExec(vqwf_handle* h) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJob* job, WECallCtx* ctx, vqwf_handle*& r) {
    VqwfExecHandle& exec = J(h)->exec;
    // Only the first successful call asks the model; later ones give out the same embedded handle.
    // Since it is part of the job handle, it ends with the job handle's release and is not freed
    // on its own.
    if (exec.object == nullptr) {
      WEExec* made = job->getExec(ctx);
      if (made == nullptr) return false;
      // Taken with a null record because no run has started yet; the adapter merely has to exist
      // before the execution is handed out.
      VQWFExecComplete* first = vqwfTakeCompletion(&exec, nullptr);
      if (first == nullptr) {
        // vqwfTakeCompletion reports nothing itself, so the message is put in the context for
        // forward to send.
        ctx->message = vqwf_no_memory(__FILE__, __LINE__, "(Process Job Wrapper callbacks)");
        return false;
      }
      // vqwfTakeCompletion marks what it gives out as busy. Without clearing the mark, the first
      // run would pass this adapter over and make a second one.
      first->busy = false;
      // Stored last, as the sign that the set-up is complete. If the adapter could not be made,
      // the object stays null and the next call starts again.
      exec.object = made;
    }
    r = out(&exec);
    return true;
  });
}

const char* getId(vqwf_handle* h) {
  // Both results are the empty text, so unlike setId a failure shows only through the report.
  return forward<const char*>(h, vqwf_empty(), vqwf_empty(), [&](WEJob* job, WECallCtx* ctx, const char*& r) {
    VqbString id;
    if (!job->getId(ctx, id)) return false;
    r = vqwf_keep(J(h)->id, id);
    return true;
  });
}

/* No model call. */
int isConverted(vqwf_handle* h) { return h != nullptr && J(h)->converted ? 1 : 0; }

/* Always a handle; the model's not-found message is reported. */
vqwf_handle* findNode(vqwf_handle* h, const char* id, int* notFound) {
  if (h == nullptr || notFound == nullptr) return nullptr;
  *notFound = 0;
  WEJobNode* node = nullptr;
  // On an empty handle the model is not asked and nothing is reported, yet the answer is still
  // not-found 1 with a handle that wraps nothing.
  if (J(h)->object != nullptr) {
    WECallCtx ctx;
    node = J(h)->job()->findNode(&ctx, id);
    if (node == nullptr) vqwf_report(J(h), kChain, ctx.message);
  }
  if (node == nullptr) *notFound = 1;
  return out(vqwf_jobnode_make(J(h), node));
}

vqwf_handle* getNodeAt(vqwf_handle* h, int index) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJob* job, WECallCtx* ctx, vqwf_handle*& r) {
    WEJobNode* node = job->getNodeAt(ctx, index);
    if (node == nullptr) return false;
    r = out(vqwf_jobnode_make(J(h), node));
    return true;
  });
}

/* The count as it stands, also when the model fails. */
int getNodeCount(vqwf_handle* h) {
  if (h == nullptr || J(h)->object == nullptr) return 0;
  WECallCtx ctx;
  // Preset because the model's answer is ignored: a failing call that writes nothing gives 0, one
  // that has written a count gives that count. The counts of resources and variable definitions
  // work the same way.
  int count = 0;
  J(h)->job()->getNodeCount(&ctx, &count);
  return count;
}

vqwf_handle* getPropertySet(vqwf_handle* h) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJob* job, WECallCtx* ctx, vqwf_handle*& r) {
    FlowPropertySet* set = job->getPropertySet(ctx);
    if (set == nullptr) return false;
    r = out(vqwf_propertyset_make(J(h), set));
    return true;
  });
}

/* Always a handle; the context's message (empty) is reported when the
** model finds nothing. */
vqwf_handle* findResource(vqwf_handle* h, const char* id, int* notFound) {
  if (h == nullptr || notFound == nullptr) return nullptr;
  *notFound = 0;
  WEResource* resource = nullptr;
  if (J(h)->object != nullptr) {
    WECallCtx ctx;
    resource = J(h)->job()->findResource(&ctx, id);
    // Reported inside the block, while the context still exists; it is gone by the time notFound
    // is set.
    if (resource == nullptr) vqwf_report(J(h), kChain, ctx.message);
  }
  if (resource == nullptr) *notFound = 1;
  return out(child<VqwfResourceHandle>(h, vqwf_resource_table, resource, "(Process Job Wrapper)"));
}

vqwf_handle* getResourceAt(vqwf_handle* h, int index) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJob* job, WECallCtx* ctx, vqwf_handle*& r) {
    WEResource* resource = job->getResourceAt(ctx, index);
    if (resource == nullptr) return false;
    r = out(child<VqwfResourceHandle>(h, vqwf_resource_table, resource, "(Process Job Wrapper)"));
    return true;
  });
}

int getResourceCount(vqwf_handle* h) {
  if (h == nullptr || J(h)->object == nullptr) return 0;
  WECallCtx ctx;
  int count = 0;
  J(h)->job()->getResourceCount(&ctx, &count);
  return count;
}

/* The sub-job handle's parent is the engine handle. */
vqwf_handle* getSubJob(vqwf_handle* h, const char* nodeId, int instance) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJob* job, WECallCtx* ctx, vqwf_handle*& r) {
    WEJob* sub = job->getSubJob(ctx, nodeId, instance);
    if (sub == nullptr) return false;
    // vqwf_job_make takes over the reference in sub and releases it itself if no handle can be
    // made, so nothing is released here. The new handle is marked as not converted and the host
    // has to release it separately from this one.
    r = out(vqwf_job_make(J(h)->engineHandle(), sub, false));
    return true;
  });
}

vqwf_handle* getRootNode(vqwf_handle* h) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJob* job, WECallCtx* ctx, vqwf_handle*& r) {
    WEJobNode* node = job->getRootNode(ctx);
    if (node == nullptr) return false;
    r = out(vqwf_jobnode_make(J(h), node));
    return true;
  });
}

vqwf_handle* findVariableDefinition(vqwf_handle* h, const char* name, int* notFound) {
  if (h == nullptr || notFound == nullptr) return nullptr;
  *notFound = 0;
  WEJobVariableDefinition* definition = nullptr;
  if (J(h)->object != nullptr) {
    WECallCtx ctx;
    definition = J(h)->job()->findVariableDefinition(&ctx, name);
    // Unlike findDefaultValue, a miss is reported as well as flagged, so a host with an error sink
    // hears of each name it merely probes for.
    if (definition == nullptr) vqwf_report(J(h), kChain, ctx.message);
  }
  if (definition == nullptr) *notFound = 1;
  return out(child<VqwfVariableDefinitionHandle>(h, vqwf_variabledefinition_table, definition,
                                                 "(Variable Definition Wrapper)"));
}

vqwf_handle* getVariableDefinitionAt(vqwf_handle* h, int index) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJob* job, WECallCtx* ctx, vqwf_handle*& r) {
    WEJobVariableDefinition* definition = job->getVariableDefinitionAt(ctx, index);
    if (definition == nullptr) return false;
    r = out(child<VqwfVariableDefinitionHandle>(h, vqwf_variabledefinition_table, definition,
                                                "(Variable Definition Wrapper)"));
    return true;
  });
}

int getVariableDefinitionCount(vqwf_handle* h) {
  if (h == nullptr || J(h)->object == nullptr) return 0;
  WECallCtx ctx;
  int count = 0;
  J(h)->job()->getVariableDefinitionCount(&ctx, &count);
  return count;
}

int getVariableDefinitionsText(vqwf_handle* h, const char** text, int* length) {
  if (!text || !length) return -1;
  return forward<int>(h, 0, -1, [&](WEJob* job, WECallCtx* ctx, int&) {
    VqbString beans;
    // The downcast is not checked at run time: the object behind a job handle has to be a
    // WEJobImpl.
    if (!static_cast<WEJobImpl*>(job)->writeVariableDefinitionBeans(ctx, beans)) return false;
    *text = vqwf_keep(J(h)->definitions, beans);
    *length = (int)J(h)->definitions.length();
    return true;
  });
}

/* ---- paste and load ---- */

/* Another job handle that wraps nothing makes the entry do nothing. */
int pasteJob(vqwf_handle* h, vqwf_handle* other) {
  // Tested before h, so an empty source gives 0 without a report even when h is in order. The
  // source has to be a job handle, as its kind is not checked.
  if (other == nullptr || J(other)->object == nullptr) return 0;
  return forward<int>(h, 0, -1,
                      [&](WEJob* job, WECallCtx* ctx, int&) { return job->pasteJob(ctx, J(other)->job(), nullptr); });
}

int pasteXml(vqwf_handle* h, const char* text, int length) {
  std::string copy;
  // Bad arguments answer -1 without a report, but only on a handle that wraps a job; a null or
  // empty handle keeps the 0 that forward would give it. loadNodeXml and loadXml make the same
  // distinction.
  if (!exactText(text, length, copy)) return h != nullptr && J(h)->object != nullptr ? -1 : 0;
  return forward<int>(h, 0, -1, [&](WEJob* job, WECallCtx* ctx, int&) { return job->pasteXml(ctx, copy.c_str(), nullptr); });
}

/* A node handle already in *node names the node to load into; otherwise a
** new handle for the node made is written there on success. */
int loadNodeXml(vqwf_handle* h, const char* text, int length, vqwf_handle** node) {
  std::string copy;
  if (node == nullptr || !exactText(text, length, copy)) return h != nullptr && J(h)->object != nullptr ? -1 : 0;
  return forward<int>(h, 0, -1, [&](WEJob* job, WECallCtx* ctx, int&) {
    // The model gets the address of target: a node passed in is the one to load into, and with a
    // null target the model can hand back the node it made.
    WEJobNode* target = *node != nullptr ? static_cast<WEJobNode*>((*node)->object) : nullptr;
    if (!job->loadNodeXml(ctx, copy.c_str(), &target)) return false;
    // A handle the host passed in is left as it is; only a null *node is replaced, so a new handle
    // cannot overwrite one the host still owns.
    if (*node == nullptr && target != nullptr) {
      VqwfJobNodeHandle* made = vqwf_jobnode_make(J(h), target);
      if (made == nullptr) return false;
      *node = out(made);
    }
    return true;
  });
}

int loadJob(vqwf_handle* h, vqwf_handle* other) {
  if (other == nullptr || J(other)->object == nullptr) return 0;
  // Both jobs are borrowed for the call; the host still has to release each handle.
  return forward<int>(h, 0, -1, [&](WEJob* job, WECallCtx* ctx, int&) { return job->loadJob(ctx, J(other)->job()); });
}

int loadXml(vqwf_handle* h, const char* text, int length) {
  std::string copy;
  if (!exactText(text, length, copy)) return h != nullptr && J(h)->object != nullptr ? -1 : 0;
  return forward<int>(h, 0, -1, [&](WEJob* job, WECallCtx* ctx, int&) { return job->loadXml(ctx, copy.c_str()); });
}

void release(vqwf_handle* h) {
  // Releasing null does nothing. Otherwise h and its embedded execution handle are both gone
  // afterwards, together with the texts handed out from their buffers.
  if (h == nullptr) return;
  VqwfJobHandle* j = J(h);
  // Cursors are owned by their listings, and VqwfRows has no destructor that would release them,
  // so each listing is dropped by hand before the handle is deleted. A listing added to the handle
  // needs a line here.
  j->stateFiles.drop();
  j->exec.nodeVariables.drop();
  j->exec.jobVariables.drop();
  for (VQWFExecComplete* adapter : j->exec.completes) delete adapter;
  delete j->exec.event;
  delete j->exec.state;
  if (j->object != nullptr) j->job()->release();
  // These adapters outlived their job node handles because the model still held their views. They
  // can go only now that the job has been released.
  for (VQWFProcessNodeCB* retired : j->retiredCallbacks) delete retired;
  delete j;
}

int saveToFile(vqwf_handle* h, const char* path) {
  return forward<int>(h, 0, -1, [&](WEJob* job, WECallCtx* ctx, int&) { return job->saveToFile(ctx, path); });
}

int setInput(vqwf_handle* h, const char* name, const char* value) {
  // The value goes through unchanged, null included; setInputsText relies on the same model call
  // with a null value for an attribute that has no name.
  return forward<int>(h, 0, -1, [&](WEJob* job, WECallCtx* ctx, int&) { return job->setInput(ctx, name, value); });
}

/* The attributes of the text become inputs in their order; those set
** before a failing one stay set. */
int setInputsText(vqwf_handle* h, const char* text) {
  // vqwf_set_attributes does not look at the handle's object, and the lambda below uses the job
  // directly, so an empty handle has to be turned away here.
  if (h == nullptr || J(h)->object == nullptr) return 0;
  return vqwf_set_attributes(J(h), kChain, text, "Failed to parse job options.", "Failed to set job option '%s' (%s).",
                             [&](WECallCtx* ctx, const char* name, const char* value) {
                               // Runs once for each attribute with a fresh context, so the message
                               // in a failure report belongs to the attribute that failed.
                               return J(h)->job()->setInput(ctx, name, value);
                             });
}

/* Always 0; the code is converted and nothing is reported. */
int setErrorBehavior(vqwf_handle* h, int code) {
  if (h != nullptr && J(h)->object != nullptr) {
    WECallCtx ctx;
    // Out-of-range codes are stored as 0 rather than refused: 4 sets 0, 3 sets 3.
    J(h)->job()->setErrorBehavior(&ctx, vqwf_code(code, 3));
  }
  return 0;
}
int setMapFailBehavior(vqwf_handle* h, int code) {
  if (h != nullptr && J(h)->object != nullptr) {
    WECallCtx ctx;
    J(h)->job()->setMapFailBehavior(&ctx, vqwf_code(code, 2));
  }
  return 0;
}

void setErrorSink(vqwf_handle* h, vqwf_error_sink* sink) {
  // Does not need a wrapped job, so a sink can also be set on an empty handle. A null sink takes
  // the current one away.
  if (h != nullptr) J(h)->sink = sink;
}

/* ---- state files and lineage ---- */

int getStateFileCount(vqwf_handle* h, const char* directory) {
  // Dropped before anything can fail, so a count that fails does not leave the rows of an earlier
  // directory readable. It also puts the position back to -1, ahead of the first row.
  if (h != nullptr) J(h)->stateFiles.drop();
  return forward<int>(h, 0, -1, [&](WEJob* job, WECallCtx* ctx, int& r) {
    VqwfRows& rows = J(h)->stateFiles;
    if (!job->getStateFilesCursor(ctx, directory, &rows.cursor) || rows.cursor == nullptr) {
      // Cleared so that getStateFileAt finds no cursor after a failure, whatever the model left in
      // the pointer.
      rows.cursor = nullptr;
      return false;
    }
    if (!rows.cursor->getRowCount(r)) {
      // The cursor holds the reason, while forward reports the context's message, so the text is
      // moved across. The cursor itself stays in the listing until the next count or the release.
      rows.cursor->getLastError(ctx->message);
      return false;
    }
    return true;
  });
}

int deleteStateFile(vqwf_handle* h, const char* path) {
  return forward<int>(h, 0, -1, [&](WEJob* job, WECallCtx* ctx, int&) { return job->deleteStateFile(ctx, path); });
}

int getStateFileAt(vqwf_handle* h, int index, const char** stateFile, const char** timeStamp) {
  if (h == nullptr || !stateFile || !timeStamp) return -1;
  VqwfJobHandle* j = J(h);
  // Needs an earlier getStateFileCount, which opens the cursor. The seek does its own reporting
  // along the job's chain, so only -1 is left to answer here.
  if (!vqwf_seek_row(j, kChain, j->stateFiles, index)) return -1;
  VqbString text;
  // Column 0 is the state file and column 1 its time stamp. One local serves both in turn, since
  // each is copied to its own buffer before the next read.
  j->stateFiles.cursor->getValue(text, 0);
  *stateFile = vqwf_keep(j->stateFile, text);
  j->stateFiles.cursor->getValue(text, 1);
  *timeStamp = vqwf_keep(j->timeStamp, text);
  return 0;
}

int analyzeLineage(vqwf_handle* h, const char* jobPath, const char** text, int* length) {
  if (!text || !length) return -1;
  return forward<int>(h, 0, -1, [&](WEJob* job, WECallCtx* ctx, int&) {
    VqbString lineage;
    if (!job->analyzeLineage(ctx, jobPath, lineage)) return false;
    *text = vqwf_keep(J(h)->lineage, lineage);
    *length = (int)J(h)->lineage.length();
    return true;
  });
}

}  // namespace

// The order is the interface: a host picks an entry by its slot, so createTextCursor has to stay
// slot 0 and toXml slot 14. VQWF_ENTRY casts the signatures away, so the compiler notices neither
// swapped lines nor a changed parameter list, and a missing line at the end would leave a null
// slot.
const vqwf_entry vqwf_job_table[VQWF_JOB_ENTRIES] = {
    VQWF_ENTRY(createTextCursor),
    VQWF_ENTRY(createDefaultValue),
    VQWF_ENTRY(createNode),
    VQWF_ENTRY(createResource),
    VQWF_ENTRY(createVariableDefinition),
    VQWF_ENTRY(deleteDefaultValue),
    VQWF_ENTRY(deleteDefaultValueAt),
    VQWF_ENTRY(deleteNode),
    VQWF_ENTRY(deleteNodeAt),
    VQWF_ENTRY(deleteResource),
    VQWF_ENTRY(deleteResourceAt),
    VQWF_ENTRY(deleteVariableDefinition),
    VQWF_ENTRY(deleteVariableDefinitionAt),
    VQWF_ENTRY(setId),
    VQWF_ENTRY(toXml),
    VQWF_ENTRY(getInput),
    VQWF_ENTRY(getInputAt),
    VQWF_ENTRY(getInputCount),
    VQWF_ENTRY(findDefaultValue),
    VQWF_ENTRY(getDefaultValueAt),
    VQWF_ENTRY(getDefaultValueCount),
    VQWF_ENTRY(getErrorBehavior),
    VQWF_ENTRY(getExec),
    VQWF_ENTRY(getId),
    VQWF_ENTRY(isConverted),
    VQWF_ENTRY(getMapFailBehavior),
    VQWF_ENTRY(findNode),
    VQWF_ENTRY(getNodeAt),
    VQWF_ENTRY(getNodeCount),
    VQWF_ENTRY(getPropertySet),
    VQWF_ENTRY(findResource),
    VQWF_ENTRY(getResourceAt),
    VQWF_ENTRY(getResourceCount),
    VQWF_ENTRY(getSubJob),
    VQWF_ENTRY(getRootNode),
    VQWF_ENTRY(findVariableDefinition),
    VQWF_ENTRY(getVariableDefinitionAt),
    VQWF_ENTRY(getVariableDefinitionCount),
    VQWF_ENTRY(getVariableDefinitionsText),
    VQWF_ENTRY(pasteJob),
    VQWF_ENTRY(pasteXml),
    VQWF_ENTRY(loadNodeXml),
    VQWF_ENTRY(loadJob),
    VQWF_ENTRY(loadXml),
    VQWF_ENTRY(release),
    VQWF_ENTRY(saveToFile),
    VQWF_ENTRY(setInput),
    VQWF_ENTRY(setInputsText),
    VQWF_ENTRY(setErrorBehavior),
    VQWF_ENTRY(setErrorSink),
    VQWF_ENTRY(setMapFailBehavior),
    VQWF_ENTRY(getStateFileCount),
    VQWF_ENTRY(deleteStateFile),
    VQWF_ENTRY(getStateFileAt),
    VQWF_ENTRY(analyzeLineage),
};

/* complete(record, 1 or 0, error text); true when no record is set. The
** adapter is free for the next run once its record is read, before the
** call, since the host may release the job handle from its record. */
bool VQWFExecComplete::onComplete(bool success, const VqbString& message) {
  typedef int (*Fn)(vqwf_callback*, int, const char*);
  // Read once and kept in a local. As soon as busy is false, another thread can take this adapter
  // for the next run and store that run's record over this one.
  vqwf_callback* given = record.load();
  busy = false;
  Fn call = vqwf_record_entry<Fn>(given);
  if (call == nullptr) return true;
  // The host answers 0 for success, which becomes true. Its record may release the job handle and
  // delete this adapter, so no member may be touched from the call onwards.
  return call(given, success ? 1 : 0, message.c_str()) == 0;
}

VQWFExecComplete* vqwfTakeCompletion(VqwfExecHandle* x, vqwf_callback* record) {
  // Keeps two runs that start together from choosing the same free adapter and from growing the
  // list at the same time. onComplete clears busy without the lock, which works because the flag
  // is atomic.
  std::lock_guard<std::mutex> hold(x->completesLock);
  VQWFExecComplete* free = nullptr;
  for (VQWFExecComplete* adapter : x->completes)
    if (!adapter->busy) {
      free = adapter;
      break;
    }
  // Reached when every adapter still waits for its run to end. If run A is busy as run B starts, a
  // second adapter is made; once A has ended, run C takes the first again and the list stays at
  // two.
  if (free == nullptr) {
    free = new (std::nothrow) VQWFExecComplete();
    if (free == nullptr) return nullptr;
    // Growing the vector can throw. The adapter is then in no list that release would walk, so it
    // is deleted here and the caller gets null, as for a failed allocation.
    try {
      x->completes.push_back(free);
    } catch (...) {
      delete free;
      return nullptr;
    }
    completionAdapters++;
  }
  // The record is in place before the adapter is marked busy and handed out, so the run that gets
  // it finds its own record.
  free->record = record;
  free->busy = true;
  return free;
}

int vqwfTestCompletionAdapters() { return completionAdapters.load(); }

/* ---- cursor handles ------------------------------------------------------ */

namespace {

VqwfCursorHandle* C(vqwf_cursor* h) { return reinterpret_cast<VqwfCursorHandle*>(h); }

/* Slots 0 to 3, 9 and 12: not offered, 1 whatever the arguments. */
int notOffered(vqwf_cursor*) { return 1; }

int cursorColumnName(vqwf_cursor* h, int index, const char** text) {
  // These entries answer 1 on failure and report nowhere, since a cursor handle has no error sink;
  // the host asks cursorLastError instead.
  if (h == nullptr || text == nullptr || C(h)->cursor == nullptr) return 1;
  VqbString name;
  C(h)->cursor->getColumnName(name, index);
  *text = vqwf_keep(C(h)->text, name);
  return 0;
}
const char* cursorLastError(vqwf_cursor* h) {
  if (h == nullptr || C(h)->cursor == nullptr) return vqwf_empty();
  VqbString error;
  C(h)->cursor->getLastError(error);
  // Shares one buffer with the column name and value entries, so each of the three invalidates the
  // text that the others handed out. A host copies a cell before it reads the next.
  return vqwf_keep(C(h)->text, error);
}
int cursorColumnCount(vqwf_cursor* h) {
  // 0 for a missing cursor, while cursorRowCount answers -1 in that case.
  return h != nullptr && C(h)->cursor != nullptr ? C(h)->cursor->getColumnCount() : 0;
}
int cursorRowCount(vqwf_cursor* h) {
  int count = 0;
  if (h == nullptr || C(h)->cursor == nullptr || !C(h)->cursor->getRowCount(count)) return -1;
  return count;
}
int cursorValue(vqwf_cursor* h, int column, const char** text) {
  if (h == nullptr || text == nullptr || C(h)->cursor == nullptr) return 1;
  VqbString value;
  // The model's getValue gives no success flag, so a column it cannot deliver is not noticed here
  // and the entry still answers 0.
  C(h)->cursor->getValue(value, column);
  *text = vqwf_keep(C(h)->text, value);
  return 0;
}
int cursorNext(vqwf_cursor* h) {
  if (h == nullptr || C(h)->cursor == nullptr) return -1;
  int step = C(h)->cursor->next();
  // The two sides number their steps differently: the model's 1 for a row becomes 0, its 0 for the
  // end becomes 1, and any other value becomes -1.
  return step == 1 ? 0 : step == 0 ? 1 : -1;
}
void cursorRelease(vqwf_cursor* h) {
  if (h == nullptr) return;
  // The handle owns its cursor, so both go together. A handle without a cursor is simply deleted.
  if (C(h)->cursor != nullptr) C(h)->cursor->release();
  delete C(h);
}
int cursorReset(vqwf_cursor* h) { return h != nullptr && C(h)->cursor != nullptr && C(h)->cursor->reset() ? 0 : 1; }

}  // namespace

// Slots are found by position, so the entries that are not offered still fill their places:
// without the four at the start, cursorColumnName would no longer be slot 4.
const vqwf_entry vqwf_cursor_table[VQWF_CURSOR_ENTRIES] = {
    VQWF_ENTRY(notOffered),        VQWF_ENTRY(notOffered),      VQWF_ENTRY(notOffered),
    VQWF_ENTRY(notOffered),        VQWF_ENTRY(cursorColumnName), VQWF_ENTRY(cursorLastError),
    VQWF_ENTRY(cursorColumnCount), VQWF_ENTRY(cursorRowCount),  VQWF_ENTRY(cursorValue),
    VQWF_ENTRY(notOffered),        VQWF_ENTRY(cursorNext),      VQWF_ENTRY(cursorRelease),
    VQWF_ENTRY(notOffered),        VQWF_ENTRY(cursorReset),
};

VqwfCursorHandle* vqwf_cursor_make(WECursor* cursor) {
  auto* made = new (std::nothrow) VqwfCursorHandle();
  if (made == nullptr) {
    // Ownership passes in on every path, so the caller must not release the cursor after a null
    // answer. A null cursor is accepted and gives a handle whose entries answer as if there were
    // no data.
    if (cursor != nullptr) cursor->release();
    return nullptr;
  }
  made->table = vqwf_cursor_table;
  made->cursor = cursor;
  return made;
}

/* ---- WECursorVQWF -------------------------------------------------------- */

namespace {
// These have to match the host's functions exactly, because slot casts a table entry to the type
// named at the call without any check.
typedef const char* (*HostText)(vqwf_host_cursor*);
typedef int (*HostInt)(vqwf_host_cursor*);
typedef int (*HostCell)(vqwf_host_cursor*, int, const char**);
template <class F>
F slot(vqwf_host_cursor* host, int index) {
  // The entry is used as it stands, so the host's table needs a function in each slot that
  // WECursorVQWF calls.
  return reinterpret_cast<F>(host->table[index]);
}
}  // namespace

void WECursorVQWF::getLastError(VqbString& text) {
  const char* error = slot<HostText>(host_, VQWF_CURSOR_GETLASTERROR)(host_);
  // A null from the host becomes the empty text before it reaches the VqbString.
  text = error != nullptr ? error : "";
}

int WECursorVQWF::next() {
  int step = slot<HostInt>(host_, VQWF_CURSOR_NEXT)(host_);
  // The reverse of cursorNext: the host's 0 for a row becomes 1, a positive value for the end
  // becomes 0, a negative one becomes 2. An end passed through both therefore goes from 1 to 0 and
  // back to 1.
  return step == 0 ? 1 : step > 0 ? 0 : 2;
}

int WECursorVQWF::getColumnCount() { return slot<HostInt>(host_, VQWF_CURSOR_GETCOLUMNCOUNT)(host_); }

void WECursorVQWF::getColumnName(VqbString& text, int index) {
  const char* name = nullptr;
  // A failed call and a null name both end as the empty text, since this method has no way to
  // answer failure. Writing text in each case also keeps a previous name from staying in it.
  if (slot<HostCell>(host_, VQWF_CURSOR_GETCOLUMNNAME)(host_, index, &name) != 0 || name == nullptr) text = "";
  else text = name;
}

void WECursorVQWF::getValue(VqbString& text, int column) {
  const char* value = nullptr;
  // A cell that could not be read looks the same as an empty one to the model; only getLastError
  // can tell more.
  if (slot<HostCell>(host_, VQWF_CURSOR_GETVALUE)(host_, column, &value) != 0 || value == nullptr) text = "";
  else text = value;
}

bool WECursorVQWF::getRowCount(int& count) {
  int n = slot<HostInt>(host_, VQWF_CURSOR_GETROWCOUNT)(host_);
  // A negative answer means the host cannot tell its row count: -1 gives count 0 and false, while
  // 0 gives count 0 and true for an empty listing.
  count = n < 0 ? 0 : n;
  return n >= 0;
}

bool WECursorVQWF::reset() { return slot<HostInt>(host_, VQWF_CURSOR_RESET)(host_) == 0; }
