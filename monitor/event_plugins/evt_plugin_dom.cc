/*
 * Wraps the XML document for the event actions: it loads the text, and walks an element's direct
 * children, matching their names without regard to case.
 */
#include "evt_plugin_dom.h"

bool evtPluginNameIs(const VqDomNode& node, const char* name) {
  if (node.null()) return false;
  VqbString own = node.getName();
  return VqbString::foldCompare(own.c_str(), name) == 0;
}

bool evtPluginLoad(VqDom& dom, const VqbString& xml, VqbString& error) {
  // The error stays untouched here, so a caller that wants a message for empty text must test for
  // it itself.
  if (xml.isEmpty()) return false;
  if (!dom.loadXML(xml.c_str(), xml.length())) {
    error = dom.getErrorMessage();
    return false;
  }
  return true;
}

void evtPluginReadPair(const VqDomNode& pair, VqbString& key, VqbString& value) {
  // Cleared first, so a pair without a key or value does not keep the caller's earlier text.
  key.setNull();
  value.setNull();
  for (VqDomNode c = pair.getFirstChild(); !c.null(); c = c.getNextSibling()) {
    if (evtPluginNameIs(c, "key"))
      key = c.getValue();
    else if (evtPluginNameIs(c, "value"))
      value = c.getValue();
  }
}

void evtPluginReadList(const VqDomNode& list, const char* item, const char* attribute,
                       std::vector<VqbString>& attributes, std::vector<VqbString>& texts) {
  for (VqDomNode c = list.getFirstChild(); !c.null(); c = c.getNextSibling()) {
    if (!evtPluginNameIs(c, item)) continue;
    VqbString a = c.getAttributeValue(attribute);
    // Both lists grow by one for each item, even without the attribute, so callers can pair them
    // by index.
    attributes.push_back(a.isNull() ? VqbString("") : a);
    texts.push_back(c.getValue());
  }
}
