/*
** Authentication-server accounts (authsvc): logins against the "accounts"
** file, the subject a login gives, its group memberships from "members",
** and the writers that the administration program uses.
**
** A subject holds a snapshot of both files taken at its login, so the
** lookups of one session agree with each other and cost no file reads;
** accounts written later are seen by the next login. Passwords are stored
** only as PBKDF2-HMAC-SHA256 records and compared in constant time; the
** credentials token is random and never logged.
*/
#include "authsvc.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <new>
#include <string>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "logcore.h"

namespace {

// Shared by the whole process, so a flag set here affects the lookups of subjects that already
// exist too.
std::atomic<int> g_failures{0};

// One parsed "accounts" line. Groups leave default_group, iterations, salt and hash at their
// defaults; for a user accepted by parse_account, iterations is above zero, salt is not empty and
// hash has 32 bytes.
struct account {
  std::string name, id;
  bool group = false;
  std::string default_group;
  unsigned iterations = 0;
  std::vector<unsigned char> salt, hash;
};

/* What a subject sees: the accounts by name and the memberships. */
struct directory {
  std::string dir;
  std::vector<account> accounts;
  // Maps a name to its index in accounts. Indexes are kept because push_back may move the
  // elements, which would leave stored pointers dangling.
  std::map<std::string, size_t> by_name;
  // Kept in file order and unchecked: the names may be unknown or repeated, which groups_of sorts
  // out when it looks them up.
  std::vector<std::pair<std::string, std::string>> members; /* member, group */
};

// The level is stored as text so that as_groups_column can hand out a pointer to it without a
// buffer of its own.
struct group_row {
  std::string name, id, level;
};

}  // namespace

// Duplicates share dir and groups through the shared pointers, and each has its own creds. The
// const directory keeps the account index valid for the subject's whole life.
struct as_subject {
  std::shared_ptr<const directory> dir;
  size_t account;     /* index of the user in dir->accounts */
  std::string creds;  /* hex token */
  std::shared_ptr<const std::vector<group_row>> groups; /* worked out at the login */
};

// Holds its own reference to the rows, so a cursor stays usable after its subject is freed. The
// next field is the index of the row to be delivered by the following step; current is null before
// the first row and after the end.
struct as_group_cursor {
  std::shared_ptr<const std::vector<group_row>> rows;
  size_t next = 0;
  const group_row* current = nullptr;
};

namespace {

int fail(char* err, size_t err_size, const std::string& why) {
  if (err != nullptr && err_size > 0) snprintf(err, err_size, "%s", why.c_str());
  return -1;
}

// Tests one bit, so several kinds of lookup can be made to fail together.
bool failing(int flag) { return (g_failures.load() & flag) != 0; }

vq_logger* logger() { return vq_log_get_logger("AUTHSVC"); }

std::string file_path(const char* dir, const char* file) {
  std::string path = dir != nullptr ? dir : "";
  if (!path.empty() && path.back() != '/') path += '/';
  return path + file;
}

/* Calls each(line number, line) for every line of text, without its LF and
** a CR before it. */
template <class F>
void for_each_line(const char* text, size_t size, F each) {
  const char* end = text + size;
  // Counts blank and comment lines as well, so a logged number matches the line in the file.
  int number = 0;
  for (const char* line = text; line != nullptr && line < end;) {
    const char* eol = static_cast<const char*>(memchr(line, '\n', (size_t)(end - line)));
    // A last line without LF is still delivered. "a\nb" and "a\nb\n" both give two calls, and
    // empty text gives none.
    if (eol == nullptr) eol = end;
    std::string whole(line, eol);
    line = eol + 1;
    if (!whole.empty() && whole.back() == '\r') whole.pop_back();
    each(++number, whole);
  }
}

// Gives one field more than there are separators, keeping empty ones: "a::b" gives "a", "" and
// "b", and an empty text gives one empty field. Callers rely on this to check exact field counts.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    fields.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return fields;
    start = at + 1;
  }
}

// Blank lines and those with '#' in the first column are passed over without being counted as
// skipped. A '#' after leading blanks does not make a comment.
bool skip_line(const std::string& line) {
  return line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos;
}

/* Standard padded base64 of exactly the bytes; false for anything else. */
bool decode_base64(const std::string& text, std::vector<unsigned char>* out) {
  if (text.empty() || text.size() % 4 != 0) return false;
  // EVP_DecodeBlock writes three bytes for each four characters and counts the padding as zero
  // bytes, so the buffer needs the full size first.
  out->assign(text.size() / 4 * 3, 0);
  int n = EVP_DecodeBlock(out->data(), reinterpret_cast<const unsigned char*>(text.data()),
                          (int)text.size());
  if (n < 0) return false;
  size_t pad = 0;
  while (pad < 2 && text[text.size() - 1 - pad] == '=') pad++;
  // Drops the bytes that stand for padding. A 16-byte salt is 24 characters ending in "==": 18
  // bytes decoded, less 2, gives 16. A 32-byte hash is 44 characters with one '=': 33 less 1.
  out->resize((size_t)n - pad);
  return true;
}

std::string encode_base64(const unsigned char* bytes, size_t n) {
  // Four characters for each started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock writes; 16 bytes need 24 + 1. The resize below takes the NUL off again.
  std::string out(4 * ((n + 2) / 3) + 1, '\0');
  int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), bytes, (int)n);
  out.resize((size_t)len);
  return out;
}

bool valid_id(const std::string& id) { return !id.empty() && id.size() <= AS_ID_MAX; }

/* One "accounts" line; false when it is not a valid account. */
bool parse_account(const std::string& line, account* a) {
  // A group line has three fields, as in "staff:10:group"; a user line has five,
  // name:id:user:default group:password record. On false, *a may be partly filled, so the caller
  // must discard it.
  std::vector<std::string> f = split(line, ':');
  if (f.size() < 3 || f[0].empty() || !valid_id(f[1])) return false;
  a->name = f[0];
  a->id = f[1];
  if (f[2] == "group") {
    a->group = true;
    return f.size() == 3;
  }
  if (f[2] != "user" || f.size() != 5) return false;
  a->default_group = f[3];
  // The record is scheme$iterations$salt$hash. Base64 uses neither '$' nor ':', so both splits
  // leave the encoded values whole.
  std::vector<std::string> rec = split(f[4], '$');
  // At most nine digits keeps the count at 999999999 or less, which fits both the unsigned field
  // and the int that derive passes on. The digit check also keeps out signs and blanks that
  // strtoul would accept.
  if (rec.size() != 4 || rec[0] != "pbkdf2-sha256" || rec[1].empty() || rec[1].size() > 9 ||
      rec[1].find_first_not_of("0123456789") != std::string::npos)
    return false;
  a->iterations = (unsigned)strtoul(rec[1].c_str(), nullptr, 10);
  // The hash length must be checked here, because as_authenticate compares 32 bytes of it without
  // looking at its size.
  return a->iterations > 0 && decode_base64(rec[2], &a->salt) && !a->salt.empty() &&
         decode_base64(rec[3], &a->hash) && a->hash.size() == 32;
}

void read_accounts(const char* text, size_t size, directory* d, size_t* skipped) {
  for_each_line(text, size, [&](int number, const std::string& line) {
    if (skip_line(line)) return;
    account a;
    // The first line of a name wins; a later one is treated like an invalid line. Only names are
    // checked, so two accounts may carry the same id.
    if (!parse_account(line, &a) || d->by_name.count(a.name) != 0) {
      vq_log_write(logger(), 3, "authsvc_accounts.cc", __LINE__,
                   "skipping invalid line %d of the accounts file", number);
      (*skipped)++;
      return;
    }
    // Must come before the push_back: the current size is the index the new account is about to
    // get.
    d->by_name[a.name] = d->accounts.size();
    d->accounts.push_back(std::move(a));
  });
}

void read_members(const char* text, size_t size, directory* d, size_t* skipped) {
  for_each_line(text, size, [&](int, const std::string& line) {
    if (skip_line(line)) return;
    // Exactly "member:group", both non-empty. Whether the accounts exist is not checked here, so
    // the reader also works on the members text alone.
    std::vector<std::string> f = split(line, ':');
    if (f.size() != 2 || f[0].empty() || f[1].empty()) {
      (*skipped)++;
      return;
    }
    d->members.emplace_back(f[0], f[1]);
  });
}

/* The text of a file; false when it cannot be read (a missing file is
** empty). */
bool read_file(const std::string& path, std::string* out, std::string* why) {
  out->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A directory without the file reads as one without entries, which lets the writers add the
    // first account or membership.
    if (errno == ENOENT) return true;
    *why = "cannot read " + path + ": " + strerror(errno);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  *out = text.str();
  return true;
}

bool load_directory(const char* dir, directory* d, std::string* why) {
  d->dir = dir != nullptr ? dir : "";
  std::string text;
  // The count is not handed on: bad lines do not make the load fail, only an unreadable file does.
  size_t skipped = 0;
  if (!read_file(file_path(dir, "accounts"), &text, why)) return false;
  read_accounts(text.data(), text.size(), d, &skipped);
  if (!read_file(file_path(dir, "members"), &text, why)) return false;
  read_members(text.data(), text.size(), d, &skipped);
  return true;
}

bool derive(const char* password, size_t len, const std::vector<unsigned char>& salt,
            unsigned iterations, unsigned char out[32]) {
  // Both as_add_user and as_authenticate go through here, so a stored hash and a login attempt use
  // the same digest and output length. OpenSSL returns 1 on success.
  return PKCS5_PBKDF2_HMAC(password, (int)len, salt.data(), (int)salt.size(), (int)iterations,
                           EVP_sha256(), 32, out) == 1;
}

// Two lowercase digits a byte, high half first: 0x3f becomes "3f", and a 32-byte token becomes 64
// characters.
std::string hex(const unsigned char* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; i++) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// The result points into d.accounts, so it is valid only while d lives and no account is added.
// Null means an unknown name.
const account* find_account(const directory& d, const std::string& name) {
  auto it = d.by_name.find(name);
  return it == d.by_name.end() ? nullptr : &d.accounts[it->second];
}

/* The id of PUBLIC: the file's group of that name, else the built-in id. */
std::string public_id(const directory& d) {
  const account* a = find_account(d, AS_PUBLIC_GROUP);
  // A user named PUBLIC does not count; the built-in id is used then.
  return a != nullptr && a->group ? a->id : std::string(AS_PUBLIC_GROUP_ID);
}

/* The groups of a user, ordered by level: breadth first from the user,
** each group once at its lowest level (the visited set cuts cycles), PUBLIC
** last, below every other. */
std::vector<group_row> groups_of(const directory& d, const account& user) {
  std::vector<group_row> rows;
  // PUBLIC starts out as seen, so a membership in it adds no row and its own memberships are not
  // followed; the one row for it is added at the end.
  std::set<std::string> seen = {AS_PUBLIC_GROUP};
  std::vector<std::string> level_names;
  if (!user.default_group.empty()) {
    const account* g = find_account(d, user.default_group);
    // A default group that is unknown or names a user is ignored. The insert must come last in the
    // condition, so that only real groups are marked as seen.
    if (g != nullptr && g->group && seen.insert(g->name).second) level_names.push_back(g->name);
  }
  // Direct memberships join the default group at level 1; if the same group is named in both
  // places, seen keeps it to one row.
  for (const auto& m : d.members)
    if (m.first == user.name) {
      const account* g = find_account(d, m.second);
      if (g != nullptr && g->group && seen.insert(g->name).second) level_names.push_back(g->name);
    }
  int level = 1;
  // Each pass handles one complete level before the next. For a user in A, with A in B and B in A,
  // the passes give A at 1 and B at 2; A is already seen, so the loop ends and PUBLIC gets 3.
  while (!level_names.empty()) {
    std::vector<std::string> next;
    for (const std::string& name : level_names) {
      // Cannot be null: names enter level_names or next only after find_account returned a group
      // for them.
      const account* g = find_account(d, name);
      rows.push_back({g->name, g->id, std::to_string(level)});
      for (const auto& m : d.members)
        if (m.first == name) {
          const account* up = find_account(d, m.second);
          if (up != nullptr && up->group && seen.insert(up->name).second) next.push_back(up->name);
        }
    }
    level_names.swap(next);
    level++;
  }
  // With no other groups the loop does not run and level is still 1, so PUBLIC is the single row,
  // at level 1. The result is therefore not empty for any user.
  rows.push_back({AS_PUBLIC_GROUP, public_id(d), std::to_string(level)});
  return rows;
}

/* ---- writers ---- */

bool clean_field(const char* text) {
  // A ':' or a line end inside a value would shift the fields or start another entry in the file,
  // so the writers refuse them.
  return text != nullptr && text[0] != '\0' && strpbrk(text, ":\r\n") == nullptr;
}

/* Makes dir private (0700, created when missing). */
bool private_dir(const char* dir, std::string* why) {
  // An existing directory is fine and goes on to the chmod, which narrows one made with wider
  // rights. Missing parent directories are not created.
  if (mkdir(dir, 0700) != 0 && errno != EEXIST) {
    *why = std::string("cannot create ") + dir + ": " + strerror(errno);
    return false;
  }
  if (chmod(dir, 0700) != 0) {
    *why = std::string("cannot restrict ") + dir + ": " + strerror(errno);
    return false;
  }
  return true;
}

/* Appends one line to a private file of dir. */
bool append_line(const char* dir, const char* file, const std::string& line, std::string* why) {
  if (!private_dir(dir, why)) return false;
  std::string path = file_path(dir, file);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  // The mode given to open applies only to a file it creates; fchmod brings an existing one to
  // 0600 as well, before anything is written.
  if (fd < 0 || fchmod(fd, 0600) != 0) {
    *why = "cannot write " + path + ": " + strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  std::string text = line + "\n";
  // The line and its LF go out in one write on an O_APPEND descriptor, so they land at the current
  // end of the file. A short write counts as a failure.
  bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
  if (!ok) *why = "cannot write " + path + ": " + strerror(errno);
  return close(fd) == 0 && ok;
}

// The shared end of as_add_user and as_add_group. They pass a finished line built from the same
// name and id, which are checked here before anything reaches the file.
int add_account(const char* dir, const char* name, const char* id, const std::string& line,
                char* err, size_t err_size) {
  if (dir == nullptr || dir[0] == '\0') return fail(err, err_size, "no accounts directory");
  if (!clean_field(name)) return fail(err, err_size, "an account name must be given without ':' or line ends");
  if (!clean_field(id) || strlen(id) > AS_ID_MAX)
    return fail(err, err_size, "an account id must be 1 to 32 characters without ':' or line ends");
  directory d;
  std::string why;
  // Reads the files afresh so the name is checked against their present content; the snapshots of
  // existing subjects are untouched.
  if (!load_directory(dir, &d, &why)) return fail(err, err_size, why);
  if (find_account(d, name) != nullptr)
    return fail(err, err_size, std::string("account '") + name + "' exists already");
  if (!append_line(dir, "accounts", line, &why)) return fail(err, err_size, why);
  return 0;
}

}  // namespace

// Replaces the whole set of flags, so 0 clears them and a new value does not add to the old one.
extern "C" void as_set_failures(int flags) { g_failures.store(flags); }

extern "C" int as_authenticate(const char* dir, const char* name, const char* password,
                               size_t password_len, as_subject** out, char* err, size_t err_size) {
  // Cleared first, so the caller sees null after every failure that follows.
  if (out != nullptr) *out = nullptr;
  if (out == nullptr || name == nullptr || (password == nullptr && password_len > 0))
    return fail(err, err_size, AS_LOGIN_FAILED);
  auto d = std::make_shared<directory>();
  std::string why;
  // An unreadable file is reported with its own reason, as it says nothing about the name or
  // password.
  if (!load_directory(dir, d.get(), &why)) return fail(err, err_size, why);
  const account* a = find_account(*d, name);
  /* Unknown names and groups still cost one derivation, so that the answer
  ** time does not tell which names exist. */
  static const std::vector<unsigned char> k_dummy_salt(16, 0);
  unsigned dummy_iterations = AS_PBKDF2_DEFAULT_ITERATIONS;
  // Takes the iteration count of the first user in the file, so the derivation for an unknown name
  // costs as much as that user's; the default count serves when there are no users.
  for (const account& other : d->accounts)
    if (!other.group) {
      dummy_iterations = other.iterations;
      break;
    }
  unsigned char got[32];
  bool usable = a != nullptr && !a->group;
  if (!derive(password != nullptr ? password : "", password_len, usable ? a->salt : k_dummy_salt,
              usable ? a->iterations : dummy_iterations, got))
    return fail(err, err_size, "password derivation failed");
  // The order matters: usable must be tested first, because a may be null and a group has an empty
  // hash. CRYPTO_memcmp takes the same time wherever the bytes differ.
  if (!usable || CRYPTO_memcmp(got, a->hash.data(), 32) != 0)
    return fail(err, err_size, AS_LOGIN_FAILED);
  unsigned char token[AS_CREDS_BYTES];
  // Without random bytes the login fails even though the password was right, since a subject must
  // have a token.
  if (RAND_bytes(token, sizeof token) != 1) return fail(err, err_size, "no random bytes for the credentials");
  auto* s = new as_subject;
  s->dir = d;
  // Turns the pointer into an index, which works because a points into this same vector: the third
  // account gives 2.
  s->account = (size_t)(a - d->accounts.data());
  s->creds = hex(token, sizeof token);
  s->groups = std::make_shared<const std::vector<group_row>>(groups_of(*d, *a));
  // Wipes the binary token from the stack; the hex form lives on in the subject until
  // as_subject_free wipes it.
  OPENSSL_cleanse(token, sizeof token);
  *out = s;
  return 0;
}

extern "C" as_subject* as_subject_dup(const as_subject* subject) {
  if (subject == nullptr) return nullptr;
  unsigned char token[AS_CREDS_BYTES];
  if (RAND_bytes(token, sizeof token) != 1) return nullptr;
  auto* s = new (std::nothrow) as_subject;
  if (s != nullptr) {
    // Shares the snapshot instead of reading the files, so the copy sees the same accounts and
    // groups as the original even if the files have changed since. Either one can be freed first.
    s->dir = subject->dir;
    s->account = subject->account;
    s->creds = hex(token, sizeof token);
    s->groups = subject->groups;
  }
  OPENSSL_cleanse(token, sizeof token);
  return s;
}

extern "C" void as_subject_free(as_subject* subject) {
  if (subject == nullptr) return;
  // Must happen before the delete, which would release the token's memory with its content still
  // in it.
  OPENSSL_cleanse(&subject->creds[0], subject->creds.size());
  delete subject;
}

extern "C" int as_subject_info(const as_subject* subject, char* id, size_t id_size, char* name,
                               size_t name_size, char* conn, size_t conn_size, char* err,
                               size_t err_size) {
  if (subject == nullptr) return fail(err, err_size, "no subject");
  if (failing(AS_FAIL_INFO)) return fail(err, err_size, "subject information is not available");
  const account& a = subject->dir->accounts[subject->account];
  // Texts too long for their buffer are cut without an error.
  if (id != nullptr && id_size > 0) snprintf(id, id_size, "%s", a.id.c_str());
  if (name != nullptr && name_size > 0) snprintf(name, name_size, "%s", a.name.c_str());
  if (conn != nullptr && conn_size > 0) snprintf(conn, conn_size, "authsvc:%s", subject->dir->dir.c_str());
  return 0;
}

extern "C" int as_default_group(const as_subject* subject, char* name, size_t size, char* err,
                                size_t err_size) {
  if (name != nullptr && size > 0) name[0] = '\0';
  if (subject == nullptr) return fail(err, err_size, "no subject");
  if (failing(AS_FAIL_DEFAULT_GROUP)) return fail(err, err_size, "default group lookup failed");
  const account& a = subject->dir->accounts[subject->account];
  // An accounts line may leave the default group empty, although as_add_user refuses to write one
  // like that.
  if (a.default_group.empty()) return fail(err, err_size, "the user has no default group");
  if (name != nullptr && size > 0) snprintf(name, size, "%s", a.default_group.c_str());
  return 0;
}

extern "C" int as_account_id(const as_subject* subject, const char* name, char* id, size_t size,
                             int* is_group, char* err, size_t err_size) {
  if (id != nullptr && size > 0) id[0] = '\0';
  if (is_group != nullptr) *is_group = 0;
  if (subject == nullptr || name == nullptr) return fail(err, err_size, "no subject or name");
  if (failing(AS_FAIL_ACCOUNT_ID)) return fail(err, err_size, "account lookup failed");
  const directory& d = *subject->dir;
  const account* a = find_account(d, name);
  std::string found;
  int group = 0;
  if (a != nullptr) {
    found = a->id;
    // A user who happens to be named PUBLIC is reported as a user; the built-in group answers only
    // when the file has no account of that name.
    group = a->group;
  } else if (strcmp(name, AS_PUBLIC_GROUP) == 0) {
    found = AS_PUBLIC_GROUP_ID;
    group = 1;
  } else {
    // An unknown name is an answer, not a failure: the result is 0 with the id left empty and a
    // note in err. Callers must look at the id to tell the cases apart.
    if (err != nullptr && err_size > 0) snprintf(err, err_size, "no account named '%s'", name);
    return 0;
  }
  if (id != nullptr && size > 0) snprintf(id, size, "%s", found.c_str());
  if (is_group != nullptr) *is_group = group;
  return 0;
}

extern "C" int as_account_name(const as_subject* subject, const char* id, char* name, size_t size,
                               char* err, size_t err_size) {
  if (name != nullptr && size > 0) name[0] = '\0';
  if (subject == nullptr || id == nullptr) return fail(err, err_size, "no subject or id");
  if (failing(AS_FAIL_ACCOUNT_ID)) return fail(err, err_size, "account lookup failed");
  const directory& d = *subject->dir;
  // Ids have no index, so this scans in file order; when two accounts share an id, the first one
  // gives the name.
  for (const account& a : d.accounts)
    if (a.id == id) {
      if (name != nullptr && size > 0) snprintf(name, size, "%s", a.name.c_str());
      return 0;
    }
  // Reached only when no account has the id. It lets the built-in PUBLIC id resolve when the file
  // does not define the group; any other id leaves the name empty.
  if (public_id(d) == id && name != nullptr && size > 0) snprintf(name, size, "%s", AS_PUBLIC_GROUP);
  return 0;
}

extern "C" int as_subject_creds(const as_subject* subject, char* out, size_t size, char* err,
                                size_t err_size) {
  if (subject == nullptr) return fail(err, err_size, "no subject");
  if (failing(AS_FAIL_CREDS)) return fail(err, err_size, "credentials cannot be serialised");
  // Refuses instead of cutting, since part of a token would be useless. The 64 hex characters need
  // a buffer of at least 65 bytes for the NUL.
  if (out == nullptr || size <= subject->creds.size()) return fail(err, err_size, "credentials buffer too small");
  memcpy(out, subject->creds.c_str(), subject->creds.size() + 1);
  return 0;
}

extern "C" int as_groups_open(const as_subject* subject, int flags, as_group_cursor** out,
                              char* err, size_t err_size) {
  (void)flags; /* every cursor carries names, ids and levels */
  if (out != nullptr) *out = nullptr;
  if (subject == nullptr || out == nullptr) return fail(err, err_size, "no subject");
  if (failing(AS_FAIL_GROUPS)) return fail(err, err_size, "group lookup failed");
  auto* cursor = new as_group_cursor;
  // Copies the reference, not the rows; each cursor keeps its own position, so several can walk
  // one subject's groups independently.
  cursor->rows = subject->groups;
  *out = cursor;
  return 0;
}

extern "C" int as_groups_next(as_group_cursor* cursor) {
  if (cursor == nullptr) return AS_GROUPS_ERROR;
  // Tested on each step, so a flag set after the open makes a walk fail midway. The position does
  // not move, and the walk can go on once the flag is cleared.
  if (failing(AS_FAIL_GROUPS)) return AS_GROUPS_ERROR;
  if (cursor->next >= cursor->rows->size()) {
    // Makes as_groups_column return null after the end instead of repeating the last row. Further
    // calls keep returning AS_GROUPS_END.
    cursor->current = nullptr;
    return AS_GROUPS_END;
  }
  cursor->current = &(*cursor->rows)[cursor->next++];
  return AS_GROUPS_ROW;
}

extern "C" const char* as_groups_column(const as_group_cursor* cursor, int column) {
  // The texts returned below belong to the shared rows, so moving to the next row does not
  // invalidate them; they may go once the cursor is closed.
  if (cursor == nullptr || cursor->current == nullptr) return nullptr;
  switch (column) {
    case 0: return cursor->current->name.c_str();
    case 1: return cursor->current->id.c_str();
    case 2: return "group";
    case 3: return cursor->current->level.c_str();
    default: return nullptr;
  }
}

extern "C" void as_groups_close(as_group_cursor* cursor) { delete cursor; }

extern "C" int as_add_user(const char* dir, const char* name, const char* id,
                           const char* default_group, const char* password, size_t password_len,
                           unsigned iterations, char* err, size_t err_size) {
  // Checked here because add_account sees only name and id, while this value also goes into the
  // line. That the group exists is not required.
  if (!clean_field(default_group))
    return fail(err, err_size, "a default group must be given without ':' or line ends");
  if (password == nullptr && password_len > 0) return fail(err, err_size, "no password");
  if (iterations == 0) iterations = AS_PBKDF2_DEFAULT_ITERATIONS;
  // A fresh random salt for each record, so equal passwords give different hashes.
  std::vector<unsigned char> salt(16);
  unsigned char hash[32];
  if (RAND_bytes(salt.data(), (int)salt.size()) != 1 ||
      !derive(password != nullptr ? password : "", password_len, salt, iterations, hash))
    return fail(err, err_size, "password derivation failed");
  // A null name or id becomes an empty text, as std::string cannot be built from null; add_account
  // then refuses the call before writing.
  std::string line = std::string(name != nullptr ? name : "") + ":" + (id != nullptr ? id : "") +
                     ":user:" + default_group + ":pbkdf2-sha256$" + std::to_string(iterations) +
                     "$" + encode_base64(salt.data(), salt.size()) + "$" + encode_base64(hash, 32);
  return add_account(dir, name, id, line, err, err_size);
}

extern "C" int as_add_group(const char* dir, const char* name, const char* id, char* err,
                            size_t err_size) {
  std::string line =
      std::string(name != nullptr ? name : "") + ":" + (id != nullptr ? id : "") + ":group";
  return add_account(dir, name, id, line, err, err_size);
}

extern "C" int as_add_member(const char* dir, const char* member, const char* group, char* err,
                             size_t err_size) {
  if (dir == nullptr || dir[0] == '\0') return fail(err, err_size, "no accounts directory");
  if (!clean_field(member) || !clean_field(group))
    return fail(err, err_size, "member and group must be given without ':' or line ends");
  directory d;
  std::string why;
  if (!load_directory(dir, &d, &why)) return fail(err, err_size, why);
  const account* g = find_account(d, group);
  // The group needs an entry of its own in the accounts file, and that includes PUBLIC, whose
  // built-in id does not count here.
  if (g == nullptr || !g->group) return fail(err, err_size, std::string("no group named '") + group + "'");
  // The member may be a user or a group; groups inside groups are what give groups_of its deeper
  // levels. An existing membership can be added again, and the repeat has no effect on the rows.
  if (find_account(d, member) == nullptr)
    return fail(err, err_size, std::string("no account named '") + member + "'");
  if (!append_line(dir, "members", std::string(member) + ":" + group, &why))
    return fail(err, err_size, why);
  return 0;
}

extern "C" void as_read_accounts_text(const char* text, size_t size, size_t* read, size_t* skipped) {
  directory d;
  size_t bad = 0;
  // Null text counts as empty and gives zero for both results. Blank and comment lines appear in
  // neither count.
  if (text != nullptr) read_accounts(text, size, &d, &bad);
  if (read != nullptr) *read = d.accounts.size();
  if (skipped != nullptr) *skipped = bad;
}

extern "C" void as_read_members_text(const char* text, size_t size, size_t* read, size_t* skipped) {
  directory d;
  size_t bad = 0;
  if (text != nullptr) read_members(text, size, &d, &bad);
  // Counts the pairs as read, repeated ones included, since names are not looked up here.
  if (read != nullptr) *read = d.members.size();
  if (skipped != nullptr) *skipped = bad;
}
