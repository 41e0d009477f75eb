/*
** The temporary directory of a test: a fresh private directory under the
** system's temporary directory (TMPDIR, else /tmp), made when the object is
** and removed with everything in it when the object goes, also when the
** test failed half-way or left a directory without write permission. The
** one such helper of the tree's tests, fixtures, benchmarks and fuzz
** targets; header-only, so that any of them can take it with the
** platform's include folder.
**
**   vqtest::TempDir dir("sqlw");   // e.g. /tmp/sqlw-Ab3xYz
**   std::string db = dir.sub("a.db");
**
** Tested by tempdir_testing_test.cc.
*/
#ifndef PLATFORM_TEMPDIR_TESTING_H
#define PLATFORM_TEMPDIR_TESTING_H

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vqtest {

class TempDir {
 public:
  /* Makes <base>/<prefix>-XXXXXX with mode 0700, base the temporary
  ** directory when none is given; throws std::runtime_error when it
  ** cannot. */
  explicit TempDir(const char* prefix = "vqtest", const char* base = nullptr) {
    std::error_code ec;
    std::filesystem::path where = base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path(ec);
    if (ec) where = "/tmp";
    std::string pattern = (where / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a temporary directory " + pattern + ": " + strerror(errno));
    path_ = pattern;
  }
  /* Removes the directory and everything in it; directories a test made
  ** unwritable are made writable first. Never throws. */
  ~TempDir() {
    if (kept_) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (!ec) return;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code ignored;
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /* Leaves the directory where it is when the object goes (a failed
  ** test's, to be looked at). */
  void keep() { kept_ = true; }
  /* The directory's path, without a trailing '/'. */
  const std::string& path() const { return path_; }
  const char* c_str() const { return path_.c_str(); }
  /* The path of name (relative, may hold '/') inside the directory. */
  std::string sub(const std::string& name) const { return path_ + "/" + name; }
  /* Writes content into name (making its directories) and returns its
  ** path; throws std::runtime_error when the file cannot be written. */
  std::string write(const std::string& name, const std::string& content) const {
    std::filesystem::path file = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
    return file.string();
  }
  /* Makes the directory name (and its parents) and returns its path. */
  std::string mkdir(const std::string& name) const {
    std::filesystem::path dir = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(dir);
    return dir.string();
  }

 private:
  std::string path_;
  bool kept_ = false;
};

}  // namespace vqtest

#endif /* PLATFORM_TEMPDIR_TESTING_H */
