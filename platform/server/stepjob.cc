/*
** The job description of one step (its form is stated with
** stepLoadJobDescription in stepengine.h), read with JsonCpp. It lives in
** vqsrvplatform, beside the other JSON readers, so that the workflow
** library's platform layer stays free of JsonCpp.
**
** Tested by platform/flow/steps/stephost_test.cc.
*/
#include <json/json.h>
#include <stdlib.h>
#include <strings.h>

#include <memory>

#include "stepengine.h"

namespace {

/* A JSON scalar as a value: a text, an integer, a real, a boolean or null.
** false for an array or object. */
bool json_value(const Json::Value& j, VqbDatavar* out) {
  if (j.isNull()) return out->setNull(), true;
  if (j.isBool()) return out->setBool(j.asBool()), true;
  if (j.isInt64()) return out->setInt(j.asInt64()), true;
  if (j.isDouble()) return out->setReal(j.asDouble()), true;
  if (j.isString()) {
    std::string t = j.asString();
    return out->assign(VQB_TYPE_TEXT, t.data(), t.size());
  }
  return false;
}

std::string join_path(const char* base, const std::string& name) {
  if (name.empty() || name[0] == '/' || base == nullptr || *base == '\0') return name;
  std::string b = base;
  return b.back() == '/' ? b + name : b + "/" + name;
}

/* The options and parameters whose values are folders or files: a
** relative one is read from the description's folder, as the parents
** are. */
const char* const kPathOptions[] = {"BASE/TEMP", "BASE/SORTTEMP", "CLUSTER/TEMP", "BASE/PLUGIN_PATH"};
const char* const kPathParameters[] = {"BASE/SORTTEMP", "CLUSTER/TEMP", "SORTTEMP", "STATEFILEPREFIX", "STATEFILE"};

template <size_t N>
bool names_path(const char* const (&table)[N], const std::string& name) {
  for (const char* t : table)
    if (strcasecmp(t, name.c_str()) == 0) return true;
  return false;
}

/* The system's temporary folder: TMPDIR when it is set, else /tmp. */
std::string system_temp() {
  const char* t = getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

bool read_int(const Json::Value& root, const char* key, int* out, std::string* error) {
  if (!root.isMember(key)) return true;
  if (!root[key].isInt()) return *error = std::string("\"") + key + "\" is not an integer", false;
  *out = root[key].asInt();
  return true;
}

}  // namespace

bool stepLoadJobDescription(const char* text, size_t size, const char* baseDir, StepHost* host,
                            StepJobDescription* job, std::string* error) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["rejectDupKeys"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string why;
  if (!reader->parse(text, text + size, &root, &why)) return *error = "the job description is not JSON: " + why, false;
  if (!root.isObject()) return *error = "the job description is not a JSON object", false;
  if (!root["step"].isString() || root["step"].asString().empty())
    return *error = "the job description names no step (\"step\")", false;
  job->step = root["step"].asString();
  /* The run mode is 1 (a production run) unless the description says otherwise. */
  int runMode = 1, threads = 1, maxChild = 0;
  if (!read_int(root, "flags", &job->flags, error) || !read_int(root, "runMode", &runMode, error) ||
      !read_int(root, "threads", &threads, error) || !read_int(root, "maxChildIndex", &maxChild, error))
    return false;
  host->setRunMode(runMode);
  host->setThreadCount(threads);
  host->setMaxChildIndex(maxChild);

  const Json::Value& params = root["parameters"];
  if (!params.isNull() && !params.isObject()) return *error = "\"parameters\" is not an object", false;
  for (const std::string& name : params.getMemberNames()) {
    const Json::Value& v = params[name];
    if (v.isArray()) {
      std::vector<std::vector<VqbDatavar>> rows;
      for (const Json::Value& row : v) {
        if (!row.isArray()) return *error = "a row of the list \"" + name + "\" is not an array", false;
        std::vector<VqbDatavar> cells(row.size());
        for (Json::ArrayIndex c = 0; c < row.size(); c++)
          if (!json_value(row[c], &cells[c]))
            return *error = "a cell of the list \"" + name + "\" is not a text, number, boolean or null", false;
        rows.push_back(std::move(cells));
      }
      host->setParameterList(name.c_str(), rows);
      continue;
    }
    VqbDatavar value;
    if (!json_value(v, &value)) return *error = "the parameter \"" + name + "\" is an object", false;
    if (v.isString() && names_path(kPathParameters, name)) {
      std::string path = join_path(baseDir, v.asString());
      value.assign(VQB_TYPE_TEXT, path.data(), path.size());
    }
    host->setParameter(name.c_str(), value);
  }

  const Json::Value& options = root["options"];
  if (!options.isNull() && !options.isObject()) return *error = "\"options\" is not an object", false;
  bool temp = false;
  for (const std::string& key : options.getMemberNames()) {
    std::string value = options[key].isString() ? options[key].asString() : std::string();
    if (names_path(kPathOptions, key)) value = join_path(baseDir, value);
    if (!options[key].isString() || !host->setOption(key.c_str(), value.c_str()))
      return *error = "the option \"" + key + "\" is not an AREA/NAME key with a text", false;
    temp = temp || strcasecmp(key.c_str(), "BASE/TEMP") == 0;
  }
  /* Temporary files go to the system's folder unless the description
  ** names one. */
  if (!temp) host->setOption("BASE/TEMP", system_temp().c_str());

  const Json::Value& parents = root["parents"];
  if (!parents.isNull() && !parents.isArray()) return *error = "\"parents\" is not an array", false;
  for (const Json::Value& p : parents) {
    if (!p.isObject() || !p["csv"].isString()) return *error = "a parent has no \"csv\" file", false;
    int id = -1;
    long long estimate = -1;
    if (p.isMember("id")) {
      if (!p["id"].isInt() || p["id"].asInt() < 0) return *error = "a parent's \"id\" is not an integer of 0 or more", false;
      id = p["id"].asInt();
    }
    if (p.isMember("estimate")) {
      if (!p["estimate"].isInt64() || p["estimate"].asInt64() < 0)
        return *error = "a parent's \"estimate\" is not an integer of 0 or more", false;
      estimate = p["estimate"].asInt64();
    }
    /* The rows stream from the file as the step reads them. */
    std::unique_ptr<StepCsvSource> source(new StepCsvSource());
    if (!source->open(join_path(baseDir, p["csv"].asString()).c_str(), error)) return false;
    host->addParent(std::move(source), id, estimate);
  }
  return true;
}
