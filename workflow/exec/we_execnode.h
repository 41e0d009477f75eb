/*
** The exec node: one execution instance of a job node inside one
** execution, owned by its job node (its index there is its instance
** number). It shows three views: WEExecNode to the engine and the host
** (the class itself), WPExecNode to the node plug-in and WEExecNodePE to
** input resolution (embedded view objects, since the views share names
** with other behaviour).
**
** It owns the node's plug-in object between runs, decides after each run
** whether the object stays (mustReleasePlugin), and does the completion
** processing of every run: the timing variables, the chosen slot, the
** error, the records of the state file.
**
** Locks. The node mutex guards the variables, status values, inputs, the
** cancelled flag and the plug-in pointer. A thread that holds it may take
** it again (a plug-in reading its inputs from getStatus or cancel), and no
** host callback is called while it is held: setVariable, setStatusValue and
** checkPoint change the node under the mutex, give it back and then call
** the callback; checkPoint writes a copy of the variables to the state
** file afterwards under the state file's own lock. A callback may so read
** the exec node (or take the job lock) without a hang.
** Tested by we_execnode_test.cc and engine_exec_test.cc.
*/
#ifndef WORKFLOW_EXEC_WE_EXECNODE_H
#define WORKFLOW_EXEC_WE_EXECNODE_H

#include <stdint.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "basecore.h"
#include "flowrun.h"
#include "slot_map.h"
#include "wf_names.h"

class ExecContext;
class WEEventImpl;
class WEExecImpl;
class WEJobNodeImpl;
struct vq_logger;

/* How a variable's value is kept until it is read: as its text, or as a
** time of the run in microseconds since 1970 (the date and time in local
** time, "YYYY-MM-DD HH:MM:SS" as VqbDate writes it, or the stamp
** "%d.%03d%03d" of seconds, milliseconds and microseconds). A time becomes
** its text at its first read, so that a run whose times no one reads never
** formats them. */
enum { WE_VALUE_TEXT = 0, WE_VALUE_DATE = 1, WE_VALUE_STAMP = 2 };

/* The text of a time kept as microseconds: WE_VALUE_DATE or WE_VALUE_STAMP. */
VqbString wfTimeText(int form, int64_t micros);

/* A time of a run and its date text, made when it is read (str, c_str). */
class WERunTime {
 public:
  void set(int64_t micros) {
    micros_ = micros;
    made_ = false;
    set_ = true;
  }
  /* Whether a time was set (else the text is empty). */
  bool isSet() const { return set_; }
  int64_t micros() const { return micros_; }
  const VqbString& text() const {
    if (!made_) text_ = wfTimeText(WE_VALUE_DATE, micros_), made_ = true;
    return text_;
  }
  const std::string& str() const { return text().str(); }
  const char* c_str() const { return text().c_str(); }

 private:
  int64_t micros_ = 0;
  mutable VqbString text_;
  mutable bool made_ = true;
  bool set_ = false;
};

/* A variable of an exec node. Its text is read through text() (the node
** mutex held), which makes the text of a time once. */
struct WEExecNodeVariable {
  const VqbString& text() const {
    if (form != WE_VALUE_TEXT) value = wfTimeText(form, micros), form = WE_VALUE_TEXT;
    return value;
  }
  mutable VqbString value; /* for a table, a work-table URI; for a time, made by text() */
  unsigned type = 0;
  uint8_t isPublic = 0;
  uint8_t metric = 0;
  uint8_t setThisRun = 0;
  mutable uint8_t form = WE_VALUE_TEXT;
  int64_t micros = 0;
};

/* A resolved input of an exec node. */
struct WEExecNodeInput {
  VqbString value;
  unsigned type = 0;
  uint8_t nullMacro = 0;
  uint8_t flags[3] = {0, 0, 0};
  unsigned source = 0; /* 1 default value, 2 global mapping, other: node mapping */
};

class WEExecNodeImpl final : public WEExecNode {
 public:
  explicit WEExecNodeImpl(WEExecImpl* exec);
  ~WEExecNodeImpl() override;

  /* Lets the execution go and becomes as made, for the job node's spares
  ** (WEJobNodeImpl::spareExecNodes): what the destructor does (the run's
  ** work tables dropped by the rule, the plug-in object released), every
  ** field then as the constructor leaves it, bound to no execution; the
  ** mutex and the names stay. adopt binds a spare to an execution of the
  ** same job, and init then makes it the exec node of an instance. */
  void retire();
  void adopt(WEExecImpl* exec) { exec_ = exec; }
  /* Binds the exec node to its job node: the instance is the number of
  ** exec nodes the job node has now. false without an execution, or with
  ** message 1585 "mutex" when the node mutex cannot be made. */
  bool init(WECallCtx* ctx, WEJobNodeImpl* node);
  /* The same for a given instance (one made again in its old place). */
  bool init(WECallCtx* ctx, WEJobNodeImpl* node, unsigned instance);

  bool setWorkType(WECallCtx* ctx, unsigned type) override;
  WEJobNode* getJobNode(WECallCtx* ctx) override;
  bool getState(WECallCtx* ctx, unsigned* state, VqbString* text) override;
  bool resume(WECallCtx* ctx) override;
  bool getChildSlot(WECallCtx* ctx, int* slot) override;
  bool setStateCallback(WECallCtx* ctx, WEExecNodeStateCB* callback) override;
  bool setLogCallback(WECallCtx* ctx, WEExecNodeLogCB* callback) override;
  bool setStatusCallback(WECallCtx* ctx, WEExecNodeStatusCB* callback) override;
  bool setVariableCallback(WECallCtx* ctx, WEExecNodeVariableCB* callback) override;
  bool setCheckPointCallback(WECallCtx* ctx, WEExecNodeCheckPointCB* callback) override;
  bool getStatusValue(WECallCtx* ctx, const char* key, VqbString* value) override;
  WECursor* getStatusCursor(WECallCtx* ctx, bool clear) override;
  WECursor* getInputsCursor(WECallCtx* ctx) override;
  bool getInput(WECallCtx* ctx, const char* name, unsigned* type, VqbString* value) override;
  WECursor* getOutputsCursor(WECallCtx* ctx) override;
  bool getVariable(WECallCtx* ctx, const char* name, unsigned* type, VqbString* value, bool* metric) override;
  void setVariable(const char* name, const char* value, unsigned type, bool isPublic, bool metric) override;
  void clearVariables(bool keepTiming) override;
  VqWorkTableManager* getWorkTableManager() override;
  WECursor* openWorkTableCursor(const char* table, unsigned options) override;
  bool setMoveType(WECallCtx* ctx, unsigned type) override;
  bool getMoveType(WECallCtx* ctx, unsigned* type) override;
  bool setChildMoveType(WECallCtx* ctx, unsigned type) override;
  bool getChildMoveType(WECallCtx* ctx, unsigned* type) override;
  bool hasContext(WECallCtx* ctx, bool* yes) override;

  /* The plug-in's view and the input-resolution view. */
  WPExecNode* asPlugin() { return &pluginView_; }
  /* The exec node of a plug-in view that asPlugin gave (built-in nodes run
  ** in this process and hold that view). */
  static WEExecNodeImpl* ofPlugin(WPExecNode* view);
  WEExecNodePE* asInputs() { return &inputView_; }

  /* The plug-in view's variable operations (see WPExecNode). A null name
  ** is refused with a warning. */
  void setPluginVariable(const char* name, const char* value, unsigned type, bool isPublic, bool metric);
  VqbString getPluginVariable(const char* name, unsigned* type, bool* isPublic);
  WECursor* getPluginVariablesCursor();
  void clearPluginVariables(unsigned flags);
  /* "<job log name>[<node id>_<instance>]". */
  VqbString getLogPrefix() const;
  /* getLogPrefix when logger writes lines of level, else the empty text:
  ** the lines of a run are mostly below the level written, and the prefix
  ** costs a format. */
  VqbString logPrefixAt(const vq_logger* logger, int level) const;
  WEJobNodeImpl* jobNode() const { return jobNode_; }
  WEExecImpl* execution() const { return exec_; }
  unsigned getInstance() const { return instance_; }
  /* The node's tasks queued or running on the engine thread pool; the
  ** node is not destroyed while a task may still touch it. */
  std::atomic<int> tasksOut{0};
  /* ---- the run of the node ---- */

  /* Add or replace an input (input source) with a copy of the record, or
  ** an input made of a bare value. */
  void addInput(const char* name, const WEExecNodeInput& input);
  void addInputSource(const char* name, const WEExecNodeInput& input);
  void addInputValue(const char* name, unsigned type, const char* value);
  /* Turns off the set-in-this-run flag of every variable. */
  void beginVariables();
  /* Takes the start stamp from the clock and the start time text, as the
  ** node start does before the reserved variables are set. */
  void takeStartStamp();
  /* The node start's part of a run: the start stamp, beginVariables and
  ** the six start variables ("__START_TIME", "__START_TIX", "__ERRORMSG",
  ** "__WARNING", "__SUMMARY", "__END_TIME"), as setPluginVariable would set
  ** them one after the other. */
  void beginRun();
  /* State 5 is only told to the state callback. Another state is stored;
  ** when it changed, the wake-up event is posted, the callback told (false
  ** cancels the node) and "__WFS_STATE__" written to the state file. */
  void setState(unsigned newState, const char* text);
  /* The two halves of setState: the state in memory with the wake-up event
  ** and the state callback, and the state's row in the state file. With
  ** tellRunLoop off (and for a node whose context the calling thread
  ** carries on, WEExecImpl::carryOn) the run loop is not told: the caller
  ** moves the context itself, or tells the loop when it does not. */
  void publishState(unsigned newState, const char* text, bool tellRunLoop = true);
  void recordState(unsigned newState);
  /* Writes what this thread keeps of the state file's batch now (nothing
  ** without a state file or an open batch); a failure is logged. */
  void flushStateWrites();
  /* The first call sets the cancelled flag and cancels a loaded plug-in; an
  ** "EVENTSINK" node without one completes with success on slot 0. */
  void cancel();
  /* Ready again (cancelled off, child slot -1, status values emptied,
  ** state 0) unless running or marked to skip execution. */
  void reset();
  /* Prepares the node for a further pass: state 0 without callback, no
  ** context, inputs, generated work tables and all variables gone. */
  void clearRunInfo();
  /* Attaches a new plug-in object, releasing one still attached. */
  void setPlugin(WPNode* object, bool isRemote);
  /* Under the node mutex: gives back a held loaded-plug-in place, forgets
  ** the plug-in object, runs since load := 0; then, outside the mutex,
  ** releases the object. */
  void releasePlugin();
  /* One run of the plug-in object: completion state cleared, run counted,
  ** run called; a cancelled run fails with 1620, a run without completion
  ** with 1621, a run that threw with the exception's text (all slot 0). */
  void runPlugin();
  /* Whether the plug-in object is released after this run. */
  bool mustReleasePlugin();
  /* The completion processing of a run (see we_execnode.cc). With tell
  ** off the end is stored in the state file but not yet published: the
  ** task of the run publishes it (takeEnd) once it knows whether it carries
  ** the node's context on itself. */
  void complete(bool pluginKept, bool tell = true);
  /* The end that complete(..., false) left to publish: its state and error
  ** text; false when the end changes no state. */
  bool takeEnd(unsigned* ended, VqbString* text);
  /* setCompletion (ok, slot), then complete with the plug-in not kept. */
  void completeWith(bool ok, int slot);
  /* The plug-in view's operations of the run. */
  void setCompletion(bool ok, int slot);
  void setError(const char* text);
  /* The node's error text becomes a catalogue message with its arguments. */
  void setErrorMessage(int number, ...);
  bool checkPoint();
  void setStatusValue(const char* key, const char* value);
  WEEventMake* raiseEvent(const char* name);
  /* Empties the resolved inputs and their values as given. */
  void clearInputs();
  /* Whether the node has the resolved input name, with its value. */
  bool findInput(const char* name, VqbString* value);
  /* A copy of the resolved inputs, and of the input sources, in order. */
  std::vector<std::pair<VqbString, WEExecNodeInput>> inputsCopy();
  std::vector<std::pair<VqbString, WEExecNodeInput>> inputSourcesCopy();
  unsigned getRunsSinceLoad() const { return runsSinceLoad; }
  /* The variables, for callers that hold the node mutex. */
  const SlotMap<WEExecNodeVariable, WE_SLOT_RESERVED>& variables() const { return variables_; }

  int32_t childSlot = -1;
  WEExecNodeStateCB* stateCallback = nullptr;
  WEExecNodeLogCB* logCallback = nullptr;
  WEExecNodeStatusCB* statusCallback = nullptr;
  WEExecNodeVariableCB* variableCallback = nullptr;
  WEExecNodeCheckPointCB* checkPointCallback = nullptr;
  WECallCtx errorContext;
  std::atomic<unsigned> state{0}; /* written on the thread where the node changes, read on others */
  uint8_t completionSet = 0;
  uint8_t success = 0;
  int32_t completionSlot = -1;
  std::recursive_mutex* mutex = nullptr; /* the node mutex: taken again by the thread that holds it */
  SlotMap<VqbString> statusValues;
  unsigned cancelledFlag = 0;
  unsigned workType = 0;
  WPNode* plugin = nullptr;
  uint8_t remote = 0;
  uint8_t counted = 0;
  unsigned runsSinceLoad = 0;
  SlotMap<WEExecNodeInput> inputs;
  SlotMap<WEExecNodeInput> inputSources;
  std::vector<VqbString> generatedTables;
  ExecContext* context = nullptr;
  uint32_t startSeconds = 0;
  int16_t startMilliseconds = 0;
  int16_t startMicroseconds = 0;
  WERunTime startTime; /* the start stamp's instant, its date text made when read */

 private:
  /* The plug-in's view: forwards to the exec node. */
  class PluginView final : public WPExecNode {
   public:
    explicit PluginView(WEExecNodeImpl* owner) : owner_(owner) {}
    VqbString getNodeId() override;
    VqbString getNodeType() override;
    WECursor* getInputsCursor() override;
    VqbString getInput(const char* name, unsigned* type) override;
    VqWorkTableManager* getWorkTableManager() override { return owner_->getWorkTableManager(); }
    WECursor* openWorkTableCursor(const char* table, unsigned options) override {
      return owner_->openWorkTableCursor(table, options);
    }
    WECursor* getVariablesCursor() override { return owner_->getPluginVariablesCursor(); }
    VqbString getVariable(const char* name, unsigned* type, bool* isPublic) override {
      return owner_->getPluginVariable(name, type, isPublic);
    }
    void setVariable(const char* name, const char* value, unsigned type, bool isPublic, bool metric) override {
      owner_->setPluginVariable(name, value, type, isPublic, metric);
    }
    void clearVariables(unsigned flags) override { owner_->clearPluginVariables(flags); }
    /* A plug-in's own checkpoint: what its run wrote so far goes to the
    ** state file now, not only with the run's end. */
    bool checkPoint() override {
      bool ok = owner_->checkPoint();
      owner_->flushStateWrites();
      return ok;
    }
    void setCompletion(bool success, int slot) override { owner_->setCompletion(success, slot); }
    void setError(const char* text) override { owner_->setError(text); }
    void setStatusValue(const char* key, const char* value) override { owner_->setStatusValue(key, value); }
    bool isCancelled() override;
    WEEventMake* raiseEvent(const char* name) override { return owner_->raiseEvent(name); }
    VqbString getJobInput(const char* name) override;

    WEExecNodeImpl* owner() const { return owner_; }

   private:
    WEExecNodeImpl* owner_;
  };

  /* The view of input resolution. */
  class InputView final : public WEExecNodePE {
   public:
    explicit InputView(WEExecNodeImpl* owner) : owner_(owner) {}
    VqbString getNodeId() override;
    FlowPropertySet* getPropertySet() override;
    WECursor* getInputsCursor() override { return owner_->pluginView_.getInputsCursor(); }
    void setInputValue(const char* name, const char* value) override;

   private:
    WEExecNodeImpl* owner_;
  };


  /* Calls the state, status, variable or checkpoint callback's answer:
  ** false cancels the node. */
  void onCallbackAnswer(bool answer);
  /* Empties inputs, input sources and the generated work tables. */
  void clearRunData();
  /* What the destructor and retire drop: the run's work tables by the
  ** rule, the variables, inputs and status values, the plug-in object. */
  void dropHeld();

  /* Erases the work tables of table variables unless the run keeps them. */
  void eraseTableVariables();
  bool keepsWorkTables() const;
  /* A variable set as setPluginVariable sets it, by slot (name is its
  ** spelling when it is new): the record under the mutex, then the
  ** variable callback and the state file with its text. */
  void setSlotVariable(uint32_t slot, const VqbString& name, const WEExecNodeVariable& record);
  /* Whether a variable set now must be told (a variable callback or a
  ** state file): its text is then needed at once. */
  bool variablesTold() const;
  /* The slot of a name given by a caller (null: the empty name). */
  uint32_t slotOf(const char* name) { return names_->slot(name == nullptr ? "" : name); }

  WEExecImpl* exec_;
  WENames* names_;
  SlotMap<WEExecNodeVariable, WE_SLOT_RESERVED> variables_{names_};
  unsigned instance_ = 0;
  WEJobNodeImpl* jobNode_ = nullptr;
  vq_logger* logger_ = nullptr;
  PluginView pluginView_{this};
  InputView inputView_{this};
  /* The event the plug-in fills, until it raises it (then the execution
  ** owns it); a new raiseEvent drops an unraised one. */
  WEEventImpl* draft_ = nullptr;
  /* The end complete(..., false) left to publish. */
  bool endToTell_ = false;
  unsigned endState_ = 0;
  VqbString endText_;
};

inline WEExecNodeImpl* WEExecNodeImpl::ofPlugin(WPExecNode* view) {
  return static_cast<PluginView*>(view)->owner();
}

#endif /* WORKFLOW_EXEC_WE_EXECNODE_H */
