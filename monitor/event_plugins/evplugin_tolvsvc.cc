/*
 * Calls a remote service once for each firing of an event. init reads the event data, opens one
 * client, sets its time-out, logs in and describes each input field; run then adds a row, fills it
 * and makes the call. The two meet in mappings_, where an entry's position is the client's field
 * number and its index is the event column found by init. run refuses to work until init has
 * reached its end and a run context is set.
 */
#include "evplugin_tolvsvc.h"

#include "evt_plugin_dom.h"
#include "evt_plugin_remote.h"

namespace {

const char* const kSource = "event_plugins/evplugin_tolvsvc";

}  // namespace

EvtPluginTolvSvc::~EvtPluginTolvSvc() { closeClient(); }

void EvtPluginTolvSvc::closeClient() {
  // Clearing the pointer afterwards lets init and the destructor both come here without ending a
  // client twice.
  if (client_ != nullptr) rta_terminate(client_);
  client_ = nullptr;
  mappings_.clear();
}

bool EvtPluginTolvSvc::init(DmonEventMonEngine* engine, DmonEventData* data, int, VqbString& eventCode,
                            VqbString& eventXml) {
  // A repeated init must start empty, since the mappings below are appended.
  closeClient();
  host_.setNull();
  service_.setNull();
  VqDom dom;
  VqDomNode root = openLoggedEventData(engine, dom, eventXml, "tolvsvc", 358, kSource,
                                       "Failed to find TolvSvc event data XML root");
  if (root.null()) return false;
  EvtPluginRemote remote;
  std::vector<VqbString> serviceFields, eventFields;
  for (VqDomNode c = root.getFirstChild(); !c.null(); c = c.getNextSibling()) {
    // A child that the remote settings take is not looked at again. Of several svcname elements
    // the last wins, while several fields lists add up.
    if (remote.read(c)) continue;
    if (evtPluginNameIs(c, "svcname"))
      service_ = c.getValue();
    else if (evtPluginNameIs(c, "fields"))
      evtPluginReadList(c, "fieldmap", "to_name", serviceFields, eventFields);
  }
  // evtPluginReadList appends to both lists for each item, so they are equally long. The index -1
  // means that no event column has been found yet.
  for (size_t i = 0; i < serviceFields.size(); i++) mappings_.push_back(Mapping{serviceFields[i], eventFields[i], -1});
  host_ = remote.host;
  if (!remote.namesServer()) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 357, kSource, __LINE__);
    return false;
  }
  if (service_.isEmpty()) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 358, kSource, __LINE__);
    return false;
  }
  // The client is told the number of fields when it is opened, so the mappings must be complete by
  // now. If a later step fails, client_ keeps the client until closeClient ends it.
  client_ = rta_initialize(remote.host.c_str(), remote.portNumber(), service_.c_str(), (int)mappings_.size());
  if (client_ == nullptr) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 29, kSource, __LINE__, "");
    return false;
  }
  int timeout = remote.timeoutSeconds();
  rta_set_timeout(client_, timeout);
  // Only the value -1 makes a time-out acceptable; a time-out of 0 or 5 does not.
  tolerant_ = timeout == -1;
  rta_client* client = client_;
  if (!remote.login(eventCode, kSource, lastError_,
                    [client](const char* user, const char* password) { return rta_set_credentials(client, user, password); }))
    return false;
  int count = data != nullptr ? data->getFieldCount() : 0;
  for (size_t m = 0; m < mappings_.size(); m++) {
    Mapping& map = mappings_[m];
    // The first column of that name wins, because the loop stops once index is set. Without event
    // data count is 0, so any mapping is refused with 361.
    for (int i = 0; i < count && map.index < 0; i++)
      if (data->getFieldName(i).equals(map.eventField, false)) map.index = i;
    if (map.index < 0) {
      lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 361, kSource, __LINE__, map.serviceField);
      return false;
    }
    int type = data->getFieldType(map.index);
    // Types outside 1 to 5 are described as 0: 7 becomes 0, 4 stays 4.
    if (type < 1 || type > 5) type = 0;
    if (rta_set_infield_info(client_, (int)m, map.serviceField.c_str(), type, data->getFieldLength(map.index)) != 0) {
      lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 29, kSource, __LINE__, "");
      return false;
    }
  }
  // Set last, so that run refuses an action whose init returned early.
  ready_ = true;
  return true;
}

bool EvtPluginTolvSvc::run(DmonEventData* data) {
  if (!ready_ || runContext_ == nullptr || engine_ == nullptr) return false;
  VqbString line;
  line.format("Launching TolvSvc %s on server %s", service_.c_str(), host_.c_str());
  engine_->logMessage(line);
  if (rta_add_row(client_) != 0) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 29, kSource, __LINE__, "");
    return false;
  }
  int count = !mappings_.empty() && data != nullptr ? data->getFieldCount() : 0;
  for (size_t m = 0; m < mappings_.size(); m++) {
    /* A firing row of another shape than init's cannot feed the field. */
    int index = mappings_[m].index;
    // The bound is tested before the value is read. With index 1 and a row of one field, 1 >= 1
    // refuses the row; a null row has count 0 and is refused the same way.
    if (index >= count || rta_set_data_value(client_, (int)m, data->getFieldValue(index).asString().c_str()) != 0) {
      lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 360, kSource, __LINE__);
      return false;
    }
  }
  if (rta_run(client_) == 0) return true;
  // Both start as null, so a part the client leaves unset becomes the empty text.
  const char* code = nullptr;
  const char* text = nullptr;
  rta_get_error(client_, &code, &text);
  VqbString codeText(code != nullptr ? code : ""), errorText(text != nullptr ? text : "");
  // A code of Timeout that comes with a text is still a failure, even for a tolerant action.
  if (tolerant_ && codeText == VqbString("Timeout") && errorText.isEmpty()) return true;
  lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 359, kSource, __LINE__, codeText, errorText);
  engine_->logMessage(lastError_);
  return false;
}

DmonEventPlugin* createEvtPluginTolvSvc() { return new EvtPluginTolvSvc(); }
