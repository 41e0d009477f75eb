/*
** The node attribute table: named text attributes of the nodes of a parse
** tree, one value string per (node, name). The regular-expression parser
** and compiler keep "STRING", "TYPE", "min" and "max" here. The node key is
** the node's number in its tree. Each type_hier holds one table, cleared
** with the tree's reset and freed with it.
*/
#ifndef PM_ATTR_TABLE_H
#define PM_ATTR_TABLE_H

#include <stdint.h>

#include "containers.h"
#include "sdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Per node number, the names set on that node, in a pool of records
** (u32 next offset, u32 length, the bytes). */
typedef struct name_lists {
  uint32_t group_count;
  iarr* heads;
  iarr* counts;
  dstr* pool;
  uint32_t pool_length;
  uint32_t append_mode;  /* 0: new records go in front (the table's mode) */
  iarr* tails;
} name_lists;

typedef struct attr_table {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t entry_count;
  stab* names;       /* attribute name by entry number */
  stab* values;      /* value by entry number */
  sdic* entries;     /* (node key, name) -> entry number */
  sdic* nodes;       /* node key (4 bytes) -> dense node number */
  name_lists* lists;
} attr_table;

attr_table* init_attr_table(void);
/* Sets (node, name) to value; 1. */
uint32_t set_node_attr(attr_table* t, uint32_t node, const char* name, const char* value);
/* 1 with the value in out, or 0 (out unchanged) when the node has no such attribute. */
uint32_t get_node_attr(dstr* out, uint32_t node, const char* name, const attr_table* t);
void clear_attr_table(attr_table* t);
void free_attr_table(attr_table* t);

name_lists* init_name_lists(void);
void clear_name_lists(name_lists* l);
void rm_name_lists(name_lists* l);
uint32_t prepend_name_list(name_lists* l, uint32_t n, uint32_t length, const char* bytes);
uint32_t append_name_list(name_lists* l, uint32_t n, uint32_t length, const char* bytes);

#ifdef __cplusplus
}
#endif
#endif /* PM_ATTR_TABLE_H */
