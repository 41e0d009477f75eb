/*
** The string dictionary sdic and the u32 map imap. Both hash into chains
** hanging off a bucket array whose size is fixed at creation (a prime of the
** dictionary list) and remember which buckets they filled, so that clearing
** touches only those. Numbers and values stored stay below 100000000, which
** is the answer for an absent key. The file form of a dictionary belongs to
** the alphabet that wraps it (alph_o.h).
*/
#ifndef PM_SDIC_H
#define PM_SDIC_H

#include <stdint.h>

#include "containers.h"
#include "pools.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One key of a dictionary. A C string is stored with its terminator
** (length strlen+1), a (u32, C string) pair as the u32's four bytes, the
** string and its terminator (length strlen+5), an n-byte key as its n bytes. */
typedef struct sdic_entry {
  char* key;
  uint32_t length;
  uint32_t number;
  struct sdic_entry* next;
} sdic_entry;

typedef struct sdic {
  uint32_t ref_count;
  uint32_t owner;
  plmr* list_pool;         /* pool of the bucket list; NULL: the heap */
  uint32_t count;          /* distinct keys stored */
  sdic_entry** buckets;
  uint32_t bucket_count;
  uint32_t* bucket_list;   /* buckets that received a first entry, ended by 100000001 */
  uint32_t list_used;      /* write position in the bucket list */
  uint32_t list_capacity;  /* words of the bucket list */
  plmr* entry_pool;
  plmr* key_pool;
  dstr* values;            /* zero-terminated value strings, or NULL */
  uint32_t values_use;     /* next free byte of the value store */
  /* The table of strings by number, made by the users that want it: the
  ** C-string keys in insertion order, offsets[i] where key i starts. */
  iarr* offsets;
  dstr* strings;
  uint32_t strings_use;
} sdic;

typedef struct imap_entry {
  uint32_t key;
  uint32_t value;
  struct imap_entry* next;
} imap_entry;

typedef struct imap {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count;
  imap_entry** buckets;
  uint32_t bucket_count;
  uint32_t* bucket_list;
  uint32_t list_used;
  uint32_t list_capacity;
  plmr* entry_pool;
} imap;

#define SDIC_PRIME_COUNT 34

/* The first prime of the dictionary list greater than n; 13845163 when none is. */
uint32_t sdic_prime_above(uint32_t n);

/* ---- sdic --------------------------------------------------------------- */

/* An empty dictionary; with_values non-zero gives it a value store. */
sdic* init_sdic(uint32_t n, uint32_t with_values);
/* Gives the dictionary an empty table of strings by number (nothing when
** it has one). Only keys added afterwards are listed. */
void add_sdic_table(sdic* d);
/* Numbers of a C-string key, a (key, string) pair and an n-byte key;
** 100000000 when absent (and for a NULL or empty string). */
uint32_t find_sdic(const char* s, const sdic* d);
uint32_t find_sdic_key(uint32_t key, const char* s, const sdic* d);
uint32_t find_sdic_n(const void* buf, uint32_t n, const sdic* d);
/* Insertion index of the first listed key equal to s, or 100000000. */
uint32_t find_sdic_ordered(const char* s, const sdic* d);
/* Stores the number for the key (an existing key gets the new number);
** the entry count. A number of 100000000 or more is reported as the ERROR
** "number is too big" and stored when the callback returns. */
uint32_t add_sdic(sdic* d, const char* s, uint32_t number);
uint32_t add_sdic_key(sdic* d, uint32_t key, const char* s, uint32_t number);
uint32_t add_sdic_n(sdic* d, const void* buf, uint32_t n, uint32_t number);
/* Spreads the entries over a larger number of buckets (nothing when it is
** not larger). Every entry must have come through add_sdic_key (pair_keys
** 1) or through add_sdic_n (pair_keys 0); the bucket list is rebuilt in
** the heap. */
void rehash_sdic(sdic* d, uint32_t buckets, uint32_t pair_keys);
/* Changes the number of an existing C-string key; 1. */
uint32_t set_sdic_num(sdic* d, const char* s, uint32_t number);
/* Unlinks a C-string key; the entry count. */
uint32_t remove_sdic(sdic* d, const char* s);
/* The value string of s into dst and s's number; dst emptied and
** 100000000 when s is absent. */
uint32_t get_sdic_str(dstr* dst, const char* s, const sdic* d);
/* Stores a value string for s (its number becomes the value's offset when
** the old value is too short); the entry count. */
uint32_t set_sdic_str(sdic* d, const char* s, const char* value);
/* Forgets every key; the bucket array and the pools' chunks are kept. */
void clear_sdic(sdic* d);
void rm_sdic(sdic* d);
/* A dictionary of the words of an in-memory word list (one a line, number
** 1); NULL after the ERROR "Unable to open %s." when the file is missing. */
sdic* read_sdic_words(const char* name);
void add_sdic_words(sdic* d, const char* name);
/* An empty dictionary of exactly buckets buckets (at least 1) whose
** entries and keys come from pools of chunk-byte chunks. */
sdic* init_sdic_buckets(uint32_t buckets, uint32_t chunk);
/* Appends the C-string key text (n bytes, no terminator needed) at the end
** of bucket b's chain: how a reader rebuilds a stored dictionary. */
void append_sdic_entry(sdic* d, uint32_t b, const char* text, uint32_t n, uint32_t number);
/* The entry of a C-string key, or NULL. */
sdic_entry* find_sdic_entry(const char* s, const sdic* d);

/* ---- imap --------------------------------------------------------------- */

imap* init_imap(uint32_t n);
/* Stores value under key; the entry count. A value of 100000000 or more is
** reported like add_sdic's number. */
uint32_t set_imap(imap* m, uint32_t key, uint32_t value);
/* The value of key, or 100000000. */
uint32_t find_imap(uint32_t key, const imap* m);
void clear_imap(imap* m);
/* Frees the buckets, the bucket list, the pool and the record. */
void rm_imap(imap* m);

#ifdef __cplusplus
}
#endif
#endif /* PM_SDIC_H */
