/*
** Reading, writing and creating alphabets, their flat form, and the two
** classes that hold no dictionary: the byte alphabet T_ALP_ASCII and the
** concatenated alphabet alp_concat (see alph_o.h). An alphabet shared by
** several objects of one stream is written once and referred to by its
** cookie number afterwards. Tested by alph_test.cc.
*/
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <utility>

#include "alph_o.h"
#include "fs_frame.h"
#include "p_error.h"
#include "stream_left.h"

/* Callers index the operations by their place in the table. */
static_assert(offsetof(alph_o_ops, nbSymbols) == 0 && offsetof(alph_o_ops, toBuff) == 23 * sizeof(void*),
              "the alphabet operations keep their 24 places");

namespace {

const char kCannotCreate[] = "I can't create this type of alphabet in init_alph_o_from_type";
const char kUnknownType[] = "error read_alph_o :Unknwon alphabet type.";
const char kNotRecovered[] = "Object not recovered from cookie.";

/* Parts of concatenated alphabets nest; a stream that nests them deeper
** than any alphabet of the system is refused before the stack runs out. */
const int kMaxNesting = 256;
thread_local int nesting = 0;
struct nesting_guard {
  nesting_guard() { nesting++; }
  ~nesting_guard() { nesting--; }
};

/* Concatenation records share the cookie numbers of a stream with the
** alphabets, and other readers record their own objects there too. A
** reference is believed only for what this module recorded under that
** number of that stream: an alphabet where an alphabet is due, a finished
** record where a record is due (a record still being read must not become
** one of its own parts). The notes are per thread, as the streams are. */
enum cookie_kind { kAlphabet = 1, kRecordReading = 2, kRecordComplete = 3 };
typedef std::pair<const vstream*, uint32_t> cookie_key;
thread_local std::map<cookie_key, std::pair<const void*, int>> notes;
const size_t kMaxNotes = 1u << 16;

/* Records an object read under a cookie number. A definition takes at
** least 8 bytes of its stream, so a larger number is no stream's: it is not
** recorded (a later reference to it then reports the missing object). */
void record_cookie(uint32_t number, void* object, vstream* vs, int kind) {
  if (number > vs->file->size / 8) return;
  set_cookie_obj_fs(number, object, vs);
  if (notes.size() >= kMaxNotes) notes.clear();
  notes[cookie_key(vs, number)] = std::make_pair((const void*)object, kind);
}

/* A stream's first definition: notes left by an earlier stream that had
** the same handle go. */
void forget_stream(const vstream* vs, uint32_t number) {
  if (number != 0) return;
  auto it = notes.lower_bound(cookie_key(vs, 0));
  while (it != notes.end() && it->first.first == vs) it = notes.erase(it);
}

/* The object referred to under number when this module recorded it there
** with the given kind; else NULL after the ERROR. */
void* recorded(uint32_t number, vstream* vs, int kind) {
  void* object = get_cookie_obj_fs(number, vs);
  if (object == nullptr) return nullptr;
  auto it = notes.find(cookie_key(vs, number));
  if (it == notes.end() || it->second.first != object || it->second.second != kind) {
    p_report(P_ERROR, kNotRecovered);
    return nullptr;
  }
  return object;
}

}  // namespace

/* ======================================================================
** The record and the reference rule
*/

extern "C" void hold_ref(uint32_t* ref_count, uint32_t owner) {
  if (owner == 0) (*ref_count)++;
}

extern "C" alph_o* new_alph_o(uint32_t type_id, const alph_o_ops* ops, void* data) {
  alph_o* a = (alph_o*)p_calloc(sizeof(alph_o));
  a->type_id = type_id;
  a->data = data;
  a->ops = *ops;
  return a;
}

extern "C" void free_alph_o(alph_o* a) { p_free(a); }

extern "C" int release_step_alph_o(alph_o* a, uint32_t owner) {
  if (a->ref_count < 2) return 1;
  if (owner == a->owner) a->ref_count--;
  return 0;
}

/* ======================================================================
** T_ALP_ASCII
*/

namespace {

alp_ascii_rec* ascii_rec(alph_o* a) { return (alp_ascii_rec*)a->data; }

uint32_t ascii_nb(alph_o*) { return 256; }

uint32_t ascii_num(alph_o*, const char* text) { return (unsigned char)text[0]; }

uint32_t ascii_find(alph_o*, const char* text, pool_set*) { return (unsigned char)text[0]; }

uint32_t ascii_str_buf(alph_o*, char* buffer, uint32_t size, uint32_t label) {
  if (size > 0) snprintf(buffer, size, "%c", (int)(label & 0xFF));
  return 1;
}

uint32_t ascii_str(alph_o*, dstr* out, uint32_t label) {
  resize_dstr(out, 2);
  out->text[0] = (char)(label & 0xFF);
  out->text[1] = '\0';
  out->length = 1;
  return 1;
}

alph_o* ascii_self(alph_o* a) { return a; }

void ascii_write(alph_o* a, vstream* vs) {
  write_head_fs(vs, FS_FAMILY, ALP_ASCII);
  p_fputc(ascii_rec(a)->epsilon, vs);
}

uint32_t ascii_epsilon(alph_o* a) { return ascii_rec(a)->epsilon; }

void ascii_set_epsilon(alph_o* a, uint32_t label) { ascii_rec(a)->epsilon = (uint8_t)(label & 0xFF); }

alph_o* ascii_dic_view(alph_o* a) { return new_alph_o_dic_d143(1000, ascii_rec(a)->epsilon); }

void ascii_release(alph_o* a, uint32_t owner) {
  if (!release_step_alph_o(a, owner)) return;
  alp_ascii_rec* rec = ascii_rec(a);
  if (rec->ref_count < 2)
    p_free(rec);
  else if (rec->owner == owner)
    rec->ref_count--;
  free_alph_o(a);
}

void ascii_destroy(alph_o* a) {
  p_free(a->data);
  free_alph_o(a);
}

uint64_t ascii_flat_size(alph_o*) { return sizeof(alp_ascii_rec); }

uint64_t ascii_to_buff(alph_o* a, void* block) {
  memcpy(block, a->data, sizeof(alp_ascii_rec));
  return sizeof(alp_ascii_rec);
}

alph_o* new_ascii(uint8_t epsilon) {
  alp_ascii_rec* rec = (alp_ascii_rec*)p_calloc(sizeof(alp_ascii_rec));
  rec->epsilon = epsilon;
  return init_alph_o_ascii(rec);
}

}  // namespace

namespace {

alph_o_ops make_ascii_ops() {
  alph_o_ops o = {};
  o.nbSymbols = ascii_nb;
  o.getNum = ascii_num;
  o.findNum = ascii_find;
  o.getStrBuf = ascii_str_buf;
  o.getStr = ascii_str;
  o.getSelf = ascii_self;
  o.write = ascii_write;
  o.getEpsilon = ascii_epsilon;
  o.setEpsilon = ascii_set_epsilon;
  o.dicView = ascii_dic_view;
  o.release = ascii_release;
  o.destroy = ascii_destroy;
  o.flatSize = ascii_flat_size;
  o.toBuff = ascii_to_buff;
  return o;
}

const alph_o_ops kAsciiOps = make_ascii_ops();

}  // namespace

extern "C" alph_o* init_alph_o_ascii(alp_ascii_rec* rec) {
  alph_o* a = new_alph_o(ALP_ASCII, &kAsciiOps, rec);
  hold_ref(&rec->ref_count, rec->owner);
  return a;
}

/* ======================================================================
** alp_concat
*/

namespace {

alp_concat_rec* concat_rec(alph_o* a) { return (alp_concat_rec*)a->data; }

/* The label shift of part k. */
uint32_t shift_of(const alp_concat_rec* r, uint32_t k) { return k == 0 ? 0 : r->cumulative[k - 1]; }

uint32_t concat_nb(alph_o* a) {
  alp_concat_rec* r = concat_rec(a);
  return r->part_count == 0 ? 0 : r->cumulative[r->part_count - 1];
}

uint32_t concat_find(alph_o* a, const char* text, pool_set* pools) {
  alp_concat_rec* r = concat_rec(a);
  for (uint32_t k = 0; k < r->part_count; k++) {
    alph_o* p = r->parts[k];
    uint32_t label = p->ops.findNum(p, text, pools);
    if (label != P_NONE) return label + shift_of(r, k);
  }
  return P_NONE;
}

uint32_t concat_num(alph_o* a, const char* text) {
  alp_concat_rec* r = concat_rec(a);
  if (r->part_count == 0) return P_NONE;
  uint32_t last = r->part_count - 1;
  for (uint32_t k = 0; k < last; k++) {
    alph_o* p = r->parts[k];
    uint32_t label = p->ops.findNum(p, text, nullptr);
    if (label != P_NONE) return label + shift_of(r, k);
  }
  alph_o* p = r->parts[last];
  uint32_t label = p->ops.findNum(p, text, nullptr);
  if (label == P_NONE) {
    label = p->ops.getNum(p, text);
    r->cumulative[last]++;
  }
  return label + shift_of(r, last);
}

/* The part holding label, or part_count when none does. */
uint32_t part_of(const alp_concat_rec* r, uint32_t label) {
  uint32_t k = 0;
  while (k < r->part_count && r->cumulative[k] <= label) k++;
  return k;
}

uint32_t concat_str_buf(alph_o* a, char* buffer, uint32_t size, uint32_t label) {
  alp_concat_rec* r = concat_rec(a);
  uint32_t k = part_of(r, label);
  if (k == r->part_count) return 0;
  alph_o* p = r->parts[k];
  return p->ops.getStrBuf ? p->ops.getStrBuf(p, buffer, size, label - shift_of(r, k)) : 0;
}

uint32_t concat_str(alph_o* a, dstr* out, uint32_t label) {
  alp_concat_rec* r = concat_rec(a);
  uint32_t k = part_of(r, label);
  if (k == r->part_count) return 0;
  alph_o* p = r->parts[k];
  return p->ops.getStr(p, out, label - shift_of(r, k));
}

void concat_write(alph_o* a, vstream* vs) {
  alp_concat_rec* r = concat_rec(a);
  write_head_fs(vs, FS_FAMILY, ALP_CONCAT);
  write_u32_fs(vs, ALPH_CONCAT_MAGIC);
  write_u32_fs(vs, 1);
  uint32_t number;
  if (find_cookie_fs(vs, r, &number)) {
    write_cookie_ref_fs(vs, number);
    return;
  }
  write_cookie_def_fs(vs, add_cookie_fs(vs, r));
  write_u32_fs(vs, r->part_count);
  for (uint32_t k = 0; k < r->part_count; k++) write_u32_fs(vs, r->cumulative[k]);
  for (uint32_t k = 0; k < r->part_count; k++) write_alph_o(vs, r->parts[k]);
}

void free_concat_rec(alp_concat_rec* r, uint32_t owner) {
  for (uint32_t k = 0; k < r->part_count; k++) r->parts[k]->ops.release(r->parts[k], owner);
  p_free(r->parts);
  p_free(r->cumulative);
  p_free(r);
}

void concat_release(alph_o* a, uint32_t owner) {
  if (!release_step_alph_o(a, owner)) return;
  alp_concat_rec* r = concat_rec(a);
  if (owner == r->owner) {
    if (r->ref_count < 2)
      free_concat_rec(r, owner);
    else
      r->ref_count--;
  }
  free_alph_o(a);
}

}  // namespace

namespace {

alph_o_ops make_concat_ops() {
  alph_o_ops o = {};
  o.nbSymbols = concat_nb;
  o.getNum = concat_num;
  o.findNum = concat_find;
  o.getStrBuf = concat_str_buf;
  o.getStr = concat_str;
  o.write = concat_write;
  o.release = concat_release;
  return o;
}

const alph_o_ops kConcatOps = make_concat_ops();

}  // namespace

extern "C" alph_o* init_alph_o_concat(alp_concat_rec* rec) {
  alph_o* a = new_alph_o(ALP_CONCAT, &kConcatOps, rec);
  a->owner = rec->owner;
  hold_ref(&rec->ref_count, rec->owner);
  return a;
}

extern "C" alp_concat_rec* read_alp_concat(vstream* vs) {
  if (read_u32_fs(vs) != ALPH_CONCAT_MAGIC) {
    p_report(P_ERROR, "Incorrect file type");
    return nullptr;
  }
  if (read_u32_fs(vs) != 1) {
    p_report(P_ERROR, "Unknown version");
    return nullptr;
  }
  uint32_t flag = read_u32_fs(vs);
  uint32_t number = read_u32_fs(vs);
  if (flag == 0) return (alp_concat_rec*)recorded(number, vs, kRecordComplete);
  forget_stream(vs, number);
  alp_concat_rec* r = (alp_concat_rec*)p_calloc(sizeof(alp_concat_rec));
  record_cookie(number, r, vs, kRecordReading);
  uint32_t count = read_u32_fs(vs);
  /* Every part costs its cumulative count and at least a frame. */
  if (!stream_holds(vs, count, 4 + 16)) {
    stream_exhaust(vs);
    count = 0;
  }
  r->parts = (alph_o**)p_calloc((count > 0 ? count : 1) * (uint32_t)sizeof(alph_o*));
  r->cumulative = (uint32_t*)p_calloc((count > 0 ? count : 1) * 4);
  for (uint32_t k = 0; k < count; k++) r->cumulative[k] = read_u32_fs(vs);
  for (uint32_t k = 0; k < count; k++) {
    alph_o* part = read_alph_o(vs);
    if (part == nullptr) break;  /* the record keeps the parts read so far */
    hold_ref(&part->ref_count, part->owner);
    r->parts[k] = part;
    r->part_count = k + 1;
  }
  record_cookie(number, r, vs, kRecordComplete);
  return r;
}

/* ======================================================================
** Creating, writing and reading
*/

namespace {
const alph_dic_classes* dic_classes = nullptr;
}  // namespace

extern "C" void register_alph_dic_classes(const alph_dic_classes* classes) { dic_classes = classes; }

extern "C" alph_o* new_alph_o_dic_d143(uint32_t capacity, uint32_t epsilon) {
  if (dic_classes == nullptr) {
    p_report(P_ERROR, kCannotCreate);
    return nullptr;
  }
  return dic_classes->new_dic(capacity, epsilon);
}

extern "C" alph_o* init_alph_o_from_type(uint32_t type_id) {
  switch (type_id) {
    case ALP_ASCII:
      return new_ascii('0');
    case ALP_INT:
      return init_alph_o_int(init_weight_kind(1));
    case ALP_DIC_D143:
      return new_alph_o_dic_d143(10000, '0');
    case ALP_ALP4:
      if (dic_classes != nullptr) return dic_classes->new_alp4();
      p_report(P_ERROR, kCannotCreate);
      return nullptr;
    default:
      p_report(P_ERROR, kCannotCreate);
      return nullptr;
  }
}

extern "C" void write_alph_o(vstream* vs, alph_o* a) {
  write_u32_fs(vs, ALPH_FRAME_MAGIC);
  write_u32_fs(vs, 1);
  uint32_t number;
  if (find_cookie_fs(vs, a, &number)) {
    write_cookie_ref_fs(vs, number);
    return;
  }
  write_cookie_def_fs(vs, add_cookie_fs(vs, a));
  a->ops.write(a, vs);
}

extern "C" alph_o* read_alph_o(vstream* vs) {
  nesting_guard guard;
  if (nesting > kMaxNesting) {
    p_report(P_ERROR, "Alphabets are nested too deeply.");
    return nullptr;
  }
  read_u32_fs(vs);  /* the magic, not checked */
  if (read_u32_fs(vs) != 1) {
    p_reportf(P_ERROR, "[%s,%d,%s] error 0.\nUnknown version.\n", "..\\..\\src\\alph_o_fs", 254, "read_alph_o");
    return nullptr;
  }
  uint32_t flag = read_u32_fs(vs);
  uint32_t number = read_u32_fs(vs);
  if (flag == 0) return (alph_o*)recorded(number, vs, kAlphabet);
  forget_stream(vs, number);
  read_u32_fs(vs);  /* the family word, not checked */
  uint32_t type_id = read_u32_fs(vs);
  alph_o* a = nullptr;
  switch (type_id) {
    case ALP_CONCAT: {
      alp_concat_rec* r = read_alp_concat(vs);
      if (r != nullptr) a = init_alph_o_concat(r);
      break;
    }
    case ALP_INT:
      a = init_alph_o_int(init_weight_kind(1));
      break;
    case ALP_FLOAT:
      a = init_alph_o_float(init_weight_kind(0));
      break;
    case ALP_ASCII: {
      unsigned char epsilon = 255;
      if (p_fread(&epsilon, 1, 1, vs) != 1) {
        epsilon = 255;
        stream_exhaust(vs);
      }
      a = new_ascii(epsilon);
      break;
    }
    case ALP_SDIC: {
      sdic* d = read_sdic_alph(vs);
      if (d != nullptr) a = init_alph_o_sdic(d);
      break;
    }
    case ALP_DIC_D143:
    case ALP_ALP4:
      if (dic_classes == nullptr)
        p_report(P_ERROR, kUnknownType);
      else
        a = type_id == ALP_DIC_D143 ? dic_classes->read_dic(vs) : dic_classes->read_alp4(vs);
      break;
    default:
      p_report(P_ERROR, kUnknownType);
      break;
  }
  record_cookie(number, a, vs, kAlphabet);
  return a;
}

/* ======================================================================
** Flat form
*/

namespace {

/* A dictionary alphabet has its flat form through a temporary hashed
** dictionary alphabet over its symbols; NULL for any other class. */
alph_o* flat_view(alph_o* a) {
  if (a->type_id != ALP_DIC_D143) return nullptr;
  if (dic_classes == nullptr) {
    p_report(P_ERROR, kCannotCreate);
    return nullptr;
  }
  return init_alph_o_hdic(dic_classes->to_hdic(a));
}

}  // namespace

extern "C" uint64_t size_alph_o_buff(alph_o* a) {
  if (a->type_id == ALP_DIC_D143) {
    alph_o* h = flat_view(a);
    if (h == nullptr) return 0;
    uint64_t size = size_alph_o_buff(h);
    h->ops.release(h, 0);
    return size;
  }
  return 4 + (a->ops.flatSize ? a->ops.flatSize(a) : 0);
}

extern "C" uint64_t alph_o_to_buff(void* block, alph_o* a) {
  if (a->type_id == ALP_DIC_D143) {
    alph_o* h = flat_view(a);
    if (h == nullptr) return 0;
    uint64_t size = alph_o_to_buff(block, h);
    h->ops.release(h, 0);
    return size;
  }
  memcpy(block, &a->type_id, 4);
  uint64_t size = a->ops.toBuff ? a->ops.toBuff(a, (char*)block + 4) : 0;
  return 4 + ((size + 3) & ~(uint64_t)3);
}
