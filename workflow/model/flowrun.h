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
**
** Threads: what may be shared. The engine may be used by every thread of
** the host once its init has returned; init and setWorkType are settings
** made before its jobs run. A job, with its nodes, values, definitions,
** resources, execution and exec nodes, may be called from any thread:
** - Nearly every operation of a job, a job node, the execution and an
**   exec node takes the job lock for the call, or the job's change guard,
**   or (a few reads of an exec node) only that exec node's mutex; the
**   reads of default values, mappings, variable definitions, resources
**   and property sets take no lock. A thread that holds the job lock may
**   take it again; another waits. A run holds it while it dispatches and
**   gives it back while it waits, so a locked call takes effect between
**   two dispatch passes.
** - The change guard admits one holder and refuses every other at once
**   with message 1624. The changes of a job's nodes, links, values,
**   mappings, definitions, resources and inputs and of the execution's
**   options take it, and a run holds it from WEExec::run until its
**   completion callback, so that none of these change while it runs (the
**   settings of a job node, set under the job lock, do). The guard keeps
**   changes apart from each other and from a run, not from reads: a host
**   that changes a job on one thread while it reads it on another orders
**   the two itself.
** - A cursor, and an event or text handed to a callback, is used by one
**   thread at a time. The callbacks are the host's, set before the run
**   and left alone while it runs: a setter takes the job lock and the
**   run's threads read them under it (or a copy made under it at a node's
**   start), so that one set during a run is taken by the calls that
**   follow, while the one it replaced may still be in a call under way.
**
** Threads: whose thread runs what. A run has the job's run thread (one per
** job), which runs the run loop; WEExec::run answers once that thread has
** begun. The execution's engine thread pool (at most
** FLOWRUN/ENGINE_THREAD_LIMIT threads) runs each run of a plug-in node as
** one task; the child process of an out-of-process node reports on a
** reader thread of its own, one report at a time. A JOB node's sub-job
** runs on its own run thread and pool while the node's pool thread waits.
** - WEExecStateCB: the states that WEExec::run sets (1, and 4 when the run
**   cannot start) on the thread that calls it; the states of the run's end
**   on the run thread; those of terminate on the thread that calls it (a
**   host's, or the run thread for a TERMINATE node); those that a restore
**   or a job document sets on the thread that loads it. The calls of
**   WEExec::run, of the run's end and of terminate hold the job lock, and
**   so come one at a time.
** - WEExecCompleteCB: on the run thread, after the job lock and the change
**   guard were given back; for a restored execution that terminate closes,
**   on the thread that calls terminate, with the job lock held.
** - WEExecPreExecuteCB, and everything of a node's start (its start
**   variables, its states 1, 2 and 5, the whole of a FORK, FORKLOOP,
**   EVENTSINK, JOBVARIABLE, JOBVARIABLEMULTI or TERMINATE node but for its
**   cancel): on the run thread, with the job lock held.
** - WEExecEventCB: on the thread that raises the event (a node's pool
**   thread, a node process's reader thread, the run thread for a node that
**   failed there, a host's thread for an event made with createEvent); for
**   nodes that run side by side, on several threads at once.
** - The five node callbacks: on the thread where the exec node changes.
**   That is the run thread at its start and for a node that ends there (a
**   failed start, the control nodes); the node's pool thread for a plug-in
**   node's run and its end (states 3 and 4, the end variables, the
**   checkpoint); a node process's reader thread for the variables, status
**   values, log lines and checkpoints of an out-of-process node; and the
**   thread that cancels or terminates. The callbacks of a job node serve
**   all its exec nodes, so they too may be called on several threads at
**   once. Those on the run thread hold the job lock: a callback there must
**   not wait for another thread that takes it.
** - WPNode: init, reinit and setObject on the run thread with the job lock
**   held; run on a pool thread without it, where the plug-in uses its
**   WPExecNode view; getStatus on the thread that asks the exec node for
**   its status and cancel on the thread that cancels, both under the exec
**   node's mutex; release once, on the pool thread after a run, on the run
**   thread, or on the thread that destroys the exec node. A WPDiscovery
**   runs on the thread of the call that uses it.
** The plain-function tables of vqflowrun.h call their host records from
** these callbacks, on the same threads.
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

/* The end of a run that WEExec::run started; called once, on the run thread
** (on terminate's thread for a restored run that terminate closes). */
class WEExecCompleteCB {
 public:
  /* Called once when a run that WEExec::run started ends, on the run thread after the job lock
  ** and the change guard were given back: success true, or false with the run's error text. For
  ** a restored run that terminate closes it is called on terminate's thread with false and an
  ** empty text, and its false answer fails the termination. The callback stays the caller's and
  ** must live until it is called. */
  virtual bool onComplete(bool success, const VqbString& message) = 0;
  virtual ~WEExecCompleteCB() = default;
};

/* Receives every event that a node raises instead of the event dispatcher. */
class WEExecEventCB {
 public:
  /* Called with every event a node raises while it is registered, instead of the event
  ** dispatcher; the event and its texts are valid during the call only, the event being deleted
  ** after it. A false answer is reported as the assertion "event callback failed". */
  virtual bool onEvent(WEEvent* event) = 0;
  virtual ~WEExecEventCB() = default;
};

/* Told of every state change of an execution (4 carries the error text). */
class WEExecStateCB {
 public:
  /* Called on each change of the execution's state (0 idle, 1 running, 2 ending or terminating,
  ** 3 completed, 4 failed, 5 cancelled) with the execution's error text; a false answer fails
  ** the change with "Execution State callback returned false". The callback stays the caller's. */
  virtual bool onStateChange(unsigned state, const VqbString& error) = 0;
  virtual ~WEExecStateCB() = default;
};

/* Called with the exec node's input view before a node starts. */
class WEExecPreExecuteCB {
 public:
  /* Called with the exec node's input view before a node starts, after its inputs were resolved;
  ** setInputValue may change them. A false answer puts the exec node into its error handling. */
  virtual bool onPreExecute(WEExecNodePE* node) = 0;
  virtual ~WEExecPreExecuteCB() = default;
};

/* The five callbacks of an exec node; a false answer puts the exec node
** into its error handling. */
class WEExecNodeStateCB {
 public:
  /* Called on each state change of an exec node (0 ready, 1 waiting, 2 running, 3 failed with
  ** text as its error, 4 completed, 5 skipped) with the node id and instance; a false answer
  ** cancels the exec node, except for state 5, which is reported without being recorded and
  ** whose answer is not looked at. */
  virtual bool onStateChange(const VqbString& nodeId, unsigned instance, unsigned state,
                             const VqbString& text) = 0;
  virtual ~WEExecNodeStateCB() = default;
};
class WEExecNodeLogCB {
 public:
  /* Called with each log text of an exec node, its node id and instance; a false answer cancels
  ** the exec node. */
  virtual bool onLog(const VqbString& nodeId, unsigned instance, const VqbString& text) = 0;
  virtual ~WEExecNodeLogCB() = default;
};
class WEExecNodeStatusCB {
 public:
  /* Called after an exec node stored the status value key; a false answer cancels the exec node.
  ** The texts are valid during the call only. */
  virtual bool onStatus(const VqbString& nodeId, unsigned instance, const VqbString& key,
                        const VqbString& value) = 0;
  virtual ~WEExecNodeStatusCB() = default;
};
class WEExecNodeVariableCB {
 public:
  /* Called when an exec node sets a variable (name, value, type, public and metric flags); a
  ** false answer cancels the exec node. */
  virtual bool onVariable(const VqbString& nodeId, unsigned instance, const VqbString& name,
                          const VqbString& value, unsigned type, bool isPublic, bool metric) = 0;
  virtual ~WEExecNodeVariableCB() = default;
};
class WEExecNodeCheckPointCB {
 public:
  /* Called when an exec node's plug-in asks for a checkpoint, before its variables go to the
  ** state file; a false answer cancels the exec node and fails the checkpoint. */
  virtual bool onCheckPoint(const VqbString& nodeId, unsigned instance) = 0;
  virtual ~WEExecNodeCheckPointCB() = default;
};

/* ---- default values, mappings, variable definitions, resources ------------- */

/* A named value of a job: one text, or a table of texts with headers.
** Value types: 0 a text, 1 a table, 2 a resource id in cell (0, 0), 3 and 5
** tables, 4 a text that is not macro-resolved. */
class WEJobDefaultValue {
 public:
  /* Copies the text of the value's last failure into text (empty when none failed). */
  virtual void getLastError(VqbString& text) = 0;                                 /* 0 */
  /* Copies the value's name into text. */
  virtual void getName(VqbString& text) = 0;                                      /* 1 */
  /* The value type: 0 a text, 1 a table, 2 a resource id, 3 and 5 tables, 4 a text not
  ** macro-resolved. */
  virtual int getType() = 0;                                                      /* 2 */
  /* Stores any value type, under the owner job's change guard; false with message 1624 while
  ** another change of the job is in progress. */
  virtual bool setType(WECallCtx* ctx, int type) = 0;                             /* 3 */
  /* The number of rows of the value's table. */
  virtual int getRowCount() = 0;                                                  /* 4 */
  /* The number of columns of the value's table. */
  virtual int getColumnCount() = 0;                                               /* 5 */
  /* Copies the header of column index into text; an empty text outside the headers. */
  virtual void getColumnHeader(int index, VqbString& text) = 0;                   /* 6 */
  /* Appends a column with that header and answers its index; -1 with message 1637 for a value of
  ** type 0 or 4, 0 with message 1624 while another change of the job is in progress. Rows are
  ** not widened. */
  virtual int addColumn(WECallCtx* ctx, const char* header) = 0;                  /* 7 */
  /* Removes column index with its header and cells; true also for an index outside the columns
  ** (nothing changes); false with message 1624 while another change is in progress. */
  virtual bool deleteColumn(WECallCtx* ctx, int index) = 0;                       /* 8 */
  /* Appends an empty row and answers its index; -1 with message 1637 for a value of type 0 or 4,
  ** 0 with message 1624 while another change of the job is in progress. */
  virtual int addRow(WECallCtx* ctx) = 0;                                         /* 9 */
  /* Removes row index; false with message 1638 for a value of type 0 or 4, 1420 for an index
  ** outside the rows, 1624 while another change of the job is in progress. */
  virtual bool deleteRow(WECallCtx* ctx, int index) = 0;                          /* 10 */
  /* Sets the column count to 0 and drops every row (the headers stay); false with message 1624
  ** while another change of the job is in progress. */
  virtual bool clear(WECallCtx* ctx) = 0;                                         /* 11 */
  /* Stores text in cell (column, row): (0, 0) of a value that is not of type 1 is made when
  ** missing; otherwise the column and row must exist. False with message 1639 for any other
  ** position, 1624 while another change of the job is in progress. */
  virtual bool setValue(WECallCtx* ctx, const char* text, int column, int row) = 0; /* 12 */
  /* Copies the text of cell (column, row) into text; empty when the row or cell does not exist. */
  virtual void getValue(int column, int row, VqbString& text) = 0;                /* 13 */
  /* Whether an empty value resolves to the null macro. */
  virtual bool getNullMacro() = 0;                                                /* 14 */
  /* Sets whether an empty value resolves to the null macro; not guarded, never fails. */
  virtual void setNullMacro(bool on) = 0;                                         /* 15 */
  virtual ~WEJobDefaultValue() = default;                                         /* 16 */
};

/* A default value of a job node: the same 17 operations, owned by the node. */
class WEJobNodeDefaultValue : public WEJobDefaultValue {};

/* Where one input of a job node takes its value from, with an optional
** table of column pairs (mapping type 1). */
class WEJobNodeMapping {
 public:
  /* Copies the mapping's name into text. */
  virtual void getName(VqbString& text) = 0;                                      /* 0 */
  /* Copies the mapping's target (the input it fills) into text. */
  virtual void getTarget(VqbString& text) = 0;                                    /* 1 */
  /* Copies the mapping's source reference into text. */
  virtual void getSource(VqbString& text) = 0;                                    /* 2 */
  /* Sets the source reference, under the owner job's change guard; false with message 1624 while
  ** another change of the job is in progress. */
  virtual bool setSource(WECallCtx* ctx, const char* text) = 0;                   /* 3 */
  /* The mapping type: 0 a value, 1 a table with column pairs, 4 a text. */
  virtual int getMappingType() = 0;                                               /* 4 */
  /* Sets the mapping type; false with message 1640 for a type other than 0, 1 and 4, 1624 while
  ** another change of the job is in progress. */
  virtual bool setMappingType(WECallCtx* ctx, int type) = 0;                      /* 5 */
  /* The number of column pairs of the mapping. */
  virtual int getColumnMappingCount() = 0;                                        /* 6 */
  /* Copies the source and target columns of pair index into source and target; empty texts when
  ** the pair does not exist. */
  virtual void getColumnMapping(int index, VqbString& source, VqbString& target) = 0; /* 7 */
  /* Removes column pair index when it exists; true in any case but while another change of the
  ** job is in progress (message 1624). */
  virtual bool deleteColumnMapping(WECallCtx* ctx, int index) = 0;                /* 8 */
  /* Drops every column pair; false with message 1624 while another change of the job is in
  ** progress. */
  virtual bool clearColumnMappings(WECallCtx* ctx) = 0;                           /* 9 */
  /* Appends the column pair (source, target) whatever the mapping type; false with message 1624
  ** while another change of the job is in progress. */
  virtual bool addColumnMapping(WECallCtx* ctx, const char* source, const char* target) = 0; /* 10 */
  virtual ~WEJobNodeMapping() = default;                                          /* 11 */
};

/* The declaration of a job variable: type 0 a text, 1 a table with named
** columns; the scope is a variable-scope code. */
class WEJobVariableDefinition {
 public:
  /* Copies the variable's name into text. */
  virtual void getName(VqbString& text) = 0;                                      /* 0 */
  /* The variable type: 0 a text, 1 a table with named columns. */
  virtual int getType() = 0;                                                      /* 1 */
  /* Type 0 clears the column names and sets 0, 1 sets 1, any other value changes nothing; true,
  ** or false with message 1624 while another change of the job is in progress. */
  virtual bool setType(WECallCtx* ctx, int type) = 0;                             /* 2 */
  /* Copies the variable's description into text. */
  virtual void getDescription(VqbString& text) = 0;                               /* 3 */
  /* Sets the description; false with message 1624 while another change of the job is in
  ** progress. */
  virtual bool setDescription(WECallCtx* ctx, const char* text) = 0;              /* 4 */
  /* The variable-scope code. */
  virtual int getScope() = 0;                                                     /* 5 */
  /* Stores any scope code; false with message 1624 while another change of the job is in
  ** progress. */
  virtual bool setScope(WECallCtx* ctx, int scope) = 0;                           /* 6 */
  /* The number of column names of a table variable. */
  virtual int getColumnCount() = 0;                                               /* 7 */
  /* Copies column name index into text; an empty text outside the list. */
  virtual void getColumnName(int index, VqbString& text) = 0;                     /* 8 */
  /* Appends a column name to a variable of type 1 and answers its index; -1 for another type or
  ** with message 1624 while another change of the job is in progress. */
  virtual int addColumn(WECallCtx* ctx, const char* name) = 0;                    /* 9 */
  /* Removes column name index of a variable of type 1; false for another type or a negative
  ** index, true and no change past the end, false with message 1624 while another change is in
  ** progress. */
  virtual bool deleteColumn(WECallCtx* ctx, int index) = 0;                       /* 10 */
  /* Clears the column names of a variable of type 1 and answers true; false for another type or
  ** with message 1624 while another change is in progress. */
  virtual bool clearColumns(WECallCtx* ctx) = 0;                                  /* 11 */
  /* Writes the variable as bean text into text; false with message 29 ("(property discovery)")
  ** when the text cannot be appended to. */
  virtual bool toXml(WECallCtx* ctx, VqbString& text) = 0;                        /* 12 */
  virtual ~WEJobVariableDefinition() = default;                                   /* 13 */
};

/* An outside object that a job uses, named by its id. */
class WEResource {
 public:
  /* Copies the resource id into text. */
  virtual void getId(VqbString& text) = 0;                                        /* 0 */
  /* Copies the resource type into text. */
  virtual void getType(VqbString& text) = 0;                                      /* 1 */
  /* Copies the resource location into text. */
  virtual void getLocation(VqbString& text) = 0;                                  /* 2 */
  /* Sets the location; false with message 1624 while another change of the job is in progress. */
  virtual bool setLocation(WECallCtx* ctx, const char* text) = 0;                 /* 3 */
  /* Copies the resource's extra text into text. */
  virtual void getExtra(VqbString& text) = 0;                                     /* 4 */
  /* Sets the extra text; false with message 1624 while another change of the job is in progress. */
  virtual bool setExtra(WECallCtx* ctx, const char* text) = 0;                    /* 5 */
  virtual ~WEResource() = default;                                                /* 6 */
};

/* ---- the job node ------------------------------------------------------------ */

/* One step of a job: an instance of a node plug-in type, with its values,
** mappings, links and exec nodes. Made and destroyed only by its job. */
class WEJobNode {
 public:
  /* A copy of the node id, under the job lock. */
  virtual VqbString getId(WECallCtx* ctx) = 0;                                    /* 0 */
  /* A copy of the node type, under the job lock. */
  virtual VqbString getType(WECallCtx* ctx) = 0;                                  /* 1 */
  /* Stores the skip-exec flag (0 to 2); true. */
  virtual bool setSkipExec(WECallCtx* ctx, int value) = 0;                        /* 2 */
  /* Writes the skip-exec flag into value; true. */
  virtual bool getSkipExec(WECallCtx* ctx, int* value) = 0;                       /* 3 */
  /* Stores the break flags; true. */
  virtual bool setBreakFlags(WECallCtx* ctx, unsigned value) = 0;                 /* 4 */
  /* Writes the break flags into value; true. */
  virtual bool getBreakFlags(WECallCtx* ctx, unsigned* value) = 0;                /* 5 */
  /* Writes the number of the node's default values into count; true. */
  virtual bool getDefaultValueCount(WECallCtx* ctx, int* count) = 0;              /* 6 */
  /* The node's default value of that name (any letter case), owned by the node, or null without
  ** a message. */
  virtual WEJobNodeDefaultValue* findDefaultValue(WECallCtx* ctx, const char* name) = 0; /* 7 */
  /* The node's default value at index, owned by the node; null (no message) outside 0 to count -
  ** 1. */
  virtual WEJobNodeDefaultValue* getDefaultValueAt(WECallCtx* ctx, int index) = 0; /* 8 */
  /* Makes a default value of that name (type 0, null macro off) owned by the node, replacing and
  ** destroying one of the same name; null with message 1585 ("Default Value") without memory,
  ** 1624 while another change of the job is in progress. */
  virtual WEJobNodeDefaultValue* createDefaultValue(WECallCtx* ctx, const char* name) = 0; /* 9 */
  /* Destroys the default value of that name when there is one; true, or false with message 1624
  ** while another change is in progress. Pointers to it are invalid afterwards. */
  virtual bool deleteDefaultValue(WECallCtx* ctx, const char* name) = 0;          /* 10 */
  /* Destroys the default value at index (none outside the list); true, or false with message
  ** 1624 while another change is in progress. */
  virtual bool deleteDefaultValueAt(WECallCtx* ctx, int index) = 0;               /* 11 */
  /* Writes the number of the node's mappings into count; true. */
  virtual bool getMappingCount(WECallCtx* ctx, int* count) = 0;                   /* 12 */
  /* The node's mapping at index, owned by the node; null (no message) outside 0 to count - 1. */
  virtual WEJobNodeMapping* getMappingAt(WECallCtx* ctx, int index) = 0;          /* 13 */
  /* The node's mapping of that name (any letter case), owned by the node, or null without a
  ** message. */
  virtual WEJobNodeMapping* findMapping(WECallCtx* ctx, const char* name) = 0;    /* 14 */
  /* Makes a mapping of that name owned by the node, replacing and destroying one of the same
  ** name; null with message 1585 ("Mapping") without memory, 1624 while another change of the
  ** job is in progress. */
  virtual WEJobNodeMapping* createMapping(WECallCtx* ctx, const char* name) = 0;  /* 15 */
  /* Destroys the mapping at index (none outside the list); true, or false with message 1624
  ** while another change is in progress. */
  virtual bool deleteMappingAt(WECallCtx* ctx, int index) = 0;                    /* 16 */
  /* Destroys the mapping of that name when there is one; true, or false with message 1624 while
  ** another change is in progress. */
  virtual bool deleteMapping(WECallCtx* ctx, const char* name) = 0;               /* 17 */
  /* Whether this node may refer to node's values (its own flow and enclosing flows, not a
  ** parallel branch nor a fork-loop body it is outside of); a null node is allowed. False with
  ** message 1630 when refused, 1624 while another change is in progress. */
  virtual bool checkNodeAccess(WECallCtx* ctx, WEJobNode* node) = 0;              /* 18 */
  /* Whether the node's container is the job's root node. */
  virtual bool isTopLevel(WECallCtx* ctx) = 0;                                    /* 19 */
  /* The node's container, owned by the job, or null. */
  virtual WEJobNode* getParent(WECallCtx* ctx) = 0;                               /* 20 */
  /* The head of the branch this node lies in, found through its predecessors, or null; owned by
  ** the job. */
  virtual WEJobNode* getBranchHead(WECallCtx* ctx) = 0;                           /* 21 */
  /* Writes the number of predecessors into count; true. */
  virtual bool getPreviousCount(WECallCtx* ctx, int* count) = 0;                  /* 22 */
  /* Predecessor index, owned by the job; null with message 1420 outside 0 to count - 1. */
  virtual WEJobNode* getPrevious(WECallCtx* ctx, int index) = 0;                  /* 23 */
  /* Writes the number of successors into count; true. */
  virtual bool getSubnodeCount(WECallCtx* ctx, int* count) = 0;                   /* 24 */
  /* Successor index, owned by the job, with its output slot written into slot when given; null
  ** with message 1420 outside 0 to count - 1. */
  virtual WEJobNode* getSubnode(WECallCtx* ctx, int index, int* slot) = 0;        /* 25 */
  /* Links node as a successor with the next output slot and writes its position into index (-1
  ** first); false with message 1625 for a null node, 1631 on the root node, 1632 when it is a
  ** successor already, 1633 when the two lie in different branches, 1624 while another change is
  ** in progress. */
  virtual bool addSubnode(WECallCtx* ctx, WEJobNode* node, int* index) = 0;       /* 26 */
  /* Sets the output slot of successor index; false with message 1420 outside the successors,
  ** 1624 while another change is in progress. */
  virtual bool setSubnodeSlot(WECallCtx* ctx, int index, int slot) = 0;           /* 27 */
  /* Unlinks successor node and writes the new successor count into count; false without a
  ** message when it is not a successor, with 1624 while another change is in progress. */
  virtual bool removeSubnode(WECallCtx* ctx, WEJobNode* node, int* count) = 0;    /* 28 */
  /* Unlinks successor index as removeSubnode does; false with message 1420 outside the
  ** successors, 1624 while another change is in progress. */
  virtual bool removeSubnodeAt(WECallCtx* ctx, int index, int* count) = 0;        /* 29 */
  /* Whether node may be linked to this one: true unless both already belong to branches of
  ** different heads (message 1633). */
  virtual bool checkSameContainer(WECallCtx* ctx, WEJobNode* node) = 0;           /* 30 */
  /* Writes the number of contained nodes into count; true. */
  virtual bool getNextCount(WECallCtx* ctx, int* count) = 0;                      /* 31 */
  /* Contained node index, owned by the job; null with message 1420 outside 0 to count - 1. */
  virtual WEJobNode* getNext(WECallCtx* ctx, int index) = 0;                      /* 32 */
  /* Makes node a contained node of this "FORK" or "FORKLOOP" node and writes its position into
  ** index (-1 first); false with message 1625 for a null node, 1634 when it is contained here
  ** already or has a container, 1635 for another type, 1636 for a second node of a "FORKLOOP",
  ** 1633 when node belongs to a branch, 1624 while another change is in progress. */
  virtual bool addNext(WECallCtx* ctx, WEJobNode* node, int* index) = 0;          /* 33 */
  /* Takes node out of the contained nodes, clears its container and writes the new count into
  ** count; true, or false with message 1624 while another change is in progress. */
  virtual bool removeNext(WECallCtx* ctx, WEJobNode* node, int* count) = 0;       /* 34 */
  /* Takes contained node index out as removeNext does; false with message 1420 outside the
  ** contained nodes, 1624 while another change is in progress. */
  virtual bool removeNextAt(WECallCtx* ctx, int index, int* count) = 0;           /* 35 */
  /* The checks of addNext without the change: false with message 1625, 1634, 1635, 1636 or 1633
  ** as addNext would fail. */
  virtual bool checkAddNext(WECallCtx* ctx, WEJobNode* node) = 0;                 /* 36 */
  /* Writes the number of the node's exec nodes into count; true. */
  virtual bool getExecNodeCount(WECallCtx* ctx, int* count) = 0;                  /* 37 */
  /* Writes the number of exec nodes the execution asked for into count; true. */
  virtual bool getRequiredExecNodeCount(WECallCtx* ctx, unsigned* count) = 0;     /* 38 */
  /* Exec node index, owned by the node (destroyed with it); a negative index first makes the
  ** job's execution and one exec node. Null with message 1420 at or past the count, or with the
  ** execution's message. */
  virtual WEExecNode* getExecNode(WECallCtx* ctx, int index) = 0;                 /* 39 */
  /* The node's property set, owned by the node: the caller must not release it. */
  virtual FlowPropertySet* getPropertySet(WECallCtx* ctx) = 0;                    /* 40 */
  /* Stores the error behaviour code; true. */
  virtual bool setErrorBehavior(WECallCtx* ctx, int value) = 0;                   /* 41 */
  /* Writes the error behaviour code (0 to 3) into value; true. */
  virtual bool getErrorBehavior(WECallCtx* ctx, int* value) = 0;                  /* 42 */
  /* Stores the map-fail behaviour code; true. */
  virtual bool setMapFailBehavior(WECallCtx* ctx, int value) = 0;                 /* 43 */
  /* Writes the map-fail behaviour code (0 to 2) into value; true. */
  virtual bool getMapFailBehavior(WECallCtx* ctx, int* value) = 0;                /* 44 */
  /* Stores the node's work type (0 to 2: thread pool or child process); true. */
  virtual bool setWorkType(WECallCtx* ctx, int value) = 0;                        /* 45 */
  /* Writes the node's work type into value; true. */
  virtual bool getWorkType(WECallCtx* ctx, int* value) = 0;                       /* 46 */
  /* Stores the callback, copied into the exec nodes made afterwards; the callback stays the
  ** caller's and must outlive them. True. */
  virtual bool setStateCallback(WECallCtx* ctx, WEExecNodeStateCB* callback) = 0; /* 47 */
  /* Stores the log callback, copied into the exec nodes made afterwards; it stays the caller's.
  ** True. */
  virtual bool setLogCallback(WECallCtx* ctx, WEExecNodeLogCB* callback) = 0;     /* 48 */
  /* Stores the status callback, copied into the exec nodes made afterwards; it stays the
  ** caller's. True. */
  virtual bool setStatusCallback(WECallCtx* ctx, WEExecNodeStatusCB* callback) = 0; /* 49 */
  /* Stores the variable callback, copied into the exec nodes made afterwards; it stays the
  ** caller's. True. */
  virtual bool setVariableCallback(WECallCtx* ctx, WEExecNodeVariableCB* callback) = 0; /* 50 */
  /* Stores the check-point callback, copied into the exec nodes made afterwards; it stays the
  ** caller's. True. */
  virtual bool setCheckPointCallback(WECallCtx* ctx, WEExecNodeCheckPointCB* callback) = 0; /* 51 */
  /* Writes into head the node itself when it has a container, else the head found by the wide
  ** search through predecessors and successors, or null; true. */
  virtual bool findBranchHead(WECallCtx* ctx, WEJobNode** head) = 0;              /* 52 */
  /* Makes the node type's discovery object current for the discovery id (a cached one is reset):
  ** 1 ready, 0 failed (the plug-in's text in ctx), 2 when the type has no discovery (message
  ** 284) or the plug-in has nothing to discover for the id. */
  virtual int initDiscovery(WECallCtx* ctx, const char* discoveryId) = 0;         /* 53 */
  /* A new cursor of what the current discovery object needs, which the caller releases; null
  ** with the plug-in's text in ctx, or without a message when no object is current. */
  virtual WECursor* getRequirements(WECallCtx* ctx) = 0;                          /* 54 */
  /* Passes the parameter (name, value) to the current discovery object; nothing without one.
  ** True. */
  virtual bool forward(WECallCtx* ctx, const char* name, const char* value) = 0;  /* 55 */
  /* A new cursor of the current discovery object's answer, which the caller releases, never
  ** null; failed is set with message 1629 without a current object or with the plug-in's text. */
  virtual WECursor* executeDiscovery(WECallCtx* ctx, bool* failed) = 0;           /* 56 */
  /* Resets this node in the job's execution: its exec nodes, contained nodes and successors;
  ** false with message 1612 when the job has no execution, 1624 while another change is in
  ** progress. */
  virtual bool resetExec(WECallCtx* ctx) = 0;                                     /* 57 */
  /* Writes the node's whole description as one bean document into text; false with message 29
  ** when the text cannot be built, 1624 while another change is in progress. */
  virtual bool discoverNode(WECallCtx* ctx, VqbString& text) = 0;                 /* 58 */
  virtual ~WEJobNode() = default;                                                 /* 59 */
};

/* ---- the job ------------------------------------------------------------------- */

/* A workflow job: its nodes under a hidden root node ("FORK", "__TLF"), its
** resources, variable definitions, default values and inputs, and the one
** execution that runs it. */
class WEJob {
 public:
  /* Drops one reference, under the engine's lock; the last one destroys the job with its nodes,
  ** values, resources and execution. The job is invalid for this caller afterwards. */
  virtual void release() = 0;                                                     /* 0 */
  /* Copies the job id into id; true. */
  virtual bool getId(WECallCtx* ctx, VqbString& id) = 0;                          /* 1 */
  /* Sets the job id to id, or to a new UUID for a null id, and copies the result into out; true. */
  virtual bool setId(WECallCtx* ctx, VqbString& out, const char* id) = 0;         /* 2 */
  /* Pastes the nodes and resources of a job text into this job under new ids where needed;
  ** pasted, when given, receives a new cursor of the old and new node ids, which the caller
  ** releases. False with the reader's message or 1585, 1624 while another change is in progress. */
  virtual bool pasteXml(WECallCtx* ctx, const char* text, WECursor** pasted) = 0; /* 3 */
  /* Pastes the nodes of other (through its toXml) as pasteXml does; other stays the caller's. */
  virtual bool pasteJob(WECallCtx* ctx, WEJob* other, WECursor** pasted) = 0;     /* 4 */
  /* Writes the number of nodes, the root not counted, into count; true. */
  virtual bool getNodeCount(WECallCtx* ctx, int* count) = 0;                      /* 5 */
  /* The node of that id, owned by the job; null with message 1625 when none has it. */
  virtual WEJobNode* findNode(WECallCtx* ctx, const char* id) = 0;                /* 6 */
  /* The node at index in creation order, owned by the job; null with message 1625 outside 0 to
  ** count - 1. */
  virtual WEJobNode* getNodeAt(WECallCtx* ctx, int index) = 0;                    /* 7 */
  /* Makes a node of type with id, or with "<type>_<counter>" when id is null, owned by the job;
  ** null with message 1626 for an id present already, 1624 while another change is in progress. */
  virtual WEJobNode* createNode(WECallCtx* ctx, const char* type, const char* id) = 0; /* 8 */
  /* Unlinks and destroys the node of that id; false with message 1625 when none has it, 1627 for
  ** the root node, 1624 while another change is in progress. */
  virtual bool deleteNode(WECallCtx* ctx, const char* id) = 0;                    /* 9 */
  /* Unlinks and destroys the node at index; false with message 1625 outside the nodes, 1624
  ** while another change is in progress. */
  virtual bool deleteNodeAt(WECallCtx* ctx, int index) = 0;                       /* 10 */
  /* Writes the number of resources into count; true. */
  virtual bool getResourceCount(WECallCtx* ctx, int* count) = 0;                  /* 11 */
  /* The resource of that id, owned by the job, or null without a message. */
  virtual WEResource* findResource(WECallCtx* ctx, const char* id) = 0;           /* 12 */
  /* The resource at index, owned by the job; null (no message) outside 0 to count - 1. */
  virtual WEResource* getResourceAt(WECallCtx* ctx, int index) = 0;               /* 13 */
  /* Makes a resource of type with id (a new UUID for a null id), owned by the job; null with
  ** message 1509 for an id present already, 1585 ("resource") without memory, 1624 while another
  ** change is in progress. */
  virtual WEResource* createResource(WECallCtx* ctx, const char* type, const char* id) = 0; /* 14 */
  /* Destroys the resource of that id when there is one; true, or false with message 1624 while
  ** another change is in progress. */
  virtual bool deleteResource(WECallCtx* ctx, const char* id) = 0;                /* 15 */
  /* Destroys the resource at index (none outside the list); true, or false with message 1624
  ** while another change is in progress. */
  virtual bool deleteResourceAt(WECallCtx* ctx, int index) = 0;                   /* 16 */
  /* The hidden root node ("FORK", "__TLF") that holds the top-level nodes, owned by the job. */
  virtual WEJobNode* getRootNode(WECallCtx* ctx) = 0;                             /* 17 */
  /* The job's execution, made on first use and owned by the job; null with the message of its
  ** initialisation (1585 "execution" without memory). */
  virtual WEExec* getExec(WECallCtx* ctx) = 0;                                    /* 18 */
  /* The job's property set, owned by the job: the caller must not release it. */
  virtual FlowPropertySet* getPropertySet(WECallCtx* ctx) = 0;                    /* 19 */
  /* Writes the job document without execution state into text; false with the writer's message. */
  virtual bool toXml(WECallCtx* ctx, VqbString& text) = 0;                        /* 20 */
  /* Writes the job document without execution state to path; false with the DOM's error text,
  ** 1624 while another change is in progress. */
  virtual bool saveToFile(WECallCtx* ctx, const char* path) = 0;                  /* 21 */
  /* Writes into cursor a new cursor (columns "STATEFILE", "TIMESTAMP") of this job's state files
  ** under directory, which the caller releases; false with the listing's text, 1585 ("state
  ** files cursor"), 1624 while another change is in progress. */
  virtual bool getStateFilesCursor(WECallCtx* ctx, const char* directory, WECursor** cursor) = 0; /* 22 */
  /* Removes the state file at path, which must belong to this job, with its directory; false
  ** with the state file's error text, 1624 while another change is in progress. */
  virtual bool deleteStateFile(WECallCtx* ctx, const char* path) = 0;             /* 23 */
  /* Writes the number of variable definitions into count; true. */
  virtual bool getVariableDefinitionCount(WECallCtx* ctx, int* count) = 0;        /* 24 */
  /* The variable definition of that name, owned by the job, or null without a message. */
  virtual WEJobVariableDefinition* findVariableDefinition(WECallCtx* ctx, const char* name) = 0; /* 25 */
  /* The variable definition at index, owned by the job; null (no message) outside 0 to count -
  ** 1. */
  virtual WEJobVariableDefinition* getVariableDefinitionAt(WECallCtx* ctx, int index) = 0; /* 26 */
  /* Makes a variable definition of that name owned by the job, replacing and destroying one of
  ** the same name; null with message 1585 ("variable") without memory, 1624 while another change
  ** is in progress. */
  virtual WEJobVariableDefinition* createVariableDefinition(WECallCtx* ctx, const char* name) = 0; /* 27 */
  /* Destroys the variable definition of that name when there is one; true, or false with message
  ** 1624 while another change is in progress. */
  virtual bool deleteVariableDefinition(WECallCtx* ctx, const char* name) = 0;    /* 28 */
  /* Destroys the variable definition at index (none outside the list); true, or false with
  ** message 1624 while another change is in progress. */
  virtual bool deleteVariableDefinitionAt(WECallCtx* ctx, int index) = 0;         /* 29 */
  /* Stores the job's error behaviour code, under the job lock; true. */
  virtual bool setErrorBehavior(WECallCtx* ctx, int value) = 0;                   /* 30 */
  /* Writes the job's error behaviour code into value; true. */
  virtual bool getErrorBehavior(WECallCtx* ctx, int* value) = 0;                  /* 31 */
  /* Stores the job's map-fail behaviour code, under the job lock; true. */
  virtual bool setMapFailBehavior(WECallCtx* ctx, int value) = 0;                 /* 32 */
  /* Writes the job's map-fail behaviour code into value; true. */
  virtual bool getMapFailBehavior(WECallCtx* ctx, int* value) = 0;                /* 33 */
  /* Loads a whole job text into this job, keeping the node objects whose ids survive; false with
  ** the reader's message (the job unchanged), 1624 while another change is in progress; a bad
  ** link index while links are rebuilt gives 1420 and the load goes on. */
  virtual bool loadXml(WECallCtx* ctx, const char* text) = 0;                     /* 34 */
  /* Loads other's job (through its toXml) as loadXml does; other stays the caller's. */
  virtual bool loadJob(WECallCtx* ctx, WEJob* other) = 0;                         /* 35 */
  /* Sets the job input name to value (replacing it in place); "REPOSITORY" also sets the
  ** repository variables when the repository is known. True, or false with message 1624 while
  ** another change is in progress. */
  virtual bool setInput(WECallCtx* ctx, const char* name, const char* value) = 0; /* 36 */
  /* Copies the value of input name into value, empty when there is none; true. */
  virtual bool getInput(WECallCtx* ctx, const char* name, VqbString& value) = 0;  /* 37 */
  /* Writes the number of job inputs into count; true. */
  virtual bool getInputCount(WECallCtx* ctx, int* count) = 0;                     /* 38 */
  /* Copies the name and value of input index into name and value; false with message 1516
  ** outside 0 to count - 1. */
  virtual bool getInputAt(WECallCtx* ctx, int index, VqbString& name, VqbString& value) = 0; /* 39 */
  /* The sub-job that the execution registered for node nodeId and instance, with one more
  ** reference that the caller releases; null with message 1628 when none is registered. */
  virtual WEJob* getSubJob(WECallCtx* ctx, const char* nodeId, int instance) = 0; /* 40 */
  /* Writes the number of the job's default values into count; true. */
  virtual bool getDefaultValueCount(WECallCtx* ctx, int* count) = 0;              /* 41 */
  /* The job's default value of that name, owned by the job, or null without a message. */
  virtual WEJobDefaultValue* findDefaultValue(WECallCtx* ctx, const char* name) = 0; /* 42 */
  /* The job's default value at index, owned by the job; null (no message) outside 0 to count -
  ** 1. */
  virtual WEJobDefaultValue* getDefaultValueAt(WECallCtx* ctx, int index) = 0;    /* 43 */
  /* Makes a default value of that name (type 0, null macro off) owned by the job, replacing and
  ** destroying one of the same name; null with message 1585 ("Default Value"), 1624 while
  ** another change is in progress. */
  virtual WEJobDefaultValue* createDefaultValue(WECallCtx* ctx, const char* name) = 0; /* 44 */
  /* Destroys the job's default value of that name when there is one; true, or false with message
  ** 1624 while another change is in progress. */
  virtual bool deleteDefaultValue(WECallCtx* ctx, const char* name) = 0;          /* 45 */
  /* Destroys the job's default value at index (none outside the list); true, or false with
  ** message 1624 while another change is in progress. */
  virtual bool deleteDefaultValueAt(WECallCtx* ctx, int index) = 0;               /* 46 */
  /* Analyzes the lineage of the job file at jobPath and writes its text into text; false with
  ** the analysis's message, 1624 while another change is in progress. */
  virtual bool analyzeLineage(WECallCtx* ctx, const char* jobPath, VqbString& text) = 0; /* 47 */
  /* Writes into cursor a new cursor of the lineage rows that the nodes' lineage discovery finds,
  ** which the caller releases; false with message 1585 ("lineage cursor") without memory or with
  ** the message of the node whose discovery failed. */
  virtual bool getLineageCursor(WECallCtx* ctx, WECursor** cursor) = 0;           /* 48 */
  /* Reads one node's XML into *node (made when null, owned by the job); false with the reader's
  ** text, 1624 while another change is in progress. */
  virtual bool loadNodeXml(WECallCtx* ctx, const char* text, WEJobNode** node) = 0; /* 49 */
  /* Stores pointer under name (replacing an earlier one) for the job's node plug-ins; the
  ** pointer stays the caller's. Does nothing while another change is in progress. */
  virtual void setObject(const char* name, void* pointer) = 0;                    /* 50 */
  virtual ~WEJob() = default;                                                     /* 51 */
};

/* ---- the execution --------------------------------------------------------------- */

/* The execution of one job. Each operation is change-guarded (refused with
** the guard's message while a run or another change holds the job's change
** guard) or job-locked (it waits for the job lock). */
class WEExec {
 public:
  /* Writes the execution's options word into options; false with message 1624 while a run or
  ** another change holds the job. */
  virtual bool getOptions(WECallCtx* ctx, unsigned* options) = 0;                 /* 0 */
  /* Sets the options word (bit 1 marks every node a loop member); false with message 1624 while
  ** a run or another change holds the job. */
  virtual bool setOptions(WECallCtx* ctx, unsigned options) = 0;                  /* 1 */
  /* Starts node in the execution with its move type and its contained nodes' move type; false
  ** for a null node or the start's message, 1624 while a run or another change holds the job. */
  virtual bool addNode(WECallCtx* ctx, WEJobNode* node, unsigned moveType, unsigned childMoveType) = 0; /* 2 */
  /* True when no execution context holds node or a node after it (a null node is idle); false
  ** with message 1601 when busy, 1624 while a run or another change holds the job. */
  virtual bool checkNodeIdle(WECallCtx* ctx, WEJobNode* node) = 0;                /* 3 */
  /* Drops every execution context so that the next run starts afresh; false with message 1624
  ** while a run or another change holds the job. */
  virtual bool reset(WECallCtx* ctx) = 0;                                         /* 4 */
  /* Writes the single-step switches of the job and of its sub-jobs into step and subJobStep;
  ** true. */
  virtual bool getSingleStepMode(WECallCtx* ctx, bool* step, bool* subJobStep) = 0; /* 5 */
  /* Sets the single-step switches (subJobStep passes step on to the running sub-jobs); true. */
  virtual bool setSingleStepMode(WECallCtx* ctx, bool step, bool subJobStep) = 0; /* 6 */
  /* Sets whether the run's work tables stay after it; false with message 1624 while a run or
  ** another change holds the job. */
  virtual bool setKeepWorkTables(WECallCtx* ctx, bool on) = 0;                    /* 7 */
  /* Writes whether the run's work tables stay into on; true. */
  virtual bool getKeepWorkTables(WECallCtx* ctx, bool* on) = 0;                   /* 8 */
  /* Sets the move types of every execution context and of the sub-jobs' executions; true. */
  virtual bool setMoveTypes(WECallCtx* ctx, unsigned moveType, unsigned childMoveType) = 0; /* 9 */
  /* Starts a run of the job on its run thread and answers once that thread has begun it;
  ** callback, when given, is told of its end and must live until then. False with message 1614
  ** while the job runs, 1615 when the run cannot be queued, 444 without memory, 1624 while
  ** another change holds the job, or the state file's message for the inputs "STATE_DIR" and
  ** "STATE_MODE". */
  virtual bool run(WECallCtx* ctx, WEExecCompleteCB* callback) = 0;               /* 10 */
  /* Ends the run: contexts waiting or held are dropped, mode 1 also cancels the running nodes;
  ** the sub-jobs are terminated too. True, or the callback's false answer on a restored run. */
  virtual bool terminate(WECallCtx* ctx, unsigned mode) = 0;                      /* 11 */
  /* Lets the first held execution context go one step in single-step mode; false when none was
  ** held. */
  virtual bool step(WECallCtx* ctx) = 0;                                          /* 12 */
  /* Lets every held execution context go on, in the sub-jobs too; true. */
  virtual bool resume(WECallCtx* ctx) = 0;                                        /* 13 */
  /* Writes the execution state (0 to 5) into state and, in state 4, the error text into error (a
  ** null text otherwise); true. */
  virtual bool getState(WECallCtx* ctx, unsigned* state, VqbString* error) = 0;   /* 14 */
  /* The execution's work-table manager, owned by the execution, or null. */
  virtual VqWorkTableManager* getWorkTableManager() = 0;                          /* 15 */
  /* A new cursor of the job variables (columns "NAME", "VALUE", "TYPE"), which the caller
  ** releases; null with message 1585 ("variables cursor"). */
  virtual WECursor* getVariablesCursor(WECallCtx* ctx) = 0;                       /* 16 */
  /* Copies the value and type of job variable name into value and type; false with "Job variable
  ** %s not found" when there is none. */
  virtual bool getJobVariable(WECallCtx* ctx, const char* name, VqbString* value, unsigned* type) = 0; /* 17 */
  /* Copies the rows of the cursor into a new work table and makes it the table job variable name
  ** (the cursor stays the caller's); false with message 1586 for an empty name or no cursor,
  ** 1624 while a run or another change holds the job. */
  virtual bool setJobVariables(WECallCtx* ctx, const char* name, WECursor* rows) = 0; /* 18 */
  /* Replaces or adds job variable name with value and type, stored in the state file when one is
  ** open; false with message 1586 for an empty name, 1624 while a run or another change holds
  ** the job. */
  virtual bool setJobVariable(WECallCtx* ctx, const char* name, const char* value, unsigned type) = 0; /* 19 */
  /* Removes the job variable name with the global work table it made; false with the removal's
  ** message, 1624 while a run or another change holds the job. */
  virtual bool removeGlobalWorkTable(WECallCtx* ctx, const char* name) = 0;       /* 20 */
  /* Removes every job variable with the global work tables they made; false with message 1624
  ** while a run or another change holds the job. */
  virtual bool removeAllGlobalWorkTables(WECallCtx* ctx) = 0;                     /* 21 */
  /* Sets every job variable to its initial value from its definition; false with the first
  ** failure, 1624 while a run or another change holds the job. */
  virtual bool initJobVariables(WECallCtx* ctx) = 0;                              /* 22 */
  /* Sets job variable name to its initial value; false with the failure, 1624 while a run or
  ** another change holds the job. */
  virtual bool initJobVariable(WECallCtx* ctx, const char* name) = 0;             /* 23 */
  /* A new cursor over the work table uri names, which the caller releases; null with the
  ** cursor's error text when it cannot be opened. */
  virtual WECursor* openWorkTableCursor(WECallCtx* ctx, const char* uri, unsigned option) = 0; /* 24 */
  /* A new event (name, source node, instance, data) for the caller to fill and raise; it belongs
  ** to the execution once raised. */
  virtual WEEventMake* createEvent(WECallCtx* ctx, const char* name, const char* source, unsigned instance,
                                   const char* data) = 0;                         /* 25 */
  /* Stores the callback that receives every raised event instead of the dispatcher (null: the
  ** dispatcher again); it stays the caller's. True. */
  virtual bool setEventCallback(WECallCtx* ctx, WEExecEventCB* callback) = 0;     /* 26 */
  /* Stores the callback called before each node starts; it stays the caller's. True. */
  virtual bool setPreExecuteCallback(WECallCtx* ctx, WEExecPreExecuteCB* callback) = 0; /* 27 */
  /* Stores the callback told of each execution state change; it stays the caller's. True. */
  virtual bool setStateCallback(WECallCtx* ctx, WEExecStateCB* callback) = 0;     /* 28 */
  /* Opens the state file at stateFile for this job and restores the execution from it (flags as
  ** the restore reads them); false with message 1597 and the state file's text, 444 without
  ** memory, 1624 while a run or another change holds the job. */
  virtual bool initWorkTableManager(WECallCtx* ctx, const char* stateFile, unsigned flags) = 0; /* 29 */
  /* Makes the execution's work-table manager when it has none; false with the manager's message,
  ** 1624 while a run or another change holds the job. */
  virtual bool createWorkTableManager(WECallCtx* ctx) = 0;                        /* 30 */
  /* Makes a state file for the run in a new directory under directory, named from the job file
  ** name, with the mode and description; false with the state file's text, 1624 while a run or
  ** another change holds the job. */
  virtual bool createStateFile(WECallCtx* ctx, const char* directory, const char* jobFileName,
                               const char* description, unsigned mode, bool reset) = 0; /* 31 */
  /* Copies the open state file into a new directory under directory and writes its path into
  ** path; false with "State file not loaded" without one, the copy's text, 1624 while a run or
  ** another change holds the job. */
  virtual bool openStateFile(WECallCtx* ctx, const char* directory, const char* directoryTag,
                             const char* description, unsigned mode, VqbString* path) = 0; /* 32 */
  /* Writes into value and type what reference means as seen from node (instance), its column
  ** mapping applied when applyMapping; false for a null node or reference, a reference the node
  ** may not see (1630), or one that names nothing. */
  virtual bool getNodeOutputTable(WECallCtx* ctx, const char* reference, VqbString* value, unsigned* type,
                                  WEJobNode* node, bool applyMapping, unsigned instance) = 0; /* 33 */
  /* Copies the path of the state file (or the one it will have) into path; true. */
  virtual bool getStateFilePath(WECallCtx* ctx, VqbString* path) = 0;             /* 34 */
  /* A new cursor of the registered sub-jobs (columns "NODE_ID", "EXEC_ID", "NAME"), which the
  ** caller releases; null with message 1585 ("sub-jobs cursor"). */
  virtual WECursor* getSubJobsCursor(WECallCtx* ctx, unsigned options) = 0;       /* 35 */
  /* Copies default value name of node into a new work table and writes its URI into uri; false
  ** for a node of another job, an unknown name or the copy's failure. */
  virtual bool resolveNodeDefaultValue(WECallCtx* ctx, WEJobNode* node, const char* name, VqbString* uri) = 0; /* 36 */
  /* Removes the work table uri names; false with the manager's text. */
  virtual bool removeWorkTable(WECallCtx* ctx, const char* uri) = 0;              /* 37 */
  /* Writes the job document with the execution's state to path; false with the DOM's error text. */
  virtual bool saveSnapshot(WECallCtx* ctx, const char* path) = 0;                /* 38 */
  /* Writes the job document with the execution's state into text; false with the writer's
  ** message. */
  virtual bool snapshotToXml(WECallCtx* ctx, VqbString* text) = 0;                /* 39 */
  /* Stores the callback told when a run restored from a snapshot ends; false with "set complete
  ** callback only valid on a loaded a snapshot" on another execution. */
  virtual bool setSnapshotCompleteCallback(WECallCtx* ctx, WEExecCompleteCB* callback) = 0; /* 40 */
  /* Writes the execution's monitoring rows to the logger that text names; false with the
  ** failure. */
  virtual bool dumpMonitorInfo(WECallCtx* ctx, const char* text, unsigned flags) = 0; /* 41 */
  virtual ~WEExec() = default;                                                    /* 42 */
};

/* ---- exec nodes and node plug-ins ------------------------------------------------ */

/* An exec node as the engine and the host see it. Exec-node states: 0 ready,
** 1 waiting, 2 running, 3 failed, 4 completed, 5 skipped. */
class WEExecNode {
 public:
  /* Sets the exec node's work type; false with message 1624 while a run or another change holds
  ** the job. */
  virtual bool setWorkType(WECallCtx* ctx, unsigned type) = 0;                    /* 0 */
  /* The job node this exec node runs, owned by the job. */
  virtual WEJobNode* getJobNode(WECallCtx* ctx) = 0;                              /* 1 */
  /* Writes the exec node's state (0 to 5) into state and, in state 3, its error text into text
  ** (a null text otherwise); true. */
  virtual bool getState(WECallCtx* ctx, unsigned* state, VqbString* text) = 0;    /* 2 */
  /* Lets the exec node's held context go on in single-step mode; false with message 1622 when it
  ** holds none. */
  virtual bool resume(WECallCtx* ctx) = 0;                                        /* 3 */
  /* Writes the output slot the node's plug-in completed with (-1 for none) into slot; true. */
  virtual bool getChildSlot(WECallCtx* ctx, int* slot) = 0;                       /* 4 */
  /* Stores the state callback of this exec node; it stays the caller's. False with message 1624
  ** while a run or another change holds the job. */
  virtual bool setStateCallback(WECallCtx* ctx, WEExecNodeStateCB* callback) = 0; /* 5 */
  /* Stores the log callback of this exec node; it stays the caller's. False with message 1624
  ** while a run or another change holds the job. */
  virtual bool setLogCallback(WECallCtx* ctx, WEExecNodeLogCB* callback) = 0;     /* 6 */
  /* Stores the status callback of this exec node; it stays the caller's. False with message 1624
  ** while a run or another change holds the job. */
  virtual bool setStatusCallback(WECallCtx* ctx, WEExecNodeStatusCB* callback) = 0; /* 7 */
  /* Stores the variable callback of this exec node; it stays the caller's. False with message
  ** 1624 while a run or another change holds the job. */
  virtual bool setVariableCallback(WECallCtx* ctx, WEExecNodeVariableCB* callback) = 0; /* 8 */
  /* Stores the check-point callback of this exec node; it stays the caller's. False with message
  ** 1624 while a run or another change holds the job. */
  virtual bool setCheckPointCallback(WECallCtx* ctx, WEExecNodeCheckPointCB* callback) = 0; /* 9 */
  /* Copies the status value of key into value (a null text when there is none); true. */
  virtual bool getStatusValue(WECallCtx* ctx, const char* key, VqbString* value) = 0; /* 10 */
  /* A new cursor of the status values (columns "key", "value"), the plug-in's current status
  ** merged in first (clear asks it to start afresh), which the caller releases; null with
  ** message 1585 ("status cursor"). */
  virtual WECursor* getStatusCursor(WECallCtx* ctx, bool clear) = 0;              /* 11 */
  /* A new cursor of the exec node's resolved inputs (columns "NAME", "VALUE", "TYPE"), which the
  ** caller releases; null when it cannot be made. */
  virtual WECursor* getInputsCursor(WECallCtx* ctx) = 0;                          /* 12 */
  /* Writes the type and value of input name; false when the exec node has no such input. */
  virtual bool getInput(WECallCtx* ctx, const char* name, unsigned* type, VqbString* value) = 0; /* 13 */
  /* A new cursor of the public variables (columns "NAME", "VALUE", "TYPE", "METRIC"), which the
  ** caller releases; null with message 1585 ("output values cursor"). */
  virtual WECursor* getOutputsCursor(WECallCtx* ctx) = 0;                         /* 14 */
  /* Writes the type, value and metric flag of public variable name; false when there is none
  ** (outputs emptied). */
  virtual bool getVariable(WECallCtx* ctx, const char* name, unsigned* type, VqbString* value,
                           bool* metric) = 0;                                     /* 15 */
  /* Enters or replaces the variable name with value, type and flags; no failure. */
  virtual void setVariable(const char* name, const char* value, unsigned type, bool isPublic,
                           bool metric) = 0;                                      /* 16 */
  /* Removes the exec node's variables (and their work tables unless the run keeps them);
  ** keepTiming keeps "__START_TIME" and "__START_TIX". */
  virtual void clearVariables(bool keepTiming) = 0;                               /* 17 */
  /* The execution's work-table manager, owned by the execution, or null. */
  virtual VqWorkTableManager* getWorkTableManager() = 0;                          /* 18 */
  /* A new cursor over work table table, which the caller releases; null when it cannot be
  ** opened. */
  virtual WECursor* openWorkTableCursor(const char* table, unsigned options) = 0; /* 19 */
  /* Sets how the exec node's context moves on after it; false with message 1623 without a
  ** context. */
  virtual bool setMoveType(WECallCtx* ctx, unsigned type) = 0;                    /* 20 */
  /* Writes the move type of the exec node's context into type; false with message 1623 without a
  ** context. */
  virtual bool getMoveType(WECallCtx* ctx, unsigned* type) = 0;                   /* 21 */
  /* Sets the move type of the contexts of the node's contained nodes; false with message 1623
  ** without a context. */
  virtual bool setChildMoveType(WECallCtx* ctx, unsigned type) = 0;               /* 22 */
  /* Writes the child move type of the exec node's context into type; false with message 1623
  ** without a context. */
  virtual bool getChildMoveType(WECallCtx* ctx, unsigned* type) = 0;              /* 23 */
  /* Sets yes to whether the exec node currently has an execution context; true. */
  virtual bool hasContext(WECallCtx* ctx, bool* yes) = 0;                         /* 24 */
  virtual ~WEExecNode() = default;                                                /* 25 */
};

/* The view of an exec node that its node plug-in receives. */
class WPExecNode {
 public:
  /* A copy of the job node's id. */
  virtual VqbString getNodeId() = 0;                                              /* 0 */
  /* A copy of the job node's type. */
  virtual VqbString getNodeType() = 0;                                            /* 1 */
  /* A new cursor of the resolved inputs (columns "NAME", "VALUE", "TYPE"), which the plug-in
  ** releases; null when it cannot be made. */
  virtual WECursor* getInputsCursor() = 0;                                        /* 2 */
  /* A copy of the value of input name with its type written into type (a text not resolved reads
  ** as type 0); an empty text when there is none. */
  virtual VqbString getInput(const char* name, unsigned* type) = 0;               /* 3 */
  /* The execution's work-table manager, owned by the execution. */
  virtual VqWorkTableManager* getWorkTableManager() = 0;                          /* 4 */
  /* A new cursor over work table table, which the plug-in releases; null when it cannot be
  ** opened. */
  virtual WECursor* openWorkTableCursor(const char* table, unsigned options) = 0; /* 5 */
  /* A new cursor of the node's variables (columns "NAME", "VALUE", "TYPE", "METRIC", "PUBLIC"),
  ** which the plug-in releases; null when it cannot be made. */
  virtual WECursor* getVariablesCursor() = 0;                                     /* 6 */
  /* A copy of the value of variable name with its type and public flag written; an empty text
  ** when there is none. */
  virtual VqbString getVariable(const char* name, unsigned* type, bool* isPublic) = 0; /* 7 */
  /* Enters or replaces variable name with value, type and flags; a null name is logged and
  ** refused. */
  virtual void setVariable(const char* name, const char* value, unsigned type, bool isPublic,
                           bool metric) = 0;                                      /* 8 */
  /* Removes the node's variables; flag bit 1 keeps "__START_TIME" and "__START_TIX". */
  virtual void clearVariables(unsigned flags) = 0;                                /* 9 */
  /* Asks the check-point callback and writes the node's variables to the state file; false when
  ** the callback refused (the node is cancelled) or a write failed. */
  virtual bool checkPoint() = 0;                                                  /* 10 */
  /* Records how the run ended: success and the output slot to follow. */
  virtual void setCompletion(bool success, int slot) = 0;                         /* 11 */
  /* Records text as the node's error, read by the host after a failed run. */
  virtual void setError(const char* text) = 0;                                    /* 12 */
  /* Stores key and value among the status values and tells the status callback, whose false
  ** answer cancels the node. */
  virtual void setStatusValue(const char* key, const char* value) = 0;            /* 13 */
  /* Whether the node was cancelled; the plug-in polls it while it runs. */
  virtual bool isCancelled() = 0;                                                 /* 14 */
  /* A new event named name from this node, which the plug-in fills and raises once; it belongs
  ** to the execution, and an unraised one is dropped by the next call. */
  virtual WEEventMake* raiseEvent(const char* name) = 0;                          /* 15 */
  /* A copy of the value of job input name; an empty text when there is none. */
  virtual VqbString getJobInput(const char* name) = 0;                            /* 16 */

 protected:
  ~WPExecNode() = default;
};

/* The view of an exec node that input resolution fills. */
class WEExecNodePE {
 public:
  /* A copy of the job node's id. */
  virtual VqbString getNodeId() = 0;                                              /* 0 */
  /* The job node's property set, owned by the node. */
  virtual FlowPropertySet* getPropertySet() = 0;                                  /* 1 */
  /* A new cursor of the resolved inputs (columns "NAME", "VALUE", "TYPE"), which the caller
  ** releases; null when it cannot be made. */
  virtual WECursor* getInputsCursor() = 0;                                        /* 2 */
  /* Replaces the value of resolved input name before the node starts. */
  virtual void setInputValue(const char* name, const char* value) = 0;            /* 3 */

 protected:
  ~WEExecNodePE() = default;
};

/* The execution object of a node plug-in, made by its type's factory. */
class WPNode {
 public:
  /* Prepares the execution object for the exec node's view, which lives as long as the object;
  ** false refuses the run (the node's error text tells why). */
  virtual bool init(WPExecNode* node) = 0;                                        /* 0 */
  /* Called before a further run of a kept object: 1 fails the run, -1 has the object released
  ** and a new one made, any other value reuses it. */
  virtual int reinit() = 0;                                                       /* 1 */
  /* Whether the object may be kept for later runs of the same node. */
  virtual bool isReusable() = 0;                                                  /* 2 */
  /* Ends the object; the engine calls it once and never uses the object again. */
  virtual void release() = 0;                                                     /* 3 */
  /* Runs the node on the engine's thread, reporting through the view (setCompletion, setError,
  ** variables, status); it returns when the node is done or cancelled. */
  virtual void run() = 0;                                                         /* 4 */
  /* A new cursor of status rows (key, value) that the engine releases, or null; clear asks for
  ** the rows since the last call. */
  virtual WECursor* getStatus(bool clear) = 0;                                    /* 5 */
  /* Asks a running node to stop soon; called on the thread that cancels, under the exec node's
  ** mutex: another thread, or the node's own when a callback of its view refused. */
  virtual void cancel() = 0;                                                      /* 6 */
  /* Receives the named pointers "__WE_ENGINE__" and "__WE_JOB__", which stay the engine's. */
  virtual void setObject(const char* name, void* pointer) = 0;                    /* 7 */

 protected:
  ~WPNode() = default;
};

/* ---- events raised by node plug-ins ---------------------------------------------- */

/* An event being made (WPExecNode::raiseEvent): its maker adds values and
** raises it once; it belongs to the execution, never to the maker. */
class WEEventMake {
 public:
  /* Inserts the pair (key, value) or replaces the value of an existing key. */
  virtual void setValue(const char* key, const char* value) = 0;                  /* 0 */
  /* Hands the event to its execution (the host's event callback or the dispatcher); the maker
  ** must not use it afterwards. False only when the event belongs to no execution. */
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
  /* A copy of the event's name. */
  virtual VqbString getName() = 0;                                                /* 0 */
  /* A copy of the id of the node that raised it. */
  virtual VqbString getSource() = 0;                                              /* 1 */
  /* A copy of the type of the node that raised it. */
  virtual VqbString getSourceType() = 0;                                          /* 2 */
  /* A new cursor of the event's values (columns "KEY", "VALUE", in insertion order), which the
  ** caller releases; null when it cannot be made. */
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
  /* The factory's interface version; only 1 is accepted. */
  virtual int getInterfaceVersion() = 0;                                          /* 0 */
  /* The number of node types the library offers. */
  virtual int getNodeCount() = 0;                                                 /* 1 */
  /* The execution creator of node type i, or null. */
  virtual WPNodeExecCreator getExecCreator(int i) = 0;                            /* 2 */
  /* The discovery creator of node type i, or null. */
  virtual WPNodeDiscoveryCreator getDiscoveryCreator(int i) = 0;                  /* 3 */
  /* A copy of the type id of node type i. */
  virtual VqbString getNodeTypeId(int i) = 0;                                     /* 4 */
  /* A copy of the description of node type i. */
  virtual VqbString getNodeDescription(int i) = 0;                                /* 5 */
  /* The flag bits of node type i (bit 8 dynamic discovery). */
  virtual int getNodeFlags(int i) = 0;                                            /* 6 */
  /* Fills name and value of property j of node type i and answers true; false after the last. */
  virtual bool getNodeProperty(int i, int j, VqbString& name, int& value) = 0;    /* 7 */
  /* Ends the factory; the registry calls it before it unloads the library. */
  virtual void release() = 0;                                                     /* 8 */

 protected:
  ~WPNodeFactory() = default;
};
typedef WPNodeFactory* (*WPNodeFactoryEntry)();

/* The workflow engine: makes, loads and converts jobs and knows the node
** types. Made by createWorkflowEngine; given back with release. */
class WEEngine {
 public:
  /* A copy of the text of the engine's last failure. */
  virtual VqbString getLastError() = 0;                                           /* 0 */
  /* Drops one reference; the last one destroys the engine, its registry and step engine. */
  virtual void release() = 0;                                                     /* 1 */
  /* A new empty job bound to the engine, which the caller releases; null with the reason behind
  ** getLastError. */
  virtual WEJob* createJob() = 0;                                                 /* 2 */
  /* Reads the job file at path (converting an older designer document; converted tells) and sets
  ** its inputs "JOBPATH", "JOBFILENAME" and "FILENAME"; the job is the caller's. Null with
  ** message 472 or 473 (the file), 1596 (not XML), or the reader's text behind getLastError. */
  virtual WEJob* loadJob(const char* path, bool* converted) = 0;                  /* 3 */
  /* A new job from the text of a job document or an older designer document (converted tells
  ** which), which the caller releases; null with the converter's or reader's text. */
  virtual WEJob* convertJob(const char* text, bool* converted) = 0;               /* 4 */
  /* Registers the node plug-ins of BASE/PLUGIN_PATH and starts the step engine (unless it is
  ** deferred); false with the reason in error (message 1103 when the step engine cannot be
  ** made). */
  virtual bool init(VqbString& error) = 0;                                        /* 5 */
  /* A new cursor of the node types (columns "TYPE", "DESCRIPTION", "HAVE_EXEC",
  ** "HAVE_DISCOVERY", "DYNAMIC_DISCOVERY"), which the caller releases. */
  virtual WECursor* getPluginCursor() = 0;                                        /* 6 */
  /* The step engine, owned by the engine, started on first use when deferred; null when it
  ** cannot be made. */
  virtual StepEngine* getStepEngine() = 0;                                        /* 7 */
  /* Stores the engine's work type (0 to 2) for the executions it runs. */
  virtual void setWorkType(int workType) = 0;                                     /* 8 */
  /* The process pool, fetched once and owned by the engine, or null. */
  virtual VQPool* getProcessPool() = 0;                                           /* 9 */
  /* The job saved in the state file with its execution restored from the file, which the caller
  ** releases; null with message 444, 1597 and the state file's text, or the reader's text. */
  virtual WEJob* loadJobFromStateFile(const char* stateFilePath) = 0;             /* 10 */
  /* Writes into cursor a new cursor (columns "STATEFILE", "TIMESTAMP") of the state files of
  ** jobId under directory, which the caller releases; false with the listing's text or message
  ** 1585 ("state files cursor"). */
  virtual bool getStateFilesCursor(const char* jobId, const char* directory, WECursor** cursor) = 0; /* 11 */
  /* Removes the state file of jobId at stateFilePath with its directory; false with the state
  ** file's error text (a file of another job is refused). */
  virtual bool deleteStateFile(const char* jobId, const char* stateFilePath) = 0; /* 12 */
  /* The plug-in catalogue text ("wfNodes.xml"), written again when rebuild; a null text with the
  ** reason in error on failure. */
  virtual VqbString writePluginCatalogue(bool rebuild, VqbString& error) = 0;     /* 13 */

 protected:
  ~WEEngine() = default;
};

/* ---- node discovery and job fragments ------------------------------------------- */

/* The cursor that a discovery object fills: columns, then rows of texts. */
class WPDiscoveryCursor {
 public:
  /* Appends a column named name and answers its index. */
  virtual int addColumn(const VqbString& name) = 0;                                /* 0 */
  /* Appends an empty row and answers its index. */
  virtual int addRow() = 0;                                                        /* 1 */
  /* Stores text in cell (column, row); false outside the table. */
  virtual bool setValue(int column, int row, const VqbString& text) = 0;          /* 2 */
  virtual ~WPDiscoveryCursor() = default;                                          /* 3 */
};

/* The read-only view of a job node that its discovery object receives:
** the node type, the node's resolved inputs (also as a cursor NAME, VALUE,
** TYPE that the caller must not release), the job's inputs and work
** tables. Failures are read through getLastError. */
class WPDiscoveryNode {
 public:
  /* Copies the text of the last failure into text. */
  virtual void getLastError(VqbString& text) = 0;                                  /* 0 */
  /* The node's own cursor over its resolved inputs (columns "NAME", "VALUE", "TYPE"), set before
  ** its first row; it lives as long as the job node and must not be released. */
  virtual WECursor* getInputsCursor() = 0;                                         /* 1 */
  /* A copy of the value of input name (exact match) with its type written when given; an empty
  ** text, type untouched, when there is none. */
  virtual VqbString getInput(const char* name, int* type) = 0;                     /* 2 */
  /* A new cursor over the work table name, which the caller releases; null with the cursor's
  ** text, or message 1641 without memory, behind getLastError. */
  virtual WECursor* openWorkTableCursor(const char* name) = 0;                     /* 3 */
  /* A copy of the value of job input name; an empty text when there is none. */
  virtual VqbString getJobInput(const char* name) = 0;                             /* 4 */
  /* A copy of the node type. */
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
  /* Copies the text of the object's last failure into text. */
  virtual void getLastError(VqbString& text) = 0;                                  /* 0 */
  /* Prepares discovery of discoveryId for node, which lives until the object is reset or
  ** released: 0 failure, 1 ready, 2 nothing to discover; reusable is set when the object may be
  ** kept for the same id. */
  virtual int initDiscovery(WPDiscoveryNode* node, const char* discoveryId, bool* reusable) = 0; /* 1 */
  /* Makes a kept object ready for its next use with the same id. */
  virtual void resetDiscovery() = 0;                                               /* 2 */
  /* Fills cursor with what the discovery needs; false with the reason behind getLastError. */
  virtual bool getRequirements(WPDiscoveryCursor* cursor) = 0;                     /* 3 */
  /* Receives one parameter (name, value) forwarded by the host. */
  virtual void setParameter(const char* name, const char* value) = 0;              /* 4 */
  /* Fills cursor with the discovery's answer; false with the reason behind getLastError. */
  virtual bool executeDiscovery(WPDiscoveryCursor* cursor) = 0;                    /* 5 */
  /* Ends the object; the host never uses it again. */
  virtual void release() = 0;                                                      /* 6 */
  /* Receives the named pointers "__WE_ENGINE__", "__WE_JOB__", "__WE_JOB_ID__" and
  ** "__WE_JOBNODE_ID__", which stay the host's. */
  virtual void setObject(const char* name, void* pointer) = 0;                     /* 7 */
  /* The object's flag bits; bit 0 the node supports reuse. */
  virtual int getFlags() = 0;                                                      /* 8 */

 protected:
  ~WPDiscovery() = default;
};

/* Chosen nodes of a job, with the resources their default values name,
** that become a new job. The fragment holds no reference on that job. */
class WEJobFragment {
 public:
  /* Copies the text of the fragment's last failure into text. */
  virtual void getLastError(VqbString& text) = 0;                                  /* 0 */
  /* Destroys the fragment; the nodes and resources chosen stay their jobs'. */
  virtual void release() = 0;                                                      /* 1 */
  /* Chooses node with the resources its resource-id default values name; false when such a
  ** resource is missing from the node's job. */
  virtual bool addNode(WEJobNode* node) = 0;                                       /* 2 */
  /* Chooses resource; always true. */
  virtual bool addResource(WEResource* resource) = 0;                              /* 3 */
  /* A new job of engine built from the chosen objects, which the caller releases; both sets are
  ** emptied. Null with the reason behind getLastError. */
  virtual WEJob* createJob(WEEngine* engine) = 0;                                  /* 4 */

 protected:
  ~WEJobFragment() = default;
};

/* The library's self-test (createWorkflowTest): the registry with the node
** runner, and the job model's containers; progress is logged to
** "VQ.WorkFlow.Test". */
class WETest {
 public:
  /* A copy of the text of the last failed test. */
  virtual VqbString getLastError() = 0;                                            /* 0 */
  /* Destroys the test object. */
  virtual void release() = 0;                                                      /* 1 */
  /* Registers the node plug-ins, runs a job of the node runner and waits for it; false with the
  ** reason behind getLastError. */
  virtual bool testPluginExecution() = 0;                                          /* 2 */
  /* Exercises the job model's containers; always true. */
  virtual bool testContainers() = 0;                                               /* 3 */

 protected:
  ~WETest() = default;
};

/* ---- exports ------------------------------------------------------------------------ */

extern "C" {
/* A new engine with one reference, not initialised (call its init); flag bit 0 defers the step
** engine to the first getStepEngine. Null without memory. The caller ends it with release. */
WEEngine* createWorkflowEngine(unsigned flags);

/* A new empty job fragment, which the caller releases; null without memory. */
WEJobFragment* createJobFragment();
/* Scans BASE/PLUGIN_PATH and writes wfEngine.bin and wfNodes.xml beside the plug-ins; true when
** every library registered and the cache was written, false with the reason logged. */
bool workflowEngineCreatePluginsCache();
/* A new self-test object, which the caller releases; null without memory. */
WETest* createWorkflowTest();
}

#endif /* WORKFLOW_MODEL_FLOWRUN_H */
