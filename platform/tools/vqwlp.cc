/*
** vqwlp: calls one method of a wire-protocol server and prints the answer.
**
**   vqwlp [-host H] -port P [-user NAME] [-service S] CLASS METHOD [VALUE ...]
**
** With -user the password is read from standard input (never from the
** command line). A VALUE is "t:" (text), "b:" (boolean: 1 or 0), "i:"
** (32-bit), "l:" (64-bit), "o:" (object type), each followed by the value,
** or "-TYPE" for an absent value of type code TYPE. The answer is printed
** one value a line as "TYPE: value" ("TYPE: (absent)"); a row set prints
** its rows below, tab-separated. An error prints "error CODE: TEXT" and
** exits with 1.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iostream>
#include <string>
#include <vector>

#include "wlpclient.h"

namespace {

int usage() {
  fprintf(stderr, "usage: vqwlp [-host H] -port P [-user NAME] [-service S] CLASS METHOD [VALUE ...]\n");
  return 2;
}

bool parse_value(const std::string& arg, wlpc::value* out) {
  if (arg.size() >= 2 && arg[0] == '-') {
    *out = wlpc::absent(atoi(arg.c_str() + 1));
    return wlpw::known_type(out->type);
  }
  if (arg.size() < 2 || arg[1] != ':') return false;
  std::string v = arg.substr(2);
  switch (arg[0]) {
    case 't': *out = wlpc::text(v); return true;
    case 'b': *out = wlpc::boolean(v == "1"); return true;
    case 'i': *out = wlpc::int32(atoi(v.c_str())); return true;
    case 'l': *out = wlpc::int64(atoll(v.c_str())); return true;
    case 'o': *out = wlpc::objtype(atoi(v.c_str())); return true;
    default: return false;
  }
}

std::string scalar(const wlpc::value& v) {
  if (!v.present) return "(absent)";
  switch (v.type) {
    case wlpw::T_TEXT: return v.text;
    case wlpw::T_BYTES: return std::to_string(v.text.size()) + " bytes";
    default: return std::to_string(v.num);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1", user, service;
  int port = 0;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "-host") == 0) host = argv[i + 1];
    else if (strcmp(argv[i], "-port") == 0) port = atoi(argv[i + 1]);
    else if (strcmp(argv[i], "-user") == 0) user = argv[i + 1];
    else if (strcmp(argv[i], "-service") == 0) service = argv[i + 1];
    else return usage();
  }
  if (port <= 0 || argc - i < 2) return usage();
  std::string cls = argv[i], method = argv[i + 1];
  std::vector<wlpc::value> values;
  for (int k = i + 2; k < argc; k++) {
    wlpc::value v;
    if (!parse_value(argv[k], &v)) return usage();
    values.push_back(v);
  }
  std::string password;
  if (!user.empty()) std::getline(std::cin, password);
  wlpc::client c;
  if (!c.connect(host, port)) {
    fprintf(stderr, "vqwlp: cannot connect to %s:%d\n", host.c_str(), port);
    return 1;
  }
  wlpc::answer a = c.hello(user, password, service);
  if (a.ok) a = c.call(cls, method, values);
  if (!a.ok) {
    printf("error %d: %s\n", a.code, a.text.c_str());
    return 1;
  }
  for (const wlpc::value& v : a.values) {
    if (v.type != wlpw::T_ROWSET || !v.present) {
      printf("%d: %s\n", v.type, scalar(v).c_str());
      continue;
    }
    printf("%d: %zu rows\n", v.type, v.rows->rows.size());
    for (const auto& row : v.rows->rows) {
      std::string line;
      for (size_t k = 0; k < row.size(); k++) line += (k ? "\t" : "") + scalar(row[k]);
      printf("%s\n", line.c_str());
    }
  }
  return 0;
}
