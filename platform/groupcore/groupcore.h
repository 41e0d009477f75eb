/*
** Stand-in for the outside clustering engine (groupcore), a shared library
** of its own (libgroupcore.so) that the cluster update step loads at run
** time and reaches through the nine functions below, looked up by name.
** This header gives their types; nothing links the library.
**
** The engine keeps a union-find over (condition, key) pairs: a row is
** pushed as its keys, one cue_push_item per condition in condition order,
** followed by one push of the row itself. Rows that share a non-empty key
** of the same condition fall into one cluster, and so do rows pushed with
** the same cluster number. A row pushed with a number keeps it; a cluster
** that joins numbered rows takes the smallest of their numbers; every
** other cluster gets a new number, counted from one more than the largest
** number handed in (the state file's included), in the order of its first
** row.
**
** Numbers handed out for rows without one are provisional: counted down
** from INT32_MAX, so that they stay apart from the numbers handed in. The
** final number of a provisional number comes from cue_get_new_clust_idx;
** the map array covers the numbers handed in (0 to the largest), each
** entry the final number of the cluster that number's rows joined, or -1
** when it keeps its number. A number handed in that reaches the
** provisional range fails with GC_ERR_NUMBER_RANGE.
**
** State file: when cue_initialize names one (directory and file name), the
** engine reads the keys and final numbers it holds (a missing file is an
** empty state) and, at cue_shutdown after the clusters were resolved,
** writes every key with its final number back (a new file put in place by
** rename, mode 0600), so that a later run's rows join the clusters of the
** earlier one. The file's form is the engine's own.
**
** Progress: the calls that take a progress function call it every 16384
** rows pushed and at least once per 1% of the rows while the clusters are
** resolved; when it answers non-zero the call stops with GC_ERR_STOPPED
** (the work done so far is kept: the call can be repeated). Tested by
** groupcore_test.cc.
*/
#ifndef PLATFORM_GROUPCORE_H
#define PLATFORM_GROUPCORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The base name of the library, for np_dso_mkfname. */
#define GROUPCORE_LIBRARY_NAME "groupcore"

/* Result codes. Never re-use a number. */
#define GC_OK 0
#define GC_ERR_STOPPED 1001      /* the progress function asked to stop */
#define GC_ERR_KEY_SIZE 1002     /* a key longer than the maximum key size */
#define GC_ERR_NUMBER_RANGE 1003 /* a number handed in is negative or in the provisional range */
#define GC_ERR_UNKNOWN 1004      /* a number the engine never saw or handed out */
#define GC_ERR_NOMEM 1005        /* out of memory */
#define GC_ERR_STATE 1006        /* the state file cannot be read or written */
#define GC_ERR_NO_ARRAY (-1007)  /* no map array: ask cue_get_new_clust_idx */
#define GC_ERR_ARGUMENT 1008     /* a null handle, a bad count or an item out of order */

typedef struct cue_engine cue_engine;

/* The progress function: percent, a short text and the caller's context;
** 0 to go on, 1 to stop. */
typedef int (*cue_progress_fn)(int percent, const char* text, void* context);

typedef int (*cue_initialize_fn)(int conditions, int maxKeySize, int logSetting, uint64_t memoryBytes,
                                 const char* stateDirectory, int compact, const char* stateFile,
                                 cue_engine** handle);
typedef const char* (*cue_get_error_string_fn)(int code);
typedef int (*cue_push_item_fn)(cue_engine* handle, int length, const unsigned char* key);
typedef int (*cue_push_clustered_element_fn)(cue_engine* handle, int32_t cluster, cue_progress_fn progress,
                                             void* context);
typedef int (*cue_push_notclustered_element_fn)(cue_engine* handle, cue_progress_fn progress, void* context,
                                                int32_t* cluster);
typedef int (*cue_get_clust_maps_array_fn)(cue_engine* handle, cue_progress_fn progress, void* context,
                                           const int32_t** array, int32_t* count);
typedef int (*cue_get_new_clust_idx_fn)(cue_engine* handle, cue_progress_fn progress, void* context,
                                        int32_t number, int32_t* finalNumber);
typedef int (*cue_get_max_clustid_fn)(cue_engine* handle, cue_progress_fn progress, void* context,
                                      int32_t* largest);
typedef int (*cue_shutdown_fn)(cue_engine* handle);

/* The nine functions as (name, type) pairs, in the order above, for the
** tables of a loader: X(cue_initialize, cue_initialize_fn) and so on. */
#define GROUPCORE_FUNCTIONS(X)                                     \
  X(cue_initialize, cue_initialize_fn)                             \
  X(cue_get_error_string, cue_get_error_string_fn)                 \
  X(cue_push_item, cue_push_item_fn)                               \
  X(cue_push_clustered_element, cue_push_clustered_element_fn)     \
  X(cue_push_notclustered_element, cue_push_notclustered_element_fn) \
  X(cue_get_clust_maps_array, cue_get_clust_maps_array_fn)         \
  X(cue_get_new_clust_idx, cue_get_new_clust_idx_fn)               \
  X(cue_get_max_clustid, cue_get_max_clustid_fn)                   \
  X(cue_shutdown, cue_shutdown_fn)

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_GROUPCORE_H */
