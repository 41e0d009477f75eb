/*
** Stand-in for the configuration options of the outside base class library:
** key tables read from "AREA/NAME = value" files, got and set by key, and
** the one table of the process (vqbGetConfigOptions).
*/
#ifndef PLATFORM_CFGFILE_H
#define PLATFORM_CFGFILE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A table of options. Keys compare without regard to case; values are kept
** as written, trimmed. Setting a key again replaces its value. Every call is
** safe from several threads at once. */
typedef struct vqb_cfg vqb_cfg;

vqb_cfg* vqb_cfg_create(void);
void vqb_cfg_free(vqb_cfg* cfg);

/* Adds the options of a configuration text: one "AREA/NAME = value" per
** line, blank lines and lines whose first non-blank is '#' ignored; the last
** occurrence of a key wins. On a malformed line nothing is added and -1 is
** returned with the line number and the reason in err. 0 on success. */
int vqb_cfg_parse(vqb_cfg* cfg, const char* text, size_t size, char* err, size_t err_size);
/* Reads a configuration file into cfg as vqb_cfg_parse does; -1 with the
** reason in err when it cannot be read or is malformed. */
int vqb_cfg_read_file(vqb_cfg* cfg, const char* path, char* err, size_t err_size);
/* Copies every option of from into into (replacing equal keys); 0. */
int vqb_cfg_merge(vqb_cfg* into, const vqb_cfg* from, char* err, size_t err_size);

/* 0 when the key is set (its value, cut to size - 1, is copied into buffer);
** -1 when it is not (buffer emptied). */
int vqb_cfg_get(vqb_cfg* cfg, const char* key, char* buffer, size_t size);
/* 0 when the key is set, its value converted as atoi does into *value;
** -1 when it is not (*value untouched). */
int vqb_cfg_get_int(vqb_cfg* cfg, const char* key, int* value);
/* Sets a key: 0, or -1 with err for a key that is neither AREA/NAME nor a
** name of one part (such as "METAUSER"), or a text that holds a line end or
** a NUL. vqb_cfg_get, vqb_cfg_get_int and vqb_cfg_unset take both forms of
** key too; files hold AREA/NAME keys only. */
int vqb_cfg_set(vqb_cfg* cfg, const char* key, const char* value, char* err, size_t err_size);
/* Removes a key; 0 when it was set, -1 otherwise. */
int vqb_cfg_unset(vqb_cfg* cfg, const char* key);
/* Number of keys. */
size_t vqb_cfg_count(vqb_cfg* cfg);
/* Calls visit with every key (upper case) and value, in key order, on a
** copy taken under the lock. */
typedef void (*vqb_cfg_visit_fn)(void* data, const char* key, const char* value);
void vqb_cfg_visit(vqb_cfg* cfg, vqb_cfg_visit_fn visit, void* data);
/* Removes every key. */
void vqb_cfg_clear(vqb_cfg* cfg);

/* Formats a failure text into err (err_size bytes; nothing for a null err):
** the one way the stand-ins that take an error buffer fill it. */
void vqb_set_error(char* err, size_t err_size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

/* Reads the file that the environment variable VQ_CONFIG_FILE names into
** cfg when cfg is still empty (a host that configured the process keeps its
** options): the one reader of that variable. 0 when nothing had to be read
** or the file was read; -1 with the reason in err when it cannot be read
** (cfg stays empty then). */
int vqb_cfg_read_environment(vqb_cfg* cfg, char* err, size_t err_size);

/* The options of the process, made on first use; never freed. */
vqb_cfg* vqbGetConfigOptions(void);

#ifdef __cplusplus
}

#include <string>

/* The one reader of a configuration line (length bytes at line, without
** its line end; lineNo counts from 1): 1 with the key's stored form (upper
** case) and the trimmed value, 0 for a blank or '#' line, -1 with the
** reason naming the line. vqb_cfg_parse and VqbConfigFile read through it. */
int vqbCfgReadLine(const char* line, size_t length, unsigned lineNo, std::string* key, std::string* value,
                   std::string* error);
/* The whole text of a configuration file (a regular file of at most 16 MiB);
** false with the reason. */
bool vqbCfgLoadFile(const char* path, std::string* text, std::string* error);
#endif
#endif /* PLATFORM_CFGFILE_H */
