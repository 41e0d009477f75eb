/*
** Stand-in for the system library's string services (sysstr): the reader
** of encrypted configuration values. A value is written "xcini:" followed by
** the base64 text of a 12-byte nonce, the AES-256-GCM ciphertext and the
** 16-byte tag. The 32-byte key is read from the key file named by
** BASE/XCINI_KEY_FILE (relative names under the home of VQEXEC_HOME),
** default etc/security/xcini.key under the home; the file must have mode
** 0600. There is no built-in key.
*/
#ifndef PLATFORM_SYSSTR_H
#define PLATFORM_SYSSTR_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the calls below besides a length. */
enum {
  VQS_XCINI_NOT_ENCRYPTED = -1, /* not the "xcini:" form, or no valid base64 */
  VQS_XCINI_NO_KEY = -2,        /* the key file is missing or unreadable */
  VQS_XCINI_BAD_KEY = -3,       /* the key file's mode is not 0600, or it is not 32 bytes */
  VQS_XCINI_NO_MATCH = -4,      /* the value does not decrypt with this key */
  VQS_XCINI_TOO_LONG = -5,      /* the output buffer is too small */
  VQS_XCINI_FAILED = -6         /* the cipher library failed */
};

/* Decrypts a configured value into out (size bytes, terminated): the length
** of the clear text, or a negative result above. The caller wipes out. */
int vqs_xcini_read(const char* value, char* out, size_t size);

/* The path of the key file into out; 0, or -1 when it does not fit. */
int vqs_xcini_key_path(char* out, size_t size);

/* Makes a new key file of 32 random bytes with mode 0600: 0, EEXIST when the
** file exists, or another errno. */
int vqs_xcini_make_key(const char* path);

/* Encrypts len bytes of clear text with the key of key_path into the
** configured form in out (size bytes, terminated): its length, or a
** negative result above. */
int vqs_xcini_write(const char* key_path, const char* clear, size_t len, char* out, size_t size);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_SYSSTR_H */
