// Fuzz target of the wire-protocol reader: any bytes are split into frames
// as a listener reads them, each frame's JSON is parsed, and the parts a
// peer controls (first message, call values, a value on its own) go
// through the typed-value decoder. Whatever decodes encodes again and
// decodes to the same values; nothing may crash, and no row set past its
// limits may come out.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "wlp_wire.h"

namespace {

void check_round_trip(const std::vector<wlpw::value>& values) {
  std::vector<wlpw::value> back;
  std::string why;
  if (wlpw::decode_list(wlpw::encode_list(values), &back, &why) != wlpw::status::ok) abort();
  if (back.size() != values.size()) abort();
  for (size_t i = 0; i < values.size(); i++) {
    if (back[i].type != values[i].type || back[i].present != values[i].present || back[i].num != values[i].num ||
        back[i].text != values[i].text || memcmp(&back[i].real, &values[i].real, sizeof(double)) != 0)
      abort();
    if (values[i].rows && (values[i].rows->rows.size() > wlpw::k_max_rows ||
                           values[i].rows->columns.size() > wlpw::k_max_columns))
      abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* p = reinterpret_cast<const char*>(data);
  size_t left = size;
  for (int frames = 0; frames < 8; frames++) {
    std::string json, why;
    size_t used = 0;
    wlpw::status st = wlpw::split_frame(p, left, &json, &used);
    /* Bytes that are not a whole frame are read as one frame's JSON. */
    if (st != wlpw::status::ok) {
      json.assign(p, left);
      used = left;
    }
    Json::Value msg;
    if (wlpw::parse_object(json.data(), json.size(), &msg, &why) == wlpw::status::ok) {
      std::vector<wlpw::value> values;
      const Json::Value& call = msg["call"];
      if (call.isObject() && wlpw::decode_list(call["values"], &values, &why) == wlpw::status::ok)
        check_round_trip(values);
      wlpw::value one;
      if (wlpw::decode(msg, &one, &why) == wlpw::status::ok) check_round_trip({one});
    }
    p += used;
    left -= used;
    if (left == 0) break;
  }
  std::string b64(reinterpret_cast<const char*>(data), size), out;
  if (wlpw::base64_decode(b64, &out) && wlpw::base64_encode(out) != b64) {
    /* Only padding bits may differ; the decoded bytes must round-trip. */
    std::string again;
    if (!wlpw::base64_decode(wlpw::base64_encode(out), &again) || again != out) abort();
  }
  return 0;
}
