#include "evplugin_email.h"

#include "evt_plugin_dom.h"

namespace {

const char kSource[] = "event_plugins/evplugin_email";

}  // namespace

bool EvtPluginEmail::init(DmonEventMonEngine* engine, DmonEventData*, int, VqbString&, VqbString& eventXml) {
  engine_ = engine;
  macros_.setEngine(engine);
  ready_ = false;
  to_.setNull(), from_.setNull(), subject_.setNull(), message_.setNull();
  /* The configuration comes before the event data: without a mail command
  ** nothing of the data matters. */
  command_ = evtPluginConfigOption(VqbString("BASE/EMAILCMD"));
  if (command_.isEmpty()) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 363, kSource, __LINE__);
    return false;
  }
  tempDir_ = evtPluginConfigOption(VqbString("BASE/TEMP"));
  if (tempDir_.isEmpty()) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 364, kSource, __LINE__);
    return false;
  }
  VqDom dom;
  VqDomNode root = openEventData(engine, dom, eventXml, "email", 362, kSource);
  if (root.null()) {
    /* A document that loaded has a root of another name. */
    if (!dom.getRoot().null() && engine != nullptr)
      engine->logMessage(VqbString("Failed to find email event data's XML root"));
    return false;
  }
  for (VqDomNode c = root.getFirstChild(); !c.null(); c = c.getNextSibling()) {
    if (evtPluginNameIs(c, "to"))
      to_ = c.getValue();
    else if (evtPluginNameIs(c, "from"))
      from_ = c.getValue();
    else if (evtPluginNameIs(c, "subject"))
      subject_ = c.getValue();
    else if (evtPluginNameIs(c, "message"))
      message_ = c.getValue();
  }
  if (to_.isNull()) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 365, kSource, __LINE__);
    return false;
  }
  ready_ = true;
  return true;
}

VqbString EvtPluginEmail::expanded(const VqbString& text) const {
  VqbString out = text;
  if (!text.isNull()) macros_.expand(text, out);
  return out;
}

bool EvtPluginEmail::run(DmonEventData* data) {
  if (runContext_ == nullptr || engine_ == nullptr) return false;
  macros_.setEventData(data);
  VqbEmail mail;
  if (!mail.initialize(tempDir_, command_)) {
    lastError_ = mail.getErrorMessage();
    return false;
  }
  VqbString to = VqbEmail::headerText(expanded(to_));
  mail.setTo(to);
  VqbString line;
  engine_->logMessage(line.format("Send email to %s", to.c_str()));
  mail.setSubject(VqbEmail::headerText(expanded(subject_)));
  mail.setFrom(VqbEmail::headerText(expanded(from_)));
  mail.addMessage(expanded(message_));
  if (mail.sendMail()) return true;
  lastError_ = mail.getErrorMessage();
  return false;
}

DmonEventPlugin* createEvtPluginEmail() { return new EvtPluginEmail(); }
