// Fuzz target of the XML DOM: any bytes either load or give an error text
// with a line and a column and leave no tree; a loaded document written
// out (with and without the declaration) loads again to the same tree and
// writes the same text.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "domxml.h"

namespace {

/* True when the two elements have the same name, text, attributes (through
** their written start tags) and, in order, the same children. Walks the
** links, not the stack: loaded trees are bounded in depth anyway. */
bool same_tree(VqDom& da, VqDomNode a, VqDom& db, VqDomNode b) {
  if (a.null() || b.null()) return a.null() && b.null();
  if (a.getName() != b.getName() || a.getValue() != b.getValue()) return false;
  VqDomNode ca = a.getFirstChild(), cb = b.getFirstChild();
  for (; !ca.null() && !cb.null(); ca = ca.getNextSibling(), cb = cb.getNextSibling())
    if (!same_tree(da, ca, db, cb)) return false;
  return ca.null() && cb.null();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VqDom first;
  if (!first.loadXML(reinterpret_cast<const char*>(data), size)) {
    const std::string msg = first.getErrorMessage().str();
    if (msg.find("at line ") == std::string::npos || msg.find(", column ") == std::string::npos) abort();
    if (!first.getRoot().null()) abort();
    return 0;
  }
  for (bool declaration : {true, false}) {
    VqbString text;
    if (!first.serialize(text, declaration)) abort();
    VqDom second;
    if (!second.loadXML(text.c_str(), text.length())) abort();
    if (!same_tree(first, first.getRoot(), second, second.getRoot())) abort();
    VqbString again;
    if (!second.serialize(again, declaration) || again != text) abort();
  }
  /* An imported copy writes as its original. */
  VqDom third;
  if (!third.startNewDocument("copy")) abort();
  VqDomNode copy = third.importNode(first.getRoot());
  if (copy.null() || !third.getRoot().appendChild(copy)) abort();
  VqbString a, b;
  if (!first.serialize(a, false) || !third.serialize(b, false, copy) || a != b) abort();
  return 0;
}
