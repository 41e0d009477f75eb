/* The local job actions: one job run to its end per firing.
**
** Every run makes its own job process, process pool and, for a profile
** job, repository objects, and releases all of them before it answers;
** only the texts that init read carry over from one run to the next. The
** job process is released before the pool, since it gives its runner back
** to the pool. The system job of a profile run is BASE/REPOS_SYS_PATH,
** '/', "ProfileExec.vjf", the same path the server runs profile jobs with.
**
** Paths from row data. The job file and the log path are built from the
** configured texts with their %%NAME%% references expanded, and a
** reference may name a field of the triggering row. A field value that
** would make them name another directory ('/' or '\', ".", "..") fails the
** run before any job starts; values from the executor's macros and the
** configuration are used as they are.
**
** Tested by evplugin_localjob_test.cc. */
#include "evplugin_localjob.h"

#include <string>

#include "evt_plugin_dom.h"
#include "jobproc.h"
#include "procpool.h"
#include "repoadmin.h"

namespace {

const char kSource[] = "event_plugins/evplugin_localjob";
/* The repository's profile executor job, in BASE/REPOS_SYS_PATH. */
const char kProfileExec[] = "ProfileExec.vjf";
/* The longest wait of one run_check call, in milliseconds; the wait loops. */
const int kRunCheckMs = 1000;

bool isPathLike(const std::string& value) {
  return value.find_first_of("/\\") != std::string::npos || value == "." || value == "..";
}

}  // namespace

/* What one run made, released by run whatever the outcome. */
struct EvtPluginLocalJob::Made {
  VqbSubject* subject = nullptr;
  jp_job* job = nullptr;
  VQPool* pool = nullptr;
  VqbRepositoryURI* uri = nullptr;
  ra_admin* admin = nullptr;
  ra_repos* repos = nullptr;
  VqbString systemJob;
};

void EvtPluginLocalJob::setOption(int kind, void* value) {
  if (kind == 0) runContext_ = value;
}

void EvtPluginLocalJob::log(const VqbString& text) {
  if (engine_ != nullptr) engine_->logMessage(text);
}

VqbString EvtPluginLocalJob::expanded(const VqbString& text) const {
  VqbString out = text;
  expander_.expand(text, out);
  return out;
}

bool EvtPluginLocalJob::init(DmonEventMonEngine* engine, DmonEventData*, int, VqbString&,
                             VqbString& eventXml) {
  ready_ = false;
  engine_ = engine;
  expander_.setEngine(engine);
  const char* rootName = kind_ == 1 ? "profile" : "tolvern";
  profile_ = kind_ == 1;
  VqDom dom;
  if (!evtPluginLoad(dom, eventXml, lastError_)) return false;
  VqDomNode root = dom.getRoot();
  if (!evtPluginNameIs(root, rootName)) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 1391, kSource, __LINE__);
    log("Failed to find correct event plugin XML root");
    return false;
  }
  bool progGiven = false;
  prog_ = logDir_ = logFile_ = varFile_ = report_ = appendFlag_ = description_ = "";
  macros_.clear();
  for (VqDomNode c = root.getFirstChild(); !c.null(); c = c.getNextSibling()) {
    if (evtPluginNameIs(c, "prog")) {
      prog_ = c.getValue();
      progGiven = true;
    } else if (evtPluginNameIs(c, "logdir")) {
      logDir_ = c.getValue();
    } else if (evtPluginNameIs(c, "logfile")) {
      logFile_ = c.getValue();
    } else if (evtPluginNameIs(c, "varfile")) {
      varFile_ = c.getValue();
    } else if (evtPluginNameIs(c, "report")) {
      report_ = c.getValue();
    } else if (evtPluginNameIs(c, "description")) {
      description_ = c.getValue();
    } else if (evtPluginNameIs(c, "appendflag")) {
      appendFlag_ = c.getValue();
    } else if (evtPluginNameIs(c, "macros")) {
      macros_.clear();
      for (VqDomNode m = c.getFirstChild(); !m.null(); m = m.getNextSibling()) {
        if (!evtPluginNameIs(m, "macro")) continue;
        VqbString key = m.getAttributeValue("key"), value = m.getValue();
        if (!key.isNull() && !key.isEmpty() && !value.isEmpty()) macros_.emplace_back(key, value);
      }
    }
    /* "runmode" and any other element: no effect, every run waits. */
  }
  if (!progGiven) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 376, kSource, __LINE__);
    return false;
  }
  ready_ = true;
  return true;
}

bool EvtPluginLocalJob::rowValuesArePlain(const VqbString& text) {
  for (const auto& ref : expander_.rowFieldReferences(text)) {
    if (!isPathLike(ref.second.str())) continue;
    lastError_.format("The job path of a %s event may not take %s from the row field %s", code(),
                      ref.second.c_str(), ref.first.c_str());
    return false;
  }
  return true;
}

bool EvtPluginLocalJob::run(DmonEventData* data) {
  if (runContext_ == nullptr || engine_ == nullptr || data == nullptr || !ready_) return false;
  data_ = data;
  expander_.setEventData(data);
  Made made;
  bool ok = runSteps(made);
  if (made.uri != nullptr) made.uri->release();
  if (made.repos != nullptr) ra_repos_release(made.repos);
  if (made.admin != nullptr) ra_admin_release(made.admin);
  jp_release(made.job);
  if (made.pool != nullptr) made.pool->release();
  if (made.subject != nullptr) vqbSubjectRelease(made.subject);
  data_ = nullptr;
  expander_.setEventData(nullptr);
  return ok;
}

bool EvtPluginLocalJob::runSteps(Made& made) {
  VqbString systemPath = evtPluginConfigOption("BASE/REPOS_SYS_PATH");
  if (systemPath.isNull()) {
    lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 1400, kSource, __LINE__);
    return false;
  }
  made.systemJob = VqbString(systemPath.str() + "/" + kProfileExec);
  if ((!profile_ && !rowValuesArePlain(prog_)) || !rowValuesArePlain(logDir_) || !rowValuesArePlain(logFile_))
    return false;

  made.subject = vqbSubjectAccess();
  made.job = jp_create(made.subject);
  if (made.job == nullptr) return false;
  auto jobFailed = [&]() {
    lastError_ = jp_last_error(made.job);
    return false;
  };
  if (!jp_init(made.job)) return jobFailed();
  VqbString why;
  made.pool = vqppCreateProcessPool(made.subject, &why);
  if (made.pool == nullptr) {
    lastError_ = why;
    return false;
  }

  for (const auto& pair : macros_) {
    VqbString key = expanded(pair.first), value = expanded(pair.second);
    if (key.isEmpty() || value.isEmpty()) continue;
    if (!jp_set_config(made.job, key.c_str(), value.c_str())) return jobFailed();
  }
  std::string logPath = expanded(logDir_).str();
  if (!logPath.empty()) logPath += '/';
  logPath += expanded(logFile_).str();
  if (!jp_set_config(made.job, "POOLING/LOG", logPath.c_str())) return jobFailed();

  VqbConfigFile vars;
  if (!varFile_.isEmpty() && vars.read(varFile_.c_str())) {
    for (int i = 0; i < vars.getEntryCount(); i++) {
      VqbString key, value;
      if (!vars.getEntry(i, key, value)) {
        lastError_ = vars.getErrorMessage();
        return false;
      }
      if (!jp_set_config(made.job, key.c_str(), value.c_str())) return jobFailed();
    }
  }

  VqbString jobFile = made.systemJob;
  if (!profile_) {
    VqbString out;
    jobFile = expander_.expand(prog_, out) && !out.isEmpty() ? out : prog_;
  }
  if (!made.pool->supply(made.job, &why, 0)) {
    lastError_ = why;
    return false;
  }
  if (!jp_load(made.job, jobFile.c_str())) return jobFailed();

  if (profile_) {
    made.uri = vqbGetRepositoryURI(prog_.c_str());
    if (made.uri == nullptr) return false;
    repository_ = made.uri->repositoryName();
    if (repository_.isEmpty()) {
      lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 1363, kSource, __LINE__);
      return false;
    }
    char err[1024] = "";
    if (ra_admin_create(systemPath.c_str(), &made.admin, err, sizeof err) != 0) {
      lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 1238, kSource, __LINE__);
      return false;
    }
    if (ra_admin_open(made.admin, repository_.c_str(), &made.repos, err, sizeof err) != 0) {
      made.repos = nullptr;
      lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 1050, kSource, __LINE__);
      return false;
    }
    int id = 0;
    if (ra_profile_job_find(made.repos, made.uri->objectPath().c_str(), &id, err, sizeof err) != 0) {
      lastError_ = err;
      return false;
    }
    if (!jp_set_input(made.job, "REPOS_NAME", repository_.c_str())) return jobFailed();
    if (id < 0) {
      lastError_ = vqb_get_message(EVT_PLUGIN_COMPONENT, 512, kSource, __LINE__);
      return false;
    }
    std::string idText = std::to_string(id);
    if (!jp_set_input(made.job, "JOB_ID", idText.c_str())) return jobFailed();
    VqbString report = expanded(report_);
    if (!jp_set_input(made.job, "REPORT_NAME", report.isEmpty() ? idText.c_str() : report.c_str())) return jobFailed();
    if (!jp_set_input(made.job, "REPORT_DESCRIPTION", expanded(description_).c_str())) return jobFailed();
    bool append = true;
    VqbDatavar flag(appendFlag_.c_str());
    if (!appendFlag_.isEmpty() && !flag.asBool(&append)) append = true;
    if (!jp_set_input(made.job, "REPORT_APPEND", append ? "1" : "0")) return jobFailed();
  }

  log(VqbString().format("Run: %s", jobFile.c_str()));
  if (!jp_run(made.job)) {
    log("Failed");
    return false;
  }
  while (jp_run_check(made.job, kRunCheckMs)) {
  }
  if (jp_state(made.job) == 3) {
    log("Succeeded");
    return true;
  }
  log("Failed");
  return false;
}

DmonEventPlugin* createEvtPluginTolvern() { return new EvtPluginLocalJob(0); }
DmonEventPlugin* createEvtPluginProfile() { return new EvtPluginLocalJob(1); }
