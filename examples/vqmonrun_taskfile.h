// The kinds of the values of vqmonrun's task file: every key that the
// program reads holds a value of the kind it reads it as, so that no read
// of a parsed file can fail. It lives apart from the program so that its
// fuzz target (fuzz/fuzz_vqmonrun_taskfile.cc) checks files exactly as the
// program does, and then reads every value the way the program does.
//
// The kinds: "task" a text (required); "fields" an object of texts;
// "rules" a list of at least one object (required), each with "name" a
// text (required), "type", "expression", "groupBy" and "dimension" texts,
// "fields" a list of texts and "weight" a number; "events" a list of
// objects whose "rule", "code" and "data" are texts (required);
// "threshold" an object with "name" a text (required) and "levels" a list
// of objects with "name" a text (required), "from" and "to" whole numbers
// from 0 to 100. Other keys are not read.
// Tested by examples/vqmonrun_test.py and the fuzz target.
#ifndef EXAMPLES_VQMONRUN_TASKFILE_H
#define EXAMPLES_VQMONRUN_TASKFILE_H

#include <string>

#include <json/json.h>

namespace vqmonrun_taskfile {

/* The check of one file; fail ends it with the first value of another
** kind, named by its path ("rules"[0]."name") and the kind it takes. */
class Check {
 public:
  /* Empty when every value read is of its kind, else what is wrong. */
  std::string run(const Json::Value& spec) {
    try {
      all(spec);
    } catch (const std::string& wrong) {
      return wrong;
    }
    return "";
  }

 private:
  [[noreturn]] static void fail(const std::string& key, const char* kind) {
    throw (key.empty() ? std::string("the file") : key) + " must be " + kind;
  }
  static std::string path(const std::string& at, const std::string& key) { return at + "\"" + key + "\""; }
  static void text(const Json::Value& in, const std::string& key, bool required, const std::string& at) {
    if (!in.isMember(key)) {
      if (required) fail(path(at, key), "a text, which is missing");
      return;
    }
    if (!in[key].isString()) fail(path(at, key), "a text");
  }
  static const Json::Value& list(const Json::Value& in, const char* key, const std::string& at) {
    if (!in[key].isArray()) fail(path(at, key), "a list");
    return in[key];
  }
  static const Json::Value& object(const Json::Value& value, const std::string& at) {
    if (!value.isObject()) fail(at, "an object");
    return value;
  }
  static std::string item(const std::string& at, const char* key, Json::ArrayIndex i) {
    return path(at, key) + "[" + std::to_string(i) + "]";
  }
  static void all(const Json::Value& spec) {
    object(spec, "");
    text(spec, "task", true, "");
    if (spec.isMember("fields")) {
      const Json::Value& fields = object(spec["fields"], "\"fields\"");
      for (const std::string& name : fields.getMemberNames()) text(fields, name, true, "\"fields\".");
    }
    if (!spec.isMember("rules")) fail("\"rules\"", "a list of rules, which is missing");
    const Json::Value& rules = list(spec, "rules", "");
    if (rules.empty()) fail("\"rules\"", "a list of at least one rule");
    for (Json::ArrayIndex i = 0; i < rules.size(); i++) {
      std::string at = item("", "rules", i);
      const Json::Value& rule = object(rules[i], at);
      at += ".";
      text(rule, "name", true, at);
      for (const char* key : {"type", "expression", "groupBy", "dimension"}) text(rule, key, false, at);
      if (rule.isMember("fields")) {
        const Json::Value& fields = list(rule, "fields", at);
        for (Json::ArrayIndex f = 0; f < fields.size(); f++)
          if (!fields[f].isString()) fail(item(at, "fields", f), "a text");
      }
      if (rule.isMember("weight") && !rule["weight"].isNumeric()) fail(path(at, "weight"), "a number");
    }
    if (spec.isMember("events")) {
      const Json::Value& events = list(spec, "events", "");
      for (Json::ArrayIndex i = 0; i < events.size(); i++) {
        std::string at = item("", "events", i);
        const Json::Value& event = object(events[i], at);
        for (const char* key : {"rule", "code", "data"}) text(event, key, true, at + ".");
      }
    }
    if (spec.isMember("threshold")) {
      const Json::Value& threshold = object(spec["threshold"], "\"threshold\"");
      text(threshold, "name", true, "\"threshold\".");
      const Json::Value& levels = list(threshold, "levels", "\"threshold\".");
      for (Json::ArrayIndex i = 0; i < levels.size(); i++) {
        std::string at = item("\"threshold\".", "levels", i);
        const Json::Value& level = object(levels[i], at);
        at += ".";
        text(level, "name", true, at);
        for (const char* key : {"from", "to"}) {
          const Json::Value& bound = level[key];
          if (!bound.isInt() || bound.asInt() < 0 || bound.asInt() > 100)
            fail(path(at, key), "a whole number from 0 to 100");
        }
      }
    }
  }
};

}  // namespace vqmonrun_taskfile

/* Empty when every value of the parsed task file that vqmonrun reads is of
** the kind it reads it as; else the first one that is not, and the kind. */
inline std::string monCheckTaskFile(const Json::Value& spec) { return vqmonrun_taskfile::Check().run(spec); }

#endif /* EXAMPLES_VQMONRUN_TASKFILE_H */
