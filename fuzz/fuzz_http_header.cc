// Fuzzes the SOAP port's HTTP header parser: each input line "name: value"
// (or a line without ':' as a name alone) goes through
// http_parse_header_hook on one connection context, and every packet
// of the input through the packet logger's credential masking.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "soap_conn.h"
#include "soap_util.h"
#include "stdsoap2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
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
