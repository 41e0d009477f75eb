/*
** The work-table helpers: the conversions between the workflow's own
** tabular forms (row cursors, the value tables of default values, node
** mappings) and the work tables of a work-table manager. They hold no
** state. Every column made here has the text type code 4.
**
** Failures go to the call context. A failure leaves no half-written table
** in the manager (the table made is finished, removed and released), with
** one exception: when the row values cannot be allocated after the table
** was made (message 1512), the empty table stays.
**
** The manager itself is made by makeWorkTableManager.
** Tested by wt_helpers_test.cc.
*/
#ifndef WORKFLOW_MODEL_WT_HELPERS_H
#define WORKFLOW_MODEL_WT_HELPERS_H

#include "wecursor.h"

class BaseDefaultValue;
class ImplWEJobDefaultValue;
class ImplWEJobNodeDefaultValue;
class VqWorkTableManager;
class WEJobNodeMapping;

/* A work-table manager over directory (BASE/TEMP when none is given) keyed
** by key, its store made at its first table (VQWT_MAKE_LATER: the jobs,
** executions and runs that make no table make no file; with newKey, a key
** the caller has just made, no store of it is looked for); null with the
** manager library's text in error. */
VqWorkTableManager* makeWorkTableManager(const char* key, const char* directory, VqbString* error = nullptr,
                                         bool newKey = false);

/* A new work table with the cursor's columns and the rows its next gives
** while it answers 1 (an error ends the rows as the end does); its URI
** into uri. */
bool copyCursorToWorkTable(WECallCtx* ctx, VqWorkTableManager* manager, WECursor* cursor, VqbString& uri);
/* A new work table with the value table's column headers and rows; its
** URI into uri. One member for job default values, one for node ones. */
bool copyValueTableToWorkTable(WECallCtx* ctx, VqWorkTableManager* manager, ImplWEJobDefaultValue* value,
                               VqbString& uri);
bool copyValueTableToWorkTable(WECallCtx* ctx, VqWorkTableManager* manager, ImplWEJobNodeDefaultValue* value,
                               VqbString& uri);
/* Replaces the value table's columns and rows by those of the work table
** that uri names. */
bool copyWorkTableToValueTable(WECallCtx* ctx, VqWorkTableManager* manager, const char* uri,
                               BaseDefaultValue& table);
/* A new empty work table with one column per column pair of the mapping,
** named by the pair's target; its URI into uri. */
bool createMappedWorkTable(WECallCtx* ctx, VqWorkTableManager* manager, WEJobNodeMapping* mapping, VqbString& uri);

/* The forms that node discovery uses: the same tables, answering the new
** table's name. makeWorkTableFromValue fails with message 1512. */
bool makeWorkTableFromValue(WECallCtx* ctx, VqWorkTableManager* manager, ImplWEJobNodeDefaultValue* value,
                            VqbString& name);
bool makeWorkTableFromMapping(WECallCtx* ctx, VqWorkTableManager* manager, WEJobNodeMapping* mapping,
                              VqbString& name);

#endif /* WORKFLOW_MODEL_WT_HELPERS_H */
