/*
** Job WSDL files. Every complete entry of the job WSDL cache is also kept
** as one small binary file in a ".wsdl" directory beside its job, so the
** interfaces of all services survive a restart without starting a single
** worker or job process. The load at start reads them back before any
** request is served.
**
** A file is read whole and decoded from its image: every count and every
** text end is checked against the bytes that remain, so a short or forged
** file is refused without reading past its end. The uid and the name of a
** stored entry build the path that deleting the entry removes, so a file
** whose uid is not a plain word of letters and digits, or whose name is not
** a valid object name, is not taken for a job WSDL file at all.
**
** Tested by wsdl_file_test.cc and fuzz/fuzz_wsdl_file.cc.
*/
#include "wsdl_cache.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "names.h"
#include "zns_path.h"

namespace {

const char k_magic[2] = {'V', 'Q'};
constexpr uint32_t k_version = 1;
const char k_wsdl_dir[] = ".wsdl";

/* ---- encoding ---- */

void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_i32(std::string& out, int v) { put_u32(out, static_cast<uint32_t>(v)); }
void put_text(std::string& out, const char* text) {
  if (text) out.append(text);
  out.push_back('\0');
}

void put_tables(std::string& out, const wsdl_table* tables, int count) {
  put_i32(out, count);
  for (int t = 0; t < count; t++) {
    const wsdl_table& table = tables[t];
    put_text(out, table.name);
    put_i32(out, table.column_count);
    for (int c = 0; c < table.column_count; c++) {
      put_text(out, table.columns[c].name);
      put_i32(out, table.columns[c].type);
      put_i32(out, table.columns[c].length);
    }
  }
}

void put_vars(std::string& out, const wsdl_var* vars, int count) {
  put_i32(out, count);
  for (int i = 0; i < count; i++) put_text(out, vars[i].name);
}

/* The file's bytes in the order of the format. */
std::string encode(const job_wsdl* e) {
  std::string out;
  out.append(k_magic, sizeof k_magic);
  put_u32(out, k_version);
  put_text(out, e->name);
  put_i32(out, e->kind);
  put_text(out, e->description);
  put_text(out, e->uid);
  put_vars(out, e->inputs, e->input_count);
  put_tables(out, e->input_tables, e->input_table_count);
  put_vars(out, e->outputs, e->output_count);
  put_tables(out, e->output_tables, e->output_table_count);
  put_u32(out, e->job_mtime);
  return out;
}

/* ---- decoding ---- */

/* A cursor over a file image: every read checks the bytes that remain. */
struct reader {
  const unsigned char* at;
  size_t left;

  bool u32(uint32_t* v) {
    if (left < 4) return false;
    *v = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    at += 4;
    left -= 4;
    return true;
  }
  bool i32(int* v) {
    uint32_t u;
    if (!u32(&u)) return false;
    *v = static_cast<int>(u);
    return true;
  }
  /* A count of items that each take at least min_bytes of what remains. */
  bool count(int* n, size_t min_bytes) {
    if (!i32(n)) return false;
    return *n >= 0 && static_cast<size_t>(*n) <= left / min_bytes;
  }
  /* The text up to its zero byte; null in *len when it has none. */
  const char* text(size_t* len) {
    const void* end = memchr(at, '\0', left);
    if (!end) return nullptr;
    const char* t = reinterpret_cast<const char*>(at);
    *len = static_cast<size_t>(static_cast<const unsigned char*>(end) - at);
    at += *len + 1;
    left -= *len + 1;
    return t;
  }
};

/* Decoding results besides 0. */
enum { k_bad = ZNS_ERR_GENERAL, k_no_memory = ZNS_ERR_NO_MEMORY, k_not_wsdl = WSDL_ERR_NOT_WSDL };

/* Copies the next text into *slot (heap). */
int copy_text(reader& r, char** slot) {
  size_t len = 0;
  const char* t = r.text(&len);
  if (!t) return k_bad;
  *slot = static_cast<char*>(malloc(len + 1));
  if (!*slot) return k_no_memory;
  memcpy(*slot, t, len + 1);
  return 0;
}

/* count items of size bytes, zero-filled, with the count set at once so
** that what was made can always be freed. */
template <typename T>
int make_array(int n, T** items, int* count) {
  if (n == 0) return 0;
  *items = static_cast<T*>(calloc(static_cast<size_t>(n), sizeof(T)));
  if (!*items) return k_no_memory;
  *count = n;
  return 0;
}

int read_vars(reader& r, wsdl_var** vars, int* count) {
  int n = 0;
  if (!r.count(&n, 1)) return k_bad;
  int rc = make_array(n, vars, count);
  for (int i = 0; rc == 0 && i < n; i++) rc = copy_text(r, &(*vars)[i].name);
  return rc;
}

/* A table takes at least a text end and a column count; a column a text
** end, its type and its length. */
constexpr size_t k_min_table = 1 + 4;
constexpr size_t k_min_column = 1 + 4 + 4;

int read_tables(reader& r, wsdl_table** tables, int* count) {
  int n = 0;
  if (!r.count(&n, k_min_table)) return k_bad;
  int rc = make_array(n, tables, count);
  for (int t = 0; rc == 0 && t < n; t++) {
    wsdl_table& table = (*tables)[t];
    if ((rc = copy_text(r, &table.name)) != 0) break;
    int columns = 0;
    if (!r.count(&columns, k_min_column)) return k_bad;
    if ((rc = make_array(columns, &table.columns, &table.column_count)) != 0) break;
    for (int c = 0; rc == 0 && c < columns; c++) {
      wsdl_column& col = table.columns[c];
      if ((rc = copy_text(r, &col.name)) != 0) break;
      if (!r.i32(&col.type) || !r.i32(&col.length)) rc = k_bad;
    }
  }
  return rc;
}

/* A stored uid must be a plain word: 1 to 16 letters and digits. */
bool uid_ok(const char* uid) {
  if (!uid[0]) return false;
  for (const char* p = uid; *p; p++)
    if (!isalnum(static_cast<unsigned char>(*p))) return false;
  return true;
}

/* The path of a listing entry: dir (with or without its '/') and name. */
std::string child_path(const std::string& dir, const char* name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

/* np_fio codes that mean that a path does not exist. */
bool not_there(int code) { return code == NP_FIO_NOTFOUND || code == NP_FIO_NOPATH; }

int scan(const std::string& dir, int* count, wsdl_path_node** list) {
  if (dir.find(".acl") != std::string::npos) return 0;
  np_dir* d = nullptr;
  int rc = np_dir_open(dir.c_str(), &d);
  if (rc != NP_FIO_OK) {
    log_message("error %d opening dir: %s", rc, dir.c_str());
    return not_there(rc) ? -16 : rc == NP_FIO_ACCESS ? -18 : -1;
  }
  bool in_wsdl_dir = dir.find(k_wsdl_dir) != std::string::npos;
  char name[WSDL_PATH_SIZE];
  int result = 0;
  for (;;) {
    int next = np_dir_next(d, name, sizeof name, nullptr);
    if (next == NP_FIO_NOTFOUND) break;
    if (next != NP_FIO_OK) {
      log_message("error %d on dir_next() for: %s", next, dir.c_str());
      result = ZNS_ERR_GENERAL;
      break;
    }
    std::string path = child_path(dir, name);
    np_fio_statbuf st;
    int srs = np_fio_stat(path.c_str(), &st);
    if (srs != NP_FIO_OK) {
      log_message("error %d from fio_stat on: %s", srs, path.c_str());
      result = ZNS_ERR_GENERAL;
      break;
    }
    if (st.is_dir) {
      if ((result = scan(path + "/", count, list)) != 0) break;
      continue;
    }
    if (!in_wsdl_dir) continue;
    wsdl_path_node* node = static_cast<wsdl_path_node*>(malloc(sizeof(wsdl_path_node)));
    char* copy = strdup(path.c_str());
    if (!node || !copy) {
      free(node);
      free(copy);
      log_message("out of memory");
      result = ZNS_ERR_NO_MEMORY;
      break;
    }
    node->path = copy;
    node->next = *list;
    *list = node;
    (*count)++;
  }
  np_dir_close(d);
  return result;
}

}  // namespace

extern "C" {

int wsdl_file_path(const zns_core* core, const job_wsdl* e, char* path) {
  path[0] = '\0';
  const char* dir = wsdl_kind_dir(core, e->kind);
  const char* name = e->name ? e->name : "";
  /* refused before any path is built: the directory, the name, the two
  ** separators, ".wsdl" twice, the uid and the terminator */
  if (strlen(dir) + strlen(name) + 2 + 2 * (sizeof k_wsdl_dir - 1) + strlen(e->uid) + 1 >
      WSDL_PATH_SIZE)
    return ZNS_ERR_GENERAL;
  const char* cut = name[0] ? strrchr(name + 1, '\\') : nullptr;
  std::string rel;
  if (cut) rel.assign(name, static_cast<size_t>(cut - name) + 1);
  rel.append(k_wsdl_dir).append("\\").append(cut ? cut + 1 : name).append(k_wsdl_dir).append(e->uid);
  return zns_path_join(path, WSDL_PATH_SIZE, dir, rel.c_str()) == 0 ? 0 : -1;
}

int wsdl_file_image(const job_wsdl* e, unsigned char** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  std::string bytes;
  try {
    bytes = encode(e);
  } catch (...) {
    return ZNS_ERR_NO_MEMORY;
  }
  *data = static_cast<unsigned char*>(malloc(bytes.size()));
  if (!*data) return ZNS_ERR_NO_MEMORY;
  memcpy(*data, bytes.data(), bytes.size());
  *size = bytes.size();
  return 0;
}

int wsdl_file_encode(np_fio_file* file, const job_wsdl* e) {
  unsigned char* data = nullptr;
  size_t size = 0;
  if (wsdl_file_image(e, &data, &size) != 0) return ZNS_ERR_GENERAL;
  size_t written = 0;
  int rc = np_fio_write(file, data, size, &written);
  free(data);
  return rc == NP_FIO_OK && written == size ? 0 : -1;
}

int wsdl_file_save(zns_core* core, const job_wsdl* e, uint32_t rid) {
  char path[WSDL_PATH_SIZE];
  if (wsdl_file_path(core, e, path) != 0) {
    log_message("rid:%u; error %d creating WSDL file: %s", rid, NP_FIO_BADNAME, e->name);
    return ZNS_ERR_GENERAL;
  }
  create_parent_dirs(path);
  np_fio_file* file = nullptr;
  int rc = np_fio_open(path, NP_FIO_MODE_WRITE | NP_FIO_MODE_CREATE | NP_FIO_MODE_TRUNCATE, &file);
  if (rc != NP_FIO_OK) {
    log_message("rid:%u; error %d creating WSDL file: %s", rid, rc, path);
    return ZNS_ERR_GENERAL;
  }
  if (wsdl_file_encode(file, e) != 0) {
    np_fio_close(file);
    np_fio_delete(path);
    log_message("rid:%u; failed to write WSDL file: %s", rid, path);
    return ZNS_ERR_GENERAL;
  }
  if (np_fio_close(file) != NP_FIO_OK) {
    np_fio_delete(path);
    log_message("rid:%u; failed to write WSDL file: %s", rid, path);
    return ZNS_ERR_GENERAL;
  }
  log_message("rid:%u; created/updated WSDL file: %s", rid, path);
  return 0;
}

int wsdl_file_decode(const unsigned char* data, size_t size, job_wsdl* e) {
  if (size < sizeof k_magic || memcmp(data, k_magic, sizeof k_magic) != 0) return k_not_wsdl;
  reader r{data + sizeof k_magic, size - sizeof k_magic};
  uint32_t version = 0;
  if (!r.u32(&version) || version != k_version) return k_bad;
  int rc = copy_text(r, &e->name);
  if (rc != 0) return rc;
  if (!r.i32(&e->kind)) return k_bad;
  if ((rc = copy_text(r, &e->description)) != 0) return rc;
  size_t uid_len = 0;
  const char* uid = r.text(&uid_len);
  if (!uid) return k_bad;
  if (uid_len > WSDL_UID_MAX) uid_len = WSDL_UID_MAX;
  memcpy(e->uid, uid, uid_len);
  e->uid[uid_len] = '\0';
  if ((rc = read_vars(r, &e->inputs, &e->input_count)) != 0) return rc;
  if ((rc = read_tables(r, &e->input_tables, &e->input_table_count)) != 0) return rc;
  if ((rc = read_vars(r, &e->outputs, &e->output_count)) != 0) return rc;
  if ((rc = read_tables(r, &e->output_tables, &e->output_table_count)) != 0) return rc;
  if (!r.u32(&e->job_mtime)) return k_bad;
  /* the uid and the name make the path that deleting the entry removes */
  if (!uid_ok(e->uid) || !is_valid_object_name(e->name)) return k_not_wsdl;
  return 0;
}

int wsdl_file_read(zns_core* core, const char* path, job_wsdl* e) {
  (void)core;
  np_fio_file* file = nullptr;
  int rc = np_fio_open(path, NP_FIO_MODE_READ | NP_FIO_MODE_SHARE, &file);
  if (rc != NP_FIO_OK) {
    log_message("error %d opening WSDL file: %s", rc, path);
    return ZNS_ERR_GENERAL;
  }
  np_fio_statbuf st;
  if ((rc = np_fio_stat(path, &st)) != NP_FIO_OK) {
    np_fio_close(file);
    log_message("error %d from stat on WSDL file: %s", rc, path);
    return ZNS_ERR_GENERAL;
  }
  if (st.size < sizeof k_magic) {
    np_fio_close(file);
    return k_not_wsdl;
  }
  size_t size = static_cast<size_t>(st.size);
  unsigned char* data = static_cast<unsigned char*>(malloc(size));
  if (!data) {
    np_fio_close(file);
    log_message("failed to alloc %u Bytes for WSDL file: %s", static_cast<unsigned>(size), path);
    return ZNS_ERR_NO_MEMORY;
  }
  size_t got = 0;
  while (got < size) {
    size_t n = 0;
    if (np_fio_read(file, data + got, size - got, &n) != NP_FIO_OK || n == 0) break;
    got += n;
  }
  np_fio_close(file);
  if (got < size) {
    log_message("read %d Bs out of %u Bs from WSDL file: %s", static_cast<int>(got),
                static_cast<unsigned>(size), path);
    free(data);
    return ZNS_ERR_GENERAL;
  }
  rc = wsdl_file_decode(data, size, e);
  free(data);
  return rc;
}

int wsdl_file_delete(zns_core* core, const job_wsdl* e, uint32_t rid) {
  char path[WSDL_PATH_SIZE];
  if (wsdl_file_path(core, e, path) != 0) return 0; /* no such file was ever written */
  int rc = np_fio_delete(path);
  if (not_there(rc)) return 0;
  if (rc != NP_FIO_OK) {
    log_message("rid:%u; error %d deleting WSDL file: %s", rid, rc, path);
    return ZNS_ERR_GENERAL;
  }
  log_message("rid:%u; deleted WSDL file: %s", rid, path);
  char* cut = strrchr(path, '/');
  if (cut) *cut = '\0';
  np_dir* d = nullptr;
  if ((rc = np_dir_open(path, &d)) != NP_FIO_OK) {
    if (!not_there(rc)) log_message("rid:%u; error %d opening WSDL dir: %s", rid, rc, path);
    return 0;
  }
  char name[WSDL_PATH_SIZE];
  rc = np_dir_next(d, name, sizeof name, nullptr);
  np_dir_close(d);
  if (rc == NP_FIO_NOTFOUND) {
    int removed = np_dir_remove(path);
    if (removed == NP_FIO_OK)
      log_message("rid:%u; deleted empty WSDL dir: %s", rid, path);
    else
      log_message("rid:%u; error %d deleting WSDL dir: %s", rid, removed, path);
  } else if (rc != NP_FIO_OK) {
    log_message("rid:%u; dir_next() error %d for dir: %s", rid, rc, path);
  }
  return 0;
}

int wsdl_dir_scan(const char* directory, int* count, wsdl_path_node** list) {
  try {
    return scan(directory ? directory : "", count, list);
  } catch (...) {
    log_message("out of memory");
    return ZNS_ERR_NO_MEMORY;
  }
}

void wsdl_path_list_free(wsdl_path_node* list) {
  while (list) {
    wsdl_path_node* next = list->next;
    free(list->path);
    free(list);
    list = next;
  }
}

int wsdl_cache_load_dir(zns_core* core, const char* directory) {
  log_message("loading WSDL files from dir: %s", directory);
  int count = 0;
  wsdl_path_node* list = nullptr;
  int rc = wsdl_dir_scan(directory, &count, &list);
  if (rc != 0) {
    wsdl_path_list_free(list);
    return rc;
  }
  if (count == 0) {
    log_message("found no WSDL files");
    return 0;
  }
  log_message("found %d files in all .wsdl subdirs", count);
  job_wsdl* e = nullptr;
  for (wsdl_path_node* node = list; node && rc == 0; node = node->next) {
    e = static_cast<job_wsdl*>(calloc(1, sizeof(job_wsdl)));
    if (!e) {
      rc = ZNS_ERR_NO_MEMORY;
      break;
    }
    int read = wsdl_file_read(core, node->path, e);
    if (read == k_not_wsdl) {
      log_message("skipping unrecognized file: %s", node->path);
      wsdl_free_contents(e);
      free(e);
      e = nullptr;
      continue;
    }
    if (read != 0) {
      log_message("error %d loading WSDL: %s", read, node->path);
      rc = read;
      break;
    }
    if ((rc = wsdl_assign_names(e)) != 0) break;
    e->lock = vqLockCreate(0, 0);
    if (!e->lock) {
      rc = ZNS_ERR_NO_MEMORY;
      break;
    }
    e->refs = 1;
    wsdl_cache_push(core, e);
    log_message("inserted WSDL (%s::%s)", e->uid, e->name);
    e = nullptr;
  }
  if (rc == 0) log_message("count of loaded WSDLs: %d", core->wsdl_cache_count);
  if (e) {
    wsdl_free_contents(e);
    free(e);
  }
  wsdl_path_list_free(list);
  if (rc == ZNS_ERR_NO_MEMORY) log_message("out of memory");
  return rc;
}

}  // extern "C"
