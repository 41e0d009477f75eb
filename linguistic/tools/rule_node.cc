/*
** The release of the rule tree's nodes.
*/
#include "rule_node.h"

#include "p_track.h"

// Drops one reference or, for the last holder, takes the node apart depth first: the parts go
// before the child array and the record through which they are reached.
extern "C" void rm_rule_node(rule_node* n, uint32_t owner) {
  if (n == nullptr || n->owner != owner) return;
  // Counts 0 and 1 both mean the last holder.
  if (n->ref_count >= 2) {
    n->ref_count--;
    return;
  }
  if (n->aut != nullptr) n->aut->release(n->aut, owner);
  if (n->values != nullptr) p_free(n->values);
  if (n->case_sem != nullptr) rm_case_semantic(n->case_sem, owner);
  if (n->tokenizer != nullptr) n->tokenizer->release(n->tokenizer, owner);
  if (n->second != nullptr) n->second->release(n->second, owner);
  if (n->list != nullptr) rm_coded_list(n->list, owner);
  for (uint32_t i = 0; i < n->child_count && n->children != nullptr; i++) rm_rule_node(n->children[i], owner);
  if (n->children != nullptr) p_free(n->children);
  p_free(n);
}
