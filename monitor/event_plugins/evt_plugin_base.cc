/*
 * Carries out the opening steps of an action's init: it loads the XML, checks the root's name and
 * returns a null node on refusal. The second method wraps the first and adds the message and log
 * line for empty text.
 */
#include "evt_plugin_base.h"

#include "evt_plugin_dom.h"

VqDomNode EvtPluginBase::openEventData(DmonEventMonEngine* engine, VqDom& dom, const VqbString& xml,
                                       const char* rootName, int message, const char* source,
                                       const char* rootLog) {
  // Cleared before anything can fail, so a refused second init does not leave the action ready
  // from the first.
  ready_ = false;
  engine_ = engine;
  if (!evtPluginLoad(dom, xml, lastError_)) return VqDomNode();
  VqDomNode root = dom.getRoot();
  if (evtPluginNameIs(root, rootName)) return root;
  lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, message, source, __LINE__);
  if (rootLog != nullptr && engine != nullptr) engine->logMessage(VqbString(rootLog));
  return VqDomNode();
}

VqDomNode EvtPluginBase::openLoggedEventData(DmonEventMonEngine* engine, VqDom& dom, const VqbString& xml,
                                             const char* rootName, int message, const char* source,
                                             const char* rootLog) {
  VqDomNode root = openEventData(engine, dom, xml, rootName, message, source, rootLog);
  // evtPluginLoad refuses empty text without setting an error, so the message is set here. A root
  // of another name has non-empty text and was logged already, so it is not logged twice.
  if (root.null() && xml.isEmpty()) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, message, source, __LINE__);
    if (engine != nullptr) engine->logMessage(VqbString(rootLog));
  }
  return root;
}
