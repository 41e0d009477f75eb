/*
** Stand-in for the outside XML DOM library (domxml): documents of elements
** with ordered attributes and text, read over expat and written back, for
** job documents, node XML, snapshots and the plug-in cache.
**
** The parsing is expat's, a maintained XML library; only the small tree
** the callers walk and its writer are made here. It stays on expat rather
** than libxml2 because it measures as fast or faster (bench_domxml, job
** documents, ours / libxml2 with network off, in the same run): reading
** and walking the tree 1.0x to 1.2x at 300 KB and 1.2x to 1.5x at 3 MB,
** writing it 3.3x to 3.5x and 1.6x against xmlDocDumpMemory. expat is also
** already linked, reads with DTDs and external entities refused by
** handlers set on each parser, and has no network.
**
** Model. A document owns its elements. An element has a name, attributes
** in the order they were set or read, a text (the concatenation of its
** text and CDATA content) and element children; comments, processing
** instructions and the declaration are dropped on reading. Children are
** visited through getFirstChild and getNextSibling and are elements only.
**
** Handles. A VqDomNode is a handle on an element of one document; the
** null handle stands for no element. Handles stay valid while their
** document lives and is not loaded or started again; a removed element
** keeps its handle (detached) until then.
**
** Safety. Reading refuses a document type declaration ("DTDs are not
** accepted"), elements nested deeper than VQDOM_MAX_DEPTH and attribute
** values longer than VQDOM_MAX_ATTRIBUTE bytes. Writing escapes every text
** and attribute value, writes characters that XML cannot hold (control
** characters, bytes that are not UTF-8) as '?' (createFile refuses them
** instead), and refuses names that are
** not XML names, so that what it writes is always well-formed and reads
** back to the same tree. Tested by domxml_test.cc and fuzz/fuzz_domxml.cc.
*/
#ifndef PLATFORM_DOMXML_H
#define PLATFORM_DOMXML_H

#include <stddef.h>

#include <memory>

#include "baseclass.h"

#define VQDOM_MAX_DEPTH     1000     /* element nesting accepted by loadXML */
#define VQDOM_MAX_ATTRIBUTE 1048576  /* bytes of one attribute value accepted by loadXML */

struct VqDomElement;
class VqDom;

/* A handle on an element of a document, or the null handle. */
class VqDomNode {
 public:
  VqDomNode() : e_(nullptr) {}

  /* True for the null handle. */
  bool null() const { return e_ == nullptr; }
  bool operator==(const VqDomNode& other) const { return e_ == other.e_; }
  bool operator!=(const VqDomNode& other) const { return e_ != other.e_; }

  /* The element's name (null text for the null handle). */
  VqbString getName() const;
  /* The first element child, or the null handle. */
  VqDomNode getFirstChild() const;
  /* The next element of the same parent, or the null handle. */
  VqDomNode getNextSibling() const;
  /* The parent element, or the null handle for a root or a detached one. */
  VqDomNode getParent() const;

  /* The value of an attribute; the null text when it is not set. */
  VqbString getAttributeValue(const char* name) const;
  /* Sets an attribute, replacing its value in place when it is set already
  ** and appending it otherwise. false for the null handle or a name that
  ** is not an XML name (the document's error message says which). A null
  ** value is written as the empty text. */
  bool setAttributeValue(const char* name, const char* value);
  /* Removes an attribute; false when it was not set. */
  bool removeAttribute(const char* name);

  /* The element's text (empty when it has none). */
  VqbString getValue() const;
  /* Replaces the element's text (null: no text). false for the null handle. */
  bool setValue(const char* text);

  /* Adds a new element of that name as the last child; the null handle for
  ** the null handle or a name that is not an XML name. */
  VqDomNode addChild(const char* name);
  /* Makes child, an element of the same document, the last child of this
  ** one, taking it from where it was. false for another document's
  ** element, for this element or one of its ancestors. */
  bool appendChild(VqDomNode child);
  /* Takes the element out of its parent (a detached element stays in its
  ** document until the document is loaded, started or destroyed). false
  ** for the null handle and for the root. */
  bool remove();

 private:
  friend class VqDom;
  explicit VqDomNode(VqDomElement* e) : e_(e) {}
  VqDomElement* e_;
};

/* A document. Not for use by two threads at once. */
class VqDom {
 public:
  VqDom();
  ~VqDom();
  VqDom(const VqDom&) = delete;
  VqDom& operator=(const VqDom&) = delete;

  /* Reads an XML text (null is the empty text) into the document, in place
  ** of what it held. false on any fault, the document then empty and the
  ** error message giving the line, the column and the reason. */
  bool loadXML(const char* text);
  bool loadXML(const char* text, size_t length);
  /* Starts an empty document whose root element has that name. false for a
  ** name that is not an XML name. */
  bool startNewDocument(const char* rootName);
  /* The root element, or the null handle. */
  VqDomNode getRoot() const;

  /* A copy of an element of another document (or of this one) with all it
  ** holds, made in this document and not yet attached: append it with
  ** appendChild. The null handle for the null handle. */
  VqDomNode importNode(VqDomNode node);

  /* The document (node null) or one element as XML text into out: with
  ** declaration the text begins with <?xml version="1.0" encoding="UTF-8"?>.
  ** No indentation and no line breaks are added. false, with the null text,
  ** when there is nothing to write. */
  bool serialize(VqbString& out, bool declaration, VqDomNode node = VqDomNode()) const;
  /* Writes what serialize writes into the file at path, replacing it whole
  ** (a new file beside it, then renamed over it). false with the error
  ** message when it cannot be written, and when a text or attribute value
  ** holds a control character other than tab, LF and CR or bytes that are
  ** not UTF-8 (the message names the element): a file holds exactly the
  ** texts it was given or is not written, and an older file stays as it was. */
  bool createFile(const char* path, bool declaration, VqDomNode node = VqDomNode());

  /* The text of the last failure of the document or of one of its
  ** elements' operations (the null text before any). */
  const VqbString& getErrorMessage() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

#endif /* PLATFORM_DOMXML_H */
