/*
** Work area of match-code computation; the match module fills it as it
** arrives.
*/
#include "vqi_workareas.h"

namespace {
struct match_area { void* arena; };
}  // namespace

VQI_EMPTY_WORK_AREA(vqi_match_context, match_area)
