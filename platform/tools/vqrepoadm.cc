/*
** vqrepoadm: makes repositories of the repository administration stand-in.
**
**   vqrepoadm DIR create NAME [Database|File] [VERSION] [UUID]
**   vqrepoadm DIR folder NAME PARENT-PATH FOLDER
**   vqrepoadm DIR item NAME FOLDER-PATH ITEM TYPE [CONTENT-FILE]
**   vqrepoadm DIR connection NAME CONNECTION [SCHEMA [PREFIX]]
**   vqrepoadm DIR create-monitor NAME [--max-text N]
**   vqrepoadm DIR create-monitor NAME --data-source SOURCE --qualifier Q [--max-text N]
**
** create-monitor makes the monitoring repository DIR/NAME.vqrepo: a file
** repository with every table of the monitoring schema and its first rows.
** With --data-source the tables are made in that data source (a data
** source name of the DSN directory DAC/DSN or of unixODBC, or an ODBC
** connection string), named with the qualifier ("schema.prefix", "schema."
** or "prefix"), and NAME is registered as a "Database" repository of it.
** The options (DAC/DSN, DAC/STATEMENT_LOG) come from the file named by
** VQ_CONFIG_FILE.
**
** Paths are '/'-separated; "" or "/" is the top folder.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cfgfile.h"
#include "repoadmin.h"

namespace {

int usage() {
  fprintf(stderr,
          "usage: vqrepoadm DIR create NAME [Database|File] [VERSION] [UUID]\n"
          "       vqrepoadm DIR folder NAME PARENT-PATH FOLDER\n"
          "       vqrepoadm DIR item NAME FOLDER-PATH ITEM TYPE [CONTENT-FILE]\n"
          "       vqrepoadm DIR connection NAME CONNECTION [SCHEMA [PREFIX]]\n"
          "       vqrepoadm DIR create-monitor NAME [--max-text N]\n"
          "       vqrepoadm DIR create-monitor NAME --data-source SOURCE --qualifier Q [--max-text N]\n");
  return 2;
}

int fail(const char* what, const char* err) {
  fprintf(stderr, "vqrepoadm: %s: %s\n", what, err);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const char* dir = argv[1];
  std::string action = argv[2];
  const char* name = argv[3];
  char err[1024] = "";
  if (vqb_cfg_read_environment(vqbGetConfigOptions(), err, sizeof err) != 0) return fail("configuration", err);
  ra_admin* admin = nullptr;
  if (ra_admin_create(dir, &admin, err, sizeof err) != 0) return fail("administration", err);
  int rc = 0;
  if (action == "create-monitor") {
    int max_text = RA_DEFAULT_MAX_TEXT;
    const char* source = nullptr;
    const char* qualifier = nullptr;
    bool ok = true;
    for (int i = 4; ok && i < argc; i += 2) {
      if (i + 1 >= argc) {
        ok = false;
      } else if (strcmp(argv[i], "--max-text") == 0) {
        char* end = nullptr;
        long v = strtol(argv[i + 1], &end, 10);
        ok = end != argv[i + 1] && *end == '\0' && v >= 1 && v <= 1000000000;
        max_text = (int)v;
      } else if (strcmp(argv[i], "--data-source") == 0) {
        source = argv[i + 1];
      } else if (strcmp(argv[i], "--qualifier") == 0) {
        qualifier = argv[i + 1];
      } else {
        ok = false;
      }
    }
    if (!ok || (qualifier != nullptr && source == nullptr)) {
      ra_admin_release(admin);
      return usage();
    }
    if (source != nullptr) {
      if (ra_admin_create_monitor_data_source(admin, name, source, qualifier != nullptr ? qualifier : "", max_text,
                                              err, sizeof err) != 0)
        rc = fail("create-monitor", err);
    } else if (ra_admin_create_monitor(admin, name, max_text, err, sizeof err) != 0) {
      rc = fail("create-monitor", err);
    }
  } else if (action == "create") {
    int is_db = argc <= 4 || strcmp(argv[4], "File") != 0;
    int version = argc > 5 ? atoi(argv[5]) : 1;
    const char* uuid = argc > 6 ? argv[6] : "00000000-0000-0000-0000-000000000000";
    if (ra_admin_create_repos(admin, name, is_db, version, uuid, err, sizeof err) != 0)
      rc = fail("create", err);
  } else if (action == "folder" || action == "item") {
    ra_repos* repos = nullptr;
    if ((action == "folder" && argc != 6) || (action == "item" && argc != 7 && argc != 8)) {
      rc = usage();
    } else if (ra_admin_open(admin, name, &repos, err, sizeof err) != 0) {
      rc = fail("open", err);
    } else {
      int folder = 0;
      const char* folder_path = strcmp(argv[4], "/") == 0 ? "" : argv[4];
      if (ra_folder_find(repos, folder_path, &folder, err, sizeof err) != 0) {
        rc = fail("folder", err);
      } else if (action == "folder") {
        if (ra_folder_add(repos, folder, argv[5], nullptr, err, sizeof err) != 0)
          rc = fail("folder", err);
      } else {
        std::string content;
        if (argc == 8) {
          std::ifstream in(argv[7], std::ios::binary);
          if (!in) {
            rc = fail("content", argv[7]);
          } else {
            std::ostringstream all;
            all << in.rdbuf();
            content = all.str();
          }
        }
        std::string object = std::string(folder_path) + (folder_path[0] ? "/" : "") + argv[5];
        if (rc == 0 && ra_object_create(repos, object.c_str(), argv[6], content.data(),
                                        content.size(), err, sizeof err) != 0)
          rc = fail("item", err);
      }
      ra_repos_release(repos);
    }
  } else if (action == "connection") {
    ra_repos* repos = nullptr;
    if (argc < 5 || argc > 7) {
      rc = usage();
    } else if (ra_admin_open(admin, name, &repos, err, sizeof err) != 0) {
      rc = fail("open", err);
    } else {
      if (ra_repos_set_connection(repos, argv[4], argc > 5 ? argv[5] : "",
                                  argc > 6 ? argv[6] : "", err, sizeof err) != 0)
        rc = fail("connection", err);
      ra_repos_release(repos);
    }
  } else {
    rc = usage();
  }
  ra_admin_release(admin);
  return rc;
}
