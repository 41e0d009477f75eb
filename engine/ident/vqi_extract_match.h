/*
** Extraction for the match run: vqi_extract_for_match, declared with the
** calls of the layers above core in vqi_upper.h so that the match run can
** reach it; defined in tmextmatch.cc.
*/
#ifndef VQI_EXTRACT_MATCH_H
#define VQI_EXTRACT_MATCH_H

#include "vqi_upper.h"

#endif /* VQI_EXTRACT_MATCH_H */
