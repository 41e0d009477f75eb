// vqinfo: the schemes section of the sample job. The sample knowledge base's
// English schemes (nicknames, directions, street types, states) registered
// as transformation schemes and applied to a few values.
#include <stdio.h>

#include "vqinfo.h"

namespace {

// One scheme registration of the section.
struct Sample {
  const char* scheme;
  int32_t options;  // 0x1 element scheme, 0x2 case-insensitive, 0x10 several outputs
  const char* values[4];
};

}  // namespace

void show_schemes(vq_session* h) {
  const Sample samples[] = {
      {"enusa_nicknames", 0x2, {"Bob", "liz", "PEGGY", "Zelda"}},
      {"enusa_nicknames", 0x12, {"Chris", "alex", "Pat", nullptr}},
      {"enusa_directions", 0x3, {"North East", "sw", "n.", nullptr}},
      {"enusa_street_types", 0x3, {"100 Main Street", "12 Elm avenue", "9 Lakeshore Boulevard", nullptr}},
      {"enusa_states", 0x2, {"new york", "Calif.", "District of Columbia", "Ontario"}},
  };
  for (const Sample& sample : samples) {
    int32_t index = -1;
    int rc = vq_transf_scheme_load(h, sample.scheme, sample.options, -1, 0, &index);
    if (rc < 0) {
      vqinfo_error(h, sample.scheme, rc);
      continue;
    }
    printf("scheme:            %s (options 0x%x)\n", sample.scheme, (unsigned)sample.options);
    for (const char* value : sample.values) {
      if (!value) continue;
      static char outs[4][VQ_SHORT_TEXT_SIZE];
      char* bufs[4] = {outs[0], outs[1], outs[2], outs[3]};
      int32_t n = 0;
      if (sample.options & 0x10) {
        rc = vq_transf_scheme_apply_mult_out(h, index, value, 4, 1025, bufs, &n);
      } else {
        rc = vq_transf_scheme_apply(h, index, value, outs[0], 1025, &n);
        n = 1;
      }
      if (rc < 0) {
        vqinfo_error(h, value, rc);
        continue;
      }
      printf("  %-22s ->", value);
      for (int32_t i = 0; i < (n ? n : 1); i++) printf(" %s\"%s\"", i ? "| " : "", outs[i]);
      printf("\n");
    }
    vq_transf_scheme_unload(h, index);
  }
  // An address through two element schemes: directions, then street types.
  int32_t dirs = -1, streets = -1;
  if (vq_transf_scheme_load(h, "enusa_directions", 0x3, -1, 0, &dirs) >= 0 &&
      vq_transf_scheme_load(h, "enusa_street_types", 0x3, -1, 0, &streets) >= 0) {
    const char* address = "1600 north west Pennsylvania Avenue";
    char once[VQ_SHORT_TEXT_SIZE], twice[VQ_SHORT_TEXT_SIZE];
    int32_t a = 0, b = 0;
    if (vq_transf_scheme_apply(h, dirs, address, once, 1025, &a) >= 0 &&
        vq_transf_scheme_apply(h, streets, once, twice, 1025, &b) >= 0)
      printf("address:           \"%s\" -> \"%s\" (%d + %d replacements)\n", address, twice, a, b);
  }
  if (dirs >= 0) vq_transf_scheme_unload(h, dirs);
  if (streets >= 0) vq_transf_scheme_unload(h, streets);
}
