/*
** The last step of every match code, a per-character substitution through
** a fixed table, and the caller's multicode output.
**
** The table permutes the printable ASCII characters other than '?' among
** themselves and maps every other code point to itself. So distinct codes
** stay distinct, nothing but '?' becomes the wildcard of the code
** comparison, no code point becomes a terminator, and an encoded code
** converts to a single-byte session encoding whenever the plain one does.
** Codes written under one table compare only with codes of the same table.
*/
#include <stdlib.h>
#include <string.h>

#include <array>

#include "vqi_error.h"
#include "vqi_match_run.h"
#include "vqi_rc.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmmatenc";

namespace {

/* The printable characters that take part: 0x21 to 0x7E without '?'. */
constexpr uint32_t kFirst = 0x21, kLast = 0x7E, kWild = '?';
constexpr uint32_t kCount = kLast - kFirst;  /* 94 characters less '?' */
/* Stride and offset of the permutation; the stride is prime to kCount. */
constexpr uint32_t kStride = 29, kOffset = 17;

constexpr uint32_t printable_at(uint32_t i) {
  uint32_t cp = kFirst + i;
  return cp >= kWild ? cp + 1 : cp;
}

constexpr std::array<uint32_t, VQ_MATCH_ENCODE_TABLE_SIZE> make_table() {
  std::array<uint32_t, VQ_MATCH_ENCODE_TABLE_SIZE> t{};
  for (uint32_t i = 0; i < VQ_MATCH_ENCODE_TABLE_SIZE; i++) t[i] = i;
  for (uint32_t i = 0; i < kCount; i++) t[printable_at(i)] = printable_at((i * kStride + kOffset) % kCount);
  return t;
}

constexpr std::array<uint32_t, VQ_MATCH_ENCODE_TABLE_SIZE> kTable = make_table();
static_assert(kTable['?'] == '?' && kTable[0] == 0, "the wildcard and the terminator stay");

/* The header before the first entry of a multicode output. */
struct output_header {
  uint64_t count;
  uint64_t reserved;
};
static_assert(sizeof(output_header) % alignof(vq_match_multicode_entry) == 0, "entries aligned");

/* Outputs above this size are refused as out of memory without asking. */
constexpr uint64_t kOutputBytesMax = 1ull << 36;

}  // namespace

/* See vqi_match_run.h. */
int vqx_match_encode(char* code) {
  if (!code) return 0;
  char work[VQ_MATCH_TEXT_BUFFER];
  char* cursor = work;
  uint32_t room = VQ_MATCH_TEXT_MAX;
  const char* in = code;
  uint32_t cp = 0;
  int count = 0;
  vqi_utf8_get_codepoint(&in, &cp);
  while (cp != 0) {
    if (cp < VQ_MATCH_ENCODE_TABLE_SIZE) cp = kTable[cp];
    uint32_t n = vqi_utf8_put_codepoint(cp, &cursor, &room);
    if (n == 0) break;
    count += (int)n;
    vqi_utf8_get_codepoint(&in, &cp);
  }
  *cursor = 0;
  memcpy(code, work, (size_t)(cursor - work) + 1);
  return count;
}

int vqx_match_encode(vq_session* handle, char* matchcode) {
  (void)handle;
  return vqx_match_encode(matchcode);
}

uint32_t vqi_match_multicode_output_size(const vq_match_multicode_entry* output) {
  if (!output) return 0;
  const output_header* head = (const output_header*)output - 1;
  return (uint32_t)head->count;
}

int vqx_match_multicode_output_create(vq_session* handle, const char* match_defn,
                                      vq_match_multicode_output* output) {
  *output = NULL;
  uint32_t index = 0;
  int rc = vqi_defn_index_get_by_name(handle, VQ_DEFN_MATCH, match_defn, 3, &index);
  if (rc < 0) return rc;
  uint32_t count = 0;
  rc = vqi_match_multicode_max_get(handle, index, &count);
  if (rc < 0) return rc;
  uint64_t bytes = sizeof(output_header) + (uint64_t)count * sizeof(vq_match_multicode_entry);
  void* block = bytes <= kOutputBytesMax ? malloc((size_t)bytes) : NULL;
  if (!block)
    return VQI_ERROR(handle, VQ_E_MEMORY, VQ_MSG_MATCH_MEMORY, "Creating match multicode output");
  output_header* head = (output_header*)block;
  head->count = count;
  head->reserved = 0;
  *output = (vq_match_multicode_entry*)(head + 1);
  return 0;
}

int vqx_match_multicode_output_destroy(vq_session* handle, vq_match_multicode_output output) {
  (void)handle;
  if (output) free((output_header*)output - 1);
  return 0;
}
