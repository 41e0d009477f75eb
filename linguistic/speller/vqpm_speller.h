/*
** Public interface of the linguistic library (libtmpmlib13.so): the speller
** functions the engine imports. Results: 0, or -100 memory, -101 mutex,
** -200/-201 no instance, -202 bad argument, -300 not initialised, -301
** in-memory file not opened, -302 error caught.
*/
#ifndef VQPM_SPELLER_H
#define VQPM_SPELLER_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VQPM_BUILDING_LIBRARY)
#define VQPM_API __attribute__((visibility("default")))
#else
#define VQPM_API
#endif

/* Starts the speller subsystem; starts are counted, so several owners may
** each start it. 0, -101 when the mutex cannot be made, -100 out of memory. */
VQPM_API int vqpm_speller_subsystem_init(void);
/* Counts one start less and shuts the subsystem down at the last. 0, or -101. */
VQPM_API int vqpm_speller_subsystem_free(void);

#ifdef __cplusplus
}
#endif
#endif /* VQPM_SPELLER_H */
