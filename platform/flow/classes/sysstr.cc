/*
** Encrypted configuration values over OpenSSL: AES-256-GCM with a random
** 12-byte nonce per value, the key from a private key file.
*/
#include "sysstr.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "cfgfile.h"

namespace {

// Turns configuration values into their encrypted text and back. Both directions load the key
// afresh through read_key and run gcm over one buffer laid out as nonce, ciphertext and tag, which
// base64 carries after the prefix. Reading finds the key file itself through vqs_xcini_key_path,
// while writing and key making take the path from their caller. The key file must exist before
// either direction works, and no key is kept between calls.
const char k_prefix[] = "xcini:";
constexpr size_t k_prefix_len = sizeof k_prefix - 1;
constexpr size_t k_key_len = 32, k_nonce_len = 12, k_tag_len = 16;

/* The key of the file into key; 0 or a negative result. */
int read_key(const char* path, unsigned char key[k_key_len]) {
  // A symbolic link as the last part of the path fails to open and so counts as no key.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return VQS_XCINI_NO_KEY;
  struct stat st;
  int rc = 0;
  // The checks run on the open descriptor, so they hold for the very file that is read below; the
  // 07777 mask also turns away set-id and sticky bits.
  if (fstat(fd, &st) != 0) {
    rc = VQS_XCINI_NO_KEY;
  } else if (!S_ISREG(st.st_mode) || (st.st_mode & 07777) != 0600 ||
             st.st_size != static_cast<off_t>(k_key_len)) {
    rc = VQS_XCINI_BAD_KEY;
  } else {
    size_t got = 0;
    while (got < k_key_len) {
      ssize_t n = read(fd, key + got, k_key_len - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got != k_key_len) rc = VQS_XCINI_NO_KEY;
  }
  close(fd);
  return rc;
}

/* AES-256-GCM one way or the other; false on failure (a wrong tag too). */
bool gcm(bool encrypt, const unsigned char* key, const unsigned char* nonce,
         const unsigned char* in, size_t len, unsigned char* out, unsigned char* tag) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  int n = 0, fin = 0;
  // The cipher comes first, then the nonce length, then key and nonce, because the length has to
  // be set before the nonce is loaded. An empty text skips the update and still gets a tag.
  bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, k_nonce_len, nullptr) &&
            EVP_CipherInit_ex(ctx, nullptr, nullptr, key, nonce, encrypt ? 1 : 0) &&
            (len == 0 || EVP_CipherUpdate(ctx, out, &n, in, static_cast<int>(len)));
  // Decryption needs the expected tag before the final call, which compares it; encryption can
  // fetch its tag only after that call.
  if (ok && !encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, k_tag_len, tag) == 1;
  if (ok) ok = EVP_CipherFinal_ex(ctx, out + n, &fin) == 1;
  if (ok && encrypt) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, k_tag_len, tag) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

}  // namespace

extern "C" int vqs_xcini_key_path(char* out, size_t size) {
  char configured[4096];
  std::string path;
  if (vqb_cfg_get(vqbGetConfigOptions(), "BASE/XCINI_KEY_FILE", configured, sizeof configured) == 0 &&
      configured[0] != '\0') {
    path = configured;
  } else {
    path = "etc/security/xcini.key";
  }
  if (path[0] != '/') {
    const char* home = getenv("VQEXEC_HOME");
    std::string dir = home ? home : "";
    if (!dir.empty() && dir.back() != '/') dir += '/';
    path = dir + path;
  }
  if (path.size() + 1 > size) return -1;
  memcpy(out, path.c_str(), path.size() + 1);
  return 0;
}

extern "C" int vqs_xcini_read(const char* value, char* out, size_t size) {
  if (size == 0) return VQS_XCINI_TOO_LONG;
  out[0] = '\0';
  if (!value || strncmp(value, k_prefix, k_prefix_len) != 0) return VQS_XCINI_NOT_ENCRYPTED;
  const char* text = value + k_prefix_len;
  size_t text_len = strlen(text);
  if (text_len == 0 || text_len % 4 != 0 || text_len > (1u << 20)) return VQS_XCINI_NOT_ENCRYPTED;
  std::vector<unsigned char> raw(text_len / 4 * 3 + 1);
  int n = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(text),
                          static_cast<int>(text_len));
  if (n < 0) return VQS_XCINI_NOT_ENCRYPTED;
  size_t len = static_cast<size_t>(n);
  // EVP_DecodeBlock counts padding as decoded zero bytes: the 34 raw bytes of "secret" make 48
  // characters, decode to 36, and the two '=' bring the length back to 34.
  if (text_len >= 1 && text[text_len - 1] == '=') len--;
  if (text_len >= 2 && text[text_len - 2] == '=') len--;
  if (len < k_nonce_len + k_tag_len) return VQS_XCINI_NOT_ENCRYPTED;
  size_t clear_len = len - k_nonce_len - k_tag_len;
  if (clear_len + 1 > size) return VQS_XCINI_TOO_LONG;

  char path[4096];
  if (vqs_xcini_key_path(path, sizeof path) != 0) return VQS_XCINI_NO_KEY;
  unsigned char key[k_key_len];
  int rc = read_key(path, key);
  if (rc == 0) {
    unsigned char* clear = reinterpret_cast<unsigned char*>(out);
    if (!gcm(false, key, raw.data(), raw.data() + k_nonce_len, clear_len, clear,
             raw.data() + k_nonce_len + clear_len)) {
      // gcm has already written unverified clear text into out when the tag fails, so the whole
      // buffer is wiped, which also leaves it an empty string.
      OPENSSL_cleanse(out, size);
      rc = VQS_XCINI_NO_MATCH;
    } else {
      out[clear_len] = '\0';
      rc = static_cast<int>(clear_len);
    }
  }
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(raw.data(), raw.size());
  return rc;
}

extern "C" int vqs_xcini_make_key(const char* path) {
  unsigned char key[k_key_len];
  if (RAND_bytes(key, sizeof key) != 1) return EIO;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    OPENSSL_cleanse(key, sizeof key);
    return errno;
  }
  int rc = 0;
  // The umask can take bits off the mode given to open, and read_key accepts exactly 0600.
  if (fchmod(fd, 0600) != 0 || write(fd, key, sizeof key) != static_cast<ssize_t>(sizeof key))
    rc = errno ? errno : EIO;
  if (close(fd) != 0 && rc == 0) rc = errno;
  OPENSSL_cleanse(key, sizeof key);
  // A partial file left behind would make the next attempt fail with EEXIST.
  if (rc != 0) unlink(path);
  return rc;
}

extern "C" int vqs_xcini_write(const char* key_path, const char* clear, size_t len, char* out,
                               size_t size) {
  unsigned char key[k_key_len];
  int rc = read_key(key_path, key);
  if (rc != 0) return rc;
  std::vector<unsigned char> raw(k_nonce_len + len + k_tag_len);
  // GCM must not reuse a nonce under one key, so a fresh one is drawn for this call.
  if (RAND_bytes(raw.data(), k_nonce_len) != 1 ||
      !gcm(true, key, raw.data(), reinterpret_cast<const unsigned char*>(clear), len,
           raw.data() + k_nonce_len, raw.data() + k_nonce_len + len)) {
    OPENSSL_cleanse(key, sizeof key);
    return VQS_XCINI_FAILED;
  }
  OPENSSL_cleanse(key, sizeof key);
  // For "secret", 12 + 6 + 16 = 34 raw bytes give 12 groups of 4 characters; with prefix and
  // terminator that is 55 bytes, and the returned length is 54.
  size_t need = k_prefix_len + (raw.size() + 2) / 3 * 4 + 1;
  if (need > size) return VQS_XCINI_TOO_LONG;
  memcpy(out, k_prefix, k_prefix_len);
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out + k_prefix_len), raw.data(),
                          static_cast<int>(raw.size()));
  OPENSSL_cleanse(raw.data(), raw.size());
  return static_cast<int>(k_prefix_len) + n;
}
