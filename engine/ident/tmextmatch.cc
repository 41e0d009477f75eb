/*
** Extraction for the match run. Extraction runs are not part of the
** engine yet: a match definition tokenized by an extraction definition is
** refused with -700 and the error recorded.
*/
#include "vqi_error.h"
#include "vqi_extract_match.h"
#include "vqi_rc.h"

static const char VQ_MODULE[] = "tmextmatch";

/* The standard text of -700. */
#define VQ_MSG_REFUSED 1517

int vqi_extract_for_match(vq_session* h, const vq_defn* defn, const char* text,
                          vq_parsed_token* tokens, uint32_t* count, void* info) {
  (void)defn;
  (void)text;
  (void)tokens;
  (void)count;
  (void)info;
  return VQI_ERROR(h, VQ_E_REFUSED, VQ_MSG_REFUSED);
}
