/*
** The row cursor of the workflow library and the call context that nearly
** every workflow operation takes first. They live here, below the workflow,
** because platform layers (resident cursors, work tables) hand out cursors
** of this kind; workflow/model/flowrun.h includes this header for the
** node plug-ins.
*/
#ifndef PLATFORM_WECURSOR_H
#define PLATFORM_WECURSOR_H

#include "baseclass.h"

/* The failure of a call: the flag (0 until a failure) and the message are
** set together when an operation fails and answers false or null. */
struct WECallCtx {
  int failed = 0;
  VqbString message;
};

/* A forward row cursor over rows of text cells. The order of the virtual
** operations is the interface's slot order and must not change: plug-ins
** built against an earlier header call through it. */
class WECursor {
 public:
  /* 0: the text of the last failure. */
  virtual void getLastError(VqbString& text) = 0;
  /* 1: frees the cursor; it must not be used afterwards. */
  virtual void release() = 0;
  /* 2: steps to the next row: 1 when the cursor now stands on a row, 0 at
  ** the end, 2 on an error (getLastError tells it). */
  virtual int next() = 0;
  /* 3: the number of columns. */
  virtual int getColumnCount() = 0;
  /* 4: the name of a column (null text for an index out of range). */
  virtual void getColumnName(VqbString& text, int index) = 0;
  /* 5: the text of a column of the current row (null text when there is
  ** no such cell or the cell is null). */
  virtual void getValue(VqbString& text, int column) = 0;
  /* 6: the number of rows; false when the cursor cannot count them. */
  virtual bool getRowCount(int& count) = 0;
  /* 7: the interface's eighth operation, whose role is not settled; the
  ** cursors of this library answer true. */
  virtual bool reserved7() = 0;
  /* 8: puts the cursor before its first row again; true on success. */
  virtual bool reset() = 0;

 protected:
  /* Cursors are given back through release(), never deleted by a caller;
  ** the destructor is not virtual so that it takes no slot. */
  ~WECursor() = default;
};

#endif /* PLATFORM_WECURSOR_H */
