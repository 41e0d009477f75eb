/*
** Declarations of the back ends of every export in the export table. A back
** end vqx_<name> takes the handle and the export's arguments unchanged.
*/
#ifndef VQX_H
#define VQX_H

#include "vqi_frame.h"

#define VQ_EXPORT VQI_DECLARE_BACKEND
#include "vq_exports.def"
#undef VQ_EXPORT

#endif /* VQX_H */
