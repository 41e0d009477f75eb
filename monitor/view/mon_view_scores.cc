/*
** The dashboard scores (DmonView::listReportGroupData): the rule results
** of the executions that feed a dashboard, taken over consecutive
** intervals that end now, become one score per rule and task, one per
** dimension and one for the dashboard in each interval. A rule's score is
** the share of its checked rows that did not trigger it; a dimension's the
** rule scores weighed by the rules' weights in their tasks; the
** dashboard's the dimension scores weighed by the member weights. Every
** row carries the text of the threshold that applies to it.
**
** Bounds. Every threshold and dimension of the repository is loaded once
** per call, and the rule results are read once; an interval finds the row
** of a task's rule that a result merges into, and whether it saw a
** dimension, through maps, so that the cost grows with the results read,
** not with their square (a task of 16 000 rules is one read). The interval
** of a result is found in at most "intervals" steps, whatever the hours.
*/
#include <map>
#include <new>
#include <set>
#include <utility>

#include "mon_admin.h"
#include "mon_memcursor.h"
#include "mon_report_group.h"
#include "mon_session.h"
#include "mon_view.h"

namespace {

/* The columns of MonitorRepository::listReportGroupResults (14 is not read). */
enum { IN_ROWS = 0, IN_TRIGGERS = 1, IN_DIMENSION = 2, IN_WEIGHT = 3, IN_THRESHOLD = 4, IN_RULE = 5,
       IN_RULE_NAME = 6, IN_RULE_DESC = 7, IN_RULE_DISPLAY = 8, IN_TASK = 9, IN_TASK_NAME = 10,
       IN_TASK_DESC = 11, IN_TASK_DISPLAY = 12, IN_TASK_CODE = 13, IN_EXEC_DATE = 15 };
/* The columns of MonitorRepository::listReportGroupMembers. */
enum { MEMBER_DIMENSION = 0, MEMBER_THRESHOLD = 2, MEMBER_WEIGHT = 3 };

/* The output columns, in order. */
const char* const k_columns[] = {"TYPE", "NAME", "DESCRIPTION", "INTERVAL", "START_DATE", "END_DATE",
                                 "WEIGHT", "TOTAL_WEIGHT", "SCORE", "ROWS", "TRIGGERS", "THRESHOLD",
                                 "RULE_ID", "RULE_NAME", "RULE_DISPLAY", "RULE_DESC", "TASK_ID",
                                 "TASK_NAME", "TASK_DISPLAY", "TASK_DESC", "TASK_CODE", "EXEC_DATE",
                                 "GROUP_ID", "DIMENSION_ID"};
const int k_column_count = (int)(sizeof k_columns / sizeof k_columns[0]);

/* The TYPE of a row: the type names of DmonView::getObjectTypeName. */
enum { TYPE_DASHBOARD = 0, TYPE_DIMENSION = 1, TYPE_RULE = 2 };

/* The threshold input that takes each row's own threshold, and the hours
** and intervals inputs that take the dashboard's. */
#define SCORES_OWN -1

/* The earliest and latest real forms a VqbDate takes (2 January of year 1
** and 31 December 9999, inside the range in every time zone): a window
** reaching further is cut there. */
#define SCORES_FIRST_DAY -693592.0
#define SCORES_LAST_DAY 2958465.0

/* One rule row: the results of one task's rule in one interval. */
struct ReportGroupDataRow {
  double rows = 0, triggers = 0, weight = 0, score = 0, weightedScore = 0;
  int threshold = 0, rule = 0;
  VqbString ruleName, ruleDescription, ruleDisplay;
  int task = 0;
  VqbString taskName, taskDescription, taskDisplay, taskCode;
  VqbDatavar execDate; /* null for merged rows */
  int dimension = 0;
};

struct ReportGroupInterval {
  int group = 0;
  double score = 0, totalWeight = 0;
  std::set<int> dimensionsSeen;
  std::vector<ReportGroupDataRow> rows; /* in order of first appearance */
  std::map<std::pair<int, int>, size_t> rowOf; /* (task, rule) -> its row, when rows merge */
  std::map<int, double> dimensionScores;
  std::map<int, double> ruleWeightSums; /* per dimension */
  double end = 0, start = 0;            /* the later and the earlier bound, as real forms */
};

/* A dimension's place in the dashboard: its member threshold (none for a
** dimension that is not a member) and its member weight. */
struct MemberInfo {
  DmonThreshold* threshold = nullptr;
  double weight = 0;
};

VqbDatavar text_value(const VqbString& text) {
  VqbDatavar value;
  if (!text.isNull()) value.assign(text.c_str());
  return value;
}
VqbDatavar int_value(int number) {
  VqbDatavar value;
  value.setInt(number);
  return value;
}
VqbDatavar real_value(double number) {
  VqbDatavar value;
  value.setReal(number);
  return value;
}
VqbDatavar date_value(double days) {
  VqbDatavar value;
  value.setDate(days);
  return value;
}

/* A date of the window, cut to the range a VqbDate takes. */
VqbDate window_date(double days) {
  VqbDate date;
  if (!date.assign(days)) date.assign(days < 0 ? SCORES_FIRST_DAY : SCORES_LAST_DAY);
  return date;
}

/* One call of listReportGroupData with its working data; everything it
** made is given back when it goes. */
class ScoreRun {
 public:
  ScoreRun(DmonViewImpl* view, int dashboard, int threshold, int hours, int intervals, bool allRules)
      : view_(view), log_(view->logger()), dashboardId_(dashboard), threshold_(threshold), hours_(hours),
        intervalCount_(intervals), allRules_(allRules) {}
  DmonCursor* run();

 private:
  MonitorRepository* repository() const { return view_->repository(); }
  DmonSessionImpl* session() const { return view_->session(); }
  /* The repository's last error to the session; false. */
  bool failFromRepository() {
    session()->setLastError(repository()->getLastError());
    return false;
  }
  /* Loads one object of every id of a list (thresholds or dimensions). */
  template <class Object>
  bool loadAll(std::map<int, MonOwned<Object>>& objects, DmonCursor* list, const char* name);
  bool readMembers();
  bool readResults();
  void addResult(DmonCursor* input);
  void computeScores();
  bool writeRows();
  /* The member weight of a dimension; a dimension that is not a member is
  ** recorded with weight 0. */
  double memberWeight(int dimension);
  /* The text of a loaded threshold, or none with message 1516. */
  const VqbString* thresholdText(int id);
  const VqbString* thresholdText(DmonThreshold* threshold);
  void addRow(int type, const VqbDatavar& name, const VqbDatavar& description, int interval,
              const ReportGroupInterval& span);

  DmonViewImpl* view_;
  vq_logger* log_;
  DmonAdminImpl* admin_ = nullptr;
  int dashboardId_, threshold_, hours_, intervalCount_;
  bool allRules_;
  double end_ = 0, start_ = 0, step_ = 0; /* the window and one interval, in days */
  MonOwned<DmonMemCursorImpl> result_;
  MonOwned<DmonReportGroupImpl> dashboard_;
  std::map<int, MonOwned<DmonThresholdImpl>> thresholds_;
  std::map<int, MonOwned<DmonDimensionImpl>> dimensions_;
  std::map<int, MemberInfo> members_;
  std::map<int, ReportGroupInterval> intervals_;
  std::set<int> withRuleOutput_; /* the dimensions with rule output */
  std::map<DmonThreshold*, VqbString> thresholdTexts_;
};

template <class Object>
bool ScoreRun::loadAll(std::map<int, MonOwned<Object>>& objects, DmonCursor* list, const char* name) {
  if (list == nullptr) return failFromRepository();
  MonOwned<DmonCursor> hold(list);
  viewTrace(log_, __FILE__, __LINE__, ">>>%s", name);
  traceCursorColumns(log_, __FILE__, __LINE__, list);
  while (list->next() == 1) {
    traceCursorRow(log_, __FILE__, __LINE__, list);
    int id = list->getInt(0);
    if (objects.count(id) != 0) continue;
    MonOwned<Object> object(new (std::nothrow) Object(admin_));
    if (!object) {
      view_->setMessage(29);
      return false;
    }
    /* A failed load leaves the session's text as it was. */
    VqbString kept = session()->getLastError();
    if (!object->load(id)) {
      session()->setLastError(kept);
      return false;
    }
    objects[id] = std::move(object);
  }
  viewTrace(log_, __FILE__, __LINE__, "<<<%s", name);
  return true;
}

bool ScoreRun::readMembers() {
  DmonCursor* list = repository()->listReportGroupMembers(dashboardId_, -1);
  if (list == nullptr) return failFromRepository();
  MonOwned<DmonCursor> hold(list);
  viewTrace(log_, __FILE__, __LINE__, ">>>rpt grp dimensions");
  traceCursorColumns(log_, __FILE__, __LINE__, list);
  while (list->next() == 1) {
    traceCursorRow(log_, __FILE__, __LINE__, list);
    int dimension = list->getInt(MEMBER_DIMENSION);
    int threshold = threshold_ != SCORES_OWN ? threshold_ : list->getInt(MEMBER_THRESHOLD);
    auto found = thresholds_.find(threshold);
    if (found == thresholds_.end()) {
      view_->setMessage(1516);
      return false;
    }
    members_[dimension] = MemberInfo{found->second.get(), list->getDouble(MEMBER_WEIGHT)};
  }
  viewTrace(log_, __FILE__, __LINE__, "<<<rpt grp dimensions");
  return true;
}

double ScoreRun::memberWeight(int dimension) {
  auto found = members_.find(dimension);
  if (found != members_.end()) return found->second.weight;
  members_[dimension] = MemberInfo{};
  return 0.0;
}

void ScoreRun::addResult(DmonCursor* input) {
  double date = input->getDouble(IN_EXEC_DATE);
  /* The interval: k steps back from the end, the later bound included. */
  int k = 0;
  double cur = end_, prev = end_ - step_;
  while (k < intervalCount_ && cur > start_ && !(date > prev && date <= cur)) {
    k++;
    cur = end_ - k * step_;
    prev = end_ - (k + 1) * step_;
  }
  auto at = intervals_.find(k);
  if (at == intervals_.end()) {
    at = intervals_.emplace(k, ReportGroupInterval()).first;
    at->second.group = dashboardId_;
    at->second.end = cur;
    at->second.start = prev;
  }
  ReportGroupInterval& span = at->second;
  if (input->isNull(IN_DIMENSION) || (threshold_ == SCORES_OWN && input->isNull(IN_THRESHOLD))) return;

  ReportGroupDataRow row;
  row.rows = input->getDouble(IN_ROWS);
  row.triggers = input->getDouble(IN_TRIGGERS);
  row.weight = input->getDouble(IN_WEIGHT);
  row.score = row.rows == 0 ? 0.0 : 1.0 - row.triggers / row.rows;
  row.threshold = threshold_ != SCORES_OWN ? threshold_ : input->getInt(IN_THRESHOLD);
  row.rule = input->getInt(IN_RULE);
  row.ruleName = input->getString(IN_RULE_NAME);
  row.ruleDescription = input->getString(IN_RULE_DESC);
  row.ruleDisplay = input->getString(IN_RULE_DISPLAY);
  row.task = input->getInt(IN_TASK);
  row.taskName = input->getString(IN_TASK_NAME);
  row.taskDescription = input->getString(IN_TASK_DESC);
  row.taskDisplay = input->getString(IN_TASK_DISPLAY);
  row.taskCode = input->getString(IN_TASK_CODE);
  row.execDate = date_value(date);
  row.dimension = input->getInt(IN_DIMENSION);

  bool merged = false;
  if (!allRules_) {
    auto found = span.rowOf.find({row.task, row.rule});
    if (found != span.rowOf.end()) {
      ReportGroupDataRow& other = span.rows[found->second];
      other.rows += row.rows;
      other.triggers += row.triggers;
      other.score = other.rows == 0 ? 0.0 : 1.0 - other.triggers / other.rows;
      other.execDate = VqbDatavar();
      merged = true;
    } else {
      span.rowOf.emplace(std::make_pair(row.task, row.rule), span.rows.size());
    }
  }
  if (!merged) {
    span.ruleWeightSums[row.dimension] += row.weight;
    span.rows.push_back(std::move(row));
  }
  int dimension = input->getInt(IN_DIMENSION);
  if (span.dimensionsSeen.insert(dimension).second) span.totalWeight += memberWeight(dimension);
}

bool ScoreRun::readResults() {
  int hours = hours_ == SCORES_OWN ? dashboard_->getIntervalHours() : hours_;
  intervalCount_ = intervalCount_ == SCORES_OWN ? dashboard_->getIntervalCount() : intervalCount_;
  step_ = hours / 24.0;
  end_ = DmonViewImpl::clock();
  start_ = end_ - intervalCount_ * step_;
  DmonCursor* input =
      repository()->listReportGroupResults(dashboardId_, window_date(start_), window_date(end_));
  if (input == nullptr) return failFromRepository();
  MonOwned<DmonCursor> hold(input);
  viewTrace(log_, __FILE__, __LINE__, ">>>rpt grp data");
  traceCursorColumns(log_, __FILE__, __LINE__, input);
  while (input->next() == 1) {
    if (input->getDouble(IN_ROWS) == 0 || input->isNull(IN_TRIGGERS)) continue;
    traceCursorRow(log_, __FILE__, __LINE__, input);
    addResult(input);
  }
  viewTrace(log_, __FILE__, __LINE__, "<<<rpt grp data");
  return true;
}

void ScoreRun::computeScores() {
  for (auto& [index, span] : intervals_) {
    for (ReportGroupDataRow& row : span.rows) {
      auto sum = span.ruleWeightSums.find(row.dimension);
      double total = sum == span.ruleWeightSums.end() ? 0.0 : sum->second;
      row.weightedScore = total == 0 ? 0.0 : row.weight / total * row.score;
      span.dimensionScores[row.dimension] += row.weightedScore;
    }
  }
  for (auto& [index, span] : intervals_) {
    for (const auto& [dimension, score] : span.dimensionScores) {
      if (span.totalWeight == 0)
        span.score = 0;
      else
        span.score += memberWeight(dimension) / span.totalWeight * score;
    }
  }
}

const VqbString* ScoreRun::thresholdText(DmonThreshold* threshold) {
  if (threshold == nullptr) {
    view_->setMessage(1516);
    return nullptr;
  }
  auto found = thresholdTexts_.find(threshold);
  if (found == thresholdTexts_.end()) found = thresholdTexts_.emplace(threshold, threshold->toString()).first;
  return &found->second;
}

const VqbString* ScoreRun::thresholdText(int id) {
  auto found = thresholds_.find(id);
  return thresholdText(found == thresholds_.end() ? nullptr : found->second.get());
}

/* The first six columns of an output row. */
void ScoreRun::addRow(int type, const VqbDatavar& name, const VqbDatavar& description, int interval,
                      const ReportGroupInterval& span) {
  result_->addValue(int_value(type));
  result_->addValue(name);
  result_->addValue(description);
  result_->addValue(int_value(interval));
  result_->addValue(date_value(span.end));
  result_->addValue(date_value(span.start));
}

bool ScoreRun::writeRows() {
  const VqbDatavar none;
  for (const auto& [index, span] : intervals_) {
    for (const ReportGroupDataRow& row : span.rows) {
      if (row.weight == 0) continue;
      withRuleOutput_.insert(row.dimension);
      const VqbString* threshold = thresholdText(row.threshold);
      if (threshold == nullptr) return false;
      addRow(TYPE_RULE, text_value(row.taskName), text_value(row.taskDescription), index, span);
      result_->addValue(real_value(row.weight));
      result_->addValue(real_value(span.ruleWeightSums.at(row.dimension)));
      result_->addValue(real_value(row.score));
      result_->addValue(real_value(row.rows));
      result_->addValue(real_value(row.triggers));
      result_->addValue(text_value(*threshold));
      result_->addValue(int_value(row.rule));
      result_->addValue(text_value(row.ruleName));
      result_->addValue(text_value(row.ruleDisplay));
      result_->addValue(text_value(row.ruleDescription));
      result_->addValue(int_value(row.task));
      result_->addValue(text_value(row.taskName));
      result_->addValue(text_value(row.taskDisplay));
      result_->addValue(text_value(row.taskDescription));
      result_->addValue(text_value(row.taskCode));
      result_->addValue(row.execDate);
      result_->addValue(int_value(dashboardId_));
      result_->addValue(int_value(row.dimension));
    }
    for (const auto& [dimension, score] : span.dimensionScores) {
      auto object = dimensions_.find(dimension);
      double weight = memberWeight(dimension);
      if (object == dimensions_.end() || weight == 0 || withRuleOutput_.count(dimension) == 0) continue;
      const VqbString* threshold =
          threshold_ != SCORES_OWN ? thresholdText(threshold_) : thresholdText(members_[dimension].threshold);
      if (threshold == nullptr) return false;
      addRow(TYPE_DIMENSION, text_value(object->second->getName()), text_value(object->second->getDescription()),
             index, span);
      result_->addValue(real_value(weight));
      result_->addValue(real_value(span.totalWeight));
      result_->addValue(real_value(score));
      result_->addValue(none);
      result_->addValue(none);
      result_->addValue(text_value(*threshold));
      for (int c = 0; c < 10; c++) result_->addValue(none);
      result_->addValue(int_value(dashboardId_));
      result_->addValue(int_value(dimension));
    }
    const VqbString* threshold =
        threshold_ != SCORES_OWN ? thresholdText(threshold_) : thresholdText(dashboard_->getThreshold());
    if (threshold == nullptr) return false;
    addRow(TYPE_DASHBOARD, text_value(dashboard_->getName()), text_value(dashboard_->getDescription()), index, span);
    result_->addValue(none);
    result_->addValue(none);
    result_->addValue(real_value(span.score));
    result_->addValue(none);
    result_->addValue(none);
    result_->addValue(text_value(*threshold));
    for (int c = 0; c < 10; c++) result_->addValue(none);
    result_->addValue(int_value(dashboardId_));
    result_->addValue(none);
  }
  return true;
}

DmonCursor* ScoreRun::run() {
  viewTrace(log_, __FILE__, __LINE__,
            ">>>---------------------------------------listReportGroupData for group %d threshold %d hours %d "
            "intervals %d all rules %s",
            dashboardId_, threshold_, hours_, intervalCount_, allRules_ ? "true" : "false");
  if (dashboardId_ < 1) {
    view_->setMessage(1527);
    return nullptr;
  }
  admin_ = static_cast<DmonAdminImpl*>(session()->getAdmin());
  result_.reset(new (std::nothrow) DmonMemCursorImpl());
  dashboard_.reset(new (std::nothrow) DmonReportGroupImpl(admin_));
  if (admin_ == nullptr || !result_ || !dashboard_) {
    view_->setMessage(29);
    return nullptr;
  }
  result_->setColumnCount(k_column_count);
  for (const char* name : k_columns) result_->addColumn(VqbString(name));
  if (!dashboard_->load(dashboardId_)) {
    session()->setLastError(dashboard_->getLastError());
    return nullptr;
  }
  if (!loadAll(thresholds_, repository()->selectThreshold(-1, VqbString("")), "thresholds") ||
      !loadAll(dimensions_, repository()->listDimensionRows(-1, VqbString("")), "dimensions") ||
      !readMembers() || !readResults())
    return nullptr;
  computeScores();
  if (!writeRows()) return nullptr;

  result_->reset();
  viewTrace(log_, __FILE__, __LINE__, ">>>final");
  if (viewTracing(log_)) {
    traceCursorColumns(log_, __FILE__, __LINE__, result_.get());
    while (result_->next() == 1) traceCursorRow(log_, __FILE__, __LINE__, result_.get());
  }
  viewTrace(log_, __FILE__, __LINE__, "<<<final");
  result_->reset();
  viewTrace(log_, __FILE__, __LINE__, "<<<---------------------------------------listReportGroupData");
  return result_.release();
}

}  // namespace

DmonCursor* DmonViewImpl::listReportGroupData(int dashboard, int threshold, int hours, int intervals,
                                              bool allRules) {
  ScoreRun run(this, dashboard, threshold, hours, intervals, allRules);
  return run.run();
}
