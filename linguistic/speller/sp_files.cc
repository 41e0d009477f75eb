/*
** The speller's files: the init file "speller.ini" and the text core-init
** file that the build writes, the cost files of the phases, and the binary
** forms of a phase, the context, the core-init record and the SPELLER. The
** binary forms are read back by the tools and by the ranked speller, so
** every count read from them is held against what the stream still holds
** before anything is sized from it.
*/
#include <stdio.h>
#include <string.h>

#include <vector>

#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"
#include "speller.h"
#include "stream_left.h"

namespace {

// Builds a SPELLER either from tab-separated init lines or from one binary stream, and writes that
// stream. Both ways fill the same structures: phases enter a context through set_speller_phase,
// dictionaries are gathered into a core-init record by make_core_init, and context and record end
// up in the SPELLER. Two key tables drive the cost-file reader, the binary phase reader and writer
// and the dump, so their row order is part of the binary layout. The text readers report a
// malformed line and go on with the next, while the binary readers rely on position and must take
// fields in the order they were written.
constexpr uint32_t phase_bytes = 4 * 24;    /* one binary phase */
// Indexes 0 to 65535 pass. set_speller_phase allocates index + 1 pointers, so this bound limits
// what a single "passe" line can make it allocate.
constexpr uint32_t most_phases = 65536;     /* the phase indexes an init file may name */

// The float keys of a cost file and their fields, in the binary order.
struct float_key {
  const char* name;
  float sp_phase::*field;
};
// Row order is the order in the binary phase, so moving a row changes how existing files are read.
// The 11 rows here, the 8 switches below and five more words (version, mandatory, threshold,
// maxstates, rescoring flag) make the 24 words of phase_bytes; a new row must change that constant
// too.
const float_key float_keys[] = {
    {"insert_cost", &sp_phase::insert_cost},
    {"delete_cost", &sp_phase::delete_cost},
    {"identity_cost", &sp_phase::identity_cost},
    {"identity_spell_cost", &sp_phase::identity_spell_cost},
    {"identity_phon_cost", &sp_phase::identity_phon_cost},
    {"whitespace_cost", &sp_phase::whitespace_cost},
    {"whitespace_compound_cost", &sp_phase::whitespace_compound_cost},
    {"transpose_cost", &sp_phase::transpose_cost},
    {"replace_cost", &sp_phase::replace_cost},
    {"first_letter_to_upper_weight", &sp_phase::first_letter_to_upper_weight},
    {"upper_to_lower_cost", &sp_phase::upper_to_lower_cost},
};
struct switch_key {
  const char* name;
  uint32_t sp_phase::*field;
};
// These fields are u32, not float, so the cost file's number goes through truncated() first. Their
// order is fixed by the binary form just like that of the float keys, and they follow the floats
// there.
const switch_key switch_keys[] = {
    {"do_insertion", &sp_phase::do_insertion},
    {"do_deletion", &sp_phase::do_deletion},
    {"do_identity", &sp_phase::do_identity},
    {"do_whitespaceinsertion", &sp_phase::do_whitespaceinsertion},
    {"do_whitespaceinsertion_compound", &sp_phase::do_whitespaceinsertion_compound},
    {"do_transposition", &sp_phase::do_transposition},
    {"do_replacement", &sp_phase::do_replacement},
    {"do_phonetics", &sp_phase::do_phonetics},
};

// A number truncated to a u32 switch or count (negative gives 0).
uint32_t truncated(float v) {
  // Written as a negation so that NaN also ends here: every comparison with NaN is false, and a
  // test for v <= 0 would let it through to the cast.
  if (!(v > 0)) return 0;
  // As a float the constant rounds to 2^32, so whatever passes this line fits a u32. Converting a
  // larger float would be undefined behaviour.
  if (v >= 4294967295.0f) return 0xFFFFFFFFu;
  return (uint32_t)v;
}

// The value travels as its bit pattern in a u32, so a float written by write_f32 comes back bit
// for bit, without rounding.
float read_f32(vstream* vs) {
  uint32_t bits = read_u32_fs(vs);
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

void write_f32(vstream* vs, float f) {
  uint32_t bits;
  memcpy(&bits, &f, 4);
  write_u32_fs(vs, bits);
}


// One named file of a text core-init line: opened "rb", its second word
// checked. NULL after the message when it cannot be had.
vstream* open_part(const char* name, uint32_t want, const char* cannot_open, const char* wrong_type) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(P_ERROR, cannot_open, name);
    return nullptr;
  }
  // The first word is passed over unchecked; the second carries the type. On return the stream
  // stands at the third word, where the callers' readers start.
  read_u32_fs(vs);
  if (read_u32_fs(vs) != want) {
    // Ownership of the stream goes to the caller only on success; on a wrong type it has to be
    // closed here, since the caller sees just NULL.
    p_fclose(vs);
    p_reportf(P_ERROR, wrong_type, name);
    return nullptr;
  }
  return vs;
}

// The type word is consumed while the argument is evaluated, so read_fsobject starts right behind
// it.
FSOBJECT* read_typed(vstream* vs) { return read_fsobject(vs, read_u32_fs(vs)); }

}  // namespace

extern "C" {

uint32_t speller_display = 0;

/* ---- phases ---------------------------------------------------------- */

sp_phase* init_phase(void) {
  // Relies on zeroed memory: costs 0, switches off, no filter and no rescoring function. The
  // variant weight is neither a cost-file key nor part of the binary phase, so a phase read from
  // either has the value set here.
  sp_phase* p = (sp_phase*)p_calloc(sizeof(sp_phase));
  p->mandatory = 1;
  p->variant_weight = SP_VARIANT_WEIGHT;
  return p;
}

void free_phase(sp_phase* p) { p_free(p); }

// Starts from the defaults of init_phase and overwrites a field for each line it understands, so
// keys left out keep their default and a repeated key takes its last value. The caller owns the
// returned phase.
sp_phase* read_phase_costs(vstream* vs) {
  sp_phase* p = init_phase();
  dstr* line = init_dstr(100);
  std::vector<char> key;
  while (read_line_dstr(line, vs)) {
    if (line->length == 0) continue;
    // As long as the whole line plus its terminator, so the unbounded %s below cannot write past
    // the end however long the key is.
    key.assign(line->length + 1, 0);
    float value = 0;
    int unused = 0;
    // All three columns are required although the middle one is dropped. On "0.2\tinsert_cost" the
    // %d meets a letter, sscanf returns 1 and the line is reported.
    if (sscanf(line->text, "%f\t%d\t%s", &value, &unused, key.data()) != 3) {
      p_reportf(P_ERROR, "The line \"%s\" has not the correct syntax.", line->text);
      continue;
    }
    const char* k = key.data();
    bool known = false;
    for (const float_key& f : float_keys)
      if (strcmp(k, f.name) == 0) {
        p->*f.field = value;
        known = true;
      }
    for (const switch_key& s : switch_keys)
      if (strcmp(k, s.name) == 0) {
        // Fractions are cut, not rounded: 2.9 stores 2, and 0.5 stores 0, which leaves the switch
        // off.
        p->*s.field = truncated(value);
        known = true;
      }
    if (strcmp(k, "mandatory") == 0) {
      p->mandatory = truncated(value);
    } else if (strcmp(k, "threshold") == 0) {
      p->threshold = value;
    } else if (strcmp(k, "maxstates") == 0) {
      p->maxstates = truncated(value);
    } else if (strcmp(k, "phase_scale") == 0) {
      // Only exactly 1 turns the rescoring on. Another number, such as 0.50, is accepted without a
      // message and changes nothing.
      if (value == 1.0f) {
        p->rescore = 1;
        p->rescore_fn = rescore_phase;
      }
    } else if (!known) {
      p_reportf(P_ERROR, "unknown parameter: \"%s\"", k);
    }
    // Has to come after the switch loop, because it tests the stored, truncated value: a line with
    // 0.5 has stored 0 by now and installs no filter.
    if (strcmp(k, "do_whitespaceinsertion") == 0 && p->do_whitespaceinsertion) p->filter_fn = whitespace_filter;
  }
  rm_dstr(line);
  return p;
}

void write_phase_bin(vstream* vs, const sp_phase* p) {
  write_u32_fs(vs, 1);
  write_u32_fs(vs, p->mandatory);
  for (const float_key& f : float_keys) write_f32(vs, p->*f.field);
  for (const switch_key& s : switch_keys) write_u32_fs(vs, p->*s.field);
  write_f32(vs, p->threshold);
  write_u32_fs(vs, p->maxstates);
  // A function pointer means nothing in a file, so just its presence is stored; read_phase_bin
  // turns the flag back into rescore_phase.
  write_u32_fs(vs, p->rescore_fn != nullptr ? 1 : 0);
}

sp_phase* read_phase_bin(vstream* vs) {
  uint32_t version = read_u32_fs(vs);
  // Nothing has been allocated yet, so there is nothing to free. The stream has advanced by the
  // version word alone.
  if (version != 1) {
    p_reportf(P_ERROR, "Unknown version (%u)\n", version);
    return nullptr;
  }
  sp_phase* p = init_phase();
  p->mandatory = read_u32_fs(vs);
  for (const float_key& f : float_keys) p->*f.field = read_f32(vs);
  for (const switch_key& s : switch_keys) p->*s.field = read_u32_fs(vs);
  p->threshold = read_f32(vs);
  p->maxstates = read_u32_fs(vs);
  uint32_t rescored = read_u32_fs(vs);
  // The filter has no word of its own in the record and is derived from the switch, as
  // read_phase_costs does.
  if (p->do_whitespaceinsertion) p->filter_fn = whitespace_filter;
  // The flag alone is not enough: a phase written with rescoring but with do_phonetics 0 comes
  // back without it.
  if (rescored && p->do_phonetics) {
    p->rescore = 1;
    p->rescore_fn = rescore_phase;
  }
  return p;
}

void dump_phase(vstream* vs, const sp_phase* p) {
  p_fprintf(vs, "mandatory: %d\n", (int)p->mandatory);
  for (const float_key& f : float_keys) p_fprintf(vs, "%s: %f\n", f.name, (double)(p->*f.field));
  p_fprintf(vs, "variant_weight: %f\n", (double)p->variant_weight);
  for (const switch_key& s : switch_keys) p_fprintf(vs, "%s: %d\n", s.name, (int)(p->*s.field));
  p_fprintf(vs, "threshold: %f\n", (double)p->threshold);
  // Counts are printed as signed numbers, so a maxstates that truncated() capped at 0xFFFFFFFF
  // shows as -1.
  p_fprintf(vs, "maxstates: %d\n", (int)p->maxstates);
  p_fprintf(vs, "rescore: %d\n", (int)p->rescore);
}

/* ---- context --------------------------------------------------------- */

SPELLER_CONTEXT* init_speller_context(void) {
  // The caller holds the first reference. An init file can replace the last two defaults below,
  // whereas the context's maxstates has no key there and comes from a binary context; the
  // "maxstates" of a cost file belongs to its phase.
  SPELLER_CONTEXT* c = (SPELLER_CONTEXT*)p_calloc(sizeof(SPELLER_CONTEXT));
  c->ref_count = 1;
  c->maxstates = 50000;
  c->max_suggestions = FSO_NONE;
  c->global_threshold = 1000.0f;
  return c;
}

void rm_speller_context(SPELLER_CONTEXT* c) {
  if (c == nullptr) return;
  // While others hold the context, a release merely lowers the count, and keep freezes even that.
  // The phases are freed with the last holder, since they are shared through the context and not
  // counted themselves.
  if (c->ref_count > 1) {
    if (!c->keep) c->ref_count--;
    return;
  }
  // Runs over the capacity, which covers nb_phases too; unused slots are null and reach p_free as
  // such.
  for (uint32_t i = 0; i < c->size_phases; i++) free_phase(c->phases[i]);
  p_free(c->phases);
  p_free(c);
}

// Takes ownership of p: it is freed with the context or when another phase replaces it at the same
// index.
void set_speller_phase(SPELLER_CONTEXT* c, uint32_t i, sp_phase* p) {
  if (i >= c->size_phases) {
    // Grows to exactly i + 1 slots and leaves the gaps null. Setting index 3 in an empty context
    // gives four slots with 0 to 2 null, which is why users of the array test each slot.
    sp_phase** grown = (sp_phase**)p_calloc((i + 1) * sizeof(sp_phase*));
    if (c->phases != nullptr) memcpy(grown, c->phases, c->size_phases * sizeof(sp_phase*));
    p_free(c->phases);
    c->phases = grown;
    c->size_phases = i + 1;
  }
  // Setting the phase a slot already holds must not free it, or the slot would point to released
  // memory.
  if (c->phases[i] != p) free_phase(c->phases[i]);
  c->phases[i] = p;
  // nb_phases is the highest index set plus one, not the number of phases present; filling a gap
  // later does not raise it.
  if (c->nb_phases < i + 1) c->nb_phases = i + 1;
}

void write_speller_context(vstream* vs, SPELLER_CONTEXT* c) {
  write_u32_fs(vs, 1);
  write_u32_fs(vs, c->maxstates);
  write_u32_fs(vs, c->nb_phases);
  write_u32_fs(vs, c->size_phases);
  sp_phase empty{};
  // The reader expects nb_phases records of equal length, so a null slot is written as an all-zero
  // phase. It comes back as an allocated phase with mandatory 0 rather than as null.
  for (uint32_t i = 0; i < c->nb_phases; i++) write_phase_bin(vs, c->phases[i] != nullptr ? c->phases[i] : &empty);
  write_u32_fs(vs, c->max_suggestions);
  write_f32(vs, c->global_threshold);
  p_fputc(c->uses_user_dic, vs);
  p_fputc(c->uses_ignore, vs);
}

SPELLER_CONTEXT* read_speller_context(vstream* vs) {
  read_u32_fs(vs);  // the version: read on whatever it holds
  SPELLER_CONTEXT* c = init_speller_context();
  c->maxstates = read_u32_fs(vs);
  uint32_t nb = read_u32_fs(vs);
  uint32_t size = read_u32_fs(vs);
  // A count larger than the remaining bytes can back is cut to the whole phases left: with 202
  // bytes remaining, a count of 127 becomes 202 / 96 = 2.
  if (!stream_holds(vs, nb, phase_bytes)) nb = stream_left(vs) / phase_bytes;
  // the capacity is not backed by data: kept while the stream could hold it
  if (size < nb || !stream_holds(vs, size, phase_bytes)) size = nb;
  if (size > 0) {
    // Allocating the capacity up front spares set_speller_phase a new array per phase. Its slots
    // start null, so an early end of the loop leaves nothing undefined for the release.
    c->phases = (sp_phase**)p_calloc(size * sizeof(sp_phase*));
    c->size_phases = size;
  }
  for (uint32_t i = 0; i < nb; i++) {
    sp_phase* p = read_phase_bin(vs);
    // nb_phases is not taken from the file but raised by set_speller_phase, so after a bad phase
    // it counts just those that were read.
    if (p == nullptr) break;
    set_speller_phase(c, i, p);
  }
  c->max_suggestions = read_u32_fs(vs);
  uint8_t bytes[4] = {0, 0, 0, 0};
  p_fread(bytes, 1, 4, vs);  // a cut stream: the threshold takes what remains
  memcpy(&c->global_threshold, bytes, 4);
  // 255 marks a flag byte the stream no longer held, which keeps it apart from a stored 0 or 1.
  uint8_t u = 255;
  c->uses_user_dic = p_fread(&u, 1, 1, vs) == 1 ? u : 255;
  u = 255;
  c->uses_ignore = p_fread(&u, 1, 1, vs) == 1 ? u : 255;
  return c;
}

void dump_speller_context(vstream* vs, SPELLER_CONTEXT* c) {
  p_fprintf(vs, "SPELLER_CONTEXT:\n");
  p_fprintf(vs, "maxstates: %d.\n", (int)c->maxstates);
  p_fprintf(vs, "nb_phases: %d.\n", (int)c->nb_phases);
  p_fprintf(vs, "size_phases: %d.\n", (int)c->size_phases);
  for (uint32_t i = 0; i < c->nb_phases; i++) {
    p_fprintf(vs, "PHASE %d:\n", (int)i);
    // A null slot prints its heading and nothing more, so the numbering still matches the phase
    // indexes.
    if (c->phases[i] != nullptr) dump_phase(vs, c->phases[i]);
  }
  p_fprintf(vs, "uses_user_dic:%d\n", (int)c->uses_user_dic);
  p_fprintf(vs, "uses_ignore:%d\n", (int)c->uses_ignore);
}

/* ---- core-init record ------------------------------------------------ */

core_init* read_core_init(vstream* vs) {
  FSOBJECT* correction = nullptr;
  FSOBJECT* checking = nullptr;
  GENE_MAP_FSO* mapping = nullptr;
  AT_DIR_13* complete = nullptr;
  uint32_t checking_complete = 0;
  dstr* line = init_dstr(100);
  while (read_line_dstr(line, vs)) {
    if (line->length == 0) continue;
    char* tab = strchr(line->text, '\t');
    if (tab == nullptr) {
      p_report(P_ERROR, "init_file: incorrect syntax.");
      continue;
    }
    *tab = 0;
    const char* key = line->text;
    const char* value = tab + 1;
    vstream* part = nullptr;
    if (strcmp(key, "zip") == 0) {
      part = open_part(value, FSO_GENERIC, "cannot open cor_init dictionary file %s.",
                       "The file %s should be of type FSOBJECT.");
      if (part != nullptr) {
        // A repeated key replaces the earlier part. It is released only once the new file has
        // opened with the right type, so a line with a missing file leaves the former dictionary
        // in place.
        sp_release_fso(correction);
        correction = read_typed(part);
      }
    } else if (strcmp(key, "map") == 0) {
      part = open_part(value, T_GENE_MAP_FSO, "cannot open cor_inite dictionary file %s.",
                       "The file %s should be of type GENE_MAP_FSO.");
      if (part != nullptr) {
        free_gene_map_fso(mapping);
        mapping = read_gene_map_fso(part);
      }
    } else if (strcmp(key, "checking") == 0) {
      part = open_part(value, FSO_GENERIC, "cannot open the checking dictionary file %s.",
                       "The file %s should be of type FSOBJECT.");
      if (part != nullptr) {
        sp_release_fso(checking);
        checking = read_typed(part);
      }
    } else if (strcmp(key, "fcheck") == 0) {
      part = open_part(value, T_AT_DIR_13, "cannot open the checking dictionary file %s.",
                       "The file %s should be of type AT_DIR_13.");
      if (part != nullptr) {
        if (complete != nullptr) free_at_dir_13(complete);
        complete = read_at_dir_13(part);
      }
    } else if (strcmp(key, "checking_complete") == 0) {
      // Just the exact text "1" counts; "yes" or "01" leaves the flag at 0 without a message.
      if (strcmp(value, "1") == 0) checking_complete = 1;
    }
    if (part != nullptr) p_fclose(part);
  }
  rm_dstr(line);
  // From here the parts have no record to own them, so whatever was read has to be released before
  // returning.
  if (correction == nullptr) {
    p_report(P_ERROR, "No zip dictionary specified.");
    sp_release_fso(checking);
    free_gene_map_fso(mapping);
    if (complete != nullptr) free_at_dir_13(complete);
    return nullptr;
  }
  core_init* c = make_core_init(correction, mapping, checking, complete);
  free_gene_map_fso(mapping);  // the record holds its own reference
  c->checking_complete = checking_complete;
  return c;
}

void write_core_init_bin(vstream* vs, core_init* c) {
  write_u32_fs(vs, CORE_INIT_MAGIC);
  write_u32_fs(vs, 3);
  c->correction->write(c->correction, vs);
  if (c->mapping != nullptr) {
    write_gene_map_fso(vs, c->mapping);
  } else {
    // read_core_init_bin reads a mapping without a tag in front, so one has to be there even when
    // the record has none; leaving it out would shift everything behind it.
    GENE_MAP_FSO* empty = init_gene_map_fso();
    empty->state = 1;
    write_gene_map_fso(vs, empty);
    free_gene_map_fso(empty);
  }
  if (c->checking != nullptr) {
    // Unlike the mapping, the checking dictionary and the AT_DIR_13 are optional in the stream: a
    // type word announces them and FSO_NONE stands for absence.
    write_u32_fs(vs, FSO_GENERIC);
    c->checking->write(c->checking, vs);
  } else {
    write_u32_fs(vs, FSO_NONE);
  }
  if (c->complete != nullptr) {
    write_u32_fs(vs, T_AT_DIR_13);
    write_at_dir_13(vs, c->complete);
  } else {
    write_u32_fs(vs, FSO_NONE);
  }
  // This last word is what version 3 adds; a version 2 record ends just before it.
  write_u32_fs(vs, c->checking_complete);
}

core_init* read_core_init_bin(vstream* vs) {
  if (read_u32_fs(vs) != CORE_INIT_MAGIC) {
    p_report(P_ERROR, "incorrect file type");
    return nullptr;
  }
  uint32_t version = read_u32_fs(vs);
  if (version != 2 && version != 3) {
    p_report(P_ERROR, "unknown version.");
    return nullptr;
  }
  FSOBJECT* correction = read_typed(vs);
  // The correction dictionary is read first, so at this point there is nothing else to release.
  if (correction == nullptr) return nullptr;
  GENE_MAP_FSO* mapping = read_gene_map_fso(vs);
  FSOBJECT* checking = nullptr;
  AT_DIR_13* complete = nullptr;
  // Any other tag than the expected one is taken as absence, and reading goes on with the next
  // word.
  if (read_u32_fs(vs) == FSO_GENERIC) checking = read_typed(vs);
  if (read_u32_fs(vs) == T_AT_DIR_13) complete = read_at_dir_13(vs);
  core_init* c = make_core_init(correction, mapping, checking, complete);
  free_gene_map_fso(mapping);  // the record holds its own reference
  if (version == 3) c->checking_complete = read_u32_fs(vs);
  return c;
}

/* ---- the SPELLER ------------------------------------------------------ */

void write_speller(vstream* vs, SPELLER* s) {
  // Tested before the first write, so a refused SPELLER leaves the stream untouched instead of
  // half written.
  if (s->core == nullptr) {  // an init file without a core line: nothing to search
    p_report(P_ERROR, "The speller has no correction dictionary and cannot be saved.");
    return;
  }
  uint32_t d = compatibility_date;
  // Without a date, or after 20080427, the newest layout is written. The limits themselves belong
  // to version 5: 20080427 and 20030729 both give 5, 20030728 gives 4.
  uint32_t version = d == 0 || d > 20080427 ? 6 : d >= 20030729 ? 5 : 4;
  write_u32_fs(vs, T_SPELLER);
  write_u32_fs(vs, version);
  write_u32_fs(vs, s->mem);
  write_core_init_bin(vs, s->core);
  write_speller_context(vs, s->context);
  if (s->cases != nullptr) {
    write_u32_fs(vs, 1);
    // Version 6 stores the case table in binary, the older ones as text lines. read_speller picks
    // its reader by the same test, so the two must change together.
    if (version == 6) write_case_tab(vs, s->cases);
    else write_case_tab_txt(vs, s->cases);
  } else {
    write_u32_fs(vs, 0);
  }
  user_dic_list* l = s->user_dics;
  uint32_t stored = 0;
  // The count precedes the dictionaries, so they are counted in a pass of their own. Its condition
  // must stay the opposite of the skip below, or the reader would expect a different number than
  // follows.
  for (uint32_t i = 0; i < l->count; i++) stored += l->dics[i] != nullptr && l->dics[i]->stored;
  write_u32_fs(vs, stored);
  for (uint32_t i = 0; i < l->count; i++) {
    user_dic* u = l->dics[i];
    if (u == nullptr || !u->stored) continue;
    write_u32_fs(vs, USER_DIC_MARK);
    u->automaton->write(u->automaton, vs);
  }
  if (s->matcher != nullptr) {
    write_u32_fs(vs, T_CL_MATCHER);
    write_cl_matcher(vs, s->matcher);
  } else {
    write_u32_fs(vs, FSO_NONE);
  }
  write_u32_fs(vs, s->restrict_context);
  write_u32_fs(vs, s->germanic);
  // Version 4 has no encoding word; a SPELLER read from it keeps the encoding set by init_speller.
  if (version >= 5) write_u32_fs(vs, s->encoding);
}

SPELLER* read_speller(vstream* vs) {
  if (read_u32_fs(vs) != T_SPELLER) {
    p_report(P_ERROR, "File of incorrect type.");
    return nullptr;
  }
  uint32_t version = read_u32_fs(vs);
  // Versions 1 to 3 are no longer written but still read. The version tests below add, step by
  // step, the fields each one brought.
  if (version < 1 || version > 6) {
    p_reportf(P_ERROR, "Unknown speller version: %d.", (int)version);
    return nullptr;
  }
  SPELLER* s = init_speller();
  s->mem = read_u32_fs(vs);
  core_init* c = read_core_init_bin(vs);
  if (c == nullptr) {
    rm_speller(s);
    return nullptr;
  }
  set_speller_core(s, c);
  // The SPELLER keeps the record through set_speller_core, so the reference obtained from the
  // reader is given back here.
  rm_core_init(c);
  // init_speller already supplied a context; it has to go before the pointer is overwritten, or it
  // would leak.
  rm_speller_context(s->context);
  s->context = read_speller_context(vs);
  if (version >= 2) {
    if (read_u32_fs(vs) == 1) s->cases = version == 6 ? read_case_tab(vs) : build_case_tab(vs);
    uint32_t n = read_u32_fs(vs);
    // Caps a damaged count at one dictionary per 8 remaining bytes, so the loop is bounded by the
    // stream. The first dictionary that cannot be read ends it as well.
    if (!stream_holds(vs, n, 8)) n = stream_left(vs) / 8;
    for (uint32_t i = 0; i < n; i++) {
      user_dic* u = read_user_dic(vs);
      if (u == nullptr) break;
      // The list holds the dictionary from here on, so the local reference can go before it is
      // activated by its position k.
      uint32_t k = add_user_dic(s->user_dics, u);
      rm_user_dic(u);
      activate_user_dic_sp(s, k);
    }
  }
  if (version >= 3) {
    if (read_u32_fs(vs) == T_CL_MATCHER) {
      // the SPELLER is the matcher's only holder
      s->matcher = read_cl_matcher(vs);
      if (s->matcher == nullptr) {
        rm_speller(s);
        return nullptr;
      }
    }
    s->restrict_context = read_u32_fs(vs);
  }
  if (version >= 4) s->germanic = read_u32_fs(vs);
  if (version >= 5) s->encoding = read_u32_fs(vs);
  if (s->matcher != nullptr && vs->eof) {  // a cut matcher or what follows it: no half-read SPELLER
    p_report(P_ERROR, "The speller file ends before the speller does.");
    rm_speller(s);
    return nullptr;
  }
  return s;
}

/* ---- the init file ------------------------------------------------------ */

SPELLER* init_speller_from_ini(vstream* vs) {
  SPELLER* s = init_speller();
  dstr* line = init_dstr(100);
  while (read_line_dstr(line, vs)) {
    if (line->length == 0) continue;
    char* tab = strchr(line->text, '\t');
    if (tab == nullptr) {
      p_reportf(P_ERROR, "init_file: incorrect syntax on line \"%s\".", line->text);
      continue;
    }
    *tab = 0;
    const char* key = line->text;
    const char* value = tab + 1;
    // Prints key and value separately, because the tab between them has been overwritten with a
    // terminator.
    auto syntax = [&]() { p_reportf(P_ERROR, "init_file: incorrect syntax for line: %s\t%s", key, value); };
    if (strcmp(key, "core") == 0 || strcmp(key, "core_init") == 0) {
      // Tells the two keys apart by their fifth character: the terminator in "core", which names a
      // binary record, and '_' in "core_init", which names a text file.
      bool binary = key[4] == 0;
      vstream* f = p_fopen(value, binary ? "rb" : "r");
      if (f == nullptr) {
        p_reportf(P_ERROR, binary ? "cannot open core dictionary file %s." : "Cannot open cor_init dictionary file %s.",
                  value);
        continue;
      }
      core_init* c = binary ? read_core_init_bin(f) : read_core_init(f);
      p_fclose(f);
      // A record that could not be read leaves an earlier core line in force.
      if (c != nullptr) {
        set_speller_core(s, c);
        rm_core_init(c);
      }
    } else if (strcmp(key, "max_suggestions") == 0) {
      unsigned n;
      if (sscanf(value, "%u", &n) == 1) s->context->max_suggestions = n;
      else syntax();
    } else if (strcmp(key, "global_threshold") == 0) {
      float t;
      if (sscanf(value, "%f", &t) == 1) s->context->global_threshold = t;
      else syntax();
    } else if (strcmp(key, "passe") == 0) {
      int index;
      std::vector<char> name(strlen(value) + 1, 0);
      // The name buffer is as long as the whole value, so %s cannot overrun it. The sign is tested
      // before the cast, since -1 as unsigned would be a huge index. "2" alone yields one field
      // and is refused.
      if (sscanf(value, "%d\t%s", &index, name.data()) != 2 || index < 0 || (uint32_t)index >= most_phases) {
        syntax();
        continue;
      }
      vstream* f = p_fopen(name.data(), "r");
      if (f == nullptr) {
        p_reportf(P_ERROR, "I can't open %s for line: %s\t%s", name.data(), key, value);
        continue;
      }
      sp_phase* p = read_phase_costs(f);
      p_fclose(f);
      // The context now owns the phase; a second "passe" line with the same index frees the first
      // one.
      set_speller_phase(s->context, (uint32_t)index, p);
    } else if (strcmp(key, "user") == 0 || strcmp(key, "bin_user") == 0) {
      vstream* f = p_fopen(value, "r");
      if (f == nullptr) {
        p_reportf(P_ERROR, "I can't open the user dictionary %s.", value);
        continue;
      }
      user_dic* u = nullptr;
      if (key[0] == 'u') {
        u = read_user_dic_words(f, s);
      } else {
        // A binary dictionary starts with two words that are passed over without a check; the type
        // word of the automaton follows.
        read_u32_fs(f);
        read_u32_fs(f);
        FSOBJECT* a = read_typed(f);
        if (a != nullptr) {
          u = init_user_dic();
          // A new user_dic comes with an automaton of its own, which must be released before the
          // one from the file takes its place.
          sp_release_fso(u->automaton);
          u->automaton = a;
          // Marks the dictionary for write_speller, which leaves unmarked ones out. Dictionaries
          // read as word lists are not marked here.
          u->stored = 1;
        }
      }
      p_fclose(f);
      if (u != nullptr) {
        uint32_t k = add_user_dic(s->user_dics, u);
        rm_user_dic(u);
        activate_user_dic_sp(s, k);
      }
    } else if (strcmp(key, "alphabet") == 0) {
      vstream* f = p_fopen(value, "r");
      if (f == nullptr) {
        p_reportf(P_ERROR, "I can't open the alphabet %s.", value);
        continue;
      }
      // A second "alphabet" line replaces the table of the first, which would leak otherwise.
      if (s->cases != nullptr) rm_case_tab(s->cases);
      s->cases = build_case_tab(f);
      p_fclose(f);
    }
  }
  rm_dstr(line);
  return s;
}

}  // extern "C"
