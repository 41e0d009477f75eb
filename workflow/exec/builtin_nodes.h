/*
** The node types the engine brings itself, and the discovery objects of
** its control nodes.
**
** The plug-in registry reads k_builtinNodeTypes when it starts, exactly as
** if a library had offered the rows. Six of the nine types are control
** nodes that the execution runs itself (fork, fork loop, event sink, job
** variable, job variables from a table, terminate): they have no execution
** factory, only a discovery object that tells a job designer their
** properties and output slots. "JOB" and the two work-table nodes
** (plugin_wt.h) have plug-in objects.
**
** BuiltinDiscovery is the one discovery object of every built-in type: a
** constant table of (fill function, discovery id) pairs selects what
** executeDiscovery writes; the named classes only choose the table and how
** an unknown id is refused. A discovery object is used by one thread at a
** time (the job node's, under the job lock).
** Tested by builtin_nodes_test.cc.
*/
#ifndef WORKFLOW_EXEC_BUILTIN_NODES_H
#define WORKFLOW_EXEC_BUILTIN_NODES_H

#include "flowrun.h"
#include "plugin_registrar.h"
#include "wf_upper.h"

/* The nine built-in node types, in registration order, and the end row,
** are k_builtinNodeTypes (its row BuiltinNodeType is the registry's, the
** table is declared in wf_upper.h for the registry). */

/* One discovery id of a built-in type and what fills its table: fill adds
** the columns and rows to the cursor and answers true. A pair of nulls ends
** a table. */
struct BuiltinDiscoveryEntry {
  bool (*fill)(WPDiscoveryCursor* cursor);
  const char* discoveryId;
};

/* Property rows (name, type, description) of "__INPUTS" and "__OUTPUTS";
** every built-in property has Needs Encoding "FALSE". */
struct BuiltinProperty {
  const char* name;
  const char* type; /* "STRING" or "TABLE" */
  const char* description;
};

/* Writes the property table: the columns "Name", "Type", "Description",
** "Needs Encoding" and one row per property (count may be 0). */
bool fillPropertyTable(WPDiscoveryCursor* cursor, const BuiltinProperty* rows, int count);

/* The discovery object of a built-in node type. */
class BuiltinDiscovery : public WPDiscovery {
 public:
  /* table: the ids this type answers. refuseWith257: an unknown id leaves
  ** catalogue message 257 as the last error (the control nodes) or no text
  ** (the work-table nodes). flags: the answer of getFlags. */
  BuiltinDiscovery(const BuiltinDiscoveryEntry* table, bool refuseWith257, int flags);
  virtual ~BuiltinDiscovery() = default;

  void getLastError(VqbString& text) override { text = lastError_; }
  /* Keeps node and id and selects the entry of that id (compared exactly):
  ** 1 with *ready set when there is one, else 2. */
  int initDiscovery(WPDiscoveryNode* node, const char* discoveryId, bool* ready) override;
  void resetDiscovery() override {}
  /* The requirement columns "Name", "Scope", "Type", "Description" and no
  ** rows: a built-in node needs nothing. */
  bool getRequirements(WPDiscoveryCursor* cursor) override;
  void setParameter(const char*, const char*) override {}
  /* Runs the selected fill function; false when none is selected. */
  bool executeDiscovery(WPDiscoveryCursor* cursor) override;
  void release() override { delete this; }
  void setObject(const char*, void*) override {}
  int getFlags() override { return flags_; }

 private:
  VqbString lastError_;
  WPDiscoveryNode* node_ = nullptr;   /* the node of the last initDiscovery, not owned */
  VqbString discoveryId_;
  const BuiltinDiscoveryEntry* selected_ = nullptr;
  const BuiltinDiscoveryEntry* table_;
  bool refuseWith257_;
  int flags_;
};

/* The discovery classes of the six control nodes. */
class DiscoveryFork final : public BuiltinDiscovery {
 public:
  DiscoveryFork();
};
class DiscoveryForkLoop final : public BuiltinDiscovery {
 public:
  DiscoveryForkLoop();
};
class DiscoveryEventSink final : public BuiltinDiscovery {
 public:
  DiscoveryEventSink();
};
class DiscoveryGlobalVariable final : public BuiltinDiscovery {
 public:
  DiscoveryGlobalVariable();
};
class DiscoveryGlobalVariableMulti final : public BuiltinDiscovery {
 public:
  DiscoveryGlobalVariableMulti();
};
class DiscoveryTerminate final : public BuiltinDiscovery {
 public:
  DiscoveryTerminate();
};

#endif /* WORKFLOW_EXEC_BUILTIN_NODES_H */
