/*
** What the two files of the repository administration stand-in share
** (repoadmin.cc and repoadmin_monitor.cc), and the busy time-out that the
** resource manager's file store (repoassets_resources.cc) waits as they
** do; no other file includes it.
*/
#ifndef PLATFORM_REPOADMIN_INTERNAL_H
#define PLATFORM_REPOADMIN_INTERNAL_H

/* The wait of a repository file for a lock that another connection holds. */
#define RA_BUSY_TIMEOUT_MS 5000

/* The SQL of repoadmin's own tables (repository, folders, items). */
const char* ra_repos_schema_sql(void);

#endif /* PLATFORM_REPOADMIN_INTERNAL_H */
