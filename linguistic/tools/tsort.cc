/*
** _tsort: sorts the lines of one in-memory file into another, keeping at
** most about ten million bytes of line text in memory. A larger input is cut
** into sorted runs held in the thread's files "tmp.tsort0", "tmp.tsort1", ...
** that a priority queue then merges; the run files are removed at the end.
*/
#include <stdio.h>
#include <string.h>

#include "fs_frame.h"
#include "heaps.h"
#include "p_error.h"
#include "p_track.h"
#include "tool_args.h"
#include "tool_options.h"

namespace {

const uint64_t kTextLimit = 10000000;  // bytes of line text per run
const uint64_t kTextBuffer = 10000010;
const uint32_t kNoRun = 4294967295u;

// Byte order: unsigned bytes, a prefix first.
int cmp_bytes(const char* a, const char* b) {
  const unsigned char* x = (const unsigned char*)a;
  const unsigned char* y = (const unsigned char*)b;
  while (*x != 0 && *x == *y) x++, y++;
  return (int)*x - (int)*y;
}

// Field order on the first two comma-separated fields, applied as stated:
// it is not symmetric.
int cmp_fields(const char* a, const char* b) {
  const unsigned char* x = (const unsigned char*)a;
  const unsigned char* y = (const unsigned char*)b;
  while (*x != 0 && *x != ',' && *y != 0 && *y != ',') {
    if (*x != *y) return *x > *y ? 1 : -1;
    x++, y++;
  }
  if (*x != ',') return 1;
  if (*y != ',') return *y != 0 ? -1 : 0;
  x++, y++;
  while (*x != 0 && *x != ',' && *y != 0 && *y != ',') {
    if (*x != *y) return *x > *y ? 1 : -1;
    x++, y++;
  }
  return 0;
}

enum sort_order { ORDER_BYTES, ORDER_FIELDS };

// The order in force for this run of the tool: the heap callbacks take no
// context, so the sort records it here for its own thread.
thread_local int (*line_cmp)(const char*, const char*) = cmp_bytes;
thread_local int line_sign = 1;

int cmp_line_ptrs(const void* a, const void* b) { return line_sign * line_cmp(*(char* const*)a, *(char* const*)b); }

struct run_head {
  uint32_t run;
  dstr* text;
};

int cmp_heads(const void* a, const void* b) {
  return line_sign * line_cmp(((const run_head*)a)->text->text, ((const run_head*)b)->text->text);
}

void run_name(char* name, uint32_t run) { snprintf(name, 32, "tmp.tsort%u", run); }

vstream* open_output(const char* name) {
  if (strcmp(name, "-") == 0) return p_stdout();
  vstream* vs = p_fopen(name, "w");
  if (vs == nullptr) p_reportf(P_ERROR, "%s: cannot open file for writing\n", name);
  return vs;
}

// The stored lines in order to vs, with unique leaving out a line equal to
// the one before it.
void write_lines(vstream* vs, char** lines, uint32_t n, int unique) {
  for (uint32_t i = 0; i < n; i++) {
    if (unique && i > 0 && cmp_line_ptrs(&lines[i - 1], &lines[i]) == 0) continue;
    p_fprintf(vs, "%s\n", lines[i]);
  }
}

// The lines read so far: their text one after another, each ended by a NUL.
struct line_store {
  char* text;
  uint64_t size;      // bytes of the text buffer
  uint64_t used;      // bytes stored, NULs included
  uint64_t line_text; // bytes of line text stored
  char** lines;
  uint32_t count;
  uint32_t capacity;
};

void store_line(line_store* s, const char* line, uint64_t n) {
  if (s->used + n + 1 > s->size) {
    // Only a line longer than the whole buffer gets here, into an empty
    // store: the buffer is sized for it once.
    char* bigger = (char*)p_alloc((uint32_t)(n + 1 + 16));
    p_free(s->text);
    s->text = bigger;
    s->size = n + 1 + 16;
  }
  if (s->count == s->capacity) {
    uint32_t cap = s->capacity ? 2 * s->capacity : 1024;
    char** grown = (char**)p_alloc(cap * (uint32_t)sizeof(char*));
    if (s->count) memcpy(grown, s->lines, s->count * sizeof(char*));
    p_free(s->lines);
    s->lines = grown;
    s->capacity = cap;
  }
  memcpy(s->text + s->used, line, n + 1);
  s->lines[s->count++] = s->text + s->used;
  s->used += n + 1;
  s->line_text += n;
}

// The pointers refer into the text buffer; a grown buffer is made only for
// an empty store, so none dangles.
void clear_store(line_store* s) {
  s->used = 0;
  s->line_text = 0;
  s->count = 0;
}

void sort_store(line_store* s) { heapsort_pqueue(s->lines, s->count, (uint32_t)sizeof(char*), cmp_line_ptrs, nullptr); }

}  // namespace

/* Writes the n lines of run number run into "tmp.tsort<run>". */
extern "C" void write_sort_run(uint32_t run, uint32_t n, char** lines, int unique) {
  char name[32];
  run_name(name, run);
  vstream* vs = p_fopen(name, "w");
  if (vs == nullptr) {
    p_reportf(P_ERROR, "%s: cannot open file for writing\n", name);
    return;
  }
  write_lines(vs, lines, n, unique);
  end_cookie_fs(vs);
  p_fclose(vs);
}

/* Sorts the lines of input into output ("-": the thread's standard input
** or output) in byte order (order 0) or field order (1). */
extern "C" void sort_lines_file(const char* input, const char* output, int order, int descending, int unique) {
  line_cmp = order == ORDER_FIELDS ? cmp_fields : cmp_bytes;
  line_sign = descending && order != ORDER_FIELDS ? -1 : 1;
  bool in_named = strcmp(input, "-") != 0;
  vstream* in = in_named ? p_fopen(input, "r") : p_stdin();
  if (in == nullptr) return;

  line_store s = {};
  s.size = kTextBuffer;
  s.text = (char*)p_alloc((uint32_t)s.size);
  dstr* line = init_dstr(1024);
  uint32_t runs = 0;
  while (read_line_dstr(line, in)) {
    uint64_t n = line->length;
    if (n == 0) continue;
    if (s.count > 0 && s.used + n > kTextLimit) {
      sort_store(&s);
      write_sort_run(runs++, s.count, s.lines, unique);
      clear_store(&s);
    }
    store_line(&s, line->text, n);
  }
  if (in_named) p_fclose(in);

  sort_store(&s);
  if (runs == 0) {
    vstream* out = open_output(output);
    if (out != nullptr) {
      write_lines(out, s.lines, s.count, unique);
      if (out != p_stdout()) p_fclose(out);
    }
  } else {
    write_sort_run(runs++, s.count, s.lines, unique);
    clear_store(&s);
    vstream** files = (vstream**)p_calloc(runs * (uint32_t)sizeof(vstream*));
    run_head* heads = (run_head*)p_calloc(runs * (uint32_t)sizeof(run_head));
    pqueue* q = init_pqueue(runs, cmp_heads);
    q->order = 0;  // the least line at the root
    char name[32];
    for (uint32_t r = 0; r < runs; r++) {
      run_name(name, r);
      files[r] = p_fopen(name, "r");
      heads[r].run = r;
      heads[r].text = init_dstr(1024);
      if (files[r] != nullptr && read_line_dstr(heads[r].text, files[r])) push_pqueue(q, &heads[r]);
    }
    vstream* out = open_output(output);
    dstr* last = init_dstr(1024);
    uint32_t last_run = kNoRun;
    while (out != nullptr && q->count > 0) {
      run_head* top = (run_head*)q->elems->data[0];
      bool repeat = unique && last_run != kNoRun && top->run != last_run &&
                    line_sign * line_cmp(last->text, top->text->text) == 0;
      if (!repeat) p_fprintf(out, "%s\n", top->text->text);
      set_dstr(last, top->text->text);
      last_run = top->run;
      if (!read_line_dstr(top->text, files[top->run])) {
        p_fclose(files[top->run]);
        files[top->run] = nullptr;
        q->elems->data[0] = q->elems->data[q->count - 1];
        q->count--;
      }
      if (q->count > 0) sift_down_pqueue(q);
    }
    if (out != nullptr && out != p_stdout()) p_fclose(out);
    for (uint32_t r = 0; r < runs; r++) {
      if (files[r] != nullptr) p_fclose(files[r]);
      rm_dstr(heads[r].text);
      run_name(name, r);
      p_remove(name);
    }
    rm_dstr(last);
    rm_pqueue(q);
    p_free(heads);
    p_free(files);
  }
  rm_dstr(line);
  p_free(s.lines);
  p_free(s.text);
}

extern "C" int _tsort(int argc, char** argv) {
  parse_global_options(&argc, &argv);
  int unique = 0, descending = 0, order = ORDER_BYTES;
  for (int i = 0; i < argc; i++) {
    if (strcmp(argv[i], "-u") == 0) unique = 1;
    else if (strcmp(argv[i], "-r") == 0) descending = 1;
    else if (strcmp(argv[i], "-field") == 0) order = ORDER_FIELDS;
    else if (strcmp(argv[i], "-h") == 0) {
      p_fputs("_tsort FILE1 FILE2 [-u] [-r] [-n] [-field]\n", p_stdout());
      p_throw();
    }
  }
  if (argc < 3) {
    p_fprintf(p_stderr(), "Missing argument after %s.\n", argv[argc - 1]);
    return 1;
  }
  sort_lines_file(argv[1], argv[2], order, descending, unique);
  return 0;
}
