// MUL_DIR_4: placement of an automaton's states as bases in one array of
// cells addressed by the band label, the stored form with the reader's
// checks, the flat copy and the FSOBJECT slots.
#include "mul_dir_4.h"

#include <string.h>

#include <vector>

#include "fsa_stored.h"
#include "p_error.h"
#include "p_track.h"

namespace {

// Gives the bytes per cell for values up to max: 255 needs 1, 256 needs 2 and 65536 needs 4.
uint32_t width_for(uint32_t max) { return max < 256 ? 1 : max < 65536 ? 2 : 4; }

// Does no range check of its own; callers compare c with cell_count first. Any width other than 1
// or 2 is read as 4 bytes, which is why the reader admits no other widths.
uint32_t get_cell(const void* array, uint32_t width, uint64_t c) {
  switch (width) {
    case 1: return ((const uint8_t*)array)[c];
    case 2: return ((const uint16_t*)array)[c];
    default: return ((const uint32_t*)array)[c];
  }
}
void set_cell(void* array, uint32_t width, uint64_t c, uint32_t v) {
  switch (width) {
    case 1: ((uint8_t*)array)[c] = (uint8_t)v; break;
    case 2: ((uint16_t*)array)[c] = (uint16_t)v; break;
    default: ((uint32_t*)array)[c] = v; break;
  }
}

// A set of positions that grows by doubling.
struct grow_set {
  std::vector<uint8_t> bits;
  bool has(uint64_t i) const { return i < bits.size() && bits[i]; }
  void add(uint64_t i) {
    // Growing to twice the needed size keeps repeated additions cheap: adding position 10 to an
    // empty set makes 22 places. Positions past the end simply count as absent.
    if (i >= bits.size()) bits.resize(2 * (i + 1), 0);
    bits[i] = 1;
  }
};

}  // namespace

extern "C" uint32_t cell_label_mul_dir_4(const MUL_DIR_4* m, uint32_t t, uint64_t c) {
  // The 0 returned for a cell out of range may also be a real label, so the answer does not tell
  // whether a transition exists; is_trans does.
  if (t >= m->dimension || c >= m->cell_count || m->label_arrays[t] == nullptr) return 0;
  return get_cell(m->label_arrays[t], m->label_width[t], c);
}

// A record with a band and cells (not a fresh one).
static int ready(const MUL_DIR_4* m) { return m->band < m->dimension && m->cell_count > 0; }
static uint32_t band_at(const MUL_DIR_4* m, uint64_t c) {
  // Outside the cells the answer is the empty label, so a position past the end looks like an
  // unused cell.
  return ready(m) && c < m->cell_count ? get_cell(m->label_arrays[m->band], m->label_width[m->band], c) : m->empty_label;
}
static uint32_t target_at(const MUL_DIR_4* m, uint64_t c) {
  if (c >= m->cell_count || (m->target_width != 2 && m->target_width != 4)) return FSO_NONE;
  return get_cell(m->targets, m->target_width, c);
}
// The band label L is a transition of state p.
static int is_trans(const MUL_DIR_4* m, uint32_t p, uint32_t L) {
  // Cell p + L belongs to p exactly when it holds L. Bases are distinct, so another state can fill
  // that cell only with a different label: with bases 0 and 1, label 4 of the state at 1 lies in
  // cell 5, and asking state 0 for label 5 finds 4 there and fails.
  return L != m->empty_label && L != m->final_label && band_at(m, (uint64_t)p + L) == L;
}

extern "C" MUL_DIR_4* init_mul_dir_4(uint32_t dimension) {
  MUL_DIR_4* m = (MUL_DIR_4*)p_calloc(sizeof(MUL_DIR_4));
  // At least one slot is allocated, so the tape arrays exist even for dimension 0.
  uint32_t d = dimension ? dimension : 1;
  m->dimension = dimension;
  m->alphabets = (alph_o**)p_calloc((uint32_t)(sizeof(alph_o*) * d));
  m->props = init_props_fso(dimension);
  m->label_arrays = (void**)p_calloc((uint32_t)(sizeof(void*) * d));
  m->label_width = (uint32_t*)p_calloc(4 * d);
  m->max_label = (uint32_t*)p_calloc(4 * d);
  // No band is chosen yet. ready() is false for such a record, and the search slots then find no
  // transitions.
  m->band = FSO_NONE;
  return m;
}

extern "C" void free_mul_dir_4(MUL_DIR_4* m) {
  if (m == nullptr) return;
  // Counts 0 and 1 both mean the last holder, as a new record starts at 0. A record with an owner
  // mark and more holders is not touched.
  if (m->ref_count > 1) {
    if (m->owner == 0) m->ref_count--;
    return;
  }
  rm_props_fso(m->props);
  for (uint32_t t = 0; t < m->dimension; t++) {
    if (m->alphabets[t] != nullptr) m->alphabets[t]->ops.release(m->alphabets[t], m->owner);
    p_free(m->label_arrays[t]);
  }
  p_free(m->alphabets);
  p_free(m->label_arrays);
  p_free(m->label_width);
  p_free(m->max_label);
  p_free(m->targets);
  p_free(m);
}

// Collects the transitions, picks two band labels for "empty" and "final", gives each state a base
// so that no two states share a cell, and fills the arrays. The source is left to the caller. On
// failure a report is made, the half-built record is freed and NULL returned.
extern "C" MUL_DIR_4* fso_to_mul_dir_4(FSOBJECT* src, uint32_t band) {
  uint32_t dim = src->spaceDim(src);
  uint32_t n = src->nb_states == FSO_NONE ? 0 : src->nb_states;
  fso_props* sp = src->props(src);
  if (band >= dim) {
    p_reportf(0, "The band %u is not a tape of the automaton.", band);
    return nullptr;
  }
  // This marks the source's own properties, before copy_props_fso takes them over.
  if (FSO_FLAG(sp, 1) == 1 && dim == 1) sp->tape_flags[0] = 1;
  MUL_DIR_4* m = init_mul_dir_4(dim);
  m->band = band;
  copy_props_fso(m->props, sp);
  for (uint32_t t = 0; t < dim; t++) {
    alph_o* a = src->getAlph ? src->getAlph(src, t) : nullptr;
    m->alphabets[t] = a;
    if (a != nullptr) hold_ref(&a->ref_count, a->owner);
  }
  // the transitions, per state, as (labels, target)
  std::vector<uint32_t> first(n + 1, 0), rows;
  std::vector<uint32_t> labels(dim);
  grow_set seen;
  void* it = src->getTransX(src);
  for (uint32_t s = 0; s < n; s++) {
    // Counted in rows of dim labels plus one target, so with 2 tapes a row takes 3 words. The rows
    // of s run from first[s] up to, not including, first[s + 1].
    first[s] = (uint32_t)(rows.size() / (dim + 1));
    std::vector<uint32_t> here;
    for (void* x = src->firstTransX(src, it, s); x != nullptr; x = src->nextTransX(src, x)) {
      for (uint32_t t = 0; t < dim; t++) {
        labels[t] = src->labelX(src, x, t);
        if (labels[t] > m->max_label[t]) m->max_label[t] = labels[t];
        rows.push_back(labels[t]);
      }
      rows.push_back(src->targetX(src, x));
      // Two transitions of one state with the same band label would need the same cell p + L, so
      // such an automaton cannot be stored.
      for (uint32_t l : here)
        if (l == labels[band]) {
          src->freeTransX(src, it);
          free_mul_dir_4(m);
          p_reportf(0, "The band tape is not deterministic: state %u has two transitions labelled %u on it.", s,
                    labels[band]);
          return nullptr;
        }
      here.push_back(labels[band]);
      seen.add(labels[band]);
    }
  }
  src->freeTransX(src, it);
  // The extra entry closes the range of the last state.
  first[n] = (uint32_t)(rows.size() / (dim + 1));
  // A reference into max_label: raising it below for the special labels also raises the maximum
  // that sets the cell width and bounds the searches.
  uint32_t& bmax = m->max_label[band];
  alph_o* a0 = m->alphabets[0];
  if (a0 != nullptr && a0->type_id == ALP_DIC_D143) {
    // With such an alphabet the special labels come right after its symbols, whether or not lower
    // numbers are unused. For 30 symbols they are 30 and 31.
    m->empty_label = a0->ops.nbSymbols(a0);
    m->final_label = m->empty_label + 1;
    bmax += 2;
    if (bmax < m->final_label) bmax = m->final_label;
  } else {
    uint32_t found = 0;
    // Looks for unused labels below the maximum first, since they cost no extra width. Labels 0, 2
    // and 5 give empty 1 and final 3.
    for (uint32_t L = 0; L < bmax && found < 2; L++)
      if (!seen.has(L)) (found++ == 0 ? m->empty_label : m->final_label) = L;
    // One gap only: labels 0, 1 and 3 give empty 2 and final 4, and the maximum rises to 4.
    if (found == 1) {
      m->final_label = bmax + 1;
      bmax = m->final_label;
    } else if (found == 0) {
      // No gap: labels 0, 1 and 2 give empty 3 and final 4.
      m->empty_label = bmax + 1;
      m->final_label = bmax + 2;
      bmax = m->final_label;
    }
  }
  // Has to wait for the special labels, as the band's cells must be able to hold them too.
  for (uint32_t t = 0; t < dim; t++) m->label_width[t] = width_for(m->max_label[t]);
  // placement
  p_fprintf(p_stderr(), "Compressing %d states: ", (int)n);
  grow_set bases, cells;
  std::vector<uint32_t> base(n, 0);
  // hint is where the search for a base starts, and it never moves back. State 0 finds everything
  // free and gets base 0, so the start state keeps its number.
  uint64_t hint = 0, largest_base = 0;
  uint32_t c = 0, largest_type = 0;
  std::vector<uint32_t> band_labels;
  for (uint32_t s = 0; s < n; s++) {
    c++;
    if (s != 0 && s % 1000 == 0 && hint < 300) hint = 300;
    // After 120 states in a row without the hint moving, it jumps ahead by 100. Some gaps may stay
    // unfilled, but later searches no longer pass over the same crowded stretch.
    if (c == 120) {
      hint += 100;
      c = 0;
    }
    while (bases.has(hint) || cells.has(hint)) {
      hint++;
      c = 0;
    }
    uint32_t type = src->stateType(src, s);
    band_labels.clear();
    for (uint32_t r = first[s]; r < first[s + 1]; r++) band_labels.push_back(rows[(size_t)r * (dim + 1) + band]);
    uint64_t p = hint;
    for (;; p++) {
      // A base is taken once even by a state without cells, because the base becomes the state's
      // number and the test in is_trans needs bases to differ. A state with a type also needs its
      // final cell free.
      if (bases.has(p) || (type != 0 && cells.has(p + m->final_label))) continue;
      bool free_cells = true;
      for (uint32_t L : band_labels)
        if (cells.has(p + L)) {
          free_cells = false;
          break;
        }
      if (free_cells) break;
    }
    bases.add(p);
    // With final label 1 and band labels 3 and 7, a state of nonzero type at p occupies the cells
    // p + 1, p + 3 and p + 7.
    if (type != 0) cells.add(p + m->final_label);
    for (uint32_t L : band_labels) cells.add(p + L);
    base[s] = (uint32_t)p;
    if (p > largest_base) largest_base = p;
    if (type > largest_type) largest_type = type;
    if (s % 1024 == 0) p_fprintf(p_stderr(), "%d...", (int)s);
  }
  p_fprintf(p_stderr(), "%d.\n", (int)n);
  // The last base plus the largest band label must still be a valid cell. Base 500 and maximum 255
  // need 756 cells.
  uint64_t cells_needed = (uint64_t)bmax + 1 + largest_base;
  // Calculated in 64 bits with the widest cell of 4 bytes, because the sizes are narrowed to 32
  // bits when the arrays are allocated.
  if (cells_needed * 4 > 0x7FFFFFFFull) {
    free_mul_dir_4(m);
    p_reportf(0, "The automaton needs %llu cells, more than a compressed automaton can hold.",
              (unsigned long long)cells_needed);
    return nullptr;
  }
  m->cell_count = (uint32_t)cells_needed;
  // The target array holds bases and, in final cells, state types, so both decide its width.
  m->target_width = largest_base >= 65536 || largest_type >= 65536 ? 4 : 2;
  for (uint32_t t = 0; t < dim; t++) {
    m->label_arrays[t] = p_calloc((uint32_t)(cells_needed * m->label_width[t]));
    // Zeroed memory would not do for the band, as 0 can be a real label there. The other tapes are
    // read only through cells the band has confirmed.
    if (t == band)
      for (uint64_t k = 0; k < cells_needed; k++) set_cell(m->label_arrays[t], m->label_width[t], k, m->empty_label);
  }
  m->targets = p_calloc((uint32_t)(cells_needed * m->target_width));
  for (uint32_t s = 0; s < n; s++) {
    uint64_t p = base[s];
    uint32_t type = src->stateType(src, s);
    if (type != 0) {
      set_cell(m->label_arrays[band], m->label_width[band], p + m->final_label, m->final_label);
      // The type sits where a transition would have its target. Type 0 writes no cell, and
      // state_type returns 0 when the final label is absent.
      set_cell(m->targets, m->target_width, p + m->final_label, type);
    }
    for (uint32_t r = first[s]; r < first[s + 1]; r++) {
      const uint32_t* row = &rows[(size_t)r * (dim + 1)];
      uint64_t cell = p + row[band];
      for (uint32_t t = 0; t < dim; t++) set_cell(m->label_arrays[t], m->label_width[t], cell, row[t]);
      // Targets are stored as bases, so a walk needs no table from state numbers to places.
      set_cell(m->targets, m->target_width, cell, row[dim] < n ? base[row[dim]] : FSO_NONE);
    }
  }
  // This is a count and not a bound on state numbers: the numbers are now bases and have gaps
  // between them.
  m->nb_states = n;
  m->nb_transitions = src->nb_transitions;
  return m;
}

// ---- the stored form ---------------------------------------------------------

static void write_cells(vstream* vs, const void* array, uint32_t width, uint32_t count) {
  for (uint32_t k = 0; k < count; k++) {
    uint32_t v = get_cell(array, width, k);
    // The bytes go out lowest first whatever the machine's order; only the first width of them are
    // written.
    uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    p_fwrite(b, 1, width, vs);
  }
}

extern "C" void write_mul_dir_4(vstream* vs, MUL_DIR_4* m) {
  write_u32_fs(vs, T_MUL_DIR_4);
  write_u32_fs(vs, MUL_DIR_4_VERSION);
  write_u32_fs(vs, m->dimension);
  write_u32_fs(vs, m->band);
  for (uint32_t t = 0; t < m->dimension; t++) {
    // Each tape starts with a mark that tells the reader whether an alphabet follows.
    if (m->alphabets[t] == nullptr) {
      write_u32_fs(vs, FSO_NONE);
    } else {
      write_u32_fs(vs, ALPH_FRAME_MAGIC);
      write_alph_o(vs, m->alphabets[t]);
    }
  }
  write_u32s_fs(vs, m->max_label, m->dimension);
  write_props_fso(vs, m->props);
  write_u32_fs(vs, m->nb_states);
  write_u32_fs(vs, m->nb_transitions);
  write_u32_fs(vs, m->empty_label);
  write_u32_fs(vs, m->final_label);
  write_u32_fs(vs, m->cell_count);
  write_u32s_fs(vs, m->label_width, m->dimension);
  for (uint32_t t = 0; t < m->dimension; t++) write_cells(vs, m->label_arrays[t], m->label_width[t], m->cell_count);
  write_u32_fs(vs, m->target_width);
  write_cells(vs, m->targets, m->target_width, m->cell_count);
}

static void* read_cells(vstream* vs, uint32_t width, uint32_t count) {
  // Checked before allocating, so a damaged count cannot ask for memory the stream has no data
  // for.
  if (!stream_holds(vs, count, width)) return nullptr;
  void* array = p_calloc((uint32_t)((uint64_t)count * width + 4));
  const uint8_t* b = (const uint8_t*)vs->file->data + vs->pos;
  for (uint32_t k = 0; k < count; k++, b += width) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < width; i++) v |= (uint32_t)b[i] << (8 * i);
    set_cell(array, width, k, v);
  }
  // The bytes were taken straight from the file's buffer, so the stream position has to be moved
  // by hand.
  vs->pos += count * width;
  return array;
}

extern "C" MUL_DIR_4* read_mul_dir_4(vstream* vs) {
  read_u32_fs(vs);
  uint32_t version = read_u32_fs(vs);
  if (version != MUL_DIR_4_VERSION) {
    p_reportf(0, "Unknown version (%u)\n", version);
    return nullptr;
  }
  const char* bad = "Corrupted compressed automaton: its cells do not fit its tables.";
  uint32_t dim = read_u32_fs(vs);
  // Every tape takes at least 12 bytes further on: its alphabet mark, its largest label and its
  // cell width.
  if (vs->eof || dim == 0 || !stream_holds(vs, dim, 12)) {
    p_report(0, bad);
    return nullptr;
  }
  MUL_DIR_4* m = init_mul_dir_4(dim);
  // The single way out after the record exists: it frees whatever has been read so far. A null
  // text adds no message.
  auto fail = [&](const char* text) -> MUL_DIR_4* {
    if (text != nullptr) p_report(0, text);
    free_mul_dir_4(m);
    return nullptr;
  };
  m->band = read_u32_fs(vs);
  for (uint32_t t = 0; t < dim; t++) {
    uint32_t mark = read_u32_fs(vs);
    if (vs->eof) return fail(bad);
    if (mark != ALPH_FRAME_MAGIC) continue;
    if ((m->alphabets[t] = read_alph_o(vs)) == nullptr) return fail(nullptr);
    // The record holds a reference of its own, which free_mul_dir_4 gives back.
    m->alphabets[t]->ref_count++;
  }
  for (uint32_t t = 0; t < dim; t++) m->max_label[t] = read_u32_fs(vs);
  fso_props* props = read_props_fso(vs);
  if (props == nullptr) return fail(nullptr);
  // The default properties are dropped only once the new ones are read, so a failure above still
  // leaves one set to free.
  rm_props_fso(m->props);
  m->props = props;
  m->nb_states = read_u32_fs(vs);
  m->nb_transitions = read_u32_fs(vs);
  m->empty_label = read_u32_fs(vs);
  m->final_label = read_u32_fs(vs);
  m->cell_count = read_u32_fs(vs);
  for (uint32_t t = 0; t < dim; t++) m->label_width[t] = read_u32_fs(vs);
  // If the two special labels were equal, an unused cell would look like a final one. The
  // properties must also describe the same number of tapes.
  if (vs->eof || props->tapes != dim || m->band >= dim || m->cell_count == 0 || m->empty_label == m->final_label)
    return fail(bad);
  for (uint32_t t = 0; t < dim; t++) {
    uint32_t w = m->label_width[t];
    if ((w != 1 && w != 2 && w != 4) || (m->label_arrays[t] = read_cells(vs, w, m->cell_count)) == nullptr)
      return fail(bad);
  }
  m->target_width = read_u32_fs(vs);
  if (vs->eof || (m->target_width != 2 && m->target_width != 4) ||
      (m->targets = read_cells(vs, m->target_width, m->cell_count)) == nullptr)
    return fail(bad);
  // the special labels are band values, within the band's maximum
  uint32_t bmax = m->max_label[m->band];
  // The band cells must be wide enough for the maximum; otherwise a label up to it could never
  // compare equal to what its cell holds.
  if (m->empty_label > bmax || m->final_label > bmax || width_for(bmax) > m->label_width[m->band]) return fail(bad);
  return m;
}

// ---- flat copies ---------------------------------------------------------------

extern "C" uint64_t mem_size_mul_dir_4(MUL_DIR_4* m) {
  // Adds up the same parts as mul_dir_4_to_buff, with slack for the alignment steps. A part added
  // there must be counted here as well, or the buffer will be too small.
  uint64_t n = round4_fs(sizeof(MUL_DIR_4)) + 8 + 8 * (uint64_t)m->dimension;
  for (uint32_t t = 0; t < m->dimension; t++)
    if (m->alphabets[t] != nullptr) n += round4_fs(size_alph_o_buff(m->alphabets[t])) + 8;
  n += props_flat_size_fs(m->props) + 8 + 8 * (uint64_t)m->dimension;
  for (uint32_t t = 0; t < m->dimension; t++) n += round4_fs((uint64_t)m->cell_count * m->label_width[t]) + 4;
  n += 8 * (uint64_t)m->dimension + round4_fs((uint64_t)m->cell_count * m->target_width) + 8;
  return round4_fs(n);
}

// The flat forms of the alphabets follow the record; the copy holds no
// alphabet object, since those forms are not ones.
extern "C" uint64_t mul_dir_4_to_buff(void* buffer, MUL_DIR_4* m) {
  flat_buf b = {(char*)buffer, 0};
  MUL_DIR_4* c = (MUL_DIR_4*)flat_put_fs(&b, m, sizeof(MUL_DIR_4));
  c->owner = FSA_FLAT_KEEP;
  flat_align8_fs(&b);
  // Space for the pointers comes first; the entries are then set one by one. The copy's pointers
  // lead into this buffer, so its bytes cannot be moved elsewhere and used there.
  c->alphabets = (alph_o**)flat_put_fs(&b, nullptr, sizeof(alph_o*) * (uint64_t)m->dimension);
  for (uint32_t t = 0; t < m->dimension; t++) {
    c->alphabets[t] = nullptr;
    if (m->alphabets[t] != nullptr) {
      flat_align8_fs(&b);
      b.at = round4_fs(b.at + alph_o_to_buff(b.base + b.at, m->alphabets[t]));
    }
  }
  flat_align8_fs(&b);
  c->props = flat_props_fs(&b, m->props);
  flat_align8_fs(&b);
  c->label_arrays = (void**)flat_put_fs(&b, nullptr, sizeof(void*) * (uint64_t)m->dimension);
  for (uint32_t t = 0; t < m->dimension; t++) {
    flat_align8_fs(&b);
    c->label_arrays[t] = flat_put_fs(&b, m->label_arrays[t], (uint64_t)m->cell_count * m->label_width[t]);
  }
  c->label_width = (uint32_t*)flat_put_fs(&b, m->label_width, 4 * (uint64_t)m->dimension);
  c->max_label = (uint32_t*)flat_put_fs(&b, m->max_label, 4 * (uint64_t)m->dimension);
  c->targets = flat_put_fs(&b, m->targets, (uint64_t)m->cell_count * m->target_width);
  return b.at;
}

// ---- FSOBJECT slots ------------------------------------------------------------

namespace {

MUL_DIR_4* st(FSOBJECT* f) { return (MUL_DIR_4*)f->storage; }
uint32_t* words(void* it) { return (uint32_t*)it; }  // base, then one label per tape

uint32_t space_dim(FSOBJECT* f) { return st(f)->dimension; }
uint32_t state_type(FSOBJECT* f, uint32_t p) {
  MUL_DIR_4* m = st(f);
  uint64_t c = (uint64_t)p + m->final_label;
  return band_at(m, c) == m->final_label ? target_at(m, c) : 0;
}
// One word for the base and one per tape, so 12 bytes for 2 tapes.
uint32_t size_trans_x(FSOBJECT* f) { return 4 * st(f)->dimension + 4; }
void* get_trans_x(FSOBJECT* f) { return p_calloc(size_trans_x(f)); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
// The iterator gets its own copy of the labels. Base and band label together locate the cell
// again, which is all that next_trans_x and target_x need.
void* fill(FSOBJECT* f, void* it, uint32_t p, uint32_t L) {
  MUL_DIR_4* m = st(f);
  words(it)[0] = p;
  for (uint32_t t = 0; t < m->dimension; t++) words(it)[1 + t] = cell_label_mul_dir_4(m, t, (uint64_t)p + L);
  return it;
}
// The transition of p with the smallest band label from L on.
void* from_label(FSOBJECT* f, void* it, uint32_t p, uint64_t L) {
  MUL_DIR_4* m = st(f);
  // Every base is checked here, so a target that points outside the cells leads to a state without
  // transitions.
  if (!ready(m) || p >= m->cell_count) return nullptr;
  // no label reaches past the cells (a damaged maximum costs no time)
  uint64_t last = m->max_label[m->band];
  // With 10 cells and p at 7 the last label worth trying is 2. p is below cell_count, so the
  // subtraction cannot wrap.
  if (last > (uint64_t)m->cell_count - 1 - p) last = (uint64_t)m->cell_count - 1 - p;
  for (; L <= last; L++)
    if (is_trans(m, p, (uint32_t)L)) return fill(f, it, p, (uint32_t)L);
  return nullptr;
}
void* first_trans_x(FSOBJECT* f, void* it, uint32_t p) { return from_label(f, it, p, 0); }
void* next_trans_x(FSOBJECT* f, void* it) {
  if (!ready(st(f))) return nullptr;
  // Goes on from the label after the one in the iterator, so the iterator must have been filled by
  // a successful search.
  return from_label(f, it, words(it)[0], (uint64_t)words(it)[1 + st(f)->band] + 1);
}
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t p, uint32_t label, uint32_t tape) {
  MUL_DIR_4* m = st(f);
  if (!ready(m) || label == m->empty_label || tape >= m->dimension) return nullptr;
  // On the band one look at cell p + label settles the question. On other tapes the state's
  // transitions are tried in band order.
  if (tape == m->band) {
    if (label > m->max_label[m->band] || !is_trans(m, p, label)) return nullptr;
    return fill(f, it, p, label);
  }
  for (void* x = first_trans_x(f, it, p); x != nullptr; x = next_trans_x(f, x))
    if (words(x)[1 + tape] == label) return x;
  return nullptr;
}
void* next_label_trans_x(FSOBJECT* f, void* it, uint32_t label, uint32_t tape) {
  MUL_DIR_4* m = st(f);
  // A state has at most one transition per band label, so there is no next one on the band.
  if (tape == m->band || tape >= m->dimension) return nullptr;
  for (void* x = next_trans_x(f, it); x != nullptr; x = next_trans_x(f, x))
    if (words(x)[1 + tape] == label) return x;
  return nullptr;
}
void labels_x(FSOBJECT* f, uint32_t* out, void* it) { memcpy(out, words(it) + 1, 4 * (size_t)st(f)->dimension); }
uint32_t label_x(FSOBJECT* f, void* it, uint32_t tape) { return tape < st(f)->dimension ? words(it)[1 + tape] : 0; }
uint32_t target_x(FSOBJECT* f, void* it) {
  if (!ready(st(f))) return FSO_NONE;
  return target_at(st(f), (uint64_t)words(it)[0] + words(it)[1 + st(f)->band]);
}
FSOBJECT* new_empty(FSOBJECT* f) { return mul_dir_4_to_fso(init_mul_dir_4(st(f)->dimension)); }
alph_o* get_alph(FSOBJECT* f, uint32_t tape) { return tape < st(f)->dimension ? st(f)->alphabets[tape] : nullptr; }
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }
void write_slot(FSOBJECT* f, vstream* vs) {
  write_u32_fs(vs, T_MUL_DIR_4);
  write_u32_fs(vs, st(f)->nb_states);
  write_u32_fs(vs, st(f)->nb_transitions);
  write_mul_dir_4(vs, st(f));
}
// Reads two counts, although write_slot puts a type word before them: the caller must have
// consumed that word. If the record cannot be read, f stays as it was.
void read_slot(FSOBJECT* f, vstream* vs) {
  read_u32_fs(vs);
  read_u32_fs(vs);
  MUL_DIR_4* m = read_mul_dir_4(vs);
  if (m == nullptr) return;
  fso_wrap(f, m, &m->ref_count, m->owner, m->nb_states, m->nb_transitions)->type_id = T_MUL_DIR_4;
}
void destroy_slot(FSOBJECT* f) {
  MUL_DIR_4* m = st(f);
  p_free(f);
  // Setting the count to 0 makes free_mul_dir_4 really free the record, even if others are still
  // counted. The storage pointer was fetched before f was freed.
  if (m != nullptr) m->ref_count = 0;
  free_mul_dir_4(m);
}
void release_slot(FSOBJECT* f, uint32_t owner) {
  // The object's own count decides first; the storage is let go only with the last holder of the
  // object.
  if (!fso_release_rule(&f->ref_count, f->keep, owner)) return;
  free_mul_dir_4(st(f));
  p_free(f);
}
void free_record(FSOBJECT* f) { p_free(f); }
uint64_t mem_size(FSOBJECT* f) { return round4_fs(sizeof(FSOBJECT)) + mem_size_mul_dir_4(st(f)); }
uint64_t to_buff(FSOBJECT* f, void* buffer) {
  flat_buf b = {(char*)buffer, 0};
  FSOBJECT* fc = flat_object_fs(&b, f);
  // The storage is laid out at the place the flat object already points to, so the object has to
  // be written first.
  b.at += mul_dir_4_to_buff(fc->storage, st(f));
  return round4_fs(b.at);
}

}  // namespace

// Returns an object without storage. The slots go straight to the storage, so a record has to be
// attached by fso_wrap or read before they are used.
extern "C" FSOBJECT* init_mul_dir_4_fso(void) {
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = space_dim;
  f->stateType = state_type;
  f->sizeTransX = size_trans_x;
  f->getTransX = get_trans_x;
  f->freeTransX = free_trans_x;
  f->firstTransX = first_trans_x;
  f->nextTransX = next_trans_x;
  f->firstLabelTransX = first_label_trans_x;
  f->nextLabelTransX = next_label_trans_x;
  f->labelsX = labels_x;
  f->labelX = label_x;
  f->targetX = target_x;
  f->newEmpty = new_empty;
  f->getAlph = get_alph;
  f->write = write_slot;
  f->read = read_slot;
  f->destroy = destroy_slot;
  f->release = release_slot;
  f->freeRecord = free_record;
  f->props = props_slot;
  f->memSize = mem_size;
  f->toBuff = to_buff;
  f->type_id = T_MUL_DIR_4;
  return f;
}

extern "C" FSOBJECT* mul_dir_4_to_fso(MUL_DIR_4* m) {
  // NULL is passed through, so the result of fso_to_mul_dir_4 or read_mul_dir_4 can be handed in
  // directly.
  if (m == nullptr) return nullptr;
  return fso_wrap(init_mul_dir_4_fso(), m, &m->ref_count, m->owner, m->nb_states, m->nb_transitions);
}
