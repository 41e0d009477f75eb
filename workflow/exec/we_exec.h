/*
** The execution of one workflow job, WEExecImpl, with its node runner
** EngineExec and its event dispatcher EventDispatcher as far as an
** execution is made, initialised and destroyed, and creates the exec nodes
** of its job's nodes.
**
** The job creates its execution on first use (WEJobImpl::getExec) and
** keeps it for its lifetime. init takes the job's run pool, makes the
** execution's events, counters, lock and work-table manager, the node
** runner with its thread pool and the process pool, reads the three
** integer options and initialises the event dispatcher; a failure destroys
** what init made and leaves the execution to be destroyed by the job.
**
** The WEExec operations are declared in slot order. Each is change-guarded
** (it takes the job's change guard and is refused at once while a run or
** another change holds it) or job-locked. Tested by we_exec_test.cc.
*/
#ifndef WORKFLOW_EXEC_WE_EXEC_H
#define WORKFLOW_EXEC_WE_EXEC_H

#include <stdint.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "basecore.h"
#include "engine_exec.h"
#include "exec_context.h"
#include "event_dispatcher.h"
#include "flowrun.h"
#include "wt_helpers.h"

class ExecContext;
class PluginRegistrar;
class ResidentCursor;
class SqlwDatabase;
class SqlwStatement;
class VQPool;
class WEExecImpl;
class WEEventImpl;
class WEExecNodeImpl;
class WEJobImpl;
class WEJobNodeImpl;
class WorkFlowState;
class BaseDefaultValue;
struct WEExecNodeInput;
struct vq_logger;

/* A job variable of a run: its value (a work-table URI for a table) and
** its type. */
struct WEJobVariableValue {
  VqbString value;
  unsigned type = 0;
  uint8_t flag = 0;
  int owned = 0; /* 1: the table was made by this execution and goes with the variable */
};

class WEExecImpl final : public WEExec {
 public:
  WEExecImpl();
  /* The deleting destructor of the last slot. */
  ~WEExecImpl() override;

  bool getOptions(WECallCtx* ctx, unsigned* options) override;
  bool setOptions(WECallCtx* ctx, unsigned options) override;
  bool addNode(WECallCtx* ctx, WEJobNode* node, unsigned moveType, unsigned childMoveType) override;
  bool checkNodeIdle(WECallCtx* ctx, WEJobNode* node) override;
  bool reset(WECallCtx* ctx) override;
  bool getSingleStepMode(WECallCtx* ctx, bool* step, bool* subJobStep) override;
  bool setSingleStepMode(WECallCtx* ctx, bool step, bool subJobStep) override;
  bool setKeepWorkTables(WECallCtx* ctx, bool on) override;
  bool getKeepWorkTables(WECallCtx* ctx, bool* on) override;
  bool setMoveTypes(WECallCtx* ctx, unsigned moveType, unsigned childMoveType) override;
  bool run(WECallCtx* ctx, WEExecCompleteCB* callback) override;
  bool terminate(WECallCtx* ctx, unsigned mode) override;
  bool step(WECallCtx* ctx) override;
  bool resume(WECallCtx* ctx) override;
  bool getState(WECallCtx* ctx, unsigned* state, VqbString* error) override;
  VqWorkTableManager* getWorkTableManager() override;
  WECursor* getVariablesCursor(WECallCtx* ctx) override;
  bool getJobVariable(WECallCtx* ctx, const char* name, VqbString* value, unsigned* type) override;
  bool setJobVariables(WECallCtx* ctx, const char* name, WECursor* rows) override;
  bool setJobVariable(WECallCtx* ctx, const char* name, const char* value, unsigned type) override;
  bool removeGlobalWorkTable(WECallCtx* ctx, const char* name) override;
  bool removeAllGlobalWorkTables(WECallCtx* ctx) override;
  bool initJobVariables(WECallCtx* ctx) override;
  bool initJobVariable(WECallCtx* ctx, const char* name) override;
  WECursor* openWorkTableCursor(WECallCtx* ctx, const char* uri, unsigned option) override;
  WEEventMake* createEvent(WECallCtx* ctx, const char* name, const char* source, unsigned instance,
                           const char* sourceType) override;
  bool setEventCallback(WECallCtx* ctx, WEExecEventCB* callback) override;
  bool setPreExecuteCallback(WECallCtx* ctx, WEExecPreExecuteCB* callback) override;
  bool setStateCallback(WECallCtx* ctx, WEExecStateCB* callback) override;
  bool initWorkTableManager(WECallCtx* ctx, const char* stateFile, unsigned flags) override;
  bool createWorkTableManager(WECallCtx* ctx) override;
  bool createStateFile(WECallCtx* ctx, const char* directory, const char* jobFileName, const char* description,
                       unsigned mode, bool reset) override;
  bool openStateFile(WECallCtx* ctx, const char* directory, const char* directoryTag, const char* description,
                     unsigned mode, VqbString* path) override;
  bool getNodeOutputTable(WECallCtx* ctx, const char* reference, VqbString* value, unsigned* type,
                          WEJobNode* node, bool applyMapping, unsigned instance) override;
  bool getStateFilePath(WECallCtx* ctx, VqbString* path) override;
  WECursor* getSubJobsCursor(WECallCtx* ctx, unsigned options) override;
  bool resolveNodeDefaultValue(WECallCtx* ctx, WEJobNode* node, const char* name, VqbString* uri) override;
  bool removeWorkTable(WECallCtx* ctx, const char* uri) override;
  bool saveSnapshot(WECallCtx* ctx, const char* path) override;
  bool snapshotToXml(WECallCtx* ctx, VqbString* text) override;
  bool setSnapshotCompleteCallback(WECallCtx* ctx, WEExecCompleteCB* callback) override;
  bool dumpMonitorInfo(WECallCtx* ctx, const char* text, unsigned flags) override;

  /* ---- internal operations ---- */

  /* Initialises the execution against job; see the header comment. */
  bool init(WECallCtx* ctx, WEJobImpl* job);
  /* Makes sure node has n exec nodes and records n as its required count;
  ** false with the exec node's message when one cannot be initialised. */
  bool createExecNodes(WECallCtx* ctx, WEJobNodeImpl* node, unsigned n);
  /* The exec node of node's instance, made when missing: with those before
  ** it (as createExecNodes makes them), or alone when a fork loop's branch
  ** let it go. Null with ctx's message. */
  WEExecNodeImpl* execNodeOf(WECallCtx* ctx, WEJobNodeImpl* node, unsigned instance);
  /* What a new exec node of node takes from it before its first run. */
  void prepareExecNode(WEExecNodeImpl* exec, WEJobNodeImpl* node);
  /* An exec node of this execution for node, not yet initialised: one of
  ** the node's spares, else a new one; null when none can be allocated. */
  WEExecNodeImpl* takeExecNode(WEJobNodeImpl* node);
  /* Whether node, a node after it (successors, then contained nodes) or a
  ** node before it (container, then predecessors) has an exec node that a
  ** context stands at; uses the first traversal mark. */
  bool isNodeBusy(WEJobNodeImpl* node);
  /* Stores state (and error text, when given, as the run's failure), logs
  ** it, writes "__WFS_STATE__" and "__WFS_STATE_ERROR__" as job variables
  ** to the state file and tells the state callback. false with the state
  ** file's error or "Execution State callback returned false"; the state
  ** is stored in either case. */
  bool setExecutionState(WECallCtx* ctx, unsigned newState, const char* errorText);
  /* Idle again: state 0, not cancelled, not restored, no waiting
  ** containers or event sinks, the run info of every exec node cleared. */
  bool clearExecution(WECallCtx* ctx);
  /* Uses a state file of someone else (a parent's): an own one is dropped,
  ** the job document is written as "__WFS_JOB__" under the job's log name.
  ** Answers whether that write succeeded, with the failure in ctx. */
  bool attachStateFile(WECallCtx* ctx, WorkFlowState* state);

  /* ---- state files and restore (exec_state.cc) ---- */

  /* createStateFile without the change guard (a run holds it). */
  bool createStateFileNoGuard(WECallCtx* ctx, const char* directory, const char* jobFileName,
                              const char* description, unsigned mode, bool reset);
  /* Rebuilds the execution from the records of logName in the state file
  ** (its writes suspended by the caller): state, job variables, exec nodes
  ** with their keys, sub-jobs of JOB nodes (flags bit 0: from the saved
  ** documents, else from their files), events and contexts. false with the
  ** reason in ctx; what was restored stays. */
  bool restoreFromStateFile(WECallCtx* ctx, const char* logName, unsigned flags);
  /* The sub-job of a JOB node's instance, loaded, registered, attached to
  ** the state file and restored under its own log name. */
  bool restoreSubJob(WECallCtx* ctx, const char* logName, WEJobNodeImpl* node, int instance, unsigned flags);
  /* Releases and forgets the work-table manager; a store this execution
  ** made under a key of its own is removed with it. */
  void dropWorkTableManager();
  /* With a state file just made or opened: its path, and a work-table
  ** manager keyed by its state id in its directory (1585 on failure). */
  bool makeStateTables(WECallCtx* ctx);

  /* ---- the monitor dump (exec_monitor.cc) ---- */

  /* The monitor rows into a new resident cursor (out, when given; the
  ** caller releases it) and the lines into the logger named (when not
  ** empty). Always true: "Missing output target" or "Out of memory" in ctx
  ** tell a failure. dumpMonitorInfo is this without a cursor. */
  bool dumpMonitorRows(WECallCtx* ctx, const char* loggerName, WECursor** out);
  /* The rows and lines of every exec node of the job; the caller holds the
  ** job lock. */
  void writeMonitorInfo(WECallCtx* ctx, vq_logger* log, ResidentCursor* cursor);
  /* One row into cursor (when given) and its trace line into log. */
  void emitMonitorRow(vq_logger* log, ResidentCursor* cursor, const VqbString& logName, const VqbString& nodeId,
                      int instance, const char* key, const VqbString& value);
  /* One loaded-plug-in place for a kept child-process node, when fewer than
  ** remoteCacheCount are taken; giveBackLoadedPlugin returns one. */
  bool reserveLoadedPlugin();
  void giveBackLoadedPlugin();
  /* The body of createWorkTableManager without the change guard. */
  bool createWorkTableManagerNoGuard(WECallCtx* ctx);
  WEJobImpl* getJob() const { return job; }

  /* ---- contexts, fork and fork loop (exec_context.cc) ---- */

  /* A new context (state 0, no node), appended to the parent's children
  ** and to the execution's list, which owns it. */
  ExecContext* createContext(ExecContext* parent, WEExecNodeImpl* owner, unsigned moveType,
                             unsigned childMoveType);
  /* Removes and destroys ctx; false (with an assertion) when it is not one
  ** of this execution's; one that still has a node is removed after an
  ** assertion. */
  bool removeContext(ExecContext* ctx);
  /* Clears the run information of the exec nodes that a branch from node
  ** runs again (instance -1: all of them), once each (done), following the
  ** contained nodes and, with followSubnodes, the successors; uses the
  ** first traversal mark. */
  void resetNodeGraph(WECallCtx* ctx, std::set<WEExecNodeImpl*>* done, WEJobNodeImpl* node, int instance,
                      bool includeSkipped, bool followSubnodes);
  /* resetNodeGraph from node on, for every instance, skipped nodes too. */
  bool resetFromNode(WECallCtx* ctx, WEJobNodeImpl* node);
  /* The run information of every exec node of node, of its contained nodes
  ** and of its successors, on and on (what a job node's resetExec asks);
  ** 1601 when a context stands at one of them or at a node before. */
  bool resetNode(WECallCtx* ctx, WEJobNodeImpl* node);
  /* A branch context on head (with the state file), activated unless it
  ** must be held; false with an assertion when its node cannot be set. */
  bool activateBranch(WECallCtx* ctx, ExecContext* parent, WEExecNodeImpl* owner, WEExecNodeImpl* head,
                      unsigned moveType, unsigned childMoveType, int64_t loopBranch = -1);
  /* The starts of fork and fork-loop nodes: one context per branch (of a
  ** fork loop, the first ones; see exec_context.cc). */
  bool startFork(WECallCtx* ctx, ExecContext* forkCtx);
  bool startForkLoop(WECallCtx* ctx, ExecContext* loopCtx);
  /* Makes the next branches of the fork loop at loopCtx until as many run
  ** as run at once or none is left to make; false with ctx's message. */
  bool fillLoopWindow(WECallCtx* ctx, ExecContext* loopCtx);
  /* Branch k of the fork loop at loopCtx on head, activated unless held. */
  bool activateLoopBranch(WECallCtx* ctx, ExecContext* loopCtx, WEExecNodeImpl* head, int64_t k);
  /* The branch ended has ended (endBranch): the exec nodes of its instance
  ** go when the loop has more branches than run at once, and with
  ** makeNext the next branch not yet made is made. false with the text. */
  bool endLoopBranch(ExecContext* ended, bool makeNext, VqbString* err);
  /* Destroys the exec nodes of instance in the nodes a loop branch from
  ** head reaches; one that a task, a context or the event sinks still hold
  ** puts the branch off to retireDeferred, which a later pass calls. */
  void retireBranch(WEJobNodeImpl* head, unsigned instance);
  /* How many branches the fork loop at loop has still to make. */
  int64_t loopBranchesToMake(WEExecNodeImpl* loop);
  void retireDeferred();
  /* Drops the places of exec nodes let go at the end of every node's list
  ** (at the end of a run, when no branch is left to come back to them). */
  void trimReleasedExecNodes();
  std::vector<std::pair<WEJobNodeImpl*, unsigned>> retiring;
  /* How many branches of a fork loop run at once (FLOWRUN/ENGINE_THREAD_LIMIT,
  ** 250 for 0) and the most BRANCH_COUNT may ask (FLOWRUN/MAX_BRANCH_COUNT). */
  unsigned branchWindow = 250;
  int32_t maxBranchCount = 1000000;

  /* ---- dispatch (exec_dispatch.cc) ---- */

  /* One dispatch pass; false when the run must end failed. passMoved
  ** tells whether it moved a context on (the next pass has work then). */
  bool dispatchPass(WECallCtx* ctx);
  bool passMoved = false;
  /* Enters a started fork or fork loop with its context as waiting. */
  void registerContainer(ExecContext* ctx);
  /* Takes ctx's entry out of the waiting containers, if it has one. */
  void forgetWaiting(ExecContext* ctx);
  /* Cancels every running node, ends every branch, removes every context. */
  void cancelAll();
  /* What is due for a visit (see exec_dispatch.cc), under the job lock:
  ** markDue for a context that changed, contextIdle for one that lost its
  ** node, markAllDue at a run's start, forgetDue when one is removed. */
  void markDue(ExecContext* ctx);
  void contextIdle(ExecContext* ctx);
  void markAllDue();
  void forgetDue(ExecContext* ctx);
  /* On any thread: the exec node's state changed (its context is due).
  ** forgetChanged drops an exec node that is destroyed before it was
  ** taken (the exec node's destructor calls it). */
  void nodeChanged(WEExecNodeImpl* node);
  void forgetChanged(WEExecNodeImpl* node);
  /* The exec nodes that changed, as their contexts due; job lock. */
  void takeChanged();
  /* One context of a pass; false when the run must end failed. */
  bool visit(WECallCtx* ctx, ExecContext* context, bool* woken);
  /* On the pool thread that ran node, whose completion left its end to
  ** publish (WEExecNodeImpl::complete): the task's last touch of node (its
  ** tasksOut count goes down here). Publishes the end and, when the node
  ** completed and its context just moves on to a node that a plug-in runs,
  ** makes that move and that start here, under the job lock, as a pass
  ** would. Answers the exec node whose run the thread takes next (counted
  ** as queued), or null when the run loop takes over. A start that fails
  ** there cancels everything and fails the run loop's next pass. */
  WEExecNodeImpl* carryOn(WEExecNodeImpl* node);
  /* Whether context is the one the calling thread carries on: its nodes'
  ** state changes do not wake the run loop. */
  static bool carriedHere(const ExecContext* context);
  /* A failure of a carried start, for the run loop's next pass. */
  bool carryFailed = false;
  WECallCtx carryError;
  /* The contexts due in this pass and in the next (by their number in the
  ** list), those without a node, the position of the pass, and the exec
  ** nodes changed on any thread since the last look. */
  typedef std::set<std::pair<uint64_t, ExecContext*>> DueSet;
  DueSet dueNow, dueNext, idleContexts;
  bool inPass = false;
  uint64_t passAt = 0;
  uint64_t contextsMade = 0;
  std::mutex changedLock;
  std::vector<WEExecNodeImpl*> changedNodes;

  /* ---- node start, events, event sinks (exec_start.cc) ---- */

  bool startExecNode(WECallCtx* ctx, ExecContext* context);
  bool resolveInputs(WECallCtx* ctx, WEExecNodeImpl* node);
  bool registerEventSink(WEExecNodeImpl* node);
  bool runTerminateNode(WECallCtx* ctx, WEExecNodeImpl* node);
  /* A new event of this execution, owned by the caller until raised. */
  WEEventImpl* newEvent(const char* name, const char* source, unsigned instance, const char* sourceType);
  /* What raise does: to the host's event callback (the event is then
  ** destroyed), else into the event dispatcher and the state file. */
  void deliverEvent(WEEventImpl* event);
  /* One matching pass of the waiting event sinks. */
  bool matchEvents(WECallCtx* ctx);

  /* ---- inputs and the job-variable nodes (exec_inputs.cc) ---- */

  bool checkReference(WECallCtx* ctx, WEJobNodeImpl* jobNode, const char* reference);
  bool resolveReference(WECallCtx* ctx, unsigned instance, const char* reference, WEExecNodeInput* value);
  /* The value and type of a reference ("<node id>.<name>" of that instance,
  ** or a job variable); false with the reference's failure. The caller
  ** holds the job lock. */
  bool getOutputValue(WECallCtx* ctx, const char* name, unsigned instance, VqbString* value, unsigned* type);
  /* The operation (NOOP, ASSIGN, ADD, SUB) on the job variable name; the
  ** result into parameter, stored as the variable; false with err. */
  bool applyJobVariableOperation(const char* name, const char* operation, VqbString* parameter, VqbString* err);
  bool runJobVariableNode(WECallCtx* ctx, WEExecNodeImpl* node);
  bool runJobVariableMultiNode(WECallCtx* ctx, WEExecNodeImpl* node);

  /* ---- job variables and macros (exec_jobvars.cc) ---- */

  /* Stores a variable by the removal rule and the state file; the caller
  ** holds the execution lock when locked is set. */
  bool storeJobVariable(WECallCtx* ctx, const char* name, const char* value, unsigned type, int owned,
                        bool locked);
  /* Removes the variable name (when there is one) by the removal rule;
  ** the caller holds the execution lock. */
  bool removeJobVariableLocked(WECallCtx* ctx, const char* name);
  /* A run begins: from now on the job variables it stores are its own
  ** values (runValues); a fresh run first removes those of earlier runs,
  ** so that it starts from the values a host gave and the definitions'
  ** defaults, as after a load. endRunValues when the run has ended. */
  void beginRunValues(bool fresh);
  void endRunValues();
  /* The value of a job variable under the execution lock; false when
  ** missing. */
  bool findJobVariable(const char* name, VqbString* value, unsigned* type);
  bool initJobVariableNoGuard(WECallCtx* ctx, const char* name);
  /* The value of a macro name: the job inputs, the job's macro values,
  ** the configuration; *isNull when none has it and nullMacro is set. */
  bool lookupMacro(WECallCtx* ctx, const VqbString& name, bool nullMacro, VqbString* value);
  /* One replacement step: *replaced tells whether a macro was replaced. */
  bool expandFirstMacro(WECallCtx* ctx, const VqbString& text, bool nullMacro, VqbString* out, bool* replaced);
  bool expandMacros(WECallCtx* ctx, const VqbString& text, bool nullMacro, VqbString* out);
  /* The value of a default naming a job resource: its text as given and
  ** the value with its type (4 for "DATAFLOW", unexpanded; else 0,
  ** expanded); 1610 with missingName when there is no such resource. */
  bool resourceValue(WECallCtx* ctx, const VqbString& resourceName, const char* missingName, bool nullMacro,
                     VqbString* given, VqbString* value, unsigned* type);
  /* The table with its headers expanded without the null-macro flag and
  ** its cells with nullMacro. */
  bool expandTable(WECallCtx* ctx, BaseDefaultValue& table, bool nullMacro);

  /* ---- moves (exec_move.cc) ---- */

  bool moveContext(WECallCtx* ctx, ExecContext* context);
  /* Takes the context off its node (recorded); false with the text. */
  bool detachContext(WECallCtx* ctx, ExecContext* context);
  /* A held context goes on (state 1, its node ready); false when it was
  ** not held. */
  bool releaseHeld(ExecContext* context);

  /* ---- the run (exec_run.cc) ---- */

  /* The run loop of the run task; returns holding the job lock. */
  bool runLoop();
  /* At the end of a run whose state file stopped taking writes: the run
  ** ends failed (message 1760 with the reason) and the file, when it is
  ** this execution's own, is marked so (WorkFlowState::markFailed). */
  void endOnStateFailure();
  /* Whether the plug-in registry knows the type of every job node; false
  ** with message 1592 naming the first unknown type and its node. */
  bool checkNodeTypes(WECallCtx* ctx);
  /* At a run's start, the running fork and fork-loop nodes that contexts
  ** stand at (a restored run's): one whose branches have all ended
  ** completes and moves on, the others wait for theirs again. */
  void resumeContainers();
  void releaseNodePlugins();
  /* addNode without the change guard (the run holds it). */
  bool addNodeNoGuard(WECallCtx* ctx, WEJobNodeImpl* node, unsigned moveType, unsigned childMoveType);
  /* Detaches (recorded) and removes every context. */
  void removeAllContexts();

  unsigned options = 0;
  bool restoredRunning = false;
  /* The run started goes on from a restored run that had not ended (set by
  ** run, read by the run loop). */
  bool resumingRun = false;
  /* Restored from a state file whose run stopped on a write the file did
  ** not take (its mark): failed, with restoredRunning, until a run goes on. */
  bool restoredStopped = false;
  std::vector<WEExecNodeImpl*> eventSinks;
  ContextList contexts;
  WECallCtx error;
  std::map<WEExecNodeImpl*, ExecContext*> waitingContainers;
  unsigned state = 0;
  bool singleStep = false;
  bool subJobSingleStep = false;
  bool keepWorkTables = false;
  multi_container<VqbString, WEJobVariableValue> jobVariables;
  /* The names of the job variables that runs stored (and no host since),
  ** and whether a run is going on; both under the execution lock. */
  std::set<std::string> runValues;
  bool inRun = false;
  unsigned cancelled = 0;
  vq_logger* logger = nullptr;
  WEExecCompleteCB* completeCallback = nullptr;
  EngineExec* engineExec = nullptr;
  int32_t nodeReinitCount = -1;
  int32_t remoteCacheCount = 5;
  vqAtom cachedRemoteCount{0};
  VqWorkTableManager* workTableManager = nullptr;
  /* The manager's store was made under a new key of this execution's (no
  ** WTMGR_KEY, no state file): nobody else can name it, so it goes with the
  ** manager. */
  bool ownsWorkTableStore = false;
  EventDispatcher eventDispatcher;
  WEExecEventCB* eventCallback = nullptr;
  WEExecPreExecuteCB* preExecuteCallback = nullptr;
  WEExecStateCB* stateCallback = nullptr;
  vqTPool* runPool = nullptr;
  vqLock* lock = nullptr;
  WEJobImpl* job = nullptr;
  bool stateFileNotOwned = false;
  WorkFlowState* stateFile = nullptr;
  VqbString stateFilePath;
  vqAtom pendingNodeTasks{0};
  vqbEvent* runStartEvent = nullptr;
  vqbEvent* completeEvent = nullptr;
  vqbEvent* wakeUpEvent = nullptr;

 private:
  /* Closes and frees an own state file, forgets any and its path. */
  void dropStateFile();
  /* Destroys what init made (events, counters, lock). */
  void undoInit();
  /* An integer option by the rule of init: default text, floor. */
  int32_t readIntOption(const char* key, const char* defaultText, int32_t floor);
};

/* A whole number in 32 bits, strictly: an optional sign and digits only.
** false for anything else (empty, "x", "3x", out of range). */
bool wfParseInt32(const char* text, int32_t* out);

/* The process option key into value; false when it is not set. */
bool wfReadOption(const char* key, std::string* value);

/* The node types the execution carries out itself rather than through a
** plug-in, and none for any other type. */
enum class WfControlType { none, fork, forkLoop, eventSink, jobVariable, jobVariableMulti, terminate };
WfControlType wfControlTypeOf(const VqbString& type);

/* The run input "STATE_MODE" as a mode: "FULL" 0, "LAST" 1 (without regard
** to case), anything else 2 ("STATS"). */
unsigned wfStateModeOf(const char* text);
/* The run input "JOBFILENAME" as stored: "Job" when missing, a trailing
** ".vjf" cut from a name longer than 4 characters. */
VqbString wfJobFileNameOf(const char* text);


#endif /* WORKFLOW_EXEC_WE_EXEC_H */
