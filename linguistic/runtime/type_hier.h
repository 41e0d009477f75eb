/*
** The named type tree: numbered nodes under a root "Top", each with a name,
** its parent's full name and its own full name (the names from the root
** joined by "/"), a token type its users set and an ordered list of
** children. Two indexes map full names and lower-cased full names to node
** numbers. The compilers of the rule languages build their parse trees in
** it; every tree carries the node attribute table those compilers use and
** the symbol table of token types it shares with its nodes.
**
** Nodes live in the tree's pool and go with a reset or the tree. Nothing
** here recurses: renaming a subtree and printing walk explicit stacks, so a
** tree as deep as its input is safe.
*/
#ifndef PM_TYPE_HIER_H
#define PM_TYPE_HIER_H

#include <stdint.h>

#include "attr_table.h"
#include "containers.h"
#include "lset.h"
#include "pools.h"
#include "sdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The symbol table of token types a tree shares with its nodes. */
typedef struct symtab {
  uint32_t ref_count;  /* 0 when created; the tree holds one */
  uint32_t owner;
  uint32_t count;      /* symbols entered */
  stab* names;         /* symbol names by number */
  stab* texts;         /* symbol texts by number */
  sdic* by_name;
  sdic* by_text;
  iarr* types;         /* token type by symbol number */
  lset2* pairs;        /* the further pair table of the tools */
} symtab;

symtab* init_symtab(void);
/* Empties the table, keeping its capacities. */
void reset_symtab(symtab* t);
/* The common ownership rule: owned, nothing; count above 1, count - 1; else freed. */
void rm_symtab(symtab* t);

typedef struct type_hier type_hier;

typedef struct th_node {
  uint32_t ref_count;    /* 1 when created; a move lowers it */
  uint32_t parent;       /* parent number, 100000000 for the root */
  uint32_t number;
  uint32_t type;         /* token type, set by the users */
  dstr* parent_full;
  dstr* name;
  dstr* full;
  symtab* symbols;       /* the tree's */
  uint32_t child_count;
  parr* children;        /* th_node pointers in attach order */
  type_hier* tree;       /* the tree the node belongs to */
  uint32_t front_room;   /* free slots before children->data[0], valid while data is room_data */
  void** room_data;
} th_node;

struct type_hier {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t attached_count;
  parr* nodes;           /* node by number */
  dstr* marks;           /* byte n: 1 while node n is attached */
  symtab* symbols;
  uint32_t node_count;
  uint32_t naming;       /* 1: names and indexes kept up to date */
  sdic* names;           /* full name -> number */
  sdic* lower_names;     /* lower-cased full name -> number */
  uint32_t dup_check;    /* 1: an attach under a full name already indexed is refused */
  uint32_t state;        /* 0 after a reset and every attach */
  istack* walk1;
  istack* walk2;
  plmr* pool;            /* every node, its names and children */
  iarr* work1;
  iarr* work2;
  attr_table* attrs;     /* attributes of the nodes, cleared with the tree */
};

type_hier* init_type_hier(void);
/* Empties the tree and creates the root "Top" (number 0). */
void reset_type_hier(type_hier* t);
th_node* init_node_type_hier(plmr* pool);
/* A new unattached node numbered node_count. */
th_node* add_node_type_hier(type_hier* t);
/* Links node (a new one when NULL) under node number parent as name; the
** node's number, or 100000000 when there is no such parent or the
** duplicate check refuses the name. */
uint32_t attach_type_hier(type_hier* t, uint32_t parent, const char* name, th_node* node);
/* Moves node number node from old_parent to the end of new_parent's
** children (attaches it when old_parent is 100000000); nothing for numbers
** out of range or equal parents. */
void move_node_type_hier(type_hier* t, uint32_t new_parent, uint32_t old_parent, uint32_t node);
/* Number of child j of node i, or 100000000. */
uint32_t child_id_type_hier(uint32_t i, uint32_t j, const type_hier* t);
/* Recomputes the full names of node and its subtree from parent_full and
** indexes them. */
void rename_type_hier(const char* parent_full, th_node* node, type_hier* t);
/* The node by number, or NULL. */
th_node* node_type_hier(const type_hier* t, uint32_t i);
/* "(" node ("," child)... ")" around nodes with children, the root bare, a newline at the end. */
void print_type_hier(vstream* vs, type_hier* t);
void rm_type_hier(type_hier* t);
/* The library's Latin-1 lower-casing: 0x41-0x5A and 0xC0-0xDF get 0x20 added. */
void lower_latin1(dstr* out, const char* s);

/* The trace form of one node, written by the regular-expression compiler. */
void print_treg_node(vstream* vs, th_node* node);

#ifdef __cplusplus
}
#endif
#endif /* PM_TYPE_HIER_H */
