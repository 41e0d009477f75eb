/*
** The monitor-info dump of an execution and the table bean text. Both are
** read-only: the dump walks the job under its lock and reads each exec
** node under that node's lock; the bean text only steps its cursor.
*/
#include "exec_monitor.h"

#include <new>
#include <string>

#include "bean_text.h"
#include "wfcall.h"

namespace {

/* Appends <value>, the escaped text, </value>. */
void appendValue(std::string& text, const VqbString& value) {
  text += "<value>";
  beanEscape(text, value.c_str());
  text += "</value>";
}

}  // namespace

bool cursorToTableBeanXml(bool failed, WECallCtx* ctx, const char* tableName, WECursor* cursor,
                          int maxRows, VqbString& out) {
  std::string text;       /* the document as it grows */
  bool cursorFailed = false;
  bool appendFailed = false;
  try {
    text += WF_BEANS_PROLOG;
    text += "<bean id='Table' factory-bean='TableFactoryBean' factory-method='createInstance'>"
            "<constructor-arg index='0'><value>";
    beanEscape(text, tableName);
    text += "</value></constructor-arg><constructor-arg index='1'><list>";
    int columns = cursor->getColumnCount();
    VqbString cell;       /* a column name, then each cell in turn */
    for (int c = 0; c < columns; c++) {
      cursor->getColumnName(cell, c);
      appendValue(text, cell);
    }
    text += "</list></constructor-arg><constructor-arg index='2'><list>";
    for (int rows = 0; rows < maxRows; rows++) {
      int step = cursor->next();
      if (step == 2) cursorFailed = true;
      if (step != 1) break;
      text += "<list>";
      for (int c = 0; c < columns; c++) {
        cursor->getValue(cell, c);
        appendValue(text, cell);
      }
      text += "</list>";
    }
    text += "</list></constructor-arg></bean></beans>";
  } catch (const std::bad_alloc&) {
    appendFailed = true;
  }
  out = text;
  if (cursorFailed) {
    VqbString error;
    cursor->getLastError(error);
    if (ctx != nullptr) ctx->failed = 1, ctx->message = error;
    return false;
  }
  if (appendFailed) {
    wf_message(ctx, __FILE__, __LINE__, 444);
    return false;
  }
  return !failed;
}
