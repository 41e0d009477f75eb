/*
** XML DOM (domxml) over expat. Documents come in as outside input (job
** documents, node XML, designer documents, snapshots, the plug-in cache),
** so the reader takes only what those need: no document type declaration
** (and so no entity of its own, and nothing fetched), a bounded nesting
** depth and bounded attribute values. A load either builds the whole tree
** or leaves the document empty.
**
** Storage. A document keeps its elements in one deque, so that handles are
** plain pointers that stay valid until the document is loaded, started or
** destroyed; removing an element only unlinks it. Walks over a tree
** (writing, importing) are loops over the sibling and parent links, never
** recursion, so that a tree built through the calls may be as deep as its
** caller likes.
**
** Names. Names read by expat are XML names. Names given to addChild,
** setAttributeValue and startNewDocument are checked: ASCII names by the
** XML name rules, names with other characters by letting expat read a
** one-element document of that name (once per name and document), so that
** the writer never writes a name its own reader refuses.
**
** Tested by domxml_test.cc and fuzz/fuzz_domxml.cc.
*/
#include "domxml.h"

#include <expat.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <deque>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sysfileio.h"
#include "xmlescape.h"

struct VqDomElement {
  VqDom::Impl* doc;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs; /* in their order */
  std::string text;
  VqDomElement* parent = nullptr;
  VqDomElement* first = nullptr; /* first child */
  VqDomElement* last = nullptr;  /* last child */
  VqDomElement* next = nullptr;  /* next sibling */
  VqDomElement* prev = nullptr;  /* previous sibling */
};

struct VqDom::Impl {
  std::deque<VqDomElement> elements; /* every element made, attached or not */
  VqDomElement* root = nullptr;
  VqbString error;
  std::unordered_set<std::string> checked_names; /* non-ASCII names expat accepted */

  VqDomElement* make(std::string name) {
    elements.emplace_back();
    VqDomElement* e = &elements.back();
    e->doc = this;
    e->name = std::move(name);
    return e;
  }
  void clear() {
    root = nullptr;
    elements.clear();
    checked_names.clear();
  }
};

namespace {

/* ======================================================================
** Tree links
*/

void unlink(VqDomElement* e) {
  VqDomElement* p = e->parent;
  if (p == nullptr) return;
  if (e->prev) e->prev->next = e->next; else p->first = e->next;
  if (e->next) e->next->prev = e->prev; else p->last = e->prev;
  e->parent = e->prev = e->next = nullptr;
}

void link_last(VqDomElement* parent, VqDomElement* child) {
  child->parent = parent;
  child->prev = parent->last;
  child->next = nullptr;
  if (parent->last) parent->last->next = child; else parent->first = child;
  parent->last = child;
}

/* ======================================================================
** Names
*/

bool ascii_name_start(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}
bool ascii_name_char(unsigned char c) {
  return ascii_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

/* True when expat reads "<name/>" as a document. */
bool expat_accepts_name(const std::string& name) {
  XML_Parser p = XML_ParserCreate("UTF-8");
  if (p == nullptr) return false;
  std::string doc = "<" + name + "/>";
  bool ok = XML_Parse(p, doc.data(), (int)doc.size(), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(p);
  return ok;
}

/* True when name is an XML name as the reader takes it in UTF-8. */
bool valid_name(VqDom::Impl* doc, const char* name) {
  bool ok = name != nullptr && name[0] != '\0';
  bool ascii = true;
  if (ok) {
    for (size_t i = 0; name[i] && ok; i++) {
      unsigned char c = (unsigned char)name[i];
      if (c >= 0x80) ascii = false;
      else if (i == 0 ? !ascii_name_start(c) : !ascii_name_char(c)) ok = false;
    }
  }
  if (ok && !ascii && doc->checked_names.count(name) == 0) {
    /* The ASCII part holds only name characters, so the text below is one
    ** start tag whatever the other characters are. */
    ok = expat_accepts_name(name);
    if (ok) doc->checked_names.insert(name);
  }
  return ok;
}

/* valid_name, setting the document's error when the name is not one. */
bool check_name(VqDom::Impl* doc, const char* name) {
  if (valid_name(doc, name)) return true;
  doc->error.format("\"%s\" is not a valid XML name", name ? name : "");
  return false;
}

/* True when name holds a byte beyond ASCII. */
bool has_non_ascii(const char* name) {
  for (; *name; name++)
    if ((unsigned char)*name >= 0x80) return true;
  return false;
}

/* ======================================================================
** Reading
*/

struct LoadState {
  VqDom::Impl* doc;
  XML_Parser parser;
  VqDomElement* current = nullptr; /* element being read */
  int depth = 0;
  std::string refusal;             /* our own reason for stopping, or empty */
};

void refuse(LoadState* st, const std::string& reason) {
  if (st->refusal.empty()) st->refusal = reason;
  XML_StopParser(st->parser, XML_FALSE);
}

/* A document in another encoding may bring names (in Latin-1, say) that
** the reader does not take in UTF-8, the form they are written in: such a
** name is refused, so that every document loaded writes back readably.
** True when the name may stay. */
bool accept_read_name(LoadState* st, const char* name) {
  if (!has_non_ascii(name) || valid_name(st->doc, name)) return true;
  refuse(st, std::string("the name \"") + name + "\" is not a valid XML name in UTF-8");
  return false;
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** atts) {
  LoadState* st = static_cast<LoadState*>(data);
  if (++st->depth > VQDOM_MAX_DEPTH) {
    refuse(st, "elements nest deeper than 1000 levels");
    return;
  }
  if (!accept_read_name(st, name)) return;
  VqDomElement* e = st->doc->make(name);
  for (size_t i = 0; atts[i] != nullptr; i += 2) {
    if (!accept_read_name(st, atts[i])) return;
    size_t len = strlen(atts[i + 1]);
    if (len > VQDOM_MAX_ATTRIBUTE) {
      refuse(st, "an attribute value is longer than 1048576 bytes");
      return;
    }
    e->attrs.emplace_back(atts[i], std::string(atts[i + 1], len));
  }
  if (st->current != nullptr) link_last(st->current, e);
  else st->doc->root = e;
  st->current = e;
}

void XMLCALL on_end(void* data, const XML_Char* name) {
  (void)name;
  LoadState* st = static_cast<LoadState*>(data);
  st->depth--;
  if (st->current != nullptr) st->current = st->current->parent;
}

void XMLCALL on_text(void* data, const XML_Char* text, int len) {
  LoadState* st = static_cast<LoadState*>(data);
  if (st->current != nullptr) st->current->text.append(text, (size_t)len);
}

void XMLCALL on_doctype(void* data, const XML_Char* name, const XML_Char* sysid,
                        const XML_Char* pubid, int has_internal_subset) {
  (void)name, (void)sysid, (void)pubid, (void)has_internal_subset;
  refuse(static_cast<LoadState*>(data), "DTDs are not accepted");
}

void XMLCALL on_entity_decl(void* data, const XML_Char* name, int is_parameter,
                            const XML_Char* value, int length, const XML_Char* base,
                            const XML_Char* sysid, const XML_Char* pubid, const XML_Char* notation) {
  (void)name, (void)is_parameter, (void)value, (void)length, (void)base, (void)sysid,
      (void)pubid, (void)notation;
  refuse(static_cast<LoadState*>(data), "DTDs are not accepted");
}

/* ======================================================================
** Writing
*/

/* The escapes of the writer: element text keeps quotes and white space
** but CR, which a reader would make LF; an attribute value (in double
** quotes) escapes both quotes and its white space, which a reader would
** make blanks. A control character or bytes that are not a character XML
** holds become '?' in both. */
constexpr unsigned k_text_escapes = VQB_XML_GT | VQB_XML_CR | VQB_XML_CONTROLS | VQB_XML_UTF8;
constexpr unsigned k_attr_escapes = k_text_escapes | VQB_XML_QUOT | VQB_XML_APOS | VQB_XML_SPACES;

/* Appends text escaped for element content (attr false) or for a double-
** quoted attribute value (attr true). */
void append_escaped(std::string& out, const std::string& text, bool attr) {
  vqbXmlEscape(out, text.data(), text.size(), attr ? k_attr_escapes : k_text_escapes);
}

void append_start_tag(std::string& out, const VqDomElement* e) {
  out.push_back('<');
  out += e->name;
  for (const auto& a : e->attrs) {
    out.push_back(' ');
    out += a.first;
    out += "=\"";
    append_escaped(out, a.second, true);
    out.push_back('"');
  }
}

/* True when text holds a character that XML 1.0 cannot carry at all, not
** even as a character reference: a control character other than tab, LF
** and CR, or bytes that are not UTF-8. */
bool holds_unwritable(const std::string& text) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = s[i];
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
      i++;
      continue;
    }
    size_t len = vqbXmlCharLength(s + i, n - i);
    if (len == 0) return true;
    i += len;
  }
  return false;
}

/* The first element of the tree under start (in document order) whose text
** or an attribute value cannot be written as it is, or none. */
const VqDomElement* find_unwritable(const VqDomElement* start) {
  const VqDomElement* e = start;
  for (;;) {
    if (holds_unwritable(e->text)) return e;
    for (const auto& a : e->attrs)
      if (holds_unwritable(a.second)) return e;
    if (e->first != nullptr) {
      e = e->first;
      continue;
    }
    while (e != start && e->next == nullptr) e = e->parent;
    if (e == start) return nullptr;
    e = e->next;
  }
}

/* Writes the element start with all it holds, walking the links. */
void write_tree(std::string& out, const VqDomElement* start) {
  const VqDomElement* e = start;
  bool down = true; /* e is to be opened (true) or closed (false) */
  for (;;) {
    if (down) {
      append_start_tag(out, e);
      if (e->text.empty() && e->first == nullptr) {
        out += "/>";
      } else {
        out.push_back('>');
        append_escaped(out, e->text, false);
        if (e->first != nullptr) {
          e = e->first;
          continue;
        }
        out += "</" + e->name + ">";
      }
    } else {
      out += "</" + e->name + ">";
    }
    if (e == start) break;
    if (e->next != nullptr) {
      e = e->next;
      down = true;
    } else {
      e = e->parent;
      down = false;
    }
  }
}

}  // namespace

/* ======================================================================
** VqDomNode
*/

VqbString VqDomNode::getName() const { return e_ ? VqbString(e_->name) : VqbString(); }
VqDomNode VqDomNode::getFirstChild() const { return VqDomNode(e_ ? e_->first : nullptr); }
VqDomNode VqDomNode::getNextSibling() const { return VqDomNode(e_ ? e_->next : nullptr); }
VqDomNode VqDomNode::getParent() const { return VqDomNode(e_ ? e_->parent : nullptr); }

VqbString VqDomNode::getAttributeValue(const char* name) const {
  if (e_ == nullptr || name == nullptr) return VqbString();
  for (const auto& a : e_->attrs)
    if (a.first == name) return VqbString(a.second);
  return VqbString();
}

bool VqDomNode::setAttributeValue(const char* name, const char* value) {
  if (e_ == nullptr) return false;
  const char* v = value ? value : "";
  for (auto& a : e_->attrs)
    if (name != nullptr && a.first == name) {
      a.second = v;
      return true;
    }
  if (!check_name(e_->doc, name)) return false;
  e_->attrs.emplace_back(name, v);
  return true;
}

bool VqDomNode::removeAttribute(const char* name) {
  if (e_ == nullptr || name == nullptr) return false;
  for (size_t i = 0; i < e_->attrs.size(); i++)
    if (e_->attrs[i].first == name) {
      e_->attrs.erase(e_->attrs.begin() + (long)i);
      return true;
    }
  return false;
}

VqbString VqDomNode::getValue() const { return e_ ? VqbString(e_->text) : VqbString(); }

bool VqDomNode::setValue(const char* text) {
  if (e_ == nullptr) return false;
  e_->text = text ? text : "";
  return true;
}

VqDomNode VqDomNode::addChild(const char* name) {
  if (e_ == nullptr || !check_name(e_->doc, name)) return VqDomNode();
  VqDomElement* child = e_->doc->make(name);
  link_last(e_, child);
  return VqDomNode(child);
}

bool VqDomNode::appendChild(VqDomNode child) {
  if (e_ == nullptr || child.e_ == nullptr) return false;
  VqDom::Impl* doc = e_->doc;
  if (child.e_->doc != doc) {
    doc->error = "the element belongs to another document: import it first";
    return false;
  }
  if (child.e_ == doc->root) {
    doc->error = "the root element cannot become a child";
    return false;
  }
  for (VqDomElement* up = e_; up != nullptr; up = up->parent)
    if (up == child.e_) {
      doc->error = "an element cannot become a child of itself or of what it holds";
      return false;
    }
  unlink(child.e_);
  link_last(e_, child.e_);
  return true;
}

bool VqDomNode::remove() {
  if (e_ == nullptr) return false;
  if (e_ == e_->doc->root) {
    e_->doc->error = "the root element cannot be removed";
    return false;
  }
  unlink(e_);
  return true;
}

/* ======================================================================
** VqDom
*/

VqDom::VqDom() : impl_(new Impl) {}
VqDom::~VqDom() = default;

const VqbString& VqDom::getErrorMessage() const { return impl_->error; }

bool VqDom::loadXML(const char* text) { return loadXML(text, text ? strlen(text) : 0); }

bool VqDom::loadXML(const char* text, size_t length) {
  impl_->clear();
  if (text == nullptr) length = 0;
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) {
    impl_->error = "the XML parser cannot be created";
    return false;
  }
  LoadState st;
  st.doc = impl_.get();
  st.parser = parser;
  XML_SetUserData(parser, &st);
  XML_SetElementHandler(parser, on_start, on_end);
  XML_SetCharacterDataHandler(parser, on_text);
  XML_SetStartDoctypeDeclHandler(parser, on_doctype);
  XML_SetEntityDeclHandler(parser, on_entity_decl);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

  bool ok = true;
  size_t done = 0;
  do {
    size_t chunk = length - done > (size_t)(INT_MAX / 2) ? (size_t)(INT_MAX / 2) : length - done;
    bool final = done + chunk == length;
    if (XML_Parse(parser, text ? text + done : "", (int)chunk, final) != XML_STATUS_OK) {
      ok = false;
      break;
    }
    done += chunk;
  } while (done < length);

  if (!ok) {
    const char* reason =
        !st.refusal.empty() ? st.refusal.c_str() : XML_ErrorString(XML_GetErrorCode(parser));
    impl_->error.format("XML error at line %lu, column %lu: %s",
                        (unsigned long)XML_GetCurrentLineNumber(parser),
                        (unsigned long)XML_GetCurrentColumnNumber(parser) + 1, reason);
    impl_->clear();
  }
  XML_ParserFree(parser);
  return ok;
}

bool VqDom::startNewDocument(const char* rootName) {
  impl_->clear();
  if (!check_name(impl_.get(), rootName)) return false;
  impl_->root = impl_->make(rootName);
  return true;
}

VqDomNode VqDom::getRoot() const { return VqDomNode(impl_->root); }

VqDomNode VqDom::importNode(VqDomNode node) {
  const VqDomElement* from = node.e_;
  if (from == nullptr) return VqDomNode();
  /* Walk the source tree, making each copy under the copy of its parent. */
  VqDomElement* top = nullptr;
  VqDomElement* copy_parent = nullptr; /* copy of the parent of `from` */
  const VqDomElement* e = from;
  for (;;) {
    VqDomElement* c = impl_->make(e->name);
    c->attrs = e->attrs;
    c->text = e->text;
    if (copy_parent != nullptr) link_last(copy_parent, c);
    else top = c;
    if (e->first != nullptr) {
      copy_parent = c;
      e = e->first;
      continue;
    }
    /* Go on with the next sibling, climbing while there is none. */
    while (e != from && e->next == nullptr) {
      e = e->parent;
      copy_parent = copy_parent->parent;
    }
    if (e == from) break;
    e = e->next;
  }
  return VqDomNode(top);
}

bool VqDom::serialize(VqbString& out, bool declaration, VqDomNode node) const {
  const VqDomElement* start = node.null() ? impl_->root : node.e_;
  if (start == nullptr) {
    impl_->error = "the document has no root element";
    out.setNull();
    return false;
  }
  std::string text;
  if (declaration) text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  write_tree(text, start);
  out = text;
  return true;
}

bool VqDom::createFile(const char* path, bool declaration, VqDomNode node) {
  VqbString text;
  if (path == nullptr || path[0] == '\0') {
    impl_->error = "no file name was given for the XML document";
    return false;
  }
  const VqDomElement* start = node.null() ? impl_->root : node.e_;
  const VqDomElement* bad = start == nullptr ? nullptr : find_unwritable(start);
  if (bad != nullptr) {
    impl_->error.format("The element %s holds a control character or bytes that are not UTF-8, "
                        "which an XML file cannot hold; %s was not written",
                        bad->name.c_str(), path);
    return false;
  }
  if (!serialize(text, declaration, node)) return false;
  char temp[4096];
  np_fio_file* f = nullptr;
  int rc = np_fio_open_replacement(path, &f, temp, sizeof temp);
  if (rc == 0) {
    size_t count = 0;
    rc = np_fio_write(f, text.c_str(), text.length(), &count);
    if (rc == 0 && count != text.length()) rc = NP_FIO_WRITE;
    if (rc == 0) rc = np_fio_flush(f);
    int rc_close = np_fio_close(f);
    if (rc == 0) rc = rc_close;
    if (rc == 0) rc = np_fio_replace(temp, path);
    if (rc != 0) np_fio_delete(temp);
  }
  if (rc != 0) {
    impl_->error.format("The XML document could not be written to %s (file library code %d)", path,
                        rc);
    return false;
  }
  return true;
}
