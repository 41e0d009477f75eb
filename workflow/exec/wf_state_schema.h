/*
** What the files of the state file share, private to them (wf_state*.cc):
** the names of the six tables, the columns of each as the reads of whole
** rows name them with their positions in such a read, the numbers of the
** prepared statements, the binder of a statement's parameters and the few
** small helpers each of them uses. The texts of the tables, indexes and
** statements are wf_state_schema.cc's; a table gains a column there and
** here together. Nothing outside the state includes this header: the rest
** of the library knows the file through wf_state.h alone.
*/
#ifndef WORKFLOW_EXEC_WF_STATE_SCHEMA_H
#define WORKFLOW_EXEC_WF_STATE_SCHEMA_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "sqlitewrap.h"
#include "wf_state.h"

namespace {

/* The six tables by name. */
const char* const k_priv = "wfs_priv";
const char* const k_keyval = "wfs_keyval";
const char* const k_event = "wfs_event";
const char* const k_exeptr = "wfs_exeptr";
const char* const k_jobvars = "wfs_jobvars";
const char* const k_jobfile = "wfs_jobfile";

/* The columns of each table as the reads of whole rows name them, in the
** table's order, and their positions in such a read. */
#define WFS_PRIV_COLUMNS "ID, TIME, TYPE, KEY, VAL"
enum { PRIV_ID, PRIV_TIME, PRIV_TYPE, PRIV_KEY, PRIV_VAL };
#define WFS_KEYVAL_COLUMNS "ID, TIME, JLID, NID, NINST, KEY, VAL, VTYPE, UTYPE, METRIC"
enum { KV_ID, KV_TIME, KV_JLID, KV_NID, KV_NINST, KV_KEY, KV_VAL, KV_VTYPE, KV_UTYPE, KV_METRIC };
#define WFS_EVENT_COLUMNS "ID, TIME, JLID, NID, NINST, NAME, DATA, EVID, NTYPE"
enum { EV_ID, EV_TIME, EV_JLID, EV_NID, EV_NINST, EV_NAME, EV_DATA, EV_EVID, EV_NTYPE };
#define WFS_EXEPTR_COLUMNS "ID, TIME, JLID, NID, NINST, PNID, PNINST, STATE, MTYPE, CLDMTYPE"
enum { PTR_ID, PTR_TIME, PTR_JLID, PTR_NID, PTR_NINST, PTR_PNID, PTR_PNINST, PTR_STATE, PTR_MTYPE, PTR_CLDMTYPE };
#define WFS_JOBVARS_COLUMNS "ID, TIME, JLID, JID, KEY, VAL, VTYPE"
enum { JV_ID, JV_TIME, JV_JLID, JV_JID, JV_KEY, JV_VAL, JV_VTYPE };
#define WFS_JOBFILE_COLUMNS "ID, JID, JOB"
enum { JF_ID, JF_JID, JF_JOB };

/* The prepared statements by number. */
enum {
  S_PRIV_INSERT, S_JOBVAR_UPDATE, S_JOBVAR_INSERT, S_JOBVAR_DELETE, S_JOBVAR_SELECT, S_KEY_UPDATE, S_KEY_INSERT,
  S_KEY_DELETE_INSTANCE, S_KEY_SELECT, S_STAMP_SELECT, S_EVENT_INSERT, S_EVENT_SELECT, S_PTR_MOVE, S_PTR_STATE,
  S_PTR_INSERT, S_PTR_DELETE, S_PTR_SELECT, S_JOBFILE_INSERT, S_JOBFILE_SELECT_ID, S_JOBFILE_SELECT
};

/* The time of a row: whole seconds since 1970. */
inline int64_t now_seconds() { return (int64_t)time(nullptr); }

/* A text, the empty one for null. */
inline std::string text_or_empty(const char* text) { return text == nullptr ? std::string() : std::string(text); }

/* The row id of a "__WFS_JOB__" value: decimal digits only. */
inline bool job_row_id(const char* value, int64_t* id) {
  if (value == nullptr || value[0] == '\0' || strlen(value) > 18) return false;
  for (const char* p = value; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  *id = strtoll(value, nullptr, 10);
  return true;
}

}  // namespace

/* Binds texts and integers in parameter order; false at the first failure. */
struct WfsBinder {
  SqlwStatement* s;
  int next = 0;
  bool ok = true;
  WfsBinder& text(const char* v) {
    if (ok) ok = s->bindText(next++, v);
    return *this;
  }
  WfsBinder& i32(int v) {
    if (ok) ok = s->bindInt32(next++, v);
    return *this;
  }
  WfsBinder& i64(int64_t v) {
    if (ok) ok = s->bindInt64(next++, v);
    return *this;
  }
};

#endif /* WORKFLOW_EXEC_WF_STATE_SCHEMA_H */
