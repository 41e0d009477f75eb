/*
** A host of the plain-function interface written in C: it reaches the
** workflow library only through vqwfEngineCreate and the tables of
** vqflowrun.h, with error sinks that record every report. It builds a job
** of three nodes with default values, mappings, a variable definition and
** a resource, writes it with toXml, reads it back through a second engine
** handle and checks that the same texts come back. The process's
** configuration (a temporary BASE/TEMP and an empty plug-in directory)
** goes through VQ_CONFIG_FILE, as for any host.
**
** Exit status 0 when every check held; the failed checks are printed.
*/
#define _DEFAULT_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vqflowrun.h"

#define LOCATION "<file path=\"/data/in.csv\"/>"

static int failures = 0;
#define CHECK(cond)                                                     \
  do {                                                                  \
    if (!(cond)) {                                                      \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      failures++;                                                       \
    }                                                                   \
  } while (0)

/* The entry types this host calls. */
typedef vqwf_handle* (*HandleFn)(vqwf_handle*);
typedef vqwf_handle* (*HandleTextFn)(vqwf_handle*, const char*);
typedef vqwf_handle* (*HandleTwoTextsFn)(vqwf_handle*, const char*, const char*);
typedef vqwf_handle* (*HandleTextOutFn)(vqwf_handle*, const char*, int*);
typedef vqwf_handle* (*HandleTextLengthFn)(vqwf_handle*, const char*, int);
typedef int (*IntFn)(vqwf_handle*);
typedef int (*IntIntFn)(vqwf_handle*, int);
typedef int (*IntTextFn)(vqwf_handle*, const char*);
typedef int (*IntTwoTextsFn)(vqwf_handle*, const char*, const char*);
typedef int (*IntCellFn)(vqwf_handle*, int, int, const char*);
typedef int (*IntTextOutFn)(vqwf_handle*, const char**, int*);
typedef int (*IntTextLengthFn)(vqwf_handle*, const char*, int);
typedef const char* (*TextFn)(vqwf_handle*);
typedef const char* (*TextCellFn)(vqwf_handle*, int, int);
typedef void (*VoidFn)(vqwf_handle*);
typedef void (*SinkFn)(vqwf_handle*, vqwf_error_sink*);

#define ENTRY(type, handle, slot) ((type)((handle)->table[slot]))

/* A sink that records its reports. */
typedef struct RecordingSink {
  vqwf_error_sink base;
  int count;
  char last[512];
} RecordingSink;

static void record(vqwf_error_sink* sink, const char* text, int length) {
  RecordingSink* self = (RecordingSink*)sink;
  self->count++;
  snprintf(self->last, sizeof self->last, "%.*s", length, text);
}
static const vqwf_report_fn sink_table[1] = {record};

static void configure(char* home, size_t size) {
  char config[600], plugins[600];
  FILE* file;
  snprintf(home, size, "/tmp/vqwfcXXXXXX");
  if (mkdtemp(home) == NULL) exit(2);
  snprintf(plugins, sizeof plugins, "%s/plugins", home);
  mkdir(plugins, 0755);
  snprintf(config, sizeof config, "%s/host.cfg", home);
  file = fopen(config, "w");
  if (file == NULL) exit(2);
  fprintf(file, "BASE/TEMP = %s\nBASE/PLUGIN_PATH = %s\n", home, plugins);
  fclose(file);
  setenv("VQ_CONFIG_FILE", config, 1);
}

/* Builds the job through the tables; answers its document text (copied). */
static char* build(vqwf_handle* engine, RecordingSink* sink) {
  static const char* ids[3] = {"first", "second", "third"};
  vqwf_handle* job = ENTRY(HandleFn, engine, VQWF_ENGINE_CREATEJOB)(engine);
  const char* xml = NULL;
  int length = 0, i;
  char* copy;
  CHECK(job != NULL);
  if (job == NULL) return NULL;
  ENTRY(SinkFn, job, VQWF_JOB_SETERRORSINK)(job, &sink->base);
  for (i = 0; i < 3; i++) {
    vqwf_handle* node = ENTRY(HandleTwoTextsFn, job, VQWF_JOB_CREATENODE)(job, "FORK", ids[i]);
    vqwf_handle *value, *mapping;
    CHECK(node != NULL);
    if (node == NULL) continue;
    value = ENTRY(HandleTextFn, node, VQWF_JOBNODE_CREATEDEFAULTVALUE)(node, "GREETING");
    CHECK(value != NULL);
    CHECK(ENTRY(IntCellFn, value, VQWF_DEFAULTVALUE_SETVALUE)(value, 0, 0, ids[i]) == 0);
    ENTRY(VoidFn, value, VQWF_DEFAULTVALUE_RELEASE)(value);
    mapping = ENTRY(HandleTextFn, node, VQWF_JOBNODE_CREATEMAPPING)(node, "INPUT");
    CHECK(mapping != NULL);
    CHECK(ENTRY(IntIntFn, mapping, VQWF_MAPPING_SETMAPPINGTYPE)(mapping, 2) == 0);
    CHECK(ENTRY(IntTwoTextsFn, mapping, VQWF_MAPPING_ADDCOLUMNMAPPING)(mapping, "src", "dst") == 0);
    CHECK(ENTRY(IntTextFn, mapping, VQWF_MAPPING_SETSOURCE)(mapping, "${VALUE}") == 0);
    ENTRY(VoidFn, mapping, VQWF_MAPPING_RELEASE)(mapping);
    ENTRY(VoidFn, node, VQWF_JOBNODE_RELEASE)(node);
  }
  {
    vqwf_handle* definition = ENTRY(HandleTextFn, job, VQWF_JOB_CREATEVARIABLEDEFINITION)(job, "RESULT");
    vqwf_handle* resource = ENTRY(HandleTwoTextsFn, job, VQWF_JOB_CREATERESOURCE)(job, "FILE", "input");
    CHECK(definition != NULL && resource != NULL);
    CHECK(ENTRY(IntTextFn, definition, VQWF_VARDEF_SETDESCRIPTION)(definition, "what comes out") == 0);
    /* The location is an XML element; only the length given is read. */
    CHECK(ENTRY(IntTextLengthFn, resource, VQWF_RESOURCE_SETLOCATION)(resource, LOCATION "and more",
                                                                      (int)strlen(LOCATION)) == 0);
    CHECK(ENTRY(IntTextFn, resource, VQWF_RESOURCE_SETEXTRA)(resource, "extra") == 0);
    CHECK(strcmp(ENTRY(TextFn, resource, VQWF_RESOURCE_GETEXTRA)(resource), "extra") == 0);
    ENTRY(VoidFn, definition, VQWF_VARDEF_RELEASE)(definition);
    ENTRY(VoidFn, resource, VQWF_RESOURCE_RELEASE)(resource);
  }
  CHECK(ENTRY(IntTextOutFn, job, VQWF_JOB_TOXML)(job, &xml, &length) == 0);
  if (sink->count > 0) fprintf(stderr, "the job reported: %s\n", sink->last);
  CHECK(xml != NULL && (int)strlen(xml) == length);
  copy = xml != NULL ? strdup(xml) : NULL;
  ENTRY(VoidFn, job, VQWF_JOB_RELEASE)(job);
  return copy;
}

/* Reads the document back and checks every text. */
static void verify(vqwf_handle* engine, const char* xml) {
  vqwf_handle* job = ENTRY(HandleTextLengthFn, engine, VQWF_ENGINE_CONVERTJOB)(engine, xml, (int)strlen(xml));
  static const char* ids[3] = {"first", "second", "third"};
  int i, notFound = -1;
  CHECK(job != NULL);
  if (job == NULL) return;
  CHECK(ENTRY(IntFn, job, VQWF_JOB_GETNODECOUNT)(job) == 3);
  for (i = 0; i < 3; i++) {
    vqwf_handle* node = ENTRY(HandleTextOutFn, job, VQWF_JOB_FINDNODE)(job, ids[i], &notFound);
    vqwf_handle *value, *mapping;
    const char *source = NULL, *target = NULL;
    typedef int (*PairFn)(vqwf_handle*, int, const char**, const char**);
    CHECK(node != NULL && notFound == 0);
    if (node == NULL) continue;
    CHECK(strcmp(ENTRY(TextFn, node, VQWF_JOBNODE_GETID)(node), ids[i]) == 0);
    value = ENTRY(HandleTextOutFn, node, VQWF_JOBNODE_FINDDEFAULTVALUE)(node, "GREETING", &notFound);
    CHECK(notFound == 0);
    CHECK(strcmp(ENTRY(TextCellFn, value, VQWF_DEFAULTVALUE_GETVALUE)(value, 0, 0), ids[i]) == 0);
    ENTRY(VoidFn, value, VQWF_DEFAULTVALUE_RELEASE)(value);
    mapping = ENTRY(HandleTextOutFn, node, VQWF_JOBNODE_FINDMAPPING)(node, "INPUT", &notFound);
    CHECK(notFound == 0);
    CHECK(ENTRY(IntFn, mapping, VQWF_MAPPING_GETMAPPINGTYPE)(mapping) == 2);
    CHECK(strcmp(ENTRY(TextFn, mapping, VQWF_MAPPING_GETSOURCE)(mapping), "${VALUE}") == 0);
    CHECK(ENTRY(PairFn, mapping, VQWF_MAPPING_GETCOLUMNMAPPING)(mapping, 0, &source, &target) == 0);
    CHECK(strcmp(source, "src") == 0 && strcmp(target, "dst") == 0);
    ENTRY(VoidFn, mapping, VQWF_MAPPING_RELEASE)(mapping);
    ENTRY(VoidFn, node, VQWF_JOBNODE_RELEASE)(node);
  }
  {
    vqwf_handle* definition = ENTRY(HandleTextOutFn, job, VQWF_JOB_FINDVARIABLEDEFINITION)(job, "RESULT", &notFound);
    vqwf_handle* resource = ENTRY(HandleTextOutFn, job, VQWF_JOB_FINDRESOURCE)(job, "input", &notFound);
    const char* location = NULL;
    int length = -1;
    CHECK(strcmp(ENTRY(TextFn, definition, VQWF_VARDEF_GETDESCRIPTION)(definition), "what comes out") == 0);
    CHECK(ENTRY(IntTextOutFn, resource, VQWF_RESOURCE_GETLOCATION)(resource, &location, &length) == 0);
    CHECK(strstr(location, "/data/in.csv") != NULL && length == (int)strlen(location));
    CHECK(strcmp(ENTRY(TextFn, resource, VQWF_RESOURCE_GETTYPE)(resource), "FILE") == 0);
    ENTRY(VoidFn, definition, VQWF_VARDEF_RELEASE)(definition);
    ENTRY(VoidFn, resource, VQWF_RESOURCE_RELEASE)(resource);
  }
  ENTRY(VoidFn, job, VQWF_JOB_RELEASE)(job);
}

int main(void) {
  char home[512], command[600];
  RecordingSink writer = {{sink_table}, 0, ""}, reader = {{sink_table}, 0, ""}, jobs = {{sink_table}, 0, ""};
  vqwf_handle *first, *second;
  char* xml;
  configure(home, sizeof home);
  first = vqwfEngineCreate(0, &writer.base);
  second = vqwfEngineCreate(0x80000000u, &reader.base);
  CHECK(first != NULL && second != NULL);
  if (first != NULL && second != NULL) {
    xml = build(first, &jobs);
    CHECK(xml != NULL);
    if (xml != NULL) verify(second, xml);
    free(xml);
    /* A lookup that finds nothing reaches the job's and the engine's sinks. */
    {
      vqwf_handle* job = ENTRY(HandleFn, first, VQWF_ENGINE_CREATEJOB)(first);
      int notFound = 0;
      vqwf_handle* node;
      ENTRY(SinkFn, job, VQWF_JOB_SETERRORSINK)(job, &jobs.base);
      jobs.count = writer.count = 0;
      node = ENTRY(HandleTextOutFn, job, VQWF_JOB_FINDNODE)(job, "missing", &notFound);
      CHECK(node != NULL && notFound == 1 && node->object == NULL);
      CHECK(jobs.count == 1 && writer.count == 1 && strcmp(jobs.last, writer.last) == 0);
      ENTRY(VoidFn, node, VQWF_JOBNODE_RELEASE)(node);
      ENTRY(VoidFn, job, VQWF_JOB_RELEASE)(job);
    }
  }
  CHECK(reader.count == 0);
  if (first != NULL) ENTRY(VoidFn, first, VQWF_ENGINE_RELEASE)(first);
  if (second != NULL) ENTRY(VoidFn, second, VQWF_ENGINE_RELEASE)(second);
  snprintf(command, sizeof command, "rm -rf '%s'", home);
  if (system(command) != 0) fprintf(stderr, "could not remove %s\n", home);
  if (failures == 0) printf("vqwf_c_host: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
