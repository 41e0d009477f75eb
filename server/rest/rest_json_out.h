/*
** The streaming writer of the large REST bodies (the definitions and the
** batch-job status collections). It appends to a text exactly what
** JsonCpp's styled writer writes for the same value: members one a line,
** three blanks a level, " : " between name and value, a line feed at the
** end. Building a value tree of a hundred items and styling it costs about
** 0.8 ms of allocations and copies; the plain writers of JsonCpp take as
** long for the same tree, so these bodies are written straight into one
** text instead.
**
** The caller gives the members of an object in the order the styled writer
** sorts them (byte order of the names; checked by an assertion) and only
** non-empty objects as array items, the only arrays these bodies hold.
** Texts (without zero bytes) go through JsonCpp's own quoting when they may
** hold a byte it escapes; the word-wise test that decides it may say so of
** a plain text too, never the other way.
** rest_json_out_test.cc holds the writer to the styled writer's output.
*/
#ifndef SERVER_REST_REST_JSON_OUT_H
#define SERVER_REST_REST_JSON_OUT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

class rest_json_out {
 public:
  /* Appends to *text, which the writer does not own; the text holds what
  ** was written once finish was called. */
  explicit rest_json_out(std::string* text) : text_(text), used_(text->size()) {}

  /* An object, at the top, as a member's value or as an array item. */
  void begin_object();
  void end_object();
  /* An array of non-empty objects, as a member's value. */
  void begin_array();
  void end_array();
  /* The name of the next member of the open object: one of the
  ** resources' own words, which need no escapes. */
  template <size_t N>
  void key(const char (&name)[N]) {
    key(name, N - 1);
  }
  /* A member's value; texts hold no zero byte. */
  void value(const char* text);
  void value(const std::string& text);
  void value(int64_t number);
  /* The line feed after the top value; cuts the text to what was written. */
  void finish();

  /* A link object: "href", "method", "rel", "type" when type is not
  ** null, "uri" (rest_link's members, in their written order). */
  void link(const std::string& href, const char* rel, const std::string& uri,
            const char* method, const char* type);

 private:
  struct level {
    bool array;
    int count;             /* members or items written */
    const char* last_key;  /* for the order check */
  };
  void key(const char* name, size_t n);
  void item_start();
  void new_line();
  void quoted(const char* text, size_t n);
  /* Room for n more bytes behind what was written. */
  char* room(size_t n) {
    if (used_ + n > text_->size()) {
      size_t grown = 2 * text_->size() + n + 4096;
      text_->resize(grown > text_->capacity() ? grown : text_->capacity());
    }
    return &(*text_)[used_];
  }
  void put(const char* bytes, size_t n) {
    memcpy(room(n), bytes, n);
    used_ += n;
  }
  void put(char c) {
    *room(1) = c;
    used_++;
  }

  std::string* text_;
  size_t used_;            /* bytes of *text_ written; the rest is room */
  std::vector<level> open_;
};

#endif /* SERVER_REST_REST_JSON_OUT_H */
