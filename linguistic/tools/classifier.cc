/*
** The classifier: a lexicon or a phrase dictionary whose entries carry a
** number, class percentages or a text, the two information coders with
** their tables, the carried automaton and path dictionary, the file form
** with its optional parts behind markers, and the three builders with their
** build-time error log.
*/
#include <stdlib.h>
#include <string.h>

#include <string>

#include "classifier.h"
#include "codec_o.h"
#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"

namespace {

// The automaton's record begins with its class's type id, which differs by class, so a fixed word
// announces this part. The other parts are announced by their own type word. Writer and reader
// must agree on it.
const uint32_t kFsoMarker = 543;

// Puts the error callback it found back when it ends, whatever way it ends.
struct callback_guard {
  p_error_fn saved;
  // The old callback is saved in the initializer, before the body installs the new one.
  explicit callback_guard(p_error_fn installed) : saved(p_error_callback()) { p_set_error_callback(installed); }
  ~callback_guard() { p_set_error_callback(saved); }
};

// Only switches logging on. A build without the request leaves an earlier setting as it is.
void begin_logging() {
  if (classifier_log_request) classifier_logging = 1;
}

// The cap keeps a percentage within the seven bits of the plain form. Counting, encoding and
// matching all apply it, so an input of 150 is stored, and found again, as 100.
uint32_t pct_value(uint32_t v) { return v > 100 ? 100 : v; }

// Reads a decimal run from s; the first byte after it.
const char* read_decimal(const char* s, uint32_t* v) {
  *v = 0;
  while (*s >= '0' && *s <= '9') *v = *v * 10 + (uint32_t)(*s++ - '0');
  // If s does not start with a digit, the value is 0 and s itself comes back.
  return s;
}

// Returns the number of bits written. get_percentage chooses between Huffman code and seven plain
// bits by the same test, and the two must stay alike or the positions after a percentage go wrong.
uint32_t put_percentage(bitarr* bits, uint32_t pos, uint32_t v, const pct_tab* t) {
  if (t->huff_flag && t->code != nullptr) return encode_huff(bits, pos, pct_value(v), t->code);
  put_bits(bits, pos, 7, pct_value(v));
  return 7;
}

uint32_t get_percentage(const bitarr* bits, uint32_t pos, const pct_tab* t, uint32_t* length) {
  if (t->huff_flag && t->code != nullptr) return decode_huff(t->code, bits, pos, length);
  *length = 7;
  return get_bits(bits, pos, 7);
}

// References are counted only for parts of owner 0; for another owner the count stays untouched.
void take_ref(uint32_t* ref_count, uint32_t owner) {
  if (owner == 0) (*ref_count)++;
}

}  // namespace

extern "C" classifier_o* init_classifier_rec(void) { return (classifier_o*)p_calloc(sizeof(classifier_o)); }
extern "C" classifier_o* init_classifier(void) { return init_classifier_rec(); }

/* ---- the percentage coder ---------------------------------------------- */

extern "C" info_coder* init_pct_coder(void) {
  // The table and the count are left zero. Whoever makes the coder sets both, and takes a
  // reference on the table for it.
  info_coder* c = (info_coder*)p_calloc(sizeof(info_coder));
  c->encode = encode_pct_info;
  c->decode = decode_pct_info;
  c->match = match_pct_info;
  return c;
}

// Writes each item as a class of class_width bits and a percentage, then the end code, and returns
// the bits used. With a class width of 4 and no Huffman code, "3-40,7-60" takes 4+7+4+7+4 = 26
// bits.
extern "C" uint32_t encode_pct_info(bitarr* bits, uint32_t pos, const char* text, void* table) {
  const pct_tab* t = (const pct_tab*)table;
  uint32_t start = pos;
  const char* p = text;
  while (*p != 0) {
    const char* item_end = strchr(p, ',');
    if (item_end == nullptr) item_end = p + strlen(p);
    // The search stops at the item's end, so that a dash in a later item is not taken for this
    // one's.
    const char* dash = (const char*)memchr(p, '-', item_end - p);
    if (dash == nullptr) {
      // An item without a dash is reported and left out, and the rest of the entry is still
      // encoded.
      p_reportf(0, "Incorrect syntax in line %s.\n", text);
    } else {
      uint32_t cls = (uint32_t)strtoul(p, nullptr, 10);
      uint32_t v;
      read_decimal(dash + 1, &v);
      put_bits(bits, pos, t->class_width, cls);
      pos += t->class_width;
      pos += put_percentage(bits, pos, v, t);
    }
    p = *item_end ? item_end + 1 : item_end;
  }
  // Without the end code a decoder would run on into the next entry. An empty text consists of
  // this code alone.
  put_bits(bits, pos, t->class_width, t->end_code);
  pos += t->class_width;
  return pos - start;
}

// Fills out with class and percentage in turn and returns the number of pairs. "3-40,7-60" gives
// 3, 40, 7, 60, P_SEQ_END and the return 2.
extern "C" uint32_t decode_pct_info(iarr* out, const bitarr* bits, uint32_t pos, void* table) {
  const pct_tab* t = (const pct_tab*)table;
  uint32_t pairs = 0;
  uint64_t limit = 8ull * bits->byte_count;
  while (pos < limit) {
    uint32_t cls = get_bits(bits, pos, t->class_width);
    pos += t->class_width;
    if (cls == t->end_code) break;
    uint32_t length = 0;
    uint32_t v = get_percentage(bits, pos, t, &length);
    // A length of 0 means no code could be read. Going on would not move the position past it.
    if (length == 0) break;
    pos += length;
    set_iarr(out, 2 * pairs, cls);
    set_iarr(out, 2 * pairs + 1, v);
    pairs++;
  }
  set_iarr(out, 2 * pairs, P_SEQ_END);
  return pairs;
}

// Compares in order: the same pairs written in another order do not match. work is overwritten
// with the decoded pairs.
extern "C" uint32_t match_pct_info(const bitarr* bits, uint32_t pos, const char* text, void* table, iarr* work) {
  uint32_t pairs = decode_pct_info(work, bits, pos, table);
  uint32_t k = 0;
  const char* p = text;
  while (*p != 0) {
    const char* item_end = strchr(p, ',');
    if (item_end == nullptr) item_end = p + strlen(p);
    const char* dash = (const char*)memchr(p, '-', item_end - p);
    if (dash == nullptr || k >= pairs) return 0;
    uint32_t cls = (uint32_t)strtoul(p, nullptr, 10), v;
    read_decimal(dash + 1, &v);
    if (work->data[2 * k] != cls || work->data[2 * k + 1] != pct_value(v)) return 0;
    k++;
    p = *item_end ? item_end + 1 : item_end;
  }
  // Fewer items in the text than stored is no match either. The opposite case has already ended in
  // the loop.
  return k == pairs;
}

// Reads the entry file once to count percentages and find the largest class, then chooses the
// cheaper percentage form. The builder reads the same file again for the entries themselves.
extern "C" pct_tab* build_pct_tab(const char* name) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) {
    p_reportf(0, "Unable to open %s.\n", name);
    return nullptr;
  }
  uint32_t counts[256] = {0};
  uint32_t largest = 0, pairs = 0;
  dstr* line = init_dstr(256);
  while (read_line_dstr(line, vs)) {
    const char* comma = strchr(line->text, ',');
    if (line->length == 0 || comma == nullptr) continue;
    const char* p = comma + 1;
    while (*p != 0) {
      uint32_t cls;
      const char* q = read_decimal(p, &cls);
      const char* item_end = strchr(p, ',');
      if (item_end == nullptr) item_end = p + strlen(p);
      if (*q != '-') {
        // Nothing more is stored or counted for this item.
        p_reportf(0, "The line %s is of incorrect syntax.\n", line->text);
      } else {
        uint32_t v;
        read_decimal(q + 1, &v);
        // Reported, but still used: the value is counted as 100, just as the encoder will store
        // it.
        if (v > 100) p_reportf(0, "The line %s uses a percentage greater than 100: %d..\n", line->text, (int)v);
        counts[pct_value(v)]++;
        pairs++;
        if (cls > largest) largest = cls;
      }
      p = *item_end ? item_end + 1 : item_end;
    }
  }
  rm_dstr(line);
  p_fclose(vs);
  pct_tab* t = (pct_tab*)p_calloc(sizeof(pct_tab));
  t->work = init_dstr(100);
  // init_huff gets no empty counts; without a single pair the table stays with plain percentages.
  huff* code = pairs != 0 ? init_huff(counts) : nullptr;
  uint64_t total = 0;
  if (code != nullptr)
    for (int b = 0; b < 256; b++)
      if (counts[b] && code->lengths && code->symbol_map[b] != P_NONE) total += (uint64_t)counts[b] * code->lengths[code->symbol_map[b]];
  // The Huffman code is kept only if it beats seven bits a percentage. For 10 pairs its total must
  // be under 70 bits, and at 70 the plain form wins.
  if (code != nullptr && total < 7ull * pairs) {
    t->huff_flag = 1;
    t->code = code;
  } else if (code != nullptr) {
    rm_huff(code);
  }
  // One above the largest class, so that no class can be mistaken for the end. With classes 3 and
  // 7 the end code is 8.
  t->end_code = pairs != 0 ? largest + 1 : 1;
  // The width is taken from the end code, the largest value written in this field, so every class
  // fits too.
  t->class_width = bit_width_u32(t->end_code);
  return t;
}

extern "C" void write_pct_tab(vstream* vs, const pct_tab* t) {
  write_u32_fs(vs, PCT_TAB_TYPE);
  write_u32_fs(vs, 1);
  write_u32_fs(vs, t->huff_flag);
  // The place of the code is always filled, by its type word and the code or by P_NONE, so the two
  // words after it are found either way.
  if (t->code != nullptr) {
    write_u32_fs(vs, HUFF_TYPE);
    write_huff(vs, t->code);
  } else {
    write_u32_fs(vs, P_NONE);
  }
  write_u32_fs(vs, t->end_code);
  write_u32_fs(vs, t->class_width);
}

extern "C" pct_tab* read_pct_tab(vstream* vs) {
  uint32_t type = read_u32_fs(vs), version = read_u32_fs(vs);
  if (type != PCT_TAB_TYPE || version != 1) {
    p_report(0, "Unknown file type.\n");
    return nullptr;
  }
  pct_tab* t = (pct_tab*)p_calloc(sizeof(pct_tab));
  t->work = init_dstr(100);
  t->huff_flag = read_u32_fs(vs);
  if (read_u32_fs(vs) == HUFF_TYPE) t->code = read_huff(vs);
  t->end_code = read_u32_fs(vs);
  t->class_width = read_u32_fs(vs);
  // A record cut short, a width a 32-bit class cannot have, or a Huffman flag without its code is
  // refused here. The last one would otherwise be read as plain seven-bit percentages.
  if (vs->eof || t->class_width == 0 || t->class_width > 32 || (t->huff_flag && t->code == nullptr)) {
    rm_pct_tab(t);
    p_report(0, "Unknown file type.\n");
    return nullptr;
  }
  return t;
}

extern "C" void rm_pct_tab(pct_tab* t) {
  if (t == nullptr) return;
  // Counts of 0 and 1 both mean the last holder, so a table that nobody has counted yet can be
  // released directly.
  if (t->ref_count > 1) {
    t->ref_count--;
    return;
  }
  rm_dstr(t->work);
  if (t->code != nullptr) rm_huff(t->code);
  p_free(t);
}

extern "C" void rm_pct_coder(info_coder* c) {
  if (c == nullptr) return;
  if (c->ref_count > 1) {
    c->ref_count--;
    return;
  }
  // The coder gives back its own reference on the table, and the table lives on while the
  // classifier still holds one.
  rm_pct_tab((pct_tab*)c->table);
  p_free(c);
}

/* ---- the string coder ---------------------------------------------------- */

extern "C" info_coder* init_str_coder(void) {
  // The decode slot stays null: texts are decoded by decode_info_cl, which needs a string and not
  // a number array.
  info_coder* c = (info_coder*)p_calloc(sizeof(info_coder));
  c->encode = encode_str_info;
  c->match = match_str_info;
  return c;
}

// The closing 0 is coded like any byte and is what ends the text when it is read, so the code must
// have a symbol for it. build_str_tab sees to that by its counts.
extern "C" uint32_t encode_str_info(bitarr* bits, uint32_t pos, const char* text, void* table) {
  const str_tab* t = (const str_tab*)table;
  uint32_t start = pos;
  for (const unsigned char* p = (const unsigned char*)text; *p; p++) pos += encode_huff(bits, pos, *p, t->code);
  pos += encode_huff(bits, pos, 0, t->code);
  return pos - start;
}

extern "C" uint32_t match_str_info(const bitarr* bits, uint32_t pos, const char* text, void* table, iarr*) {
  const str_tab* t = (const str_tab*)table;
  const unsigned char* p = (const unsigned char*)text;
  for (;;) {
    uint32_t length = 0;
    uint32_t b = decode_huff(t->code, bits, pos, &length);
    if (length == 0) return 0;
    pos += length;
    // This test has to come before the one for 0. It also catches the case where one of the two
    // texts ends earlier, so reaching 0 means that both end together.
    if (b != *p) return 0;
    if (b == 0) return 1;
    p++;
  }
}

extern "C" str_tab* build_str_tab(const char* name) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) {
    p_reportf(0, "Unable to open %s.", name);
    return nullptr;
  }
  uint32_t counts[256] = {0};
  dstr* line = init_dstr(256);
  while (read_line_dstr(line, vs)) {
    if (line->length == 0) continue;
    // One closing 0 for each line that is not empty, with or without a comma, since each stored
    // text ends in one.
    counts[0]++;
    const char* comma = strchr(line->text, ',');
    if (comma != nullptr)
      for (const unsigned char* p = (const unsigned char*)comma + 1; *p; p++) counts[*p]++;
  }
  rm_dstr(line);
  p_fclose(vs);
  str_tab* t = (str_tab*)p_calloc(sizeof(str_tab));
  t->code = init_huff(counts);
  return t;
}

extern "C" void write_str_tab(vstream* vs, const str_tab* t) {
  write_u32_fs(vs, STR_TAB_TYPE);
  write_u32_fs(vs, 1);
  if (t->code != nullptr) {
    write_u32_fs(vs, HUFF_TYPE);
    write_huff(vs, t->code);
  } else {
    write_u32_fs(vs, P_NONE);
  }
}

extern "C" str_tab* read_str_tab(vstream* vs) {
  uint32_t type = read_u32_fs(vs), version = read_u32_fs(vs);
  if (type != STR_TAB_TYPE || version != 1) {
    p_report(0, "Unknown file type.");
    return nullptr;
  }
  str_tab* t = (str_tab*)p_calloc(sizeof(str_tab));
  // Any other word leaves the table without a code, and decode_info_cl then leaves its output as
  // it was.
  if (read_u32_fs(vs) == HUFF_TYPE) t->code = read_huff(vs);
  return t;
}

extern "C" void rm_str_tab(str_tab* t) {
  if (t == nullptr) return;
  if (t->ref_count > 1) {
    t->ref_count--;
    return;
  }
  if (t->code != nullptr) rm_huff(t->code);
  p_free(t);
}

namespace {

void rm_str_coder(info_coder* c) {
  if (c == nullptr) return;
  if (c->ref_count > 1) {
    c->ref_count--;
    return;
  }
  rm_str_tab((str_tab*)c->table);
  p_free(c);
}

}  // namespace

/* ---- the file form -------------------------------------------------------- */

extern "C" void write_classifier(vstream* vs, const classifier_o* c) {
  // The slots have a fixed order, each with a marker and its part or with P_NONE, and
  // read_classifier depends on that order. The coder is not written: it is rebuilt from the table
  // when reading.
  write_u32_fs(vs, CLASSIFIER_TYPE);
  write_u32_fs(vs, 6);
  if (c->hm) {
    write_u32_fs(vs, HASH_MATCH_TYPE);
    write_hash_match(vs, c->hm);
  } else {
    write_u32_fs(vs, P_NONE);
  }
  if (c->lex) {
    write_u32_fs(vs, LEXICON_TYPE);
    write_lexicon(vs, c->lex);
  } else {
    write_u32_fs(vs, P_NONE);
  }
  if (c->fso) {
    write_u32_fs(vs, kFsoMarker);
    c->fso->write(c->fso, vs);
  } else {
    write_u32_fs(vs, P_NONE);
  }
  if (c->path_dic) {
    write_u32_fs(vs, PATH_DIC_TYPE);
    write_path_val_map(vs, c->path_dic);
  } else {
    write_u32_fs(vs, P_NONE);
  }
  if (c->pct) {
    write_u32_fs(vs, PCT_TAB_TYPE);
    write_pct_tab(vs, c->pct);
  } else {
    write_u32_fs(vs, P_NONE);
  }
  if (c->str) {
    write_u32_fs(vs, STR_TAB_TYPE);
    write_str_tab(vs, c->str);
  } else {
    write_u32_fs(vs, P_NONE);
  }
}

namespace {

// The part readers of the file form; each leaves the part none on failure.
// Each record begins with its own type word again (the automaton with its
// class's type id).
void read_part_hm(vstream* vs, classifier_o* c) {
  if ((c->hm = read_hash_match(vs)) != nullptr) take_ref(&c->hm->ref_count, c->hm->owner);
}
void read_part_lex(vstream* vs, classifier_o* c) {
  if ((c->lex = read_lexicon(vs)) != nullptr) take_ref(&c->lex->ref_count, c->lex->owner);
}
void read_part_fso(vstream* vs, classifier_o* c) {
  // The automaton names its owner field keep; the rule is the same as for the other parts.
  if ((c->fso = read_fso(vs)) != nullptr) take_ref(&c->fso->ref_count, c->fso->keep);
}
void read_part_path(vstream* vs, classifier_o* c) {
  if ((c->path_dic = read_path_val_map(vs)) != nullptr) take_ref(&c->path_dic->ref_count, c->path_dic->owner);
}
void read_part_pct(vstream* vs, classifier_o* c) {
  if ((c->pct = read_pct_tab(vs)) == nullptr) return;
  // The table ends up with two references, this one for the classifier and the one below for the
  // coder. free_classifier gives back both.
  c->pct->ref_count++;
  info_coder* coder = init_pct_coder();
  coder->table = c->pct;
  c->pct->ref_count++;
  coder->ref_count = 1;
  c->coder = coder;
  // The lexicon needs the coder for its entries. This works because the lexicon's slot comes
  // before the table's in the file.
  if (c->lex) c->lex->coder = coder;
}
void read_part_str(vstream* vs, classifier_o* c) {
  if ((c->str = read_str_tab(vs)) == nullptr) return;
  c->str->ref_count++;
  if (c->coder != nullptr) return;  // one table and its coder only
  info_coder* coder = init_str_coder();
  coder->table = c->str;
  c->str->ref_count++;
  coder->ref_count = 1;
  c->coder = coder;
  // If there is a phrase dictionary with a lexicon of its own, that one carries the texts and gets
  // the coder; otherwise the classifier's lexicon does.
  if (c->hm && c->hm->lex) c->hm->lex->coder = coder;
  else if (c->lex) c->lex->coder = coder;
}

// One bracketed part: its marker, then the part, or any other word.
void read_marked(vstream* vs, classifier_o* c, uint32_t marker, void (*part)(vstream*, classifier_o*)) {
  // At the end of the stream the part is left null, so a file cut short at a marker gives a
  // classifier with the parts read so far.
  if (vs->eof) return;
  if (read_u32_fs(vs) == marker && !vs->eof) part(vs, c);
}

}  // namespace

extern "C" classifier_o* read_classifier(vstream* vs) {
  uint32_t type = read_u32_fs(vs);
  if (type != CLASSIFIER_TYPE) {
    p_reportf(0, "incorrect file type (%u)\n", type);
    return nullptr;
  }
  uint32_t version = read_u32_fs(vs);
  if (version < 1 || version > 6) {
    p_report(0, "Unknown file version.\n");
    return nullptr;
  }
  classifier_o* c = init_classifier();
  // Version 1 is the automaton alone, without a marker before it.
  if (version == 1) {
    read_part_fso(vs, c);
    return c;
  }
  // The slots stand in file order, not in the order of versions: the phrase dictionary, added in
  // version 6, comes first. An older version must skip the slots it lacks without reading a word
  // for them.
  if (version == 6) read_marked(vs, c, HASH_MATCH_TYPE, read_part_hm);
  if (version >= 3) read_marked(vs, c, LEXICON_TYPE, read_part_lex);
  read_marked(vs, c, kFsoMarker, read_part_fso);
  read_marked(vs, c, PATH_DIC_TYPE, read_part_path);
  if (version >= 4) read_marked(vs, c, PCT_TAB_TYPE, read_part_pct);
  if (version >= 5) read_marked(vs, c, STR_TAB_TYPE, read_part_str);
  return c;
}

extern "C" classifier_o* load_classifier(const char* name) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(0, "Cannot open %s.\n", name);
    return nullptr;
  }
  // The head's first word is not checked. The second must be the type, which read_classifier then
  // reads once more at the start of the record.
  read_u32_fs(vs);
  classifier_o* c = nullptr;
  if (read_u32_fs(vs) != CLASSIFIER_TYPE) {
    end_cookie_fs(vs);
    p_fclose(vs);
    p_reportf(0, "Unknown file type in %s.\n", name);
    return nullptr;
  }
  c = read_classifier(vs);
  end_cookie_fs(vs);
  p_fclose(vs);
  return c;
}

extern "C" void free_classifier(classifier_o* c, uint32_t owner) {
  if (c == nullptr) return;
  // With this owner the reference count is not looked at. Of the lexicon and the path dictionary
  // only the outer blocks are freed, and the automaton, tables and coder are left alone.
  if (c->owner == 0xFFFFFFFFu) {
    rm_hash_match(c->hm, 0);
    p_free(c->lex);
    p_free(c->path_dic);
    p_free(c);
    return;
  }
  // A caller with another owner number changes nothing, not even the count.
  if (c->owner != owner) return;
  if (c->ref_count > 1) {
    c->ref_count--;
    return;
  }
  rm_hash_match(c->hm, owner);
  rm_lexicon(c->lex, owner);
  if (c->fso) c->fso->release(c->fso, owner);
  rm_path_val_map(c->path_dic, owner);
  // A damaged file may carry both tables; the coder belongs to one of them.
  info_coder* coder = c->coder;
  // Decided before any table is released, because the comparison needs the table pointers.
  bool pct_coder = coder != nullptr && coder->table == c->pct;
  if (c->pct) {
    rm_pct_tab(c->pct);
    // With two references on the table, the call above brings the count to 1 and the coder's
    // release frees it.
    if (pct_coder) rm_pct_coder(coder);
  }
  if (c->str) {
    rm_str_tab(c->str);
    if (coder != nullptr && !pct_coder) rm_str_coder(coder);
  }
  p_free(c);
}

/* ---- builders ------------------------------------------------------------- */

extern "C" void classifier_log_cb(uint32_t, const char* text) {
  p_fprintf(p_stderr(), "%s\n", text);
  if (!classifier_log_request || classifier_current_lexicon == nullptr) return;
  char name[32];
  snprintf(name, sizeof name, "log%u", classifier_log_counter++);
  vstream* vs = p_fopen(name, "wb");
  if (vs == nullptr) return;
  if (classifier_current_lexicon->exceptions != nullptr) {
    write_head_fs(vs, 106, 24);
    write_atl13(vs, classifier_current_lexicon->exceptions);
  }
  end_cookie_fs(vs);
  p_fclose(vs);
}

extern "C" classifier_o* build_num_classifier(const char* name) {
  lexicon* lex;
  {
    // The inner block ends the guard as soon as the lexicon is built, so the caller's callback is
    // back before anything else is done.
    callback_guard guard(classifier_log_cb);
    begin_logging();
    lex = build_lexicon(name, nullptr);
  }
  if (lex == nullptr) return nullptr;
  classifier_o* c = init_classifier();
  c->lex = lex;
  lex->ref_count++;
  return c;
}

extern "C" classifier_o* build_pct_classifier(const char* name) {
  // Lives until the function returns, so messages from the table pass and from the lexicon pass
  // both go to the log callback.
  callback_guard guard(classifier_log_cb);
  begin_logging();
  pct_tab* t = build_pct_tab(name);
  if (t == nullptr) return nullptr;
  info_coder* coder = init_pct_coder();
  coder->table = t;
  coder->ref_count = 1;
  t->ref_count = 2;  // the classifier's and the coder's
  // The second pass over the file. It needs the finished table, because the coder uses its widths
  // and codes for every entry.
  lexicon* lex = build_lexicon(name, coder);
  classifier_o* c = init_classifier();
  c->pct = t;
  c->coder = coder;
  c->lex = lex;
  // If the lexicon was not built, the classifier is still returned, with the table and the coder
  // but no lexicon.
  if (lex) lex->ref_count++;
  return c;
}

extern "C" classifier_o* build_str_classifier(const char* name, uint32_t hash_match_flag) {
  // No log callback is installed here, so reports go to the one the caller has set.
  begin_logging();
  str_tab* t = build_str_tab(name);
  if (t == nullptr) return nullptr;
  info_coder* coder = init_str_coder();
  coder->table = t;
  coder->ref_count = 1;
  t->ref_count = 2;
  classifier_o* c = init_classifier();
  c->str = t;
  c->coder = coder;
  // The flag chooses the dictionary for the same texts: a phrase dictionary in hm or a plain
  // lexicon in lex, not both. match_info_cl needs the first.
  if (hash_match_flag) {
    c->hm = build_hash_match(name, coder);
    if (c->hm) c->hm->ref_count++;
  } else {
    c->lex = build_lexicon(name, coder);
    if (c->lex) c->lex->ref_count++;
  }
  return c;
}

extern "C" classifier_o* classifier_from_entry_file(const char* name) { return build_str_classifier(name, 0); }

/* ---- lookups --------------------------------------------------------------- */

extern "C" uint32_t decode_info_cl(dstr* out, const bitarr* bits, uint32_t pos, const str_tab* tab) {
  // If a part needed for decoding is absent, out stays unchanged. The return is 1 here as well, so
  // it does not tell whether a text was decoded.
  if (out == nullptr || !out->growable || tab == nullptr || tab->code == nullptr || bits == nullptr) return 1;
  std::string text;
  uint64_t limit = 8ull * bits->byte_count;
  while (pos < limit) {
    uint32_t length = 0;
    uint32_t b = decode_huff(tab->code, bits, pos, &length);
    // The text ends at its closing 0, at bits that give no code, or at the end of the array. What
    // was decoded up to there is kept.
    if (length == 0 || b == 0) break;
    pos += length;
    text += (char)b;
  }
  setb_dstr(out, text.data(), (uint32_t)text.size());
  return 1;
}

extern "C" match_vals* init_match_vals(void) {
  match_vals* m = (match_vals*)p_calloc(sizeof(match_vals));
  m->values = init_iarr(100);
  return m;
}

extern "C" void rm_match_vals(match_vals* m) {
  if (m == nullptr || m->owner != 0) return;
  if (m->ref_count > 1) {
    m->ref_count--;
    return;
  }
  rm_iarr(m->values);
  p_free(m);
}

// Finds the phrases and gathers their texts in info, in match order, each closed by a 0 byte. "LN"
// and "NY" give "LN", 0, "NY", 0 and a length of 6. c must have a phrase dictionary with its
// lexicon. A caller that passes vals spares the allocation on each call.
extern "C" uint32_t match_info_cl(iarr* word_pairs, iarr* char_pairs, dstr* info, char* sequence, uint32_t,
                                  const classifier_o* c, uint32_t mode, uint32_t single_words, match_vals* vals) {
  match_vals* own = vals == nullptr ? init_match_vals() : nullptr;
  match_vals* v = vals ? vals : own;
  uint32_t n = match_phrases_hm(word_pairs, char_pairs, v->values, sequence, 0, c->hm, mode, single_words);
  // Emptied first, so that a call without matches does not leave the texts of the one before.
  setb_dstr(info, "", 0);
  uint64_t at = 0;
  dstr* one = init_dstr(64);
  for (uint32_t k = 0; k < n; k++) {
    // A match's value is the bit position of its text in the lexicon's data.
    decode_info_cl(one, c->hm->lex->data, v->values->data[k], c->str);
    // Room has to be made before the copy: the text, its closing 0 and one byte more.
    resize_dstr(info, at + one->length + 2);
    memcpy(info->text + at, one->text, one->length + 1);
    at += one->length + 1;
    info->length = at;
  }
  rm_dstr(one);
  // own is null if the caller gave vals, and rm_match_vals ignores null, so the caller's record is
  // kept.
  rm_match_vals(own);
  return n;
}
