/*
** The two objects between a job node and its plug-in's discovery object.
**
** WPDiscoveryNodeImpl is the read-only view of the job node that the
** plug-in receives in initDiscovery: the node type, the resolved inputs
** (also as the node's own cursor NAME, VALUE, TYPE, which lives as long as
** the job node and whose release does nothing), the job's inputs and the
** work tables of the job. Every job node embeds one; the node fills it when
** it prepares a discovery.
**
** ImplWPDiscoveryCursor is the cursor a plug-in fills in getRequirements
** and executeDiscovery: it writes through its WPDiscoveryCursor side, the
** job node reads through its ResidentCursor side. Both sides forward to a
** resident cursor that the adapter owns. Giving back either side frees
** the adapter and the resident cursor.
** Tested by impl_wp_discoverynode_test.cc.
*/
#ifndef WORKFLOW_MODEL_IMPL_WP_DISCOVERYNODE_H
#define WORKFLOW_MODEL_IMPL_WP_DISCOVERYNODE_H

#include <stdint.h>

#include <utility>
#include <vector>

#include "flowbase.h"
#include "flowrun.h"

class WPDiscoveryNodeImpl final : public WPDiscoveryNode, public WECursor {
 public:
  /* One resolved input: its value text and variable type. */
  struct Input {
    VqbString value;
    int32_t type = 0;
  };

  WPDiscoveryNodeImpl();
  ~WPDiscoveryNodeImpl() = default;

  /* ---- WPDiscoveryNode (and WECursor's getLastError) ---- */
  void getLastError(VqbString& text) override { text = lastError_; }
  WECursor* getInputsCursor() override;
  VqbString getInput(const char* name, int* type) override;
  WECursor* openWorkTableCursor(const char* name) override;
  VqbString getJobInput(const char* name) override;
  VqbString getNodeType() override { return nodeType_; }

  /* ---- the cursor side over the inputs ---- */
  void release() override {}
  int next() override;
  int getColumnCount() override { return 3; }
  void getColumnName(VqbString& text, int index) override;
  void getValue(VqbString& text, int column) override;
  bool getRowCount(int& count) override;
  bool reserved7() override { return true; }
  bool reset() override;

  /* ---- for the job node ---- */

  /* Keeps the manager and the type, puts the cursor before its first row
  ** and empties the inputs (the job inputs stay until the next
  ** preparation). */
  void reset(VqWorkTableManager* manager, const VqbString& nodeType);
  /* Enters or replaces the input of that name (exact names). */
  void setInput(const VqbString& name, const VqbString& value, int32_t type);
  void clearInputs() { inputs_.clear(); }
  void setJobInputs(const multi_container<VqbString, VqbString>& inputs) { jobInputs_ = inputs; }
  size_t inputCount() const { return inputs_.size(); }
  VqWorkTableManager* workTableManager() const { return manager_; }

 private:
  VqbString lastError_ = "";
  int32_t position_ = -1;
  VqWorkTableManager* manager_ = nullptr; /* the owner job's, not owned */
  VqbString nodeType_ = "";
  /* insertion-ordered, exact names */
  std::vector<std::pair<VqbString, Input>> inputs_;
  multi_container<VqbString, VqbString> jobInputs_;
};

class ImplWPDiscoveryCursor final : public WPDiscoveryCursor, public ResidentCursor {
 public:
  /* A new adapter over a new empty resident cursor, or null. */
  static ImplWPDiscoveryCursor* make();

  /* The writing side; the three operations are also the resident cursor's
  ** last three. */
  int addColumn(const VqbString& name) override { return rows_ ? rows_->addColumn(name) : -1; }
  int addRow() override { return rows_ ? rows_->addRow() : -1; }
  bool setValue(int column, int row, const VqbString& text) override {
    return rows_ && rows_->setValue(column, row, text);
  }
  ~ImplWPDiscoveryCursor() override;

  /* The reading side. */
  void getLastError(VqbString& text) override;
  void release() override;
  int next() override { return rows_ ? rows_->next() : 0; }
  int getColumnCount() override { return rows_ ? rows_->getColumnCount() : 0; }
  void getColumnName(VqbString& text, int index) override;
  void getValue(VqbString& text, int column) override;
  bool getRowCount(int& count) override;
  bool reserved7() override { return rows_ ? rows_->reserved7() : true; }
  bool reset() override { return rows_ && rows_->reset(); }

  WPDiscoveryCursor* writer() { return this; }
  ResidentCursor* reader() { return this; }

 private:
  ImplWPDiscoveryCursor() = default;
  ResidentCursor* rows_ = nullptr; /* owned */
};

#endif /* WORKFLOW_MODEL_IMPL_WP_DISCOVERYNODE_H */
