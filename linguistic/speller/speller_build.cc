/*
** The speller build (see speller_build.h). The tools do the real work; this
** file fixes their order and argument vectors, the line formats of the
** inputs and the small rewritings between the tools. Its own buffers come
** from the plain C heap, never from tracked memory, because every tool run
** frees the thread's tracked blocks when it ends.
*/
#include "speller_build.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "fs_frame.h"
#include "p_error.h"
#include "p_file.h"
#include "speller_tool.h"
#include "syschar.h"
#include "tool_args.h"

/* The ranked-speller tool (rspeller_tool.cc). */
extern "C" int _rspeller(int argc, char** argv);

extern "C" {

const speller_list_row speller_list_table[VQPM_SPELLER_LIST_COUNT] = {
    {"input_checking.txt", 0, 0, ""},  {"map.corrected", 1, 0, " "},   {"input_list.txt", 0, 0, ""},
    {"compounds.lst", 0, 1, ""},       {"simple_freq.txt", 2, 0, ","}, {"compound_freq.lst", 2, 1, ","},
    {"variations.txt", 3, 0, ","},
};

const char* const speller_build_kept[] = {
    "checking.bin",  "mapspell.map",   "mapspell.zip",     "correction_dic.bin", "speller.s", "context.s",
    "compound.cm",   "simple_freq.cl", "compound_freq.cl", "variations.cl",      "speller.rs", nullptr};

}  // extern "C"

namespace {

/* The 26 lines of the Latin letters that open three of the alphabets. */
#define AZ_LINES \
  "Aa\r\n" \
  "Bb\r\n" \
  "Cc\r\n" \
  "Dd\r\n" \
  "Ee\r\n" \
  "Ff\r\n" \
  "Gg\r\n" \
  "Hh\r\n" \
  "Ii\r\n" \
  "Jj\r\n" \
  "Kk\r\n" \
  "Ll\r\n" \
  "Mm\r\n" \
  "Nn\r\n" \
  "Oo\r\n" \
  "Pp\r\n" \
  "Qq\r\n" \
  "Rr\r\n" \
  "Ss\r\n" \
  "Tt\r\n" \
  "Uu\r\n" \
  "Vv\r\n" \
  "Ww\r\n" \
  "Xx\r\n" \
  "Yy\r\n" \
  "Zz\r\n"

/* The alphabets, each in its own character set: an upper-case letter and
** its lower-case letter, further pairs of the same base letter after
** blanks, CR LF after each line (the Greek one ends without). */
const char* const kAlphabets[SPELLER_CHARSET_COUNT] = {
// 202 bytes
    "Aa \xC0\xE0 \xC1\xE1 \xC2\xE2 \xC3\xE3 \xC4\xE4 \xC5\xE5\r\n"
    "\xC6\xE6\r\n"
    "Bb\r\n"
    "Cc \xC7\xE7\r\n"
    "Dd\r\n"
    "Ee \xC8\xE8 \xC9\xE9 \xCA\xEA \xCB\xEB\r\n"
    "Ff\r\n"
    "Gg\r\n"
    "Hh\r\n"
    "Ii \xCC\xEC \xCD\xED \xCE\xEE \xCF\xEF\r\n"
    "Jj\r\n"
    "Kk\r\n"
    "Ll\r\n"
    "Mm\r\n"
    "Nn \xD1\xF1\r\n"
    "Oo \xD2\xF2 \xD3\xF3 \xD4\xF4 \xD5\xF5 \xD6\xF6 \xD8\xF8\r\n"
    "Pp\r\n"
    "Qq\r\n"
    "Rr\r\n"
    "Ss\r\n"
    "Tt\r\n"
    "Uu \xD9\xF9 \xDA\xFA  \xDB\xFB \xDC\xFC\r\n"
    "Vv\r\n"
    "Ww\r\n"
    "Xx\r\n"
    "Yy \xDD\xFD\r\n"
    "Zz\r\n"
    "\xDF\xDF\r\n"
    "\xD0\xF0\r\n"
    "\xDE\xFE\r\n",
// 231 bytes
    "Aa \xC1\xE1 \xC2\xE2 \xC3\xE3 \xC4\xE4 \xA1\xB1\r\n"
    "Bb\r\n"
    "Cc \xC6\xE6 \xC7\xE7 \xC8\xE8\r\n"
    "Dd \xCF\xEF \xD0\xF0\r\n"
    "Ee \xC9\xE9 \xCA\xEA \xCB\xEB \xCC\xEC\r\n"
    "Ff\r\n"
    "Gg\r\n"
    "Hh\r\n"
    "Ii \xCD\xED \xCE\xEE\r\n"
    "Jj\r\n"
    "Kk\r\n"
    "Ll \xA3\xB3  \xA5\xB5 \xC5\xE5\r\n"
    "Mm\r\n"
    "Nn \xD1\xF1 \xD2\xF2\r\n"
    "Oo \xD3\xF3 \xD4\xF4 \xD5\xF5 \xD6\xF6\r\n"
    "Pp\r\n"
    "Qq\r\n"
    "Rr  \xD8\xF8 \xC0\xE0\r\n"
    "Ss \xA6\xB6 \xA9\xB9 \xAA\xBA \r\n"
    "Tt \xAB\xBB \xDE\xFE\r\n"
    "Uu \xD9\xF9 \xDA\xFA \xDB\xFB \xDC\xFC\r\n"
    "Vv\r\n"
    "Ww\r\n"
    "Xx\r\n"
    "Yy \xDD\xFD\r\n"
    "Zz \xAC\xBC \xAE\xBE \xAF\xBF\r\n"
    "\xDF\xDF\r\n",
// 288 bytes
    AZ_LINES
    "\xA1\xF1\r\n"
    "\xA2\xF2\r\n"
    "\xA3\xF3\r\n"
    "\xA4\xF4\r\n"
    "\xA5\xF5\r\n"
    "\xA6\xF6\r\n"
    "\xA7\xF7\r\n"
    "\xA8\xF8\r\n"
    "\xA9\xF9\r\n"
    "\xAA\xFA\r\n"
    "\xAB\xFB\r\n"
    "\xAC\xFC\r\n"
    "\xAE\xFE\r\n"
    "\xAF\xFF\r\n"
    "\xB0\xD0\r\n"
    "\xB1\xD1\r\n"
    "\xB2\xD2\r\n"
    "\xB3\xD3\r\n"
    "\xB4\xD4\r\n"
    "\xB5\xD5\r\n"
    "\xB6\xD6\r\n"
    "\xB7\xD7\r\n"
    "\xB8\xD8\r\n"
    "\xB9\xD9\r\n"
    "\xBA\xDA\r\n"
    "\xBB\xDB\r\n"
    "\xBC\xDC\r\n"
    "\xBD\xDD\r\n"
    "\xBE\xDE\r\n"
    "\xBF\xDF\r\n"
    "\xC0\xE0\r\n"
    "\xC1\xE1\r\n"
    "\xC2\xE2\r\n"
    "\xC3\xE3\r\n"
    "\xC4\xE4\r\n"
    "\xC5\xE5\r\n"
    "\xC6\xE6\r\n"
    "\xC7\xE7\r\n"
    "\xC8\xE8\r\n"
    "\xC9\xE9\r\n"
    "\xCA\xEA\r\n"
    "\xCB\xEB\r\n"
    "\xCC\xEC\r\n"
    "\xCD\xED\r\n"
    "\xCE\xEE\r\n"
    "\xCF\xEF\r\n",
// 226 bytes
    AZ_LINES
    "\xC1\xE1 \xB6\xDC\r\n"
    "\xC2\xE2\r\n"
    "\xC3\xE3\r\n"
    "\xC4\xE4\r\n"
    "\xC5\xE5 \xB8\xDD\r\n"
    "\xC6\xE6\r\n"
    "\xC7\xE7 \xB9\xDE\r\n"
    "\xC8\xE8\r\n"
    "\xC9\xE9 \xDA\xFA \xBA\xDF\r\n"
    "\xCA\xEA\r\n"
    "\xCB\xEB\r\n"
    "\xCC\xEC\r\n"
    "\xCD\xED\r\n"
    "\xCE\xEE\r\n"
    "\xCF\xEF \xBC\xFC\r\n"
    "\xD0\xF0\r\n"
    "\xD1\xF1\r\n"
    "\xD3\xF3\r\n"
    "\xD4\xF4\r\n"
    "\xD5\xF5 \xBE\xFD \xDB\xFB \r\n"
    "\xD6\xF6\r\n"
    "\xD7\xF7\r\n"
    "\xD8\xF8\r\n"
    "\xD9\xF9 \xBF\xFE",
// 200 bytes
    "Aa \xC0\xE0 \xC1\xE1 \xC2\xE2 \xC3\xE3 \xC4\xE4 \xC5\xE5\r\n"
    "\xC6\xE6\r\n"
    "Bb\r\n"
    "Cc \xC7\xE7\r\n"
    "Dd\r\n"
    "Ee \xC8\xE8 \xC9\xE9 \xCA\xEA \xCB\xEB\r\n"
    "Ff\r\n"
    "Gg \xD0\xF0\r\n"
    "Hh\r\n"
    "I\xFD \xCC\xEC \xCD\xED \xCE\xEE \xCF\xEF \xDDi\r\n"
    "Jj\r\n"
    "Kk\r\n"
    "Ll\r\n"
    "Mm\r\n"
    "Nn \xD1\xF1\r\n"
    "Oo \xD2\xF2 \xD3\xF3 \xD4\xF4 \xD5\xF5 \xD6\xF6 \xD8\xF8\r\n"
    "Pp\r\n"
    "Qq\r\n"
    "Rr\r\n"
    "Ss \xDE\xFE\r\n"
    "Tt\r\n"
    "Uu \xD9\xF9 \xDA\xFA  \xDB\xFB \xDC\xFC\r\n"
    "Vv\r\n"
    "Ww\r\n"
    "Xx\r\n"
    "Yy\r\n"
    "Zz\r\n"
    "\xDF\xDF\r\n",
// 384 bytes
    AZ_LINES
    "\xA1\xA1\r\n"
    "\xA2\xA2\r\n"
    "\xA3\xA3\r\n"
    "\xA4\xA4\r\n"
    "\xA5\xA5\r\n"
    "\xA6\xA6\r\n"
    "\xA7\xA7\r\n"
    "\xA8\xA8\r\n"
    "\xA9\xA9\r\n"
    "\xAA\xAA\r\n"
    "\xAB\xAB\r\n"
    "\xAC\xAC\r\n"
    "\xAD\xAD\r\n"
    "\xAE\xAE\r\n"
    "\xAF\xAF\r\n"
    "\xB0\xB0\r\n"
    "\xB1\xB1\r\n"
    "\xB2\xB2\r\n"
    "\xB3\xB3\r\n"
    "\xB4\xB4\r\n"
    "\xB5\xB5\r\n"
    "\xB6\xB6\r\n"
    "\xB7\xB7\r\n"
    "\xB8\xB8\r\n"
    "\xB9\xB9\r\n"
    "\xBA\xBA\r\n"
    "\xBB\xBB\r\n"
    "\xBC\xBC\r\n"
    "\xBD\xBD\r\n"
    "\xBE\xBE\r\n"
    "\xBF\xBF\r\n"
    "\xC0\xC0\r\n"
    "\xC1\xC1\r\n"
    "\xC2\xC2\r\n"
    "\xC3\xC3\r\n"
    "\xC4\xC4\r\n"
    "\xC5\xC5\r\n"
    "\xC6\xC6\r\n"
    "\xC7\xC7\r\n"
    "\xC8\xC8\r\n"
    "\xC9\xC9\r\n"
    "\xCA\xCA\r\n"
    "\xCB\xCB\r\n"
    "\xCC\xCC\r\n"
    "\xCD\xCD\r\n"
    "\xCE\xCE\r\n"
    "\xCF\xCF\r\n"
    "\xD0\xD0\r\n"
    "\xD2\xD2\r\n"
    "\xD3\xD3\r\n"
    "\xE0\xE0\r\n"
    "\xE1\xE1\r\n"
    "\xE2\xE2\r\n"
    "\xE3\xE3\r\n"
    "\xE4\xE4\r\n"
    "\xE5\xE5\r\n"
    "\xE6\xE6\r\n"
    "\xEF\xEF\r\n"
    "\xF0\xF0\r\n"
    "\xF1\xF1\r\n"
    "\xF2\xF2\r\n"
    "\xF3\xF3\r\n"
    "\xF4\xF4\r\n"
    "\xF5\xF5\r\n"
    "\xF6\xF6\r\n"
    "\xF7\xF7\r\n"
    "\xF8\xF8\r\n"
    "\xF9\xF9\r\n"
    "\xFA\xFA\r\n"
    "\xFB\xFB\r\n",
};

/* Sizes given explicitly: the alphabets are compared byte for byte. */
const uint32_t kAlphabetLengths[SPELLER_CHARSET_COUNT] = {202, 231, 288, 226, 200, 384};

const speller_charset_row kCharsets[SPELLER_CHARSET_COUNT] = {
    {NP_CS_LATIN1, kAlphabets[0], kAlphabetLengths[0]},   {NP_CS_LATIN2, kAlphabets[1], kAlphabetLengths[1]},
    {NP_CS_CYRILLIC, kAlphabets[2], kAlphabetLengths[2]}, {NP_CS_GREEK, kAlphabets[3], kAlphabetLengths[3]},
    {NP_CS_LATIN5, kAlphabets[4], kAlphabetLengths[4]},   {NP_CS_THAI, kAlphabets[5], kAlphabetLengths[5]},
};

/* Calls fn(upper, lower) for each case pair of the alphabet of row. */
template <typename Fn>
void each_pair(const speller_charset_row* row, Fn fn) {
  const uint8_t* a = (const uint8_t*)row->alphabet;
  uint32_t i = 0;
  while (i < row->length) {
    uint8_t c = a[i];
    if (c == ' ' || c == '\r' || c == '\n') {
      i++;
      continue;
    }
    if (i + 1 < row->length) fn(c, a[i + 1]);
    i += 2;
  }
}

/* ---- files ------------------------------------------------------------ */

/* Removes a file when it exists. */
void remove_file(const char* name) { (void)p_remove(name); }

void remove_files(std::initializer_list<const char*> names) {
  for (const char* n : names) remove_file(n);
}

/* A step's result, after the files it names were removed. */
int finish_step(int rc, std::initializer_list<const char*> names) {
  remove_files(names);
  return rc;
}

/* Runs a tool main with the words of args (the tool name first). */
int run_tool(p_main_fn main, std::initializer_list<const char*> args, const char* in, const char* out) {
  std::vector<std::string> words(args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return p_run_main(main, (int)words.size(), argv.data(), in, out);
}

/* Writes a whole text to a new file. 0 or -301. */
int write_text(const char* name, const char* text, size_t n) {
  vstream* vs = p_fopen(name, "w");
  if (vs == nullptr) return -301;
  int rc = n == 0 || p_fwrite(text, 1, n, vs) == n ? 0 : -100;
  p_fclose(vs);
  return rc;
}

/* The file name opened for reading or writing, closed when it goes. */
struct file_handle {
  vstream* vs;
  file_handle(const char* name, const char* mode) : vs(p_fopen(name, mode)) {}
  ~file_handle() { p_fclose(vs); }
  file_handle(const file_handle&) = delete;
  file_handle& operator=(const file_handle&) = delete;
  bool ok() const { return vs != nullptr; }
  /* The next piece into buf (SPELLER_PIECE_BUFFER bytes): its length, or -1
  ** at the end (bytes after the last line feed are dropped). */
  int piece(char* buf) { return speller_piece(vs, buf); }
  bool put(const std::string& s) { return s.empty() || p_fwrite(s.data(), 1, s.size(), vs) == s.size(); }
};

/* Removes every occurrence of ",5" from s. */
void drop_fives(std::string& s) {
  size_t at;
  while ((at = s.find(",5")) != std::string::npos) s.erase(at, 2);
}

/* Drops the line end that closes a piece. A piece cut after 127 bytes has
** none, and keeps its last byte. */
void drop_line_end(std::string& s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
}

/* ---- lists -------------------------------------------------------------- */

/* Tokens of the first 1024 bytes of text, split at blanks, tabs and line
** feeds. */
uint32_t token_count(const char* text) {
  uint32_t n = 0;
  bool in_token = false;
  for (size_t i = 0; i < VQPM_SPELLER_TEXT_MAX && text[i] != '\0'; i++) {
    bool sep = text[i] == ' ' || text[i] == '\t' || text[i] == '\n';
    if (!sep && !in_token) n++;
    in_token = !sep;
  }
  return n;
}

/* The token length of an entry as the list writer counts it: 0 for an
** entry a compound list skips, 1 for every entry of another list. An entry
** whose first field is empty once its commas are gone is skipped too: the
** speller must never learn or offer the empty text. */
uint32_t entry_length(const char* first, int compound) {
  if (first[strspn(first, ",")] == '\0') return 0;
  if (!compound) return 1;
  uint32_t n = token_count(first);
  return n < 2 ? 0 : n;
}

/* Reads the next entry; false at the end of the list. */
bool next_entry(vqpm_speller_list* list, const char** first, const char** second) {
  *first = nullptr;
  *second = nullptr;
  if (list->next(list, first, second) < 0) return false;
  if (*first == nullptr) *first = "";
  if (*second == nullptr) *second = "";
  return true;
}

/* A frequency as the build reads it: below 1e-10 (or not a number) is 0. */
double frequency_of(const char* text) {
  double f = atof_c(text);
  return f > 1e-10 ? f : 0.0;
}

/* Converts UTF-8 text into the set (at most 1024 bytes) and appends it. */
void append_converted(std::string& line, int conversion, const char* text) {
  char out[VQPM_SPELLER_TEXT_MAX + 1];
  (void)np_uchar_decode(conversion, text, out, sizeof out);
  line += out;
}

}  // namespace

extern "C" {

int speller_piece(vstream* vs, char* buf) {
  if (p_fgets(buf, SPELLER_PIECE_BUFFER, vs) == nullptr) return -1;
  return (int)strlen(buf);
}

const speller_charset_row* speller_charset(uint32_t charset) {
  return charset < SPELLER_CHARSET_COUNT ? &kCharsets[charset] : nullptr;
}

void speller_charset_lower_map(uint32_t charset, uint8_t map[256]) {
  for (int b = 0; b < 256; b++) map[b] = (uint8_t)b;
  each_pair(&kCharsets[charset], [&](uint8_t upper, uint8_t lower) { map[upper] = lower; });
}

int freq_scales_by_length(vqpm_speller_list* list, int compound, double** scales, uint32_t* largest) {
  *scales = nullptr;
  *largest = 0;
  uint32_t size = 10;
  double* totals = (double*)calloc(size, sizeof(double));
  double* maxima = (double*)calloc(size, sizeof(double));
  if (totals == nullptr || maxima == nullptr) {
    free(totals);
    free(maxima);
    return -100;
  }
  totals[0] = 1.0;
  if (list != nullptr && list->next != nullptr) {
    if (list->reset != nullptr) list->reset(list);
    const char* first;
    const char* second;
    while (next_entry(list, &first, &second)) {
      /* Every entry of a plain list counts here, an empty one too: the
      ** writer skips it, but its frequency still weighs in the scale. */
      uint32_t n = compound ? entry_length(first, compound) : 1;
      if (n == 0) continue;
      double f = frequency_of(second);
      if (n >= size) {
        uint32_t grown = size;
        while (n >= grown) grown *= 2;
        double* t = (double*)realloc(totals, grown * sizeof(double));
        if (t != nullptr) totals = t;
        double* m = t != nullptr ? (double*)realloc(maxima, grown * sizeof(double)) : nullptr;
        if (m != nullptr) maxima = m;
        if (t == nullptr || m == nullptr) {
          free(totals);
          free(maxima);
          return -100;
        }
        for (uint32_t k = size; k < grown; k++) totals[k] = maxima[k] = 0.0;
        size = grown;
      }
      if (n > *largest) *largest = n;
      totals[n] += f;
      if (f > maxima[n]) maxima[n] = f;
    }
  }
  double best = 0.0;
  for (uint32_t n = 1; n <= *largest; n++) {
    double ratio = totals[n] > 1e-10 ? maxima[n] / totals[n] : 0.0;
    if (ratio > best) best = ratio;
  }
  for (uint32_t n = 1; n <= *largest; n++) {
    double s = best * totals[n] / 10000.0;
    totals[n] = s >= 1e-10 ? s : 1.0;  // a NaN from overflowing totals becomes 1.0 too
  }
  free(maxima);
  *scales = totals;
  return 0;
}

int write_speller_list(uint32_t charset, vqpm_speller_list* list, const char* name, int kind,
                       int compound, const char* separator) {
  const speller_charset_row* row = speller_charset(charset);
  int conversion = row != nullptr ? row->conversion : NP_CS_LATIN1;
  double* scales = nullptr;
  uint32_t largest = 0;
  bool readable = list != nullptr && list->next != nullptr;
  if (kind == 2 && readable) {
    int rc = freq_scales_by_length(list, compound, &scales, &largest);
    if (rc != 0) return rc;
  }
  file_handle out(name, "w");
  if (!out.ok()) {
    free(scales);
    return -301;
  }
  int rc = 0;
  if (readable) {
    if (list->reset != nullptr) list->reset(list);
    const char* first;
    const char* second;
    std::string field, line;
    while (rc == 0 && next_entry(list, &first, &second)) {
      uint32_t n = entry_length(first, compound);
      if (n == 0) continue;
      field.clear();
      for (const char* p = first; *p; p++)
        if (*p != ',') field += compound && *p == ' ' ? '/' : *p;
      line.clear();
      if (kind == 0) {
        append_converted(line, conversion, field.c_str());
      } else if (kind == 2) {
        double f = frequency_of(second);
        if (f <= 1e-10 || n > largest) continue;
        double scaled = f / scales[n];
        int written = scaled >= 0.0 && scaled < 2147483647.0 ? (int)scaled : (scaled >= 0.0 ? 2147483647 : 0);
        append_converted(line, conversion, field.c_str());
        append_converted(line, conversion, separator);
        line += std::to_string(written);
      } else {
        if (kind == 1 && strcmp(name, "map.corrected") == 0) {
          size_t room = field.size() * 3 + 8;
          char* lowered = (char*)malloc(room);
          if (lowered == nullptr) {
            rc = -100;
            break;
          }
          (void)np_uchar_lower(nullptr, field.c_str(), lowered, room);
          field = lowered;
          free(lowered);
        }
        append_converted(line, conversion, field.c_str());
        append_converted(line, conversion, separator);
        append_converted(line, conversion, second);
      }
      line += '\n';
      if (!out.put(line)) rc = -100;
    }
  }
  free(scales);
  return rc;
}

int write_phase_file(const vqpm_speller_phase* p, uint32_t i) {
  char name[32];
  snprintf(name, sizeof name, "pass_%u", i);
  vstream* vs = p_fopen(name, "w");
  if (vs == nullptr) return -301;
  const struct {
    double value;
    const char* key;
  } costs[] = {{p->insert_cost, "insert_cost"},
               {p->delete_cost, "delete_cost"},
               {p->identity_cost, "identity_cost"},
               {p->identity_spell_cost, "identity_spell_cost"},
               {p->identity_phon_cost, "identity_phon_cost"},
               {p->whitespace_cost, "whitespace_cost"},
               {p->whitespace_compound_cost, "whitespace_compound_cost"},
               {p->transpose_cost, "transpose_cost"},
               {p->replace_cost, "replace_cost"},
               {p->first_letter_to_upper_weight, "first_letter_to_upper_weight"},
               {p->upper_to_lower_cost, "upper_to_lower_cost"}};
  const struct {
    uint32_t value;
    const char* key;
  } switches[] = {{p->do_insertion, "do_insertion"},
                  {p->do_deletion, "do_deletion"},
                  {p->do_identity, "do_identity"},
                  {p->do_whitespaceinsertion, "do_whitespaceinsertion"},
                  {p->do_whitespaceinsertion_compound, "do_whitespaceinsertion_compound"},
                  {p->do_transposition, "do_transposition"},
                  {p->do_replacement, "do_replacement"},
                  {p->do_phonetics, "do_phonetics"}};
  /* Switches and counts are unsigned: written so, a count above 2^31 keeps
  ** its value instead of turning negative. */
  p_fprintf(vs, "%u\t0\tmandatory\n", p->mandatory);
  for (const auto& c : costs) p_fprintf(vs, "%.02f\t0\t%s\n", c.value, c.key);
  for (const auto& s : switches) p_fprintf(vs, "%u\t0\t%s\n", s.value, s.key);
  p_fprintf(vs, "%.02f\t0\tthreshold\n", p->threshold);
  p_fprintf(vs, "%u\t0\tmaxstates\n", p->maxstates);
  p_fprintf(vs, "%u\t0\tphase_scale\n", p->phase_scale);
  p_fclose(vs);
  return 0;
}

/* ---- 1: the checking dictionary ------------------------------------------ */

int build_checking_dic(void) {
  int rc = run_tool(_mkdic, {"_mkdic", "-dicnum_aut", "-f", "input_checking.txt", "-no_num"}, nullptr, "newc.a");
  if (rc == 0) rc = run_tool(_trst, {"_trst", "-at_l13_at_dir_13"}, "newc.a", "checking.bin");
  remove_file("newc.a");
  return rc;
}

/* ---- 2: the character mapping ------------------------------------------- */

/* An empty mapping list becomes one mapping of a to itself. */
static int ensure_mapping(void) {
  char buf[SPELLER_PIECE_BUFFER];
  bool empty;
  {
    file_handle in("map.corrected", "r");
    if (!in.ok()) return -301;
    empty = in.piece(buf) < 0;
  }
  return empty ? write_text("map.corrected", "a a\n", 4) : 0;
}

/* "mapspell.func": the first line of each key of "mapspell". */
int build_functional_mapping(void) {
  file_handle in("mapspell", "r");
  file_handle out("mapspell.func", "w");
  if (!in.ok() || !out.ok()) return -301;
  char buf[SPELLER_PIECE_BUFFER];
  std::string last_key = "fffoooo";
  while (in.piece(buf) >= 0) {
    std::string piece(buf);
    drop_line_end(piece);
    size_t blank = piece.find(' ');
    if (blank == std::string::npos) continue;
    std::string key = piece.substr(0, blank);
    if (key == last_key) continue;
    if (!out.put(piece + "\n")) return -100;
    last_key = key;
  }
  return 0;
}

static int mapspell_steps(void) {
  int rc = ensure_mapping();
  if (rc == 0) rc = run_tool(_extrac, {"_extrac", "-2"}, "map.corrected", "foo");
  if (rc == 0) rc = run_tool(_extrac, {"_extrac", "-3"}, "foo", "mapspell");
  remove_file("foo");
  if (rc == 0) rc = build_functional_mapping();
  remove_file("mapspell");
  if (rc == 0) rc = run_tool(_generalize, {"_generalize", "-gmap"}, "mapspell.func", "mapspell.map");
  remove_file("mapspell.func");
  if (rc == 0) rc = run_tool(_generalize, {"_generalize", "-fszip"}, "mapspell.map", "mapspell.zip");
  return rc;
}

int build_mapspell(void) {
  return finish_step(mapspell_steps(), {"foo", "mapspell", "mapspell.func"});
}

/* ---- 3: the correction dictionary --------------------------------------- */

/* "s1": each distinct text of "isin.out" once, in byte order. The
** collection grows with the texts: a long line read in pieces gives texts
** that no separator counts. */
int build_word_collection(void) {
  std::vector<std::string> words;
  {
    file_handle in("isin.out", "r");
    if (!in.ok()) return -301;
    char buf[SPELLER_PIECE_BUFFER];
    while (in.piece(buf) >= 0) {
      std::string piece(buf);
      drop_fives(piece);
      size_t start = 0;
      while (start < piece.size()) {
        size_t end = piece.find_first_of(" \t\n", start);
        if (end == std::string::npos) end = piece.size();
        if (end > start) words.emplace_back(piece, start, end - start);
        start = end + 1;
      }
    }
  }
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  file_handle out("s1", "w");
  if (!out.ok()) return -301;
  for (const auto& w : words)
    if (!out.put(w + "\n")) return -100;
  return 0;
}

/* "lmx06.lowercase": "s1" lower-cased through the set's case pairs. */
int build_lowercase_words(uint32_t charset) {
  file_handle in("s1", "r");
  file_handle out("lmx06.lowercase", "w");
  if (!in.ok() || !out.ok()) return -301;
  uint8_t lower[256];
  speller_charset_lower_map(charset, lower);
  char buf[SPELLER_PIECE_BUFFER];
  int n;
  while ((n = in.piece(buf)) >= 0) {
    for (int i = 0; i < n; i++) buf[i] = (char)lower[(uint8_t)buf[i]];
    if (!out.put(std::string(buf, (size_t)n))) return -100;
  }
  return 0;
}

/* One side of a pair: false when the pair is to be skipped. */
static bool pair_side(int n, char* buf, std::string& text) {
  text.clear();
  if (n < 0) return true;
  text.assign(buf, (size_t)n);
  drop_fives(text);
  if (text.find(',') != std::string::npos) return false;
  drop_line_end(text);
  return true;
}

/* "foo1": each word of "s1" with its mapped key of "s2". A pair with an
** empty side is skipped: the dictionary must not offer the empty text. */
int build_word_pairs(void) {
  file_handle s1("s1", "r");
  file_handle s2("s2", "r");
  file_handle out("foo1", "w");
  if (!s1.ok() || !s2.ok() || !out.ok()) return -301;
  char a[SPELLER_PIECE_BUFFER], b[SPELLER_PIECE_BUFFER];
  std::string word, key;
  for (;;) {
    int na = s1.piece(a), nb = s2.piece(b);
    if (na < 0 && nb < 0) break;
    bool keep = pair_side(na, a, word);
    keep = pair_side(nb, b, key) && keep;
    if (!keep || word.empty() || key.empty()) continue;
    if (!out.put(word + "," + key + "\n")) return -100;
  }
  return 0;
}

static int correction_steps(uint32_t charset) {
  int rc = run_tool(_isin, {"_isin", "-a", "checking.bin", "-p_string"}, "input_list.txt", "isin.out");
  if (rc == 0) rc = build_word_collection();
  remove_file("isin.out");
  if (rc == 0) rc = build_lowercase_words(charset);
  if (rc == 0)
    rc = run_tool(_generalize, {"_generalize", "-apply_mapping", "mapspell.map", "-insecure"}, "lmx06.lowercase",
                  "s2");
  remove_file("lmx06.lowercase");
  if (rc == 0) rc = build_word_pairs();
  remove_files({"s1", "s2"});
  if (rc == 0) rc = run_tool(_mkdic, {"_mkdic", "-t", ",", "-f", "foo1"}, nullptr, "tmp.t");
  remove_file("foo1");
  if (rc == 0) rc = write_text("empty_ref_file.txt", "", 0);
  if (rc == 0) rc = run_tool(_mkdic, {"_mkdic", "-t", ",", "-f", "empty_ref_file.txt"}, nullptr, "empty_ref_file.t");
  if (rc == 0) rc = run_tool(_union, {"_union", "empty_ref_file.t", "tmp.t"}, nullptr, "tmp.t_");
  remove_files({"empty_ref_file.t", "tmp.t"});
  if (rc == 0) rc = run_tool(_trst, {"_trst", "-from_fso"}, "tmp.t_", "tmp.t2");
  remove_file("tmp.t_");
  if (rc == 0) rc = run_tool(_trst, {"_trst", "-tr_l143_tr_lt114"}, "tmp.t2", "foo");
  remove_file("tmp.t2");
  if (rc == 0) rc = run_tool(_trst, {"_trst", "-tf"}, "foo", "correction_dic.bin");
  remove_file("foo");
  return rc;
}

int build_correction_dic(uint32_t charset) {
  if (speller_charset(charset) == nullptr) charset = 0;
  return finish_step(correction_steps(charset), {"lmx06.lowercase", "foo", "isin.out", "s1", "s2", "foo1", "tmp.t",
                                                  "tmp.t_", "tmp.t2", "empty_ref_file.txt"});
}

/* ---- 4: the SPELLER -------------------------------------------------------- */

int write_speller_ini(uint32_t max_suggestions, uint32_t phase_count) {
  std::string ini = "core_init\tcore.init\nmax_suggestions\t" + std::to_string(max_suggestions) + "\n";
  for (uint32_t i = 0; i < phase_count; i++) {
    std::string n = std::to_string(i);
    ini += "passe\t" + n + "\tpass_" + n + "\n";
  }
  return write_text("speller.ini", ini.data(), ini.size());
}

static int speller_s_steps(uint32_t charset, uint32_t max_suggestions, uint32_t phase_count) {
  static const char kCoreInit[] =
      "zip\tcorrection_dic.bin\nmap\tmapspell.zip\nfcheck\tchecking.bin\nchecking_complete\t1\n";
  int rc = write_text("core.init", kCoreInit, sizeof kCoreInit - 1);
  if (rc != 0) return rc;
  rc = write_speller_ini(max_suggestions, phase_count);
  if (rc != 0) return rc;
  const speller_charset_row* row = speller_charset(charset);
  if (row == nullptr) row = speller_charset(0);
  rc = write_text("alpha", row->alphabet, row->length);
  if (rc != 0) return rc;
  return run_tool(_speller, {"_speller", "-alpha", "alpha", "-make_speller", "speller.ini"}, nullptr, "speller.s");
}

int build_speller_s(uint32_t charset, uint32_t max_suggestions, uint32_t phase_count) {
  if (phase_count == 0) return -202;
  return finish_step(speller_s_steps(charset, max_suggestions, phase_count), {"alpha", "core.init", "speller.ini"});
}

/* ---- 5 and 6: compounds ------------------------------------------------- */

/* "ff": the compounds as classifier entries. */
int build_compound_entries(void) {
  file_handle in("compounds.lst", "r");
  file_handle out("ff", "w");
  if (!in.ok() || !out.ok()) return -301;
  char buf[SPELLER_PIECE_BUFFER];
  while (in.piece(buf) >= 0) {
    std::string piece(buf);
    drop_line_end(piece);
    if (piece.find('/') == std::string::npos) continue;
    if (!out.put(piece + ",nc\n")) return -100;
  }
  return 0;
}

static int compound_steps(void) {
  int rc = build_compound_entries();
  if (rc == 0) rc = run_tool(_classifier, {"_classifier", "-with_strings", "-f", "ff", "-with_match"}, nullptr, "compound.cl");
  remove_file("ff");
  if (rc == 0) rc = run_tool(_tkize, {"_tkize", "-write_utf8_tkzo"}, nullptr, "utf8_tkzo.bin");
  if (rc == 0)
    rc = run_tool(_cl_matcher, {"_cl_matcher", "-build_clmatcher", "utf8_tkzo.bin", "compound.cl"}, nullptr,
                  "compound.cm");
  return rc;
}

int build_compound_matcher(void) {
  return finish_step(compound_steps(), {"ff", "compound.cl", "utf8_tkzo.bin"});
}

int build_speller_context(void) {
  return run_tool(_speller, {"_speller", "-add_compounds", "compound.cm", "-s", "speller.s"}, nullptr, "context.s");
}

/* ---- 7 to 9: the classifiers -------------------------------------------- */

int build_simple_freq_cl(void) {
  return run_tool(_classifier, {"_classifier", "-with_strings", "-f", "simple_freq.txt"}, nullptr, "simple_freq.cl");
}

/* The most parts of a compound frequency entry. */
static const size_t kMaxParts = 32;

/* "foo1": a line per part of more than two bytes of each compound, the
** part first and itself written "_x" in the compound. */
int build_compound_freq_lines(void) {
  file_handle in("compound_freq.lst", "r");
  file_handle out("foo1", "w");
  if (!in.ok() || !out.ok()) return -301;
  char buf[SPELLER_PIECE_BUFFER];
  std::vector<std::string> parts;
  while (in.piece(buf) >= 0) {
    std::string piece(buf);
    if (piece.find_first_of("(+)") != std::string::npos) continue;
    size_t comma = piece.rfind(',');
    if (comma == std::string::npos) continue;
    int freq = atoi(piece.c_str() + comma + 1);
    parts.clear();
    size_t start = 0;
    for (;;) {
      size_t slash = piece.find('/', start);
      size_t end = slash == std::string::npos || slash > comma ? comma : slash;
      if (parts.size() < kMaxParts) parts.emplace_back(piece, start, end - start);
      if (end == comma) break;
      start = end + 1;
    }
    for (const auto& part : parts) {
      if (part.size() <= 2) continue;
      std::string line = part + ",";
      for (size_t k = 0; k < parts.size(); k++) {
        if (k > 0) line += "/";
        line += parts[k] == part ? "_x" : parts[k];
      }
      line += ";" + std::to_string(freq) + "\n";
      if (!out.put(line)) return -100;
    }
  }
  return 0;
}

/* "foo3": the alternatives of one key on one line. */
int build_compound_freq_groups(void) {
  file_handle in("foo2", "r");
  file_handle out("foo3", "w");
  if (!in.ok() || !out.ok()) return -301;
  char buf[SPELLER_PIECE_BUFFER];
  std::string previous, line;
  bool open = false;
  while (in.piece(buf) >= 0) {
    std::string piece(buf);
    size_t comma = piece.find(',');
    if (comma == std::string::npos) continue;
    size_t semi = piece.find(';', comma + 1);
    if (semi == std::string::npos) continue;
    std::string key = piece.substr(0, comma), alt = piece.substr(comma + 1, semi - comma - 1);
    std::string freq = std::to_string(atoi(piece.c_str() + semi + 1));
    if (!open || key != previous) {
      if (open) line += "\n";
      line += key + "," + alt + ";" + freq;
      open = true;
      previous = key;
    } else {
      line += ":" + alt + ";" + freq;
    }
    if (!out.put(line)) return -100;
    line.clear();
  }
  if (open && !out.put("\n")) return -100;
  return 0;
}

static int compound_freq_steps(void) {
  int rc = build_compound_freq_lines();
  if (rc == 0) rc = run_tool(_tsort, {"_tsort", "foo1", "foo2", "-u"}, nullptr, nullptr);
  remove_file("foo1");
  if (rc == 0) rc = build_compound_freq_groups();
  remove_file("foo2");
  if (rc == 0)
    rc = run_tool(_classifier, {"_classifier", "-with_strings", "-f", "foo3", "-op"}, nullptr, "compound_freq.cl");
  return rc;
}

int build_compound_freq_cl(void) {
  return finish_step(compound_freq_steps(), {"foo1", "foo2", "foo3"});
}

int build_variations_cl(void) {
  return run_tool(_classifier, {"_classifier", "-with_strings", "-f", "variations.txt", "-op"}, nullptr,
                  "variations.cl");
}

/* ---- 10: the ranked speller --------------------------------------------- */

int build_speller_rs(void) {
  static const char kConfig[] =
      "xx:context.s,SIMPLE_FREQ=simple_freq.cl,COMPOUND_FREQ=compound_freq.cl,VARIATIONS=variations.cl\n";
  int rc = write_text("rspeller.config", kConfig, sizeof kConfig - 1);
  if (rc == 0) rc = run_tool(_rspeller, {"_rspeller", "-build", "rspeller.config", "-op"}, nullptr, "speller.rs");
  remove_file("rspeller.config");
  return rc;
}

/* ---- the whole build ------------------------------------------------------ */

static int build_all(const vqpm_speller_params* params) {
  for (int i = 0; i < VQPM_SPELLER_LIST_COUNT; i++) {
    const speller_list_row& row = speller_list_table[i];
    int rc = write_speller_list(params->charset, params->lists[i], row.name, row.kind, row.compound, row.separator);
    if (rc != 0) return rc;
  }
  for (uint32_t i = 0; i < params->phase_count && params->phases != nullptr; i++) {
    int rc = write_phase_file(&params->phases[i], i);
    if (rc != 0) return rc;
  }
  uint32_t phases = params->phases != nullptr ? params->phase_count : 0;
  int rc = build_checking_dic();
  if (rc == 0) rc = build_mapspell();
  if (rc == 0) rc = build_correction_dic(params->charset);
  if (rc == 0) rc = build_speller_s(params->charset, params->max_suggestions, phases);
  if (rc == 0) rc = build_compound_matcher();
  if (rc == 0) rc = build_speller_context();
  if (rc == 0) rc = build_simple_freq_cl();
  if (rc == 0) rc = build_compound_freq_cl();
  if (rc == 0) rc = build_variations_cl();
  if (rc == 0) rc = build_speller_rs();
  return rc;
}

/* The hand-written parts keep their texts in standard strings and vectors:
** running out of memory there ends the build with -100 instead of leaving
** the library by an exception. */
int run_speller_build(const vqpm_speller_params* params) {
  try {
    return build_all(params);
  } catch (const std::bad_alloc&) {
    return -100;
  }
}

}  // extern "C"
