/*
** The per-token parts of the token-based definition types, as placeholders
** until each type module is built: gender analysis, match and
** standardization tokens (all seven operations), parse tokens (reset,
** copy, read, write, compare, refs check) and extraction tokens (compare
** and refs check, which are final: extraction tokens have no part). A
** placeholder keeps no part (the token's part stays none), reads and
** writes nothing, finds no difference and no reference. A type module
** that brings its token part deletes its functions here.
*/
#include "vqi_defn_token.h"

int vqi_gender_defn_token_init(vq_session* h, vq_defn_token* token) {
  (void)h;
  token->part = nullptr;
  return 0;
}

int vqi_gender_defn_token_free(vq_session* h, vq_defn_token* token, uint32_t keep_refs) {
  (void)h;
  (void)keep_refs;
  token->part = nullptr;
  return 0;
}

int vqi_gender_defn_token_copy(vq_session* h, vq_defn_token* dst, const vq_defn_token* src,
                               uint32_t no_refs) {
  (void)h;
  (void)src;
  (void)no_refs;
  dst->part = nullptr;
  return 0;
}

int vqi_gender_defn_token_read(vq_session* h, const struct vq_defn* defn, const struct vq_xml* doc,
                               vq_defn_token* token) {
  (void)h;
  (void)defn;
  (void)doc;
  (void)token;
  return 0;
}

int vqi_gender_defn_token_write(vq_session* h, struct vq_xml* doc, const vq_defn_token* token) {
  (void)h;
  (void)doc;
  (void)token;
  return 0;
}

int vqi_match_defn_token_init(vq_session* h, vq_defn_token* token) {
  (void)h;
  token->part = nullptr;
  return 0;
}

int vqi_match_defn_token_free(vq_session* h, vq_defn_token* token, uint32_t keep_refs) {
  (void)h;
  (void)keep_refs;
  token->part = nullptr;
  return 0;
}

int vqi_match_defn_token_copy(vq_session* h, vq_defn_token* dst, const vq_defn_token* src,
                              uint32_t no_refs) {
  (void)h;
  (void)src;
  (void)no_refs;
  dst->part = nullptr;
  return 0;
}

int vqi_match_defn_token_read(vq_session* h, const struct vq_defn* defn, const struct vq_xml* doc,
                              vq_defn_token* token) {
  (void)h;
  (void)defn;
  (void)doc;
  (void)token;
  return 0;
}

int vqi_match_defn_token_write(vq_session* h, struct vq_xml* doc, const vq_defn_token* token) {
  (void)h;
  (void)doc;
  (void)token;
  return 0;
}

int vqi_stdzn_defn_token_init(vq_session* h, vq_defn_token* token) {
  (void)h;
  token->part = nullptr;
  return 0;
}

int vqi_stdzn_defn_token_free(vq_session* h, vq_defn_token* token, uint32_t keep_refs) {
  (void)h;
  (void)keep_refs;
  token->part = nullptr;
  return 0;
}

int vqi_stdzn_defn_token_copy(vq_session* h, vq_defn_token* dst, const vq_defn_token* src,
                              uint32_t no_refs) {
  (void)h;
  (void)src;
  (void)no_refs;
  dst->part = nullptr;
  return 0;
}

int vqi_stdzn_defn_token_read(vq_session* h, const struct vq_defn* defn, const struct vq_xml* doc,
                              vq_defn_token* token) {
  (void)h;
  (void)defn;
  (void)doc;
  (void)token;
  return 0;
}

int vqi_stdzn_defn_token_write(vq_session* h, struct vq_xml* doc, const vq_defn_token* token) {
  (void)h;
  (void)doc;
  (void)token;
  return 0;
}

int vqi_parse_defn_token_reset(vq_session* h, vq_defn_token* token) {
  (void)h;
  token->part = nullptr;
  return 0;
}

int vqi_parse_defn_token_copy(vq_session* h, vq_defn_token* dst, const vq_defn_token* src) {
  (void)h;
  (void)src;
  dst->part = nullptr;
  return 0;
}

int vqi_parse_defn_token_read(vq_session* h, const struct vq_defn* defn, const struct vq_xml* doc,
                              vq_defn_token* token) {
  (void)h;
  (void)defn;
  (void)doc;
  (void)token;
  return 0;
}

int vqi_parse_defn_token_write(vq_session* h, struct vq_xml* doc, const vq_defn_token* token) {
  (void)h;
  (void)doc;
  (void)token;
  return 0;
}

/* No difference: the level stays as it is. */
int vqi_gender_defn_token_compare(vq_session* h, vq_session* other, const vq_defn_token* token,
                                  const vq_defn_token* other_token, struct vq_zmei_item** items,
                                  uint32_t item_count, uint32_t* level) {
  (void)h;
  (void)other;
  (void)token;
  (void)other_token;
  (void)items;
  (void)item_count;
  (void)level;
  return 0;
}

/* No reference among the items: flag 0. */
int vqi_gender_defn_token_refs_check(vq_session* h, vq_session* other, const vq_defn_token* token,
                                     struct vq_zmei_item** items, uint32_t item_count,
                                     uint32_t* flag) {
  (void)h;
  (void)other;
  (void)token;
  (void)items;
  (void)item_count;
  *flag = 0;
  return 0;
}

/* No difference: the level stays as it is. */
int vqi_match_defn_token_compare(vq_session* h, vq_session* other, const vq_defn_token* token,
                                 const vq_defn_token* other_token, struct vq_zmei_item** items,
                                 uint32_t item_count, uint32_t* level) {
  (void)h;
  (void)other;
  (void)token;
  (void)other_token;
  (void)items;
  (void)item_count;
  (void)level;
  return 0;
}

/* No reference among the items: flag 0. */
int vqi_match_defn_token_refs_check(vq_session* h, vq_session* other, const vq_defn_token* token,
                                    struct vq_zmei_item** items, uint32_t item_count,
                                    uint32_t* flag) {
  (void)h;
  (void)other;
  (void)token;
  (void)items;
  (void)item_count;
  *flag = 0;
  return 0;
}

/* No difference: the level stays as it is. */
int vqi_parse_defn_token_compare(vq_session* h, vq_session* other, const vq_defn_token* token,
                                 const vq_defn_token* other_token, struct vq_zmei_item** items,
                                 uint32_t item_count, uint32_t* level) {
  (void)h;
  (void)other;
  (void)token;
  (void)other_token;
  (void)items;
  (void)item_count;
  (void)level;
  return 0;
}

/* No reference among the items: flag 0. */
int vqi_parse_defn_token_refs_check(vq_session* h, vq_session* other, const vq_defn_token* token,
                                    struct vq_zmei_item** items, uint32_t item_count,
                                    uint32_t* flag) {
  (void)h;
  (void)other;
  (void)token;
  (void)items;
  (void)item_count;
  *flag = 0;
  return 0;
}

/* No difference: the level stays as it is. */
int vqi_stdzn_defn_token_compare(vq_session* h, vq_session* other, const vq_defn_token* token,
                                 const vq_defn_token* other_token, struct vq_zmei_item** items,
                                 uint32_t item_count, uint32_t* level) {
  (void)h;
  (void)other;
  (void)token;
  (void)other_token;
  (void)items;
  (void)item_count;
  (void)level;
  return 0;
}

/* No reference among the items: flag 0. */
int vqi_stdzn_defn_token_refs_check(vq_session* h, vq_session* other, const vq_defn_token* token,
                                    struct vq_zmei_item** items, uint32_t item_count,
                                    uint32_t* flag) {
  (void)h;
  (void)other;
  (void)token;
  (void)items;
  (void)item_count;
  *flag = 0;
  return 0;
}

/* No difference: the level stays as it is. */
int vqi_extraction_defn_token_compare(vq_session* h, vq_session* other, const vq_defn_token* token,
                                      const vq_defn_token* other_token, struct vq_zmei_item** items,
                                      uint32_t item_count, uint32_t* level) {
  (void)h;
  (void)other;
  (void)token;
  (void)other_token;
  (void)items;
  (void)item_count;
  (void)level;
  return 0;
}

/* No reference among the items: flag 0. */
int vqi_extraction_defn_token_refs_check(vq_session* h, vq_session* other,
                                         const vq_defn_token* token, struct vq_zmei_item** items,
                                         uint32_t item_count, uint32_t* flag) {
  (void)h;
  (void)other;
  (void)token;
  (void)items;
  (void)item_count;
  *flag = 0;
  return 0;
}
