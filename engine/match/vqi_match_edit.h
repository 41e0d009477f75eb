/*
** The steps the editing calls of match definitions share (tmmatedit.cc):
** reading a token's part, taking a token for change, clearing the
** configured state after an edit of what configuration builds from, and
** ending a token edit with its version raise. Used by the token, list,
** pre-processing and between-knowledge-bases calls.
*/
#ifndef VQI_MATCH_EDIT_H
#define VQI_MATCH_EDIT_H

#include <stdint.h>

#include "vqi_match.h"

/* The first failure, else the first warning, else 0. */
int vqi_match_first_of(int rc, int later);

/* Clears the configured state of definition index and, with token_too, of
** its token token_index, each taken for change and given back (the
** definition first). 0 or the failure to take either. */
int vqi_match_mark_changed(vq_session* h, uint32_t index, uint32_t token_index, int token_too);

/* The match part of token token_index of definition index, for reading.
** The lookup's failure, or -603 for a token without a part. */
int vqi_match_token_read(vq_session* h, uint32_t index, uint32_t token_index,
                         vq_match_token_part** part);

/* The same for change: on success the token is held (write lock) until
** vqi_defx_token_release; on failure nothing is held. */
int vqi_match_token_change(vq_session* h, uint32_t index, uint32_t token_index,
                           vq_defn_token** token, vq_match_token_part** part);

/* Ends a token edit: the token given back, the version raised to version
** when one is named, and the definition and the token marked for
** configuration. rc is the edit's result, which wins when it is a failure
** or a warning. */
int vqi_match_token_edit_end(vq_session* h, uint32_t index, uint32_t token_index,
                             vq_defn_token* token, int rc, const char* version);

#endif /* VQI_MATCH_EDIT_H */
