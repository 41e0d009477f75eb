/*
** A node mapping: where one input of a job node (the target, the mapping's
** key in its node) takes its value from (the source, "<node id>.<output>"
** when it is another node's output), with a table of column pairs for
** mapping type 1. The pairs live in a value table whose columns are "SRC"
** and "TARGET". Changes take the node's job's change guard. Tested by
** impl_we_jobnode_mapping_test.cc.
*/
#ifndef WORKFLOW_MODEL_IMPL_WE_JOBNODE_MAPPING_H
#define WORKFLOW_MODEL_IMPL_WE_JOBNODE_MAPPING_H

#include "base_defval.h"
#include "flowrun.h"

class WEJobNodeImpl;

class ImplWEJobNodeMapping final : public WEJobNodeMapping {
 public:
  /* A new mapping of type 0 for the target name, owned by owner. The name
  ** is also the text of the first operation. */
  ImplWEJobNodeMapping(WEJobNodeImpl* owner, const char* name);

  void getName(VqbString& text) override { text = name_; }
  void getTarget(VqbString& text) override { text = target_; }
  void getSource(VqbString& text) override { text = source_; }
  bool setSource(WECallCtx* ctx, const char* text) override;
  int getMappingType() override { return mappingType_; }
  bool setMappingType(WECallCtx* ctx, int type) override;
  int getColumnMappingCount() override { return columns_.getRowCount(); }
  void getColumnMapping(int index, VqbString& source, VqbString& target) override;
  bool deleteColumnMapping(WECallCtx* ctx, int index) override;
  bool clearColumnMappings(WECallCtx* ctx) override;
  bool addColumnMapping(WECallCtx* ctx, const char* source, const char* target) override;

  /* The unguarded forms, for callers that hold the guard already. */
  bool setMappingTypeNoGuard(WECallCtx* ctx, int type);
  void setSourceNoGuard(const char* text) { source_ = VqbString(text == nullptr ? "" : text); }
  void addColumnMappingNoGuard(const char* source, const char* target);
  /* Column count 0 and no rows, then the columns "SRC" and "TARGET". */
  void resetColumnTable();
  /* Takes the other mapping's type, source, target and column table. */
  void copyFrom(const ImplWEJobNodeMapping& other);
  const BaseDefaultValue& columnTable() const { return columns_; }
  WEJobNodeImpl* getOwner() const { return owner_; }

 private:
  WEJobImpl* guardJob() const;

  BaseDefaultValue columns_;
  int mappingType_ = 0;
  VqbString name_;
  WEJobNodeImpl* owner_;
  VqbString source_ = "";
  VqbString target_;
};

/* The node id of a source: the text before its first "."; the empty text
** when there is none. */
VqbString mappingSourceNodeId(const VqbString& source);
/* The source with its node id replaced by nodeId (the "." and what follows
** kept); a source without "." or an empty nodeId is answered unchanged. */
VqbString mappingSourceWithNodeId(const VqbString& source, const char* nodeId);

#endif /* WORKFLOW_MODEL_IMPL_WE_JOBNODE_MAPPING_H */
