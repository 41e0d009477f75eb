/*
** Stand-in for the outside real-time clustering library (livecluster):
** rows are clustered one at a time, each getting its cluster number at
** once. The real-time cluster step calls it in process; the stand-in
** cluster server clusterd (tools/clusterd.cc) calls the same code for the
** rows its clients send, so both give the same partition of the same rows.
**
** A session clusters rows of N conditions. A row is added as N items, one
** rtc_add_item per condition in condition order (length 0: the row takes
** no part in that condition), and ended with rtc_cluster_element. Rows
** sharing a non-empty key of the same condition belong to one cluster
** (an incremental union-find over (condition, key) pairs). Numbering, as
** the clustering engine groupcore numbers: a row that meets no known key
** opens a new cluster under the next number (counted from 0, or from one
** above the largest number of the state file); a row that meets keys of
** several clusters joins them, the joined cluster keeps the smallest of
** their numbers, and the row's collapsed numbers are the others (in
** ascending order, at most N - 1). A condition matched when its key was
** known before the row.
**
** State file. rtc_initialize reads the state file (a missing file is an
** empty state) and the session writes every key with its cluster number
** back: every `backup` rows when backup is above 0, and at rtc_shutdown,
** each time to a new file of mode 0600 beside it that is renamed over it.
** With saveOld the file being replaced is first kept as the state path
** followed by ".old". A negative backup argument (-2 read-only, -3 a run
** outside production) opens a session that changes nothing on disk.
** memoryBytes and logLevel are taken and not used by the stand-in.
**
** Tested by livecluster_test.cc.
*/
#ifndef PLATFORM_LIVECLUSTER_H
#define PLATFORM_LIVECLUSTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. Never re-use a number. */
#define RTC_OK 0
#define RTC_ERR_ARGUMENT 2001 /* a null or unknown handle, a bad count, an item out of order */
#define RTC_ERR_KEY_SIZE 2002 /* a key longer than the session's largest key length */
#define RTC_ERR_NOMEM 2003    /* out of memory */
#define RTC_ERR_STATE 2004    /* the state file cannot be read or is not one of this library */
#define RTC_ERR_SAVE 2005     /* the state file cannot be written */
#define RTC_ERR_RANGE 2006    /* the cluster numbers ran out */

/* The opaque session handle; 0 is never a session. */
typedef uint64_t rtc_handle;

/* Opens a session of conditions (1 to 255) conditions and keys of at most
** maxKey bytes over the state file statePath (null or empty: none). */
int rtc_initialize(int conditions, int maxKey, int64_t memoryBytes, const char* statePath, int logLevel, int saveOld,
                   int backup, rtc_handle* handle);
/* Adds the current row's item of the next condition: length bytes of key
** (length 0 and null: the row takes no part in it). */
int rtc_add_item(rtc_handle handle, int length, const unsigned char* key);
/* Ends the row whose N items were added: its cluster number, its
** collapsed numbers (count of them) and one matched flag per condition.
** The arrays belong to the session and stay valid until its next call. */
int rtc_cluster_element(rtc_handle handle, int32_t* cluster, const int32_t** collapsed, int32_t* count,
                        const int32_t** matched);
/* Ends the session, writing the state file unless the session is
** read-only; the handle is gone afterwards, whatever the result. */
int rtc_shutdown(rtc_handle handle);
/* The English text of a code. */
const char* rtc_get_error_string(int code);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_LIVECLUSTER_H */
