/*
** The gates of the chopper's regular-expression rules: the fast way of
** finding where a rule with a lookbehind matches next.
**
** Why. A rule pass asks each regex rule for its next match from the
** cursor. A pattern that opens with a lookbehind ("(?<=[0-9])(?=[A-Za-z])")
** cannot be searched forward by PCRE2 any faster than by an anchored match
** tried at every position, and that costs one match call per byte of the
** text for every such rule. The gate of a rule, made once when its pattern
** is compiled (vqi_chopper_rule_gate_make), reads from the pattern which
** bytes may stand before a match, start it and follow its first byte
** (three byte sets, with their runs for SSE2) and the fixed prefixes of its
** branches; a search then tries the anchored pattern only at the positions
** whose bytes the gate leaves, 16 positions at a time. For the first
** VQ_CHOP_GATE_MARKED gated rules of a chopper the rule pass makes the
** candidate positions of the whole text at once, as bit marks, from one
** table of every rule's gate bits (which the table pass may have filled on
** its way over the text).
**
** The gate is only ever a filter: every position it leaves is still
** matched by the rule's own anchored pattern, and a gate that cannot read a
** pattern is none (the rule then matches at every position). The plain way
** is vqi_chop_regex_next with with_gate 0 (tmchop.cc); fuzz/fuzz_chop_gate.cc
** holds the gate, scanned and by its marks, to the same next match as the
** plain way from every start, and chop_gate_test.cc covers the patterns
** the gate reads and those it leaves alone.
*/
#ifndef VQI_CHOP_GATE_H
#define VQI_CHOP_GATE_H

#include <stdint.h>

#include "vqi_chop.h"

/* Marks of the positions the gates of the first VQ_CHOP_GATE_MARKED rules with a
** lookbehind gate leave, made in one pass over a text for all of them: bit
** (p - 1) % 64 of word (p - 1) / 64 for position p (from 1). */
enum { VQ_CHOP_GATE_MARKED = 2, VQ_CHOP_GATE_WORDS = (VQ_CHOP_TEXT_MAX + 63) / 64 + 1 };
typedef struct vq_chop_gate_marks {
  uint32_t slots;                        /* rules marked */
  uint32_t words;                        /* words made */
  uint64_t bits[VQ_CHOP_GATE_MARKED][VQ_CHOP_GATE_WORDS];
} vq_chop_gate_marks;

/* The gate bits a table pass wrote into a work area for the text, by the
** area's table of the gates of those serials. */
typedef struct vq_chop_gate_bits_made {
  int made;
  uint64_t serials[VQ_CHOP_GATE_MARKED];
} vq_chop_gate_bits_made;

/* 1 when a search forward finds what a match tried at each position would:
** the pattern has no \G (which holds only at the search's start), no \K
** (which moves the reported start) and no backtracking verb such as
** (*COMMIT) (which can end a search early). */
int vqi_chop_regex_searchable(const char* p);

/* 1 when the rule's gate describes its compiled pattern. */
static inline int vqi_chop_gate_current(const vq_chopper_rule* rule) {
  return rule->gate.code && rule->gate.code == rule->regex.code;
}

/* The first match of a rule with a lookbehind gate from `from` into *at
** (n when none) and *length: the positions the gate leaves (by its marks
** when given, else by a scan) are tried in turn with the anchored pattern,
** each alone (a limit met at one makes no match there, as a match tried at
** that position alone answers). */
void vqi_chop_gate_search(vq_session* h, const vq_chopper_rule* rule, const char* text,
                          uint32_t n, uint32_t from, const uint64_t* marks, uint32_t words,
                          uint32_t* at, uint32_t* length);

/* Makes the marks of the gates of rules[0..count) (slot[r] their slot, -1
** for the rules without one) over text[0..n); area (none: tables of its
** own) keeps the table of gate bits, which made tells the table pass
** already applied to the text. */
void vqi_chop_gate_marks_make(const vq_chopper_rule* const* rules, const int* slot,
                              uint32_t count, const unsigned char* text, uint32_t n,
                              vq_chop_context* area, const vq_chop_gate_bits_made* made,
                              vq_chop_gate_marks* marks);

#endif /* VQI_CHOP_GATE_H */
