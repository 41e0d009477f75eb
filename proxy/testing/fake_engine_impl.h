/*
** What the fake engine's sources share: the engine's header for the
** exports' types, the numbers of the exports and the recording call.
*/
#ifndef FAKE_ENGINE_IMPL_H
#define FAKE_ENGINE_IMPL_H

#include <stdint.h>

#include "fake_engine.h"
#include "fake_engine_names.h"
#include "tamsel.h"

#define FAKE_EXPORT __attribute__((visibility("default")))

/* Records a call of export which with its count coded arguments (while
** recording is on) and answers the result set for it. */
int64_t fake_called(int which, const uint64_t* args, int count);

#endif /* FAKE_ENGINE_IMPL_H */
