/*
** The two work-table nodes: "WORKTABLEPUBLISHER" makes a new global work
** table from a table input and names it in a job variable;
** "WORKTABLEAPPENDER" appends a table input to the table a job variable
** names. Later nodes and the host reach the table through the variable.
**
** Both are ordinary node plug-ins on the engine thread pool. They hold the
** work-table manager's lock on the job-variable name for the whole table
** operation, so two of them never publish to or append to one variable at
** the same time (in this process or another on the same manager); the
** execution's lock is taken after the name lock, only to read or store
** the variable.
** Tested by plugin_wt_test.cc.
*/
#ifndef WORKFLOW_EXEC_PLUGIN_WT_H
#define WORKFLOW_EXEC_PLUGIN_WT_H

#include "builtin_nodes.h"

class WEExecImpl;
class WEJobImpl;
struct vq_logger;

/* What both nodes share: the exec node's view, the logger, the job and its
** execution (given by setObject "__WE_JOB__"). */
class WTNodeBase : public WPNode {
 public:
  explicit WTNodeBase(const char* loggerName) : loggerName_(loggerName) {}
  virtual ~WTNodeBase() = default;

  /* Keeps the view and takes the logger; true. */
  bool init(WPExecNode* node) override;
  /* 0: the object is reused. */
  int reinit() override { return 0; }
  bool isReusable() override { return true; }
  void release() override { delete this; }
  WECursor* getStatus(bool) override { return nullptr; }
  void cancel() override {}
  /* "__WE_JOB__": the job, and its execution (made as the job makes it on
  ** first use; none when that fails). Other names are ignored. */
  void setObject(const char* name, void* pointer) override;

 protected:
  /* The error text and an unsuccessful completion on slot 0. */
  void fail(const VqbString& text);
  /* The input name checked for presence (1663) and type (1681 with
  ** typeName); false after fail. type is 0 for a text, 1 for a table. */
  bool requireInput(const char* name, unsigned type, const char* typeName, VqbString* value);

  WPExecNode* node_ = nullptr;
  vq_logger* logger_ = nullptr;
  WEJobImpl* job_ = nullptr;
  WEExecImpl* exec_ = nullptr;

 private:
  const char* loggerName_;
};

/* "WORKTABLEAPPENDER": inputs JOBVARNAME (text) and SOURCETABLE (table). */
class WPN_WTAppender final : public WTNodeBase {
 public:
  WPN_WTAppender() : WTNodeBase("VQ.WorkFlow.Plugin.WTAppender.Execution") {}
  void run() override;
};

/* "WORKTABLEPUBLISHER": inputs JOBVARNAME (text), TABLE (table) and
** TRUNCATE (text; "1" copies the columns only); output JOBVAR. */
class WPN_WTPublisher final : public WTNodeBase {
 public:
  WPN_WTPublisher() : WTNodeBase("VQ.WorkFlow.Plugin.WTPublisher.Execution") {}
  void run() override;

 private:
  /* Under the name lock: the copy of source (its columns only when
  ** truncated) and the owned type-1 variable name naming it; false with
  ** the failing step's text and no new table left. */
  bool publish(VqWorkTableManager* manager, const VqbString& name, const VqbString& source, bool truncated,
               VqbString* error);
};

/* Their discovery objects: "__INPUTS" and "__OUTPUTS" only, any other id
** refused without a text. */
class WPN_WTAppenderDiscovery final : public BuiltinDiscovery {
 public:
  WPN_WTAppenderDiscovery();
};
class WPN_WTPublisherDiscovery final : public BuiltinDiscovery {
 public:
  WPN_WTPublisherDiscovery();
};

/* The creators of the built-in table. */
WPNode* createWTAppenderNode();
WPDiscovery* createWTAppenderDiscovery();
WPNode* createWTPublisherNode();
WPDiscovery* createWTPublisherDiscovery();

#endif /* WORKFLOW_EXEC_PLUGIN_WT_H */
