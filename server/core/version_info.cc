/*
** Version report. The libraries are found in the program directory only,
** by absolute path, loaded with dlopen just to call their version entry
** point and unloaded at once.
*/
#include "version_info.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "accounts.h"
#include "names.h"
#include "os_dl.h"
#include "repocfg.h"
#include "security.h"
#include "zns_calls.h"
#include "zns_path.h"

namespace {

enum call_kind { k_numeric, k_text, k_status };

/* The ten library probes, in report order. Each pattern holds one %d,
** tried with 9 down to 0; no_digit also tries the name without it. */
struct lib_probe {
  const char* pattern;
  const char* no_digit;     /* or null */
  const char* entry[2];     /* one or two spellings, tried in order */
  call_kind kind;
  const char* marker;       /* text kind: what precedes the major number */
  const char* prefix;       /* status kind: the vendor prefix of the text */
};

const lib_probe k_probes[10] = {
    {"libtamsl9%d.so", nullptr, {"vq_version_get", nullptr}, k_numeric, nullptr, nullptr},
    {"libvqaddrver9%d.so", nullptr, {"vqav_version", nullptr}, k_text, "version ", nullptr},
    {"libvqaddrcan9%d.so", nullptr, {"vqca_version", nullptr}, k_text, "version ", nullptr},
    {"libvqcluster9%d.so", nullptr, {"vqcl_version", nullptr}, k_text, "version ", nullptr},
    {"libvqrtcluster9%d.so", nullptr, {"vqrc_version", nullptr}, k_text, "version ", nullptr},
    {"libvqkbvault9%d.so", "libvqkbvault9.so", {"vqkv_version", nullptr}, k_text, "ersion ",
     nullptr},
    {"libvqvaultcli9%d.so", nullptr, {"vqvc_version", nullptr}, k_text, "ersion ", nullptr},
    {"libaddrvalid%d.so", nullptr, {"AV_GetVersion", nullptr}, k_status, nullptr,
     "Address Validation "},
    {"libvqaddrgeo9%d.so", nullptr, {"vqag_version", nullptr}, k_text, "version ", nullptr},
    {"libgeoeng3%d.so", nullptr, {"_zr_geo3_version", "zr_geo3_version"}, k_numeric, nullptr,
     nullptr},
};

/* The major and minor numbers after marker ("%d.%d"); zeros when absent. */
void read_numbers(const char* text, const char* marker, int* major, int* minor) {
  *major = *minor = 0;
  const char* p = marker != nullptr ? strstr(text, marker) : text;
  if (p == nullptr) return;
  if (marker != nullptr) p += strlen(marker);
  sscanf(p, "%d.%d", major, minor);
}

/* What a probe found in one library. */
struct lib_version {
  char file[64];
  int major;
  int minor;
  char text[1024];
};

/* Asks a loaded library for its version ("???" without an entry point). */
void probe_version(void* lib, const lib_probe& probe, lib_version* out) {
  out->major = out->minor = 0;
  snprintf(out->text, sizeof out->text, "%s", "???");
  void* fn = nullptr;
  for (const char* entry : probe.entry)
    if (entry != nullptr && fn == nullptr) fn = vqos_dl_symbol(lib, entry);
  if (fn == nullptr) return;
  char buffer[1024] = "";
  switch (probe.kind) {
    case k_numeric: {
      int v = reinterpret_cast<int (*)(char*)>(fn)(buffer);
      buffer[sizeof buffer - 1] = '\0';
      out->major = (v >> 8) & 0xff;
      out->minor = v & 0xff;
      snprintf(out->text, sizeof out->text, "%s", buffer);
      break;
    }
    case k_text: {
      const char* text = reinterpret_cast<const char* (*)(void)>(fn)();
      snprintf(out->text, sizeof out->text, "%s", text != nullptr ? text : "");
      read_numbers(out->text, probe.marker, &out->major, &out->minor);
      break;
    }
    case k_status: {
      int status = reinterpret_cast<int (*)(char*)>(fn)(buffer);
      buffer[sizeof buffer - 1] = '\0';
      if (status != 0 || buffer[0] == '\0') {
        snprintf(out->text, sizeof out->text, "error %d", status);
      } else {
        read_numbers(buffer, nullptr, &out->major, &out->minor);
        snprintf(out->text, sizeof out->text, "%s%s", probe.prefix, buffer);
      }
      break;
    }
  }
}

/* A copy of text into out; false after logging failure when memory runs out. */
bool copy_text(char** out, const char* text, const char* failure) {
  *out = strdup(text);
  if (*out == nullptr && failure != nullptr) log_message("%s", failure);
  return *out != nullptr;
}

/* Appends a copy of line to a counted array; false when memory runs out. */
bool append_line(char*** lines, int* count, const std::string& line) {
  char* copy = strdup(line.c_str());
  char** grown = copy != nullptr ? static_cast<char**>(realloc(*lines, (*count + 1) * sizeof(char*)))
                                 : nullptr;
  if (grown == nullptr) {
    free(copy);
    return false;
  }
  grown[(*count)++] = copy;
  *lines = grown;
  return true;
}

void free_lines(char*** lines, int* count) {
  for (int i = 0; i < *count; i++) free((*lines)[i]);
  free(*lines);
  *lines = nullptr;
  *count = 0;
}

/* Splits text at white space. */
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

zns_date_time* new_date_time() {
  return static_cast<zns_date_time*>(calloc(1, sizeof(zns_date_time)));
}

}  // namespace

extern "C" int read_vqx_meta(const char* path, vqx_meta* meta) {
  memset(meta, 0, sizeof *meta);
  std::string file = std::string(path);
  if (!file.empty() && file.back() != '/' && file.back() != '\\') file += '/';
  file += "vqx.meta";
  for (char& c : file)
    if (c == '\\') c = '/';
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  /* The lexer: '#' lines are comments, blank lines are skipped, a line
  ** ending in '\' continues on the next; each entry is "key = values". */
  std::string raw, entry;
  bool more = true;
  while (more) {
    more = static_cast<bool>(std::getline(in, raw));
    if (more) {
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      std::string t = trim(raw);
      if (!t.empty() && t[0] == '#') continue;
      if (!t.empty() && t.back() == '\\') {
        t.pop_back();
        entry += t + " ";
        continue;
      }
      entry += t;
    }
    std::string line = trim(entry);
    entry.clear();
    if (line.empty()) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos || trim(line.substr(0, eq)).empty()) return -1;
    std::string key = trim(line.substr(0, eq));
    std::vector<std::string> values = words(line.substr(eq + 1));
    std::string first = values.empty() ? "" : values[0];
    if (key == "name") {
      snprintf(meta->name, sizeof meta->name, "%s", first.c_str());
    } else if (key == "description") {
      std::string joined;
      for (const auto& v : values) joined += (joined.empty() ? "" : " ") + v;
      snprintf(meta->description, sizeof meta->description, "%s", joined.c_str());
    } else if (key == "version" || key == "revision" || key == "date" || key == "expires") {
      int value = (int)strtol(first.c_str(), nullptr, 10);
      if (key == "version") meta->version = value;
      if (key == "revision") meta->revision = value;
      if (key == "date") meta->date = value;
      if (key == "expires") meta->expires = value;
    }
  }
  return 0;
}

extern "C" int zns_get_version_libs(zns_core* core) {
  server_version* info = &core->version;
  /* Only the program directory, by absolute path: never the current one. */
  const char* dir = core->program_dir;
  bool known = dir[0] == '/';
  for (int order = 0; order < 10; order++) {
    const lib_probe& probe = k_probes[order];
    std::vector<std::string> names;
    for (int d = 9; d >= 0; d--) {
      char name[64];
      snprintf(name, sizeof name, probe.pattern, d);
      names.push_back(name);
    }
    if (probe.no_digit != nullptr) names.push_back(probe.no_digit);
    bool found = false;
    for (const std::string& name : names) {
      char path[ZNS_PATH_SIZE];
      if (!known || zns_path_join(path, sizeof path, dir, name.c_str()) != 0) continue;
      void* lib = vqos_dl_open(path);
      if (lib == nullptr) continue;
      lib_version found_version;
      snprintf(found_version.file, sizeof found_version.file, "%s", name.c_str());
      probe_version(lib, probe, &found_version);
      vqos_dl_close(lib);
      std::string line = std::string(found_version.text) + " --- " + found_version.file;
      if (!append_line(&info->libraryVersion, &info->libraryVersionCount, line)) return -2;
      found = true;
      break;
    }
    if (!found) log_message("failed to get lib version for %d", order);
  }
  return 0;
}

extern "C" int zns_get_version_dbs(zns_core* core) {
  server_version* info = &core->version;
  const struct {
    const char* path;
    const char* missing;
  } packs[] = {{core->kb_path, "did not get MRL path"},
               {core->usps_path, "did not get USPS path"},
               {core->canada_path, "did not get CAN path"},
               {core->geo_path, "did not get GEO path"}};
  for (const auto& pack : packs) {
    vqx_meta meta;
    if (pack.path[0] == '\0' || read_vqx_meta(pack.path, &meta) != 0) {
      log_message("%s", pack.missing);
      continue;
    }
    char line[1200];
    snprintf(line, sizeof line, "%s --- V%dR%d --- 20%02d-%02d --- expires: %d months",
             meta.description, meta.version, meta.revision, meta.date / 100, meta.date % 100,
             meta.expires);
    if (!append_line(&info->databaseVersion, &info->databaseVersionCount, line)) return -2;
  }
  return 0;
}

extern "C" int zns_get_version_repos(server_version* info) {
  ra_repos* repos = get_default_repos_handle(0);
  if (repos == nullptr) return -1;
  char name[ZNS_PATH_SIZE], err[1024], uuid[256];
  int is_db = 0, version = 0;
  int rc = 0;
  if (repo_default_name(name, sizeof name, err, sizeof err) != 0 ||
      ra_repos_storage(repos, &is_db, &version, err, sizeof err) != 0 ||
      ra_repos_uuid(repos, uuid, sizeof uuid, err, sizeof err) != 0) {
    log_message("failed to get repository info: %s", err);
    rc = -1;
  }
  ra_repos_release(repos);
  if (rc != 0) return rc;
  zns_repos_info* record = static_cast<zns_repos_info*>(calloc(1, sizeof(zns_repos_info)));
  if (record == nullptr || !copy_text(&record->name, name, nullptr) ||
      !copy_text(&record->uuid, uuid, nullptr) ||
      !copy_text(&record->type, is_db ? "Database" : "File", nullptr)) {
    if (record != nullptr) {
      free(record->name);
      free(record->uuid);
      free(record);
    }
    return -2;
  }
  record->version = version;
  info->reposInfo = record;
  info->reposInfoCount = 1;
  return 0;
}

extern "C" int zns_get_version_info(zns_core* core) {
  zns_note_call("zns_get_version_info");
  server_version* info = &core->version;
  if (zns_get_version_libs(core) != 0) log_message("zns_get_version_libs failed");
  if (zns_get_version_dbs(core) != 0) log_message("zns_get_version_dbs failed");
  int rc = zns_get_version_repos(info);
  if (rc != 0) {
    log_message("zns_get_version_repos failed");
    if (!core->ignore_repos_ver) return rc;
  }
  copy_text(&info->fullVersionStr, ZNS_FULL_VERSION,
            "failed to allocate memory for full version string");
  info->majorVersionInt = 9;
  info->minorVersionInt = 9;
  info->revisionVersionInt = 0;
  info->buildNumberInt = 196;
  copy_text(&info->fullProductVersion, ZNS_PRODUCT_VERSION,
            "failed to allocate memory for full product version string");
  info->majorProductVersion = 2;
  info->minorProductVersion = 9;
  info->revisionProductVersion = 0;

  info->startupDateTime = new_date_time();
  if (info->startupDateTime == nullptr) {
    log_message("failed to allocate memory for startupDateTime");
    return -2;
  }
  time_t start = (time_t)core->start_time;
  struct tm tm;
  zns_date_time* s = info->startupDateTime;
  s->unixTime = (int)core->start_time;
  if (localtime_r(&start, &tm) != nullptr) {
    s->year = tm.tm_year + 1900;
    s->month = tm.tm_mon + 1;
    s->day = tm.tm_mday;
    s->hour = tm.tm_hour;
    s->minute = tm.tm_min;
    s->second = tm.tm_sec;
  } else {
    log_message("failed to get localtime(%u) for startupDateTime", core->start_time);
  }

  info->currentDateTime = new_date_time();
  if (info->currentDateTime == nullptr) {
    log_message("failed to allocate memory for currentDateTime");
    return -2;
  }
  time_t now = time(nullptr);
  if (localtime_r(&now, &tm) != nullptr) {
    info->currentDateTime->hour = tm.tm_hour;
    info->currentDateTime->minute = tm.tm_min;
  } else {
    log_message("failed to get localtime(%u) for currentDateTime", (unsigned)now);
  }
  struct tm utc;
  if (gmtime_r(&start, &utc) != nullptr) {
    info->minutesFromGmt = (info->currentDateTime->hour - utc.tm_hour) * 60 +
                           (info->currentDateTime->minute - utc.tm_min);
  } else {
    log_message("failed to get gmtime(%u) for minutesFromGmt", core->start_time);
    info->minutesFromGmt = 0;
  }
  return 0;
}

extern "C" void zns_free_version_info(server_version* info) {
  zns_note_call("zns_free_version_info");
  if (info == nullptr) return;
  free(info->fullVersionStr);
  free(info->fullProductVersion);
  free(info->authSvrConn);
  free_lines(&info->libraryVersion, &info->libraryVersionCount);
  free_lines(&info->databaseVersion, &info->databaseVersionCount);
  for (int i = 0; i < info->reposInfoCount; i++) {
    free(info->reposInfo[i].name);
    free(info->reposInfo[i].uuid);
    free(info->reposInfo[i].type);
  }
  free(info->reposInfo);
  free(info->startupDateTime);
  free(info->currentDateTime);
  memset(info, 0, sizeof *info);
}

extern "C" void zns_server_version(call_ctx* cx, server_version* out) {
  zns_core* core = cx->core;
  unsigned rid = cx->rid;
  *out = server_version{};
  if (core) {
    *out = core->version;
    out->startupDateTime = nullptr;
    out->currentDateTime = nullptr;
    out->authSvrConn = nullptr;
    out->startupDateTime = call_new<zns_date_time>(cx);
    if (out->startupDateTime && core->version.startupDateTime)
      *out->startupDateTime = *core->version.startupDateTime;
  }
  /* the current date and time of this request */
  out->currentDateTime = call_new<zns_date_time>(cx);
  if (out->currentDateTime) {
    time_t now = time(nullptr);
    out->currentDateTime->unixTime = static_cast<int>(now);
    struct tm local;
    if (localtime_r(&now, &local)) {
      out->currentDateTime->year = local.tm_year + 1900;
      out->currentDateTime->month = local.tm_mon + 1;
      out->currentDateTime->day = local.tm_mday;
      out->currentDateTime->hour = local.tm_hour;
      out->currentDateTime->minute = local.tm_min;
      out->currentDateTime->second = local.tm_sec;
    } else {
      log_message("rid:%u; failed to get localtime(%u)", rid, static_cast<unsigned>(now));
    }
  }
  /* Where the authentication server is (a directory of this machine, or a
  ** host) is for administrators: the others get the empty text */
  if (core && core->security &&
      sec_check_access(core->security, call_user(cx), CMD_LIST_ACCOUNTS, SEC_KIND_QUIET, nullptr, nullptr, rid)) {
    char* conn = static_cast<char*>(call_malloc(cx, 4096));
    if (conn) {
      conn[0] = '\0';
      sec_get_auth_server_conn(core->security, call_user(cx), conn, 4096);
      out->authSvrConn = conn;
    }
  }
  log_message("<<<<< rid:%u; finished processing request", rid);
}
