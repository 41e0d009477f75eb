// vqmonrun: a monitoring task over a CSV table with the monitoring library
// libvqmon99.so, as a host of the library does. It opens a repository (a
// SQLite file, made when it does not exist, or a data source through the
// data-access layer), defines the table's columns as fields and the rules,
// events and task of a task file in it (or updates those of the same
// names), runs the task over the table's rows, and prints the trigger count
// of each rule and the dashboard scores of the interval that holds the run.
// It exists so that a user can try rules without writing a host;
// docs/monitoring.md runs its examples through it.
//
//   vqmonrun [-c CONFIG] [-v] (-f REPOSITORY | -d DATA_SOURCE[:QUALIFIER]) TASK.json TABLE.csv
//   vqmonrun -t
//
// -c names the configuration file (KEY = VALUE lines) that the library
// reads through VQ_CONFIG_FILE; -v prints the run's log lines to stderr;
// -t prints, as Markdown tables, what a new repository and the rule engine
// offer: the event actions, the standard metrics and the expression
// functions.
// The task file is a JSON object:
//   "task"   the task's name (also its dashboard's)
//   "fields" column name -> "integer", "real", "text", "date" or
//            "boolean" (columns not named are texts)
//   "rules"  [{"name", "type" ("ROW", "GROUP" or another), "expression",
//            "groupBy" (GROUP rules), "fields" (the fields the rule hands its
//            events; default: those the expression names),
//            "dimension" (by name; default the first), "weight" (1)}]
//   "events" [{"rule", "code", "data"}] (the data XML of an event action)
//   "threshold" {"name", "levels": [{"name", "from", "to"}]}: the threshold
//            of every rule of the task and of its dashboard (default the
//            repository's first), levels from "from" up to "to" (up to and
//            with 100 for the last)
// The table's first line names its columns; an empty cell is a null value
// (vqmonrun_table.h reads it).
// While the task runs, a line "N rows done" goes to stderr about once a
// second when stderr is a terminal. A row the run refuses (the rule engine,
// or an event action that failed) is named on stderr as it comes; the
// report is printed whatever happened. Exit status: 0 when the run
// completed, 1 when it failed (the last line of stderr then gives the
// run's recorded result: what failed, how many times, the first text), 2
// for wrong arguments or a task file whose keys hold values of another
// kind than the above (the message names the key and the kind it takes).
// The report is the run's own execution, told apart from other runs of the
// task (at the same time, in the same repository) by its execution name
// "vqmonrun <pid>@<host>". Tested by docs/test_docs.py, vqmonrun_test.py
// and the tests of examples/CMakeLists.txt.

// OS headers kept: a host of the public headers only takes the system's calls as any host does.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "vqmon.h"
#include "vqmonrun_table.h"
#include "vqmonrun_taskfile.h"

namespace {

const char k_usage[] =
    "usage: vqmonrun [-c CONFIG] [-v] (-f REPOSITORY | -d DATA_SOURCE[:QUALIFIER]) TASK.json TABLE.csv\n"
    "       vqmonrun -t\n";

struct Options {
  const char* config = nullptr;
  const char* file = nullptr;
  const char* dataSource = nullptr;
  const char* task = nullptr;
  const char* table = nullptr;
  bool verbose = false;
  bool eventTypes = false;
};

bool parse(int argc, char** argv, Options* o) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; i++) {
    const char* flag = argv[i];
    if (strcmp(flag, "-v") == 0 || strcmp(flag, "-t") == 0) {
      (flag[1] == 'v' ? o->verbose : o->eventTypes) = true;
      continue;
    }
    if (strlen(flag) != 2 || i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (flag[1] == 'c') o->config = value;
    else if (flag[1] == 'f') o->file = value;
    else if (flag[1] == 'd') o->dataSource = value;
    else return false;
  }
  if (o->eventTypes) return i == argc && o->file == nullptr && o->dataSource == nullptr && o->config == nullptr;
  if (i + 2 != argc || (o->file == nullptr) == (o->dataSource == nullptr)) return false;
  o->task = argv[i];
  o->table = argv[i + 1];
  return true;
}

/* ---- the table -------------------------------------------------------------------------------- */

bool readTable(const char* path, MonTable* table, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = std::string("cannot read ") + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (monReadTable(text.str(), table, why)) return true;
  *why = std::string(path) + ", " + *why;
  return false;
}

/* ---- the definitions ---------------------------------------------------------------------------- */

/* The id of the first row of a cursor of ids in column 0, or -1. */
int firstId(DmonCursor* rows) {
  int id = -1;
  if (rows != nullptr && rows->next() == 1) id = rows->getInt(0);
  if (rows != nullptr) rows->release();
  return id;
}

/* The task fields a rule reads: those its expression names, directly or
** in a standard metric "SM$field$metric" / "HSM$field$metric". */
std::vector<std::string> fieldsOf(DmonAdmin* admin, const std::string& expression,
                                  const std::vector<std::string>& columns) {
  std::set<std::string> known(columns.begin(), columns.end());
  std::vector<std::string> out;
  DmonCursor* symbols = admin->listExpressionSymbols(VqbString(expression.c_str()));
  while (symbols != nullptr && symbols->next() == 1) {
    std::string name = symbols->getString(0).str();
    size_t first = name.find('$'), last = name.rfind('$');
    if (first != std::string::npos && last > first) name = name.substr(first + 1, last - first - 1);
    if (known.count(name) && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  if (symbols != nullptr) symbols->release();
  return out;
}

struct Failure {
  std::string text;
  int status = 1;
};

void check(bool ok, DmonSession* session, const std::string& what) {
  if (!ok) throw Failure{what + ": " + session->getLastError().str()};
}

/* Saves an object with overwrite; a failure names what and why. */
template <class T>
void save(T* object, const std::string& what) {
  if (object->save(true) != 0) throw Failure{what + " cannot be saved: " + object->getLastError().str()};
}

/* The id of the row whose name (column 1) is the text of name (column 0
** the id); a name that none bears fails. */
int idByName(DmonCursor* rows, const Json::Value& name) {
  int id = -1;
  while (rows != nullptr && rows->next() == 1)
    if (id < 0 && rows->getString(1).str() == name.asString()) id = rows->getInt(0);
  if (rows != nullptr) rows->release();
  if (id < 0) throw Failure{"no dimension is named " + name.asString()};
  return id;
}

/* The task file's threshold, made or updated by name: its levels in order,
** each from its "from" (inclusive) to its "to" (exclusive, but for a level
** that ends at 100). Answers its id. */
int defineThreshold(DmonSession* session, const Json::Value& spec) {
  DmonAdmin* admin = session->getAdmin();
  std::string name = spec["name"].asString();
  int id = -1;
  DmonCursor* rows = admin->listThresholds(-1);
  while (rows != nullptr && rows->next() == 1)
    if (rows->getString(1).str() == name) id = rows->getInt(0);
  if (rows != nullptr) rows->release();
  DmonThreshold* threshold = id >= 0 ? admin->getThreshold(id) : admin->createThreshold();
  check(threshold != nullptr, session, "the threshold " + name);
  threshold->setName(VqbString(name.c_str()));
  threshold->clearLevels();
  int value = 1;
  for (const Json::Value& level : spec["levels"]) {
    int from = level["from"].asInt(), to = level["to"].asInt();
    if (!threshold->addLevel(VqbString(level["name"].asString().c_str()), from, true, to, to == 100, value++))
      throw Failure{"the level " + level["name"].asString() + " of " + name + ": " +
                    threshold->getLastError().str()};
  }
  save(threshold, "the threshold " + name);
  id = threshold->getId();
  threshold->release();
  return id;
}

/* The fields, rules, task and dashboard of the task file, made or updated
** by name; answers the task id and writes the dashboard id and the rule ids
** by name. */
int define(DmonSession* session, const Json::Value& spec, const std::vector<std::string>& columns, int* dashboard,
           std::map<std::string, int>* rules) {
  DmonAdmin* admin = session->getAdmin();
  check(admin != nullptr, session, "the repository");
  for (const std::string& name : columns) {
    DmonField* field = admin->getField(VqbString(name.c_str()));
    if (field == nullptr) field = admin->createField();
    field->setName(VqbString(name.c_str()));
    save(field, "the field " + name);
    field->release();
  }
  for (const Json::Value& r : spec["rules"]) {
    std::string name = r["name"].asString();
    int id = firstId(admin->findRulesByName(VqbString(name.c_str())));
    DmonRule* rule = id >= 0 ? admin->getRule(id) : admin->createRule2();
    check(rule != nullptr, session, "the rule " + name);
    rule->setName(VqbString(name.c_str()));
    rule->setType(VqbString(r.get("type", "ROW").asString().c_str()));
    rule->setExpression(VqbString(r["expression"].asString().c_str()));
    rule->setGroupBy(VqbString(r.get("groupBy", "").asString().c_str()));
    rule->clearFields();
    std::vector<std::string> fields;
    if (r.isMember("fields"))
      for (const Json::Value& f : r["fields"]) fields.push_back(f.asString());
    else
      fields = fieldsOf(admin, r["expression"].asString(), columns);
    for (const std::string& f : fields) rule->addField(VqbString(f.c_str()));
    save(rule, "the rule " + name);
    (*rules)[name] = rule->getId();
    rule->release();
  }
  int threshold = spec.isMember("threshold") ? defineThreshold(session, spec["threshold"]) : -1;
  std::string name = spec["task"].asString();
  int id = firstId(admin->findTasksByName(VqbString(name.c_str())));
  DmonJob* task = id >= 0 ? admin->getTask(id) : admin->createTask2();
  check(task != nullptr, session, "the task " + name);
  task->setName(VqbString(name.c_str()));
  task->clearRules();
  for (const Json::Value& r : spec["rules"]) {
    int rule = (*rules)[r["name"].asString()];
    task->addRule(rule);
    if (r.isMember("dimension")) task->setRuleDimension(rule, idByName(admin->listDimensions(-1), r["dimension"]));
    if (r.isMember("weight")) task->setRuleWeight(rule, r["weight"].asDouble());
    if (threshold >= 0) task->setRuleThreshold(rule, threshold);
  }
  task->clearEvents();
  for (const Json::Value& e : spec["events"]) {
    std::string rule = e["rule"].asString();
    if (!rules->count(rule)) throw Failure{"the event of " + rule + " names no rule of the task"};
    task->addEvent((*rules)[rule], VqbString(e["code"].asString().c_str()), VqbString(e["data"].asString().c_str()));
  }
  save(task, "the task " + name);
  id = task->getId();
  task->release();
  *dashboard = -1;
  DmonCursor* groups = admin->listReportGroups(-1);
  while (groups != nullptr && groups->next() == 1)
    if (groups->getString(1).str() == name) *dashboard = groups->getInt(0);
  if (groups != nullptr) groups->release();
  DmonReportGroup* group = *dashboard >= 0 ? admin->getReportGroup(*dashboard) : admin->createReportGroup();
  check(group != nullptr, session, "the dashboard " + name);
  group->setName(VqbString(name.c_str()));
  if (threshold >= 0) {
    check(group->setThreshold(threshold), session, "the dashboard's threshold");
    for (int m = 0; m < group->getMemberCount(); m++) group->setMemberThreshold(m, threshold);
  }
  save(group, "the dashboard " + name);
  *dashboard = group->getId();
  group->release();
  return id;
}

/* ---- the run ------------------------------------------------------------------------------------ */

/* The host of the run: its log lines go to stderr with -v. */
class Host final : public DmonExecHost {
 public:
  explicit Host(bool verbose) : verbose_(verbose) {}
  bool queryHost(int, const VqbString&) override { return true; }
  void logMessage(const VqbString& text) override {
    if (verbose_) fprintf(stderr, "vqmonrun: %s\n", text.c_str());
  }
  void noticeHostA(int, const VqbString&) override {}
  void noticeHostB(int, const VqbString&) override {}
  void raiseEvent(const VqbString& name, const VqbString* pairs, int count) override {
    std::string line = "event " + name.str();
    for (int i = 0; i < count; i++) line += " " + pairs[2 * i].str() + "=" + pairs[2 * i + 1].str();
    printf("%s\n", line.c_str());
  }

 private:
  bool verbose_;
};

/* When the program started: the seconds of progress count from here, so
** that a run whose reading and set-up took the time still shows a line as
** soon as its rows go. */
const time_t g_started = time(nullptr);

/* Feeds the rows; writes a progress line to stderr about once a second
** when it is a terminal. Answers the number of rows the run refused. */
size_t runRows(DmonSession* session, DmonExec* exec, const MonTable& table, const std::vector<int>& types) {
  size_t refused = 0;
  bool progress = isatty(2) != 0;
  time_t last = g_started;
  std::vector<VqbDatavar> values(table.columns.size());
  for (size_t r = 0; r < table.rows.size(); r++) {
    for (size_t c = 0; c < table.columns.size(); c++) {
      if (!monValueOf(table.rows[r][c], table.quoted[r][c], types[c], &values[c]))
        throw Failure{"row " + std::to_string(r + 1) + ": '" + table.rows[r][c] + "' is not a value of the " +
                      "type of " + table.columns[c]};
      exec->setFieldValue((int)c, values[c], false);
    }
    if (!exec->processRow()) {
      refused++;
      fprintf(stderr, "vqmonrun: row %zu: %s\n", r + 1, session->getLastError().c_str());
    }
    if (progress && time(nullptr) != last) {
      last = time(nullptr);
      fprintf(stderr, "vqmonrun: %zu rows done\n", r + 1);
    }
  }
  return refused;
}

/* The execution name that tells this run apart from every other run of
** the same task at the same time: the process and its host. */
std::string executionName() {
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return "vqmonrun " + std::to_string((long)getpid()) + "@" + host;
}

/* The run's own execution of the task: the newest of its name (column 3,
** EX_DESC, of DmonView::listExecutions), with its result (column 4);
** -1 when there is none. */
int ownExecution(DmonView* view, int task, const std::string& name, std::string* result) {
  DmonCursor* rows = view->listAllExecutions(task, true);
  int id = -1;
  while (rows != nullptr && id < 0 && rows->next() == 1)
    if (rows->getString(3).str() == name) {
      id = rows->getInt(0);
      *result = rows->getString(4).str();
    }
  if (rows != nullptr) rows->release();
  return id;
}

std::string number(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.4g", value);
  return text;
}

/* The trigger count of each rule of the execution. */
void printTriggers(DmonView* view, int execution) {
  DmonCursor* counts = view->listTriggerCounts(execution);
  printf("trigger counts:\n");
  while (counts != nullptr && counts->next() == 1)
    printf("  %s (%s): %d\n", counts->getString(1).c_str(), counts->getString(3).c_str(), counts->getInt(2));
  if (counts != nullptr) counts->release();
}

/* The rows that "LOGREPOS" events logged, each rule's header row (row 0,
** the logged fields' names) first; nothing when none was logged. */
void printRowLog(DmonView* view, int execution, const std::map<std::string, int>& rules) {
  DmonCursor* rows = view->getRowLog(execution, -1, -1, -1, true);
  bool first = true;
  while (rows != nullptr && rows->next() == 1) {
    if (first) printf("row log:\n");
    first = false;
    std::string rule = std::to_string(rows->getInt(0));
    for (const auto& [name, id] : rules)
      if (id == rows->getInt(0)) rule = name;
    std::string line = "  " + rule + " " + std::to_string(rows->getInt(1)) + ":";
    for (int c = 2; c < rows->getColumnCount(); c++)
      if (!rows->isNull(c)) line += (c == 2 ? " " : " | ") + rows->getString(c).str();
    printf("%s\n", line.c_str());
  }
  if (rows != nullptr) rows->release();
}

/* The values that the task's "TOLVCONF" events set in the executor, by
** the keys their data names, in the order the data names them. */
std::vector<std::pair<std::string, std::string>> valuesSet(DmonExec* exec, const Json::Value& spec) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Json::Value& e : spec["events"]) {
    if (e["code"].asString() != "TOLVCONF") continue;
    std::string data = e["data"].asString();
    for (size_t at = data.find("<key>"); at != std::string::npos; at = data.find("<key>", at + 1)) {
      size_t end = data.find("</key>", at);
      if (end == std::string::npos) break;
      std::string key = data.substr(at + 5, end - at - 5);
      bool seen = false;
      for (const auto& kv : out) seen |= kv.first == key;
      if (seen) continue;
      VqbString value = exec->getValue(VqbString(key.c_str()));
      out.emplace_back(key, value.isNull() ? "(none)" : value.str());
    }
  }
  return out;
}

/* " (level)": the level of a threshold's text ("name,description,count|"
** then "name,[low-high),value|" per level, "[" "]" inclusive bounds) that
** holds score x 100; nothing when none does. */
std::string levelOf(const std::string& threshold, double score) {
  double at = score * 100.0;
  size_t bar = threshold.find('|');
  while (bar != std::string::npos && bar + 1 < threshold.size()) {
    size_t next = threshold.find('|', bar + 1);
    std::string level = threshold.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
    bar = next;
    char open = 0, close = 0;
    double low = 0, high = 0;
    size_t comma = level.find(',');
    if (comma == std::string::npos ||
        sscanf(level.c_str() + comma + 1, "%c%lf-%lf%c", &open, &low, &high, &close) != 4)
      continue;
    bool above = open == '[' ? at >= low : at > low;
    bool below = close == ']' ? at <= high : at < high;
    if (above && below) return " (" + level.substr(0, comma) + ")";
  }
  return "";
}

/* The dashboard's scores of the interval that holds the run (interval 0):
** the task's rules, the dimensions and the dashboard. */
void printScores(DmonView* view, DmonSession* session, int dashboard) {
  DmonCursor* scores = view->listReportGroupData(dashboard, -1, -1, -1, false);
  if (scores == nullptr) {
    printf("dashboard scores: none: %s\n", session->getLastError().c_str());
    return;
  }
  std::map<std::string, int> column;
  for (int c = 0; c < scores->getColumnCount(); c++) column[scores->getColumnName(c).str()] = c;
  printf("dashboard scores:\n");
  while (scores->next() == 1) {
    if (scores->getInt(column["INTERVAL"]) != 0) continue;
    int type = scores->getInt(column["TYPE"]);
    std::string line = "  " + view->getObjectTypeName(type).str() + " " + scores->getString(column["NAME"]).str();
    if (type == 2)
      line += " / " + scores->getString(column["RULE_NAME"]).str() + ": rows " +
              number(scores->getDouble(column["ROWS"])) + ", triggers " +
              number(scores->getDouble(column["TRIGGERS"])) + ",";
    double score = scores->getDouble(column["SCORE"]);
    line += " score " + number(score) + levelOf(scores->getString(column["THRESHOLD"]).str(), score);
    printf("%s\n", line.c_str());
  }
  scores->release();
}

/* The event types of a new repository, made in the temporary directory
** for the question and removed again. */
int printEventTypes() {
  const char* tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/vqmonrun.XXXXXX";
  if (mkdtemp(&dir[0]) == nullptr) throw Failure{"no scratch directory in " + dir};
  std::string path = dir + "/events.vqrepo";
  DmonSession* session = createDmonSession();
  bool made = session->createSqliteFile(VqbString(path.c_str()), VqbString(""));
  DmonAdmin* admin = made ? session->getAdmin() : nullptr;
  /* (cursor, its columns to print) per table */
  DmonCursor* types = admin != nullptr ? admin->listEventTypes() : nullptr;
  DmonCursor* metrics = admin != nullptr ? admin->listStandardMetrics() : nullptr;
  DmonCursor* functions = admin != nullptr ? admin->listExpressionFunctions() : nullptr;
  std::string why = session->getLastError().str();
  auto rows = [](DmonCursor* cursor, std::vector<int> columns) {
    std::vector<std::vector<std::string>> out;
    while (cursor != nullptr && cursor->next() == 1) {
      out.emplace_back();
      for (int c : columns) out.back().push_back(cursor->getString(c).str());
    }
    if (cursor != nullptr) cursor->release();
    return out;
  };
  bool read = types != nullptr && metrics != nullptr && functions != nullptr;
  auto events = rows(types, {0, 1});
  auto standard = rows(metrics, {0, 1});
  auto calls = rows(functions, {0, 1, 2, 3});
  session->close();
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((path + suffix).c_str());
  rmdir(dir.c_str());
  if (!read) throw Failure{"the repository's tables cannot be read: " + why};
  printf("| Event code | What it does |\n|---|---|\n");
  for (const auto& r : events) printf("| `%s` | %s |\n", r[0].c_str(), r[1].c_str());
  printf("\n| Standard metric | What it is |\n|---|---|\n");
  for (const auto& r : standard) printf("| `%s` | %s |\n", r[0].c_str(), r[1].c_str());
  printf("\n| Function | Parameters | Result | What it does |\n|---|---|---|---|\n");
  for (const auto& r : calls)
    printf("| `%s` | %s | %s | %s |\n", r[0].c_str(), r[1].c_str(), r[2].c_str(), r[3].c_str());
  return 0;
}

/* A session on the repository of the options: the data source, or the
** file, made when it does not exist. */
DmonSession* open(const Options& o) {
  DmonSession* session = createDmonSession();
  bool opened;
  std::string what;
  if (o.dataSource != nullptr) {
    std::string text = o.dataSource;
    size_t colon = text.find(':');
    std::string qualifier = colon == std::string::npos ? "" : text.substr(colon + 1);
    opened = session->connectDataSource(VqbString(text.substr(0, colon).c_str()), VqbString(qualifier.c_str()));
    what = "the data source " + text;
  } else {
    struct stat st;
    opened = stat(o.file, &st) == 0 ? session->openSqliteFile(VqbString(o.file))
                                    : session->createSqliteFile(VqbString(o.file), VqbString(""));
    what = std::string("the repository ") + o.file;
  }
  if (opened) return session;
  std::string why = session->getLastError().str();
  session->close();
  throw Failure{what + " does not open: " + why};
}

int run(const Options& o) {
  if (o.eventTypes) return printEventTypes();
  Json::Value spec;
  {
    std::ifstream in(o.task);
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &spec, &errors) || !spec.isObject())
      throw Failure{std::string(o.task) + " is not a JSON object" + (errors.empty() ? "" : ": " + errors)};
    std::string wrong = monCheckTaskFile(spec);
    if (!wrong.empty()) throw Failure{std::string(o.task) + ": " + wrong, 2};
  }
  MonTable table;
  std::string why;
  if (!readTable(o.table, &table, &why)) throw Failure{why};
  std::vector<int> types;
  for (const std::string& column : table.columns) {
    std::string kind = spec["fields"].get(column, "text").asString();
    types.push_back(monTypeOf(kind));
    if (types.back() < 0) throw Failure{"the field " + column + " has the unknown type " + kind};
  }
  /* The library reads its options once, from the file VQ_CONFIG_FILE names,
  ** and only logs a file it cannot read. */
  if (o.config != nullptr && access(o.config, R_OK) != 0)
    throw Failure{std::string("the configuration file ") + o.config + " cannot be read"};
  if (o.config != nullptr) setenv("VQ_CONFIG_FILE", o.config, 1);
  /* The host outlives every session of the run, which may call it until
  ** it closes. */
  Host host(o.verbose);
  DmonSession* session = open(o);
  struct Close {
    DmonSession* s;
    ~Close() {
      if (s != nullptr) s->close();
    }
  } closing{session};
  int dashboard = -1;
  std::map<std::string, int> rules;
  int task = define(session, spec, table.columns, &dashboard, &rules);
  DmonExec* exec = session->getExec();
  check(exec != nullptr, session, "the executor");
  for (size_t c = 0; c < table.columns.size(); c++)
    exec->addField(VqbString(table.columns[c].c_str()), types[c], types[c] == VQB_TYPE_TEXT ? 255 : 0, false);
  /* The run context handed to the rule engine and every event action: the
  ** actions that reach outside (mail, files, programs, jobs, services) run
  ** only with one, whatever it points to. */
  std::string name = executionName();
  check(exec->start(task, &host, &host, VqbString(name.c_str()), VqbString(""), -1, dashboard), session,
        "the task does not start");
  size_t refused = runRows(session, exec, table, types);
  bool finished = exec->finish();
  std::string unfinished = finished ? "" : session->getLastError().str();
  std::vector<std::pair<std::string, std::string>> values = valuesSet(exec, spec);
  /* The event actions end with the session, writing what they kept (the
  ** row log); the report reads the repository in a session of its own. */
  session->close();
  closing.s = nullptr;
  try {
    closing.s = session = open(o);
  } catch (const Failure& failure) {
    /* A repository gone away: what the run could not record comes first. */
    if (finished) throw;
    throw Failure{"the run failed: " + unfinished + "; and its report cannot be read: " + failure.text};
  }
  DmonView* view = session->getView();
  check(view != nullptr, session, "the view");
  std::string result;
  int execution = ownExecution(view, task, name, &result);
  if (execution < 0) throw Failure{"the execution of the run cannot be read: " + session->getLastError().str()};
  printf("task %s: %zu rows\n", spec["task"].asString().c_str(), table.rows.size());
  printTriggers(view, execution);
  printRowLog(view, execution, rules);
  if (!values.empty()) printf("values set by events:\n");
  for (const auto& [key, value] : values) printf("  %s = %s\n", key.c_str(), value.c_str());
  printScores(view, session, dashboard);
  /* What the run recorded decides: a run with refused rows or failed
  ** actions is failed, whatever the report showed. */
  if (finished && refused == 0 && result == "Completed successfully") return 0;
  if (result.empty()) result = unfinished;
  fprintf(stderr, "vqmonrun: the run failed (%zu of %zu rows refused): %s\n", refused, table.rows.size(),
          result.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) {
    fputs(k_usage, stderr);
    return 2;
  }
  try {
    return run(o);
  } catch (const Failure& failure) {
    fprintf(stderr, "vqmonrun: %s\n", failure.text.c_str());
    return failure.status;
  }
}
