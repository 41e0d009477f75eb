/*
** Work areas of identification, gender analysis and extraction; their
** modules fill them as they arrive.
*/
#include "vqi_workareas.h"

namespace {
struct ident_area { void* scores; };
struct gender_area { void* scores; };
struct extract_area { void* arena; };
}  // namespace

VQI_EMPTY_WORK_AREA(vqi_ident_context, ident_area)
VQI_EMPTY_WORK_AREA(vqi_gender_context, gender_area)
VQI_EMPTY_WORK_AREA(vqi_extract_context, extract_area)
