// Fuzzes the SOAP port's HTTP header readers: each input line "name: value"
// (or a line without ':' as a name alone) goes through
// http_parse_header_hook on one connection context; the whole input through
// the packet logger's credential masking, and, split where its first byte
// says, through the scanner of a request's head, the chunk decoder, the
// scanner of XML characters and the count of XML markup, whose answers
// must not depend on the split;
// and the whole input as the first bytes of a refused connection.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "http_input.h"
#include "rest_front.h"
#include "rest_hook.h"
#include "soap_conn.h"
#include "soap_refuse.h"
#include "soap_util.h"
#include "stdsoap2.h"

namespace {

/* The three byte scanners over the input whole and in pieces of step
** bytes: the same results either way. */
void scan_in_pieces(const std::string& input, size_t step) {
  http_head_scan whole{};
  size_t lead = 0;
  size_t taken = http_head_scan_bytes(&whole, input.data(), input.size(), &lead);
  if (taken > input.size() || lead > taken) abort();
  http_head_scan split{};
  size_t at = 0;
  while (at < input.size() && split.result == HTTP_INPUT_MORE) {
    size_t n = std::min(step, input.size() - at);
    size_t got = http_head_scan_bytes(&split, input.data() + at, n, &lead);
    if (got > n || lead > got) abort();
    at += got;
    if (got < n) break;
  }
  if (split.result != whole.result || split.status != whole.status || at != taken) abort();

  std::string raw = input;
  http_chunks a{};
  size_t used_a = 0;
  size_t out_a = http_chunks_decode(&a, &raw[0], raw.size(), &used_a);
  if (out_a > used_a || used_a > raw.size()) abort();
  std::string decoded = raw.substr(0, out_a);
  http_chunks b{};
  std::string pieces;
  at = 0;
  while (at < input.size() && b.result == HTTP_INPUT_MORE) {
    size_t n = std::min(step, input.size() - at);
    std::string part = input.substr(at, n);
    size_t used = 0;
    size_t out = http_chunks_decode(&b, &part[0], n, &used);
    if (out > used || used > n) abort();
    pieces.append(part, 0, out);
    at += used;
    if (used < n) break;
  }
  if (b.result != a.result || pieces != decoded || at != used_a) abort();

  xml_char_scan x{};
  size_t bad = xml_char_scan_bytes(&x, input.data(), input.size());
  xml_char_scan y{};
  size_t found = input.size();
  for (at = 0; at < input.size(); at += step) {
    size_t n = std::min(step, input.size() - at);
    size_t off = xml_char_scan_bytes(&y, input.data() + at, n);
    if (off < n) {
      found = at + off;
      break;
    }
  }
  if (found != bad) abort();

  /* small bounds, so that the input can go past each */
  const xml_markup_limits limits = {4, 2, 12, 5};
  xml_markup_scan m{};
  size_t past = xml_markup_scan_bytes(&m, &limits, input.data(), input.size());
  if (past > input.size() || (past < input.size()) != (m.refused != XML_MARKUP_OK)) abort();
  if (m.attributes_all > limits.attributes_all + 1 || m.namespaces_all > limits.namespaces_all + 1) abort();
  xml_markup_scan n{};
  found = input.size();
  for (at = 0; at < input.size(); at += step) {
    size_t len = std::min(step, input.size() - at);
    size_t off = xml_markup_scan_bytes(&n, &limits, input.data() + at, len);
    if (off < len) {
      found = at + off;
      break;
    }
  }
  if (found != past || n.refused != m.refused) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  /* the REST interface registered, as the program's start leaves it */
  static bool registered = [] {
    zsoap_rest_register(rest_router_table());
    return true;
  }();
  (void)registered;
  std::string input(reinterpret_cast<const char*>(data), size);
  if (size > 0) scan_in_pieces(input.substr(1), static_cast<size_t>(data[0] % 16) + 1);
  /* the first bytes of a refused connection */
  refusal_plan plan = zsoap_refusal_plan(input.data(), input.size());
  if (!plan.head_whole && (plan.rest || plan.body_known || plan.body_left)) abort();
  struct soap* soap = soap_new();
  std::ostringstream out;
  soap->os = &out;
  soap->fposthdr = http_send_header_hook;
  request_ctx ctx{};
  ctx.rid = 1;
  soap->user = &ctx;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    size_t lead = value.find_first_not_of(' ');
    value = lead == std::string::npos ? "" : value.substr(lead);
    http_parse_header_hook(soap, name.c_str(), value.c_str());
    soap->error = SOAP_OK;
    start = end + 1;
  }
  int state = 0;
  std::vector<char> masked(size * 2 + 16);
  zsoap_packet_mask(input.data(), input.size(), &state, masked.data());
  soap->user = nullptr;
  soap->os = nullptr;
  soap_destroy(soap);
  soap_end(soap);
  soap_free(soap);
  return 0;
}
