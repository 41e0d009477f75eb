/*
** Reading the JSON of request bodies (a definition to create, the inputs
** of a run). JsonCpp, even with its strict settings, takes documents that
** RFC 8259 does not: numbers with leading zeros, a '+' sign, a lone '-' or
** a '.' without digits behind it, and raw tabs and line ends inside
** strings. Two readers that disagree on what a document is are how a
** client passes something that nothing meant to accept, so a body is first
** checked against the RFC's grammar here, in one pass, and only then read
** into a value tree by JsonCpp with its strict settings.
**
** The grammar, in full: a text is white space (space, tab, LF, CR), one
** value, white space. A value is an object, array, string, number, "true",
** "false" or "null". A number is -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?.
** A string holds no byte below 0x20; its escapes are \" \\ \/ \b \f \n \r
** \t and \u with four hexadecimal digits. A byte order mark before the
** text is passed over (RFC 8259 lets a reader ignore it). Bytes above
** 0x7F inside strings are taken as they are; outside strings they break
** the syntax.
**
** Bounds. The check keeps a stack of one byte a level and refuses a text
** nested deeper than REST_JSON_DEPTH_MAX before JsonCpp (which recurses)
** sees it. A text whose strings or names hold U+0000 is refused after the
** read: the readers of the document take its texts as C strings.
**
** Tested by rest_json_in_test.cc and, against the real program,
** rest_strict_test.py.
*/
#include <string.h>

#include <memory>
#include <string>

#include "rest_json.h"

namespace {

/* What the check expects next. */
enum expect {
  e_value,       /* a value */
  e_first_item,  /* a value or "]" (just after "[") */
  e_first_name,  /* a name or "}" (just after "{") */
  e_name,        /* a name (after "," in an object) */
  e_colon,       /* ":" after a name */
  e_after_value, /* ",", "]" or "}" as the open container wants, or the end */
};

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex(unsigned char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct checker {
  const unsigned char* p;
  const unsigned char* end;
  const unsigned char* begin;
  std::string* errors;
  char stack[REST_JSON_DEPTH_MAX]; /* '[' or '{' of each open container */
  int depth = 0;

  bool fail(const char* what) {
    *errors = "Syntax error at byte " + std::to_string(p - begin) + ": " + what;
    return false;
  }

  void skip_space() {
    while (p < end && is_space(*p)) p++;
  }

  /* A string from its opening quote to behind its closing one. */
  bool string() {
    p++;
    while (p < end) {
      unsigned char c = *p;
      if (c == '"') {
        p++;
        return true;
      }
      if (c < 0x20) return fail("a control character inside a string must be escaped");
      if (c != '\\') {
        p++;
        continue;
      }
      if (++p == end) break;
      switch (*p) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
          p++;
          break;
        case 'u':
          for (int i = 1; i <= 4; i++)
            if (p + i >= end || !is_hex(p[i])) return fail("\\u takes four hexadecimal digits");
          /* the readers of the document take its texts as C strings: one
          ** with "\\u0000" inside would be read as its first part (a raw zero
          ** byte is refused as a control character) */
          if (memcmp(p + 1, "0000", 4) == 0) return fail("a text of the document holds the character U+0000");
          p += 5;
          break;
        default:
          return fail("an escape that JSON does not have");
      }
    }
    return fail("a string that does not end");
  }

  /* Digits, at least one. */
  bool digits(const char* what) {
    if (p == end || !is_digit(*p)) return fail(what);
    while (p < end && is_digit(*p)) p++;
    return true;
  }

  bool number() {
    if (*p == '-') p++;
    if (p == end || !is_digit(*p)) return fail("a number needs a digit after its sign");
    if (*p == '0') {
      p++;
      if (p < end && is_digit(*p)) return fail("a number may not begin with 0 and another digit");
    } else {
      digits("");
    }
    if (p < end && *p == '.') {
      p++;
      if (!digits("a fraction needs a digit after '.'")) return false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      p++;
      if (p < end && (*p == '+' || *p == '-')) p++;
      if (!digits("an exponent needs a digit")) return false;
    }
    return true;
  }

  bool literal(const char* word) {
    size_t n = strlen(word);
    if (static_cast<size_t>(end - p) < n || memcmp(p, word, n) != 0) return fail("an unknown word");
    p += n;
    return true;
  }

  /* One value that is not a container (those are opened by run). */
  bool scalar() {
    switch (*p) {
      case '"': return string();
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      default:
        if (*p == '-' || is_digit(*p)) return number();
        return fail("not a value");
    }
  }

  /* The byte at p ends the innermost open container. */
  expect close() {
    p++;
    depth--;
    return e_after_value;
  }

  bool run() {
    if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
    expect want = e_value;
    for (;;) {
      skip_space();
      if (p == end) {
        if (want == e_after_value && depth == 0) return true;
        return fail("the text ends before its value does");
      }
      unsigned char c = *p;
      switch (want) {
        case e_first_item:
          if (c == ']') {
            want = close();
            continue;
          }
          [[fallthrough]];
        case e_value:
          if (c == '[' || c == '{') {
            if (depth == REST_JSON_DEPTH_MAX) return fail("the text is nested too deep");
            stack[depth++] = static_cast<char>(c);
            p++;
            want = c == '[' ? e_first_item : e_first_name;
            continue;
          }
          if (!scalar()) return false;
          want = e_after_value;
          continue;
        case e_first_name:
          if (c == '}') {
            want = close();
            continue;
          }
          [[fallthrough]];
        case e_name:
          if (c != '"') return fail("a member needs a name in quotes");
          if (!string()) return false;
          want = e_colon;
          continue;
        case e_colon:
          if (c != ':') return fail("a member's name needs ':' behind it");
          p++;
          want = e_value;
          continue;
        case e_after_value:
          if (depth == 0) return fail("something follows the value");
          if (c == ',') {
            p++;
            want = stack[depth - 1] == '[' ? e_value : e_name;
            continue;
          }
          if ((c == ']' && stack[depth - 1] == '[') || (c == '}' && stack[depth - 1] == '{')) {
            want = close();
            continue;
          }
          return fail(stack[depth - 1] == '[' ? "an array needs ',' or ']'" : "an object needs ',' or '}'");
      }
    }
  }
};

}  // namespace

bool rest_json_check(const char* text, size_t length, std::string* errors) {
  checker check;
  check.begin = check.p = reinterpret_cast<const unsigned char*>(text);
  check.end = check.p + length;
  check.errors = errors;
  return check.run();
}

bool rest_parse_json(const char* text, size_t length, Json::Value* value, std::string* errors) {
  if (!rest_json_check(text, length, errors)) return false;
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  /* what RFC 8259 allows and the strict settings would refuse: any value
  ** as the document, and a name given twice (the last one counts) */
  builder["strictRoot"] = false;
  builder["rejectDupKeys"] = false;
  builder["stackLimit"] = REST_JSON_DEPTH_MAX + 2;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  try {
    if (!reader->parse(text, text + length, value, errors)) return false;
  } catch (const std::exception& e) {
    /* the reader throws when the nesting passes its limit */
    *errors = e.what();
    return false;
  }
  return true;
}
