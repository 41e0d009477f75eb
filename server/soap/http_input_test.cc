/* Where a request's head, a chunked body and the characters of an XML body
** end, and the count of an XML body's markup: each case scanned whole and
** again split at every byte, since the reader hands the scans whatever a
** read brought. */
#include "http_input.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

/* A head, and what its scan ends with. */
struct head_case {
  std::string text;
  int result;
  // Stays 0 unless result is HTTP_INPUT_BAD, so the DONE and MORE rows also check that no status
  // was set.
  int status;
  size_t taken; /* bytes of the whole text taken */
};

struct head_outcome {
  int result;
  int status;
  size_t taken; /* bytes of the whole text taken, leading empty lines included */
  size_t lead;  /* of those, the empty lines before the request line */
};

/* Scans text in pieces of at most step bytes. */
head_outcome scan_head(const std::string& text, size_t step) {
  // One zeroed scan is carried through all pieces of the text. The pieces share nothing else, so
  // whatever a split cuts apart has to survive in its fields.
  http_head_scan scan{};
  head_outcome out{HTTP_INPUT_MORE, 0, 0, 0};
  for (size_t at = 0; at < text.size() && scan.result == HTTP_INPUT_MORE;) {
    size_t n = std::min(step, text.size() - at);
    size_t lead = 0;
    size_t taken = http_head_scan_bytes(&scan, text.data() + at, n, &lead);
    // Adds this piece's lead only while everything before it was empty lines, which is when
    // out.lead equals at. With "\r\n\n\r\nGET" in steps of 3, the first piece gives 3, the second
    // starts at 3 and adds 2 for a total of 5, and the third starts at 6, so 5 stays. This must
    // run before at moves on.
    if (out.lead == at) out.lead = at + lead; /* empty lines so far */
    out.taken = at + taken;
    at += taken;
    // A scan that takes less than it was given yet reports no result would be handed the same byte
    // forever. Leaving here turns that into a failed comparison of result or taken instead of a
    // hang.
    if (taken < n && scan.result == HTTP_INPUT_MORE) break;
  }
  out.result = scan.result;
  out.status = scan.status;
  return out;
}

/* Scans each case whole and in pieces of each of the steps: the same end. */
void ExpectHeads(const head_case* cases, size_t count, std::initializer_list<size_t> steps) {
  for (const head_case* c = cases; c < cases + count; c++) {
    std::vector<size_t> sizes(steps);
    // The text's own length as the step gives the scan the whole text in one call.
    sizes.push_back(c->text.size());
    for (size_t step : sizes) {
      // An empty text would bring a step of 0, and pieces of no bytes make no progress.
      if (step == 0) continue;
      head_outcome out = scan_head(c->text, step);
      // The message shows only the first 60 bytes because some of the heads run past 64 KiB.
      EXPECT_EQ(out.result, c->result) << c->text.substr(0, 60) << " in steps of " << step;
      EXPECT_EQ(out.status, c->status) << c->text.substr(0, 60);
      EXPECT_EQ(out.taken, c->taken) << c->text.substr(0, 60) << " in steps of " << step;
    }
  }
}

// For a BAD row, taken is the index of the offending byte. "GET  / HTTP/1.1" stops at 4, the
// second blank. "GET / HTTP/2.0" stops at 14, the CR after the version, since a well-formed but
// unsupported version is refused with 505 only once it is complete. A stray CR is itself taken and
// the byte after it is refused, hence 15 for "HTTP/1.1\rHost".
TEST(HttpHead, RequestLinesAndHeaderLines) {
  const std::string get = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
  // One row is patched by its index below, so a row inserted above it or removed shifts that
  // index.
  head_case cases[] = {
      {get, HTTP_INPUT_DONE, 0, get.size()},
      {get + "POST / HTTP/1.1\r\n", HTTP_INPUT_DONE, 0, get.size()},
      {"GET / HTTP/1.0\nHost: x\nA:\n\n", HTTP_INPUT_DONE, 0, 27},
      {"GET /a?b=%20 HTTP/1.0\r\nX:  v\tw \r\n\r\n", HTTP_INPUT_DONE, 0, 35},
      {"GET / HTTP/1.0\r\n\r\n", HTTP_INPUT_DONE, 0, 18},
      {"GET / HTTP/1.1\r\nHost: x\r\n", HTTP_INPUT_MORE, 0, 25},
      /* request lines */
      {"GET /\r\n\r\n", HTTP_INPUT_BAD, 400, 5},
      {"GET / FTP/1.1\r\n\r\n", HTTP_INPUT_BAD, 400, 6},
      {"GET / HTTP/1.1 x\r\n\r\n", HTTP_INPUT_BAD, 400, 14},
      {"GET  / HTTP/1.1\r\n\r\n", HTTP_INPUT_BAD, 400, 4},
      {"GET / HTTP/2.0\r\n\r\n", HTTP_INPUT_BAD, 505, 14},
      {"GET / HTTP/1.11\r\n\r\n", HTTP_INPUT_BAD, 400, 14},
      {"G(T / HTTP/1.1\r\n\r\n", HTTP_INPUT_BAD, 400, 1},
      {"GET /a\x01 HTTP/1.1\r\n\r\n", HTTP_INPUT_BAD, 400, 6},
      {"GET / HTTP/1.1\rHost: x\r\n\r\n", HTTP_INPUT_BAD, 400, 15},
      /* header lines */
      {"GET / HTTP/1.1\r\nContent-Length : 5\r\n\r\n", HTTP_INPUT_BAD, 400, 30},
      {"GET / HTTP/1.1\r\nX\t: 5\r\n\r\n", HTTP_INPUT_BAD, 400, 17},
      {"GET / HTTP/1.1\r\nNo-Colon\r\n\r\n", HTTP_INPUT_BAD, 400, 24},
      {"GET / HTTP/1.1\r\n: v\r\n\r\n", HTTP_INPUT_BAD, 400, 16},
      {"GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", HTTP_INPUT_BAD, 400, 22},
      {"GET / HTTP/1.1\r\nA: b\x00""c\r\n\r\n", HTTP_INPUT_BAD, 400, 0},
      {"GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", HTTP_INPUT_BAD, 400, 21},
      {"GET / HTTP/1.1\r\n\rX", HTTP_INPUT_BAD, 400, 17},
  };
  /* the embedded zero byte: the literal above ends there */
  cases[20].text = std::string("GET / HTTP/1.1\r\nA: b\0c\r\n\r\n", 27);
  // The request line with its CR LF is 16 bytes and "A: b" is 4 more, which puts the zero byte at
  // index 20.
  cases[20].taken = 20;
  ExpectHeads(cases, sizeof cases / sizeof cases[0], {1, 7});
}

// Host headers are judged only when the head ends, so those rows stop at the LF of the final empty
// line. With two Host lines of 9 bytes after the 16-byte request line, the CR is at 34 and the
// refusal at 35. Lines that are too long stop at the first byte past the bound, so taken equals
// the bound plus whatever came before that line.
TEST(HttpHead, HostHeadersAndTheBoundsOfLinesAndHead) {
  const std::string line1 = "GET / HTTP/1.1\r\n";
  /* a request line of n bytes without its line end */
  auto request_line = [](size_t n) { return "GET /" + std::string(n - 14, 'a') + " HTTP/1.1\r\n"; };
  // Builds a header line of exactly n bytes before its CR LF, the colon and blank included. n must
  // be at least the name's length plus 2, or the unsigned subtraction wraps.
  auto header = [](const std::string& name, size_t n) {
    return name + ": " + std::string(n - name.size() - 2, 'v') + "\r\n";
  };
  const std::string host = "Host: x\r\n";
  // Grows past the bound of the whole head with lines far below their own bound. Starting from 25
  // bytes, 676 lines of 97 bytes make 65597, so only the total of 65536 can cause the refusal.
  std::string many = line1 + host;
  while (many.size() <= HTTP_HEAD_MAX) many += "X-A: " + std::string(90, 'v') + "\r\n";
  head_case cases[] = {
      /* HTTP/1.1 names its host once; HTTP/1.0 at most once */
      {line1 + "\r\n", HTTP_INPUT_BAD, 400, 17},
      {line1 + "Hostile: a\r\nX-Host: b\r\nHos: c\r\n\r\n", HTTP_INPUT_BAD, 400, 48},
      {line1 + "Host: a\r\nhOsT: a\r\n\r\n", HTTP_INPUT_BAD, 400, 35},
      {"GET / HTTP/1.0\r\nHost: a\r\nHost: b\n\n", HTTP_INPUT_BAD, 400, 33},
      {line1 + "X-Host: a\r\nHOST:b\r\n\r\n", HTTP_INPUT_DONE, 0, 37},
      /* lines as long as the engine's buffers hold them, and one more byte */
      {request_line(HTTP_REQUEST_LINE_MAX) + host + "\r\n", HTTP_INPUT_DONE, 0,
       HTTP_REQUEST_LINE_MAX + 2 + host.size() + 2},
      {request_line(HTTP_REQUEST_LINE_MAX + 1) + host + "\r\n", HTTP_INPUT_BAD, 414, HTTP_REQUEST_LINE_MAX},
      {line1 + host + header("X-Long", HTTP_HEADER_LINE_MAX) + "\r\n", HTTP_INPUT_DONE, 0,
       line1.size() + host.size() + HTTP_HEADER_LINE_MAX + 4},
      {line1 + host + header("X-Long", HTTP_HEADER_LINE_MAX + 1) + "\r\n", HTTP_INPUT_BAD, 431,
       line1.size() + host.size() + HTTP_HEADER_LINE_MAX},
      {line1 + host + header("authorization", HTTP_HEADER_LINE_MAX + 1) + "\r\n", HTTP_INPUT_BAD, 400,
       line1.size() + host.size() + HTTP_HEADER_LINE_MAX},
      {line1 + host + std::string(HTTP_HEADER_LINE_MAX + 1, 'N') + ": v\r\n\r\n", HTTP_INPUT_BAD, 431,
       line1.size() + host.size() + HTTP_HEADER_LINE_MAX},
      /* the head as a whole */
      {many + "\r\n", HTTP_INPUT_BAD, 431, HTTP_HEAD_MAX},
  };
  // Steps of 4096 are shorter than the longest header line, so the count of a line's bytes has to
  // carry over from one piece to the next.
  ExpectHeads(cases, sizeof cases / sizeof cases[0], {1, 7, 4096});
}

TEST(HttpHead, EmptyLinesBeforeTheRequestLineArePassedOver) {
  const std::string text = "\r\n\n\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n";
  // Steps of 3 cut between two empty lines, while steps of 1 and 4 cut a CR from its LF. The lead
  // of 5 comes out there only if a CR whose LF is still to come is already counted.
  for (size_t step : {text.size(), static_cast<size_t>(1), static_cast<size_t>(3), static_cast<size_t>(4)}) {
    head_outcome out = scan_head(text, step);
    EXPECT_EQ(out.result, HTTP_INPUT_DONE) << step;
    EXPECT_EQ(out.taken, text.size()) << step;
    EXPECT_EQ(out.lead, 5u) << step;
  }
  // The leniency covers empty lines only: a CR not followed by LF is refused even before the
  // request line.
  EXPECT_EQ(scan_head("\r\r\nGET / HTTP/1.1\r\n\r\n", 64).result, HTTP_INPUT_BAD);
  http_head_scan scan{};
  size_t lead = 0;
  EXPECT_EQ(http_head_scan_bytes(&scan, "GET / HTTP/1.1\r\n", 16, &lead), 16u);
  EXPECT_EQ(lead, 0u);
  // The version is available as soon as the request line has ended, before any header line is
  // seen.
  EXPECT_EQ(scan.version, 11);
}

struct chunk_outcome {
  int result;
  std::string data;
  size_t used;
};

chunk_outcome decode(const std::string& raw, size_t step) {
  http_chunks chunks{};
  chunk_outcome out{HTTP_INPUT_MORE, "", 0};
  std::string buf;
  for (size_t at = 0; at < raw.size() && chunks.result == HTTP_INPUT_MORE;) {
    size_t n = std::min(step, raw.size() - at);
    // Decoding overwrites its input, so each piece is copied and raw stays intact for the next
    // step size.
    buf.assign(raw, at, n);
    size_t used = 0;
    size_t got = http_chunks_decode(&chunks, &buf[0], n, &used);
    // Only the first got bytes are chunk data; what follows them in buf is left over from the
    // decoding.
    out.data.append(buf, 0, got);
    out.used = at + used;
    at += used;
    if (used < n) break;
  }
  out.result = chunks.result;
  return out;
}

// Data decoded before a syntax error is still returned, so BAD rows can have data. In
// "5\r\nab\r\n0\r\n\r\n" the size covers "ab\r\n0", the next CR LF closes the chunk, and the CR at
// index 10 stands where a size digit must be. Sixteen f digits stop at 15, the first digit too
// many.
TEST(HttpChunks, DataSizesAndTheEnd) {
  struct {
    std::string raw;
    int result;
    std::string data;
    size_t used;
  } cases[] = {
      {"5\r\nhello\r\n0\r\n\r\n", HTTP_INPUT_DONE, "hello", 15},
      {"5\r\nhello\r\n0\r\n\r\nGET", HTTP_INPUT_DONE, "hello", 15},
      {"3;x=y\r\nabc\r\n2 \r\nde\r\n0\r\nTrailer: t\r\n\r\n", HTTP_INPUT_DONE, "abcde", 37},
      {"A\r\n0123456789\r\n0\r\n\r\n", HTTP_INPUT_DONE, "0123456789", 20},
      {"5\r\nhel", HTTP_INPUT_MORE, "hel", 6},
      /* a size smaller or larger than the data, and broken lines */
      {"2\r\nabcdef\r\n0\r\n\r\n", HTTP_INPUT_BAD, "ab", 5},
      {"5\r\nab\r\n0\r\n\r\n", HTTP_INPUT_BAD, "ab\r\n0", 10},
      {"zz\r\n", HTTP_INPUT_BAD, "", 0},
      {"\r\n5\r\nhello\r\n", HTTP_INPUT_BAD, "", 0},
      {"5\nhello\n0\n\n", HTTP_INPUT_BAD, "", 1},
      {"5\r\nhello\n0\r\n\r\n", HTTP_INPUT_BAD, "hello", 8},
      {"0\r\n\r\r", HTTP_INPUT_BAD, "", 4},
      {"ffffffffffffffff\r\n", HTTP_INPUT_BAD, "", 15},
      {"-1\r\n", HTTP_INPUT_BAD, "", 0},
      {"0\r\nX\x01\r\n\r\n", HTTP_INPUT_BAD, "", 4},
  };
  for (const auto& c : cases) {
    for (size_t step : {c.raw.size(), static_cast<size_t>(1), static_cast<size_t>(4)}) {
      chunk_outcome out = decode(c.raw, step);
      EXPECT_EQ(out.result, c.result) << c.raw << " in steps of " << step;
      EXPECT_EQ(out.data, c.data) << c.raw << " in steps of " << step;
      EXPECT_EQ(out.used, c.used) << c.raw << " in steps of " << step;
    }
  }
}

// A raw control character is reported at its own index, while a reference such as "&#0;" is
// reported at its ';', because its value is known only there: in "<a>keep.wf&#0;.bak</a>" the '&'
// is at 10 and the ';' at 13. References without digits, such as "&#;", are no concern of this
// scan and pass. In "&&#0;" the second '&' starts a reference afresh.
TEST(XmlChars, ControlsAndReferencesThatNameNoCharacter) {
  struct {
    std::string text;
    size_t bad; /* npos: none */
  } cases[] = {
      {"<a>keep.wf.bak</a>", std::string::npos},
      {"<a>x&#65;&#x42;&#x10FFFF;&#9;&#10;&#13;&amp;&lt;&#xE000;</a>", std::string::npos},
      {"<a>tab\tline\ncr\r</a>", std::string::npos},
      {"<a>\xc3\xa4\xe4\xb8\xad</a>", std::string::npos},
      {"&#;&#x;&#a;&", std::string::npos},
      {"<a>keep.wf&#0;.bak</a>", 13},
      {"<a>&#x0;</a>", 7},
      {"<a>&#x00000;</a>", 11},
      {"<a>&#0000000000000;</a>", 18},
      {"<a>&#1;</a>", 6},
      {"<a>&#x1F;</a>", 8},
      {"<a>&#xD800;</a>", 10},
      {"<a>&#xFFFE;</a>", 10},
      {"<a>&#x110000;</a>", 12},
      {"<a>&#x123456789;</a>", 14},
      {"<a>&&#0;</a>", 7},
      {std::string("<a>k\0</a>", 9), 4},
      {"<a>\x01</a>", 3},
      {"<a>\x0c</a>", 3},
  };
  for (const auto& c : cases) {
    // The scan returns the full length when it finds nothing, so npos is mapped to the text's
    // size.
    size_t want = c.bad == std::string::npos ? c.text.size() : c.bad;
    xml_char_scan whole{};
    EXPECT_EQ(xml_char_scan_bytes(&whole, c.text.data(), c.text.size()), want) << c.text;
    /* byte by byte: the offending byte is the same */
    xml_char_scan split{};
    size_t found = c.text.size();
    for (size_t i = 0; i < c.text.size(); i++) {
      // With one byte per call, 1 means the byte was taken and 0 means it is the offending one.
      if (xml_char_scan_bytes(&split, c.text.data() + i, 1) == 0) {
        found = i;
        break;
      }
    }
    EXPECT_EQ(found, want) << c.text;
  }
}

TEST(XmlMarkup, AttributesAndDeclarationsOfEachElementAndInAll) {
  /* bounds: 3 attributes an element, 2 declarations an element, 5 and 3 in all */
  const xml_markup_limits limits = {3, 2, 5, 3};
  struct {
    const char* what;
    std::string text;
    int refused;
    size_t at; /* the byte that went past the bound: an attribute's first, a declaration's ':' or end */
    // Compared only for rows that are not refused, which is why the refused rows leave them at 0.
    unsigned long attributes_all, namespaces_all;
  } cases[] = {
      {"three attributes", "<a b=\"1\" c='2' d=\"\"/>", XML_MARKUP_OK, 0, 3, 0},
      {"a fourth", "<a b=\"1\" c='2' d=\"\" e=\"3\"/>", XML_MARKUP_ATTRIBUTES, 20, 0, 0},
      {"values hold markup", "<a b=\"<x y z>\" c='>'>t</a>", XML_MARKUP_OK, 0, 2, 0},
      {"names without values and unquoted ones", "<a b c=d>", XML_MARKUP_OK, 0, 2, 0},
      {"blanks around '='", "<a\n b = \"1\"\tc\n=\n'2'>", XML_MARKUP_OK, 0, 2, 0},
      {"declarations count as attributes too", "<a xmlns=\"u\" xmlns:p=\"v\" q=\"1\">", XML_MARKUP_OK, 0, 3, 2},
      {"a third declaration", "<a xmlns=\"u\" xmlns:p=\"v\" xmlns:q=\"w\">", XML_MARKUP_NAMESPACES, 30, 0, 0},
      {"names like a declaration", "<a xmlnsx=\"1\" xml=\"2\" xmln:s=\"3\">", XML_MARKUP_OK, 0, 3, 0},
      {"each element counts anew", "<a b=\"1\" c=\"1\"><d e=\"1\" f=\"1\"/></a>", XML_MARKUP_OK, 0, 4, 0},
      {"a sixth in all", "<a b=\"1\" c=\"1\"><d e=\"1\" f=\"1\"/><g h=\"1\" i=\"1\"/></a>",
       XML_MARKUP_ATTRIBUTES_ALL, 40, 0, 0},
      {"a fourth declaration in all", "<a xmlns:p=\"u\"><b xmlns:q=\"v\"/><c xmlns:r=\"w\"/><d xmlns:s=\"x\"/></a>",
       XML_MARKUP_NAMESPACES_ALL, 55, 0, 0},
      {"end tags, comments, CDATA, instructions and declarations hold none",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE a [<!ENTITY e \"<b c d e f>\">]>"
       "<a><!-- <b c d e f> -- --><![CDATA[<b c d e f>]]></a x y z w>",
       XML_MARKUP_OK, 0, 0, 0},
      {"a comment's end needs two dashes", "<!-- -> <b c d e f> --><a/>", XML_MARKUP_OK, 0, 0, 0},
  };
  // A declaration is recognised only at the byte after "xmlns". In the row with a third
  // declaration that word fills 25 to 29, so the refusal falls on the ':' at 30, although the same
  // attribute was already counted as the third, which is still within bounds.
  for (const auto& c : cases) {
    size_t want = c.refused == XML_MARKUP_OK ? c.text.size() : c.at;
    xml_markup_scan whole{};
    EXPECT_EQ(xml_markup_scan_bytes(&whole, &limits, c.text.data(), c.text.size()), want) << c.what;
    EXPECT_EQ(whole.refused, c.refused) << c.what;
    if (c.refused == XML_MARKUP_OK) {
      EXPECT_EQ(whole.attributes_all, c.attributes_all) << c.what;
      EXPECT_EQ(whole.namespaces_all, c.namespaces_all) << c.what;
    }
    /* byte by byte: the same count and the same offending byte */
    xml_markup_scan split{};
    size_t found = c.text.size();
    for (size_t i = 0; i < c.text.size(); i++) {
      if (xml_markup_scan_bytes(&split, &limits, c.text.data() + i, 1) == 0) {
        found = i;
        break;
      }
    }
    EXPECT_EQ(found, want) << c.what;
    EXPECT_EQ(split.refused, c.refused) << c.what;
    /* once refused, nothing more is taken */
    if (c.refused != XML_MARKUP_OK) {
      // The refusal stays in the scan, so even harmless markup is not taken until the scan is
      // zeroed again.
      EXPECT_EQ(xml_markup_scan_bytes(&whole, &limits, "<a/>", 4), 0u) << c.what;
    }
  }
}

}  // namespace
