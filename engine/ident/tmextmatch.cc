/*
** Extraction for the match run: the match-code run time tokenises its
** pre-processed internal text with an extraction definition through
** vqi_extract_for_match. The extraction runs with import flag 0: the text
** is taken as internal UTF-8 and the token texts are written as internal
** UTF-8, whatever the session encoding.
*/
#include "vqi_extract.h"
#include "vqi_extract_match.h"

/* See vqi_upper.h. The definition is configured on first use (under the
** knowledge-base write lock), which is why it is taken as changeable. */
int vqi_extract_for_match(vq_session* h, const vq_defn* defn, const char* text,
                          vq_parsed_token* tokens, uint32_t* count, void* info) {
  return vqi_extract_run(h, const_cast<vq_defn*>(defn), (vq_extract_context*)h->extract_context,
                         text, 0, tokens, count, (vq_extract_info*)info);
}
