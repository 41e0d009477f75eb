/*
** The per-user registry over values files (see registry.h). A key is the
** text of its values file, read whole when the key opens (a values file
** holds a few settings), so a value read later is the one of the moment of
** the open, as a registry key read gives it.
*/
#include "registry.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <fstream>
#include <sstream>
#include <string>

#include "syschar.h"

struct vq_reg_key {
  std::string text; /* the values file */
};

namespace {

/* Values files larger than this are refused: a registry holds settings. */
constexpr size_t k_max_file = 1 << 20;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

/* The file of a key path, or empty for a path with a refused component. */
std::string values_file(const char* key_path) {
  if (key_path == nullptr || *key_path == '\0') return {};
  std::string base;
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = getenv("HOME");
    if (home == nullptr || *home == '\0') return {};
    base = std::string(home) + "/.config";
  }
  base += "/vqregistry";
  std::string component;
  for (const char* p = key_path;; p++) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (component.empty() || component == "." || component == "..") return {};
      base += "/" + component;
      component.clear();
      if (*p == '\0') break;
    } else {
      component += *p;
    }
  }
  return base + ".reg";
}

}  // namespace

extern "C" int vq_reg_find_value(const char* text, size_t size, const char* name, char* buffer,
                                 size_t buffer_size) {
  if (buffer != nullptr && buffer_size > 0) buffer[0] = '\0';
  if (text == nullptr || name == nullptr) return -1;
  size_t name_len = strlen(name);
  const char* found = nullptr; /* the value of the last matching line */
  size_t found_len = 0;
  const char* end = text + size;
  for (const char* line = text; line < end;) {
    const char* eol = (const char*)memchr(line, '\n', (size_t)(end - line));
    if (eol == nullptr) eol = end;
    const char* b = line;
    while (b < eol && blank(*b)) b++;
    const char* eq = (const char*)memchr(b, '=', (size_t)(eol - b));
    if (b < eol && *b != '#' && eq != nullptr) {
      const char* ne = eq;
      while (ne > b && blank(ne[-1])) ne--;
      const char* vb = eq + 1;
      const char* ve = eol;
      while (vb < ve && blank(*vb)) vb++;
      while (ve > vb && blank(ve[-1])) ve--;
      if ((size_t)(ne - b) == name_len && strncasecmp(b, name, name_len) == 0 &&
          memchr(vb, '\0', (size_t)(ve - vb)) == nullptr) {
        found = vb;
        found_len = (size_t)(ve - vb);
      }
    }
    line = eol + 1;
  }
  if (found == nullptr) return -1;
  if (buffer != nullptr && buffer_size > 0) {
    std::string value(found, found_len);
    np_uchar_bufcopy(buffer, value.c_str(), buffer_size);
  }
  return 0;
}

extern "C" int vq_reg_open(const char* key_path, vq_reg_key** out) {
  *out = nullptr;
  std::string path = values_file(key_path);
  if (path.empty()) return -1;
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad() || text.str().size() > k_max_file) return -1;
  *out = new vq_reg_key{text.str()};
  return 0;
}

extern "C" int vq_reg_read_string(vq_reg_key* key, const char* name, char* buffer, size_t size) {
  if (key == nullptr) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return -1;
  }
  return vq_reg_find_value(key->text.data(), key->text.size(), name, buffer, size);
}

extern "C" void vq_reg_close(vq_reg_key* key) { delete key; }
