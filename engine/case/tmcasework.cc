/*
** Work areas of casing, locale guess and language guess; their modules fill
** them as they arrive.
*/
#include "vqi_workareas.h"

namespace {
struct case_area { void* scheme_pool; };
struct guess_area { void* scores; };
}  // namespace

VQI_EMPTY_WORK_AREA(vqi_case_context, case_area)
VQI_EMPTY_WORK_AREA(vqi_guess_context, guess_area)
