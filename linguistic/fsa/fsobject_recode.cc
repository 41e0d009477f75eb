// Rewriting the labels of a byte automaton through a label map and an
// encoding, then determinizing, minimizing and pruning the result.
#include "fsobject_recode.h"

#include <string>
#include <vector>

#include "fso_rows.h"
#include "fsobject_det.h"
#include "fsobject_gmnm.h"
#include "fsobject_prune.h"
#include "p_track.h"

// Rebuilds a byte automaton with new labels and returns it as a separate object that the caller
// releases. Every transition is replaced by one path for each byte of its mapped text, with extra
// states in between where a byte becomes several in UTF-8. The raw copy is then determinized,
// minimized and pruned, in that order, and the intermediate objects are released on the way.
extern "C" FSOBJECT* recode_fso(FSOBJECT* fso, sdic* label_map, uint32_t source, const encoding_tables* tables) {
  uint32_t tapes = fso->spaceDim(fso);
  std::vector<alph_o*> alphs(tapes);
  for (uint32_t t = 0; t < tapes; t++) alphs[t] = fso->getAlph(fso, t);
  FSOBJECT* out = new_mul_l4_fso(tapes, alphs.data(), 1);
  // States get their new number when first needed, because in-between states take numbers from the
  // same sequence. State 0 is asked for first and so keeps number 0.
  std::vector<uint32_t> state_of(fso->nb_states, FSO_NONE);
  auto new_state = [&](uint32_t s) {
    if (state_of[s] == FSO_NONE) {
      out->addState(out);
      state_of[s] = out->nb_states - 1;
    }
    return state_of[s];
  };
  // State 0 is the only state whose final flag no transition carries over:
  // it gives the empty word.
  if (fso->nb_states > 0) out->setStateType(out, new_state(0), fso->stateType(fso, 0));
  dstr* mapped = init_dstr(16);
  dstr* utf8 = init_dstr(16);
  ustr* codes = init_ustr(4);
  std::vector<uint32_t> labels(tapes, 0);
  void* it = fso->firstTransX ? fso->getTransX(fso) : nullptr;
  for (uint32_t s = 0; s < fso->nb_states; s++) {
    for (const fso_row& r : fso_rows_of(fso, s, it, tapes)) {
      uint32_t from = new_state(s);
      uint32_t to = new_state(r.target);
      char letter[2] = {(char)(r.labels[0] & 0xFF), 0};
      // The length is given explicitly so that a zero label still yields one byte. The lookup uses
      // the terminated array instead.
      std::string text(letter, 1);
      if (label_map != nullptr && get_sdic_str(mapped, letter, label_map) != FSO_NONE)
        text.assign(mapped->text, mapped->length);
      for (char b : text) {
        std::string bytes(1, b);
        // If either conversion fails or gives nothing, the byte itself is kept as the label.
        if (tables != nullptr && decode_encoding(codes, &b, 1, source, tables) && codes->length > 0 &&
            encode_encoding(utf8, codes->data, codes->length, ENC_UTF8, tables) && utf8->length > 0)
          bytes.assign(utf8->text, utf8->length);
        uint32_t cur = from;
        // Builds a chain from from to to: the Latin-1 byte E9 becomes C3 into a new state, then A9
        // into to.
        for (size_t k = 0; k < bytes.size(); k++) {
          uint32_t next = to;
          if (k + 1 < bytes.size()) {
            out->addState(out);
            next = out->nb_states - 1;  // a new state, not final
          }
          labels = r.labels;
          labels[0] = (unsigned char)bytes[k];
          out->addTrans(out, cur, labels.data(), next);
          cur = next;
        }
      }
      out->setStateType(out, to, fso->stateType(fso, r.target));
    }
  }
  if (it != nullptr) fso->freeTransX(fso, it);
  rm_ustr(codes);
  rm_dstr(utf8);
  rm_dstr(mapped);
  // Mapping can give one state several transitions with the same label, so the copy is
  // determinized before it is minimized.
  FSOBJECT* det = det_default_fso(0, out, 1);
  out->release(out, 0);
  gmnm_fso(det, nullptr, nullptr, nullptr);
  FSOBJECT* result = new_empty_fso_like(det);
  iarr* marks = init_iarr(16);
  prune_fso(result, det, marks, 0);
  rm_iarr(marks);
  det->release(det, 0);
  return result;
}
