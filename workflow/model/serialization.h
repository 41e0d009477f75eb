/*
** The job document: the XML text of a workflow job (root "velquordocument",
** class "wfjob", version "1") with its settings, property set, variable
** definitions, default values, nodes with mappings, contained nodes and
** successor links, and its resources; with execution state, the sections
** that exec/serialization_exec.cc writes and reads (wf_upper.h), restored
** in a non-zero mode.
** Tested by serialization_test.cc and fuzz/fuzz_wf_document.cc.
*/
#ifndef WORKFLOW_MODEL_SERIALIZATION_H
#define WORKFLOW_MODEL_SERIALIZATION_H

#include "wecursor.h"

class VqDom;
class WEJobImpl;

/* Writes the job into out (replacing it); a null job leaves out and
** answers true. false with ctx's message. */
bool jobToXml(WECallCtx* ctx, WEJobImpl* job, VqbString& out, bool withExecState);
/* Reads a document into a job just made and initialised; mode 0 reads the
** structure only, any other mode the execution state too (2 keeps a run
** that had not ended as a loaded snapshot). false with ctx's message; what
** was read stays. */
bool jobFromXml(WECallCtx* ctx, WEJobImpl* job, const char* text, int mode);
/* The same from a document read already (jobFromXml reads the text and
** calls this): the document is only read, so that one parsed document can
** make job after job (WEEngine::loadJob keeps them). */
bool jobFromDocument(WECallCtx* ctx, WEJobImpl* job, const VqDom& document, int mode);

#endif /* WORKFLOW_MODEL_SERIALIZATION_H */
