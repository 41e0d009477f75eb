/*
** Where the parts of a request end on a connection: the scanner of a
** request's head (request line and header lines), the decoder of a chunked
** body, the scanner of the characters an XML body may hold and the count of
** its markup. Each works
** byte by byte over what has arrived, keeps its state between reads and
** never buffers, so that the connection's reader (soap_util.cc) can hand
** the engine exactly one request's bytes and keep the next request's.
*/
#ifndef SERVER_SOAP_HTTP_INPUT_H
#define SERVER_SOAP_HTTP_INPUT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a scan or decode found so far. */
enum http_input_result {
  HTTP_INPUT_MORE = 0, /* the part goes on past these bytes */
  HTTP_INPUT_DONE = 1, /* the part ended within them */
  HTTP_INPUT_BAD = 2   /* they break the syntax: answer status and close */
};

/* Bounds of a head, in bytes without the line end: the request line and
** a header line each as long as the engine's buffer for it holds (2048 and
** 8192 bytes, of which the engine's line reader takes two fewer), and the
** head as a whole. */
enum {
  HTTP_REQUEST_LINE_MAX = 2046,
  HTTP_HEADER_LINE_MAX = 8190,
  HTTP_HEAD_MAX = 64 * 1024
};

/* The scan of one request's head. Zero it before the head's first byte. */
typedef struct http_head_scan {
  int state;
  int result;  /* http_input_result */
  int status;  /* with HTTP_INPUT_BAD: the status to answer (see below) */
  int version; /* 10 or 11 once the request line is read */
  int pos;     /* bytes of the version matched */
  int line;    /* bytes of the current line so far */
  int total;   /* bytes of the head so far */
  int name_pos;   /* bytes of the current header name */
  int name_match; /* which of the names the scan looks for it may still be */
  int auth_line;  /* the current line is an Authorization header */
  int hosts;      /* Host headers so far */
} http_head_scan;

/* Scans len bytes of a head: a request line (token method, a request target
** of visible bytes, HTTP/d.d, single blanks between), then header lines of a
** token name directly followed by ':' and a value without control bytes
** but tab, then an empty line. Lines end with CR LF or LF; a CR elsewhere,
** a line that begins with a blank (folding), a line without ':' and a blank
** before the ':' break the syntax (400), as do an HTTP/1.1 head without a
** Host header and any head with two (RFC 9112). A version other than 1.0
** and 1.1 is 505. A request line past HTTP_REQUEST_LINE_MAX is 414, a
** header line past HTTP_HEADER_LINE_MAX and a head past HTTP_HEAD_MAX are
** 431, but an Authorization line past it is 400: no credential this server
** takes is that long. Empty lines before the request line are passed over.
** Returns the bytes taken: at HTTP_INPUT_DONE those up to and with the
** empty line that ends the head, at HTTP_INPUT_BAD those before the
** offending byte, else len. *lead is the number of bytes at the start of
** data that were empty lines before the request line. */
size_t http_head_scan_bytes(http_head_scan* scan, const char* data, size_t len, size_t* lead);

/* A Content-Length value of n bytes: decimal digits, then blanks; false for
** anything else or a number past 64 bits. */
int http_parse_length(const char* value, size_t n, unsigned long long* out);

/* The interim answer to a request that expects "100-continue". */
extern const char http_continue_line[];

/* The decoding of one chunked body. Zero it before the body's first byte. */
typedef struct http_chunks {
  int state;
  int result;               /* http_input_result */
  int digits;               /* hexadecimal digits of the size line so far */
  unsigned long long left;  /* data bytes of the current chunk still to come */
} http_chunks;

/* Decodes len raw bytes of a chunked body in place: the chunks' data moves
** to the front of data, the sizes, extensions, line ends and trailer lines
** go. Each chunk is a hexadecimal size (at most 15 digits), optional
** extensions after ';' or a blank, CR LF, the data and CR LF; the last has
** the size 0 and is followed by trailer lines and an empty line, each
** ending with CR LF. Returns the data bytes; *used is the raw bytes taken,
** less than len when the body ended within them (the rest is the next
** request's) or broke the syntax. */
size_t http_chunks_decode(http_chunks* chunks, char* data, size_t len, size_t* used);

/* The scan of an XML text for characters it may not hold. Zero it first. */
typedef struct xml_char_scan {
  int state;
  unsigned long value; /* of the character reference being read */
  int digits;
} xml_char_scan;

/* The offset in data of the first byte of a control character (0x00 to
** 0x08, 0x0B, 0x0C, 0x0E to 0x1F) or of the end of a character reference
** ("&#...;" or "&#x...;") to a code point that is no XML character (such as
** 0, the controls, surrogates, 0xFFFE, 0xFFFF, or above 0x10FFFF); len when
** these bytes hold none. */
size_t xml_char_scan_bytes(xml_char_scan* scan, const char* data, size_t len);

/* Bounds of the markup of one XML text: attributes of one element
** (namespace declarations counted among them), namespace declarations of
** one element, and both over the whole text. Each must be at least 1. */
typedef struct xml_markup_limits {
  unsigned long attributes;
  unsigned long namespaces;
  unsigned long attributes_all;
  unsigned long namespaces_all;
} xml_markup_limits;

/* The bound a text went past (xml_markup_scan.refused). */
enum xml_markup_refusal {
  XML_MARKUP_OK = 0,
  XML_MARKUP_ATTRIBUTES = 1,     /* attributes of one element */
  XML_MARKUP_NAMESPACES = 2,     /* namespace declarations of one element */
  XML_MARKUP_ATTRIBUTES_ALL = 3, /* attributes of the whole text */
  XML_MARKUP_NAMESPACES_ALL = 4  /* namespace declarations of the whole text */
};

/* The count of the markup of an XML text. Zero it before the first byte. */
typedef struct xml_markup_scan {
  int state;
  int quote;     /* the quote that ends the attribute value being read */
  int matched;   /* bytes matched of "xmlns", of a comment's or CDATA's end */
  unsigned long attributes;     /* of the element being read */
  unsigned long namespaces;
  unsigned long attributes_all; /* of the text so far */
  unsigned long namespaces_all;
  int refused;   /* xml_markup_refusal */
} xml_markup_scan;

/* Counts the attributes and namespace declarations ("xmlns" and
** "xmlns:...") of the start tags in len bytes of an XML text; comments,
** CDATA sections, processing instructions and declarations hold none. The
** offset of the byte of the attribute that goes past a bound (refused set),
** else len. Malformed markup is counted as it comes and left to the
** parser to refuse. */
size_t xml_markup_scan_bytes(xml_markup_scan* scan, const xml_markup_limits* limits,
                             const char* data, size_t len);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_SOAP_HTTP_INPUT_H */
