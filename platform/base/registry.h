/*
** Stand-in for the per-user registry of the platform: named string values
** under a key path, kept per user in plain values files. The key path's
** components (written with '\' or '/' between them) joined by '/' name the
** file ${XDG_CONFIG_HOME:-$HOME/.config}/vqregistry/<components>.reg, so
** "Software\Velquor Corporation\monitor" is
** ~/.config/vqregistry/Software/Velquor Corporation/monitor.reg.
**
** A values file holds "name = value" lines: blanks around the name and the
** value are dropped, names compare without regard to ASCII case, the last
** line of a name wins; empty lines, lines whose first non-blank is '#' and
** lines without '=' are skipped. Tested by registry_test.cc.
*/
#ifndef PLATFORM_REGISTRY_H
#define PLATFORM_REGISTRY_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vq_reg_key vq_reg_key;

/* Opens the key of a key path for reading: 0 with the key (closed with
** vq_reg_close), -1 when its values file does not exist or cannot be read,
** or when a component of the path is empty, "." or "..". */
int vq_reg_open(const char* key_path, vq_reg_key** out);
/* Reads the string value of name into buffer (size bytes, always
** terminated; a longer value is cut at a whole UTF-8 character). 0, or -1
** when the key has no such value (buffer emptied). */
int vq_reg_read_string(vq_reg_key* key, const char* name, char* buffer, size_t size);
void vq_reg_close(vq_reg_key* key);

/* The reader of a values file's text (size bytes, not terminated): the
** value of name as vq_reg_read_string gives it. */
int vq_reg_find_value(const char* text, size_t size, const char* name, char* buffer, size_t buffer_size);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_REGISTRY_H */
