/*
** The two default value tables of the plain-function interface: one for
** the values of a job, one for those of a job node. They have the same 17
** entries over WEJobDefaultValue and differ only in their error chain
** (a node-level value reports also to its job node handle), so one set of
** entries, made for a chain depth, serves both.
**
** Bounds. Three buffers per handle: the name, a cell and a column header.
** The host addresses cells as (row, column); the model takes (column, row).
** Tested by vqflowrun_test.cc.
*/
#include "vqflowrun_impl.h"

namespace {

VqwfDefaultValueHandle* D(vqwf_handle* h) { return reinterpret_cast<VqwfDefaultValueHandle*>(h); }
bool empty(vqwf_handle* h) { return h == nullptr || h->object == nullptr; }
WEJobDefaultValue* V(vqwf_handle* h) { return static_cast<WEJobDefaultValue*>(h->object); }

template <int Chain>
struct Entries {
  template <class R, class F>
  static R forward(vqwf_handle* h, R emptyResult, R failure, F&& call) {
    return vqwf_forward<WEJobDefaultValue>(D(h), Chain, emptyResult, failure, call);
  }
  static int addColumn(vqwf_handle* h, const char* header) {
    return forward<int>(h, -1, -1, [&](WEJobDefaultValue* v, WECallCtx* ctx, int& r) {
      r = v->addColumn(ctx, header);
      return r >= 0;
    });
  }
  static int addRow(vqwf_handle* h) {
    return forward<int>(h, -1, -1, [&](WEJobDefaultValue* v, WECallCtx* ctx, int& r) {
      r = v->addRow(ctx);
      return r >= 0;
    });
  }
  static int clear(vqwf_handle* h) {
    return forward<int>(h, 0, -1, [&](WEJobDefaultValue* v, WECallCtx* ctx, int&) { return v->clear(ctx); });
  }
  static int deleteColumn(vqwf_handle* h, int index) {
    return forward<int>(h, 0, -1, [&](WEJobDefaultValue* v, WECallCtx* ctx, int&) { return v->deleteColumn(ctx, index); });
  }
  static int deleteRow(vqwf_handle* h, int index) {
    return forward<int>(h, 0, -1, [&](WEJobDefaultValue* v, WECallCtx* ctx, int&) { return v->deleteRow(ctx, index); });
  }
  static int setType(vqwf_handle* h, int code) {
    return forward<int>(h, 0, -1, [&](WEJobDefaultValue* v, WECallCtx* ctx, int&) {
      return v->setType(ctx, vqwf_type_to_model(code));
    });
  }
  static int setValue(vqwf_handle* h, int row, int column, const char* text) {
    return forward<int>(h, 0, -1, [&](WEJobDefaultValue* v, WECallCtx* ctx, int&) {
      return v->setValue(ctx, text, column, row);
    });
  }
};

/* The entries without a context are the same for both chains. */
int getColumnCount(vqwf_handle* h) { return empty(h) ? 0 : V(h)->getColumnCount(); }
int getRowCount(vqwf_handle* h) { return empty(h) ? 0 : V(h)->getRowCount(); }
int getType(vqwf_handle* h) { return empty(h) ? 0 : vqwf_type_from_model(V(h)->getType()); }
const char* getColumnHeader(vqwf_handle* h, int index) {
  if (empty(h)) return vqwf_empty();
  VqbString text;
  V(h)->getColumnHeader(index, text);
  return vqwf_keep(D(h)->header, text);
}
const char* getName(vqwf_handle* h) {
  if (empty(h)) return vqwf_empty();
  VqbString text;
  V(h)->getName(text);
  return vqwf_keep(D(h)->name, text);
}
/* No context: 0 when set, 1 when not; 0 for an empty handle. */
int getNullMacro(vqwf_handle* h) { return empty(h) ? 0 : V(h)->getNullMacro() ? 0 : 1; }
int setNullMacro(vqwf_handle* h, int flag) {
  if (!empty(h)) V(h)->setNullMacro(flag != 0);
  return 0;
}
const char* getValue(vqwf_handle* h, int row, int column) {
  if (empty(h)) return vqwf_empty();
  VqbString text;
  V(h)->getValue(column, row, text);
  return vqwf_keep(D(h)->value, text);
}
/* The value belongs to its job or node: only the handle goes. */
void release(vqwf_handle* h) { delete D(h); }
void setErrorSink(vqwf_handle* h, vqwf_error_sink* sink) {
  if (h != nullptr) h->sink = sink;
}

#define VQWF_DEFAULTVALUE_TABLE(C)                                                                     \
  {                                                                                                    \
    VQWF_ENTRY(Entries<C>::addColumn), VQWF_ENTRY(Entries<C>::addRow), VQWF_ENTRY(Entries<C>::clear),  \
        VQWF_ENTRY(Entries<C>::deleteColumn), VQWF_ENTRY(Entries<C>::deleteRow),                       \
        VQWF_ENTRY(getColumnCount), VQWF_ENTRY(getColumnHeader), VQWF_ENTRY(getName),                  \
        VQWF_ENTRY(getNullMacro), VQWF_ENTRY(getRowCount), VQWF_ENTRY(getType), VQWF_ENTRY(getValue),  \
        VQWF_ENTRY(release), VQWF_ENTRY(setErrorSink), VQWF_ENTRY(setNullMacro),                       \
        VQWF_ENTRY(Entries<C>::setType), VQWF_ENTRY(Entries<C>::setValue),                             \
  }

}  // namespace

const vqwf_entry vqwf_jobdefaultvalue_table[VQWF_JOBDEFAULTVALUE_ENTRIES] =
    VQWF_DEFAULTVALUE_TABLE(VQWF_CHAIN_JOBCHILD);
const vqwf_entry vqwf_nodedefaultvalue_table[VQWF_NODEDEFAULTVALUE_ENTRIES] =
    VQWF_DEFAULTVALUE_TABLE(VQWF_CHAIN_NODECHILD);
