/*
** The phrase matcher over tokens, its file form (versions 1 to 3), the
** compound tokenizer of type 3402938 and the query phrase matcher.
*/
#include "cl_matcher.h"

#include <string.h>

#include <string>
#include <vector>

#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"

namespace {

// Written where an optional part would start. The readers look for that part's tag, so this word
// tells them to go on without it.
const uint32_t kMarkerNone = 100000000u;

// Takes one reference for a holder that will later drop it through rm_case_semantic. Null is
// accepted, so callers need not test an optional case part.
void hold_case(case_semantic* cs) {
  if (cs != nullptr) cs->ref_count++;
}

// The text with every byte that has a replacement in the case table
// replaced by the replacement's first byte.
std::string replaced(const char* text, const case_semantic* cs) {
  std::string s(text);
  if (cs == nullptr || cs->table == nullptr || cs->table->lower_of == nullptr) return s;
  for (char& c : s) {
    const char* r = cs->table->lower_of[(unsigned char)c];
    if (r != nullptr && r[0] != 0) c = r[0];
  }
  return s;
}

void write_case_part(vstream* vs, const case_semantic* cs) {
  if (cs == nullptr) {
    write_u32_fs(vs, kMarkerNone);
    return;
  }
  write_u32_fs(vs, CASE_SEMANTIC_MAGIC);
  write_case_semantic(vs, cs);
}

// Consumes one word in either case: with the magic the case data follows, with anything else the
// part counts as absent and null is returned. A returned object already carries the caller's
// reference.
case_semantic* read_case_part(vstream* vs) {
  if (read_u32_fs(vs) != CASE_SEMANTIC_MAGIC || vs->eof) return nullptr;
  case_semantic* cs = read_case_semantic(vs);
  hold_case(cs);
  return cs;
}

// Changes ASCII letters only and in place, so the length stays the same and bytes above 127 are
// left as they are.
void lower_text(dstr* d) {
  for (uint64_t i = 0; i < d->length; i++)
    if (d->text[i] >= 'A' && d->text[i] <= 'Z') d->text[i] = (char)(d->text[i] - 'A' + 'a');
}

/* ---- compound tokenizer ----------------------------------------------------------- */

cl_matcher_o* cm_of(tokenizer_o* t) { return (cl_matcher_o*)t->implementation; }
compound_buffer* buf_of(token_state* s) { return (compound_buffer*)s->class_part; }

// Runs an inner slot with the inner class's own part in the record.
token_state* inner_call(tokenizer_o* in, token_state* s, const char* text, bool first) {
  // The buffer pointer must be fetched before the swap, because buf_of reads the same class_part
  // field that the inner class is about to use.
  compound_buffer* b = buf_of(s);
  s->class_part = b->inner_part;
  token_state* k = first ? in->firstToken(in, s, text) : in->nextToken(in, s, text);
  // The inner class may have replaced its part during the call, so the current pointer is saved
  // before the compound buffer goes back. This also happens when the inner call returns null,
  // which keeps the record usable.
  b->inner_part = s->class_part;
  s->class_part = b;
  return k;
}

// Turns match number match_index into a token. Words and chars hold a first and last value per
// match, at 2k and 2k+1, so match 3 is read from entries 6 and 7. It must run once per match and
// in order, because the info position only moves forward.
token_state* phrase_token(tokenizer_o* t, token_state* s) {
  compound_buffer* b = buf_of(s);
  uint32_t k = b->match_index;
  s->char_start = b->chars->data[2 * k];
  s->char_end = b->chars->data[2 * k + 1];
  s->word_start = b->words->data[2 * k];
  s->word_end = b->words->data[2 * k + 1];
  s->token_type = 3;
  s->dash_flag = 0;
  // Info holds one zero-terminated string per match, back to back. With "city" and "person" the
  // position goes 0, then 0+4+1=5, then 5+6+1=12. Once it reaches the length, the token gets an
  // empty text.
  const char* info = b->info->text + b->info_pos;
  size_t len = b->info_pos < b->info->length ? strlen(info) : 0;
  setn_dstr(s->text, b->info_pos < b->info->length ? info : "", (uint32_t)len);
  b->info_pos += (uint32_t)len + 1;
  if (cm_of(t)->lower) lower_text(s->text);
  return s;
}

token_state* first_token_compound(tokenizer_o* t, token_state* s, const char* text) {
  cl_matcher_o* m = cm_of(t);
  tokenizer_o* in = m->tokenizer;
  if (in == nullptr) return nullptr;
  compound_buffer* b = buf_of(s);
  // Puts a used record back into the inner-token phase, so the same record can start on a new
  // text.
  b->phase = 2;
  if (inner_call(in, s, text, true) == nullptr) return nullptr;
  s->token_type = 2;
  if (m->lower) lower_text(s->text);
  return s;
}

// Hands out the inner tokenizer's tokens first (phase 2) and then one token per phrase match
// (phase 3). The text must be the one given to the first call, since the matcher scans it again
// from its start.
token_state* next_token_compound(tokenizer_o* t, token_state* s, const char* text) {
  cl_matcher_o* m = cm_of(t);
  compound_buffer* b = buf_of(s);
  if (b->phase == 2) {
    tokenizer_o* in = m->tokenizer;
    if (inner_call(in, s, text, false) != nullptr) {
      if (m->lower) lower_text(s->text);
      return s;
    }
    // The matcher makes its own token record from the inner tokenizer, so this scan does not
    // disturb the one held in s.
    b->match_count = match_cl_matcher(b->words, b->chars, b->info, text, 0, m);
    // Set before the test for no matches, so later calls never return to the exhausted inner
    // tokenizer. With a count of 0 they end at the index test below.
    b->phase = 3;
    if (b->match_count == 0) return nullptr;
    b->match_index = 0;
    b->info_pos = 0;
    return phrase_token(t, s);
  }
  b->match_index++;
  if (b->match_index >= b->match_count) return nullptr;
  return phrase_token(t, s);
}

void write_compound(tokenizer_o* t, vstream* vs) {
  write_u32_fs(vs, TKZ_COMPOUND);
  write_cl_matcher(vs, cm_of(t));
}

// Expects the type word from write_compound to be consumed already, because read_cl_matcher starts
// with its own tag. The reference taken here is the one release_compound gives back.
void* read_compound(tokenizer_o* t, vstream* vs) {
  cl_matcher_o* m = read_cl_matcher(vs);
  t->implementation = m;
  t->type_id = TKZ_COMPOUND;
  if (m != nullptr) m->ref_count++;
  return m;
}

uint32_t compound_can_write(tokenizer_o*) { return 1; }

// A count of 0 or 1 both mean the last holder is leaving, since new objects may not have been
// counted yet. The matcher is released before the tokenizer that points to it.
void release_compound(tokenizer_o* t, uint32_t owner) {
  if (t->ref_count < 2) {
    if (t->implementation != nullptr) rm_cl_matcher(cm_of(t), owner);
    p_free(t);
  } else if (t->owner == owner) {
    t->ref_count--;
  }
}

token_state* new_token_state_compound(tokenizer_o* t) {
  cl_matcher_o* m = cm_of(t);
  // The inner class's own record, so that its class parts exist too.
  token_state* s = (m != nullptr && m->tokenizer != nullptr) ? m->tokenizer->newTokenState(m->tokenizer)
                                                             : new_token_state();
  // The compound buffer takes over class_part and keeps the inner class's part in inner_part.
  // inner_call swaps the two around every inner call.
  compound_buffer* b = (compound_buffer*)p_calloc(sizeof(compound_buffer));
  b->words = init_iarr(10000);
  b->chars = init_iarr(10000);
  b->info = init_dstr(10000);
  b->phase = 2;
  b->inner_part = s->class_part;
  s->class_part = b;
  return s;
}

void free_token_state_compound(tokenizer_o* t, token_state* s, uint32_t owner) {
  if (s == nullptr) return;
  if (s->ref_count < 2) {
    compound_buffer* b = buf_of(s);
    s->class_part = nullptr;
    if (b != nullptr) {
      // The inner part must be back in place before the inner class frees the record, as that
      // class expects its own data there and not the compound buffer.
      s->class_part = b->inner_part;
      rm_iarr(b->words);
      rm_iarr(b->chars);
      rm_dstr(b->info);
      p_free(b);
    }
    tokenizer_o* in = t->implementation != nullptr ? cm_of(t)->tokenizer : nullptr;
    if (in != nullptr) in->freeTokenState(in, s, owner);
    else free_token_state_base(s);
  } else if (s->owner == owner) {
    s->ref_count--;
  }
}

void compound_copy(tokenizer_o*, token_state* d, const token_state* s) { copy_token_base(d, s); }

}  // namespace

/* ---- the matcher --------------------------------------------------------------------- */

extern "C" cl_matcher_o* init_cl_matcher(tokenizer_o* t, classifier_o* c, case_semantic* cs) {
  // The zeroed object starts with a count of 0 and owner 0. It takes references on its three
  // parts, but whoever keeps the matcher must add the reference on the matcher itself.
  cl_matcher_o* m = (cl_matcher_o*)p_calloc(sizeof(cl_matcher_o));
  m->tokenizer = t;
  m->classifier = c;
  m->case_sem = cs;
  if (t != nullptr) t->ref_count++;
  if (c != nullptr) c->ref_count++;
  hold_case(cs);
  return m;
}

// Does nothing unless the owner matches the stored one. Otherwise a count above 1 is lowered, and
// at 0 or 1 the parts are released with the same owner and the object is freed.
extern "C" void rm_cl_matcher(cl_matcher_o* m, uint32_t owner) {
  if (m == nullptr || m->owner != owner) return;
  if (m->ref_count > 1) {
    m->ref_count--;
    return;
  }
  if (m->classifier != nullptr) free_classifier(m->classifier, owner);
  if (m->tokenizer != nullptr) m->tokenizer->release(m->tokenizer, owner);
  if (m->case_sem != nullptr) rm_case_semantic(m->case_sem, owner);
  p_free(m);
}

extern "C" void write_cl_matcher(vstream* vs, const cl_matcher_o* m) {
  // The old form has no way to say a tokenizer is absent: a matcher
  // without one is written in the current form whatever the date.
  bool v2 = compatibility_date != 0 && compatibility_date < 20081001 && m->tokenizer != nullptr;
  // A date of 20080930 gives version 2, while 20081001 or 0 gives version 3. Version 2 puts the
  // tokenizer straight after the classifier; version 3 puts a tag or the absent marker before it.
  write_u32_fs(vs, CL_MATCHER_TAG);
  write_u32_fs(vs, v2 ? 2 : 3);
  write_classifier(vs, m->classifier);
  if (v2) {
    m->tokenizer->write(m->tokenizer, vs);
  } else if (m->tokenizer != nullptr) {
    write_u32_fs(vs, TKZ_FILE_TAG);
    m->tokenizer->write(m->tokenizer, vs);
  } else {
    write_u32_fs(vs, kMarkerNone);
  }
  write_case_part(vs, m->case_sem);
}

extern "C" cl_matcher_o* read_cl_matcher(vstream* vs) {
  if (read_u32_fs(vs) != CL_MATCHER_TAG) {
    p_report(0, "Incorrect file type.");
    return nullptr;
  }
  uint32_t v = read_u32_fs(vs);
  if (v < 1 || v > 3) {
    p_report(0, "Unknown version.");
    return nullptr;
  }
  cl_matcher_o* m = (cl_matcher_o*)p_calloc(sizeof(cl_matcher_o));
  m->classifier = read_classifier(vs);
  if (m->classifier != nullptr) m->classifier->ref_count++;
  // The marker word exists only from version 3 on. The short circuit keeps versions 1 and 2 from
  // consuming the first word of the tokenizer itself.
  bool with_tokenizer = v < 3 || read_u32_fs(vs) == TKZ_FILE_TAG;
  if (m->classifier != nullptr && with_tokenizer && !vs->eof) {
    m->tokenizer = read_tokenizer_o(vs);
    if (m->tokenizer != nullptr) m->tokenizer->ref_count++;
  }
  // Version 1 has no case part, so case_sem stays null from the zeroed allocation.
  if (v >= 2 && !vs->eof) m->case_sem = read_case_part(vs);
  // A version 3 file may lack a tokenizer, but one that was announced must load. The partly built
  // matcher has owner 0, so rm_cl_matcher with 0 accepts it and releases the parts already read.
  if (m->classifier == nullptr || (with_tokenizer && m->tokenizer == nullptr)) {
    rm_cl_matcher(m, 0);
    return nullptr;
  }
  return m;
}

extern "C" cl_matcher_o* load_cl_matcher(const char* name) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(0, "Unable to open %s.", name);
    return nullptr;
  }
  // Two words come before the matcher: the first is skipped unchecked, the second names the
  // content. read_cl_matcher then reads a tag of its own, so the matcher tag stands twice in the
  // file.
  read_u32_fs(vs);
  cl_matcher_o* m = nullptr;
  if (read_u32_fs(vs) == CL_MATCHER_TAG) {
    m = read_cl_matcher(vs);
  } else {
    p_reportf(0, "Unknwon file type n %s.", name);
  }
  end_cookie_fs(vs);
  p_fclose(vs);
  return m;
}

// Tokenizes the text, joins the tokens into one string for the classifier, and maps the matched
// word numbers back to character positions. Returns the number of matches, or 0 when a part, the
// text or the tokens are missing.
extern "C" uint32_t match_cl_matcher(iarr* words, iarr* chars, dstr* info, const char* text, uint32_t,
                                     cl_matcher_o* m) {
  if (m == nullptr || m->tokenizer == nullptr || m->classifier == nullptr || text == nullptr) return 0;
  // The replacement swaps single bytes and never changes the length, so positions found in the
  // copy also hold in the caller's text.
  std::string copy = replaced(text, m->case_sem);
  tokenizer_o* t = m->tokenizer;
  token_state* s = t->newTokenState(t);
  std::vector<uint32_t> starts, ends;
  std::string seq;
  for (token_state* k = t->firstToken(t, s, copy.c_str()); k != nullptr; k = t->nextToken(t, s, copy.c_str())) {
    // Slashes separate the words, so those inside a token are dropped. Tokens "new", "a/b", "york"
    // become "new/ab/york", and word 2 is still token 2.
    if (!starts.empty()) seq.push_back('/');
    for (uint64_t i = 0; i < k->text->length; i++)
      if (k->text->text[i] != '/') seq.push_back(k->text->text[i]);
    starts.push_back(k->char_start);
    ends.push_back(k->char_end);
  }
  t->freeTokenState(t, s, 0);
  if (starts.empty()) return 0;
  match_vals* vals = init_match_vals();
  std::vector<char> buffer(seq.begin(), seq.end());
  buffer.push_back(0);
  uint32_t n = match_info_cl(words, chars, info, buffer.data(), 0, m->classifier, 1, 1, vals);
  rm_match_vals(vals);
  // Overwrites the classifier's positions, which refer to the joined string, with those of the
  // tokens. A match on words 1 to 2 gets the start of token 1 and the end of token 2. A word
  // number outside the token list gives 0.
  for (uint32_t k = 0; k < n; k++) {
    uint32_t first = words->data[2 * k], last = words->data[2 * k + 1];
    set_iarr(chars, 2 * k, first < starts.size() ? starts[first] : 0);
    set_iarr(chars, 2 * k + 1, last < ends.size() ? ends[last] : 0);
  }
  return n;
}

// Strips all trailing CR and LF bytes. An empty line still returns 1 with length 0, so only a
// failed read ends the caller's loop.
extern "C" int read_text_line(dstr* line, vstream* in) {
  if (!read_line_dstr(line, in)) return 0;
  uint64_t len = line->length;
  while (len > 0 && (line->text[len - 1] == '\n' || line->text[len - 1] == '\r')) len--;
  setc_dstr(line, len, 0);
  line->length = len;
  return 1;
}

extern "C" void print_matches_cl(vstream* out, vstream* in, cl_matcher_o* m, uint32_t mode) {
  dstr* line = init_dstr(200);
  dstr* info = init_dstr(100);
  iarr* words = init_iarr(100);
  iarr* chars = init_iarr(100);
  while (read_text_line(line, in)) {
    uint64_t len = line->length;
    uint32_t n = match_cl_matcher(words, chars, info, line->text, 0, m);
    uint64_t pos = 0;
    for (uint32_t k = 0; k < n; k++) {
      const char* one = pos < info->length ? info->text + pos : "";
      // Advances before the range test below, so a skipped match does not shift the info strings
      // of those after it.
      pos += strlen(one) + 1;
      uint32_t a = chars->data[2 * k], b = chars->data[2 * k + 1];
      if (a > b || b >= len) continue;
      // The end position is inclusive: a=4 and b=8 print 5 bytes.
      std::string bytes(line->text + a, b - a + 1);
      if (mode == 2) p_fprintf(out, "/%s/ [%s]; %s\n", line->text, bytes.c_str(), one);
      else if (mode == 1) p_fprintf(out, "[%s]; %s\n", bytes.c_str(), one);
      else p_fprintf(out, "[%s];\n", bytes.c_str());
    }
  }
  rm_iarr(words);
  rm_iarr(chars);
  rm_dstr(info);
  rm_dstr(line);
}

extern "C" tokenizer_o* init_compound_tokenizer_o(void) {
  tokenizer_o* t = new_tokenizer_o(TKZ_COMPOUND);
  t->firstToken = first_token_compound;
  t->nextToken = next_token_compound;
  t->write = write_compound;
  t->read = read_compound;
  t->canWrite = compound_can_write;
  t->release = release_compound;
  t->newTokenState = new_token_state_compound;
  t->freeTokenState = free_token_state_compound;
  t->copyToken = compound_copy;
  return t;
}

/* ---- the query phrase matcher --------------------------------------------------------- */

extern "C" phrase_matcher* init_phrase_matcher(tokenizer_o* t, classifier_o* c, case_semantic* cs) {
  phrase_matcher* p = (phrase_matcher*)p_calloc(sizeof(phrase_matcher));
  // The inner matcher gets no case semantic, because match_phrase_matcher applies the phrase
  // matcher's own one to the query first.
  p->matcher = init_cl_matcher(t, c, nullptr);
  p->matcher->ref_count++;
  p->case_sem = cs;
  hold_case(cs);
  return p;
}

extern "C" void rm_phrase_matcher(phrase_matcher* p) {
  if (p == nullptr || p->owner != 0) return;
  if (p->ref_count > 1) {
    p->ref_count--;
    return;
  }
  if (p->matcher != nullptr) rm_cl_matcher(p->matcher, 0);
  if (p->case_sem != nullptr) rm_case_semantic(p->case_sem, 0);
  p_free(p);
}

// The matcher is nested whole, with its own tag and version. Version 2 here means that a case part
// follows it.
extern "C" void write_phrase_matcher(vstream* vs, const phrase_matcher* p) {
  write_u32_fs(vs, PHRASE_MATCHER_TAG);
  write_u32_fs(vs, 2);
  write_cl_matcher(vs, p->matcher);
  write_case_part(vs, p->case_sem);
}

extern "C" phrase_matcher* read_phrase_matcher(vstream* vs) {
  if (read_u32_fs(vs) != PHRASE_MATCHER_TAG) {
    p_report(0, "Incorrect file type.");
    return nullptr;
  }
  uint32_t v = read_u32_fs(vs);
  if (v != 1 && v != 2) {
    p_report(0, "Unknown version.");
    return nullptr;
  }
  cl_matcher_o* m = read_cl_matcher(vs);
  if (m == nullptr) return nullptr;
  phrase_matcher* p = (phrase_matcher*)p_calloc(sizeof(phrase_matcher));
  p->matcher = m;
  m->ref_count++;
  if (v == 2) p->case_sem = read_case_part(vs);
  return p;
}

extern "C" phrase_matcher* load_phrase_matcher(const char* name) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(0, "Unable to open %s.", name);
    return nullptr;
  }
  read_u32_fs(vs);
  phrase_matcher* p = nullptr;
  if (read_u32_fs(vs) == PHRASE_MATCHER_TAG) p = read_phrase_matcher(vs);
  else p_reportf(0, "Unable to open %s.", name);
  end_cookie_fs(vs);
  p_fclose(vs);
  return p;
}

// Matches only the plain part of a query. Quoted strings and terms after + or - become spaces, not
// deletions, so the reported positions still fit the query. In `cats +dogs "big red" run` only
// "cats" and "run" remain.
extern "C" uint32_t match_phrase_matcher(iarr* words, iarr* chars, dstr* info, const char* query,
                                         phrase_matcher* p) {
  std::string q = replaced(query, p->case_sem);
  bool quoted = false, term = false;
  for (char& c : q) {
    if (quoted) {
      if (c == '"') quoted = false;
      c = ' ';
    } else if (term) {
      // Only a to z continue a term, so an uppercase letter left by the case step ends it. The
      // ending character is kept and not tested as an operator: `+a+b` retains its second plus and
      // the query gives 0 below.
      if (c >= 'a' && c <= 'z') c = ' ';
      else term = false;
    } else if (c == '"') {
      c = ' ';
      quoted = true;
    } else if (c == '+' || c == '-') {
      c = ' ';
      term = true;
    }
  }
  if (q.find_first_of("+-\"") != std::string::npos) return 0;
  return match_cl_matcher(words, chars, info, q.c_str(), 0, p->matcher);
}
