// vqeng: the jobs. Each job is one kind of definition and one public call
// of tamsel.h; the table below says which, and a class per job turns the
// call's answer into result cells. Nothing here adds to what the engine
// does: a job's cells are what the call wrote, as the C caller gets them.
// Tested by vqeng_test.cc, which compares every job with the call behind it.
#include <stdio.h>

#include <memory>

#include "vqeng.h"

namespace {

// A kind of definition: how many the current locale sees, the name at a
// position, and the lookup of a name.
struct Kind {
  const char* job;   // the job's name on the command line
  const char* what;  // the kind in words
  int (*count)(vq_session*, uint32_t*);
  int (*name_at)(vq_session*, uint32_t, char*);
  int (*index_of)(vq_session*, const char*, uint32_t*);
};

const Kind kKinds[] = {
    {"parse", "parse definition", vq_parse_defn_count_get, vq_parse_defn_name_get_by_index,
     vq_parse_defn_index_get_by_name},
    {"standardize", "standardization definition", vq_stdzn_defn_count_get, vq_stdzn_defn_name_get_by_index,
     vq_stdzn_defn_index_get_by_name},
    {"match", "match definition", vq_match_defn_count_get, vq_match_defn_name_get_by_index,
     vq_match_defn_index_get_by_name},
    {"case", "case definition", vq_case_defn_count_get, vq_case_defn_name_get_by_index,
     vq_case_defn_index_get_by_name},
    {"language", "language-guess definition", vq_lang_defn_count_get, vq_lang_defn_name_get_by_index,
     vq_lang_defn_index_get_by_name},
    {"locale", "locale-guess definition", vq_guess_defn_count_get, vq_guess_defn_name_get_by_index,
     vq_guess_defn_index_get_by_name},
    {"identify", "identification definition", vq_identification_defn_count_get,
     vq_identification_defn_name_get_by_index, vq_identification_defn_index_get_by_name},
    {"extract", "extraction definition", vq_extraction_defn_count_get, vq_extraction_defn_name_get_by_index,
     vq_extraction_defn_index_get_by_name},
    {"gender", "gender definition", vq_gender_defn_count_get, vq_gender_defn_name_get_by_index,
     vq_gender_defn_index_get_by_name},
    {"pattern", "pattern-analysis definition", vq_patrn_defn_count_get, vq_patrn_defn_name_get_by_index,
     vq_patrn_defn_index_get_by_name},
};

// Room for any text result of the run-time calls.
constexpr size_t kText = VQ_SHORT_TEXT_SIZE;

// The definitions of a kind the current locale sees, joined with ", ".
std::string names_of(vq_session* h, const Kind& kind) {
  uint32_t n = 0;
  std::string out;
  if (kind.count(h, &n) != 0) return out;
  for (uint32_t i = 0; i < n; i++) {
    char name[VQ_LOCALE_DESC_TEXT_SIZE] = "";
    if (kind.name_at(h, i, name) == 0) out += (out.empty() ? "" : ", ") + std::string(name);
  }
  return out;
}

// The ISO name of the current locale ("ENUSA").
std::string current_locale(vq_session* h) {
  int32_t code = -1;
  char iso[VQ_ISO_NAME_TEXT_SIZE] = "";
  if (vq_locale_get(h, &code) == 0) vq_locale_iso_name_get_by_code(h, code, iso);
  return iso;
}

// The definition's index, or -1 with *why naming the ones there are.
int64_t find(vq_session* h, const Kind& kind, const std::string& name, std::string* why) {
  uint32_t index = 0;
  if (kind.index_of(h, name.c_str(), &index) == 0) return index;
  std::string there = names_of(h, kind);
  *why = current_locale(h) + " has no " + kind.what + " \"" + name + "\"" +
         (there.empty() ? std::string(" (nor any other)") : "; its " + std::string(kind.what) + "s: " + there);
  return -1;
}

// ---- the jobs ------------------------------------------------------------

// A job whose answer is one text. The call takes the job's options (the
// match code's sensitivity; the others read none).
class TextJob : public EngJob {
 public:
  using Call = int (*)(vq_session*, const std::string&, const EngOptions&, const char*, char*);
  TextJob(std::string defn, const EngOptions& options, const char* column, Call call)
      : defn_(std::move(defn)), options_(options), call_(call) {
    columns_ = {column};
  }
  int calls(vq_session* h, const char* value, std::vector<std::string>* results) override {
    char out[kText] = "";
    int rc = call_(h, defn_, options_, value, out);
    results->assign(1, out);
    return rc;
  }

 private:
  std::string defn_;
  EngOptions options_;
  Call call_;
};

int standardize(vq_session* h, const std::string& d, const EngOptions&, const char* v, char* out) {
  return vq_standardize(h, d.c_str(), v, out);
}
int match(vq_session* h, const std::string& d, const EngOptions& o, const char* v, char* out) {
  return vq_match(h, d.c_str(), o.sensitivity, v, out);
}
int cased(vq_session* h, const std::string& d, const EngOptions&, const char* v, char* out) {
  return vq_case(h, d.c_str(), v, out, VQ_SHORT_TEXT_SIZE - 4);  // 1024, the most vq_case writes
}
int identify(vq_session* h, const std::string& d, const EngOptions&, const char* v, char* out) {
  return vq_identify(h, d.c_str(), v, out);
}
int gender(vq_session* h, const std::string& d, const EngOptions&, const char* v, char* out) {
  return vq_gender_determine(h, d.c_str(), v, out);
}
int pattern(vq_session* h, const std::string& d, const EngOptions&, const char* v, char* out) {
  return vq_pattern_analyze(h, d.c_str(), v, out);
}

// The tokens of a parse or an extraction: one cell per token.
class TokenJob : public EngJob {
 public:
  using Call = int (*)(vq_session*, const char*, const char*, vq_parse_result_token*, uint32_t*);
  TokenJob(std::string defn, std::vector<std::string> names, Call call) : defn_(std::move(defn)), call_(call) {
    columns_ = std::move(names);
  }
  int calls(vq_session* h, const char* value, std::vector<std::string>* results) override {
    vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
    uint32_t count = 0;
    int rc = call_(h, defn_.c_str(), value, tokens, &count);
    results->assign(columns_.size(), "");
    if (rc < 0) return rc;
    for (uint32_t i = 0; i < count && i < columns_.size(); i++) (*results)[i] = tokens[i].text;
    return rc;
  }

 private:
  std::string defn_;
  Call call_;
};

// The scores of one or more language-guess definitions and, for more than
// one, the best of them.
class LanguageJob : public EngJob {
 public:
  explicit LanguageJob(std::vector<std::string> defns) : defns_(std::move(defns)) {
    for (const std::string& d : defns_) columns_.push_back(d + " score");
    if (defns_.size() > 1) columns_.push_back("language");
  }
  int calls(vq_session* h, const char* value, std::vector<std::string>* results) override {
    results->clear();
    uint32_t best_score = 0;
    const std::string* best = nullptr;
    for (const std::string& d : defns_) {
      uint32_t score = 0;
      int rc = cut(h, vq_language_guess_score(h, d.c_str(), value, &score));
      if (rc < 0) return rc;
      results->push_back(std::to_string(score));
      if (!best || score > best_score) best = &d, best_score = score;
    }
    if (defns_.size() > 1) results->push_back(*best);
    return 0;
  }

 private:
  std::vector<std::string> defns_;
};

// The locale among the candidates, by its ISO name; empty when the
// definition chose none.
class LocaleJob : public EngJob {
 public:
  LocaleJob(std::string defn, std::vector<int32_t> locales) : defn_(std::move(defn)), locales_(std::move(locales)) {
    columns_ = {"locale"};
  }
  int calls(vq_session* h, const char* value, std::vector<std::string>* results) override {
    std::vector<int32_t> locales = locales_;  // the call may write into the list
    int32_t guessed = -1;
    int rc = vq_guess_locale(h, defn_.c_str(), value, locales.data(), nullptr, (uint32_t)locales.size(), &guessed);
    char iso[VQ_ISO_NAME_TEXT_SIZE] = "";
    if (rc >= 0 && guessed != -1) vq_locale_iso_name_get_by_code(h, guessed, iso);
    results->assign(1, iso);
    return rc;
  }

 private:
  std::string defn_;
  std::vector<int32_t> locales_;
};

// The token names of the parse definition at index: its data type's.
bool parse_tokens(vq_session* h, uint32_t index, std::vector<std::string>* names) {
  uint32_t dt = 0, count = 0;
  if (vq_parse_defn_datatype_index_get(h, index, &dt) != 0 || vq_datatype_token_count_get(h, dt, &count) != 0)
    return false;
  for (uint32_t t = 0; t < count; t++) {
    char name[kText] = "";
    if (vq_datatype_token_value_get(h, dt, t, name) != 0) return false;
    names->push_back(name);
  }
  return true;
}

// The token names of the extraction definition at index.
bool extraction_tokens(vq_session* h, uint32_t index, std::vector<std::string>* names) {
  uint32_t count = 0;
  if (vq_extraction_defn_token_count_get(h, index, &count) != 0) return false;
  for (uint32_t t = 0; t < count; t++) {
    char name[VQ_LOCALE_DESC_TEXT_SIZE] = "";
    if (vq_extraction_defn_token_name_get(h, index, t, name) != 0) return false;
    names->push_back(name);
  }
  return true;
}

// The engine records a cut text as a warning (123) and answers as if the
// whole text had been taken.
constexpr int32_t kTextCut = 123;

// Whether the last call on h recorded a cut text; its "123 TEXT" in *why
// when why is given.
bool recorded_cut(vq_session* h, std::string* why) {
  uint32_t count = 0;
  vq_error_count_get(h, &count);
  for (uint32_t i = 0; i < count; i++) {
    int32_t code = 0;
    char text[VQ_NAME_TEXT_SIZE] = "";
    if (vq_error_info_get_by_index(h, i, &code, text) == 0 && code == kTextCut) {
      if (why) *why = std::to_string(kTextCut) + " " + text;
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> engSplitList(const std::string& list) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    size_t comma = list.find(',', at);
    out.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) return out;
    at = comma + 1;
  }
}

int EngJob::cut(vq_session* h, int rc) {
  if (rc < 0) return rc;
  return recorded_cut(h, nullptr) ? kCut : rc;
}

bool EngJob::run(vq_session* h, const char* value, std::vector<std::string>* results, std::string* why) {
  int rc = cut(h, calls(h, value, results));
  if (rc >= 0) return true;
  if (rc != kCut || !recorded_cut(h, why)) *why = engErrorText(h, rc);
  return false;
}

std::string engJobNames() {
  std::string out;
  for (const Kind& k : kKinds) out += (out.empty() ? "" : ", ") + std::string(k.job);
  return out;
}

void engJobList(vq_session* h) {
  for (const Kind& k : kKinds) {
    std::string there = names_of(h, k);
    printf("%-12s %ss: %s\n", k.job, k.what, there.empty() ? "none" : there.c_str());
  }
}

std::string engErrorText(vq_session* h, int rc) {
  int32_t code = 0;
  char text[VQ_NAME_TEXT_SIZE] = "";
  vq_error_info_get(h, &code, text);
  return std::to_string(code != 0 ? code : rc) + (code != 0 ? " " + std::string(text) : std::string());
}

EngJob* engJobCreate(vq_session* h, const std::string& job, const std::string& definition,
                     const EngOptions& options, std::string* why) {
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds)
    if (job == k.job) kind = &k;
  if (!kind) {
    *why = "there is no job \"" + job + "\"; the jobs: " + engJobNames();
    return nullptr;
  }
  if (job == "language") {
    std::vector<std::string> defns = engSplitList(definition);
    for (const std::string& d : defns)
      if (find(h, *kind, d, why) < 0) return nullptr;
    return new LanguageJob(defns);
  }
  int64_t index = find(h, *kind, definition, why);
  if (index < 0) return nullptr;
  std::vector<std::string> names;
  if (job == "parse" || job == "extract") {
    bool ok = job == "parse" ? parse_tokens(h, (uint32_t)index, &names) : extraction_tokens(h, (uint32_t)index, &names);
    if (!ok || names.empty()) {
      *why = "the tokens of the " + std::string(kind->what) + " \"" + definition + "\" could not be read: " +
             engErrorText(h, -1);
      return nullptr;
    }
    return new TokenJob(definition, names, job == "parse" ? vq_parse : vq_extract);
  }
  if (job == "standardize") return new TextJob(definition, options, "standardized", standardize);
  if (job == "match") return new TextJob(definition, options, "match code", match);
  if (job == "case") return new TextJob(definition, options, "cased", cased);
  if (job == "identify") return new TextJob(definition, options, "identity", identify);
  if (job == "gender") return new TextJob(definition, options, "gender", gender);
  if (job == "pattern") return new TextJob(definition, options, "pattern", pattern);
  return new LocaleJob(definition, options.locales);
}
