/*
** The data-service worker of vqwsvc (vqwsvc_job.h): its job files, the row
** operations and the conversation with the server's worker client. The
** worker is single-threaded: it answers one request of the client after
** the other, and during a run asks for input rows and waits for them.
** Tested through the data-service pool (server/core/rtsvc_pool_test.cc)
** and fuzz/fuzz_vqwsvc_job.cc.
*/
#include "vqwsvc_job.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "wlp_wire.h"

namespace vqwsvc {

namespace {

// Strips blanks, tabs and carriage returns from both ends, so a job file with CRLF line ends reads
// like one with plain newlines. Text of nothing but those characters gives an empty string.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

/* A decimal number from lo to hi; a minus sign only where lo is negative. */
bool number(const std::string& s, long lo, long hi, long* out) {
  size_t digits = lo < 0 && !s.empty() && s[0] == '-' ? 1 : 0;
  // Refuses an empty text or a lone minus sign. Ten digits at most keep the value within a 64-bit
  // long, so atol cannot overflow before the range check.
  if (s.size() == digits || s.size() - digits > 10) return false;
  for (size_t i = digits; i < s.size(); i++)
    if (!isdigit((unsigned char)s[i])) return false;
  long v = atol(s.c_str());
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

/* "name = rest": false without the equals sign or a name. */
bool split_assign(const std::string& s, std::string* name, std::string* rest) {
  size_t eq = s.find('=');
  if (eq == std::string::npos) return false;
  *name = trim(s.substr(0, eq));
  *rest = trim(s.substr(eq + 1));
  return !name->empty() && name->find_first_of(" \t") == std::string::npos;
}

bool parse_field(const std::string& rest, field* f) {
  std::vector<std::string> w = words(rest);
  long type = 0, length = 0;
  /* a negative length: the field has none */
  if (w.size() != 3 || !number(w[1], 0, 99, &type) || !number(w[2], -(1L << 30), 1L << 30, &length))
    return false;
  f->name = w[0];
  f->type = (int)type;
  f->length = (int)length;
  return true;
}

bool parse_property(const std::string& rest, std::pair<std::string, std::vector<std::string>>* p) {
  std::string name, values;
  if (!split_assign(rest, &name, &values)) return false;
  p->first = name;
  p->second.clear();
  // Cuts at the bars and keeps empty parts: "a | | b" gives "a", "" and "b", and a property with
  // nothing after its equals sign gets one empty value.
  size_t start = 0;
  for (;;) {
    size_t bar = values.find('|', start);
    p->second.push_back(trim(values.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return true;
}

int find_field(const std::vector<field>& list, const std::string& name) {
  for (size_t i = 0; i < list.size(); i++)
    if (list[i].name == name) return (int)i;
  return -1;
}

std::string upper(std::string s) {
  for (char& c : s) c = (char)toupper((unsigned char)c);
  return s;
}

}  // namespace

// Fills a local job and moves it to *out at the end, so a failing line leaves the caller's job
// untouched. Directives take effect in file order: an operation is checked against the fields
// defined above it, so its fields must come first.
bool parse_job(const std::string& text, job* out, std::string* why) {
  job j;
  std::istringstream in(text);
  std::string line;
  int number_of_line = 0;
  auto fail = [&](const std::string& what) {
    *why = "job file line " + std::to_string(number_of_line) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so the number in an error matches the file.
    number_of_line++;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    size_t sp = line.find_first_of(" \t");
    std::string word = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : trim(line.substr(sp));
    long n = 0;
    if (word == "description") {
      j.description = rest;
    } else if (word == "input_field" || word == "output_field") {
      field f;
      if (!parse_field(rest, &f)) return fail("a field needs a name, a type and a length");
      std::vector<field>& list = word == "input_field" ? j.in_fields : j.out_fields;
      if (find_field(list, f.name) >= 0) return fail("field " + f.name + " is defined twice");
      list.push_back(f);
    } else if (word == "input_variable") {
      if (words(rest).size() != 1) return fail("an input variable needs one name");
      j.in_vars.push_back(rest);
    } else if (word == "output_variable") {
      std::string name, value;
      if (!split_assign(rest, &name, &value)) return fail("an output variable needs a name and '='");
      j.out_vars.emplace_back(name, value);
    } else if (word == "property" || word == "edp_property") {
      std::pair<std::string, std::vector<std::string>> p;
      if (!parse_property(rest, &p)) return fail("a property needs a name and '='");
      (word == "property" ? j.props : j.edp_props).push_back(p);
    } else if (word == "rows_per_request") {
      if (!number(rest, 1, 100000, &n)) return fail("rows_per_request needs a number from 1 to 100000");
      j.rows_per_request = (int)n;
    } else if (word == "sleep") {
      if (!number(rest, 0, 3600000, &n)) return fail("sleep needs milliseconds");
      j.sleep_ms = (int)n;
    } else if (word == "error") {
      j.has_error = true;
      j.error = rest;
    } else if (word == "log") {
      j.logs.push_back(rest);
    } else if (word == "die_after_rows") {
      if (!number(rest, 0, 100000000, &n)) return fail("die_after_rows needs a number");
      j.die_after_rows = n;
    } else {
      // What is not a directive is read as an operation, split from the whole line because
      // "out=copy a" has its first blank after "copy". A directive word therefore cannot be an
      // output's name here: "sleep = copy a" is taken as a sleep directive and refused.
      std::string name, expr;
      if (!split_assign(line, &name, &expr)) return fail("unknown directive " + word);
      std::vector<std::string> w = words(expr);
      operation op;
      op.output = name;
      if (w.empty() || (w[0] != "copy" && w[0] != "upper" && w[0] != "concat" && w[0] != "standardize"))
        return fail("unknown operation for " + name);
      op.op = w[0];
      op.inputs.assign(w.begin() + 1, w.end());
      if (op.op == "standardize") {
        if (op.inputs.size() != 2) return fail("standardize needs a definition and an input for " + name);
        // The definition is moved out of the inputs so that what stays there is field names;
        // otherwise the checks below and run_row would look it up as an input field.
        op.definition = op.inputs[0];
        op.inputs.erase(op.inputs.begin());
      }
      if (op.inputs.empty() || (op.op != "concat" && op.inputs.size() != 1))
        return fail("wrong number of inputs for " + name);
      if (find_field(j.out_fields, name) < 0) return fail("no output field " + name);
      for (const std::string& i : op.inputs)
        if (find_field(j.in_fields, i) < 0) return fail("no input field " + i);
      j.ops.push_back(op);
    }
  }
  if (!j.description.empty()) j.props.insert(j.props.begin(), {"_DESCRIPTION", {j.description}});
  *out = std::move(j);
  return true;
}

namespace {
standardizer g_standardizer = nullptr;
}  // namespace

std::vector<cell> run_row(const job& j, const std::vector<cell>& in) {
  // Cells start absent, and an operation whose input is missing leaves its cell alone. With two
  // operations on one output the later present result wins: "x = copy a" then "x = copy b" gives
  // b's value, or a's when b is absent.
  std::vector<cell> out(j.out_fields.size());
  for (const operation& op : j.ops) {
    // The index is used unchecked, because parse_job accepted the operation after finding its
    // output field.
    int o = find_field(j.out_fields, op.output);
    std::string value;
    bool present = true;
    for (const std::string& name : op.inputs) {
      int i = find_field(j.in_fields, name);
      if (i < 0 || (size_t)i >= in.size() || !in[i]) {
        present = false;
        break;
      }
      value += *in[i];
    }
    if (!present) continue;
    if (op.op == "standardize")
      out[o] = g_standardizer != nullptr ? g_standardizer(op.definition, value) : cell();
    else
      out[o] = op.op == "upper" ? upper(value) : value;
  }
  return out;
}

void set_standardizer(standardizer fn) { g_standardizer = fn; }

namespace {

/* The worker's state between requests. */
struct worker {
  int fd = -1;
  std::string root;
  void (*note)(const std::string&) = nullptr;
  bool loaded = false;
  job j;
  // Filled by the keys request and emptied by reset. Loading another job or finishing a run leaves
  // the keys in place.
  std::map<std::string, cell> keys;
};

bool send(worker& w, const Json::Value& m) { return wlpw::write_frame(w.fd, wlpw::write_json(m)); }

Json::Value answer(const Json::Value& req, bool ok, const std::string& error = "") {
  Json::Value a;
  a["id"] = req["id"];
  a["ok"] = ok;
  if (!ok) a["error"] = error;
  return a;
}

Json::Value cell_json(const cell& c) { return c ? Json::Value(*c) : Json::Value(Json::nullValue); }

/* The job file of a job name: relative, without "..", under data_services. */
bool job_path(const worker& w, std::string name, std::string* path) {
  // Backslashes are turned into slashes first, so that the part-by-part check below also finds a
  // ".." that was set off by backslashes.
  for (char& c : name)
    if (c == '\\') c = '/';
  // A zero byte would end the path early when the file is opened, so the name opened would differ
  // from the one checked.
  if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
  std::istringstream parts(name);
  std::string part;
  while (std::getline(parts, part, '/'))
    if (part == "..") return false;
  *path = w.root + "/data_services/" + name;
  return true;
}

Json::Value load(worker& w, const Json::Value& req) {
  std::string path, why;
  // Cleared before anything can fail, so after a failed load no earlier job can be run by mistake;
  // the client gets "no job is loaded" until a load succeeds.
  w.loaded = false;
  if (!job_path(w, req["job"].asString(), &path)) return answer(req, false, "invalid job name");
  std::ifstream in(path, std::ios::binary);
  if (!in) return answer(req, false, "cannot open job file " + req["job"].asString());
  std::stringstream text;
  text << in.rdbuf();
  job j;
  if (!parse_job(text.str(), &j, &why)) {
    w.note("load failed: " + why);
    return answer(req, false, why);
  }
  w.j = std::move(j);
  w.loaded = true;
  w.note("loaded job " + req["job"].asString());
  return answer(req, true);
}

Json::Value fields_json(const std::vector<field>& list) {
  Json::Value out(Json::arrayValue);
  for (const field& f : list) {
    Json::Value x;
    x["name"] = f.name;
    x["type"] = f.type;
    x["length"] = f.length;
    out.append(x);
  }
  return out;
}

/* The value of an output variable's template. */
std::string expand(const worker& w, const std::string& text) {
  std::string out;
  // Goes once over the template, so a value that itself contains "${" is not expanded again. With
  // x set to "5", "a${x}b" matches at index 1 with the brace at 4, looks up "x" and gives "a5b".
  // An opening without a closing brace is copied as it stands.
  for (size_t i = 0; i < text.size(); i++) {
    size_t end;
    if (text.compare(i, 2, "${") == 0 && (end = text.find('}', i)) != std::string::npos) {
      auto it = w.keys.find(text.substr(i + 2, end - i - 2));
      if (it != w.keys.end() && it->second) out += *it->second;
      i = end;
    } else {
      out += text[i];
    }
  }
  return out;
}

/* Runs the loaded job: asks for the input, then sends the output or the
** error. false when the client has gone. */
bool run(worker& w) {
  const job& j = w.j;
  std::vector<std::vector<cell>> rows;
  for (;;) {
    Json::Value ask;
    ask["ev"] = "input";
    ask["n"] = j.rows_per_request;
    if (!send(w, ask)) return false;
    Json::Value m;
    for (;;) {
      std::string text, why;
      if (wlpw::read_frame(w.fd, &text, -1) != wlpw::status::ok ||
          wlpw::parse_object(text.data(), text.size(), &m, &why) != wlpw::status::ok)
        return false;
      if (m["op"].asString() == "input") break;
      // Another request during a run is refused at once and the wait goes on, so a client that
      // sends one still gets an answer under that request's id.
      if (!send(w, answer(m, false, "a run is going on"))) return false;
    }
    for (const Json::Value& r : m["rows"]) {
      std::vector<cell> row;
      for (const Json::Value& c : r) row.push_back(c.isString() ? cell(c.asString()) : cell());
      // Brings the row to one cell per input field: with three fields, a row of two gets an absent
      // third, and cells past the third are dropped.
      row.resize(j.in_fields.size());
      rows.push_back(row);
    }
    // Ends the run without output or status, and the rows gathered are dropped. True is returned
    // because the connection still stands and serve goes on to the next request.
    if (m["error"].asBool()) {
      w.note("run ended by the client");
      return true;
    }
    // Checked once per input message, so with 100 rows a request and die_after_rows 150 the
    // reading stops at 200 rows if the client sends full batches.
    if (j.die_after_rows >= 0 && (long)rows.size() >= j.die_after_rows) break;
    if (m["last"].asBool()) break;
  }
  for (const std::string& line : j.logs) {
    Json::Value l;
    l["ev"] = "log";
    l["text"] = line;
    if (!send(w, l)) return false;
  }
  // The cast comes before the product: the longest sleep gives 3600000 * 1000 = 3600000000, which
  // is beyond a signed 32-bit integer but fits an unsigned one.
  if (j.sleep_ms > 0) usleep((useconds_t)j.sleep_ms * 1000);
  if (j.has_error) {
    Json::Value s;
    s["ev"] = "status";
    s["msg"] = j.error;
    w.note("run failed: " + j.error);
    return send(w, s);
  }
  Json::Value out;
  out["ev"] = "output";
  out["data"] = Json::Value(Json::arrayValue);
  for (const auto& row : rows) {
    Json::Value r(Json::arrayValue);
    for (const cell& c : run_row(j, row)) r.append(cell_json(c));
    out["data"].append(r);
  }
  out["vars"] = Json::Value(Json::arrayValue);
  for (const auto& v : j.out_vars) {
    Json::Value r(Json::arrayValue);
    r.append(v.first);
    r.append(expand(w, v.second));
    out["vars"].append(r);
  }
  auto user = w.keys.find("VQINTL_ZNS_USER");
  if (user != w.keys.end()) {
    Json::Value r(Json::arrayValue);
    r.append("VQINTL_ZNS_USER");
    r.append(cell_json(user->second));
    out["vars"].append(r);
  }
  // Tested again because the loop also ends at the last batch, possibly with fewer rows.
  if (j.die_after_rows >= 0 && (long)rows.size() >= j.die_after_rows) {
    /* Dies with half of its output sent. */
    std::string frame = wlpw::frame_bytes(wlpw::write_json(out));
    w.note("dying in the middle of the output");
    // Writes raw bytes instead of using send, which would deliver a whole frame: of a frame of 200
    // bytes at most 100 go out.
    ssize_t rc = write(w.fd, frame.data(), frame.size() / 2);
    (void)rc;
    _exit(9);
  }
  w.note("run finished with " + std::to_string(rows.size()) + " rows");
  return send(w, out);
}

}  // namespace

int serve(int fd, const std::string& root, void (*note)(const std::string& line)) {
  worker w;
  w.fd = fd;
  w.root = root;
  w.note = note;
  // Takes one request at a time. A closed connection, a broken frame and text that is not a JSON
  // object end the loop alike, with exit code 0.
  for (;;) {
    std::string text, why;
    Json::Value req;
    if (wlpw::read_frame(fd, &text, -1) != wlpw::status::ok ||
        wlpw::parse_object(text.data(), text.size(), &req, &why) != wlpw::status::ok)
      return 0;
    std::string op = req["op"].asString();
    Json::Value a = answer(req, true);
    if (op == "load") {
      a = load(w, req);
    } else if (op == "keys") {
      for (const Json::Value& r : req["rows"]) {
        if (!r.isArray() || r.size() != 2 || !r[0].isString()) continue;
        std::string name = r[0].asString();
        w.keys[name] = r[1].isString() ? cell(r[1].asString()) : cell();
        /* Values are the caller's data; the credentials are a secret. */
        note("key " + name);
      }
    } else if (op == "reset") {
      w.keys.clear();
    } else if (!w.loaded && (op == "variables" || op == "fields" || op == "properties" || op == "run")) {
      // This test stands before the branches that read w.j, so they can rely on a loaded job.
      a = answer(req, false, "no job is loaded");
    } else if (op == "variables") {
      a["in"] = Json::Value(Json::arrayValue);
      for (const std::string& v : w.j.in_vars) a["in"].append(v);
      a["out"] = Json::Value(Json::arrayValue);
      for (const auto& v : w.j.out_vars) a["out"].append(v.first);
    } else if (op == "fields") {
      a["in"] = fields_json(w.j.in_fields);
      a["out"] = fields_json(w.j.out_fields);
    } else if (op == "properties") {
      a["props"] = Json::Value(Json::arrayValue);
      // Kind 1 selects the edp properties and other numbers the job's own; a missing kind reads as
      // 0.
      for (const auto& p : req["kind"].asInt() == 1 ? w.j.edp_props : w.j.props) {
        Json::Value x;
        x["name"] = p.first;
        x["values"] = Json::Value(Json::arrayValue);
        for (const std::string& v : p.second) x["values"].append(v);
        a["props"].append(x);
      }
    } else if (op == "run") {
      // The acceptance must go out before run sends its first input event. The continue below then
      // skips the common send, which would answer the request twice.
      if (!send(w, a)) return 0;
      if (!run(w)) return 0;
      continue;
    } else {
      a = answer(req, false, "unknown request " + op);
    }
    if (!send(w, a)) return 0;
  }
}

}  // namespace vqwsvc
