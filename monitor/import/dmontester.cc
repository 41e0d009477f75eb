/*
** tester: the developer harness of the library. It opens the repository
** file MON_TESTER_REPOSITORY of the current directory, makes three fields
** and three rules there, edits the first rule to long texts, and dumps the
** list of every rule, writing each step to the log MON_TESTER_LOG (emptied
** first). A failed step logs an ERROR line and the next step runs.
**
** The harness never ends its host: where the repository cannot be opened
** or the rules cannot be listed it writes the ERROR line to its log and to
** standard error, closes its session and returns. Without a log it writes
** one line to standard error and returns. Tested by dmontester_test.cc.
*/
#include <stdio.h>

#include <string>

#include "vqmon.h"

/* The harness's two settings: files of the current directory. */
#define MON_TESTER_LOG "vqmon_tester.log"
#define MON_TESTER_REPOSITORY "vqmon_tester.vqrepo"

namespace {

/* One run of the harness: its log, its session and the ids it keeps. */
struct Harness {
  FILE* log;
  DmonSession* session;
  int ruleIds[3] = {0, 0, 0};
  int metricId = 0; /* never set by a run: rule 3's use refers to metric 0 */

  void info(const char* step, const char* text) {
    fprintf(log, "INFO: %s: %s\n", step, text);
    fflush(log);
  }
  void error(const char* label, const VqbString& text) {
    fprintf(log, "ERROR: %s: %s\n", label, text.c_str());
    fflush(log);
  }
  /* An ERROR line that ends the run: also on standard error. */
  void fatal(const char* label, const VqbString& text) {
    error(label, text);
    fprintf(stderr, "ERROR: %s: %s\n", label, text.c_str());
  }

  void createFields(DmonAdmin* admin) {
    info("createFields", "create a field called ADDRESS");
    static const char* const fields[][2] = {
        {"ADDRESS", "This is an address"}, {"FIELD1", "Field one"}, {"FIELD2", "Field two"}};
    for (const auto& f : fields) {
      DmonField* field = admin->createField();
      field->setName(VqbString(f[0]));
      field->setDescription(VqbString(f[1]));
      if (field->save(true) == 1) {
        error("createFields", field->getLastError());
        field->release();
        return;
      }
      field->release();
    }
  }

  /* Saves a new rule of the harness; false (an ERROR line) when refused. */
  bool saveRule(DmonRule* rule, int index) {
    std::string label = "createRule " + std::to_string(index + 1);
    if (rule->save(false) == 1) {
      error(label.c_str(), rule->getLastError());
      rule->release();
      return false;
    }
    ruleIds[index] = rule->getId();
    rule->release();
    return true;
  }

  void createRules(DmonAdmin* admin) {
    info("createRules", "creating 3 rules");
    static const char* const names[] = {"New Rule 1", "New Rule 2", "New Rule 3"};
    for (int i = 0; i < 3; i++) {
      DmonRule* rule = admin->createRule2();
      rule->setName(VqbString(names[i]));
      rule->setExpression(VqbString("false"));
      rule->setGroupBy(VqbString("name,contact"));
      rule->setType(VqbString("SET"));
      if (i == 0) rule->addField(VqbString("ADDRESS"));
      if (i == 2) {
        rule->addField(VqbString("FIELD1"));
        rule->addField(VqbString("FIELD2"));
        rule->clearCustomMetrics();
        DmonCustomMetricMapper* mapper = rule->addCustomMetric((unsigned)metricId);
        mapper->addInputMapping(VqbString("FIELD1"), VqbString("CMIN1"));
        mapper->addInputMapping(VqbString("FIELD2"), VqbString("CMIN2"));
        mapper->addOutputMapping(VqbString("CMOUT1"), VqbString("METRICOUTFIELD"));
      }
      if (!saveRule(rule, i)) return;
    }
    DmonRule* third = admin->getRule(ruleIds[2]);
    if (third == nullptr) {
      error("createRule 3", session->getLastError());
      return;
    }
    third->clearFields();
    third->addField(VqbString("FIELD1"));
    if (third->save(false) == 1) error("createRule 3", third->getLastError());
    third->release();
  }

  void manipulateRules(DmonAdmin* admin) {
    info("manipulateRules", "Edit first rule");
    DmonRule* rule = admin->getRule(ruleIds[0]);
    if (rule == nullptr) {
      fprintf(log, "Couldnt find rule %d\n", ruleIds[0]);
      fflush(log);
      return;
    }
    std::string name = "This is the new ", meta;
    for (int i = 0; i < 11; i++) name += "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
    name += "description";
    for (int i = 0; i < 12; i++) meta += "Long Meta Data 1 2 3 4 5 6 7 8 9 0 ";
    rule->setName(VqbString(name.c_str()));
    rule->setMeta(VqbString(meta.c_str()));
    if (rule->save(false) == 1) error("manipulateRules 1", rule->getLastError());
    rule->release();
  }

  /* false when the rules cannot be listed */
  bool listRules(DmonAdmin* admin) {
    DmonCursor* rules = admin->listRulesOfRuleSet(-1);
    if (rules == nullptr) {
      fatal("listRules", session->getLastError());
      return false;
    }
    fprintf(log, "Cursor: %s\n", "listRules");
    for (int c = 0; c < rules->getColumnCount(); c++) fprintf(log, "_%s_ ", rules->getColumnName(c).c_str());
    fprintf(log, "\n");
    while (rules->next() == 1) {
      for (int c = 0; c < rules->getColumnCount(); c++) fprintf(log, "[%s]", rules->getString(c).c_str());
      fprintf(log, "\n");
      fflush(log);
    }
    rules->release();
    return true;
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void tester() {
  FILE* log = fopen(MON_TESTER_LOG, "w+");
  if (log == nullptr) {
    fprintf(stderr, "ERROR: tester: the log file " MON_TESTER_LOG " cannot be written.\n");
    return;
  }
  Harness h{log, createDmonSession()};
  if (!h.session->openSqliteFile(VqbString(MON_TESTER_REPOSITORY))) {
    h.fatal("openSqliteFile", h.session->getLastError());
  } else if (DmonAdmin* admin = h.session->getAdmin()) {
    h.createFields(admin);
    h.createRules(admin);
    h.manipulateRules(admin);
    h.listRules(admin);
  } else {
    h.fatal("getAdmin", h.session->getLastError());
  }
  h.session->close();
  fclose(log);
}
