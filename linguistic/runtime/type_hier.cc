/*
** The named type tree and the symbol table its nodes share. Attaching a
** node renames its subtree and keeps both name indexes in step; the
** walks over a subtree (renaming, printing) use explicit stacks so that a
** tree as deep as the text it was parsed from cannot overflow the C stack.
** Tested by type_hier_test.cc.
*/
#include "type_hier.h"

#include <string.h>

namespace {

const uint32_t kIndexSize = 47431;  // 71143 buckets

// Drops a full name from both indexes. The empty-name return covers a node that has not been given
// a full name yet.
void unindex(type_hier* t, const char* full, dstr* scratch) {
  if (full[0] == 0) return;
  remove_sdic(t->names, full);
  lower_latin1(scratch, full);
  remove_sdic(t->lower_names, scratch->text);
}

// Both keys are built from the full name, so it must be final before this runs.
void index_node(type_hier* t, th_node* n, dstr* scratch) {
  add_sdic(t->names, n->full->text, n->number);
  lower_latin1(scratch, n->full->text);
  add_sdic(t->lower_names, scratch->text, n->number);
}

void set_full(th_node* n, const char* parent_full) {
  // parent_full may be the parent's own buffer; copy it first.
  set_dstr(n->parent_full, parent_full);
  set_dstr(n->full, n->parent_full->text);
  cat_dstr(n->full, "/");
  cat_dstr(n->full, n->name->text);
}

// attached_count moves only when the byte changes, so a new node that is marked on creation and
// again when linked counts once.
void set_mark(type_hier* t, uint32_t number, int on) {
  // A number beyond the buffer reads as unmarked instead of touching memory outside it.
  uint32_t old = number < t->marks->capacity ? (uint8_t)t->marks->text[number] : 0;
  if (old == (uint32_t)(on != 0)) return;
  setc_dstr(t->marks, number, on ? 1 : 0);
  if (on) t->attached_count++;
  else t->attached_count--;
}


th_node* child_at(const th_node* n, uint32_t j) { return (th_node*)get_parr(n->children, j); }

}  // namespace

/* ---- symbol table --------------------------------------------------------- */

extern "C" symtab* init_symtab(void) {
  symtab* s = (symtab*)p_calloc(sizeof(symtab));
  s->names = init_stab(10, 10);
  s->texts = init_stab(10, 10);
  s->by_name = init_sdic(2777, 0);
  s->by_text = init_sdic(2777, 0);
  s->types = init_iarr(10);
  s->pairs = init_lset2(10);
  return s;
}

extern "C" void reset_symtab(symtab* s) {
  s->count = 0;
  clear_sdic(s->by_name);
  clear_sdic(s->by_text);
  clear_lset2(s->pairs);
  reset_stab(s->names);
  reset_stab(s->texts);
  memset(s->types->data, 0, (size_t)s->types->capacity * 4);
}

extern "C" void rm_symtab(symtab* s) {
  if (s == nullptr || s->owner != 0) return;
  // Counts of 0 and 1 both lead to the free, so a table nobody has counted goes with one call.
  if (s->ref_count > 1) {
    s->ref_count--;
    return;
  }
  rm_stab(s->names);
  rm_stab(s->texts);
  rm_sdic(s->by_name);
  rm_sdic(s->by_text);
  rm_iarr(s->types);
  rm_lset2(s->pairs);
  p_free(s);
}

/* ---- the tree ----------------------------------------------------------- */

extern "C" void lower_latin1(dstr* out, const char* s) {
  set_dstr(out, s);
  for (uint64_t i = 0; i < out->length; i++) {
    // Unsigned, because where char is signed the bytes from 0xC0 up would be negative and miss the
    // second range.
    uint8_t b = (uint8_t)out->text[i];
    if ((b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDF)) out->text[i] = (char)(b + 0x20);
  }
}

static istack* new_istack(void) {
  istack* s = (istack*)p_calloc(sizeof(istack));
  s->values = init_iarr(100);
  return s;
}

static void rm_istack(istack* s) {
  if (s == nullptr) return;
  rm_iarr(s->values);
  p_free(s);
}

static void push_istack(istack* s, uint32_t v) { set_iarr(s->values, s->count++, v); }

// The new tree has no nodes, not even a root; call reset_type_hier before attaching anything.
extern "C" type_hier* init_type_hier(void) {
  type_hier* t = (type_hier*)p_calloc(sizeof(type_hier));
  t->nodes = init_parr(100);
  t->marks = init_dstr(100);
  t->symbols = init_symtab();
  t->symbols->ref_count++;
  t->naming = 1;
  t->names = init_sdic(kIndexSize, 0);
  t->lower_names = init_sdic(kIndexSize, 0);
  t->dup_check = 1;
  t->walk1 = new_istack();
  t->walk2 = new_istack();
  t->pool = init_plmr(100);
  t->work1 = init_iarr(100);
  t->work2 = init_iarr(100);
  t->attrs = init_attr_table();
  return t;
}

extern "C" th_node* init_node_type_hier(plmr* pool) {
  th_node* n = (th_node*)alloc_plmr(pool, sizeof(th_node));
  memset(n, 0, sizeof(th_node));
  /* Small first sizes: an expression tree has a node per atom, most with
  ** short names and few children, and both grow in the pool on demand. */
  n->parent_full = init_dstr_plmr(16, pool);
  n->name = init_dstr_plmr(16, pool);
  n->full = init_dstr_plmr(16, pool);
  n->children = (parr*)alloc_plmr(pool, sizeof(parr));
  n->children->growable = 1;
  n->children->capacity = 4;
  n->children->pool = pool;
  n->children->data = (void**)alloc_plmr(pool, 4 * sizeof(void*));
  // Unused slots must be null: child_id_type_hier checks only the capacity and takes a null slot
  // to mean no child.
  memset(n->children->data, 0, 4 * sizeof(void*));
  return n;
}

extern "C" th_node* add_node_type_hier(type_hier* t) {
  th_node* n = init_node_type_hier(t->pool);
  n->number = t->node_count;
  n->ref_count = 1;
  // The 0 left by memset is the root's number, so an unattached node needs P_NONE to differ from a
  // child of the root.
  n->parent = P_NONE;
  n->symbols = t->symbols;
  n->tree = t;
  set_parr(t->nodes, n->number, n);
  // Written directly, since set_mark returns early for a mark that already reads 0 and would write
  // nothing.
  setc_dstr(t->marks, n->number, 0);
  t->node_count++;
  return n;
}

extern "C" void reset_type_hier(type_hier* t) {
  t->attached_count = 0;
  reset_plmr(t->pool);
  // The pool reset has given up the nodes, so these pointers are stale. The loop needs the old
  // node_count and must run before it is zeroed.
  for (uint32_t i = 0; i < t->node_count && i < t->nodes->capacity; i++) t->nodes->data[i] = nullptr;
  t->node_count = 0;
  memset(t->marks->text, 0, t->marks->capacity);
  t->marks->length = 0;
  reset_symtab(t->symbols);
  clear_sdic(t->names);
  clear_sdic(t->lower_names);
  clear_attr_table(t->attrs);
  th_node* root = add_node_type_hier(t);
  set_mark(t, 0, 1);
  root->parent = P_NONE;
  set_dstr(root->name, "Top");
  set_dstr(root->parent_full, "");
  // set_full would make "/Top" from an empty parent name, so the root's names and index entries
  // are written by hand.
  set_dstr(root->full, "Top");
  add_sdic(t->names, "Top", 0);
  add_sdic(t->lower_names, "top", 0);
  t->state = 0;
}

extern "C" th_node* node_type_hier(const type_hier* t, uint32_t i) {
  if (i >= t->node_count || i >= t->nodes->capacity) return nullptr;
  return (th_node*)t->nodes->data[i];
}

// Only the descendants' old names are removed here; the caller must first unindex the old name of
// node itself, as attach_type_hier does.
extern "C" void rename_type_hier(const char* parent_full, th_node* node, type_hier* t) {
  dstr* scratch = init_dstr(100);
  set_full(node, parent_full);
  index_node(t, node, scratch);
  // Depth first, children in order: walk1 holds node numbers, walk2 the
  // next child index of each.
  istack* nodes = t->walk1;
  istack* next = t->walk2;
  // The tree's walk stacks are shared, so the walk ends at the depth it found and leaves entries
  // below that alone.
  uint32_t base1 = nodes->count, base2 = next->count;
  push_istack(nodes, node->number);
  push_istack(next, 0);
  while (nodes->count > base1) {
    th_node* n = node_type_hier(t, nodes->values->data[nodes->count - 1]);
    uint32_t j = next->values->data[next->count - 1];
    if (n == nullptr || j >= n->child_count) {
      nodes->count--;
      next->count--;
      continue;
    }
    // Stored before the child is pushed, so that the walk resumes at the next child when it comes
    // back to n.
    next->values->data[next->count - 1] = j + 1;
    th_node* c = child_at(n, j);
    if (c == nullptr) continue;
    // The old name has to leave the indexes before set_full overwrites it. The parent's name is
    // already final, so "Top/a/c" becomes "Top/b/a/c" once a is "Top/b/a".
    unindex(t, c->full->text, scratch);
    set_full(c, n->full->text);
    index_node(t, c, scratch);
    push_istack(nodes, c->number);
    push_istack(next, 0);
  }
  nodes->count = base1;
  next->count = base2;
  rm_dstr(scratch);
}

extern "C" uint32_t attach_type_hier(type_hier* t, uint32_t parent, const char* name, th_node* node) {
  if (node == nullptr) {
    node = add_node_type_hier(t);
    // Marked before the parent is checked, so a new node stays marked when the parent does not
    // exist.
    set_mark(t, node->number, 1);
  }
  th_node* p = parent < t->node_count ? node_type_hier(t, parent) : nullptr;
  dstr* kept = init_dstr(100);
  dstr* scratch = init_dstr(100);
  // set_full overwrites the node's full name, and the old one is needed further down to clear the
  // indexes.
  set_dstr(kept, node->full->text);
  uint32_t result = P_NONE;
  if (p != nullptr && t->naming) {
    // Compares pointers, not text: move_node_type_hier passes the node's own name buffer, which
    // must not be copied onto itself.
    if (name != node->name->text) set_dstr(node->name, name);
    set_full(node, p->full->text);
    // Runs before the node is indexed under the new name, so a hit is an entry made earlier. A
    // refusal clears the mark, but a newly created node keeps its number.
    if (t->dup_check && find_sdic(node->full->text, t->names) != P_NONE) {
      set_mark(t, node->number, 0);
      p = nullptr;
    }
  }
  if (p != nullptr) {
    set_mark(t, node->number, 1);
    set_parr(p->children, p->child_count++, node);
    node->parent = parent;
    result = node->number;
    if (t->naming) {
      // Old name out first, then the new one in. If the two were equal, the reverse order would
      // delete the entry just made.
      unindex(t, kept->text, scratch);
      index_node(t, node, scratch);
      for (uint32_t j = 0; j < node->child_count; j++) {
        th_node* c = child_at(node, j);
        if (c == nullptr) continue;
        // rename_type_hier leaves its starting node's old entry alone, so each child's is removed
        // here; deeper nodes are handled by the walk.
        unindex(t, c->full->text, scratch);
        rename_type_hier(node->full->text, c, t);
      }
    }
  }
  rm_dstr(kept);
  rm_dstr(scratch);
  t->state = 0;
  return result;
}

extern "C" void move_node_type_hier(type_hier* t, uint32_t new_parent, uint32_t old_parent, uint32_t node) {
  uint32_t n = t->node_count;
  if (node >= n) return;
  th_node* x = node_type_hier(t, node);
  if (x == nullptr) return;
  // Attaching sets state to 0, so a move saves the value and puts it back.
  uint32_t state = t->state;
  if (old_parent == P_NONE && new_parent < n) {
    attach_type_hier(t, new_parent, x->name->text, x);
    t->state = state;
    return;
  }
  if (new_parent >= n || old_parent >= n || new_parent == old_parent) return;
  if (t->naming) {
    dstr* scratch = init_dstr(100);
    unindex(t, x->full->text, scratch);
    rm_dstr(scratch);
  }
  attach_type_hier(t, new_parent, x->name->text, x);
  t->state = state;
  if (x->ref_count > 0) x->ref_count--;
  th_node* op = node_type_hier(t, old_parent);
  if (op == nullptr) return;
  for (uint32_t j = 0; j < op->child_count; j++) {
    th_node* c = child_at(op, j);
    if (c == nullptr || c->number != node) continue;
    // Closes the gap and keeps the order: taking node 1 out of children 1, 2 leaves 2 in slot 0.
    for (uint32_t k = j + 1; k < op->child_count; k++) op->children->data[k - 1] = op->children->data[k];
    op->child_count--;
    // Without this, child_id_type_hier would still find a child in the slot beyond child_count.
    op->children->data[op->child_count] = nullptr;
    return;
  }
}

extern "C" uint32_t child_id_type_hier(uint32_t i, uint32_t j, const type_hier* t) {
  if (i >= t->nodes->capacity) return P_NONE;
  th_node* n = (th_node*)t->nodes->data[i];
  if (n == nullptr || j >= n->children->capacity) return P_NONE;
  th_node* c = child_at(n, j);
  return c == nullptr ? P_NONE : c->number;
}

extern "C" void print_type_hier(vstream* vs, type_hier* t) {
  istack* nodes = t->walk1;
  istack* next = t->walk2;
  uint32_t base1 = nodes->count, base2 = next->count;
  if (t->node_count > 0) {
    push_istack(nodes, 0);
    // P_NONE as the next child index means the node itself is not printed yet; it counts as 0 once
    // the node is out.
    push_istack(next, P_NONE);
  }
  while (nodes->count > base1) {
    th_node* n = node_type_hier(t, nodes->values->data[nodes->count - 1]);
    uint32_t j = next->values->data[next->count - 1];
    if (n == nullptr) {
      nodes->count--;
      next->count--;
      continue;
    }
    bool root = n->number == 0;
    if (j == P_NONE) {
      if (!root && n->child_count > 0) p_fputs("(", vs);
      print_treg_node(vs, n);
      j = 0;
    }
    if (j >= n->child_count) {
      if (!root && n->child_count > 0) p_fputs(")", vs);
      nodes->count--;
      next->count--;
      continue;
    }
    next->values->data[next->count - 1] = j + 1;
    th_node* c = child_at(n, j);
    // The comma goes before each child, the first included. Node 1 with children 3 and 4, followed
    // by its sibling 2 under the root, gives "(1,3,4)2".
    if (!root) p_fputs(",", vs);
    if (c == nullptr) continue;
    push_istack(nodes, c->number);
    push_istack(next, P_NONE);
  }
  nodes->count = base1;
  next->count = base2;
  p_fputs("\n", vs);
}

extern "C" void rm_type_hier(type_hier* t) {
  if (t == nullptr || t->owner != 0) return;
  if (t->ref_count > 1) {
    t->ref_count--;
    return;
  }
  // This array only points at the nodes; their memory belongs to the pool and goes with rm_plmr
  // below.
  rm_parr(t->nodes);
  rm_symtab(t->symbols);
  rm_dstr(t->marks);
  rm_sdic(t->names);
  rm_sdic(t->lower_names);
  rm_istack(t->walk1);
  rm_istack(t->walk2);
  rm_plmr(t->pool);
  rm_iarr(t->work1);
  rm_iarr(t->work2);
  free_attr_table(t->attrs);
  p_free(t);
}
