/*
** The rule tree's node: a counted record with an owner mark holding an
** automaton, a u32 array, a case-semantics object, a tokenizer, a second
** automaton, a coded list and its child nodes. Tested by
** aut_tokenizer_test.cc.
*/
#ifndef PM_RULE_NODE_H
#define PM_RULE_NODE_H

#include <stdint.h>

#include "case_tab.h"
#include "fsobject.h"
#include "huff.h"
#include "tokenizer_o.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct rule_node {
  uint32_t ref_count;
  uint32_t owner;
  FSOBJECT* aut;
  uint32_t* values;
  case_semantic* case_sem;
  tokenizer_o* tokenizer;
  FSOBJECT* second;
  coded_list* list;
  uint32_t child_count;
  struct rule_node** children;
} rule_node;

/* Acts only for the node's own owner mark: with count 2 or more one
** reference goes; else every part, the children (the same owner) and the
** node are released. */
void rm_rule_node(rule_node* node, uint32_t owner);

#ifdef __cplusplus
}
#endif
#endif /* PM_RULE_NODE_H */
