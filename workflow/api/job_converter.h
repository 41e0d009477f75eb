/*
** The designer job converter: turns a designer document (root
** "velquordocument", class "tolvernjob") into a workflow job of DATAFLOW
** nodes. Version "1.0" becomes a chain of one node per page; later
** versions one node "VQ001" with the declared workflow inputs and outputs
** (the parameter tables WFINPUTS and WFOUTPUTS). The document is kept in
** the job as "DATAFLOW" resources. One converter serves one conversion.
** Tested by job_converter_test.cc and fuzz/fuzz_wf_designer.cc.
*/
#ifndef WORKFLOW_API_JOB_CONVERTER_H
#define WORKFLOW_API_JOB_CONVERTER_H

#include "wecursor.h"

class WEEngineImpl;
class WEJobImpl;
class WEJobNodeImpl;
class DesignerJob;
class VqDom;
struct vq_logger;

class JobConverter {
 public:
  explicit JobConverter(WEEngineImpl* engine);
  virtual ~JobConverter() = default;

  /* 1 for a designer document (its version into version), else 0; the
  ** unreadable flag tells a text that cannot be parsed at all. */
  int isDesignerJob(const char* text, VqbString& version, bool& unreadable);
  /* The same of a document read already. */
  int isDesignerJob(const VqDom& document, VqbString& version);
  /* Version "1.0": a DATAFLOW node per page. */
  bool convertPagedJob(const char* text, WEJobImpl** job);
  /* Every other version from 1.1 on: one node with inputs and outputs. */
  bool convertDataJob(const char* text, WEJobImpl** job);
  /* The common step: a DATAFLOW node whose "JOB" value names a new
  ** resource holding the page text; after previous or at the top level. */
  WEJobNodeImpl* createDataflowNode(const char* pageText, WEJobImpl* job, WEJobNodeImpl* previous, const char* id);
  void getLastError(VqbString& text) { text = ctx_.message; }

 private:
  void failWithText(const VqbString& text);
  void failWith(const char* source, int line, int number, const char* argument = nullptr);
  void logFailure();
  /* Loads the designer job through the step engine; null with the message. */
  DesignerJob* loadDesignerJob(const char* text);
  void copyProperties(DesignerJob* designer, WEJobImpl* job);

  WEEngineImpl* engine_;
  WECallCtx ctx_;
  vq_logger* logger_;
};

#endif /* WORKFLOW_API_JOB_CONVERTER_H */
