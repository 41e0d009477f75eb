/* The reading of an event action's XML data that every built-in action
** shares: loading the text and matching element names without regard to
** case. Tested by evplugin_tolvconf_test.cc and evplugin_raiseevent_test.cc. */
#ifndef MONITOR_EVENT_PLUGINS_EVT_PLUGIN_DOM_H
#define MONITOR_EVENT_PLUGINS_EVT_PLUGIN_DOM_H

#include <vector>

#include "baseclass.h"
#include "domxml.h"

/* The component of the built-in actions' catalogue messages. */
#define EVT_PLUGIN_COMPONENT "Event Plugin"

/* Whether the element is named name, without regard to case. */
bool evtPluginNameIs(const VqDomNode& node, const char* name);

/* Loads the event data into dom. false for the empty text (error left as
** it was) and for text that is not well-formed XML (error becomes the
** document's message). */
bool evtPluginLoad(VqDom& dom, const VqbString& xml, VqbString& error);

/* Reads a "pair" element: the texts of its last "key" and last "value"
** children, each null when there is none. */
void evtPluginReadPair(const VqDomNode& pair, VqbString& key, VqbString& value);

/* Appends, for each child named item of list, its attribute (the empty
** text when it has none) and its text. */
void evtPluginReadList(const VqDomNode& list, const char* item, const char* attribute,
                       std::vector<VqbString>& attributes, std::vector<VqbString>& texts);

#endif /* MONITOR_EVENT_PLUGINS_EVT_PLUGIN_DOM_H */
