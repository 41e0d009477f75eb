// Fuzzes the plain-function interface: each input is a sequence of entry
// calls over a small job (two nodes, a table value, a mapping, a resource,
// a definition, the property set, the execution and an exec node), every
// call chosen by a byte, with a fuzzed index and text. Nothing may crash or leak, and every result must
// be one its table allows (0/-1 or 0/1, a count of 0 or more, a text that
// is never null where the table gives texts).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "cfgfile.h"
#include "vqflowrun.h"

namespace {

// Calls entry number slot of the handle's own function table, passing the handle first. The
// function type is built from R and the argument types as written at the call, so those must match
// the entry exactly: 0 and 0u select different types, and an entry that returns a text or nothing
// needs R spelled out.
template <class R = int, class... A>
R call(vqwf_handle* handle, int slot, A... args) {
  using Fn = R (*)(vqwf_handle*, A...);
  return reinterpret_cast<Fn>(handle->table[slot])(handle, args...);
}

void need(bool ok) {
  if (!ok) abort();
}
// Accepts 0 or the single failure code given; GETINPUTAT signals failure with 1, the other callers
// pass -1.
void zeroOr(int rc, int failure) { need(rc == 0 || rc == failure); }

vqwf_handle* engine() {
  static vqwf_handle* made = [] {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char home[] = "/tmp/vqfuzzwfplain-XXXXXX";
    if (mkdtemp(home) == nullptr) abort();
    std::string plugins = std::string(home) + "/plugins";
    mkdir(plugins.c_str(), 0755);
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", home, nullptr, 0);
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", plugins.c_str(), nullptr, 0);
    vqwf_handle* e = vqwfEngineCreate(0x80000000u, nullptr);
    if (e == nullptr) abort();
    return e;
  }();
  return made;
}

/* The execution of a job kept for the whole run (an execution is costly to
** make); each input's job variables are removed after it. */
vqwf_handle* execution() {
  // The job behind this execution is separate from the job each input makes, and neither handle is
  // released, so both last until the process ends.
  static vqwf_handle* made = [] {
    vqwf_handle* job = call<vqwf_handle*>(engine(), VQWF_ENGINE_CREATEJOB);
    vqwf_handle* exec = job != nullptr ? call<vqwf_handle*>(job, VQWF_JOB_GETEXEC) : nullptr;
    if (exec == nullptr) abort();
    return exec;
  }();
  return made;
}

/* The input as a stream: bytes, 32-bit indexes and texts cut by a 0 byte. */
struct Input {
  const uint8_t* data;
  // Never passes size. Reads beyond the end give 0 or an empty text, so a step cut off by the end
  // of the input still gets all its arguments.
  size_t size, at = 0;
  int byte() { return at < size ? data[at++] : 0; }
  int index() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v = (v << 8) | (uint32_t)byte();
    /* Small indexes mostly, the edges sometimes. */
    switch (v & 3) {
      // The low two bits choose the case and the rest give the value. Bytes 00 00 00 08 make v 8,
      // so case 0 returns 2 % 4 = 2; 00 00 00 05 gives -1. The shift keeps the cast positive, so
      // the result is 0 to 3.
      case 0: return (int)(v >> 2) % 4;
      case 1: return -1;
      case 2: return 2147483647;
      // Negative when the first of the four bytes is 0x80 or more.
      default: return (int)v;
    }
  }
  std::string text() {
    std::string t;
    while (at < size && data[at] != 0 && t.size() < 4096) t += (char)data[at++];
    // Steps over the 0 that ended the text. After a stop at the 4096 limit, the byte dropped is an
    // ordinary one.
    if (at < size) at++;
    return t;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vqwf_handle* e = engine();
  vqwf_handle* job = call<vqwf_handle*>(e, VQWF_ENGINE_CREATEJOB);
  need(job != nullptr);
  // Case 6 relies on these two nodes when it expects a count of at least 2. Node a carries the
  // default value, node b the mapping.
  vqwf_handle* nodes[2] = {call<vqwf_handle*>(job, VQWF_JOB_CREATENODE, "FORK", "a"),
                           call<vqwf_handle*>(job, VQWF_JOB_CREATENODE, "FORK", "b")};
  vqwf_handle* value = call<vqwf_handle*>(nodes[0], VQWF_JOBNODE_CREATEDEFAULTVALUE, "v");
  vqwf_handle* jobValue = call<vqwf_handle*>(job, VQWF_JOB_CREATEDEFAULTVALUE, "jv");
  vqwf_handle* mapping = call<vqwf_handle*>(nodes[1], VQWF_JOBNODE_CREATEMAPPING, "IN");
  vqwf_handle* resource = call<vqwf_handle*>(job, VQWF_JOB_CREATERESOURCE, "FILE", "r");
  vqwf_handle* definition = call<vqwf_handle*>(job, VQWF_JOB_CREATEVARIABLEDEFINITION, "d");
  vqwf_handle* set = call<vqwf_handle*>(job, VQWF_JOB_GETPROPERTYSET);
  need(nodes[0] && nodes[1] && value && jobValue && mapping && resource && definition && set);
  // 2 is the highest type case 13 accepts. jobValue keeps the type it was created with until case
  // 12 changes it.
  call<int>(value, VQWF_DEFAULTVALUE_SETTYPE, 2);
  vqwf_handle* exec = execution();

  Input in{data, size};
  // A step takes at least its operation byte, so the loop ends with the input or after 64 steps.
  for (int steps = 0; steps < 64 && in.at < in.size; steps++) {
    int op = in.byte() % 31;
    // i is read before j. The bytes 08, 00 00 00 04, 00 00 00 08 give op 8, i 1 and j 2, which
    // asks jobValue for its value at 1, 2.
    int i = in.index(), j = in.index();
    std::string t = in.text();
    const char* s = t.c_str();
    // Parity ties each case to one object: 7, 9, 11 and 13 work on value, 8, 10 and 12 on
    // jobValue. Renumbering a case can therefore change its target.
    vqwf_handle* dv = (op & 1) ? value : jobValue;
    switch (op) {
      case 0: zeroOr(call(job, VQWF_JOB_SETINPUTSTEXT, s), -1); break;
      case 1: zeroOr(call(job, VQWF_JOB_SETINPUT, s, s), -1); break;
      case 2: {
        const char* got = call<const char*>(job, VQWF_JOB_GETINPUT, s);
        need(got != nullptr);
        break;
      }
      case 3: {
        const char *name = nullptr, *val = nullptr;
        zeroOr(call(job, VQWF_JOB_GETINPUTAT, i, &name, &val), 1);
        // Holds for a refused index too: both pointers must be set even when the call returns 1.
        need(name != nullptr && val != nullptr);
        break;
      }
      case 4: zeroOr(call(job, VQWF_JOB_PASTEXML, s, (int)t.size()), -1); break;
      case 5: {
        int notFound = -1;
        vqwf_handle* n = call<vqwf_handle*>(job, VQWF_JOB_FINDNODE, s, &notFound);
        // A missing node still yields a handle, one whose object is null exactly when notFound is
        // 1. That handle must answer GETID with a text and is released like a real one.
        need(n != nullptr && (notFound == 0 || notFound == 1) && (notFound == 1) == (n->object == nullptr));
        need(call<const char*>(n, VQWF_JOBNODE_GETID) != nullptr);
        call<void>(n, VQWF_JOBNODE_RELEASE);
        break;
      }
      case 6: need(call(job, VQWF_JOB_GETNODECOUNT) >= 2); break;
      case 7: zeroOr(call(dv, VQWF_DEFAULTVALUE_SETVALUE, i, j, s), -1); break;
      case 8: need(call<const char*>(dv, VQWF_DEFAULTVALUE_GETVALUE, i, j) != nullptr); break;
      case 9: need(call(dv, VQWF_DEFAULTVALUE_ADDCOLUMN, s) >= -1); break;
      case 10: need(call(dv, VQWF_DEFAULTVALUE_ADDROW) >= -1); break;
      case 11: zeroOr(call(dv, VQWF_DEFAULTVALUE_DELETEROW, i), -1); break;
      case 12: zeroOr(call(dv, VQWF_DEFAULTVALUE_SETTYPE, i), -1); break;
      case 13: {
        int type = call(dv, VQWF_DEFAULTVALUE_GETTYPE);
        need(type >= 0 && type <= 2);
        break;
      }
      case 14: zeroOr(call(mapping, VQWF_MAPPING_SETMAPPINGTYPE, i), -1); break;
      case 15: zeroOr(call(mapping, VQWF_MAPPING_ADDCOLUMNMAPPING, s, s), -1); break;
      case 16: {
        const char *a = nullptr, *b = nullptr;
        // Every index has to succeed with two texts, including -1 and those past the last mapping.
        need(call(mapping, VQWF_MAPPING_GETCOLUMNMAPPING, i, &a, &b) == 0 && a && b);
        break;
      }
      // Half the length is passed, so the location ends before the text's terminator: "abcdef"
      // goes in with length 3.
      case 17: zeroOr(call(resource, VQWF_RESOURCE_SETLOCATION, s, (int)(t.size() / 2)), -1); break;
      case 18: {
        const char* loc = nullptr;
        int length = -1;
        // The length starts at -1, which as size_t equals no strlen, so a call that leaves it
        // unwritten fails here.
        need(call(resource, VQWF_RESOURCE_GETLOCATION, &loc, &length) == 0 && loc && (size_t)length == strlen(loc));
        break;
      }
      case 19: need(call(definition, VQWF_VARDEF_ADDCOLUMN, s) >= -1); break;
      case 20: {
        // The comma operator sets the scope before reading it back; whatever i was, the scope read
        // must lie in 0 to 3.
        int scope = (zeroOr(call(definition, VQWF_VARDEF_SETSCOPE, i), -1), call(definition, VQWF_VARDEF_GETSCOPE));
        need(scope >= 0 && scope <= 3);
        break;
      }
      case 21: {
        vqwf_handle* p = call<vqwf_handle*>(set, VQWF_PROPERTYSET_TAKEPROPERTY, s);
        need(p != nullptr);
        // The remainder keeps the sign of i, so the type passed ranges from -7 to 7.
        call<void>(p, VQWF_PROPERTY_SETVALUE, i % 8, s);
        need(call<const char*>(p, VQWF_PROPERTY_GETVALUE, j) != nullptr);
        call<void>(p, VQWF_PROPERTY_RELEASE);
        break;
      }
      case 22: {
        const char* xml = nullptr;
        int length = -1;
        // Failure is an allowed answer. On success the length must match strlen, which rules out a
        // 0 byte inside the document.
        if (call(job, VQWF_JOB_TOXML, &xml, &length) == 0) need(xml && (size_t)length == strlen(xml));
        break;
      }
      case 23: zeroOr(call(exec, VQWF_EXEC_SETJOBINPUTSTEXT, s), -1); break;
      case 24: {
        const char* got = nullptr;
        int type = -1, failed = 0;
        if (call(exec, VQWF_EXEC_GETJOBVARIABLE, s, &got, &type, &failed) == 0) need(got && type >= 0 && type <= 2);
        else need(failed == 1);
        break;
      }
      case 25: zeroOr(call(exec, VQWF_EXEC_SETJOBVARIABLE, s, s, i), -1); break;
      case 26: {
        int count = -1;
        if (call(exec, VQWF_EXEC_GETJOBVARIABLECOUNT, &count) == 0) need(count >= 0);
        const char *name = nullptr, *val = nullptr;
        int type = -1;
        // Comparing the pointers checks that the two texts lie in different buffers, so returning
        // one does not overwrite the other.
        if (call(exec, VQWF_EXEC_GETJOBVARIABLEAT, i, &name, &val, &type) == 0) need(name && val && name != val);
        break;
      }
      case 27: {
        vqwf_cursor* view = call<vqwf_cursor*>(exec, VQWF_EXEC_OPENGLOBALWORKTABLE, s);
        // A cursor has a table of its own and is no vqwf_handle, so call() does not fit and the
        // cast is written out. Null is an accepted answer.
        if (view != nullptr) reinterpret_cast<void (*)(vqwf_cursor*)>(view->table[VQWF_CURSOR_RELEASE])(view);
        break;
      }
      case 28: {
        /* no discovery has run: every cell is refused */
        need(call<const char*>(nodes[0], VQWF_JOBNODE_GETDISCOVERYVALUE, i, j) == nullptr);
        int rows = -1, columns = -1;
        if (call(nodes[1], VQWF_JOBNODE_GETREQUIREMENTS, &rows, &columns) == 0) {
          need(rows >= 0 && columns >= 0);
          const char* cell = call<const char*>(nodes[1], VQWF_JOBNODE_GETREQUIREMENTVALUE, i, j);
          // Null is allowed only outside the reported size. With 2 rows and 3 columns, cell 1, 2
          // must have a text while 2, 0 may be null.
          need(cell != nullptr || i < 0 || j < 0 || i >= rows || j >= columns);
        }
        break;
      }
      case 29: {
        zeroOr(call(exec, VQWF_EXEC_SETOPTIONS, (unsigned)i), -1);
        // Starts above the permitted maximum of 7, so a successful call that writes nothing is
        // caught.
        unsigned options = 99;
        if (call(exec, VQWF_EXEC_GETOPTIONS, &options) == 0) need(options <= 7);
        zeroOr(call(exec, VQWF_EXEC_TERMINATE, i), -1);
        break;
      }
      // Reached by op 30 alone, since the remainder is at most 30 and 0 to 29 have cases.
      default: {
        vqwf_handle* node = nullptr;
        zeroOr(call(job, VQWF_JOB_LOADNODEXML, s, (int)t.size(), &node), -1);
        if (node != nullptr) call<void>(node, VQWF_JOBNODE_RELEASE);
        break;
      }
    }
  }
  // The execution is shared by all inputs, so its work tables and options are reset here;
  // otherwise one input's result could depend on those before it.
  zeroOr(call(exec, VQWF_EXEC_REMOVEALLGLOBALWORKTABLES), -1);
  zeroOr(call(exec, VQWF_EXEC_SETOPTIONS, 0u), -1);
  // Handles go in the reverse order of their creation, the job last.
  call<void>(set, VQWF_PROPERTYSET_RELEASE);
  call<void>(definition, VQWF_VARDEF_RELEASE);
  call<void>(resource, VQWF_RESOURCE_RELEASE);
  call<void>(mapping, VQWF_MAPPING_RELEASE);
  call<void>(jobValue, VQWF_DEFAULTVALUE_RELEASE);
  call<void>(value, VQWF_DEFAULTVALUE_RELEASE);
  call<void>(nodes[1], VQWF_JOBNODE_RELEASE);
  call<void>(nodes[0], VQWF_JOBNODE_RELEASE);
  call<void>(job, VQWF_JOB_RELEASE);
  return 0;
}
