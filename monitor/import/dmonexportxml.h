/*
** The export files of custom metrics, rules and tasks. An item reads what
** its file holds from the source repository into one of the records below
** and hands it to the writer of its kind; the three writers share one
** document builder: the root "velquordocument" with "class" and "version"
** "1", one element for the object, element texts and attributes in the
** order of the file's layout, the file name joined to the directory and
** the document written whole through the DOM.
**
** Refusals. A file is written with exactly the texts it was given or not
** at all: a text with a NUL character, a control character other than
** tab, LF and CR, or bytes that are not UTF-8 fails the writer with a text
** naming the element, and no file appears. An identifier that names the
** file (a UUID, a task's code) and could leave the directory ('/', '\',
** NUL, "." or ".."; an empty code) fails with "The <kind> <text> cannot
** name an export file". Tested by dmonexportxml_test.cc and
** fuzz/fuzz_monitor_export_xml.cc.
*/
#ifndef MONITOR_IMPORT_DMONEXPORTXML_H
#define MONITOR_IMPORT_DMONEXPORTXML_H

#include <string>
#include <vector>

#include "vqmon.h"

/* A custom metric's file: "custom_metric_<uuid>.xml". */
struct MonCustomMetricDoc {
  VqbString uuid;
  int id = 0;
  VqbString name, preExpression, expression, postExpression;
  std::vector<VqbString> inputs, outputs;
};

/* A rule's file: "rule_<uuid>.xml". */
struct MonRuleDoc {
  struct Mapping {
    VqbString ruleField, metricField, type; /* type as stored: "I" or "O" */
  };
  struct MetricUse {
    int metric = 0;
    VqbString uuid;
    std::vector<Mapping> mappings;
  };
  VqbString uuid;
  int id = 0;
  VqbString display, name, type, expression, groupBy, user;
  std::vector<VqbString> fields;
  std::vector<MetricUse> metrics; /* one per use, in the rule's order */
};

/* A task's file: "task_<code>.xml". */
struct MonTaskDoc {
  struct Event {
    VqbString position, code, description, data;
  };
  struct Rule {
    int id = 0;
    VqbString uuid;
    std::vector<Event> events;
    std::vector<VqbString> fieldNames; /* one per row of the rule's details */
  };
  VqbString code;
  int id = 0;
  VqbString name, comment, createUser, createDate, displayName;
  int folderId = 0;
  VqbString modifyUser, modifyDate;
  std::vector<Rule> rules;
};

/* Each writes its file into directory: true when it was written; false
** with the reason in error, and then no new file exists. */
bool monWriteCustomMetricFile(const MonCustomMetricDoc& doc, const VqbString& directory, VqbString& error);
bool monWriteRuleFile(const MonRuleDoc& doc, const VqbString& directory, VqbString& error);
bool monWriteTaskFile(const MonTaskDoc& doc, const VqbString& directory, VqbString& error);

/* The names a rule and a task file give the files they refer to. */
VqbString monCustomMetricFileName(const VqbString& uuid);
VqbString monRuleFileName(const VqbString& uuid);

#endif /* MONITOR_IMPORT_DMONEXPORTXML_H */
