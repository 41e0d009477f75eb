// Fuzzes the compiled vocabulary reader: any bytes are read as a compiled
// file (decoding on, as the loader reads) and, when they make a document,
// the vocabulary model is built from it and looked up. Nothing may read
// outside the input, and a refused file leaves no document.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_util.h"
#include "tamsel.h"
#include "vqi_vocab.h"
#include "vqi_xml.h"

static vq_session* handle = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  handle = vqfuzz::open_handle();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqi_session_error_reset(handle);
  vq_xml* doc = nullptr;
  int32_t encoding = 0;
  int rc = vqi_vocab_baked_parse(handle, "fuzz", data, size, 8, VQ_VOCAB_BAKED_DECODE, &doc,
                                 &encoding);
  if (rc < 0) {
    if (doc) abort();
    return 0;
  }
  vq_vocab vocab;
  memset(&vocab, 0, sizeof vocab);
  if (vqi_vocab_model_build(handle, &vocab, encoding, doc) == 0) {
    uint32_t found = 0;
    const vq_vocab_word_entry* entry = nullptr;
    for (uint32_t i = 0; i < vocab.entry_count && i < 4; i++) {
      vqi_vocab_word_find(&vocab, vocab.entries[i].word, &found, &entry);
      if (!found) abort();
      vq_vocab_entry_info info;
      vqi_vocab_entry_fill(&vocab, entry, &info);
    }
  }
  vqi_vocab_model_free(&vocab);
  vqx_xml_free(handle, doc);
  return 0;
}
