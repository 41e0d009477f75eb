// Fuzzes the classifier family and the tokenizer reader: random bytes are an
// entry file for build_lexicon and the three classifier builders, or a
// stream for read_classifier, read_lexicon, read_hash_match and
// read_tokenizer_o, each inside a protected call. Every classifier, lexicon
// and phrase dictionary that comes back is looked up, matched and written
// again; a tokenizer that reads splits a text.
//
// Input: byte 0 picks the reader or builder, the rest is the file.
#include <stdint.h>
#include <string.h>

#include <string>

#include "classifier.h"
#include "fs_frame.h"
#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "tokenizer_o.h"
#include "vqpm_speller.h"

namespace {

struct input {
  const uint8_t* data;
  size_t size;
};
const char kName[] = "fuzz input";
const char* const kKeys[] = {"", "a", "new", "new/york", "a/b/c", "abcdefXYz", "x,y", "\xFF"};

void use_lexicon(const lexicon* lex) {
  if (lex == nullptr) return;
  for (const char* k : kKeys) {
    uint32_t out;
    lookup_lexicon(k, &out, lex);
    const bitarr* bits = nullptr;
    isin_lexicon(&bits, k, lex);
  }
}

void use_hash_match(const hash_match* hm) {
  if (hm == nullptr) return;
  use_lexicon(hm->lex);
  iarr* w = init_iarr(4);
  iarr* c = init_iarr(4);
  iarr* v = init_iarr(4);
  for (uint32_t mode = 0; mode < 4; mode++) {
    std::string seq = "new/york/city/a/b/c//x";
    match_phrases_hm(w, c, v, seq.data(), 0, hm, mode, mode & 1);
  }
  rm_iarr(w);
  rm_iarr(c);
  rm_iarr(v);
}

void use_classifier(classifier_o* c) {
  if (c == nullptr) return;
  use_lexicon(c->lex);
  use_hash_match(c->hm);
  const lexicon* lex = c->lex ? c->lex : c->hm ? c->hm->lex : nullptr;
  dstr* info = init_dstr(16);
  iarr* work = init_iarr(4);
  for (const char* k : kKeys) {
    const bitarr* bits = nullptr;
    uint32_t at = lex ? isin_lexicon(&bits, k, lex) : P_NONE;
    if (at == P_NONE) continue;
    if (c->str) decode_info_cl(info, bits, at, c->str);
    if (c->pct) match_pct_info(bits, at, "1-50", c->pct, work);
  }
  if (c->hm) {
    iarr* w = init_iarr(4);
    iarr* ch = init_iarr(4);
    std::string seq = "new/york/a/b";
    match_info_cl(w, ch, info, seq.data(), 0, c, 1, 1, nullptr);
    rm_iarr(w);
    rm_iarr(ch);
  }
  if (c->path_dic) find_path_val("a/b", c->path_dic);
  vstream* vs = p_fopen("fuzz out", "wb");
  write_classifier(vs, c);
  end_cookie_fs(vs);
  p_fclose(vs);
  vs = p_fopen("fuzz out", "rb");
  free_classifier(read_classifier(vs), 0);
  end_cookie_fs(vs);
  p_fclose(vs);
  rm_iarr(work);
  rm_dstr(info);
  free_classifier(c, 0);
}

int run_one(void* arg) {
  const input* in = (const input*)arg;
  vstream* w = p_fopen(kName, "wb");
  p_fwrite(in->data + 1, 1, in->size - 1, w);
  p_fclose(w);
  uint8_t pick = in->data[0] % 8;
  if (pick < 4) {
    classifier_build_progress = 0;
    switch (pick) {
      case 0: {
        lexicon* lex = build_lexicon(kName, nullptr);
        use_lexicon(lex);
        rm_lexicon(lex, 0);
        break;
      }
      case 1: use_classifier(build_num_classifier(kName)); break;
      case 2: use_classifier(build_pct_classifier(kName)); break;
      default: use_classifier(build_str_classifier(kName, in->data[0] & 8)); break;
    }
    return 0;
  }
  vstream* vs = p_fopen(kName, "rb");
  switch (pick) {
    case 4: use_classifier(read_classifier(vs)); break;
    case 5: {
      lexicon* lex = read_lexicon(vs);
      use_lexicon(lex);
      rm_lexicon(lex, 0);
      break;
    }
    case 6: {
      hash_match* hm = read_hash_match(vs);
      use_hash_match(hm);
      rm_hash_match(hm, 0);
      break;
    }
    default: {
      tokenizer_o* t = read_tokenizer_o(vs);
      if (t != nullptr) {
        token_state* s = t->newTokenState(t);
        const char* text = "ab c\xC2\xA0" "d-e";
        for (token_state* k = t->firstToken(t, s, text); k != nullptr; k = t->nextToken(t, s, text)) {
        }
        t->freeTokenState(t, s, 0);
        t->release(t, 0);
      }
      break;
    }
  }
  end_cookie_fs(vs);
  p_fclose(vs);
  return 0;
}

void quiet(uint32_t kind, const char*) {
  if (kind == P_ERROR || kind == P_MEMORY_LIMIT) p_throw();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int rc = vqpm_speller_subsystem_init();
  p_set_error_callback(quiet);
  return rc;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  input in = {data, size};
  p_protected_call(run_one, &in);
  if (p_error_callback() != quiet) __builtin_trap();  // a build left its handler installed
  track_free_thread();
  free_cookies_fs();
  p_end_thread();
  return 0;
}
