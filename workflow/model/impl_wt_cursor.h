/*
** ImplWTCursor: the text-valued row cursor over a work table of an
** execution's work-table manager, named by a work-table URI ("vqwt:") or a
** bare table name. Made by WEExec::openWorkTableCursor, the exec node's and
** the discovery node's operations of that name (wtCursorOpen). The manager
** must outlive the cursor. Tested by impl_wt_cursor_test.cc.
*/
#ifndef WORKFLOW_MODEL_IMPL_WT_CURSOR_H
#define WORKFLOW_MODEL_IMPL_WT_CURSOR_H

#include <vector>

#include "wecursor.h"

class VqWorkTableCursor;
class VqWorkTableManager;

/* What the cursor needs of a table cursor, so that tests can stand in. */
class WTRowSource {
 public:
  virtual ~WTRowSource() = default;
  virtual int columnCount() = 0;
  virtual bool describeColumn(int i, VqbString* name) = 0;
  virtual bool rowCount(int64_t* count) = 0;
  virtual int fetch(VqbDatavar* row) = 0;
  virtual VqbString lastError() = 0;
};

class ImplWTCursor final : public WECursor {
 public:
  ImplWTCursor() = default;
  ImplWTCursor(const ImplWTCursor&) = delete;
  ImplWTCursor& operator=(const ImplWTCursor&) = delete;

  void getLastError(VqbString& text) override { text = lastError_; }
  void release() override { delete this; }
  int next() override;
  int getColumnCount() override;
  void getColumnName(VqbString& text, int index) override;
  void getValue(VqbString& text, int column) override;
  bool getRowCount(int& count) override;
  bool reserved7() override { return true; }
  bool reset() override;

  /* Opens the table text with number N by the URI rules; false with the
  ** reason in the last error. */
  bool init(VqWorkTableManager* manager, const char* text, unsigned number);
  /* A cursor over a stand-in source (tests). */
  void useSource(WTRowSource* source);

 private:
  ~ImplWTCursor();
  bool open();
  void closeSource();

  VqbString lastError_;
  VqbString tableText_;
  VqbString tableName_;
  unsigned number_ = 0;
  VqWorkTableManager* manager_ = nullptr;
  WTRowSource* source_ = nullptr;
  std::vector<VqbDatavar> row_;
};

/* A work-table cursor over manager (null: message 1512 into ctx and null);
** a failure of init puts the cursor's last error into ctx. */
WECursor* wtCursorOpen(WECallCtx* ctx, VqWorkTableManager* manager, const char* text, unsigned number);

#endif /* WORKFLOW_MODEL_IMPL_WT_CURSOR_H */
