#include "evplugin_tolvjob.h"

#include <new>

#include "evt_plugin_dom.h"
#include "evt_plugin_remote.h"

namespace {

const char* const kSource = "event_plugins/evplugin_tolvjob";

const EvtPluginAcjCalls kRealCalls = {acj_initialize,   acj_set_timeout, acj_set_credentials,
                                      acj_run_tolv_job, acj_get_error,   acj_terminate};

}  // namespace

const EvtPluginAcjCalls* EvtPluginTolvJob::calls = &kRealCalls;

EvtPluginTolvJob::~EvtPluginTolvJob() { closeClient(); }

void EvtPluginTolvJob::closeClient() {
  if (client_ != nullptr) clientCalls_->terminate(client_);
  client_ = nullptr;
  names_.clear();
  values_.clear();
  expanded_.clear();
  records_.clear();
}

bool EvtPluginTolvJob::init(DmonEventMonEngine* engine, DmonEventData*, int, VqbString& eventCode,
                            VqbString& eventXml) {
  closeClient();
  macros_.setEngine(engine);
  host_.setNull();
  job_.setNull();
  VqDom dom;
  VqDomNode root = openLoggedEventData(engine, dom, eventXml, "tolvjob", 354, kSource,
                                       "Failed to find TolvJob event data XML root");
  if (root.null()) return false;
  EvtPluginRemote remote;
  for (VqDomNode c = root.getFirstChild(); !c.null(); c = c.getNextSibling()) {
    if (remote.read(c)) continue;
    if (evtPluginNameIs(c, "jobname"))
      job_ = c.getValue();
    else if (evtPluginNameIs(c, "macros"))
      evtPluginReadList(c, "macro", "key", names_, values_);
  }
  host_ = remote.host;
  if (!remote.namesServer()) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 357, kSource, __LINE__);
    return false;
  }
  if (job_.isEmpty()) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 355, kSource, __LINE__);
    return false;
  }
  try {
    expanded_.assign(values_.size(), VqbString());
    records_.assign(values_.size(), acj_record{nullptr, nullptr});
  } catch (const std::bad_alloc&) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 29, kSource, __LINE__, "");
    return false;
  }
  clientCalls_ = calls;
  client_ = clientCalls_->initialize(remote.host.c_str(), remote.portNumber());
  if (client_ == nullptr) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 29, kSource, __LINE__, "");
    return false;
  }
  int timeout = remote.timeoutSeconds();
  clientCalls_->setTimeout(client_, timeout);
  tolerant_ = timeout == -1;
  acj_client* client = client_;
  const EvtPluginAcjCalls* use = clientCalls_;
  if (!remote.login(eventCode, kSource, lastError_, [client, use](const char* user, const char* password) {
        return use->setCredentials(client, user, password);
      }))
    return false;
  ready_ = true;
  return true;
}

bool EvtPluginTolvJob::run(DmonEventData* data) {
  if (!ready_ || runContext_ == nullptr || engine_ == nullptr || data == nullptr) return false;
  macros_.setEventData(data);
  VqbString line;
  line.format("Launching TolvJob %s on server %s", job_.c_str(), host_.c_str());
  engine_->logMessage(line);
  for (size_t i = 0; i < values_.size(); i++) {
    expanded_[i] = values_[i];
    macros_.expand(values_[i], expanded_[i]);
    records_[i].name = names_[i].c_str();
    records_[i].value = expanded_[i].c_str();
  }
  const char* jobId = nullptr;
  if (clientCalls_->runTolvJob(client_, job_.c_str(), records_.empty() ? nullptr : records_.data(),
                               (int)records_.size(), &jobId) == 0)
    return true;
  const char* code = nullptr;
  const char* text = nullptr;
  clientCalls_->getError(client_, &code, &text);
  VqbString codeText(code != nullptr ? code : ""), errorText(text != nullptr ? text : "");
  if (tolerant_ && codeText == VqbString("Timeout") && errorText.isEmpty()) return true;
  lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 356, kSource, __LINE__, codeText, errorText);
  engine_->logMessage(lastError_);
  return false;
}

DmonEventPlugin* createEvtPluginTolvJob() { return new EvtPluginTolvJob(); }
