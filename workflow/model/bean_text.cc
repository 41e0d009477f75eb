/*
** The escaping rules and the simple property of the bean texts.
*/
#include "bean_text.h"

#include "xmlescape.h"

void beanEscape(std::string& out, const char* text) { vqbXmlEscapeText(out, text, VQB_XML_APOS); }

void beanEscapeText(std::string& out, const char* text) { vqbXmlEscapeText(out, text, 0); }

void appendBeanProperty(std::string& out, const char* name, const char* value) {
  out += "<property name='";
  beanEscape(out, name);
  out += "' value='";
  beanEscape(out, value);
  out += "'/>";
}
