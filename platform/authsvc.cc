/*
** Authentication-server metadata (authsvc): reads server definitions from
** the plain "servers" file of its directory. Lines that do not hold a name
** and seven texts are not definitions and are passed over.
*/
#include "authsvc.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

// Reads the file a character at a time, cuts each finished line at its bars and stops at the first
// definition whose name matches, so a later duplicate is not reached. info is written only on that
// match; each failure goes through one helper that fills err and yields -1.
extern "C" int as_server_lookup(const char* dir, const char* name, as_server_info* info,
                                char* err, size_t err_size) {
  auto fail = [&](const std::string& why) {
    if (err != nullptr && err_size > 0) snprintf(err, err_size, "%s", why.c_str());
    return -1;
  };
  if (err != nullptr && err_size > 0) err[0] = '\0';
  if (dir == nullptr || name == nullptr || name[0] == '\0' || info == nullptr)
    return fail("no server name to look up");
  std::string path = dir;
  // An empty dir gets no slash, so the file is then sought in the current directory.
  if (!path.empty() && path.back() != '/') path += '/';
  path += "servers";
  FILE* f = fopen(path.c_str(), "re");
  if (f == nullptr) return fail("cannot read " + path + ": " + strerror(errno));
  std::string line;
  int c;
  bool found = false;
  // End of file closes a line as a newline does, so an unterminated last line is still examined.
  do {
    c = fgetc(f);
    if (c != EOF && c != '\n') {
      line.push_back((char)c);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
      size_t bar = line.find('|', start);
      fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    // Empty fields count: "a|||||||" has seven bars, hence eight fields, and defines a with seven
    // empty texts.
    if (fields.size() == 1 + AS_SERVER_TEXTS && fields[0] == name) {
      for (int i = 0; i < AS_SERVER_TEXTS; i++)
        snprintf(info->text[i], AS_TEXT_SIZE, "%s", fields[1 + i].c_str());
      found = true;
    }
    line.clear();
  } while (c != EOF && !found);
  fclose(f);
  if (!found) return fail(std::string("no server definition named ") + name);
  return 0;
}
