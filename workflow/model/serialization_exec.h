/*
** The execution-state sections of the job document (serialization_exec.cc):
** the writer that jobToXml uses with execution state and the reader that
** jobFromXml uses in a non-zero mode. Both work on the job's execution,
** which the caller has made; neither is used on its own.
*/
#ifndef WORKFLOW_MODEL_SERIALIZATION_EXEC_H
#define WORKFLOW_MODEL_SERIALIZATION_EXEC_H

#include <utility>
#include <vector>

#include "domxml.h"
#include "wecursor.h"

class WEExecImpl;
class WEJobImpl;
class WEJobNodeImpl;

/* The highest exec-node id a snapshot may name. */
#define WF_SNAPSHOT_MAX_EXEC_NODE 100000

/* Writes the sections in the document's order; each step answers false
** with the failure in ctx. resources() are the WORKFLOW resource elements
** (id, document) that the sub-jobs' FILENAME inputs name. */
class ExecStateWriter {
 public:
  ExecStateWriter(WECallCtx* ctx, WEJobImpl* job, WEExecImpl* exec) : ctx_(ctx), job_(job), exec_(exec) {}
  bool writeJobAttributes(VqDomNode job);
  bool writeVariables(VqDomNode job);
  bool writeRoot(VqDomNode job);
  bool writeExecNodes(VqDomNode element, WEJobNodeImpl* node);
  bool writeContextsAndEvents(VqDomNode job);
  const std::vector<std::pair<VqbString, VqbString>>& resources() const { return resources_; }

 private:
  bool writeSubJobInput(VqDomNode input, WEJobNodeImpl* node, int instance, const VqbString& type);
  WECallCtx* ctx_;
  WEJobImpl* job_;
  WEExecImpl* exec_;
  std::vector<std::pair<VqbString, VqbString>> resources_;
};

/* Restores the sections into the job's execution. Mode 2 keeps a state of
** 1 or 2 and marks the execution as a loaded snapshot; another non-zero
** mode reads such a state as 3. */
class ExecStateReader {
 public:
  ExecStateReader(WECallCtx* ctx, WEJobImpl* job, WEExecImpl* exec, int mode);
  bool readJobAttributes(const VqDomNode& job);
  void readVariables(const VqDomNode& list);
  bool readRoot(const VqDomNode& element);
  bool readExecNodes(WEJobNodeImpl* node, const VqDomNode& element);
  void readEvents(const VqDomNode& element);
  /* The contexts of a "contexts" element, parents before their children. */
  bool readContexts(const VqDomNode& element);

 private:
  bool readExecNode(WEJobNodeImpl* node, const VqDomNode& item);
  bool readSubJob(WEJobNodeImpl* node, int instance, const VqbString& value, int type);
  WECallCtx* ctx_;
  WEJobImpl* job_;
  WEExecImpl* exec_;
  int mode_;
};

#endif /* WORKFLOW_MODEL_SERIALIZATION_EXEC_H */
