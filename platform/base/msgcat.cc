/*
** Message catalogue stand-in (msgcat): numbered message texts per component
** and language, read from plain text files.
**
** Files. One file per component and language, named from both in lower case
** with spaces turned into '_': component "VO Rurova" in language "EN" is
** "vo_rurova.en.msg". The directory holding them is
**   1. the value of the environment variable VQ_MSGCAT_DIR when it is set
**      and not empty; otherwise
**   2. the directory of the shared object or program that contains this
**      code, followed by "/msgcat", when that directory exists; otherwise
**   3. the source directory of the catalogue compiled in
**      (VQ_MSGCAT_SOURCE_DIR).
** A component or language holding anything but letters, digits, spaces, '_'
** and '-' names no file.
**
** Format. UTF-8 text, one message per line:
**   <number><TAB><text>
** where <number> is a decimal number. Empty lines and lines whose first
** character is '#' are comments. In <text>, "\n" stands for a line feed,
** "\t" for a tab and "\\" for a backslash; any other backslash is kept as it
** is. A line ending in CR LF loses the CR. The text is a printf format:
** conversions may use flags, a width, a precision and the length modifiers
** h, l, ll, z, j with one of d i u x X c s p, and "%%" is a percent sign; a
** line with any other conversion (%n, '*' widths and so on) is skipped, as
** is any line that does not fit the format. When a number comes twice, the
** later line wins.
**
** Loading. Each file is read once, on its first use, under a mutex, into a
** map from number to text that is never changed afterwards; a missing file
** is remembered as an empty catalogue.
*/
#include "msgcat.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#ifndef VQ_MSGCAT_SOURCE_DIR
#define VQ_MSGCAT_SOURCE_DIR "msgcat"
#endif

namespace {

constexpr const char* kEngineComponent = "VO Rurova"; /* the component languages are checked against */

using Catalogue = std::map<int, std::string>;

/* ======================================================================
** File names and directories
*/

/* The file name of a component and language ("vo_rurova.en.msg"), or an
** empty text when either is empty or holds a character that names no file. */
std::string catalogue_file_name(const char* component, const char* language) {
  auto part = [](const char* s, std::string* out) {
    if (s == nullptr || s[0] == '\0') return false;
    for (; *s; s++) {
      unsigned char c = (unsigned char)*s;
      if (c == ' ')
        out->push_back('_');
      else if ((c >= 'A' && c <= 'Z'))
        out->push_back((char)(c - 'A' + 'a'));
      else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
        out->push_back((char)c);
      else
        return false;
    }
    return true;
  };
  std::string name;
  if (!part(component, &name)) return std::string();
  name.push_back('.');
  if (!part(language, &name)) return std::string();
  name += ".msg";
  return name;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/* "<directory of the object holding this code>/msgcat" when it exists,
** else an empty text. Worked out once. */
const std::string& object_catalogue_dir() {
  static const std::string* dir = [] {
    std::string found;
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&msgcat_set_locale), &info) != 0 && info.dli_fname &&
        info.dli_fname[0]) {
      std::string object = info.dli_fname;
      size_t slash = object.rfind('/');
      std::string candidate = slash == std::string::npos ? std::string("msgcat")
                                                         : object.substr(0, slash) + "/msgcat";
      if (is_directory(candidate)) found = candidate;
    }
    return new std::string(found); /* kept for the life of the process */
  }();
  return *dir;
}

/* The catalogue directory, by the order given at the top of this file. */
std::string catalogue_dir() {
  const char* env = getenv("VQ_MSGCAT_DIR");
  if (env != nullptr && env[0] != '\0') return env;
  const std::string& object = object_catalogue_dir();
  if (!object.empty()) return object;
  return VQ_MSGCAT_SOURCE_DIR;
}

/* ======================================================================
** Reading a file
*/

/* True when text is a format whose conversions are all allowed ones. */
bool format_is_safe(const std::string& text) {
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '%') continue;
    i++;
    if (i >= text.size()) return false;
    if (text[i] == '%') continue;
    while (i < text.size() && strchr("-+ #0", text[i])) i++;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++;
    if (i < text.size() && text[i] == '.') {
      i++;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++;
    }
    if (i < text.size() && (text[i] == 'h' || text[i] == 'z' || text[i] == 'j')) i++;
    else if (i < text.size() && text[i] == 'l') {
      i++;
      if (i < text.size() && text[i] == 'l') i++;
    }
    if (i >= text.size() || !strchr("diuxXcsp", text[i])) return false;
  }
  return true;
}

/* Parses one line (without its line end) into *catalogue; lines that do not
** fit the format are skipped. */
void parse_line(std::string line, Catalogue* catalogue) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() || line[0] == '#') return;
  size_t tab = line.find('\t');
  if (tab == std::string::npos || tab == 0 || tab > 9) return;
  int number = 0;
  for (size_t i = 0; i < tab; i++) {
    if (line[i] < '0' || line[i] > '9') return;
    number = number * 10 + (line[i] - '0');
  }
  std::string text;
  for (size_t i = tab + 1; i < line.size(); i++) {
    char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      char e = line[i + 1];
      if (e == 'n' || e == 't' || e == '\\') {
        text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : '\\');
        i++;
        continue;
      }
    }
    text.push_back(c);
  }
  if (text.find('\0') != std::string::npos || !format_is_safe(text)) return;
  (*catalogue)[number] = std::move(text);
}

/* Reads the catalogue file at path; a missing or unreadable file gives an
** empty catalogue (and *found false). */
std::shared_ptr<const Catalogue> read_catalogue(const std::string& path, bool* found) {
  auto catalogue = std::make_shared<Catalogue>();
  *found = false;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return catalogue;
  *found = true;
  std::string line;
  int c;
  while ((c = fgetc(f)) != EOF) {
    if (c == '\n') {
      parse_line(line, catalogue.get());
      line.clear();
    } else {
      line.push_back((char)c);
    }
  }
  if (!line.empty()) parse_line(line, catalogue.get());
  fclose(f);
  return catalogue;
}

/* ======================================================================
** The loaded catalogues
*/

struct LoadedFile {
  std::shared_ptr<const Catalogue> messages;
  bool found; /* the file existed */
};

/* The catalogue of a component and language, read on first use; null when
** the names are not usable. *found tells whether its file exists. */
std::shared_ptr<const Catalogue> catalogue_for(const char* component, const char* language,
                                               bool* found) {
  static std::mutex* mutex = new std::mutex;                   /* kept for the process */
  static auto* loaded = new std::map<std::string, LoadedFile>; /* by full path */
  *found = false;
  std::string name = catalogue_file_name(component, language);
  if (name.empty()) return nullptr;
  std::string path = catalogue_dir() + "/" + name;
  std::lock_guard<std::mutex> guard(*mutex);
  auto it = loaded->find(path);
  if (it == loaded->end()) {
    LoadedFile file;
    file.messages = read_catalogue(path, &file.found);
    it = loaded->emplace(path, std::move(file)).first;
  }
  *found = it->second.found;
  return it->second.messages;
}

/* Backs a cut UTF-8 text of len bytes off to its last whole character. */
size_t utf8_whole_length(const char* text, size_t len) {
  size_t start = len;
  while (start > 0 && ((unsigned char)text[start - 1] & 0xC0) == 0x80) start--;
  if (start == 0) return len;
  unsigned char lead = (unsigned char)text[start - 1];
  size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return len - (start - 1) >= need ? len : start - 1;
}

}  // namespace

/* Accepts "EN" in any case, and any language with a catalogue file for the
** engine's component. Returns 0, or -1 when the language is refused. */
extern "C" int msgcat_set_locale(const char* language) {
  if (language == nullptr || language[0] == '\0') return -1;
  if ((language[0] == 'E' || language[0] == 'e') && (language[1] == 'N' || language[1] == 'n') &&
      language[2] == '\0')
    return 0;
  bool found = false;
  catalogue_for(kEngineComponent, language, &found);
  return found ? 0 : -1;
}

/*
** Formats message `number` of `component` in `language` (null or empty:
** "EN") with args into buffer (size bytes, always terminated, cut at a
** character boundary). source and line name the caller and are not used.
** Returns the length of the text in buffer, or -1 (buffer empty) when the
** catalogue has no such message or buffer is null or size is 0.
*/
extern "C" int msgcat_get_loc_vmessage(const char* source, unsigned line, const char* language,
                                       const char* component, int number, char* buffer,
                                       size_t size, va_list args) {
  (void)source;
  (void)line;
  if (buffer == nullptr || size == 0) return -1;
  buffer[0] = '\0';
  if (language == nullptr || language[0] == '\0') language = "EN";
  bool found = false;
  std::shared_ptr<const Catalogue> catalogue = catalogue_for(component, language, &found);
  if (!catalogue) return -1;
  auto it = catalogue->find(number);
  if (it == catalogue->end()) return -1;
  int n = vsnprintf(buffer, size, it->second.c_str(), args);
  if (n < 0) {
    buffer[0] = '\0';
    return -1;
  }
  size_t len = (size_t)n;
  if (len >= size) {
    len = utf8_whole_length(buffer, size - 1);
    buffer[len] = '\0';
  }
  return (int)len;
}
