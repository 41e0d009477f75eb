/*
** The rule-automaton tokenizer: the configuration readers (plain and
** trailing-context rules), the compound, contraction and known-type layers
** with their files, the searches and token procedures, the file form of
** versions 1 to 7 and the class record of type 23987483.
*/
#include "aut_tokenizer.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "at_dir_13.h"
#include "alp_dic_d143.h"
#include "at_l13.h"
#include "fs_frame.h"
#include "fsobject_concat.h"
#include "fsobject_gmnm.h"
#include "fsobject_isin.h"
#include "fsobject_prune.h"
#include "fsobject_unify.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"
#include "tool_args.h"

namespace {

// Written in front of an optional part that follows; FSO_NONE stands there when the part is
// absent. The readers take any value other than this one as absent.
const uint32_t kPresent = 543;
const uint32_t kTypeSplit = 5;         // a type that never runs on into itself
const uint32_t kMarkerLabel = 4;       // separates a token from its trailing context
// Taken for a compound line that gives no type, or whose type reads as 0.
const uint32_t kDefaultCompoundType = 3;

// The search work of a token record: configurations of the trailing-context
// search and the texts of the compound search.
struct aut_work {
  // A triple is pushed as position, state, token end and therefore popped in the reverse order.
  // The token end is FSO_NONE until the marker has been passed.
  std::vector<uint32_t> stack;         // triples position, state, token end
  std::string first_text;
  std::string compound_text;
};

// Null unless new_token_state_aut found trailing-context rules or compounds in the implementation,
// so callers that can run without it must check.
aut_work* work_of(token_state* s) { return (aut_work*)s->class_part; }

// One step of an automaton from state on byte b; FSO_NONE without one. The
// compressed form is read from its tables, any other class through one
// transition iterator.
struct Walker {
  FSOBJECT* f;
  const AT_DIR_13* d;
  // Owned by the walker and given back by its destructor. Hand a Walker on by reference: a copy
  // would free the same iterator a second time.
  void* it;
  explicit Walker(FSOBJECT* fso)
      : f(fso),
        d(fso != nullptr && fso->type_id == T_AT_DIR_13 ? (const AT_DIR_13*)fso->storage : nullptr),
        it(fso != nullptr && d == nullptr ? fso->getTransX(fso) : nullptr) {}
  ~Walker() {
    if (it != nullptr) f->freeTransX(f, it);
  }
  uint32_t step(uint32_t state, uint32_t label) {
    if (d != nullptr) {
      // The sum is made in 64 bits so that a large state number cannot wrap round into the table.
      // An entry belongs to this state only if its check value equals the label, and the two mark
      // values are refused as labels because the table uses them for itself.
      uint64_t i = (uint64_t)state + label;
      if (label > 255 || label == d->empty_mark || label == d->final_mark || i >= d->table_size || d->checks[i] != label)
        return FSO_NONE;
      return at_dir_13_target(d, (uint32_t)i);
    }
    void* x = f->firstLabelTransX(f, it, state, label, 0);
    return x == nullptr ? FSO_NONE : f->targetX(f, x);
  }
  uint32_t type(uint32_t state) {
    if (d != nullptr) {
      // The compressed form keeps a state's type as the target of a transition on final_mark. A
      // state without that entry is not final and answers 0, which is why 0 cannot serve as a real
      // type in the layers built here.
      uint64_t i = (uint64_t)state + d->final_mark;
      return i < d->table_size && d->checks[i] == d->final_mark ? at_dir_13_target(d, (uint32_t)i) : 0;
    }
    return f->stateType(f, state);
  }
};

void release_fso(FSOBJECT** f) {
  if (*f != nullptr) (*f)->release(*f, 0);
  *f = nullptr;
}

void free_array(uint32_t** a) {
  if (*a != nullptr) p_free(*a);
  *a = nullptr;
}

uint32_t* copy_array(const std::vector<uint32_t>& v) {
  // The four spare bytes keep the allocation non-empty for an empty vector, so an empty array is
  // still a present one for write_array.
  uint32_t* a = (uint32_t*)p_calloc(v.size() * 4 + 4);
  if (!v.empty()) memcpy(a, v.data(), v.size() * 4);
  return a;
}

void take_ref(FSOBJECT* f) {
  // Automata with keep set are not counted. The reference taken here is the one release_fso gives
  // back with owner 0.
  if (f != nullptr && f->keep == 0) f->ref_count++;
}

// A path over the bytes of key, every byte its own label, typed type.
void add_bytes_path(AT_L13* a, const std::string& key, uint32_t type) {
  // Starts at state 0, which the caller must have added, and follows existing transitions as far
  // as they go, so keys share their prefixes. After "ab" (states 1 and 2), "ac" reuses state 1 and
  // adds state 3.
  uint32_t cur = 0;
  for (unsigned char b : key) {
    uint32_t next = P_NONE;
    for (atl13_trans* tr = a->states[cur]->first; tr != nullptr; tr = tr->next)
      if (ATL13_LABEL(tr) == b) next = ATL13_TARGET(tr);
    if (next == P_NONE) {
      // The new state gets the next free number, and add_state_atl13 must follow at once so that
      // the number given to the transition comes to exist.
      next = a->nb_states;
      add_trans_atl13(a, cur, b, next);
      add_state_atl13(a);
    }
    cur = next;
  }
  // A key added twice keeps the type of the later call.
  a->states[cur]->type = type;
}

// An AT_L13 minimized into its compressed form, wrapped and referenced.
FSOBJECT* finish_layer(AT_L13* a) {
  // Consumes a: the minimized automaton is converted to the compressed form and then released. A
  // failed conversion gives null, which take_ref accepts.
  minimize_atl13(a, 1, nullptr, nullptr);
  FSO_FLAG(a->props, 9) = 1;
  FSO_FLAG(a->props, 6) = 3;
  AT_DIR_13* d = atl13_to_at_dir_13(a, 0, 0);
  tool_release_atl13(a);
  FSOBJECT* f = d != nullptr ? at_dir_13_to_fso(d) : nullptr;
  take_ref(f);
  return f;
}

void set_text(token_state* s, const char* text, uint32_t from, uint32_t to_inclusive) {
  // The end is inclusive, hence the added 1: from 2 to 4 copies three bytes.
  setn_dstr(s->text, text + from, to_inclusive + 1 - from);
}

/* ---- searches ----------------------------------------------------------------- */

void start_search(token_state* s, uint32_t start) {
  // Counts words, not bytes: a search from offset 0 starts the numbering again, any other moves it
  // on by one. It is changed before the search is known to succeed.
  s->word_start = start == 0 ? 0 : s->word_start + 1;
  s->word_end = s->word_start;
  s->variant = 0;
  s->case_class = 7;
  s->token_type = 1;
  s->sentence_end = 0;
}

// Skips to the first byte with a transition from the initial state; limit
// when there is none.
uint32_t skip_to_start(Walker& w, uint32_t p, const unsigned char* t, uint32_t limit) {
  while (t[p] != 0 && p < limit && w.step(0, t[p]) == FSO_NONE) p++;
  // Both ways of running out answer limit, so callers need a single comparison. With FSO_NONE as
  // limit the text's terminator is what ends the scan.
  return (t[p] == 0 || p >= limit) ? limit : p;
}

token_state* search_aut_lookahead(token_state* s, uint32_t start, const char* text, uint32_t limit, aut_tokenizer* a) {
  start_search(s, start);
  if (a->main == nullptr) return nullptr;
  const unsigned char* t = (const unsigned char*)text;
  Walker w(a->main);
  uint32_t p = skip_to_start(w, start, t, limit);
  if (p == limit) return nullptr;
  aut_work* work = work_of(s);
  std::vector<uint32_t> local;
  // A token state without a work record still works, with a stack that lives for this call alone.
  std::vector<uint32_t>& st = work != nullptr ? work->stack : local;
  for (;;) {
    // All configurations reachable from start p are explored, and the match reaching furthest, its
    // context included, decides. With one rule of digits before a trailing '%', "12%" passes the
    // marker after the 2 with token end 1 and becomes final after the '%'. The token is then "12",
    // and the next search starts at the '%'.
    st.clear();
    st.insert(st.end(), {p, 0, FSO_NONE});
    bool have = false;
    uint32_t best_end = 0, best_type = 0, best_token_end = FSO_NONE;
    while (!st.empty()) {
      uint32_t e = st.back();
      st.pop_back();
      uint32_t state = st.back();
      st.pop_back();
      uint32_t q = st.back();
      st.pop_back();
      // At q equal to p nothing has been read yet, so neither an empty token nor a marker straight
      // at the start is possible.
      if (q > p) {
        uint32_t ty = w.type(state);
        if (ty != 0) {
          bool better = !have || best_end <= q - 1;
          if (have && best_end == q && best_token_end != FSO_NONE && e == FSO_NONE) better = true;
          if (better) {
            have = true;
            best_end = q - 1;
            best_type = ty;
            best_token_end = e;
          }
        }
        // Passing the marker reads no text: the position stays q while the last token byte, q - 1,
        // is remembered. A configuration that already has a token end cannot pass a second marker.
        if (e == FSO_NONE) {
          uint32_t m = w.step(state, a->marker_label);
          if (m != FSO_NONE) st.insert(st.end(), {q, m, q - 1});
        }
      }
      if (t[q] != 0 && q < limit) {
        uint32_t n = w.step(state, t[q]);
        if (n != FSO_NONE) st.insert(st.end(), {q + 1, n, e});
      }
    }
    if (have) {
      s->char_start = p;
      // With trailing context the token stops before the context, which stays in the text for the
      // next token.
      s->char_end = best_token_end != FSO_NONE ? best_token_end : best_end;
      s->token_type = best_type;
      set_text(s, text, p, s->char_end);
      return s;
    }
    p++;
    if (t[p] == 0 || p >= limit) return nullptr;
  }
}

token_state* search_word(token_state* s, uint32_t start, const char* text, uint32_t limit, aut_tokenizer* a) {
  // The lookahead flag comes from the configuration reader. Without trailing-context rules the
  // single-path search is enough and needs no work record.
  return a->lookahead ? search_aut_lookahead(s, start, text, limit, a) : search_aut(s, start, text, limit, a);
}

void rebuild_tags(token_state* s, aut_tokenizer* a, uint32_t n) {
  if (s->tag == nullptr) s->tag = init_dstr(10);
  std::string tags;
  uint32_t count = 0;
  if (a->compound_first_tag != nullptr && a->compound_tags != nullptr) {
    // A compound's tags are one run in compound_tags, from its first entry to AUT_TKZ_RUN_END.
    // With entries 4, 7, end, 2, end and first entries 0 and 3, compound 1 has just tag 2. The
    // count is tested before the entry is read, so a first entry equal to the count gives an empty
    // run.
    for (uint32_t i = a->compound_first_tag[n]; i < a->tag_entry_count && a->compound_tags[i] != AUT_TKZ_RUN_END; i++) {
      const char* name = a->tag_names != nullptr ? get_pstr_list(a->tag_names, a->compound_tags[i]) : nullptr;
      if (name != nullptr) tags += name;
      tags.push_back(0);
      count++;
    }
  } else if (a->tag_names != nullptr) {
    // An old record without runs: the compound carries tag number 0.
    const char* name = get_pstr_list(a->tag_names, 0);
    if (name != nullptr) tags += name;
    tags.push_back(0);
    count = 1;
  }
  // The tag text is a row of terminated names closed by one more zero byte, so it has to be
  // handled with its length and not as a single string.
  tags.push_back(0);
  setb_dstr(s->tag, tags.data(), (uint32_t)tags.size());
  s->tag_number_count = count;
}

token_state* search_aut_compound(token_state* s, uint32_t start, const char* text, uint32_t limit, aut_tokenizer* a) {
  aut_work* work = work_of(s);
  std::string& ctext = work->compound_text;
  ctext.clear();
  // Words come from the search below the compound layer, and the longest chain of them that the
  // compound automaton accepts becomes the token. The work record must exist; search_any checks
  // that.
  if (search_word(s, start, text, limit, a) == nullptr) return nullptr;
  uint32_t first_start = s->char_start, first_end = s->char_end, first_type = s->token_type;
  uint32_t first_ws = s->word_start, first_we = s->word_end;
  // Further searches overwrite the token's text and positions, so the first word is saved as the
  // answer for the case that no compound is found.
  work->first_text.assign(s->text->text, (size_t)s->text->length);
  Walker w(a->compounds);
  uint32_t state = 0;
  bool alive = true;
  auto walk_word = [&]() {
    for (uint64_t i = 0; i < s->text->length && alive; i++) {
      // The bytes go both to the automaton and to the compound's text. The text also gets the
      // original gap between words, while the automaton sees a '/' there.
      unsigned char b = (unsigned char)s->text->text[i];
      ctext.push_back((char)b);
      state = w.step(state, b);
      if (state == FSO_NONE) alive = false;
    }
  };
  bool have = false;
  uint32_t cand = 0, cand_end = 0;
  std::string cand_text;
  // After a whole word, a typed state is the longest compound so far.
  auto note_candidate = [&]() {
    if (!alive || w.type(state) == 0) return;
    have = true;
    // Types are stored as compound number plus 1, because type 0 means not final.
    cand = w.type(state) - 1;
    cand_end = s->char_end;
    cand_text = ctext;
  };
  walk_word();
  note_candidate();
  // Reading on after a candidate lets a longer compound win. With "new/york" and
  // "new/york/city/hall" known, the text "new york city" notes "new york", goes on through "city",
  // finds no further word and falls back to the noted candidate, so "city" is left for the next
  // token.
  while (alive) {
    uint32_t prev_end = s->char_end;
    if (search_word(s, prev_end + 1, text, limit, a) == nullptr) break;
    // The word has to be found before the separator is stepped: without a further word there is no
    // compound to continue.
    state = w.step(state, '/');
    if (state == FSO_NONE) break;
    // Copies the bytes between the two words as they stand in the text; words that touch add
    // nothing.
    ctext.append(text + prev_end + 1, s->char_start - prev_end - 1);
    walk_word();
    note_candidate();
  }
  uint32_t ws = s->word_start, we = s->word_end;
  // Without a candidate, or with a number outside the arrays, the token becomes the first word
  // again. The words read ahead are not lost, since the next search starts after that word's end.
  if (!have || cand >= a->compound_count) {
    s->char_start = first_start;
    s->char_end = first_end;
    s->token_type = first_type;
    s->word_start = first_ws;
    s->word_end = first_we;
    setn_dstr(s->text, work->first_text.data(), (uint32_t)work->first_text.size());
    return s;
  }
  s->char_start = first_start;
  s->char_end = cand_end;
  s->token_type = a->compound_type[cand];
  s->word_start = ws;
  s->word_end = we;
  setn_dstr(s->text, cand_text.data(), (uint32_t)cand_text.size());
  rebuild_tags(s, a, cand);
  return s;
}

token_state* search_any(token_state* s, uint32_t start, const char* text, uint32_t limit, aut_tokenizer* a) {
  // Both conditions are needed: a token state made before the compounds were added has no work
  // record, and compounds are then left out for it. Make token states after the layers are in
  // place.
  if (a->compounds != nullptr && work_of(s) != nullptr) return search_aut_compound(s, start, text, limit, a);
  return search_word(s, start, text, limit, a);
}

void part_name(aut_tokenizer* a, uint32_t part, token_state* s) {
  if (a->part_alphabet != nullptr && a->part_alphabet->ops.getStr != nullptr) {
    // The text of a part is its name from the alphabet, not a piece of the input, so it may differ
    // from the bytes between the token's positions.
    a->part_alphabet->ops.getStr(a->part_alphabet, s->text, a->part_label[part]);
  } else {
    set_dstr(s->text, "");
  }
}

// Sets the token to part i of contraction c (i from 1).
void contraction_part(token_state* s, aut_tokenizer* a) {
  uint32_t c = s->contraction, i = s->part_index;
  uint32_t part = a->first_part[c] + i;
  part_name(a, part, s);
  // An offset counts from the start of the part before, so the starts add up from call to call and
  // the parts must be visited in order.
  s->char_start += a->part_offset[part];
  s->word_start += 1;
  s->word_end = s->word_start;
  // The last part ends where the whole contraction ended, so that the next search goes on behind
  // it.
  s->char_end = i + 1 == a->part_count[c] ? s->saved_end : s->char_start + a->part_offset[part + 1];
}

void contraction_step(token_state* s, aut_tokenizer* a) {
  Walker w(a->contractions);
  uint32_t state = 0;
  // The token's whole text must be a known form; a form that is only the beginning of the token
  // does not count.
  for (uint64_t i = 0; i < s->text->length && state != FSO_NONE; i++) state = w.step(state, (unsigned char)s->text->text[i]);
  uint32_t ty = state != FSO_NONE ? w.type(state) : 0;
  // Forms are typed with their number plus 1. FSO_NONE tells next_token_aut that no parts are
  // waiting and that it has to search.
  if (ty == 0 || ty - 1 >= a->contraction_count) {
    s->contraction = FSO_NONE;
    return;
  }
  uint32_t c = ty - 1, part = a->first_part[c];
  s->contraction = c;
  // Kept before char_end is moved to the first part, since contraction_part needs the end of the
  // whole form for its last part.
  s->saved_end = s->char_end;
  s->part_index = 0;
  part_name(a, part, s);
  s->char_start += a->part_offset[part];
  if (a->part_count[c] >= 2) s->char_end = s->char_start + a->part_offset[part + 1];
}

void cut_text(token_state* s, uint32_t n) {
  setc_dstr(s->text, n, 0);
  s->text->length = n;
}

void known_types_step(token_state* s, aut_tokenizer* a) {
  // Looks for the first known byte sequence inside the token and cuts the token there. With "--"
  // known as type 9, the token "a--b" becomes "a"; should the next search give "--b", that becomes
  // "--" with type 9, and "b" is left for the search after it.
  Walker w(a->known_types);
  const unsigned char* t = (const unsigned char*)s->text->text;
  uint32_t n = (uint32_t)s->text->length;
  uint32_t i = 0;
  while (i < n && w.step(0, t[i]) == FSO_NONE) i++;
  if (i >= n) return;
  for (; i < n; i++) {
    uint32_t state = 0;
    for (uint32_t j = i; j < n; j++) {
      state = w.step(state, t[j]);
      if (state == FSO_NONE) break;
      uint32_t ty = w.type(state);
      // The first typed state ends the scan, so of two sequences with the same start the shorter
      // one is taken.
      if (ty == 0) continue;
      uint32_t len = j + 1 - i;
      if (i == 0) {
        s->token_type = ty;
        s->char_end = s->char_start + len - 1;
        // A shortened token no longer reaches the end it was found with, so its sentence end mark
        // is dropped.
        if (len < n) s->sentence_end = 0;
        cut_text(s, len);
      } else {
        // The sequence starts later in the token. Just the part before it is kept, with its old
        // type, and the following search starts right at the sequence.
        s->char_end = s->char_start + i - 1;
        s->sentence_end = 0;
        cut_text(s, i);
      }
      return;
    }
  }
}

void normalize_step(token_state* s, aut_tokenizer* a) {
  if (s->norm1 == nullptr) s->norm1 = init_dstr(10);
  if (s->norm2 == nullptr) s->norm2 = init_dstr(10);
  // The result is built in norm1 because the token's text is the input. When the transduction
  // fails the text stays as it is. The positions are not changed, so they still describe the input
  // bytes even if the new text has another length.
  if (transduce_fso(s->norm1, s->text->text, a->normalizer, 0, 0, s->norm2) != FSO_NONE)
    setn_dstr(s->text, s->norm1->text, (uint32_t)s->norm1->length);
}

token_state* finish_token(token_state* s, aut_tokenizer* a) {
  // Known types come before the normalizer because they compute char_end from the length of the
  // text, which must still be that of the input bytes.
  if (a->known_types != nullptr) known_types_step(s, a);
  if (a->normalizer != nullptr) normalize_step(s, a);
  return s;
}

/* ---- configuration readers --------------------------------------------------------- */

void type_states(FSOBJECT* f, uint32_t n) {
  // Final states of a rule get the rule's number as their type; the others stay at 0.
  for (uint32_t s = 0; s < f->nb_states; s++)
    if (f->stateType(f, s) != 0) f->setStateType(f, s, n);
}

FSOBJECT* compile_rule(const std::string& expr, regex_options* options) {
  // Gives null after a report when the expression does not compile; the compiler is freed either
  // way.
  regex_compiler* c = init_regex_compiler();
  FSOBJECT* f = compile_regex_fso(expr.c_str(), options, c);
  free_regex_compiler(c);
  if (f == nullptr) p_reportf(0, "Failed to parse regular expression \"%s\"\n", expr.c_str());
  return f;
}

FSOBJECT* unite(FSOBJECT* u, FSOBJECT* r) {
  // Takes over both automata: the first rule is passed through as the union so far, later ones are
  // merged and their sources released. A null answer makes read_config fail.
  if (u == nullptr) return r;
  FSOBJECT* n = unify_fso(u, r);
  u->release(u, 0);
  r->release(r, 0);
  return n;
}

FSOBJECT* finish_main(FSOBJECT* u) {
  // Consumes u. gmnm_fso works on u itself, and prune_fso then fills a new automaton of the same
  // class, which is returned with one reference.
  plmr* work = init_plmr(10000);
  plmr* list = init_plmr(10000);
  gmnm_fso(u, work, list, nullptr);
  rm_plmr(work);
  rm_plmr(list);
  FSOBJECT* out = new_empty_fso_like(u);
  // Sized after gmnm_fso has run, so it fits the state count that prune_fso will see.
  iarr* marks = init_iarr(u->nb_states + 1);
  prune_fso(out, u, marks, 0);
  rm_iarr(marks);
  u->release(u, 0);
  take_ref(out);
  return out;
}

// The rule automaton for a trailing-context rule: T, the marker, then R.
FSOBJECT* trailing_rule(FSOBJECT* token, FSOBJECT* trail, uint32_t n) {
  // A two-state automaton that reads just the marker is put between token and context. The search
  // can then tell where the token ends, although both parts are matched in one walk.
  AT_L13* m = init_atl13(4);
  add_state_atl13(m);
  add_state_atl13(m);
  add_trans_atl13(m, 0, kMarkerLabel, 1);
  m->states[1]->type = kTypeSplit;
  FSOBJECT* mf = atl13_to_fso(m);
  // The context's final states carry the rule's type, because the joined automaton ends there.
  // Both arguments are released below, so the caller must go on with the result.
  type_states(trail, n);
  FSOBJECT* tm = new_empty_fso_like(token);
  concat_fso_buff(tm, token, mf);
  FSOBJECT* out = new_empty_fso_like(token);
  concat_fso_buff(out, tm, trail);
  tm->release(tm, 0);
  mf->release(mf, 0);
  token->release(token, 0);
  trail->release(trail, 0);
  return out;
}

aut_tokenizer* read_config(sdic* map, const char* name, bool with_trail) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) {
    p_reportf(0, "%s: cannot open configuration file\n", name);
    return nullptr;
  }
  init_rule_compilers();
  regex_options* options = init_regex_options();
  if (with_trail) {
    options->no_markers = 1;
    set_regex_allowed_bytes(options);
  }
  dstr* line = init_dstr(200);
  FSOBJECT* u = nullptr;
  bool failed = false, any_trail = false;
  while (!failed && read_line_dstr(line, vs)) {
    // A rule line is an expression, a comma and a type number. Lines starting with '#' are
    // comments, except that "#MAP:" fills the map: in "#MAP:a=b" the key is "a" at position 5,
    // position 6 is skipped, and the value "b" starts at 7.
    std::string l(line->text, (size_t)line->length);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    if (l.empty()) continue;
    if (l[0] == '#') {
      if (map != nullptr && l.compare(0, 5, "#MAP:") == 0 && l.size() >= 6) {
        char key[2] = {l[5], 0};
        set_sdic_str(map, key, l.size() > 7 ? l.c_str() + 7 : "");
      }
      continue;
    }
    // The last comma separates the type, so the expression may hold commas of its own.
    size_t comma = l.rfind(',');
    if (comma == std::string::npos || comma + 1 == l.size()) {
      p_reportf(0, "Incorrect rule line: %s\n", l.c_str());
      failed = true;
      break;
    }
    uint32_t n = (uint32_t)atol(l.c_str() + comma + 1);
    std::string body = l.substr(0, comma);
    // Searched in the body, after the type has been cut off. The separator is 7 characters long,
    // hence the trail + 7 below. The plain reader does not look for it and leaves it in the
    // expression.
    size_t trail = with_trail ? body.find(",TRAIL,") : std::string::npos;
    FSOBJECT* r = compile_rule(trail == std::string::npos ? body : body.substr(0, trail), options);
    if (r == nullptr) {
      failed = true;
      break;
    }
    if (trail != std::string::npos) {
      FSOBJECT* tr = compile_rule(body.substr(trail + 7), options);
      if (tr == nullptr) {
        r->release(r, 0);
        failed = true;
        break;
      }
      any_trail = true;
      r = trailing_rule(r, tr, n);
    } else {
      type_states(r, n);
    }
    u = unite(u, r);
    if (u == nullptr) failed = true;
  }
  // Released here once for success and failure alike; past this point just u and the failed flag
  // matter.
  rm_dstr(line);
  p_fclose(vs);
  free_regex_options(options);
  release_rule_compilers();
  // A configuration with nothing but comments and empty lines is refused.
  if (!failed && u == nullptr) {
    p_reportf(0, "No rule in configuration %s\n", name);
    failed = true;
  }
  if (failed) {
    if (u != nullptr) u->release(u, 0);
    return nullptr;
  }
  aut_tokenizer* a = init_aut_tokenizer();
  a->main = finish_main(u);
  // Set by rules actually read, so a configuration without trailing context takes the simpler
  // search even through the lookahead reader.
  a->lookahead = any_trail ? 1 : 0;
  a->marker_label = with_trail ? kMarkerLabel : 0;
  return a;
}

void release_compounds(aut_tokenizer* a) {
  // Leaves null references and zero counts, so the layer can be filled again by
  // add_compounds_aut_tokenizer or released once more without effect.
  release_fso(&a->compounds);
  free_array(&a->compound_type);
  free_array(&a->compound_first_tag);
  free_array(&a->compound_tags);
  if (a->tag_names != nullptr) rm_pstr_list(a->tag_names);
  a->tag_names = nullptr;
  a->compound_count = a->tag_entry_count = a->tag_count = 0;
}

void release_contractions(aut_tokenizer* a) {
  if (a->contractions != nullptr) {
    free_array(&a->part_count);
    free_array(&a->first_part);
    free_array(&a->part_label);
    free_array(&a->part_offset);
    // The alphabet goes together with the label array, since the labels mean something only in it.
    if (a->part_alphabet != nullptr) a->part_alphabet->ops.release(a->part_alphabet, 0);
    a->part_alphabet = nullptr;
  }
  release_fso(&a->contractions);
  a->contraction_count = a->part_total = 0;
}

std::string line_text(dstr* line) {
  std::string l(line->text, (size_t)line->length);
  while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
  return l;
}

/* ---- file form ----------------------------------------------------------------------- */

void write_fso_part(vstream* vs, FSOBJECT* f) {
  // An absent part takes one number in the file, a present one the marker and then the automaton's
  // own form.
  if (f == nullptr) {
    write_u32_fs(vs, FSO_NONE);
    return;
  }
  write_u32_fs(vs, kPresent);
  f->write(f, vs);
}

FSOBJECT* read_fso_part(vstream* vs) {
  if (read_u32_fs(vs) != kPresent) return nullptr;
  FSOBJECT* f = read_fso(vs);
  take_ref(f);
  return f;
}

void write_array(vstream* vs, const uint32_t* a, uint32_t n) {
  if (a == nullptr) {
    write_u32_fs(vs, FSO_NONE);
    return;
  }
  write_u32_fs(vs, kPresent);
  for (uint32_t i = 0; i < n; i++) write_u32_fs(vs, a[i]);
}

// A present array of n entries; false when the stream cannot hold them.
bool read_array(vstream* vs, uint32_t** out, uint32_t n) {
  // An absent array is no failure: the answer is true and *out keeps its value, so the caller must
  // check for null where it needs the entries.
  if (read_u32_fs(vs) != kPresent) return true;
  // Asked before allocating, so that a damaged count cannot demand memory for entries the file
  // does not have.
  if (vs->eof || !stream_holds(vs, n, 4)) return false;
  uint32_t* a = (uint32_t*)p_calloc((size_t)n * 4 + 4);
  for (uint32_t i = 0; i < n; i++) a[i] = read_u32_fs(vs);
  *out = a;
  return !vs->eof;
}

void report_version() {
  p_reportf(0, "[%s,%d,%s] error 0.\n%s", "aut_tokenizer", __LINE__, "read_aut_tokenizer", "Unknown input version.\n");
}

/* ---- class slots ------------------------------------------------------------------- */

aut_tokenizer* impl(tokenizer_o* t) { return (aut_tokenizer*)t->implementation; }
token_state* slot_first(tokenizer_o* t, token_state* s, const char* text) {
  // No length limit is given: FSO_NONE leaves the end of the text to its terminator.
  return first_token_aut(s, impl(t), text, FSO_NONE);
}
token_state* slot_next(tokenizer_o* t, token_state* s, const char* text) {
  return next_token_aut(s, impl(t), text, FSO_NONE);
}
void slot_write(tokenizer_o* t, vstream* vs) {
  // The type number goes out twice, here for the class record and again in write_aut_tokenizer for
  // the implementation. read_aut_tokenizer takes the second one, so the first must have been read
  // before slot_read is called.
  write_u32_fs(vs, TKZ_RULE_AUT);
  write_aut_tokenizer(vs, impl(t));
}
void* slot_read(tokenizer_o* t, vstream* vs) { return adopt_implementation(t, read_aut_tokenizer(vs), TKZ_RULE_AUT); }
uint32_t slot_can_write(tokenizer_o*) { return 1; }
void rm_impl(void* impl, uint32_t owner) { rm_aut_tokenizer((aut_tokenizer*)impl, owner); }
void slot_release(tokenizer_o* t, uint32_t owner) { release_owned_tokenizer(t, owner, rm_impl); }
token_state* new_token_state_aut(tokenizer_o* t) {
  token_state* s = new_token_state();
  aut_tokenizer* a = impl(t);
  if (a == nullptr) return s;
  // The layers present now decide what the state can do, so a state made earlier does not gain a
  // work record when compounds are added later.
  if (a->lookahead || a->compounds != nullptr) s->class_part = new aut_work();
  if (a->compounds != nullptr) s->tag = init_dstr(10);
  // next_token_aut tests this field before it searches; any other value would be taken as a
  // contraction with parts waiting.
  s->contraction = FSO_NONE;
  if (a->normalizer != nullptr) {
    s->norm1 = init_dstr(10);
    s->norm2 = init_dstr(10);
  }
  return s;
}
void free_token_state_aut(tokenizer_o*, token_state* s, uint32_t owner) {
  if (s == nullptr) return;
  // The last reference frees the state whatever owner is given; with more references the count
  // goes down only for the state's own owner.
  if (s->ref_count < 2) {
    // Made with new, so it has to be deleted here with its type, before the common part of the
    // state is freed.
    delete work_of(s);
    s->class_part = nullptr;
    free_token_state_base(s);
  } else if (s->owner == owner) {
    s->ref_count--;
  }
}
case_semantic* slot_no_case(tokenizer_o*) { return nullptr; }
void slot_set_case(tokenizer_o*, case_semantic*) {}
void slot_copy(tokenizer_o*, token_state* d, const token_state* s) {
  copy_token_base(d, s);
  if (s->tag != nullptr) {
    if (d->tag == nullptr) d->tag = init_dstr(10);
    // Copied with its length because the tag holds several terminated names. Without a tag in the
    // source, the target's tag is not touched here.
    setb_dstr(d->tag, s->tag->text, (uint32_t)s->tag->length);
    d->tag_number_count = s->tag_number_count;
  }
}
uint64_t slot_mem_size(tokenizer_o* t) { return size_aut_tokenizer_buff(impl(t)) + 160; }
// The record, then the implementation's flat copy; the copy is marked so
// that its release does nothing (the caller frees the buffer).
uint64_t slot_flatten(tokenizer_o* t, void* buffer) {
  if (impl(t) == nullptr || buffer == nullptr) return 0;
  // Rounded up to 8 so that the implementation behind the record starts at an offset fit for
  // references.
  uint64_t head = (sizeof(tokenizer_o) + 7) & ~(uint64_t)7;
  uint64_t n = aut_tokenizer_to_buff((char*)buffer + head, impl(t));
  // The implementation is laid out first; when it has no flat form the record is not written
  // either.
  if (n == 0) return 0;
  tokenizer_o* copy = (tokenizer_o*)buffer;
  memcpy(copy, t, sizeof(tokenizer_o));
  copy->ref_count = 1;
  // An absolute address inside the buffer, like the references in the implementation's copy. The
  // block therefore works only where it was built and must not be moved.
  copy->implementation = (char*)buffer + head;
  copy->owner = AUT_TKZ_FLAT_OWNER;
  return head + n;
}

}  // namespace

/* ---- records ------------------------------------------------------------------------- */

extern "C" aut_tokenizer* init_aut_tokenizer(void) { return (aut_tokenizer*)p_calloc(sizeof(aut_tokenizer)); }

extern "C" tokenizer_o* init_aut_tokenizer_o(void) {
  // Fills the slots only; aut_tokenizer_over puts an implementation under them.
  tokenizer_o* t = new_tokenizer_o(TKZ_RULE_AUT);
  t->firstToken = slot_first;
  t->nextToken = slot_next;
  t->write = slot_write;
  t->read = slot_read;
  t->canWrite = slot_can_write;
  t->release = slot_release;
  t->newTokenState = new_token_state_aut;
  t->freeTokenState = free_token_state_aut;
  t->getCaseSemantic = slot_no_case;
  t->setCaseSemantic = slot_set_case;
  t->setOwner = set_owner_common;
  t->copyToken = slot_copy;
  t->memSize = slot_mem_size;
  t->flatten = slot_flatten;
  return t;
}

extern "C" tokenizer_o* aut_tokenizer_over(aut_tokenizer* a) {
  tokenizer_o* t = init_aut_tokenizer_o();
  t->implementation = a;
  // A new implementation starts with count 0, so the first wrapper brings it to 1 and releasing
  // that wrapper can free it. Whoever wants to keep the implementation longer needs a reference of
  // its own.
  if (a != nullptr) a->ref_count++;
  return t;
}

extern "C" void rm_aut_tokenizer(aut_tokenizer* a, uint32_t owner) {
  if (a == nullptr) return;
  // Counts 0 and 1 both mean that the last holder lets go, and then the owner is not asked. From 2
  // up the count drops by one, and only for the matching owner.
  if (a->ref_count >= 2) {
    if (a->owner == owner) a->ref_count--;
    return;
  }
  release_fso(&a->main);
  release_compounds(a);
  release_contractions(a);
  release_fso(&a->known_types);
  release_fso(&a->normalizer);
  p_free(a);
}

namespace {

// A flat copy in the making; with no base only the sizes are added up.
// Pieces that hold references start at a multiple of 8, the others at a
// multiple of 4.
struct flat_out {
  char* base;
  uint64_t at;
  bool ok;
  void align8() { at = (at + 7) & ~(uint64_t)7; }
  void round4() { at = (at + 3) & ~(uint64_t)3; }
  void* here() const { return base != nullptr ? base + at : nullptr; }
  void* put(const void* src, uint64_t n) {
    // The start of the piece, null in the sizing pass. The position moves on in the same way in
    // both passes, which keeps the computed size and the written layout equal.
    void* p = here();
    if (p != nullptr && src != nullptr && n > 0) memcpy(p, src, (size_t)n);
    at += n;
    round4();
    return p;
  }
};

FSOBJECT* put_fso(flat_out& b, FSOBJECT* f) {
  if (f == nullptr) return nullptr;
  // A class without these slots cannot be flattened. The flag makes lay_out answer 0 for the whole
  // record instead of leaving a part out.
  if (f->memSize == nullptr || f->toBuff == nullptr) {
    b.ok = false;
    return nullptr;
  }
  b.align8();
  FSOBJECT* p = (FSOBJECT*)b.here();
  // The sizing pass trusts memSize and the writing pass toBuff, so the two must agree for an
  // automaton class, or later pieces would run past the size that was reported.
  b.at += p != nullptr ? f->toBuff(f, p) : f->memSize(f);
  b.round4();
  return p;
}

uint32_t* put_array(flat_out& b, const uint32_t* a, uint64_t n) {
  // A missing array takes no room and stays null in the copy.
  return a != nullptr ? (uint32_t*)b.put(a, 4 * n) : nullptr;
}

pstr_list* put_pstr(flat_out& b, const pstr_list* l) {
  if (l == nullptr) return nullptr;
  b.align8();
  pstr_list* p = (pstr_list*)b.here();
  if (p != nullptr)
    b.at += pstr_list_to_buff(p, l);
  else
    b.at += ((sizeof(pstr_list) + 3) & ~(uint64_t)3) + 4ull * l->count + ((l->pool_size + 3ull) & ~(uint64_t)3);
  b.round4();
  return p;
}

// The part names as a hashed dictionary alphabet, whose flat block is read
// in place; NULL for a class without one.
alph_o* hashed_view(alph_o* a) {
  hdic* h = nullptr;
  if (a->type_id == ALP_DIC_D143) h = alp_dic_d143_to_hdic((alp_dic_d143*)a->data);
  else if (a->type_id == ALP_SDIC) h = sdic_to_hdic((const sdic*)a->data);
  return h != nullptr ? init_alph_o_hdic(h) : nullptr;
}

// An alphabet record over the flat block of the hashed view: the record,
// then the block (its type id, then the dictionary at a multiple of 8).
alph_o* put_alphabet(flat_out& b, alph_o* a) {
  if (a == nullptr) return nullptr;
  alph_o* view = hashed_view(a);
  if (view == nullptr) {
    b.ok = false;
    return nullptr;
  }
  b.align8();
  alph_o* rec = (alph_o*)b.put(view, sizeof(alph_o));
  b.align8();
  // From position 40 the type id takes 44 to 47 and the dictionary starts at 48.
  b.at += 4;  // the type id sits just before a multiple of 8
  char* start = (char*)b.here();
  if (rec != nullptr) {
    b.at += alph_o_to_buff(start, view);
    // Points past the type id, straight at the dictionary. The copied record still held the view's
    // own data, which is released below.
    rec->data = start + 4;
    rec->ref_count = 1;
    rec->owner = AUT_TKZ_FLAT_OWNER;
  } else {
    b.at += size_alph_o_buff(view);
  }
  b.round4();
  view->ops.release(view, 0);
  return rec;
}

// The record and its parts in field order, each reference of the copy
// pointing at its part; the bytes used, or 0 when a part has no flat form.
uint64_t lay_out(char* base, aut_tokenizer* a) {
  flat_out b = {base, 0, true};
  // Copies the record with the references of the source still in it; they are replaced at the end.
  // The calls that follow must run in the same order in both passes, because each position depends
  // on the pieces before it.
  aut_tokenizer* c = (aut_tokenizer*)b.put(a, sizeof(aut_tokenizer));
  FSOBJECT* main = put_fso(b, a->main);
  FSOBJECT* compounds = put_fso(b, a->compounds);
  uint32_t* compound_type = put_array(b, a->compound_type, a->compound_count);
  uint32_t* compound_first_tag = put_array(b, a->compound_first_tag, a->compound_count);
  uint32_t* compound_tags = put_array(b, a->compound_tags, a->tag_entry_count);
  pstr_list* tag_names = put_pstr(b, a->tag_names);
  FSOBJECT* contractions = put_fso(b, a->contractions);
  uint32_t* part_count = put_array(b, a->part_count, a->contraction_count);
  uint32_t* first_part = put_array(b, a->first_part, a->contraction_count);
  uint32_t* part_label = put_array(b, a->part_label, a->part_total);
  uint32_t* part_offset = put_array(b, a->part_offset, a->part_total);
  alph_o* part_alphabet = put_alphabet(b, a->part_alphabet);
  FSOBJECT* known_types = put_fso(b, a->known_types);
  FSOBJECT* normalizer = put_fso(b, a->normalizer);
  if (!b.ok) return 0;
  // Skipped in the sizing pass. The copy gets its own count and the flat owner, then the new
  // references, null for parts the source does not have.
  if (c != nullptr) {
    c->ref_count = 1;
    c->owner = AUT_TKZ_FLAT_OWNER;
    c->main = main;
    c->compounds = compounds;
    c->compound_type = compound_type;
    c->compound_first_tag = compound_first_tag;
    c->compound_tags = compound_tags;
    c->tag_names = tag_names;
    c->contractions = contractions;
    c->part_count = part_count;
    c->first_part = first_part;
    c->part_label = part_label;
    c->part_offset = part_offset;
    c->part_alphabet = part_alphabet;
    c->known_types = known_types;
    c->normalizer = normalizer;
  }
  return b.at;
}

}  // namespace

extern "C" uint64_t size_aut_tokenizer_buff(aut_tokenizer* a) {
  if (a == nullptr) return sizeof(aut_tokenizer);
  // The sizing pass; 0 means that some part has no flat form.
  return lay_out(nullptr, a);
}

// The buffer needs room for size_aut_tokenizer_buff bytes and should start at a multiple of 8,
// since the layout aligns positions within the buffer and not addresses.
extern "C" uint64_t aut_tokenizer_to_buff(void* buffer, aut_tokenizer* a) {
  // Nothing is written unless every part has its flat form.
  if (a == nullptr || buffer == nullptr || lay_out(nullptr, a) == 0) return 0;
  return lay_out((char*)buffer, a);
}

/* ---- searches -------------------------------------------------------------------------- */

extern "C" token_state* search_aut(token_state* s, uint32_t start, const char* text, uint32_t limit,
                                   aut_tokenizer* a) {
  start_search(s, start);
  if (a->main == nullptr) return nullptr;
  const unsigned char* t = (const unsigned char*)text;
  Walker w(a->main);
  uint32_t p = start;
  // One path is followed from each possible start, and the last typed state on it gives the token.
  // With a rule for numbers with decimals, "3.x" is typed after the 3, goes on over the '.', stops
  // at the 'x' and yields "3"; the next search starts at the '.'.
  for (;;) {
    p = skip_to_start(w, p, t, limit);
    if (p == limit) return nullptr;
    uint32_t state = w.step(0, t[p]);
    uint32_t best_type = w.type(state), best_end = p;
    // Byte p is not the terminator, as skip_to_start has checked, so looking one byte ahead stays
    // within the text.
    if (t[p + 1] != 0 && p + 1 < limit) {
      for (uint32_t q = p + 1;; q++) {
        state = w.step(state, t[q]);
        if (state == FSO_NONE) break;
        uint32_t ty = w.type(state);
        // Keeps runs of this type apart: with a rule "!+" of type 5 the text "!!" gives two tokens
        // of one byte.
        if (ty == kTypeSplit && best_type == kTypeSplit) break;
        if (ty != 0) {
          best_type = ty;
          best_end = q;
        }
        if (t[q + 1] == 0 || q + 1 >= limit) break;
      }
    }
    if (best_type != 0) {
      s->char_start = p;
      s->char_end = best_end;
      s->token_type = best_type;
      set_text(s, text, p, best_end);
      return s;
    }
    // The path from p met no final state, so the start moves on by one byte.
    if (p + 1 >= limit) return nullptr;
    p++;
  }
}

extern "C" token_state* first_token_aut(token_state* s, aut_tokenizer* a, const char* text, uint32_t limit) {
  if (a == nullptr || text == nullptr) return nullptr;
  // Parts left from an earlier text must not be continued when the state is used again.
  s->contraction = FSO_NONE;
  if (search_any(s, 0, text, limit, a) == nullptr) return nullptr;
  if (a->contractions != nullptr) contraction_step(s, a);
  return finish_token(s, a);
}

extern "C" token_state* next_token_aut(token_state* s, aut_tokenizer* a, const char* text, uint32_t limit) {
  if (a == nullptr || text == nullptr) return nullptr;
  bool in_part = false;
  // The remaining parts of a contraction are handed out first and need no search; once they are
  // used up, the search goes on behind the whole form.
  if (a->contractions != nullptr && s->contraction != FSO_NONE) {
    s->part_index++;
    if (s->part_index < a->part_count[s->contraction]) {
      contraction_part(s, a);
      in_part = true;
    } else {
      s->contraction = FSO_NONE;
    }
  }
  if (!in_part) {
    // rebuild_tags runs only when a compound is found, so without this the tags of the last
    // compound would stay on a plain word.
    if (a->compounds != nullptr && s->tag != nullptr) setb_dstr(s->tag, "", 0);
    // Starts right after the token before, so s must come from a call that found one.
    if (search_any(s, s->char_end + 1, text, limit, a) == nullptr) return nullptr;
    if (a->contractions != nullptr) contraction_step(s, a);
  }
  finish_token(s, a);
  s->token_count++;
  return s;
}

/* ---- readers ------------------------------------------------------------------------------ */

extern "C" aut_tokenizer* read_aut_config(sdic* map, const char* name) { return read_config(map, name, false); }

extern "C" aut_tokenizer* read_aut_config_lookahead(sdic* map, const char* name) {
  return read_config(map, name, true);
}

extern "C" uint32_t add_compounds_aut_tokenizer(aut_tokenizer* a, const char* name) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) return 0;
  // The compound texts are split by this tokenizer's own search, below contractions, known types
  // and normalizer. search_aut_compound sees words in the same way, so keys and searched text
  // agree. The main automaton therefore has to be in place already.
  tokenizer_o* t = aut_tokenizer_over(a);
  token_state* s = t->newTokenState(t);
  sdic* tags = init_sdic(100, 0);
  stab* tag_table = init_stab(100, 1000);
  sdic* keys = init_sdic(100, 0);
  AT_L13* aut = init_atl13(1000);
  add_state_atl13(aut);
  std::vector<uint32_t> types;
  std::vector<std::vector<uint32_t>> lists;
  uint32_t tag_count = 0, pairs = 0;
  dstr* line = init_dstr(200);
  while (read_line_dstr(line, vs)) {
    std::string l = line_text(line);
    if (l.empty()) continue;
    size_t c1 = l.find(':');
    std::string text = l.substr(0, c1);
    // A line is the text, then optionally a type and a tag text, parted by colons. Without a colon
    // the default type holds and the run end stands in for a tag, so the compound has none. "new
    // york:4:x" gives type 4 and the tag text ":x", which keeps its colon.
    uint32_t type = kDefaultCompoundType, tag = AUT_TKZ_RUN_END;
    if (c1 != std::string::npos) {
      long v = strtol(l.c_str() + c1 + 1, nullptr, 10);
      if (v != 0) type = (uint32_t)v;
      size_t c2 = l.find(':', c1 + 1);
      std::string tag_text = c2 == std::string::npos ? std::string() : l.substr(c2);
      uint32_t found = tag_text.empty() ? P_NONE : find_sdic(tag_text.c_str(), tags);
      if (found == P_NONE) {
        found = tag_count++;
        if (!tag_text.empty()) add_sdic(tags, tag_text.c_str(), found);
        set_stab(tag_table, found, tag_text.c_str());
      }
      tag = found;
    }
    std::string key;
    uint32_t n = 0;
    s->contraction = FSO_NONE;
    for (token_state* k = search_any(s, 0, text.c_str(), FSO_NONE, a); k != nullptr;
         k = search_any(s, s->char_end + 1, text.c_str(), FSO_NONE, a), n++) {
      // The same '/' that search_aut_compound steps between words; "new york" becomes the key
      // "new/york".
      if (n > 0) key.push_back('/');
      key.append(s->text->text, (size_t)s->text->length);
    }
    // A text that is a single word, or none, is no compound and is passed over.
    if (n < 2 || key.empty()) continue;
    uint32_t k = find_sdic(key.c_str(), keys);
    if (k == P_NONE) {
      k = (uint32_t)types.size();
      add_sdic(keys, key.c_str(), k);
      add_bytes_path(aut, key, k + 1);
      types.push_back(type);
      lists.push_back({tag});
      pairs++;
    } else {
      // A key seen before keeps the type of its first line; a repeated line can only add a tag
      // that is not yet in the list.
      std::vector<uint32_t>& list = lists[k];
      bool known = false;
      for (uint32_t x : list) known = known || x == tag;
      if (!known) {
        list.push_back(tag);
        pairs++;
      }
    }
  }
  rm_dstr(line);
  p_fclose(vs);
  t->freeTokenState(t, s, 0);
  // Takes back the reference of the temporary wrapper and detaches the implementation, because
  // releasing the wrapper could otherwise free a itself.
  a->ref_count--;
  t->implementation = nullptr;
  t->release(t, 0);
  FSOBJECT* f = finish_layer(aut);
  // The old layer stays until here because search_any above may still read it.
  release_compounds(a);
  a->compounds = f;
  a->compound_count = (uint32_t)types.size();
  a->compound_type = copy_array(types);
  std::vector<uint32_t> first, all;
  // Lays the lists end to end, each closed by the run end. Tags {0, 1} and {2} become 0, 1, end,
  // 2, end, with first entries 0 and 3.
  for (const std::vector<uint32_t>& list : lists) {
    first.push_back((uint32_t)all.size());
    all.insert(all.end(), list.begin(), list.end());
    all.push_back(AUT_TKZ_RUN_END);
  }
  a->compound_first_tag = copy_array(first);
  a->compound_tags = copy_array(all);
  a->tag_entry_count = (uint32_t)all.size();
  a->tag_count = tag_count;
  a->tag_names = init_pstr_list_from_stab(tag_count, tag_table);
  rm_sdic(tags);
  rm_sdic(keys);
  rm_stab(tag_table);
  return 1;
}

extern "C" uint32_t add_contractions_aut_tokenizer(aut_tokenizer* a, const char* name) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) return 0;
  // The part names are the labels of a dictionary alphabet, which gives a
  // label's name back. Files written with the string-dictionary alphabet
  // read back as they are: the contraction step only asks for names.
  alph_o* parts = init_alph_o_from_dic_d143(init_alp_dic_d143(1000));
  AT_L13* aut = init_atl13(1000);
  add_state_atl13(aut);
  std::vector<uint32_t> counts, firsts, labels, offsets;
  dstr* line = init_dstr(200);
  while (read_line_dstr(line, vs)) {
    std::string l = line_text(line);
    size_t colon = l.find(':');
    if (colon == std::string::npos) continue;
    // A line is the form, a colon and its parts parted by '/', each part after the first with an
    // offset: "don't:do/not:2". The offset is where the part starts, counted from the start of the
    // part before.
    std::string form = l.substr(0, colon), rest = l.substr(colon + 1);
    std::vector<std::pair<std::string, uint32_t>> list;
    size_t slash = rest.find('/');
    if (slash != std::string::npos) {
      // The first part starts with the form itself, so its offset is 0.
      list.push_back({rest.substr(0, slash), 0});
      size_t p = slash + 1;
      // The limit itself is allowed, so a '/' at the end of the line adds an empty last part.
      while (p <= rest.size()) {
        size_t e = rest.find('/', p);
        std::string piece = rest.substr(p, e == std::string::npos ? std::string::npos : e - p);
        size_t c = piece.find(':');
        // Base 0 also accepts hexadecimal and octal numbers; a part without a colon gets 0.
        uint32_t off = c == std::string::npos ? 0 : (uint32_t)strtol(piece.c_str() + c + 1, nullptr, 0);
        list.push_back({piece.substr(0, c), off});
        if (e == std::string::npos) break;
        p = e + 1;
      }
    }
    if (list.size() < 2 || form.empty()) continue;
    uint32_t c = (uint32_t)counts.size();
    add_bytes_path(aut, form, c + 1);
    counts.push_back((uint32_t)list.size());
    // The parts of all forms lie in one row. After "don't:do/not:2" and "can't:can/not:3" the
    // counts are 2, 2, the first parts 0, 2 and the offsets 0, 2, 0, 3.
    firsts.push_back((uint32_t)labels.size());
    for (auto& part : list) {
      labels.push_back(parts->ops.getNum(parts, part.first.c_str()));
      offsets.push_back(part.second);
    }
  }
  rm_dstr(line);
  p_fclose(vs);
  FSOBJECT* f = finish_layer(aut);
  // The old layer is dropped only now, before the new arrays are put in its place.
  release_contractions(a);
  a->contractions = f;
  a->contraction_count = (uint32_t)counts.size();
  a->part_count = copy_array(counts);
  a->first_part = copy_array(firsts);
  a->part_total = (uint32_t)labels.size();
  a->part_label = copy_array(labels);
  a->part_offset = copy_array(offsets);
  a->part_alphabet = parts;
  return 1;
}

extern "C" uint32_t add_known_types_aut_tokenizer(aut_tokenizer* a, const char* name) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) return 0;
  AT_L13* aut = init_atl13(1000);
  add_state_atl13(aut);
  dstr* line = init_dstr(200);
  bool failed = false;
  while (!failed && read_line_dstr(line, vs)) {
    std::string l = line_text(line);
    if (l.empty() || l[0] == '#') continue;
    size_t comma = l.find(',');
    if (comma == std::string::npos) continue;
    std::string seq;
    size_t i = 0;
    // Reads escapes of four characters up to the comma. In "\x2D\x2D,9" the comma is at 8, i runs
    // 0, 4, 8, and the sequence is "--" with type 9.
    for (; i + 4 <= comma && l[i] == '\\' && l[i + 1] == 'x'; i += 4) {
      unsigned long v = strtoul(l.substr(i + 2, 2).c_str(), nullptr, 16);
      seq.push_back((char)(v % 256));
    }
    // Anything left before the comma that is no full escape makes the whole file fail.
    if (i != comma || seq.empty()) {
      p_reportf(0, "Failed to parse byte sequence \"%s\"\n", l.c_str());
      failed = true;
      break;
    }
    uint32_t type = (uint32_t)atol(l.c_str() + comma + 1);
    add_bytes_path(aut, seq, type);
  }
  rm_dstr(line);
  p_fclose(vs);
  // The new automaton is thrown away and the known types that a had before stay in use.
  if (failed) {
    tool_release_atl13(aut);
    return 0;
  }
  FSOBJECT* f = finish_layer(aut);
  release_fso(&a->known_types);
  a->known_types = f;
  return 1;
}

extern "C" void set_normalizer_aut_tokenizer(aut_tokenizer* a, FSOBJECT* f) {
  // The new reference is taken before the old one is released, so setting the same automaton again
  // does not free it in between. Null removes the normalizer.
  take_ref(f);
  release_fso(&a->normalizer);
  a->normalizer = f;
}

/* ---- file form ------------------------------------------------------------------------------- */

extern "C" uint32_t aut_tokenizer_version(uint32_t d) {
  // Turns the compatibility date into a file version. The tests go from the newest version down,
  // so the first that fits wins, and 0 asks for the newest.
  if (d == 0 || d > 20090209) return 7;
  if (d >= 20081210) return 6;
  if (d >= 20080929) return 5;
  if (d >= 20080925) return 4;
  if (d >= 20080403) return 3;
  if (d >= 20050120) return 2;
  return 1;
}

extern "C" void write_aut_tokenizer(vstream* vs, aut_tokenizer* a) {
  // The version decides which layers are written; an older one leaves the newer layers out.
  // read_aut_tokenizer takes the fields in exactly this order, so a change here needs the same
  // change there.
  uint32_t v = aut_tokenizer_version(compatibility_date);
  write_u32_fs(vs, TKZ_RULE_AUT);
  write_u32_fs(vs, v);
  if (v >= 2) {
    write_u32_fs(vs, a->lookahead);
    write_u32_fs(vs, a->marker_label);
  }
  write_fso_part(vs, a->main);
  if (v >= 3) {
    write_fso_part(vs, a->compounds);
    if (a->compounds != nullptr) {
      write_u32_fs(vs, a->compound_count);
      write_array(vs, a->compound_type, a->compound_count);
      if (v == 3) {
        // The old form holds one tag entry per compound: its first tag. A
        // record read from that form has no runs, and writes none.
        std::vector<uint32_t> first;
        bool runs = a->compound_tags != nullptr && a->compound_first_tag != nullptr;
        for (uint32_t i = 0; runs && i < a->compound_count; i++) {
          uint32_t k = a->compound_first_tag[i];
          // A first entry outside the tag array is written as a run end, that is, as no tag.
          first.push_back(k < a->tag_entry_count ? a->compound_tags[k] : AUT_TKZ_RUN_END);
        }
        write_array(vs, runs ? first.data() : nullptr, a->compound_count);
      } else {
        write_array(vs, a->compound_first_tag, a->compound_count);
        write_u32_fs(vs, a->tag_entry_count);
        write_array(vs, a->compound_tags, a->tag_entry_count);
      }
      write_u32_fs(vs, a->tag_count);
      if (a->tag_names != nullptr) {
        write_u32_fs(vs, kPresent);
        write_pstr_list(vs, a->tag_names);
      } else {
        write_u32_fs(vs, FSO_NONE);
      }
    } else if (v <= 4) {
      return;
    }
  }
  if (v >= 5) {
    write_fso_part(vs, a->contractions);
    if (a->contractions != nullptr) {
      write_u32_fs(vs, a->contraction_count);
      write_array(vs, a->part_count, a->contraction_count);
      write_array(vs, a->first_part, a->contraction_count);
      write_u32_fs(vs, a->part_total);
      write_array(vs, a->part_label, a->part_total);
      write_array(vs, a->part_offset, a->part_total);
      write_alph_o(vs, a->part_alphabet);
    }
  }
  if (v >= 6) write_fso_part(vs, a->known_types);
  if (v >= 7) write_fso_part(vs, a->normalizer);
}

extern "C" aut_tokenizer* read_aut_tokenizer(vstream* vs) {
  if (read_u32_fs(vs) != TKZ_RULE_AUT) {
    report_version();
    return nullptr;
  }
  // Versions above the newest known one are refused, since their fields could not be told apart.
  uint32_t v = read_u32_fs(vs);
  if (v < 1 || v > AUT_TKZ_VERSION) {
    report_version();
    return nullptr;
  }
  aut_tokenizer* a = init_aut_tokenizer();
  bool ok = true;
  if (v >= 2) {
    a->lookahead = read_u32_fs(vs);
    a->marker_label = read_u32_fs(vs);
  }
  a->main = read_fso_part(vs);
  if (v >= 3 && !vs->eof) {
    a->compounds = read_fso_part(vs);
    if (a->compounds != nullptr) {
      a->compound_count = read_u32_fs(vs);
      ok = ok && read_array(vs, &a->compound_type, a->compound_count);
      if (v == 3) {
        // One tag entry per compound, no runs: compounds carry tag number 0.
        uint32_t* entries = nullptr;
        ok = ok && read_array(vs, &entries, a->compound_count);
        if (entries != nullptr) p_free(entries);
      } else {
        ok = ok && read_array(vs, &a->compound_first_tag, a->compound_count);
        a->tag_entry_count = read_u32_fs(vs);
        ok = ok && read_array(vs, &a->compound_tags, a->tag_entry_count);
      }
      a->tag_count = read_u32_fs(vs);
      if (ok && read_u32_fs(vs) == kPresent) a->tag_names = read_pstr_list(vs);
      if (ok && a->compound_first_tag != nullptr) {
        // A first entry equal to the count is allowed: rebuild_tags tests the count before it
        // reads and finds an empty run.
        for (uint32_t i = 0; i < a->compound_count; i++) ok = ok && a->compound_first_tag[i] <= a->tag_entry_count;
      }
      // search_aut_compound reads a type for any number below the count, so the array must be
      // there.
      if (ok && a->compound_type == nullptr && a->compound_count > 0) ok = false;
    } else if (v <= 4) {
      v = 0;  // the record ends here
    }
  }
  if (ok && v >= 5 && !vs->eof) {
    a->contractions = read_fso_part(vs);
    if (a->contractions != nullptr) {
      a->contraction_count = read_u32_fs(vs);
      ok = ok && read_array(vs, &a->part_count, a->contraction_count);
      ok = ok && read_array(vs, &a->first_part, a->contraction_count);
      a->part_total = read_u32_fs(vs);
      ok = ok && read_array(vs, &a->part_label, a->part_total);
      ok = ok && read_array(vs, &a->part_offset, a->part_total);
      if (ok) a->part_alphabet = read_alph_o(vs);
      // Missing arrays are accepted only when there are no contractions to look up.
      if (ok && (a->part_count == nullptr || a->first_part == nullptr || a->part_label == nullptr ||
                 a->part_offset == nullptr))
        ok = a->contraction_count == 0;
      for (uint32_t c = 0; ok && c < a->contraction_count; c++)
        ok = a->part_count[c] >= 1 && (uint64_t)a->first_part[c] + a->part_count[c] <= a->part_total;
    }
  }
  if (ok && v >= 6 && !vs->eof) a->known_types = read_fso_part(vs);
  if (ok && v >= 7 && !vs->eof) a->normalizer = read_fso_part(vs);
  // A stream that ended early counts as a failure even if the parts read so far were good. The new
  // record has count 0, so this call frees it with the parts already read.
  if (!ok || vs->eof) {
    rm_aut_tokenizer(a, 0);
    return nullptr;
  }
  return a;
}
