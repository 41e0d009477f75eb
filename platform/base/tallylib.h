/*
** Stand-in for the outside counting library (tallylib), linked into the
** cluster update step: per condition it counts the rows of each key. Keys
** are pushed (condition, bytes), the counts completed once, and then read
** key by key. Every call answers 0 or one of the TALLY_ERR_* codes, whose
** text tally_get_error_string gives.
**
** The counts are kept in memory up to the memory budget (0: no limit);
** past it they spill to sorted run files in the temporary directory, which
** completing the counts merges into one file read through a small index.
** tally_get_mem_size tells what the counts hold in memory. Tested by
** tallylib_test.cc.
*/
#ifndef PLATFORM_TALLYLIB_H
#define PLATFORM_TALLYLIB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TALLY_OK 0
#define TALLY_ERR_STOPPED 1001  /* the progress function asked to stop */
#define TALLY_ERR_ARGUMENT 1101 /* a null handle, a condition out of range, a bad key */
#define TALLY_ERR_NOMEM 1102    /* out of memory */
#define TALLY_ERR_ORDER 1103    /* a push after the counts were completed, or a count before */
#define TALLY_ERR_IO 1104       /* a temporary file could not be made, written or read */

typedef struct tally_handle tally_handle;
/* The progress function: percent, a short text and the caller's context;
** 0 to go on, 1 to stop. */
typedef int (*tally_progress_fn)(int percent, const char* text, void* context);

/* A new counter of conditions conditions. progress (may be null) is called
** while the counts are completed. blockSize is the size of the counter's
** read blocks (kept). */
int tally_initialize2(int conditions, uint64_t memoryBytes, const char* tempDirectory, tally_progress_fn progress,
                      void* context, int logSetting, int blockSize, tally_handle** handle);
/* One row's key of a condition (length above 0). */
int tally_push_item(tally_handle* handle, int condition, int length, const unsigned char* key);
/* Ends the pushes; the two flags are not used. */
int tally_complete_counts2(tally_handle* handle, int flags, int reserved);
/* The number of rows pushed with that key for that condition (0 for a key
** never pushed). */
int tally_get_item_count(tally_handle* handle, int condition, int length, const unsigned char* key,
                         uint64_t* count);
/* The bytes the counts hold; the flag is not used. */
int tally_get_mem_size(tally_handle* handle, int flags, uint64_t* bytes);
const char* tally_get_error_string(int code);
/* Frees the counter (null is accepted). */
int tally_shutdown(tally_handle* handle);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_TALLYLIB_H */
