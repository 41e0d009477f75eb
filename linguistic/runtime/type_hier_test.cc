// The named type tree and the node attribute table: the root after a reset,
// names and both indexes on attach, refused attaches, the duplicate check,
// subtree moves, child lookups, Latin-1 lower-casing, printing, and the
// attribute table's entries, nodes and clearing.
#include <gtest/gtest.h>

#include <string>

#include "runtime_fixture.h"
#include "type_hier.h"

namespace {

// Each test starts with a tree holding just the root, because init_type_hier alone creates no
// nodes. The tree is made after the runtime is set up and removed before it is torn down.
class TypeHier : public Runtime {
 protected:
  type_hier* t = nullptr;
  void SetUp() override {
    Runtime::SetUp();
    t = init_type_hier();
    reset_type_hier(t);
  }
  void TearDown() override {
    rm_type_hier(t);
    Runtime::TearDown();
  }
  th_node* at(uint32_t i) { return node_type_hier(t, i); }
  // print_type_hier writes to a stream, so the output takes a detour through a file and is read
  // back as one string.
  std::string printed() {
    vstream* vs = p_fopen("tree.txt", "w");
    print_type_hier(vs, t);
    p_fclose(vs);
    return file_text("tree.txt");
  }
};

TEST_F(TypeHier, ResetMakesTheRoot) {
  EXPECT_EQ(find_sdic("Top", t->names), 0u);
  EXPECT_EQ(find_sdic("top", t->lower_names), 0u);
  EXPECT_EQ(t->node_count, 1u);
  EXPECT_EQ(t->attached_count, 1u);
  EXPECT_EQ(at(0)->parent, P_NONE);
  attach_type_hier(t, 0, "noun", nullptr);
  reset_type_hier(t);
  EXPECT_EQ(t->node_count, 1u);
  // The node is gone with the pool, so a name left in the index would point at a number that no
  // longer exists.
  EXPECT_EQ(find_sdic("Top/noun", t->names), P_NONE);
}

TEST_F(TypeHier, AttachNamesAndIndexes) {
  EXPECT_EQ(attach_type_hier(t, 0, "noun", nullptr), 1u);
  th_node* n = at(1);
  EXPECT_STREQ(n->full->text, "Top/noun");
  EXPECT_STREQ(n->parent_full->text, "Top");
  EXPECT_STREQ(n->name->text, "noun");
  EXPECT_EQ(n->parent, 0u);
  EXPECT_EQ(find_sdic("Top/noun", t->names), 1u);
  EXPECT_EQ(find_sdic("top/noun", t->lower_names), 1u);
  EXPECT_EQ(attach_type_hier(t, 1, "Plural", nullptr), 2u);
  EXPECT_EQ(find_sdic("top/noun/plural", t->lower_names), 2u);
  EXPECT_EQ(child_id_type_hier(0, 0, t), 1u);
  EXPECT_EQ(child_id_type_hier(1, 0, t), 2u);
  // The root counts as attached, so two attaches give 3.
  EXPECT_EQ(t->attached_count, 3u);
}

TEST_F(TypeHier, MissingParentLinksNothing) {
  EXPECT_EQ(attach_type_hier(t, 7, "x", nullptr), P_NONE);
  EXPECT_EQ(at(0)->child_count, 0u);
  EXPECT_EQ(t->node_count, 2u);  // the new node stays, marked
  // A node made beforehand takes the same path as a new one: parent 100 is out of range with three
  // nodes in the tree, and nothing is linked.
  th_node* loose = add_node_type_hier(t);
  EXPECT_EQ(attach_type_hier(t, 100, "y", loose), P_NONE);
}

TEST_F(TypeHier, DuplicateCheck) {
  EXPECT_EQ(attach_type_hier(t, 0, "noun", nullptr), 1u);
  uint32_t before = t->attached_count;
  EXPECT_EQ(attach_type_hier(t, 0, "noun", nullptr), P_NONE);
  // The refused node was marked when it was created and unmarked on refusal, so the count rises
  // and falls back.
  EXPECT_EQ(t->attached_count, before);
  EXPECT_EQ((uint8_t)t->marks->text[2], 0);
  EXPECT_EQ(at(0)->child_count, 1u);
  t->dup_check = 0;
  // The refused attach used up number 2, so this node gets 3.
  EXPECT_EQ(attach_type_hier(t, 0, "noun", nullptr), 3u);
  EXPECT_EQ(at(0)->child_count, 2u);
  // Two children now share the full name, and the index answers with the later one.
  EXPECT_EQ(find_sdic("Top/noun", t->names), 3u);
}

TEST_F(TypeHier, MoveRenamesTheSubtree) {
  attach_type_hier(t, 0, "a", nullptr);  // 1
  attach_type_hier(t, 0, "b", nullptr);  // 2
  attach_type_hier(t, 1, "c", nullptr);  // 3
  attach_type_hier(t, 3, "d", nullptr);  // 4
  // Node 1 goes from the root to b and takes c and d along: "Top/a/c/d" has to become
  // "Top/b/a/c/d" two levels below the moved node.
  move_node_type_hier(t, 2, 0, 1);
  EXPECT_STREQ(at(4)->full->text, "Top/b/a/c/d");
  EXPECT_EQ(find_sdic("Top/b/a/c/d", t->names), 4u);
  EXPECT_EQ(find_sdic("top/b/a/c", t->lower_names), 3u);
  for (const char* gone : {"Top/a", "Top/a/c", "Top/a/c/d"}) EXPECT_EQ(find_sdic(gone, t->names), P_NONE) << gone;
  EXPECT_EQ(find_sdic("top/a/c/d", t->lower_names), P_NONE);
  EXPECT_EQ(at(0)->child_count, 1u);
  // Node 2 has moved up from slot 1 into the slot node 1 left.
  EXPECT_EQ(child_id_type_hier(0, 0, t), 2u);
  EXPECT_EQ(child_id_type_hier(2, 0, t), 1u);
  // Out of range or equal parents: nothing.
  move_node_type_hier(t, 2, 2, 1);
  move_node_type_hier(t, 9, 0, 1);
  move_node_type_hier(t, 0, 2, 9);
  EXPECT_EQ(child_id_type_hier(2, 0, t), 1u);
}

TEST_F(TypeHier, ChildLookupsBeyondTheArrays) {
  attach_type_hier(t, 0, "a", nullptr);
  // Slot 1 lies within the four slots a node starts with, but is still null; the next line goes
  // past the child array instead.
  EXPECT_EQ(child_id_type_hier(0, 1, t), P_NONE);
  EXPECT_EQ(child_id_type_hier(0, 100000, t), P_NONE);
  EXPECT_EQ(child_id_type_hier(100000, 0, t), P_NONE);
  // Number 50 fits the node array's first size of 100, but no such node was made.
  EXPECT_EQ(child_id_type_hier(50, 0, t), P_NONE);
}

TEST_F(TypeHier, LowerCasingIsLatin1) {
  dstr* d = init_dstr(20);
  // The input sits on the range edges: @ and [ enclose A to Z, and 0xBF and 0xE0 enclose 0xC0 to
  // 0xDF. Those four stay as they are, while 0xDF becomes 0xFF.
  lower_latin1(d, "AZaz@[\xc0\xdf\xe0\xbf");
  EXPECT_EQ(std::string(d->text, d->length), "azaz@[\xe0\xff\xe0\xbf");
  rm_dstr(d);
  // T is no hex digit, so it ends the escape before it. 0xC9 plus 0x20 gives the 0xE9 looked up
  // below.
  attach_type_hier(t, 0, "\xc9T\xc9", nullptr);
  EXPECT_EQ(find_sdic("top/\xe9t\xe9", t->lower_names), 1u);
}

TEST_F(TypeHier, PrintBracketsChildrenButNotTheRoot) {
  attach_type_hier(t, 0, "a", nullptr);  // 1
  attach_type_hier(t, 0, "b", nullptr);  // 2
  attach_type_hier(t, 1, "c", nullptr);  // 3
  attach_type_hier(t, 1, "d", nullptr);  // 4
  at(1)->type = 10;
  at(2)->type = 3;
  // Node 3 prints this text as its label once its type is 1; node 4 keeps type 0 and prints as
  // unknown.
  set_node_attr(t->attrs, 3, "STRING", "x");
  at(3)->type = 1;
  // Each node's own text ends in a newline, so the brackets and commas open the following line.
  // Node 2 has no comma before it because its parent is the root.
  EXPECT_EQ(printed(),
            "NODE 0 (NB_CHLD=2)<Unknown token type>:->1;->2;\n"
            "(NODE 1 (NB_CHLD=2)CAT:->3;->4;\n"
            ",NODE 3 (NB_CHLD=0)x:\n"
            ",NODE 4 (NB_CHLD=0)<Unknown token type>:\n"
            ")NODE 2 (NB_CHLD=0)STAR:\n"
            "\n");
}

TEST_F(TypeHier, AttributeTable) {
  attr_table* a = t->attrs;
  dstr* out = init_dstr(20);
  set_node_attr(a, 4, "min", "1");
  set_node_attr(a, 4, "min", "2");
  // Setting the same name on the same node replaces the value and adds no entry.
  EXPECT_EQ(a->entry_count, 1u);
  ASSERT_EQ(get_node_attr(out, 4, "min", a), 1u);
  EXPECT_STREQ(out->text, "2");
  set_node_attr(a, 5, "STRING", "ab");
  set_node_attr(a, 6, "STRING", "cd");
  EXPECT_EQ(a->entry_count, 3u);
  set_dstr(out, "kept");
  // A failed lookup returns 0 and must leave the output string as it was.
  EXPECT_EQ(get_node_attr(out, 7, "STRING", a), 0u);
  EXPECT_STREQ(out->text, "kept");
  EXPECT_EQ(get_node_attr(out, 6, "STRING", a), 1u);
  EXPECT_STREQ(out->text, "cd");
  // Names per node: the table puts new names in front.
  set_node_attr(a, 4, "max", "9");
  // The 2 stands for min and max on node 4, and it is read at index 0, not at the node's number.
  EXPECT_EQ(a->lists->counts->data[0], 2u);
  clear_attr_table(a);
  EXPECT_EQ(get_node_attr(out, 4, "min", a), 0u);
  EXPECT_EQ(get_node_attr(out, 6, "STRING", a), 0u);
  set_node_attr(a, 9, "TYPE", "text");
  EXPECT_EQ(a->entry_count, 1u);
  // Entry numbers start again at 0 after a clear.
  EXPECT_EQ(find_sdic_key(9, "TYPE", a->entries), 0u);
  // The tree's reset clears its table.
  reset_type_hier(t);
  EXPECT_EQ(get_node_attr(out, 9, "TYPE", a), 0u);
  EXPECT_EQ(a->entry_count, 0u);
  rm_dstr(out);
}

// A table of many more entries than its first buckets (an expression tree
// of a long pattern) finds every one, replaces in place, and clears.
TEST_F(TypeHier, AttributeTableOfManyNodes) {
  attr_table* a = t->attrs;
  dstr* out = init_dstr(20);
  const uint32_t kNodes = 20000;
  for (uint32_t n = 0; n < kNodes; n++) {
    set_node_attr(a, n, "STRING", std::to_string(n).c_str());
    if (n % 3 == 0) set_node_attr(a, n, "TYPE", "text");
  }
  set_node_attr(a, 77, "STRING", "again");
  // Every third node has a second entry: (20000 + 2) / 3 is 6667, so 26667 in all. The repeated
  // set for node 77 adds none.
  EXPECT_EQ(a->entry_count, kNodes + (kNodes + 2) / 3);
  EXPECT_GT(a->entries->bucket_count, 2777u);
  for (uint32_t n = 0; n < kNodes; n++) {
    ASSERT_EQ(get_node_attr(out, n, "STRING", a), 1u) << n;
    EXPECT_EQ(std::string(out->text), n == 77 ? "again" : std::to_string(n));
    // Checks misses as well as hits, since two of three nodes have no TYPE.
    EXPECT_EQ(get_node_attr(out, n, "TYPE", a), n % 3 == 0 ? 1u : 0u) << n;
  }
  EXPECT_EQ(a->lists->counts->data[3], 2u);  // node 3's names
  clear_attr_table(a);
  EXPECT_EQ(get_node_attr(out, 5, "STRING", a), 0u);
  rm_dstr(out);
}

TEST_F(TypeHier, NameListsInAppendMode) {
  name_lists* l = init_name_lists();
  l->append_mode = 1;
  clear_name_lists(l);
  append_name_list(l, 2, 2, "a");
  append_name_list(l, 2, 2, "b");
  EXPECT_EQ(l->counts->data[2], 2u);
  uint32_t head = l->heads->data[2];
  uint32_t next;
  // An entry begins with the 4-byte offset of the next one, and its text starts 8 bytes in. memcpy
  // reads the offset without relying on alignment.
  memcpy(&next, l->pool->text + head, 4);
  // Append mode keeps the order of the calls, so a is at the head and b follows.
  EXPECT_STREQ(l->pool->text + head + 8, "a");
  EXPECT_STREQ(l->pool->text + next + 8, "b");
  rm_name_lists(l);
}

TEST_F(TypeHier, SymbolTableIsSharedAndCounted) {
  EXPECT_EQ(t->symbols->ref_count, 1u);
  th_node* n = add_node_type_hier(t);
  EXPECT_EQ(n->symbols, t->symbols);
  symtab* s = init_symtab();
  EXPECT_EQ(s->ref_count, 0u);
  s->ref_count = 2;
  rm_symtab(s);
  // With two holders the call only lowers the count. The table is still usable, and the last
  // rm_symtab frees it.
  EXPECT_EQ(s->ref_count, 1u);
  reset_symtab(s);
  rm_symtab(s);
}

}  // namespace
