/*
** What the tool mains of this folder share: their entry points, and the one
** way each of them takes the value that follows an option.
*/
#ifndef PM_TOOL_ARGS_H
#define PM_TOOL_ARGS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The tool mains; each runs only through p_run_main. */
int _mkdic(int argc, char** argv);
int _trst(int argc, char** argv);
int _isin(int argc, char** argv);
int _union(int argc, char** argv);
int _tsort(int argc, char** argv);
int _classifier(int argc, char** argv);
int _generalize(int argc, char** argv);
int _extrac(int argc, char** argv);
int _tkize(int argc, char** argv);
int _cl_matcher(int argc, char** argv);

/* _tsort's sort of the lines of input into output ("-": standard input or
** output), order 0 bytes or 1 fields; and its writer of run number run. */
void sort_lines_file(const char* input, const char* output, int order, int descending, int unique);
void write_sort_run(uint32_t run, uint32_t n, char** lines, int unique);

/* The argument after argv[i], or NULL when argv[i] is the last one: then
** missing (or, when NULL, "Missing argument after %s.\n" with argv[i]) is
** written to the thread's standard error and the tool gives up. */
const char* tool_value(int argc, char** argv, int i, const char* missing);
/* Whether argv[i + 1] exists. */
int tool_has_next(int argc, int i);
/* The release rule of a byte automaton read or built by a tool: freed when
** its count is below 2 and it has no owner, else one reference dropped
** when it has none. */
struct AT_L13;
void tool_release_atl13(struct AT_L13* a);
/* The generic form of an object on out: header (106, 543) and the object's
** write operation; the object is then released with owner 0. */
struct FSOBJECT;
struct vstream;
void tool_write_generic(struct vstream* out, struct FSOBJECT* fso);

#ifdef __cplusplus
}
#endif
#endif /* PM_TOOL_ARGS_H */
