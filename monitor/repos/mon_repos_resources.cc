/*
** The repository's forwarders to its resource manager: dimensions,
** dashboards, thresholds, dashboard members, rule results and execution
** results are kept by the manager, not by SQL of this library. Each
** forwarder checks for the manager, calls its operation and copies a list
** into a new MrCacheCursor at once, so that the caller can read it again
** and the manager's cursor is given back before the caller sees the rows.
** Tested by mon_repos_resources_test.cc.
*/
#include <new>

#include "mon_repos.h"

namespace {

#define MON_EXEC_COMPONENT "Monitor Exec"

/* The messages of one family of forwarders: no manager, no memory for the
** copy, a failed copy (0: none). */
struct ForwarderMessages {
  const char* component;
  int noManager;
  int allocation;
  int copy;
};

const ForwarderMessages k_object_lists = {MON_EXEC_COMPONENT, 3, 29, 484};
const ForwarderMessages k_execution_lists = {MON_REPOS_COMPONENT, 497, 530, 0};

}  // namespace

/* The copy of what the manager's list operation answered. */
template <class List>
static DmonCursor* forward_list(RepositoryResourceManager* manager, const ForwarderMessages& m,
                                VqbString& lastError, List list) {
  if (manager == nullptr) {
    lastError = vqb_get_message(m.component, m.noManager, __FILE__, __LINE__);
    return nullptr;
  }
  RepositoryCursor* source = list(manager);
  if (source == nullptr) {
    lastError = manager->getLastError();
    return nullptr;
  }
  MrCacheCursor* copy = new (std::nothrow) MrCacheCursor();
  if (copy == nullptr) {
    source->release();
    lastError = vqb_get_message(m.component, m.allocation, __FILE__, __LINE__);
    return nullptr;
  }
  bool loaded = copy->load(source);
  source->release();
  if (!loaded) {
    copy->release();
    if (m.copy != 0) lastError = vqb_get_message(m.component, m.copy, __FILE__, __LINE__);
    return nullptr;
  }
  return copy;
}

DmonCursor* MonitorRepository::listDimensionRows(int dimension, const VqbString& filter) {
  return forward_list(resourceManager_, k_object_lists, lastError_,
                      [&](RepositoryResourceManager* r) { return r->listDimensions(dimension, filter); });
}

DmonCursor* MonitorRepository::selectReportGroup(int dashboard, const VqbString& filter) {
  return forward_list(resourceManager_, k_object_lists, lastError_,
                      [&](RepositoryResourceManager* r) { return r->listDashboards(dashboard, filter); });
}

DmonCursor* MonitorRepository::selectThreshold(int threshold, const VqbString& filter) {
  return forward_list(resourceManager_, k_object_lists, lastError_,
                      [&](RepositoryResourceManager* r) { return r->listThresholds(threshold, filter); });
}

DmonCursor* MonitorRepository::listReportGroupMembers(int dashboard, int dimension) {
  /* The manager takes them the other way round. */
  return forward_list(resourceManager_, k_object_lists, lastError_,
                      [&](RepositoryResourceManager* r) { return r->listMembers(dimension, dashboard); });
}

DmonCursor* MonitorRepository::listReportGroupResults(int dashboard, const VqbDate& start, const VqbDate& end) {
  return forward_list(resourceManager_, k_object_lists, lastError_, [&](RepositoryResourceManager* r) {
    return r->listRuleResults(dashboard, start.asDouble(), end.asDouble());
  });
}

DmonCursor* MonitorRepository::openAllResourceCursor() {
  return forward_list(resourceManager_, k_object_lists, lastError_,
                      [](RepositoryResourceManager* r) { return r->listAllExecutionResults(); });
}

DmonCursor* MonitorRepository::openExecutionResourceCursor(int execution, int id) {
  return forward_list(resourceManager_, k_execution_lists, lastError_,
                      [&](RepositoryResourceManager* r) { return r->listExecutionResults(execution, id); });
}

DmonCursor* MonitorRepository::openResourceCursor() {
  return forward_list(resourceManager_, k_execution_lists, lastError_,
                      [](RepositoryResourceManager* r) { return r->listKinds(); });
}

/* The answer of one of the manager's bool operations. */
template <class Call>
static bool forward_call(RepositoryResourceManager* manager, VqbString& lastError, Call call) {
  if (manager == nullptr) {
    lastError = vqb_get_message(MON_REPOS_COMPONENT, 497, __FILE__, __LINE__);
    return false;
  }
  if (call(manager)) return true;
  lastError = manager->getLastError();
  return false;
}

bool MonitorRepository::callExecutionResourceEx(int execution, int id, const VqbString& key,
                                                const VqbString& value, int flag) {
  return forward_call(resourceManager_, lastError_, [&](RepositoryResourceManager* r) {
    return r->writeExecutionResult(execution, id, key, value, flag);
  });
}

bool MonitorRepository::callExecutionResource(int execution, int id, const VqbString& key) {
  return forward_call(resourceManager_, lastError_,
                      [&](RepositoryResourceManager* r) { return r->removeExecutionResult(execution, id, key); });
}

bool MonitorRepository::callResource() {
  return forward_call(resourceManager_, lastError_, [](RepositoryResourceManager* r) { return r->hasBuiltInRows(); });
}
