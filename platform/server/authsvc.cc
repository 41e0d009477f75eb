/*
** Authentication-server metadata (authsvc): reads server definitions from
** the plain "servers" file of its directory. Lines that do not hold a name
** and seven texts are not definitions and are passed over.
*/
#include "authsvc.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns -1 in each case, so callers can report and leave in one statement; a null or zero-sized
// err only drops the reason, and a long reason is cut to fit.
int fail(char* err, size_t err_size, const std::string& why) {
  if (err != nullptr && err_size > 0) snprintf(err, err_size, "%s", why.c_str());
  return -1;
}

}  // namespace

extern "C" int as_server_lookup_text(const char* text, size_t size, const char* name,
                                     as_server_info* info, char* err, size_t err_size) {
  // Emptied first, so a successful lookup leaves no stale reason in err.
  if (err != nullptr && err_size > 0) err[0] = '\0';
  if ((text == nullptr && size > 0) || name == nullptr || name[0] == '\0' || info == nullptr)
    return fail(err, err_size, "no server name to look up");
  const char* end = text + size;
  for (const char* line = text; line < end;) {
    const char* eol = static_cast<const char*>(memchr(line, '\n', (size_t)(end - line)));
    if (eol == nullptr) eol = end;
    std::string whole(line, eol);
    line = eol + 1;
    // Accepts CRLF files; without this the last text of a definition would end in a CR.
    if (!whole.empty() && whole.back() == '\r') whole.pop_back();
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
      size_t bar = whole.find('|', start);
      // Empty fields are kept: "a||b" gives three, the middle one empty, so a blank text still
      // counts towards the required number.
      fields.push_back(whole.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    // A definition needs exactly 1 + 7 = 8 fields. The first complete line with the name wins, and
    // a malformed line of that name does not stop the search.
    if (fields.size() != 1 + AS_SERVER_TEXTS || fields[0] != name) continue;
    for (int i = 0; i < AS_SERVER_TEXTS; i++)
      snprintf(info->text[i], AS_TEXT_SIZE, "%s", fields[1 + i].c_str());
    return 0;
  }
  return fail(err, err_size, std::string("no server definition named ") + name);
}

extern "C" int as_server_lookup(const char* dir, const char* name, as_server_info* info,
                                char* err, size_t err_size) {
  if (dir == nullptr) return fail(err, err_size, "no metadata directory");
  std::string path = dir;
  // An empty dir gets no slash, so it means "servers" in the working directory and not "/servers".
  if (!path.empty() && path.back() != '/') path += '/';
  path += "servers";
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(err, err_size, "cannot read " + path + ": " + strerror(errno));
  std::stringstream text;
  text << in.rdbuf();
  std::string all = text.str();
  return as_server_lookup_text(all.data(), all.size(), name, info, err, err_size);
}
