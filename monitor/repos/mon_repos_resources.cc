/*
** The repository's forwarders to its resource manager: dimensions,
** dashboards, thresholds, dashboard members, rule results and execution
** results are kept by the manager, not by SQL of this library. Each
** forwarder checks for the manager, calls its operation and copies a list
** into a new MrCacheCursor at once, so that the caller can read it again
** and the manager's cursor is given back before the caller sees the rows.
** The inserts, deletes and updates of dimensions, dashboards and
** thresholds go to the manager too; a name is refused (1211) when another
** object of its kind has it, as the manager matches names without regard
** to case. Tested by mon_repos_resources_test.cc and
** mon_repos_writes_test.cc.
*/
#include <new>
#include <vector>

#include "mon_repos.h"

namespace {

// The object lists and the writes of dimensions, dashboards and thresholds take their texts from
// this component. The execution lists and the bool calls use MON_REPOS_COMPONENT, so the same
// missing manager is reported as message 3 here and as 497 there.
#define MON_EXEC_COMPONENT "Monitor Exec"

/* The messages of one family of forwarders: no manager, no memory for the
** copy, a failed copy (0: none). */
struct ForwarderMessages {
  // Component and numbers belong together: noManager, allocation and copy are all looked up under
  // this one component, so a family cannot mix numbers of two components.
  const char* component;
  int noManager;
  int allocation;
  // Zero means that a failed copy returns nullptr and leaves lastError as it was, so a caller of
  // such a family must not read the text as the reason for that failure.
  int copy;
};

// With these values a missing manager gives 3, no memory gives 29 and a failed copy gives 484.
// Each of the three sets a text, and name_is_free relies on that when it gets a null listing.
const ForwarderMessages k_object_lists = {MON_EXEC_COMPONENT, 3, 29, 484};
const ForwarderMessages k_execution_lists = {MON_REPOS_COMPONENT, 497, 530, 0};

}  // namespace

/* The copy of what the manager's list operation answered. */
template <class List>
static DmonCursor* forward_list(RepositoryResourceManager* manager, const ForwarderMessages& m,
                                VqbString& lastError, List list) {
  // The manager is tested before the list operation runs, so the lambdas passed in may use their
  // argument without a check of their own.
  if (manager == nullptr) {
    lastError = vqb_get_message(m.component, m.noManager, __FILE__, __LINE__);
    return nullptr;
  }
  // From here the source cursor has to be released exactly once on every path. It is released
  // either in the branch without memory or right after the load.
  RepositoryCursor* source = list(manager);
  // No list is a failure of the manager, so its own text is taken over rather than a number of
  // this library. An empty list is different: it is a cursor without rows and passes on to the
  // copy.
  if (source == nullptr) {
    lastError = manager->getLastError();
    return nullptr;
  }
  // The nothrow form makes a lack of memory a null pointer. A thrown exception would leave the
  // function with the source cursor still unreleased.
  MrCacheCursor* copy = new (std::nothrow) MrCacheCursor();
  if (copy == nullptr) {
    source->release();
    lastError = vqb_get_message(m.component, m.allocation, __FILE__, __LINE__);
    return nullptr;
  }
  bool loaded = copy->load(source);
  // The release stands before the test of loaded, so a failed load gives the manager's cursor back
  // as well.
  source->release();
  if (!loaded) {
    // A half-filled copy is never handed out. A list without columns, for example, does not load,
    // and the object family then answers nullptr with 484.
    copy->release();
    if (m.copy != 0) lastError = vqb_get_message(m.component, m.copy, __FILE__, __LINE__);
    return nullptr;
  }
  // The caller owns the copy and ends it with release(). By now nothing in it depends on the
  // manager's cursor.
  return copy;
}

// The inserts and updates below call this with -1 and a name to find the dimensions of that name.
// The lambda may capture by reference because forward_list runs it before it returns.
DmonCursor* MonitorRepository::listDimensionRows(int dimension, const VqbString& filter) {
  return forward_list(resourceManager_, k_object_lists, lastError_,
                      [&](RepositoryResourceManager* r) { return r->listDimensions(dimension, filter); });
}

// The insert and the update of a dashboard use the same call with -1 and the name. Its failures
// therefore become the failures of those writes, with the text already set.
DmonCursor* MonitorRepository::selectReportGroup(int dashboard, const VqbString& filter) {
  return forward_list(resourceManager_, k_object_lists, lastError_,
                      [&](RepositoryResourceManager* r) { return r->listDashboards(dashboard, filter); });
}

// Called with -1 and a name by insertThreshold and updateThreshold for their check of the name.
DmonCursor* MonitorRepository::selectThreshold(int threshold, const VqbString& filter) {
  return forward_list(resourceManager_, k_object_lists, lastError_,
                      [&](RepositoryResourceManager* r) { return r->listThresholds(threshold, filter); });
}

DmonCursor* MonitorRepository::listReportGroupMembers(int dashboard, int dimension) {
  /* The manager takes them the other way round. */
  return forward_list(resourceManager_, k_object_lists, lastError_,
                      [&](RepositoryResourceManager* r) { return r->listMembers(dimension, dashboard); });
}

// The manager takes the period as two plain numbers, so both dates are passed as doubles, start
// first.
DmonCursor* MonitorRepository::listReportGroupResults(int dashboard, const VqbDate& start, const VqbDate& end) {
  return forward_list(resourceManager_, k_object_lists, lastError_, [&](RepositoryResourceManager* r) {
    return r->listRuleResults(dashboard, start.asDouble(), end.asDouble());
  });
}

// Although it lists execution results, it belongs to the object family: without a manager it gives
// message 3, not the 497 of the next two methods.
DmonCursor* MonitorRepository::openAllResourceCursor() {
  return forward_list(resourceManager_, k_object_lists, lastError_,
                      [](RepositoryResourceManager* r) { return r->listAllExecutionResults(); });
}

// The id is handed on as it is. A failed copy here returns nullptr without a new text, because the
// execution family has 0 as its copy message.
DmonCursor* MonitorRepository::openExecutionResourceCursor(int execution, int id) {
  return forward_list(resourceManager_, k_execution_lists, lastError_,
                      [&](RepositoryResourceManager* r) { return r->listExecutionResults(execution, id); });
}

// Takes no arguments but follows the execution family as well: 497 without a manager, 530 without
// memory and no text for a failed copy.
DmonCursor* MonitorRepository::openResourceCursor() {
  return forward_list(resourceManager_, k_execution_lists, lastError_,
                      [](RepositoryResourceManager* r) { return r->listKinds(); });
}

/* The answer of one of the manager's bool operations. */
template <class Call>
static bool forward_call(RepositoryResourceManager* manager, VqbString& lastError, Call call) {
  // The number differs from the 3 of resourceManagerOrFail, so the two checks cannot replace each
  // other without changing what callers see.
  if (manager == nullptr) {
    lastError = vqb_get_message(MON_REPOS_COMPONENT, 497, __FILE__, __LINE__);
    return false;
  }
  // Success leaves lastError untouched, so an older text may still stand there. Callers have to go
  // by the bool and read the text only after false.
  if (call(manager)) return true;
  lastError = manager->getLastError();
  return false;
}

// Key, value and flag reach the manager unchanged and in the same order; nothing is checked here.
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

// False has two sources, a missing manager (497) and a manager that answers no. In the second case
// the text is whatever the manager gives as its last error.
bool MonitorRepository::callResource() {
  return forward_call(resourceManager_, lastError_, [](RepositoryResourceManager* r) { return r->hasBuiltInRows(); });
}

/* ======================================================================
** Dimensions, dashboards and thresholds through the resource manager
*/

RepositoryResourceManager* MonitorRepository::resourceManagerOrFail() {
  // Only the failing case writes lastError_. The writes below test the result first in an &&
  // chain, so that no later operand uses a null manager.
  if (resourceManager_ == nullptr)
    lastError_ = vqb_get_message(MON_EXEC_COMPONENT, 3, __FILE__, __LINE__);
  return resourceManager_;
}

/* The manager's answer, its text in error when it is false. */
static bool manager_answer(RepositoryResourceManager* manager, bool answer, VqbString& error) {
  // The answer has already been computed when this runs, as it is an argument. The manager's text
  // is thus read after its operation and before another call could replace it.
  if (!answer) error = manager->getLastError();
  return answer;
}

/* False with 1211 when the listing of the name has a row (the manager
** matches names without regard to case), or when it cannot be had. */
static bool name_is_free(DmonCursor* listing, VqbString& error) {
  // The listing that failed has set the text already, so none is written here.
  if (listing == nullptr) return false;
  // One row is enough to refuse the name, because the caller asked for the objects of that name
  // only. An update cannot use this test, since its own row would count as a hit; it goes through
  // resourceNameFree.
  int rc = listing->next();
  // The listing is owned by this function and is released before the answer is judged, so no
  // return after this point has to think of it.
  listing->release();
  if (rc == 1) error = vqb_get_message(MON_REPOS_COMPONENT, 1211, __FILE__, __LINE__);
  return rc == 0;
}

// The && chain fixes the order: manager, then free name, then create. When the name is taken the
// create is not called, so *id keeps the caller's value.
bool MonitorRepository::insertDimension(const VqbString& name, const VqbString& description, const VqbString& user,
                                        const VqbString& uuid, int folder, int* id) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr && name_is_free(listDimensionRows(-1, name), lastError_) &&
         manager_answer(manager, manager->createDimension(name, description, user, uuid, folder, id), lastError_);
}

// Follows the order of insertDimension, with the date passed as a double. A threshold or folder id
// is not checked here; the manager's answer decides.
bool MonitorRepository::insertReportGroup(const VqbString& name, const VqbString& description, int intervals,
                                          int hours, int threshold, const VqbDate& date, const VqbString& user,
                                          const VqbString& uuid, int folder, int* id) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr && name_is_free(selectReportGroup(-1, name), lastError_) &&
         manager_answer(manager,
                        manager->createDashboard(name, description, intervals, hours, threshold, date.asDouble(),
                                                 user, uuid, folder, id),
                        lastError_);
}

// A member has no name, so there is no listing before the create. Dashboard comes first here,
// unlike in listMembers, which takes the dimension first.
bool MonitorRepository::insertReportGroupMember(int dashboard, int dimension, int threshold, const VqbReal& weight) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr &&
         manager_answer(manager, manager->createMember(dashboard, dimension, threshold, weight.value()), lastError_);
}

namespace {

/* The four parallel arrays the manager takes for a level list: bounds as
** reals, the integer bound plus 0.1 for an inclusive one. */
struct LevelArrays {
  // Entry i of all four vectors describes level i, so they have to grow together. The manager gets
  // pointers into them, which means that the object must live until its call has returned.
  std::vector<VqbString> names;
  std::vector<double> lows, highs;
  std::vector<int> values;
  /* False when the memory cannot be had. */
  bool fill(const std::vector<ThresholdLevel>& levels) {
    // A failed push_back ends here as false, so the exception does not leave the repository. The
    // vectors may then differ in length and must not be passed on.
    try {
      for (const ThresholdLevel& level : levels) {
        names.push_back(level.name);
        // The flag travels in the fraction: a level from 10 inclusive to 20 exclusive becomes the
        // low 10.1 and the high 20.0. The cast comes first, so the sum is made in double.
        lows.push_back((double)level.low + (level.lowInclusive ? 0.1 : 0.0));
        highs.push_back((double)level.high + (level.highInclusive ? 0.1 : 0.0));
        values.push_back(level.value);
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

}  // namespace

// The name is checked before the arrays are built, so a taken name costs no copying and gives 1211
// rather than a memory message.
bool MonitorRepository::insertThreshold(const VqbString& name, const VqbString& description, const VqbString& user,
                                        const VqbString& uuid, int folder, std::vector<ThresholdLevel> levels, int* id) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  if (manager == nullptr || !name_is_free(selectThreshold(-1, name), lastError_)) return false;
  LevelArrays arrays;
  if (!arrays.fill(levels)) {
    lastError_ = vqb_get_message(MON_EXEC_COMPONENT, 29, __FILE__, __LINE__);
    return false;
  }
  // The count is that of levels, which equals the length of each array after a successful fill. An
  // empty level list is passed as count 0.
  return manager_answer(manager,
                        manager->createThreshold(name, description, user, uuid, folder, (int)levels.size(),
                                                 arrays.names.data(), arrays.lows.data(), arrays.highs.data(),
                                                 arrays.values.data(), id),
                        lastError_);
}

// No check for use is made here. refuseInUse is handed to the manager, and a refusal comes back as
// false with the manager's text.
bool MonitorRepository::deleteDimension(int dimension, int refuseInUse, int reserved) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr &&
         manager_answer(manager, manager->deleteDimension(dimension, refuseInUse, reserved), lastError_);
}

bool MonitorRepository::deleteReportGroup(int dashboard, int refuseInUse, int reserved) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr &&
         manager_answer(manager, manager->deleteDashboard(dashboard, refuseInUse, reserved), lastError_);
}

// The pair is passed as dashboard, dimension, the same order as in createMember.
bool MonitorRepository::deleteReportGroupMember(int dashboard, int dimension) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr && manager_answer(manager, manager->deleteMember(dashboard, dimension), lastError_);
}

bool MonitorRepository::deleteThreshold(int threshold, int refuseInUse, int reserved) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr &&
         manager_answer(manager, manager->deleteThreshold(threshold, refuseInUse, reserved), lastError_);
}

// Reports a missing manager as 497 through setMessage instead of using resourceManagerOrFail,
// which would give 3.
bool MonitorRepository::checkResourceManager() {
  if (resourceManager_ == nullptr) {
    setMessage(497);
    return false;
  }
  return manager_answer(resourceManager_, resourceManager_->checkTables(), lastError_);
}

/* ---- updates: the name must be free of every other object of the kind */

template <class List>
bool MonitorRepository::resourceNameFree(List list, int id, const VqbString& name) {
  // The listing is a callable so that one loop serves all three kinds. It must give the id in
  // column 0 and the name in column 1.
  DmonCursor* rows = list();
  if (rows == nullptr) return false;
  int rc;
  bool taken = false;
  // A row counts against the name only if its id is another one. With rows 1 "one" and 2 "two",
  // renaming 1 to "ONE" passes, while renaming 1 to "Two" stops at the second row. The name is
  // compared again here, so a listing that returns more than the exact name does no harm.
  while (!taken && (rc = rows->next()) == 1)
    taken = rows->getString(1).equals(name, false) && rows->getInt(0) != id;
  // Released before the outcome is looked at, so the taken, the failed and the free case all give
  // the rows back.
  rows->release();
  if (taken) {
    setMessage(1211);
    return false;
  }
  // When nothing was taken, rc is the last answer of next(): 0 at the end of the rows, any other
  // value a failed read. The general text fills in only where none stands yet.
  if (rc != 0 && lastError_.isEmpty()) lastError_ = "The objects of the resource manager cannot be read.";
  return rc == 0;
}

// The object's own id goes into the name check, which lets an update keep its name or change only
// its letter case.
bool MonitorRepository::updateDimension(int dimension, const VqbString& name, const VqbString& description,
                                        const VqbString& user, int folder) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr &&
         resourceNameFree([&] { return listDimensionRows(-1, name); }, dimension, name) &&
         manager_answer(manager, manager->updateDimension(dimension, name, description, user, folder), lastError_);
}

// Unlike the insert it has no uuid argument, so the manager receives none to change.
bool MonitorRepository::updateReportGroup(int dashboard, const VqbString& name, const VqbString& description,
                                          int intervals, int hours, int threshold, const VqbDate& date,
                                          const VqbString& user, int folder) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  return manager != nullptr &&
         resourceNameFree([&] { return selectReportGroup(-1, name); }, dashboard, name) &&
         manager_answer(manager,
                        manager->updateDashboard(dashboard, name, description, intervals, hours, threshold,
                                                 date.asDouble(), user, folder),
                        lastError_);
}

// The whole level list is sent each time, with its count, in the same four arrays as for an
// insert.
bool MonitorRepository::updateThreshold(int threshold, const VqbString& name, const VqbString& description,
                                        const VqbString& user, int folder, const std::vector<ThresholdLevel>& levels) {
  RepositoryResourceManager* manager = resourceManagerOrFail();
  if (manager == nullptr || !resourceNameFree([&] { return selectThreshold(-1, name); }, threshold, name)) return false;
  LevelArrays arrays;
  if (!arrays.fill(levels)) {
    lastError_ = vqb_get_message(MON_EXEC_COMPONENT, 29, __FILE__, __LINE__);
    return false;
  }
  return manager_answer(manager,
                        manager->updateThreshold(threshold, name, description, user, folder, (int)levels.size(),
                                                 arrays.names.data(), arrays.lows.data(), arrays.highs.data(),
                                                 arrays.values.data()),
                        lastError_);
}
