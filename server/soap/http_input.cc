/*
** Where a request's parts end, found without the engine: the engine's own
** HTTP reader takes a head with a missing version for a response and waits
** for its body, passes lines without ':' over, reads a name with a blank
** before its ':' and leaves chunk sizes and the bytes behind a body to
** whatever reads next. Two readers that disagree on where a request ends
** are how one request hides another, so the connection's reader
** (soap_util.cc) lets the engine see a request only through these scans,
** which accept one form and refuse the rest (RFC 9112's message syntax,
** with LF alone accepted as a head's line end).
**
** The engine's XML reader spends time that grows with the square of the
** attributes (and namespace declarations) of one element, and reads them
** all before any login is checked; the markup count lets the connection's
** reader refuse an envelope past its bounds before the engine reads it.
**
** Bounds. No scan buffers: each keeps a state word and, for numbers, a
** value and a digit count; a chunk size has at most 15 hexadecimal digits,
** a character reference at most 8 digits. A head's lines are at most as
** long as the engine's buffers for them (a longer one would fail in the
** engine as a server error), the head at most HTTP_HEAD_MAX bytes; the
** scan counts them and matches the two header names it looks for, Host
** and Authorization, byte by byte; the markup's bounds are the caller's.
**
** Tested by http_input_test.cc and, against the real program,
** soap_requests_test.py and soap_prelogin_test.py.
*/
#include "http_input.h"

#include <string.h>

namespace {

/* States of the head scan. */
enum head_state {
  h_lead = 0,   /* before the request line: empty lines are passed over */
  h_lead_cr,    /* a CR of an empty line before the request line */
  h_method,     /* the method's token */
  h_target0,    /* the first byte of the request target */
  h_target,     /* the request target */
  h_version,    /* "HTTP/d.d" and the line end: the bytes matched are counted in pos */
  h_line_cr,    /* a CR that must end the line */
  h_line_start, /* the first byte of a header line, or the end of the head */
  h_name,       /* a header name's token */
  h_value,      /* a header value */
  h_end_cr,     /* the CR of the empty line that ends the head */
  h_done,
  h_bad
};

/* Classes of bytes, one bit each, looked up by byte so that the long runs
** (names, targets, values, text) take one test a byte. */
enum byte_class : unsigned char {
  b_tchar = 1,  /* a byte of a token (RFC 9110 tchar) */
  b_target = 2, /* a byte of a request target: visible ASCII or above */
  b_value = 4,  /* a byte of a header value: visible, blank, tab or above ASCII */
  b_text = 8    /* XML text that needs no look: neither '&' nor a control byte */
};

struct byte_classes {
  unsigned char of[256];
  constexpr byte_classes() : of() {
    for (int c = 0; c < 256; c++) {
      bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      bool mark = c == '!' || c == '#' || c == '$' || c == '%' || c == '&' || c == '\'' ||
                  c == '*' || c == '+' || c == '-' || c == '.' || c == '^' || c == '_' ||
                  c == '`' || c == '|' || c == '~';
      unsigned char bits = 0;
      if (alnum || mark) bits |= b_tchar;
      if (c > 0x20 && c != 0x7f) bits |= b_target;
      if (c == '\t' || (c >= 0x20 && c != 0x7f)) bits |= b_value;
      if (c >= 0x20 && c != '&') bits |= b_text;
      of[c] = bits;
    }
  }
};
constexpr byte_classes k_classes;

bool is_tchar(unsigned char c) { return k_classes.of[c] & b_tchar; }
bool is_target_byte(unsigned char c) { return k_classes.of[c] & b_target; }
bool is_value_byte(unsigned char c) { return k_classes.of[c] & b_value; }

/* The end of the run from i of bytes of the class. */
size_t run_end(const char* data, size_t i, size_t len, unsigned char cls) {
  while (i < len && (k_classes.of[static_cast<unsigned char>(data[i])] & cls)) i++;
  return i;
}

const char k_http[] = "HTTP/";

size_t head_bad(http_head_scan* scan, int status, size_t at) {
  scan->state = h_bad;
  scan->result = HTTP_INPUT_BAD;
  scan->status = status;
  return at;
}

/* The header names the head scan looks for, one bit each. */
const char k_host[] = "host";
const char k_authorization[] = "authorization";
enum { n_host = 1, n_authorization = 2 };

/* One more byte of a header name: the names it can no longer be. */
void name_byte(http_head_scan* scan, unsigned char c) {
  unsigned char lower = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
  size_t at = static_cast<size_t>(scan->name_pos);
  if ((scan->name_match & n_host) && (at >= sizeof k_host - 1 || k_host[at] != lower))
    scan->name_match &= ~n_host;
  if ((scan->name_match & n_authorization) &&
      (at >= sizeof k_authorization - 1 || k_authorization[at] != lower))
    scan->name_match &= ~n_authorization;
  scan->name_pos++;
}

/* The header name ends (its ':' came): which of the names it is. */
void name_end(http_head_scan* scan) {
  size_t n = static_cast<size_t>(scan->name_pos);
  if ((scan->name_match & n_host) && n == sizeof k_host - 1) scan->hosts++;
  scan->auth_line = (scan->name_match & n_authorization) && n == sizeof k_authorization - 1;
}

/* The head's end: an HTTP/1.1 head names its host once, any other head at
** most once. The bytes taken, or the refusal at the final line end i. */
size_t head_done(http_head_scan* scan, size_t i) {
  if (scan->hosts > 1 || (scan->version == 11 && scan->hosts == 0)) return head_bad(scan, 400, i);
  scan->state = h_done;
  scan->result = HTTP_INPUT_DONE;
  return i + 1;
}

/* Counts the bytes from..i (a run of one state and the byte at i when i <
** len; a run never holds a line end) into the line and the head: true to
** go on, false when a byte passed a bound (the scan is then HTTP_INPUT_BAD
** and *bad is that byte's offset). */
bool head_bounds(http_head_scan* scan, const char* data, size_t from, size_t i, size_t len, size_t* bad) {
  size_t bytes = i - from + (i < len ? 1 : 0);
  bool line_end = i < len && (data[i] == '\r' || data[i] == '\n');
  int line_before = scan->line;
  int total_before = scan->total;
  scan->line += static_cast<int>(bytes - (line_end ? 1 : 0));
  scan->total += static_cast<int>(bytes);
  bool request_line = scan->state <= h_version;
  int line_max = request_line ? HTTP_REQUEST_LINE_MAX : HTTP_HEADER_LINE_MAX;
  if (scan->line > line_max) {
    int status = request_line ? 414 : scan->auth_line ? 400 : 431;
    *bad = head_bad(scan, status, from + static_cast<size_t>(line_max - line_before));
    return false;
  }
  if (scan->total > HTTP_HEAD_MAX) {
    *bad = head_bad(scan, 431, from + static_cast<size_t>(HTTP_HEAD_MAX - total_before));
    return false;
  }
  if (i < len && data[i] == '\n') scan->line = 0;
  return true;
}

/* States of the chunk decoder. */
enum chunk_state {
  c_size0 = 0, /* the first digit of a size */
  c_size,      /* further digits */
  c_ext,       /* extensions up to the CR */
  c_size_lf,   /* the LF after a size line */
  c_data,      /* data bytes */
  c_data_cr,   /* the CR after data */
  c_data_lf,   /* the LF after data */
  c_trailer0,  /* the start of a trailer line, or the end of the body */
  c_trailer,   /* a trailer line */
  c_trailer_lf,
  c_end_lf,    /* the LF of the empty line that ends the body */
  c_done,
  c_bad
};

int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Most hexadecimal digits of a chunk size: 15 keep it below 2^60. */
constexpr int k_size_digits = 15;

/* States of the XML character scan. */
enum xml_state {
  x_text = 0, /* any text */
  x_amp,      /* after '&' */
  x_hash,     /* after "&#" */
  x_dec,      /* decimal digits */
  x_hex0,     /* after "&#x" */
  x_hex       /* hexadecimal digits */
};

/* Most digits of a character reference; more name no character. */
constexpr int k_ref_digits = 8;

bool is_xml_char(unsigned long c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool is_control_byte(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

/* States of the markup count. */
enum markup_state {
  m_text = 0,     /* character data */
  m_lt,           /* after '<' */
  m_end_tag,      /* an end tag, up to its '>' */
  m_pi,           /* a processing instruction, up to "?>" */
  m_pi_q,         /* a '?' in one */
  m_bang,         /* after "<!" */
  m_bang_dash,    /* after "<!-" */
  m_cdata_open,   /* "<![" and more of "[CDATA[" (matched counts) */
  m_comment,      /* a comment, up to "-->" (matched counts the '-') */
  m_cdata,        /* a CDATA section, up to "]]>" (matched counts the ']') */
  m_decl,         /* a declaration, up to its '>' outside brackets (matched: depth) and quotes */
  m_elem_name,    /* an element's name */
  m_in_tag,       /* between the attributes of a start tag */
  m_attr_name,    /* an attribute's name (matched: bytes of "xmlns"; 6 other, 7 a declaration) */
  m_after_name,   /* blanks after a name */
  m_before_value, /* after '=' */
  m_value,        /* a quoted value */
  m_unquoted      /* a value without quotes */
};

const char k_xmlns[] = "xmlns";
constexpr int k_xmlns_len = 5;
constexpr int k_other_name = 6;
constexpr int k_declaration = 7;
const char k_cdata[] = "[CDATA[";
constexpr int k_cdata_len = 7;

bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/* Counts one more of a kind in the element and in the whole text; false
** past either bound (refused set to the one passed). */
bool count_one(xml_markup_scan* scan, unsigned long* in_element, unsigned long element_bound,
               int element_refusal, unsigned long* in_all, unsigned long all_bound, int all_refusal) {
  if (++*in_element > element_bound) {
    scan->refused = element_refusal;
    return false;
  }
  if (++*in_all > all_bound) {
    scan->refused = all_refusal;
    return false;
  }
  return true;
}

bool count_namespace(xml_markup_scan* scan, const xml_markup_limits* limits) {
  scan->matched = k_declaration;
  return count_one(scan, &scan->namespaces, limits->namespaces, XML_MARKUP_NAMESPACES,
                   &scan->namespaces_all, limits->namespaces_all, XML_MARKUP_NAMESPACES_ALL);
}

bool count_attribute(xml_markup_scan* scan, const xml_markup_limits* limits) {
  return count_one(scan, &scan->attributes, limits->attributes, XML_MARKUP_ATTRIBUTES,
                   &scan->attributes_all, limits->attributes_all, XML_MARKUP_ATTRIBUTES_ALL);
}

/* The end of an attribute's name: a name that is "xmlns" is a
** declaration. false past a bound. */
bool name_end(xml_markup_scan* scan, const xml_markup_limits* limits) {
  return scan->matched != k_xmlns_len || count_namespace(scan, limits);
}

}  // namespace

extern "C" size_t http_head_scan_bytes(http_head_scan* scan, const char* data, size_t len,
                                       size_t* lead) {
  *lead = 0;
  for (size_t i = 0; i < len; i++) {
    /* the long runs of a state that stays as it is */
    size_t from = i;
    if (scan->state == h_value) i = run_end(data, i, len, b_value);
    else if (scan->state == h_name || scan->state == h_method) i = run_end(data, i, len, b_tchar);
    else if (scan->state == h_target) i = run_end(data, i, len, b_target);
    if (scan->state == h_name)
      for (size_t k = from; k < i; k++) name_byte(scan, static_cast<unsigned char>(data[k]));
    size_t bad = 0;
    if (!head_bounds(scan, data, from, i, len, &bad)) return bad;
    if (i == len) break;
    unsigned char c = static_cast<unsigned char>(data[i]);
    switch (scan->state) {
      case h_lead:
        if (c == '\n') {
          *lead = i + 1;
        } else if (c == '\r') {
          *lead = i + 1; /* an LF must follow, or the head is refused */
          scan->state = h_lead_cr;
        } else if (is_tchar(c)) {
          scan->state = h_method;
        } else {
          return head_bad(scan, 400, i);
        }
        break;
      case h_lead_cr:
        if (c != '\n') return head_bad(scan, 400, i);
        *lead = i + 1;
        scan->state = h_lead;
        break;
      case h_method:
        if (c == ' ')
          scan->state = h_target0;
        else if (!is_tchar(c))
          return head_bad(scan, 400, i);
        break;
      case h_target0:
        if (!is_target_byte(c)) return head_bad(scan, 400, i);
        scan->state = h_target;
        break;
      case h_target:
        if (c == ' ') {
          scan->state = h_version;
          scan->version = 0;
          scan->pos = 0;
        } else if (!is_target_byte(c)) {
          return head_bad(scan, 400, i);
        }
        break;
      case h_version:
        /* "HTTP/" (pos 0 to 4), the major digit, '.', the minor digit, the line end */
        if (scan->pos < 5) {
          if (c != static_cast<unsigned char>(k_http[scan->pos])) return head_bad(scan, 400, i);
        } else if (scan->pos == 5 || scan->pos == 7) {
          if (c < '0' || c > '9') return head_bad(scan, 400, i);
          scan->version = scan->version * 10 + (c - '0');
        } else if (scan->pos == 6) {
          if (c != '.') return head_bad(scan, 400, i);
        } else {
          if (c != '\r' && c != '\n') return head_bad(scan, 400, i);
          if (scan->version != 10 && scan->version != 11) return head_bad(scan, 505, i);
          scan->state = c == '\r' ? h_line_cr : h_line_start;
        }
        scan->pos++;
        break;
      case h_line_cr:
        if (c != '\n') return head_bad(scan, 400, i);
        scan->state = h_line_start;
        break;
      case h_line_start:
        if (c == '\r') {
          scan->state = h_end_cr;
        } else if (c == '\n') {
          return head_done(scan, i);
        } else if (is_tchar(c)) {
          scan->state = h_name;
          scan->name_pos = 0;
          scan->name_match = n_host | n_authorization;
          scan->auth_line = 0;
          name_byte(scan, c);
        } else {
          return head_bad(scan, 400, i);
        }
        break;
      case h_name:
        if (c == ':') {
          scan->state = h_value;
          name_end(scan);
        } else if (!is_tchar(c)) {
          return head_bad(scan, 400, i);
        }
        break;
      case h_value:
        if (c == '\r')
          scan->state = h_line_cr;
        else if (c == '\n')
          scan->state = h_line_start;
        else if (!is_value_byte(c))
          return head_bad(scan, 400, i);
        break;
      case h_end_cr:
        if (c != '\n') return head_bad(scan, 400, i);
        return head_done(scan, i);
      default:
        return scan->state == h_bad ? 0 : i;
    }
  }
  return len;
}

extern "C" int http_parse_length(const char* value, size_t n, unsigned long long* out) {
  while (n > 0 && (value[n - 1] == ' ' || value[n - 1] == '\t')) n--;
  if (n == 0) return 0;
  unsigned long long x = 0;
  for (size_t i = 0; i < n; i++) {
    if (value[i] < '0' || value[i] > '9' || x > (~0ULL - 9) / 10) return 0;
    x = x * 10 + static_cast<unsigned>(value[i] - '0');
  }
  *out = x;
  return 1;
}

extern "C" const char http_continue_line[] = "HTTP/1.1 100 Continue\r\n\r\n";

extern "C" size_t http_chunks_decode(http_chunks* chunks, char* data, size_t len, size_t* used) {
  size_t out = 0;
  size_t i = 0;
  while (i < len) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    switch (chunks->state) {
      case c_size0:
      case c_size: {
        int d = hex_digit(c);
        if (d >= 0) {
          if (++chunks->digits > k_size_digits) goto bad;
          chunks->left = chunks->left * 16 + static_cast<unsigned>(d);
          chunks->state = c_size;
        } else if (chunks->state == c_size && (c == ';' || c == ' ' || c == '\t')) {
          chunks->state = c_ext;
        } else if (chunks->state == c_size && c == '\r') {
          chunks->state = c_size_lf;
        } else {
          goto bad;
        }
        i++;
        break;
      }
      case c_ext:
        if (c == '\r')
          chunks->state = c_size_lf;
        else if (!is_value_byte(c))
          goto bad;
        i++;
        break;
      case c_size_lf:
        if (c != '\n') goto bad;
        chunks->state = chunks->left == 0 ? c_trailer0 : c_data;
        chunks->digits = 0;
        i++;
        break;
      case c_data: {
        size_t n = len - i;
        if (n > chunks->left) n = static_cast<size_t>(chunks->left);
        memmove(data + out, data + i, n);
        out += n;
        i += n;
        chunks->left -= n;
        if (chunks->left == 0) chunks->state = c_data_cr;
        break;
      }
      case c_data_cr:
        if (c != '\r') goto bad;
        chunks->state = c_data_lf;
        i++;
        break;
      case c_data_lf:
        if (c != '\n') goto bad;
        chunks->state = c_size0;
        i++;
        break;
      case c_trailer0:
        if (c == '\r')
          chunks->state = c_end_lf;
        else if (is_tchar(c))
          chunks->state = c_trailer;
        else
          goto bad;
        i++;
        break;
      case c_trailer:
        if (c == '\r')
          chunks->state = c_trailer_lf;
        else if (!is_value_byte(c))
          goto bad;
        i++;
        break;
      case c_trailer_lf:
        if (c != '\n') goto bad;
        chunks->state = c_trailer0;
        i++;
        break;
      case c_end_lf:
        if (c != '\n') goto bad;
        chunks->state = c_done;
        chunks->result = HTTP_INPUT_DONE;
        *used = i + 1;
        return out;
      default:
        *used = 0;
        return 0;
    }
  }
  *used = len;
  return out;
bad:
  chunks->state = c_bad;
  chunks->result = HTTP_INPUT_BAD;
  *used = i;
  return out;
}

extern "C" size_t xml_char_scan_bytes(xml_char_scan* scan, const char* data, size_t len) {
  for (size_t i = 0; i < len; i++) {
    if (scan->state == x_text) {
      i = run_end(data, i, len, b_text);
      if (i == len) break;
    }
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (is_control_byte(c)) return i;
    switch (scan->state) {
      case x_text:
        if (c == '&') scan->state = x_amp;
        break;
      case x_amp:
        scan->state = c == '#' ? x_hash : c == '&' ? x_amp : x_text;
        break;
      case x_hash:
        scan->value = 0;
        scan->digits = 0;
        if (c == 'x') {
          scan->state = x_hex0;
        } else if (c >= '0' && c <= '9') {
          scan->value = c - '0';
          scan->digits = 1;
          scan->state = x_dec;
        } else {
          scan->state = c == '&' ? x_amp : x_text; /* no reference: the parser's to refuse */
        }
        break;
      case x_dec:
      case x_hex0:
      case x_hex: {
        int d = scan->state == x_dec ? (c >= '0' && c <= '9' ? c - '0' : -1) : hex_digit(c);
        if (d >= 0) {
          /* leading zeros name no other character: only significant digits count */
          if (scan->value != 0 || d != 0) scan->digits++;
          if (scan->digits > k_ref_digits) return i;
          scan->value = scan->value * (scan->state == x_dec ? 10 : 16) + static_cast<unsigned>(d);
          if (scan->state == x_hex0) scan->state = x_hex;
        } else if (c == ';' && scan->state != x_hex0) {
          if (!is_xml_char(scan->value)) return i;
          scan->state = x_text;
        } else {
          scan->state = c == '&' ? x_amp : x_text;
        }
        break;
      }
      default:
        scan->state = x_text;
        break;
    }
  }
  return len;
}

extern "C" size_t xml_markup_scan_bytes(xml_markup_scan* scan, const xml_markup_limits* limits,
                                        const char* data, size_t len) {
  if (scan->refused != XML_MARKUP_OK) return 0;
  for (size_t i = 0; i < len; i++) {
    /* the long runs of a state that stays as it is */
    if (scan->state == m_text || scan->state == m_value || scan->state == m_end_tag) {
      int stop = scan->state == m_text ? '<' : scan->state == m_value ? scan->quote : '>';
      const void* at = memchr(data + i, stop, len - i);
      if (at == nullptr) break;
      i = static_cast<size_t>(static_cast<const char*>(at) - data);
    }
    unsigned char c = static_cast<unsigned char>(data[i]);
    switch (scan->state) {
      case m_text:
        scan->state = m_lt;
        break;
      case m_lt:
        if (c == '/') {
          scan->state = m_end_tag;
        } else if (c == '!') {
          scan->state = m_bang;
        } else if (c == '?') {
          scan->state = m_pi;
        } else {
          scan->attributes = scan->namespaces = 0;
          scan->state = c == '>' ? m_text : m_elem_name;
        }
        break;
      case m_end_tag:
        scan->state = m_text;
        break;
      case m_pi:
      case m_pi_q:
        scan->state = c == '?' ? m_pi_q : scan->state == m_pi_q && c == '>' ? m_text : m_pi;
        break;
      case m_bang:
        scan->matched = 0;
        if (c == '-') {
          scan->state = m_bang_dash;
        } else if (c == '[') {
          scan->matched = 1;
          scan->state = m_cdata_open;
        } else {
          scan->quote = 0;
          scan->state = c == '>' ? m_text : m_decl;
        }
        break;
      case m_bang_dash:
        scan->matched = 0;
        scan->quote = 0;
        scan->state = c == '-' ? m_comment : c == '>' ? m_text : m_decl;
        break;
      case m_cdata_open:
        if (c == static_cast<unsigned char>(k_cdata[scan->matched])) {
          if (++scan->matched == k_cdata_len) {
            scan->matched = 0;
            scan->state = m_cdata;
          }
        } else {
          /* "<![" of something else: a declaration, one bracket open */
          scan->matched = 1;
          scan->quote = 0;
          scan->state = m_decl;
          i--;
        }
        break;
      case m_comment:
      case m_cdata: {
        /* "-->" or "]]>": two of the mark (or more), then '>' */
        unsigned char mark = scan->state == m_comment ? '-' : ']';
        if (c == mark)
          scan->matched = scan->matched < 2 ? scan->matched + 1 : 2;
        else if (c == '>' && scan->matched == 2)
          scan->state = m_text;
        else
          scan->matched = 0;
        break;
      }
      case m_decl:
        if (scan->quote != 0) {
          if (c == scan->quote) scan->quote = 0;
        } else if (c == '"' || c == '\'') {
          scan->quote = c;
        } else if (c == '[') {
          scan->matched++;
        } else if (c == ']') {
          if (scan->matched > 0) scan->matched--;
        } else if (c == '>' && scan->matched == 0) {
          scan->state = m_text;
        }
        break;
      case m_elem_name:
        if (c == '>')
          scan->state = m_text;
        else if (is_blank(c) || c == '/')
          scan->state = m_in_tag;
        break;
      case m_in_tag:
        if (c == '>') {
          scan->state = m_text;
        } else if (c == '"' || c == '\'') {
          scan->quote = c; /* a value without a name: the parser's to refuse */
          scan->state = m_value;
        } else if (!is_blank(c) && c != '/') {
          if (!count_attribute(scan, limits)) return i;
          scan->matched = c == 'x' ? 1 : k_other_name;
          scan->state = m_attr_name;
        }
        break;
      case m_attr_name:
        if (is_blank(c) || c == '=' || c == '>' || c == '/') {
          if (!name_end(scan, limits)) return i;
          scan->state = c == '=' ? m_before_value : c == '>' ? m_text : is_blank(c) ? m_after_name : m_in_tag;
        } else if (scan->matched < k_xmlns_len) {
          scan->matched = c == static_cast<unsigned char>(k_xmlns[scan->matched]) ? scan->matched + 1
                                                                                 : k_other_name;
        } else if (scan->matched == k_xmlns_len) {
          if (c != ':') scan->matched = k_other_name;
          else if (!count_namespace(scan, limits)) return i;
        }
        break;
      case m_after_name:
        if (c == '=') {
          scan->state = m_before_value;
        } else if (!is_blank(c)) {
          scan->state = m_in_tag; /* a name without a value: the next one begins */
          i--;
        }
        break;
      case m_before_value:
        if (c == '"' || c == '\'') {
          scan->quote = c;
          scan->state = m_value;
        } else if (c == '>') {
          scan->state = m_text;
        } else if (!is_blank(c)) {
          scan->state = m_unquoted;
        }
        break;
      case m_value:
        scan->state = m_in_tag;
        break;
      case m_unquoted:
        if (c == '>')
          scan->state = m_text;
        else if (is_blank(c))
          scan->state = m_in_tag;
        break;
      default:
        scan->state = m_text;
        break;
    }
  }
  return len;
}
