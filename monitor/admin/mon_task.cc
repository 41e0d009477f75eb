/*
** Tasks. A stored task is compared with its stored row (name, comment and
** display name; the code is not compared) only when one of its four texts
** changed and the caller did not ask to overwrite; the rule entries are
** rewritten on every save that gets past the row, the events only when
** they were changed. The event manager hears of a changed row and of a
** rename after the row is written; a new task is announced by the
** repository's insert itself.
*/
#include "mon_task.h"

#include <stdexcept>

#include "mon_admin.h"
#include "repoassets.h"

/* The columns of MonitorRepository::listTasks. */
enum { TASK_COL_NAME = 1, TASK_COL_CODE = 2, TASK_COL_CREATE_DATE = 3, TASK_COL_MODIFY_DATE = 4,
       TASK_COL_CREATE_USER = 5, TASK_COL_MODIFY_USER = 6, TASK_COL_FOLDER = 7, TASK_COL_COMMENT = 8,
       TASK_COL_DISPLAY = 9 };
/* The columns of MonitorRepository::listRulesOfTask read into an entry. */
enum { TASK_RULE_COL_RULE = 0, TASK_RULE_COL_DIMENSION = 9, TASK_RULE_COL_THRESHOLD = 10, TASK_RULE_COL_WEIGHT = 11 };

/* The object kind of the event manager's notifications. */
static const char k_task_kind[] = "Task";
/* The change kind of a changed object. */
#define TASK_CHANGE_MODIFIED 2

// Sets the state save() reads as not yet stored. The rules and events are emptied as well, so the
// object starts without entries.
bool DmonJobImpl::initNew() {
  // -1 is what save() tests to choose an insert; another id sends it down the update path.
  id_ = -1;
  folder_ = 0;
  code_ = rememberedCode_ = monNewUuid();
  createUser_ = modifyUser_ = getOsUserName();
  rules_.clear();
  events_.clear();
  eventsChanged_ = false;
  return true;
}

bool DmonJobImpl::load(int id) {
  DmonCursor* cursor = repository()->listTasks(id);
  // The members are assigned after this check, so a failed read leaves id_ and the texts as they
  // were.
  if (!readStoredRow(cursor, 1147, id)) return false;
  id_ = id;
  // Each of the four texts goes into the member and its remembered copy, so changed() is false
  // right after a load and a save then leaves the row alone.
  name_ = rememberedName_ = cursor->getString(TASK_COL_NAME);
  code_ = rememberedCode_ = cursor->getString(TASK_COL_CODE);
  comment_ = rememberedComment_ = cursor->getString(TASK_COL_COMMENT);
  display_ = rememberedDisplay_ = cursor->getString(TASK_COL_DISPLAY);
  folder_ = cursor->getInt(TASK_COL_FOLDER);
  createUser_ = cursor->getString(TASK_COL_CREATE_USER);
  modifyUser_ = cursor->getString(TASK_COL_MODIFY_USER);
  createDate_ = VqbDate(cursor->getDouble(TASK_COL_CREATE_DATE));
  modifyDate_ = VqbDate(cursor->getDouble(TASK_COL_MODIFY_DATE));
  cursor->release();
  // The stored events are not read. With the flag false, the next save does not replace them with
  // this empty list.
  events_.clear();
  eventsChanged_ = false;
  rules_.clear();
  // The entries keep the order of the query's rows, which is the order getRuleId() indexes. A
  // failure here fails the load although the row's fields are already set.
  return readRows(repository()->listRulesOfTask(id), [&](DmonCursor* c) {
    TaskRuleEntry entry;
    entry.rule = c->getInt(TASK_RULE_COL_RULE);
    entry.dimension = c->getInt(TASK_RULE_COL_DIMENSION);
    entry.threshold = c->getInt(TASK_RULE_COL_THRESHOLD);
    entry.weight = c->getDouble(TASK_RULE_COL_WEIGHT);
    rules_.push_back(entry);
  });
}

int DmonJobImpl::getRuleId(int index) {
  // The negative test comes before the cast; as a size_t, -1 would be a huge index.
  if (index < 0 || (size_t)index >= rules_.size()) throw std::out_of_range(MON_BAD_SUBSCRIPT);
  return rules_[(size_t)index].rule;
}

// The pointer leads into rules_, so it must not be kept across addRule(), clearRules() or load(),
// which may move or drop the entries.
TaskRuleEntry* DmonJobImpl::entryOf(int rule) {
  for (TaskRuleEntry& entry : rules_)
    if (entry.rule == rule) return &entry;
  return nullptr;
}

bool DmonJobImpl::addRule(int rule) {
  if (entryOf(rule) != nullptr) {
    /* The task's own error only: the session's stays as it was. */
    lastError_ = vqb_get_message(MON_ADMIN_COMPONENT, 483, __FILE__, __LINE__);
    return false;
  }
  TaskRuleEntry entry;
  entry.rule = rule;
  rules_.push_back(entry);
  return true;
}

// Appends without looking for duplicates or for an entry of the rule; the repository judges that
// at the save. On a loaded task the list starts empty, so the first event added here makes the
// next save replace the stored ones.
bool DmonJobImpl::addEvent(int rule, const VqbString& code, const VqbString& data) {
  TaskEventEntry entry;
  entry.rule = rule;
  entry.code = code;
  entry.data = data;
  events_.push_back(entry);
  eventsChanged_ = true;
  return true;
}

// Null has two causes: the task has no entry of the rule, or the entry's dimension id could not be
// loaded. ruleDimensionId() tells them apart, giving -1 for the first.
DmonDimension* DmonJobImpl::getRuleDimension(int rule) {
  TaskRuleEntry* entry = entryOf(rule);
  return entry == nullptr ? nullptr : admin_->getDimension(entry->dimension);
}

bool DmonJobImpl::setRuleDimension(int rule, int dimension) {
  return withEntry(rule, [&](TaskRuleEntry& entry) { entry.dimension = dimension; });
}

// A rule outside the task also gives 1.0, so the weight does not show whether the rule has an
// entry.
double DmonJobImpl::getRuleWeight(int rule) {
  TaskRuleEntry* entry = entryOf(rule);
  return entry == nullptr ? MON_TASK_DEFAULT_WEIGHT : entry->weight;
}

bool DmonJobImpl::setRuleWeight(int rule, double weight) {
  return withEntry(rule, [&](TaskRuleEntry& entry) { entry.weight = weight; });
}

DmonThreshold* DmonJobImpl::getRuleThreshold(int rule) {
  TaskRuleEntry* entry = entryOf(rule);
  return entry == nullptr ? nullptr : admin_->getThreshold(entry->threshold);
}

int DmonJobImpl::ruleThresholdId(int rule) {
  TaskRuleEntry* entry = entryOf(rule);
  return entry == nullptr ? -1 : entry->threshold;
}

int DmonJobImpl::ruleDimensionId(int rule) {
  TaskRuleEntry* entry = entryOf(rule);
  return entry == nullptr ? -1 : entry->dimension;
}

bool DmonJobImpl::setRuleThreshold(int rule, int threshold) {
  return withEntry(rule, [&](TaskRuleEntry& entry) { entry.threshold = threshold; });
}

// The comparison ignores case: going from "renamed" to "RENAMED" is no change and writes no row.
bool DmonJobImpl::changed() const {
  return monTextChanged(name_, rememberedName_) || monTextChanged(code_, rememberedCode_) ||
         monTextChanged(comment_, rememberedComment_) || monTextChanged(display_, rememberedDisplay_);
}

void DmonJobImpl::remember() {
  rememberedName_ = name_;
  rememberedCode_ = code_;
  rememberedComment_ = comment_;
  rememberedDisplay_ = display_;
}

int DmonJobImpl::updateStored(bool overwrite) {
  MonitorRepository* repo = repository();
  Transaction transaction(repo);
  if (!overwrite) {
    if (!transaction.begin()) return failFromRepository();
    DmonCursor* cursor = repo->listTasks(id_);
    int rc = monReadOneRow(cursor);
    if (rc == 0) return MON_SAVE_CONFLICT;
    if (rc == 2) return transaction.fail(this);
    // The row is compared with the remembered texts, not the current ones: the question is whether
    // it changed since this object last saw it. With "t" remembered and "elsewhere" stored, the
    // save conflicts even if just the display name was edited here.
    bool same = !monTextChanged(cursor->getString(TASK_COL_NAME), rememberedName_) &&
                !monTextChanged(cursor->getString(TASK_COL_COMMENT), rememberedComment_) &&
                !monTextChanged(cursor->getString(TASK_COL_DISPLAY), rememberedDisplay_);
    cursor->release();
    if (!same) return MON_SAVE_CONFLICT;
  }
  // Set after the conflict checks, so a conflict leaves the modifier as it was.
  modifyUser_ = getOsUserName();
  if (!repo->updateTask(id_, name_, code_, modifyUser_, comment_, display_)) return transaction.fail(this);
  // The commit precedes the notifications, so nobody is told of a change that failed to commit.
  // With overwrite no transaction was begun here, hence none to commit.
  if (!overwrite && !transaction.commit()) return failFromRepository();

  RepositoryEventManager* events = getRepositoryEventManager();
  if (events != nullptr) {
    VqbString uuid;
    repo->getRepositoryUuid(uuid);
    events->objectChanged(uuid, TASK_CHANGE_MODIFIED, k_task_kind, id_, code_);
    // Needs the old name, so remember() has to come after it. A task that had no name before is
    // not reported as renamed.
    if (!rememberedName_.isNull() && !rememberedName_.isEmpty() && monTextChanged(rememberedName_, name_))
      events->objectRenamed(uuid, k_task_kind, id_, code_, rememberedName_, name_);
  }
  remember();
  return MON_SAVE_OK;
}

// Runs outside the transaction of updateStored(). The rules go first because the repository
// refuses an event whose rule is not in the task.
int DmonJobImpl::saveRulesAndEvents() {
  std::vector<MonitorRepository::TaskRule> rules;
  rules.reserve(rules_.size());
  for (const TaskRuleEntry& entry : rules_)
    rules.push_back({entry.rule, entry.dimension, entry.threshold, entry.weight});
  if (!repository()->replaceTaskRules(id_, rules)) return failFromRepository();
  // The flag decides, not the list's size: an empty list after clearEvents() deletes the stored
  // events, an empty list after load() leaves them.
  if (!eventsChanged_) return MON_SAVE_OK;
  std::vector<MonitorRepository::TaskEvent> events;
  events.reserve(events_.size());
  for (const TaskEventEntry& entry : events_) events.push_back({entry.rule, entry.code, entry.data});
  if (!repository()->replaceTaskEvents(id_, events)) return failFromRepository();
  // Reset after success alone, so events that failed to be written are tried again at the next
  // save.
  eventsChanged_ = false;
  return MON_SAVE_OK;
}

int DmonJobImpl::save(bool overwrite) {
  if (id_ == -1) {
    // The insert fills a local id, so after a failure id_ is still -1 and a later save inserts
    // again.
    int id = -1;
    if (!repository()->insertTask(name_, code_, createUser_, folder_, comment_, display_, &id))
      return failFromRepository();
    // Set before the lists are written, since they are stored under this id. If they fail, the
    // next save finds the task stored and does not insert it twice.
    id_ = id;
    remember();
  } else if (changed()) {
    int rc = updateStored(overwrite);
    if (rc != MON_SAVE_OK) return rc;
  }
  return saveRulesAndEvents();
}
