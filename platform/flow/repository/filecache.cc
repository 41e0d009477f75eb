/*
** File cache stand-in: locations served from a local mirror directory.
*/
#include "filecache.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <string>

// Turns an http or https location into the path of a regular file below a mirror directory,
// without reading or copying content. fc_acquire allocates the object holding the mirror path,
// fc_fetch maps locations against it, and fc_release frees it. A failed fetch leaves path
// unwritten and puts the reason in err.
struct fc_cache {
  std::string mirror;
};

extern "C" fc_cache* fc_acquire(const char* mirror) {
  if (mirror == nullptr || mirror[0] == '\0') return nullptr;
  return new fc_cache{mirror};
}

extern "C" void fc_release(fc_cache* cache) { delete cache; }

extern "C" int fc_fetch(fc_cache* cache, const char* location, const void*, char* path,
                        size_t size, char* err, size_t err_size) {
  auto fail = [&](int kind, const char* why) {
    snprintf(err, err_size, "%s", why);
    return kind;
  };
  if (cache == nullptr || location == nullptr) return fail(FC_FAILED, "no file cache");
  const char* sep = strstr(location, "://");
  if (sep == nullptr) return fail(FC_FAILED, "not a location");
  std::string scheme(location, sep - location);
  if (strcasecmp(scheme.c_str(), "http") != 0 && strcasecmp(scheme.c_str(), "https") != 0)
    return fail(FC_FAILED, "unsupported scheme");
  std::string rest = sep + 3;
  /* host and every path component must be a plain name */
  std::string local = cache->mirror;
  // back() needs a non-empty string; fc_acquire ensures it by refusing an empty mirror.
  if (local.back() != '/') local += '/';
  size_t start = 0;
  int parts = 0;
  // The <= lets a trailing slash yield a last, empty part: for "h/" start reaches 2, the size, and
  // the location is refused.
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos)
      return fail(FC_FAILED, "invalid location");
    local += (parts++ ? "/" : "") + part;
    start = end + 1;
  }
  if (parts < 2) return fail(FC_FAILED, "location names no file");
  struct stat st;
  // ENOTDIR means a middle component is no directory, so it counts as not found.
  if (stat(local.c_str(), &st) != 0)
    return fail(errno == ENOENT || errno == ENOTDIR ? FC_NOT_FOUND : FC_FAILED, strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail(FC_FAILED, "not a file");
  // The extra byte holds the terminating NUL: 9 characters need size 10.
  if (local.size() + 1 > size) return fail(FC_FAILED, "local path too long");
  memcpy(path, local.c_str(), local.size() + 1);
  err[0] = '\0';
  return FC_OK;
}
