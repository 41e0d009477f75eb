/*
** The text of one repository statement and its bound values, built piece
** by piece: fixed pieces, qualified table names and the callers' int ids go
** into the text; names, codes, texts, reals and dates are always bound
** values. The statements that a copy of many objects runs once per object
** bind their ids too (bindId), so that their text is the same for every
** object and the back end prepares it once. Every read, write and update of
** the schema is built with it. The few helpers at the end are shared by
** the files of the schema's objects (mon_repos_rules.cc,
** mon_repos_tasks.cc, mon_repos_executions.cc, mon_repos_metrics.cc).
** Internal to monitor/repos. Tested through mon_repos_reads_test.cc and
** mon_repos_writes_test.cc.
*/
#ifndef MONITOR_REPOS_MON_REPOS_SQL_H
#define MONITOR_REPOS_MON_REPOS_SQL_H

#include <assert.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "mon_repos.h"

class MrSqlText {
 public:
  explicit MrSqlText(MonitorRepository* repository) : repository_(repository) {}
  MrSqlText& add(const char* text) {
    text_ += text;
    return *this;
  }
  /* Adds the qualified, quoted table name. */
  MrSqlText& table(const char* name) {
    text_ += repository_->qualifyName(name, true).str();
    return *this;
  }
  /* Adds an id of the caller in decimal. */
  MrSqlText& id(int value) {
    text_ += std::to_string(value);
    return *this;
  }
  /* Adds an id of the caller bound to a marker. Its value takes the
  ** marker's place among the values, also when the values of markers before
  ** it are added after it (as the value methods add them, in the order of
  ** their markers). */
  MrSqlText& bindId(int value) {
    size_t marker = 0;
    for (char c : text_) marker += c == '?';
    text_ += "?";
    VqbDatavar v;
    v.setInt(value);
    pinned_.emplace_back(marker, v);
    return *this;
  }
  /* Adds text only when on is true. */
  MrSqlText& addIf(bool on, const char* text) { return on ? add(text) : *this; }
  /* Adds text and a text value bound to its marker. */
  MrSqlText& bindText(const char* text, const char* value) {
    text_ += text;
    values_.emplace_back(VqbDatavar::owning(value));
    return *this;
  }
  MrSqlText& bindInt(const char* text, int value) {
    text_ += text;
    values_.emplace_back();
    values_.back().setInt(value);
    return *this;
  }
  /* A date condition: "WHERE " when the text has none yet (or always when
  ** allowWhere says so), else "AND ", then the condition. */
  MrSqlText& date(const VqbDate* date, const char* condition, bool allowWhere) {
    if (date == nullptr) return *this;
    text_ += allowWhere && text_.find("WHERE") == std::string::npos ? "WHERE " : "AND ";
    text_ += condition;
    values_.emplace_back();
    values_.back().setReal(date->asDouble());
    return *this;
  }
  /* Adds a bound real form of a date without text. */
  MrSqlText& dateValue(const VqbDate* date) {
    values_.emplace_back();
    values_.back().setReal(date->asDouble());
    return *this;
  }
  /* Adds "<prefix>1, <prefix>2, ..., <prefix>count" after a comma when the
  ** text so far ends in a column. */
  MrSqlText& numbered(const char* prefix, int count, bool& first) {
    for (int i = 1; i <= count; i++) {
      if (!first) text_ += ", ";
      first = false;
      text_ += prefix + std::to_string(i);
    }
    return *this;
  }
  VqbString text() const { return VqbString(text_.c_str()); }
  /* Adds a bound value without text (its marker is already in the text). */
  MrSqlText& value(const VqbDatavar& v) {
    values_.push_back(v);
    return *this;
  }
  MrSqlText& valueText(const char* v) { return value(VqbDatavar::owning(v)); }
  MrSqlText& valueInt(int64_t v) {
    values_.emplace_back();
    values_.back().setInt(v);
    return *this;
  }
  MrSqlText& valueReal(double v) {
    values_.emplace_back();
    values_.back().setReal(v);
    return *this;
  }
  /* The current date, bound as a date value: one instant for every date
  ** of the statement. */
  MrSqlText& valueNow() {
    if (now_ < 0) now_ = VqbDate::now().asDouble();
    values_.emplace_back();
    values_.back().setDate(now_);
    return *this;
  }
  /* A null value of type. */
  MrSqlText& valueNull(int type) {
    values_.emplace_back();
    values_.back().setNull(type);
    return *this;
  }
  DmonCursor* open(bool longTexts) {
    return call([&](const VqbString& sql, int n, auto... v) { return repository_->openQuery(longTexts, sql, n, v...); },
                (DmonCursor*)nullptr);
  }
  bool queryInt(int* out) {
    return call([&](const VqbString& sql, int n, auto... v) { return repository_->queryInt(false, sql, out, n, v...); },
                false);
  }
  /* Runs the statement (long texts as asked); rows, when given, receives
  ** the count of rows changed. */
  bool execute(bool longTexts, int* rows = nullptr) {
    return call([&](const VqbString& sql, int n, auto... v) { return repository_->execute(longTexts, sql, rows, n, v...); },
                false);
  }

 private:
  /* The operations take their values as a count and that many pointers:
  ** one expansion per count up to k_max_values. */
  static constexpr size_t k_max_values = 40;
  template <class Op, class R, size_t... I>
  R callWith(Op op, const VqbString& sql, std::index_sequence<I...>) {
    return op(sql, (int)sizeof...(I), (const VqbDatavar*)&values_[I]...);
  }
  template <class Op, class R, size_t N = 0>
  R dispatch(Op op, const VqbString& sql, R none) {
    if constexpr (N > k_max_values) {
      return none;
    } else {
      if (values_.size() == N) return callWith<Op, R>(op, sql, std::make_index_sequence<N>());
      return dispatch<Op, R, N + 1>(op, sql, none);
    }
  }
  template <class Op, class R>
  R call(Op op, R none) {
    placePinned();
    assert(values_.size() <= k_max_values);
    return dispatch<Op, R>(op, text(), none);
  }
  /* Merges the bound ids into the values at their markers' places. */
  void placePinned() {
    if (pinned_.empty()) return;
    std::vector<VqbDatavar> all;
    size_t next = 0, total = values_.size() + pinned_.size();
    for (size_t marker = 0, p = 0; marker < total; marker++) {
      if (p < pinned_.size() && pinned_[p].first == marker) all.push_back(pinned_[p++].second);
      else if (next < values_.size()) all.push_back(values_[next++]);
    }
    values_.swap(all);
    pinned_.clear();
  }

  MonitorRepository* repository_;
  double now_ = -1.0; /* the statement's current date, once asked */
  std::string text_;
  std::vector<VqbDatavar> values_;
  std::vector<std::pair<size_t, VqbDatavar>> pinned_; /* bindId's values by marker */
};


/* Runs work in a transaction of the repository: ended with a commit when
** work answers true (the answer is the commit's), rolled back otherwise. */
template <class Work>
bool mr_in_transaction(MonitorRepository* repository, Work work) {
  if (!repository->beginTransaction()) return false;
  if (!work()) {
    repository->endTransaction(false);
    return false;
  }
  return repository->endTransaction(true);
}

/* A string's text, or none for a null string: the bound value of a
** nullable column. */
inline const char* mr_text_of(const VqbString& s) { return s.isNull() ? nullptr : s.c_str(); }

/* One statement of a delete chain: "DELETE FROM <table><condition>", the
** id appended to the condition, or the name bound to its marker. */
struct MrDeleteStep {
  const char* table;
  const char* condition;
};

/* Runs the steps in order; false at the first failure. */
inline bool mr_run_deletes(MonitorRepository* repository, std::initializer_list<MrDeleteStep> steps, int id,
                           const VqbString* name = nullptr) {
  for (const MrDeleteStep& step : steps) {
    MrSqlText sql(repository);
    sql.add("DELETE FROM ").table(step.table).add(step.condition);
    if (name != nullptr)
      sql.valueText(name->c_str());
    else
      sql.id(id);
    if (!sql.execute(false)) return false;
  }
  return true;
}

/* The count of rows of table whose column is the id, into *count. */
inline bool mr_count_of(MonitorRepository* repository, const char* table, const char* condition, int id,
                        int* count) {
  return MrSqlText(repository).add("SELECT COUNT(*) FROM ").table(table).add(condition).id(id).queryInt(count);
}

/* The count of rules of the id into *count; false when it fails. */
inline bool mr_rule_exists(MonitorRepository* repository, int rule, int* count) {
  return MrSqlText(repository).add("SELECT COUNT(*) FROM ").table("RULE").add(" WHERE RU_ID = ?").valueInt(rule)
      .queryInt(count);
}

/* The name text of the notifications of deleted objects. */
inline constexpr char mr_deleted_name[] = "";

/* Tells the repository event manager of a change of an object (change 0
** for a new one, 1 for a deleted one), when there is a manager; its answer
** is not read. Defined in mon_repos.cc. */
void mr_notify_changed(MonitorRepository* repository, int change, const char* kind, int id, const VqbString& name);

/* Sets the values of one row of a bulk inserter in column order from
** column and ends the row; false with the inserter's text in error.
** Defined in mon_repos_bulk.cc. */
bool mr_write_row(MrBulkInsert* writer, int column, int g, const VqbDatavar* groups, int m,
                  const VqbDatavar* metrics, VqbString& error);

#endif /* MONITOR_REPOS_MON_REPOS_SQL_H */
