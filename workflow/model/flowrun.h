/*
** The public interface of the workflow library libflowrun19.so: its
** interface classes, each with its virtual operations in slot order, and
** the library's exported functions. Node plug-ins (libwpn*.so) are built
** against this header alone. The interfaces and exports are added here as
** the library gains them; the row cursor and the call context come from
** platform/wecursor.h.
**
** The slot order of every class is its contract with plug-ins and hosts
** built against an earlier header: an operation is never moved, only added
** at the end. Operations that fail take a WECallCtx first and answer false
** or null with the context's flag and message set.
*/
#ifndef WORKFLOW_MODEL_FLOWRUN_H
#define WORKFLOW_MODEL_FLOWRUN_H

#include "wecursor.h"

class FlowPropertySet;
class StepEngine;
class VQPool;
class VqWorkTableManager;
class WEEvent;
class WEEventMake;
class WEExec;
class WEExecNode;
class WEExecNodePE;
class WEJob;
class WEJobNode;
class WPDiscovery;
class WPNode;

/* ---- callbacks of hosts ---------------------------------------------------- */

/* The end of a run that WEExec::run started; called once on a thread of the
** execution. */
class WEExecCompleteCB {
 public:
  virtual bool onComplete(bool success, const VqbString& message) = 0;
  virtual ~WEExecCompleteCB() = default;
};

/* Receives every event that a node raises instead of the event dispatcher. */
class WEExecEventCB {
 public:
  virtual bool onEvent(WEEvent* event) = 0;
  virtual ~WEExecEventCB() = default;
};

/* Told of every state change of an execution (4 carries the error text). */
class WEExecStateCB {
 public:
  virtual bool onStateChange(unsigned state, const VqbString& error) = 0;
  virtual ~WEExecStateCB() = default;
};

/* Called with the exec node's input view before a node starts. */
class WEExecPreExecuteCB {
 public:
  virtual bool onPreExecute(WEExecNodePE* node) = 0;
  virtual ~WEExecPreExecuteCB() = default;
};

/* The five callbacks of an exec node; a false answer puts the exec node
** into its error handling. */
class WEExecNodeStateCB {
 public:
  virtual bool onStateChange(const VqbString& nodeId, unsigned instance, unsigned state,
                             const VqbString& text) = 0;
  virtual ~WEExecNodeStateCB() = default;
};
class WEExecNodeLogCB {
 public:
  virtual bool onLog(const VqbString& nodeId, unsigned instance, const VqbString& text) = 0;
  virtual ~WEExecNodeLogCB() = default;
};
class WEExecNodeStatusCB {
 public:
  virtual bool onStatus(const VqbString& nodeId, unsigned instance, const VqbString& key,
                        const VqbString& value) = 0;
  virtual ~WEExecNodeStatusCB() = default;
};
class WEExecNodeVariableCB {
 public:
  virtual bool onVariable(const VqbString& nodeId, unsigned instance, const VqbString& name,
                          const VqbString& value, unsigned type, bool isPublic, bool metric) = 0;
  virtual ~WEExecNodeVariableCB() = default;
};
class WEExecNodeCheckPointCB {
 public:
  virtual bool onCheckPoint(const VqbString& nodeId, unsigned instance) = 0;
  virtual ~WEExecNodeCheckPointCB() = default;
};

/* ---- default values, mappings, variable definitions, resources ------------- */

/* A named value of a job: one text, or a table of texts with headers.
** Value types: 0 a text, 1 a table, 2 a resource id in cell (0, 0), 3 and 5
** tables, 4 a text that is not macro-resolved. */
class WEJobDefaultValue {
 public:
  virtual void getLastError(VqbString& text) = 0;                                 /* 0 */
  virtual void getName(VqbString& text) = 0;                                      /* 1 */
  virtual int getType() = 0;                                                      /* 2 */
  virtual bool setType(WECallCtx* ctx, int type) = 0;                             /* 3 */
  virtual int getRowCount() = 0;                                                  /* 4 */
  virtual int getColumnCount() = 0;                                               /* 5 */
  virtual void getColumnHeader(int index, VqbString& text) = 0;                   /* 6 */
  virtual int addColumn(WECallCtx* ctx, const char* header) = 0;                  /* 7 */
  virtual bool deleteColumn(WECallCtx* ctx, int index) = 0;                       /* 8 */
  virtual int addRow(WECallCtx* ctx) = 0;                                         /* 9 */
  virtual bool deleteRow(WECallCtx* ctx, int index) = 0;                          /* 10 */
  virtual bool clear(WECallCtx* ctx) = 0;                                         /* 11 */
  virtual bool setValue(WECallCtx* ctx, const char* text, int column, int row) = 0; /* 12 */
  virtual void getValue(int column, int row, VqbString& text) = 0;                /* 13 */
  virtual bool getNullMacro() = 0;                                                /* 14 */
  virtual void setNullMacro(bool on) = 0;                                         /* 15 */
  virtual ~WEJobDefaultValue() = default;                                         /* 16 */
};

/* A default value of a job node: the same 17 operations, owned by the node. */
class WEJobNodeDefaultValue : public WEJobDefaultValue {};

/* Where one input of a job node takes its value from, with an optional
** table of column pairs (mapping type 1). */
class WEJobNodeMapping {
 public:
  virtual void getName(VqbString& text) = 0;                                      /* 0 */
  virtual void getTarget(VqbString& text) = 0;                                    /* 1 */
  virtual void getSource(VqbString& text) = 0;                                    /* 2 */
  virtual bool setSource(WECallCtx* ctx, const char* text) = 0;                   /* 3 */
  virtual int getMappingType() = 0;                                               /* 4 */
  virtual bool setMappingType(WECallCtx* ctx, int type) = 0;                      /* 5 */
  virtual int getColumnMappingCount() = 0;                                        /* 6 */
  virtual void getColumnMapping(int index, VqbString& source, VqbString& target) = 0; /* 7 */
  virtual bool deleteColumnMapping(WECallCtx* ctx, int index) = 0;                /* 8 */
  virtual bool clearColumnMappings(WECallCtx* ctx) = 0;                           /* 9 */
  virtual bool addColumnMapping(WECallCtx* ctx, const char* source, const char* target) = 0; /* 10 */
  virtual ~WEJobNodeMapping() = default;                                          /* 11 */
};

/* The declaration of a job variable: type 0 a text, 1 a table with named
** columns; the scope is a variable-scope code. */
class WEJobVariableDefinition {
 public:
  virtual void getName(VqbString& text) = 0;                                      /* 0 */
  virtual int getType() = 0;                                                      /* 1 */
  virtual bool setType(WECallCtx* ctx, int type) = 0;                             /* 2 */
  virtual void getDescription(VqbString& text) = 0;                               /* 3 */
  virtual bool setDescription(WECallCtx* ctx, const char* text) = 0;              /* 4 */
  virtual int getScope() = 0;                                                     /* 5 */
  virtual bool setScope(WECallCtx* ctx, int scope) = 0;                           /* 6 */
  virtual int getColumnCount() = 0;                                               /* 7 */
  virtual void getColumnName(int index, VqbString& text) = 0;                     /* 8 */
  virtual int addColumn(WECallCtx* ctx, const char* name) = 0;                    /* 9 */
  virtual bool deleteColumn(WECallCtx* ctx, int index) = 0;                       /* 10 */
  virtual bool clearColumns(WECallCtx* ctx) = 0;                                  /* 11 */
  virtual bool toXml(WECallCtx* ctx, VqbString& text) = 0;                        /* 12 */
  virtual ~WEJobVariableDefinition() = default;                                   /* 13 */
};

/* An outside object that a job uses, named by its id. */
class WEResource {
 public:
  virtual void getId(VqbString& text) = 0;                                        /* 0 */
  virtual void getType(VqbString& text) = 0;                                      /* 1 */
  virtual void getLocation(VqbString& text) = 0;                                  /* 2 */
  virtual bool setLocation(WECallCtx* ctx, const char* text) = 0;                 /* 3 */
  virtual void getExtra(VqbString& text) = 0;                                     /* 4 */
  virtual bool setExtra(WECallCtx* ctx, const char* text) = 0;                    /* 5 */
  virtual ~WEResource() = default;                                                /* 6 */
};

/* ---- the job node ------------------------------------------------------------ */

/* One step of a job: an instance of a node plug-in type, with its values,
** mappings, links and exec nodes. Made and destroyed only by its job. */
class WEJobNode {
 public:
  virtual VqbString getId(WECallCtx* ctx) = 0;                                    /* 0 */
  virtual VqbString getType(WECallCtx* ctx) = 0;                                  /* 1 */
  virtual bool setSkipExec(WECallCtx* ctx, int value) = 0;                        /* 2 */
  virtual bool getSkipExec(WECallCtx* ctx, int* value) = 0;                       /* 3 */
  virtual bool setBreakFlags(WECallCtx* ctx, unsigned value) = 0;                 /* 4 */
  virtual bool getBreakFlags(WECallCtx* ctx, unsigned* value) = 0;                /* 5 */
  virtual bool getDefaultValueCount(WECallCtx* ctx, int* count) = 0;              /* 6 */
  virtual WEJobNodeDefaultValue* findDefaultValue(WECallCtx* ctx, const char* name) = 0; /* 7 */
  virtual WEJobNodeDefaultValue* getDefaultValueAt(WECallCtx* ctx, int index) = 0; /* 8 */
  virtual WEJobNodeDefaultValue* createDefaultValue(WECallCtx* ctx, const char* name) = 0; /* 9 */
  virtual bool deleteDefaultValue(WECallCtx* ctx, const char* name) = 0;          /* 10 */
  virtual bool deleteDefaultValueAt(WECallCtx* ctx, int index) = 0;               /* 11 */
  virtual bool getMappingCount(WECallCtx* ctx, int* count) = 0;                   /* 12 */
  virtual WEJobNodeMapping* getMappingAt(WECallCtx* ctx, int index) = 0;          /* 13 */
  virtual WEJobNodeMapping* findMapping(WECallCtx* ctx, const char* name) = 0;    /* 14 */
  virtual WEJobNodeMapping* createMapping(WECallCtx* ctx, const char* name) = 0;  /* 15 */
  virtual bool deleteMappingAt(WECallCtx* ctx, int index) = 0;                    /* 16 */
  virtual bool deleteMapping(WECallCtx* ctx, const char* name) = 0;               /* 17 */
  virtual bool checkNodeAccess(WECallCtx* ctx, WEJobNode* node) = 0;              /* 18 */
  virtual bool isTopLevel(WECallCtx* ctx) = 0;                                    /* 19 */
  virtual WEJobNode* getParent(WECallCtx* ctx) = 0;                               /* 20 */
  virtual WEJobNode* getBranchHead(WECallCtx* ctx) = 0;                           /* 21 */
  virtual bool getPreviousCount(WECallCtx* ctx, int* count) = 0;                  /* 22 */
  virtual WEJobNode* getPrevious(WECallCtx* ctx, int index) = 0;                  /* 23 */
  virtual bool getSubnodeCount(WECallCtx* ctx, int* count) = 0;                   /* 24 */
  virtual WEJobNode* getSubnode(WECallCtx* ctx, int index, int* slot) = 0;        /* 25 */
  virtual bool addSubnode(WECallCtx* ctx, WEJobNode* node, int* index) = 0;       /* 26 */
  virtual bool setSubnodeSlot(WECallCtx* ctx, int index, int slot) = 0;           /* 27 */
  virtual bool removeSubnode(WECallCtx* ctx, WEJobNode* node, int* count) = 0;    /* 28 */
  virtual bool removeSubnodeAt(WECallCtx* ctx, int index, int* count) = 0;        /* 29 */
  virtual bool checkSameContainer(WECallCtx* ctx, WEJobNode* node) = 0;           /* 30 */
  virtual bool getNextCount(WECallCtx* ctx, int* count) = 0;                      /* 31 */
  virtual WEJobNode* getNext(WECallCtx* ctx, int index) = 0;                      /* 32 */
  virtual bool addNext(WECallCtx* ctx, WEJobNode* node, int* index) = 0;          /* 33 */
  virtual bool removeNext(WECallCtx* ctx, WEJobNode* node, int* count) = 0;       /* 34 */
  virtual bool removeNextAt(WECallCtx* ctx, int index, int* count) = 0;           /* 35 */
  virtual bool checkAddNext(WECallCtx* ctx, WEJobNode* node) = 0;                 /* 36 */
  virtual bool getExecNodeCount(WECallCtx* ctx, int* count) = 0;                  /* 37 */
  virtual bool getRequiredExecNodeCount(WECallCtx* ctx, unsigned* count) = 0;     /* 38 */
  virtual WEExecNode* getExecNode(WECallCtx* ctx, int index) = 0;                 /* 39 */
  virtual FlowPropertySet* getPropertySet(WECallCtx* ctx) = 0;                    /* 40 */
  virtual bool setErrorBehavior(WECallCtx* ctx, int value) = 0;                   /* 41 */
  virtual bool getErrorBehavior(WECallCtx* ctx, int* value) = 0;                  /* 42 */
  virtual bool setMapFailBehavior(WECallCtx* ctx, int value) = 0;                 /* 43 */
  virtual bool getMapFailBehavior(WECallCtx* ctx, int* value) = 0;                /* 44 */
  virtual bool setWorkType(WECallCtx* ctx, int value) = 0;                        /* 45 */
  virtual bool getWorkType(WECallCtx* ctx, int* value) = 0;                       /* 46 */
  virtual bool setStateCallback(WECallCtx* ctx, WEExecNodeStateCB* callback) = 0; /* 47 */
  virtual bool setLogCallback(WECallCtx* ctx, WEExecNodeLogCB* callback) = 0;     /* 48 */
  virtual bool setStatusCallback(WECallCtx* ctx, WEExecNodeStatusCB* callback) = 0; /* 49 */
  virtual bool setVariableCallback(WECallCtx* ctx, WEExecNodeVariableCB* callback) = 0; /* 50 */
  virtual bool setCheckPointCallback(WECallCtx* ctx, WEExecNodeCheckPointCB* callback) = 0; /* 51 */
  virtual bool findBranchHead(WECallCtx* ctx, WEJobNode** head) = 0;              /* 52 */
  virtual int initDiscovery(WECallCtx* ctx, const char* discoveryId) = 0;         /* 53 */
  virtual WECursor* getRequirements(WECallCtx* ctx) = 0;                          /* 54 */
  virtual bool forward(WECallCtx* ctx, const char* name, const char* value) = 0;  /* 55 */
  virtual WECursor* executeDiscovery(WECallCtx* ctx, bool* failed) = 0;           /* 56 */
  virtual bool resetExec(WECallCtx* ctx) = 0;                                     /* 57 */
  virtual bool discoverNode(WECallCtx* ctx, VqbString& text) = 0;                 /* 58 */
  virtual ~WEJobNode() = default;                                                 /* 59 */
};

/* ---- the job ------------------------------------------------------------------- */

/* A workflow job: its nodes under a hidden root node ("FORK", "__TLF"), its
** resources, variable definitions, default values and inputs, and the one
** execution that runs it. */
class WEJob {
 public:
  virtual void release() = 0;                                                     /* 0 */
  virtual bool getId(WECallCtx* ctx, VqbString& id) = 0;                          /* 1 */
  virtual bool setId(WECallCtx* ctx, VqbString& out, const char* id) = 0;         /* 2 */
  virtual bool pasteXml(WECallCtx* ctx, const char* text, WECursor** pasted) = 0; /* 3 */
  virtual bool pasteJob(WECallCtx* ctx, WEJob* other, WECursor** pasted) = 0;     /* 4 */
  virtual bool getNodeCount(WECallCtx* ctx, int* count) = 0;                      /* 5 */
  virtual WEJobNode* findNode(WECallCtx* ctx, const char* id) = 0;                /* 6 */
  virtual WEJobNode* getNodeAt(WECallCtx* ctx, int index) = 0;                    /* 7 */
  virtual WEJobNode* createNode(WECallCtx* ctx, const char* type, const char* id) = 0; /* 8 */
  virtual bool deleteNode(WECallCtx* ctx, const char* id) = 0;                    /* 9 */
  virtual bool deleteNodeAt(WECallCtx* ctx, int index) = 0;                       /* 10 */
  virtual bool getResourceCount(WECallCtx* ctx, int* count) = 0;                  /* 11 */
  virtual WEResource* findResource(WECallCtx* ctx, const char* id) = 0;           /* 12 */
  virtual WEResource* getResourceAt(WECallCtx* ctx, int index) = 0;               /* 13 */
  virtual WEResource* createResource(WECallCtx* ctx, const char* type, const char* id) = 0; /* 14 */
  virtual bool deleteResource(WECallCtx* ctx, const char* id) = 0;                /* 15 */
  virtual bool deleteResourceAt(WECallCtx* ctx, int index) = 0;                   /* 16 */
  virtual WEJobNode* getRootNode(WECallCtx* ctx) = 0;                             /* 17 */
  virtual WEExec* getExec(WECallCtx* ctx) = 0;                                    /* 18 */
  virtual FlowPropertySet* getPropertySet(WECallCtx* ctx) = 0;                    /* 19 */
  virtual bool toXml(WECallCtx* ctx, VqbString& text) = 0;                        /* 20 */
  virtual bool saveToFile(WECallCtx* ctx, const char* path) = 0;                  /* 21 */
  virtual bool getStateFilesCursor(WECallCtx* ctx, const char* directory, WECursor** cursor) = 0; /* 22 */
  virtual bool deleteStateFile(WECallCtx* ctx, const char* path) = 0;             /* 23 */
  virtual bool getVariableDefinitionCount(WECallCtx* ctx, int* count) = 0;        /* 24 */
  virtual WEJobVariableDefinition* findVariableDefinition(WECallCtx* ctx, const char* name) = 0; /* 25 */
  virtual WEJobVariableDefinition* getVariableDefinitionAt(WECallCtx* ctx, int index) = 0; /* 26 */
  virtual WEJobVariableDefinition* createVariableDefinition(WECallCtx* ctx, const char* name) = 0; /* 27 */
  virtual bool deleteVariableDefinition(WECallCtx* ctx, const char* name) = 0;    /* 28 */
  virtual bool deleteVariableDefinitionAt(WECallCtx* ctx, int index) = 0;         /* 29 */
  virtual bool setErrorBehavior(WECallCtx* ctx, int value) = 0;                   /* 30 */
  virtual bool getErrorBehavior(WECallCtx* ctx, int* value) = 0;                  /* 31 */
  virtual bool setMapFailBehavior(WECallCtx* ctx, int value) = 0;                 /* 32 */
  virtual bool getMapFailBehavior(WECallCtx* ctx, int* value) = 0;                /* 33 */
  virtual bool loadXml(WECallCtx* ctx, const char* text) = 0;                     /* 34 */
  virtual bool loadJob(WECallCtx* ctx, WEJob* other) = 0;                         /* 35 */
  virtual bool setInput(WECallCtx* ctx, const char* name, const char* value) = 0; /* 36 */
  virtual bool getInput(WECallCtx* ctx, const char* name, VqbString& value) = 0;  /* 37 */
  virtual bool getInputCount(WECallCtx* ctx, int* count) = 0;                     /* 38 */
  virtual bool getInputAt(WECallCtx* ctx, int index, VqbString& name, VqbString& value) = 0; /* 39 */
  virtual WEJob* getSubJob(WECallCtx* ctx, const char* nodeId, int instance) = 0; /* 40 */
  virtual bool getDefaultValueCount(WECallCtx* ctx, int* count) = 0;              /* 41 */
  virtual WEJobDefaultValue* findDefaultValue(WECallCtx* ctx, const char* name) = 0; /* 42 */
  virtual WEJobDefaultValue* getDefaultValueAt(WECallCtx* ctx, int index) = 0;    /* 43 */
  virtual WEJobDefaultValue* createDefaultValue(WECallCtx* ctx, const char* name) = 0; /* 44 */
  virtual bool deleteDefaultValue(WECallCtx* ctx, const char* name) = 0;          /* 45 */
  virtual bool deleteDefaultValueAt(WECallCtx* ctx, int index) = 0;               /* 46 */
  virtual bool analyzeLineage(WECallCtx* ctx, const char* jobPath, VqbString& text) = 0; /* 47 */
  virtual bool getLineageCursor(WECallCtx* ctx, WECursor** cursor) = 0;           /* 48 */
  virtual bool loadNodeXml(WECallCtx* ctx, const char* text, WEJobNode** node) = 0; /* 49 */
  virtual void setObject(const char* name, void* pointer) = 0;                    /* 50 */
  virtual ~WEJob() = default;                                                     /* 51 */
};

/* ---- the execution --------------------------------------------------------------- */

/* The execution of one job. Each operation is change-guarded (refused with
** the guard's message while a run or another change holds the job's change
** guard) or job-locked (it waits for the job lock). */
class WEExec {
 public:
  virtual bool getOptions(WECallCtx* ctx, unsigned* options) = 0;                 /* 0 */
  virtual bool setOptions(WECallCtx* ctx, unsigned options) = 0;                  /* 1 */
  virtual bool addNode(WECallCtx* ctx, WEJobNode* node, unsigned moveType, unsigned childMoveType) = 0; /* 2 */
  virtual bool checkNodeIdle(WECallCtx* ctx, WEJobNode* node) = 0;                /* 3 */
  virtual bool reset(WECallCtx* ctx) = 0;                                         /* 4 */
  virtual bool getSingleStepMode(WECallCtx* ctx, bool* step, bool* subJobStep) = 0; /* 5 */
  virtual bool setSingleStepMode(WECallCtx* ctx, bool step, bool subJobStep) = 0; /* 6 */
  virtual bool setKeepWorkTables(WECallCtx* ctx, bool on) = 0;                    /* 7 */
  virtual bool getKeepWorkTables(WECallCtx* ctx, bool* on) = 0;                   /* 8 */
  virtual bool setMoveTypes(WECallCtx* ctx, unsigned moveType, unsigned childMoveType) = 0; /* 9 */
  virtual bool run(WECallCtx* ctx, WEExecCompleteCB* callback) = 0;               /* 10 */
  virtual bool terminate(WECallCtx* ctx, unsigned mode) = 0;                      /* 11 */
  virtual bool step(WECallCtx* ctx) = 0;                                          /* 12 */
  virtual bool resume(WECallCtx* ctx) = 0;                                        /* 13 */
  virtual bool getState(WECallCtx* ctx, unsigned* state, VqbString* error) = 0;   /* 14 */
  virtual VqWorkTableManager* getWorkTableManager() = 0;                          /* 15 */
  virtual WECursor* getVariablesCursor(WECallCtx* ctx) = 0;                       /* 16 */
  virtual bool getJobVariable(WECallCtx* ctx, const char* name, VqbString* value, unsigned* type) = 0; /* 17 */
  virtual bool setJobVariables(WECallCtx* ctx, const char* name, WECursor* rows) = 0; /* 18 */
  virtual bool setJobVariable(WECallCtx* ctx, const char* name, const char* value, unsigned type) = 0; /* 19 */
  virtual bool removeGlobalWorkTable(WECallCtx* ctx, const char* name) = 0;       /* 20 */
  virtual bool removeAllGlobalWorkTables(WECallCtx* ctx) = 0;                     /* 21 */
  virtual bool initJobVariables(WECallCtx* ctx) = 0;                              /* 22 */
  virtual bool initJobVariable(WECallCtx* ctx, const char* name) = 0;             /* 23 */
  virtual WECursor* openWorkTableCursor(WECallCtx* ctx, const char* uri, unsigned option) = 0; /* 24 */
  virtual WEEventMake* createEvent(WECallCtx* ctx, const char* name, const char* source, unsigned instance,
                                   const char* data) = 0;                         /* 25 */
  virtual bool setEventCallback(WECallCtx* ctx, WEExecEventCB* callback) = 0;     /* 26 */
  virtual bool setPreExecuteCallback(WECallCtx* ctx, WEExecPreExecuteCB* callback) = 0; /* 27 */
  virtual bool setStateCallback(WECallCtx* ctx, WEExecStateCB* callback) = 0;     /* 28 */
  virtual bool initWorkTableManager(WECallCtx* ctx, const char* stateFile, unsigned flags) = 0; /* 29 */
  virtual bool createWorkTableManager(WECallCtx* ctx) = 0;                        /* 30 */
  virtual bool createStateFile(WECallCtx* ctx, const char* directory, const char* jobFileName,
                               const char* description, unsigned mode, bool reset) = 0; /* 31 */
  virtual bool openStateFile(WECallCtx* ctx, const char* directory, const char* directoryTag,
                             const char* description, unsigned mode, VqbString* path) = 0; /* 32 */
  virtual bool getNodeOutputTable(WECallCtx* ctx, const char* reference, VqbString* value, unsigned* type,
                                  WEJobNode* node, bool applyMapping, unsigned instance) = 0; /* 33 */
  virtual bool getStateFilePath(WECallCtx* ctx, VqbString* path) = 0;             /* 34 */
  virtual WECursor* getSubJobsCursor(WECallCtx* ctx, unsigned options) = 0;       /* 35 */
  virtual bool resolveNodeDefaultValue(WECallCtx* ctx, WEJobNode* node, const char* name, VqbString* uri) = 0; /* 36 */
  virtual bool removeWorkTable(WECallCtx* ctx, const char* uri) = 0;              /* 37 */
  virtual bool saveSnapshot(WECallCtx* ctx, const char* path) = 0;                /* 38 */
  virtual bool snapshotToXml(WECallCtx* ctx, VqbString* text) = 0;                /* 39 */
  virtual bool setSnapshotCompleteCallback(WECallCtx* ctx, WEExecCompleteCB* callback) = 0; /* 40 */
  virtual bool dumpMonitorInfo(WECallCtx* ctx, const char* text, unsigned flags) = 0; /* 41 */
  virtual ~WEExec() = default;                                                    /* 42 */
};

/* ---- exec nodes and node plug-ins ------------------------------------------------ */

/* An exec node as the engine and the host see it. Exec-node states: 0 ready,
** 1 waiting, 2 running, 3 failed, 4 completed, 5 skipped. */
class WEExecNode {
 public:
  virtual bool setWorkType(WECallCtx* ctx, unsigned type) = 0;                    /* 0 */
  virtual WEJobNode* getJobNode(WECallCtx* ctx) = 0;                              /* 1 */
  virtual bool getState(WECallCtx* ctx, unsigned* state, VqbString* text) = 0;    /* 2 */
  virtual bool resume(WECallCtx* ctx) = 0;                                        /* 3 */
  virtual bool getChildSlot(WECallCtx* ctx, int* slot) = 0;                       /* 4 */
  virtual bool setStateCallback(WECallCtx* ctx, WEExecNodeStateCB* callback) = 0; /* 5 */
  virtual bool setLogCallback(WECallCtx* ctx, WEExecNodeLogCB* callback) = 0;     /* 6 */
  virtual bool setStatusCallback(WECallCtx* ctx, WEExecNodeStatusCB* callback) = 0; /* 7 */
  virtual bool setVariableCallback(WECallCtx* ctx, WEExecNodeVariableCB* callback) = 0; /* 8 */
  virtual bool setCheckPointCallback(WECallCtx* ctx, WEExecNodeCheckPointCB* callback) = 0; /* 9 */
  virtual bool getStatusValue(WECallCtx* ctx, const char* key, VqbString* value) = 0; /* 10 */
  virtual WECursor* getStatusCursor(WECallCtx* ctx, bool clear) = 0;              /* 11 */
  virtual WECursor* getInputsCursor(WECallCtx* ctx) = 0;                          /* 12 */
  virtual bool getInput(WECallCtx* ctx, const char* name, unsigned* type, VqbString* value) = 0; /* 13 */
  virtual WECursor* getOutputsCursor(WECallCtx* ctx) = 0;                         /* 14 */
  virtual bool getVariable(WECallCtx* ctx, const char* name, unsigned* type, VqbString* value,
                           bool* metric) = 0;                                     /* 15 */
  virtual void setVariable(const char* name, const char* value, unsigned type, bool isPublic,
                           bool metric) = 0;                                      /* 16 */
  virtual void clearVariables(bool keepTiming) = 0;                               /* 17 */
  virtual VqWorkTableManager* getWorkTableManager() = 0;                          /* 18 */
  virtual WECursor* openWorkTableCursor(const char* table, unsigned options) = 0; /* 19 */
  virtual bool setMoveType(WECallCtx* ctx, unsigned type) = 0;                    /* 20 */
  virtual bool getMoveType(WECallCtx* ctx, unsigned* type) = 0;                   /* 21 */
  virtual bool setChildMoveType(WECallCtx* ctx, unsigned type) = 0;               /* 22 */
  virtual bool getChildMoveType(WECallCtx* ctx, unsigned* type) = 0;              /* 23 */
  virtual bool hasContext(WECallCtx* ctx, bool* yes) = 0;                         /* 24 */
  virtual ~WEExecNode() = default;                                                /* 25 */
};

/* The view of an exec node that its node plug-in receives. */
class WPExecNode {
 public:
  virtual VqbString getNodeId() = 0;                                              /* 0 */
  virtual VqbString getNodeType() = 0;                                            /* 1 */
  virtual WECursor* getInputsCursor() = 0;                                        /* 2 */
  virtual VqbString getInput(const char* name, unsigned* type) = 0;               /* 3 */
  virtual VqWorkTableManager* getWorkTableManager() = 0;                          /* 4 */
  virtual WECursor* openWorkTableCursor(const char* table, unsigned options) = 0; /* 5 */
  virtual WECursor* getVariablesCursor() = 0;                                     /* 6 */
  virtual VqbString getVariable(const char* name, unsigned* type, bool* isPublic) = 0; /* 7 */
  virtual void setVariable(const char* name, const char* value, unsigned type, bool isPublic,
                           bool metric) = 0;                                      /* 8 */
  virtual void clearVariables(unsigned flags) = 0;                                /* 9 */
  virtual bool checkPoint() = 0;                                                  /* 10 */
  virtual void setCompletion(bool success, int slot) = 0;                         /* 11 */
  virtual void setError(const char* text) = 0;                                    /* 12 */
  virtual void setStatusValue(const char* key, const char* value) = 0;            /* 13 */
  virtual bool isCancelled() = 0;                                                 /* 14 */
  virtual WEEventMake* raiseEvent(const char* name) = 0;                          /* 15 */
  virtual VqbString getJobInput(const char* name) = 0;                            /* 16 */

 protected:
  ~WPExecNode() = default;
};

/* The view of an exec node that input resolution fills. */
class WEExecNodePE {
 public:
  virtual VqbString getNodeId() = 0;                                              /* 0 */
  virtual FlowPropertySet* getPropertySet() = 0;                                  /* 1 */
  virtual WECursor* getInputsCursor() = 0;                                        /* 2 */
  virtual void setInputValue(const char* name, const char* value) = 0;            /* 3 */

 protected:
  ~WEExecNodePE() = default;
};

/* The execution object of a node plug-in, made by its type's factory. */
class WPNode {
 public:
  virtual bool init(WPExecNode* node) = 0;                                        /* 0 */
  virtual int reinit() = 0;                                                       /* 1 */
  virtual bool isReusable() = 0;                                                  /* 2 */
  virtual void release() = 0;                                                     /* 3 */
  virtual void run() = 0;                                                         /* 4 */
  virtual WECursor* getStatus(bool clear) = 0;                                    /* 5 */
  virtual void cancel() = 0;                                                      /* 6 */
  virtual void setObject(const char* name, void* pointer) = 0;                    /* 7 */

 protected:
  ~WPNode() = default;
};

/* ---- events raised by node plug-ins ---------------------------------------------- */

/* An event being made (WPExecNode::raiseEvent): its maker adds values and
** raises it once; it belongs to the execution, never to the maker. */
class WEEventMake {
 public:
  virtual void setValue(const char* key, const char* value) = 0;                  /* 0 */
  virtual bool raise() = 0;                                                       /* 1 */

 protected:
  ~WEEventMake() = default;
};

/* An event as its readers see it (the host's event callback, event
** sinks): copies of its name, source node id and source node type, and a
** new cursor of its values (columns "KEY" and "VALUE", one row per pair in
** insertion order) that the caller releases; null when none can be made. */
class WEEvent {
 public:
  virtual VqbString getName() = 0;                                                /* 0 */
  virtual VqbString getSource() = 0;                                              /* 1 */
  virtual VqbString getSourceType() = 0;                                          /* 2 */
  virtual WECursor* getValuesCursor() = 0;                                        /* 3 */

 protected:
  ~WEEvent() = default;
};

/* ---- node plug-ins and the engine ------------------------------------------------ */

/* The creators of a node type: a new execution object, a new discovery
** object (null when none can be made). */
typedef WPNode* (*WPNodeExecCreator)();
typedef WPDiscovery* (*WPNodeDiscoveryCreator)();

/* The factory of a node plug-in library, returned by its export
** node_create_factory11 (WPNodeFactoryEntry). i is a node index from 0 to
** getNodeCount() - 1. */
class WPNodeFactory {
 public:
  virtual int getInterfaceVersion() = 0;                                          /* 0 */
  virtual int getNodeCount() = 0;                                                 /* 1 */
  virtual WPNodeExecCreator getExecCreator(int i) = 0;                            /* 2 */
  virtual WPNodeDiscoveryCreator getDiscoveryCreator(int i) = 0;                  /* 3 */
  virtual VqbString getNodeTypeId(int i) = 0;                                     /* 4 */
  virtual VqbString getNodeDescription(int i) = 0;                                /* 5 */
  virtual int getNodeFlags(int i) = 0;                                            /* 6 */
  virtual bool getNodeProperty(int i, int j, VqbString& name, int& value) = 0;    /* 7 */
  virtual void release() = 0;                                                     /* 8 */

 protected:
  ~WPNodeFactory() = default;
};
typedef WPNodeFactory* (*WPNodeFactoryEntry)();

/* The workflow engine: makes, loads and converts jobs and knows the node
** types. Made by createWorkflowEngine; given back with release. */
class WEEngine {
 public:
  virtual VqbString getLastError() = 0;                                           /* 0 */
  virtual void release() = 0;                                                     /* 1 */
  virtual WEJob* createJob() = 0;                                                 /* 2 */
  virtual WEJob* loadJob(const char* path, bool* converted) = 0;                  /* 3 */
  virtual WEJob* convertJob(const char* text, bool* converted) = 0;               /* 4 */
  virtual bool init(VqbString& error) = 0;                                        /* 5 */
  virtual WECursor* getPluginCursor() = 0;                                        /* 6 */
  virtual StepEngine* getStepEngine() = 0;                                        /* 7 */
  virtual void setWorkType(int workType) = 0;                                     /* 8 */
  virtual VQPool* getProcessPool() = 0;                                           /* 9 */
  virtual WEJob* loadJobFromStateFile(const char* stateFilePath) = 0;             /* 10 */
  virtual bool getStateFilesCursor(const char* jobId, const char* directory, WECursor** cursor) = 0; /* 11 */
  virtual bool deleteStateFile(const char* jobId, const char* stateFilePath) = 0; /* 12 */
  virtual VqbString writePluginCatalogue(bool rebuild, VqbString& error) = 0;     /* 13 */

 protected:
  ~WEEngine() = default;
};

/* ---- node discovery and job fragments ------------------------------------------- */

/* The cursor that a discovery object fills: columns, then rows of texts. */
class WPDiscoveryCursor {
 public:
  virtual int addColumn(const VqbString& name) = 0;                                /* 0 */
  virtual int addRow() = 0;                                                        /* 1 */
  virtual bool setValue(int column, int row, const VqbString& text) = 0;          /* 2 */
  virtual ~WPDiscoveryCursor() = default;                                          /* 3 */
};

/* The read-only view of a job node that its discovery object receives:
** the node type, the node's resolved inputs (also as a cursor NAME, VALUE,
** TYPE that the caller must not release), the job's inputs and work
** tables. Failures are read through getLastError. */
class WPDiscoveryNode {
 public:
  virtual void getLastError(VqbString& text) = 0;                                  /* 0 */
  virtual WECursor* getInputsCursor() = 0;                                         /* 1 */
  virtual VqbString getInput(const char* name, int* type) = 0;                     /* 2 */
  virtual WECursor* openWorkTableCursor(const char* name) = 0;                     /* 3 */
  virtual VqbString getJobInput(const char* name) = 0;                             /* 4 */
  virtual VqbString getNodeType() = 0;                                             /* 5 */

 protected:
  ~WPDiscoveryNode() = default;
};

/* The discovery object of a node plug-in, made by its type's discovery
** creator. initDiscovery answers 0 (failure), 1 (ready) or 2 (nothing to
** discover for the id) and sets *reusable when the object may be kept for
** the same id. getFlags bit 0: the node supports reuse. */
class WPDiscovery {
 public:
  virtual void getLastError(VqbString& text) = 0;                                  /* 0 */
  virtual int initDiscovery(WPDiscoveryNode* node, const char* discoveryId, bool* reusable) = 0; /* 1 */
  virtual void resetDiscovery() = 0;                                               /* 2 */
  virtual bool getRequirements(WPDiscoveryCursor* cursor) = 0;                     /* 3 */
  virtual void setParameter(const char* name, const char* value) = 0;              /* 4 */
  virtual bool executeDiscovery(WPDiscoveryCursor* cursor) = 0;                    /* 5 */
  virtual void release() = 0;                                                      /* 6 */
  virtual void setObject(const char* name, void* pointer) = 0;                     /* 7 */
  virtual int getFlags() = 0;                                                      /* 8 */

 protected:
  ~WPDiscovery() = default;
};

/* Chosen nodes of a job, with the resources their default values name,
** that become a new job. The fragment holds no reference on that job. */
class WEJobFragment {
 public:
  virtual void getLastError(VqbString& text) = 0;                                  /* 0 */
  virtual void release() = 0;                                                      /* 1 */
  virtual bool addNode(WEJobNode* node) = 0;                                       /* 2 */
  virtual bool addResource(WEResource* resource) = 0;                              /* 3 */
  virtual WEJob* createJob(WEEngine* engine) = 0;                                  /* 4 */

 protected:
  ~WEJobFragment() = default;
};

/* The library's self-test (createWorkflowTest): the registry with the node
** runner, and the job model's containers; progress is logged to
** "VQ.WorkFlow.Test". */
class WETest {
 public:
  virtual VqbString getLastError() = 0;                                            /* 0 */
  virtual void release() = 0;                                                      /* 1 */
  virtual bool testPluginExecution() = 0;                                          /* 2 */
  virtual bool testContainers() = 0;                                               /* 3 */

 protected:
  ~WETest() = default;
};

/* ---- exports ------------------------------------------------------------------------ */

extern "C" {
/* A new engine with one reference, not initialised; flag bit 0 defers the
** step engine to the first getStepEngine. */
WEEngine* createWorkflowEngine(unsigned flags);

/* A new empty job fragment; the caller releases it. */
WEJobFragment* createJobFragment();
/* Scans BASE/PLUGIN_PATH and writes wfEngine.bin and wfNodes.xml beside
** the plug-ins; true when every library registered and the cache was
** written. */
bool workflowEngineCreatePluginsCache();
/* A new self-test object; the caller releases it. */
WETest* createWorkflowTest();
}

#endif /* WORKFLOW_MODEL_FLOWRUN_H */
