/*
** The one XML escaper of the tree. Every writer of XML text (the DOM's
** writer, the server's WSDL and HTML pages, the workflow's bean texts and
** job information, the sample builders) escapes through it, each with the
** rules its format needs: & and < always become &amp; and &lt;; the rules
** below add the other entities, character references of white space, and
** '?' for what XML cannot hold. A writer's rules are part of its format, so
** they are named where the format is (domxml.cc, bean_text.h, ...), and
** the escaper itself never changes what a rule set writes.
**
** Tested by xmlescape_test.cc.
*/
#ifndef PLATFORM_XMLESCAPE_H
#define PLATFORM_XMLESCAPE_H

#include <stddef.h>

#include <string>

/* What an escape writes beside &amp; and &lt;. */
enum : unsigned {
  VQB_XML_GT = 1u << 0,       /* > as &gt; */
  VQB_XML_QUOT = 1u << 1,     /* " as &quot; */
  VQB_XML_APOS = 1u << 2,     /* ' as &apos; */
  VQB_XML_SPACES = 1u << 3,   /* tab and LF as &#9; and &#10; (an attribute reader makes them blanks) */
  VQB_XML_CR = 1u << 4,       /* CR as &#13; (a reader makes it LF) */
  VQB_XML_CONTROLS = 1u << 5, /* a byte below 0x20 other than tab, LF and CR as '?' */
  VQB_XML_UTF8 = 1u << 6,     /* a byte at or above 0x80 that does not start a character XML
                                 can hold (vqbXmlCharLength 0) as '?' */
};

/* Appends the size bytes at data to out, escaped by rules (VQB_XML_*);
** bytes no rule names are copied as they are. May throw std::bad_alloc. */
void vqbXmlEscape(std::string& out, const char* data, size_t size, unsigned rules);
/* The same for a zero-terminated text; null appends nothing. */
void vqbXmlEscapeText(std::string& out, const char* text, unsigned rules);

/* Length of the UTF-8 character at s (n bytes left, n at least 1) when it
** is one that XML may hold, or 0 when the bytes there are not one: a byte
** below 0xC2 (ASCII, a continuation byte, an overlong lead), a bad,
** truncated or overlong sequence, a surrogate, a code point beyond
** U+10FFFF, U+FFFE or U+FFFF. */
size_t vqbXmlCharLength(const unsigned char* s, size_t n);

#endif /* PLATFORM_XMLESCAPE_H */
