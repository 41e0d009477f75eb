/*
** The escaping rules and the simple property of the bean texts.
*/
#include "bean_text.h"

void beanEscape(std::string& out, const char* text) {
  for (const char* p = text ? text : ""; *p; p++) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      default: out += *p;
    }
  }
}

void beanEscapeText(std::string& out, const char* text) {
  for (const char* p = text ? text : ""; *p; p++) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      default: out += *p;
    }
  }
}

void appendBeanProperty(std::string& out, const char* name, const char* value) {
  out += "<property name='";
  beanEscape(out, name);
  out += "' value='";
  beanEscape(out, value);
  out += "'/>";
}
