/*
** Reference records and the pending-exception model. A reference handed
** to the host (jobject, jclass, jstring, jarray, jthrowable) is the
** address of a counted record. Classes are shared per VM by name and
** remote objects per VM by id, so one remote object has one record;
** strings, arrays and exceptions are local records whose contents reach
** the Java side only as call arguments. The built-in exceptions are
** static records that are never counted or freed. An environment has at
** most one pending exception; raising one releases the one before.
**
** Tested by vqjni_jni_test.cc and vqjni_env_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <unordered_map>

#include "vqjni_internal.h"

// Hands out counted records for Java classes, objects, strings, arrays and exceptions and takes
// them apart when the last holder lets go. A new record starts with a count of 1 that belongs to
// the caller. The two maps hold uncounted pointers guarded by vm->lock, so a release that reaches
// zero looks at the count again under that lock before the record is unmapped and freed. Finders
// search the map first, ask Java outside the lock if they must, and then insert. Failures end in
// vqjniRaise, which swaps env->pending, and a throw arriving from Java takes the same way through
// vqjniOnThrow.
struct vqjniRefMaps {
  std::unordered_map<std::string, vqjniRef*> classes;
  std::unordered_map<int64_t, vqjniRef*> objects;
  /* The member IDs of classes already released: IDs handed to the host
  ** stay valid until the VM goes. */
  vqjniFieldID* retired_fields = nullptr;
  vqjniMethodID* retired_methods = nullptr;
};

namespace {

// Builds the record by value for the file-level variables below. The id of -1 says that no Java
// object stands behind it, and is_static makes retain and release return before they touch the
// count. That is also why the constant text may be stored through const_cast: no path reaches free
// with it.
vqjniRef static_record(int kind, const char* name, vqjniRef* ex_class, vqjniRef* message) {
  vqjniRef r{};
  r.remote_id = -1;
  r.refs.value = 1;
  r.is_static = true;
  r.kind = kind;
  if (kind == VQJNI_REF_CLASS) {
    r.name = const_cast<char*>(name);
    r.name_len = strlen(name);
  } else if (kind == VQJNI_REF_STRING) {
    r.text = const_cast<char*>(name);
    r.length = (uint32_t)strlen(name);
  }
  r.ex_class = ex_class;
  r.message = message;
  return r;
}

}  // namespace

// Defines three linked records per exception: class, message and the exception pointing at both.
// Only the exception is visible to other sources. The last definition has no semicolon, so each
// use supplies it.
#define VQJNI_BUILTIN(var, cls, text)                                                       \
  static vqjniRef var##_class = static_record(VQJNI_REF_CLASS, cls, nullptr, nullptr);      \
  static vqjniRef var##_message = static_record(VQJNI_REF_STRING, text, nullptr, nullptr);  \
  vqjniRef var = static_record(VQJNI_REF_EXCEPTION, nullptr, &var##_class, &var##_message)

VQJNI_BUILTIN(vqjni_exc_connection_lost, "java/io/EOFException", "The Java Proxy connection was lost.");
VQJNI_BUILTIN(vqjni_exc_illegal_argument, "java/lang/IllegalArgumentException", "Illegal argument received.");
VQJNI_BUILTIN(vqjni_exc_index_out_of_bounds, "java/lang/IndexOutOfBoundsException",
              "Index is beyond the number of elements.");
VQJNI_BUILTIN(vqjni_exc_null_pointer, "java/lang/NullPointerException", "NULL pointer.");
VQJNI_BUILTIN(vqjni_exc_out_of_memory, "java/lang/OutOfMemoryException", "Failed due to lack of memory.");
VQJNI_BUILTIN(vqjni_exc_unsupported, "java/lang/UnsupportedOperationException",
              "The requested operation is not supported.");

// Writes the class name in dotted form, cut to fit and terminated. With a size of 8,
// "java/io/EOFException" gives n = 7 and "java.io". A missing exception, class or name gives the
// empty string; a size of 0 leaves the buffer untouched.
const char* vqjniExceptionClassName(const vqjniRef* ex, char* buffer, size_t size) {
  if (size == 0) return "";
  buffer[0] = '\0';
  if (ex == nullptr || ex->ex_class == nullptr || ex->ex_class->name == nullptr) return buffer;
  size_t n = ex->ex_class->name_len < size - 1 ? ex->ex_class->name_len : size - 1;
  for (size_t i = 0; i < n; i++) buffer[i] = ex->ex_class->name[i] == '/' ? '.' : ex->ex_class->name[i];
  buffer[n] = '\0';
  return buffer;
}

// Never answers null. The text belongs to the message record, so the pointer is good only while
// the exception is held.
const char* vqjniExceptionMessage(const vqjniRef* ex) {
  return ex != nullptr && ex->message != nullptr && ex->message->text != nullptr ? ex->message->text : "";
}

// On lack of memory maps stays null, a state that take_out, retire_ids and vqjniVMRefsFree check
// for.
bool vqjniVMRefsInit(vqjniVM* vm) {
  vm->maps = new (std::nothrow) vqjniRefMaps();
  return vm->maps != nullptr;
}

namespace {

// Frees all member IDs of a class. With release_classes the counted class references in the
// entries are given back; without it those pointers are not followed, since at VM teardown the
// classes are freed from the map anyway. A null env means Java is not told.
void free_ids(vqjniEnv* env, vqjniRef* cls, bool release_classes) {
  for (vqjniFieldID* f = cls->fields; f != nullptr;) {
    vqjniFieldID* next = f->next;
    // An entry naming the owning class holds no count (vqjniFieldLookup gives it back), so
    // releasing it here would take one count too many.
    if (release_classes && f->entry.cls != cls) vqjniRefReleaseIn(env, f->entry.cls, false);
    if (env != nullptr) vqjniDeleteRemote(env, f->remote_id);
    free(f->name);
    free(f->sig);
    free(f);
    f = next;
  }
  for (vqjniMethodID* m = cls->methods; m != nullptr;) {
    vqjniMethodID* next = m->next;
    if (release_classes) vqjniEntriesFree(env, m->entries, m->count, cls);
    else free(m->entries);
    if (env != nullptr) vqjniDeleteRemote(env, m->remote_id);
    free(m->name);
    free(m->sig);
    free(m);
    m = next;
  }
  cls->fields = nullptr;
  cls->methods = nullptr;
}

// Frees only the memory of the record itself. References held in cls or in an object array's
// storage must be released before, as vqjniRefReleaseIn does.
void free_record(vqjniRef* r) {
  if (r->kind == VQJNI_REF_CLASS) free(r->name);
  free(r->text);
  free(r->storage);
  free(r);
}

/* Takes a record whose count reached zero out of its map, unless another
** thread took a reference meanwhile; answers whether it is to be freed. */
bool take_out(vqjniRef* r, bool vm_locked) {
  vqjniVM* vm = r->vm;
  // A record made without a VM, such as the class made by vqjniRefException, is in no map, so its
  // last holder may free it at once.
  if (vm == nullptr || vm->maps == nullptr) return true;
  if (!vm_locked) np_mutex_lock(vm->lock);
  // The count fell to zero before the lock was taken, and a finder may have retained the record
  // from the map in between. If the count is back at 1 here, the record stays mapped and is not
  // freed.
  bool free_it = vqAtomGet(&r->refs) <= 0;
  if (free_it) {
    if (r->kind == VQJNI_REF_CLASS) {
      auto it = vm->maps->classes.find(std::string(r->name, r->name_len));
      // The entry is erased only if it points at this very record; one of the same name may belong
      // to another.
      if (it != vm->maps->classes.end() && it->second == r) vm->maps->classes.erase(it);
    } else {
      auto it = vm->maps->objects.find(r->remote_id);
      if (it != vm->maps->objects.end() && it->second == r) vm->maps->objects.erase(it);
    }
  }
  if (!vm_locked) np_mutex_unlock(vm->lock);
  return free_it;
}

}  // namespace

namespace {

/* Keeps a released class's member IDs in the VM until it goes. */
void retire_ids(vqjniRef* cls, bool vm_locked) {
  // Moves both ID lists to the VM's retired lists, because the host may still hold the IDs. The
  // caller frees the class record next, so each pointer to it is cleared; entries naming other
  // classes keep their counted references.
  vqjniVM* vm = cls->vm;
  if (vm == nullptr || vm->maps == nullptr) {
    // With no VM lists to move to, the IDs are freed and their class references given back.
    free_ids(nullptr, cls, true);
    return;
  }
  if (!vm_locked) np_mutex_lock(vm->lock);
  for (vqjniFieldID* f = cls->fields; f != nullptr;) {
    vqjniFieldID* next = f->next;
    if (f->entry.cls == cls) f->entry.cls = nullptr;
    f->cls = nullptr;
    f->next = vm->maps->retired_fields;
    vm->maps->retired_fields = f;
    f = next;
  }
  for (vqjniMethodID* m = cls->methods; m != nullptr;) {
    vqjniMethodID* next = m->next;
    for (int32_t i = 0; i < m->count; i++)
      if (m->entries[i].cls == cls) m->entries[i].cls = nullptr;
    m->cls = nullptr;
    m->next = vm->maps->retired_methods;
    vm->maps->retired_methods = m;
    m = next;
  }
  cls->fields = nullptr;
  cls->methods = nullptr;
  if (!vm_locked) np_mutex_unlock(vm->lock);
}

}  // namespace

// Frees what the maps still hold without looking at counts, so class and object references held
// elsewhere are dead afterwards. It takes no lock and sends nothing to Java, and therefore needs
// the VM to itself.
void vqjniVMRefsFree(vqjniVM* vm) {
  if (vm->maps == nullptr) return;
  vqjniRef holder{};
  holder.kind = VQJNI_REF_CLASS;
  holder.fields = vm->maps->retired_fields;
  holder.methods = vm->maps->retired_methods;
  free_ids(nullptr, &holder, false);
  for (auto& c : vm->maps->classes) free_ids(nullptr, c.second, false);
  for (auto& c : vm->maps->classes) free_record(c.second);
  for (auto& o : vm->maps->objects) free_record(o.second);
  delete vm->maps;
  vm->maps = nullptr;
}

// Answers its argument, so a retain can sit inside an assignment; null passes through.
vqjniRef* vqjniRefRetain(vqjniRef* ref) {
  if (ref != nullptr && !ref->is_static) vqAtomAdd(&ref->refs);
  return ref;
}

// Without an environment there is no connection to use, so the Java side keeps its reference to
// the object.
void vqjniRefRelease(vqjniRef* ref) { vqjniRefReleaseIn(nullptr, ref, false); }

// Drops one count and, at zero, releases what the record refers to, then the record. Pass
// vm_locked as true only when the caller holds vm->lock; it is handed down so that nested releases
// do not take the lock again.
void vqjniRefReleaseIn(vqjniEnv* env, vqjniRef* ref, bool vm_locked) {
  if (ref == nullptr || ref->is_static) return;
  // An exception is in no map and has no Java id, so it needs no second look under the lock; it
  // gives back its class, message and trace.
  if (ref->kind == VQJNI_REF_EXCEPTION) {
    if (vqAtomSub(&ref->refs) > 0) return;
    vqjniRefReleaseIn(env, ref->ex_class, vm_locked);
    vqjniRefReleaseIn(env, ref->message, vm_locked);
    vqjniRefReleaseIn(env, ref->trace, vm_locked);
    free(ref);
    return;
  }
  if (vqAtomSub(&ref->refs) > 0) return;
  if (ref->kind == VQJNI_REF_CLASS) {
    // The order matters: the record leaves the map first so that no finder can meet it, its IDs
    // are then moved while its fields are still readable, and the memory goes last.
    if (!take_out(ref, vm_locked)) return;
    retire_ids(ref, vm_locked);
    if (env != nullptr && ref->remote_id > 0) vqjniDeleteRemote(env, ref->remote_id);
    free_record(ref);
    return;
  }
  // Only records with a positive id are mapped; strings and arrays carry -1 and skip this.
  if (ref->remote_id > 0) {
    if (!take_out(ref, vm_locked)) return;
    if (env != nullptr) vqjniDeleteRemote(env, ref->remote_id);
  }
  vqjniRefReleaseIn(env, ref->cls, vm_locked);
  // Only object arrays store references; other element types are plain numbers. Null elements are
  // accepted by the release.
  if (ref->kind == VQJNI_REF_ARRAY && ref->elem_char == 'L' && ref->storage != nullptr) {
    auto** elems = static_cast<vqjniRef**>(ref->storage);
    for (uint32_t i = 0; i < ref->count; i++) vqjniRefReleaseIn(env, elems[i], vm_locked);
  }
  free_record(ref);
}

// Ignores ids of 0 or below and a missing connection. The call's result is dropped and nothing is
// raised here, so clean-up paths can use it with an exception already pending.
void vqjniDeleteRemote(vqjniEnv* env, int64_t id) {
  vqwlpConn* conn = id > 0 ? vqjniEnvConn(env) : nullptr;
  if (conn == nullptr) return;
  vqwlpValue v = vqwlpValue_number(VQWLP_INT64, id, true);
  vqwlpResponse* response = nullptr;
  vqwlpConn_call(conn, "JNIEnv", "DeleteRef", "", 1, &v, &response);
  vqwlpResponse_destroy(response);
}

// Makes the record without mapping it; vqjniObjectFind does that under the lock.
vqjniRef* vqjniRefObject(vqjniVM* vm, int64_t id) {
  auto* r = static_cast<vqjniRef*>(calloc(1, sizeof(vqjniRef)));
  if (r == nullptr) return nullptr;
  r->vm = vm;
  r->remote_id = id;
  r->refs.value = 1;
  r->kind = VQJNI_REF_OBJECT;
  return r;
}

namespace {

// Copies the bytes and adds a terminator that length does not count, so an empty text still has a
// valid buffer of one byte. The class is left unset for the caller to fill in.
vqjniRef* string_record(vqjniVM* vm, const char* text, size_t length) {
  auto* r = static_cast<vqjniRef*>(calloc(1, sizeof(vqjniRef)));
  if (r == nullptr) return nullptr;
  r->text = static_cast<char*>(malloc(length + 1));
  if (r->text == nullptr) {
    free(r);
    return nullptr;
  }
  if (length > 0) memcpy(r->text, text, length);
  r->text[length] = '\0';
  r->length = (uint32_t)length;
  r->vm = vm;
  r->remote_id = -1;
  r->refs.value = 1;
  r->kind = VQJNI_REF_STRING;
  return r;
}

vqjniRef* string_class_of(vqjniVM* vm) {
  if (vm == nullptr || vm->lock == nullptr) return nullptr;
  np_mutex_lock(vm->lock);
  // Retained under the lock, so the class cannot be swapped between reading the pointer and
  // counting it. The caller must release it.
  vqjniRef* c = vqjniRefRetain(vm->string_class);
  np_mutex_unlock(vm->lock);
  return c;
}

}  // namespace

// Makes an exception without calling Java and without raising it; null means lack of memory. Its
// class record is private to it: no VM, no id, not in the class map.
vqjniRef* vqjniRefException(vqjniVM* vm, const char* class_name, const char* message) {
  auto* r = static_cast<vqjniRef*>(calloc(1, sizeof(vqjniRef)));
  if (r == nullptr) return nullptr;
  r->vm = vm;
  r->remote_id = -1;
  r->refs.value = 1;
  r->kind = VQJNI_REF_EXCEPTION;
  if (class_name != nullptr) {
    auto* c = static_cast<vqjniRef*>(calloc(1, sizeof(vqjniRef)));
    if (c != nullptr) {
      c->refs.value = 1;
      c->kind = VQJNI_REF_CLASS;
      c->remote_id = -1;
      c->name_len = strlen(class_name);
      c->name = strdup(class_name);
      // Dots become slashes, the stored form: "java.io.EOFException" is kept as
      // "java/io/EOFException". The null test covers a failed strdup.
      for (char* p = c->name; p != nullptr && *p != '\0'; p++)
        if (*p == '.') *p = '/';
    }
    // Stored before the check, so that releasing r also frees a class record whose name could not
    // be copied.
    r->ex_class = c;
    if (c == nullptr || c->name == nullptr) {
      vqjniRefRelease(r);
      return nullptr;
    }
  }
  if (message != nullptr && message[0] != '\0') {
    r->message = string_record(vm, message, strlen(message));
    if (r->message == nullptr) {
      vqjniRefRelease(r);
      return nullptr;
    }
  }
  return r;
}

// Takes text already in modified UTF-8 and copies it unchanged; wire texts go through
// string_from_wire instead.
vqjniRef* vqjniStringNew(vqjniEnv* env, const char* text, size_t length) {
  vqjniRef* r = string_record(env->vm, text, length);
  if (r == nullptr) {
    vqjniRaise(env, &vqjni_exc_out_of_memory);
    return nullptr;
  }
  r->cls = string_class_of(env->vm);
  return r;
}

namespace {

// The widths must match the JNI types the storage is cast to. 0 marks an unknown type and makes
// vqjniArrayNew fail.
size_t element_size(char c) {
  switch (c) {
    case 'Z': case 'B': return 1;
    case 'C': case 'S': return 2;
    case 'I': case 'F': return 4;
    case 'J': case 'D': return 8;
    case 'L': return sizeof(vqjniRef*);
    default: return 0;
  }
}

// A float travels as a double and a char shares the 16-bit code of a short. 'L' is missing because
// vqjniArrayNew chooses its code by class.
int32_t element_code(char c) {
  switch (c) {
    case 'Z': return VQWLP_BOOLEAN;
    case 'B': return VQWLP_OBJTYPE;
    case 'C': case 'S': return VQWLP_INT16;
    case 'I': return VQWLP_INT32;
    case 'J': return VQWLP_INT64;
    case 'F': case 'D': return VQWLP_DOUBLE;
    default: return 0;
  }
}

}  // namespace

vqjniRef* vqjniArrayNew(vqjniEnv* env, char elem_char, uint32_t count, vqjniRef* elem_class) {
  size_t size = element_size(elem_char);
  auto* r = static_cast<vqjniRef*>(calloc(1, sizeof(vqjniRef)));
  // At least one element is allocated, so a null storage can only mean failure. Zeroed memory
  // gives numbers of 0 and null references: 'I' with a count of 3 is 12 zero bytes.
  void* storage = size > 0 ? calloc(count > 0 ? count : 1, size) : nullptr;
  if (r == nullptr || storage == nullptr) {
    free(r);
    free(storage);
    vqjniRaise(env, &vqjni_exc_out_of_memory);
    return nullptr;
  }
  r->vm = env->vm;
  r->remote_id = -1;
  r->refs.value = 1;
  r->kind = VQJNI_REF_ARRAY;
  r->count = count;
  r->elem_char = elem_char;
  r->storage = storage;
  if (elem_char == 'L') {
    r->cls = vqjniRefRetain(elem_class);
    vqjniRef* sc = string_class_of(env->vm);
    // Classes are shared by name, so comparing pointers is enough. Strings travel as text, other
    // objects as ids. The null test keeps a missing element class from matching a string class
    // that is not set either.
    r->elem_code = elem_class != nullptr && elem_class == sc ? VQWLP_TEXT : VQWLP_INT64;
    vqjniRefRelease(sc);
  } else {
    r->elem_code = element_code(elem_char);
  }
  return r;
}

// Answers a retained class record, from the map if it can. An id of 0 asks Java for the class; a
// caller that has the id passes it, and then no lookup call is made. The lock is not held during
// the call, so the insertion below has to expect a rival.
vqjniRef* vqjniClassFind(vqjniEnv* env, int64_t remote_id, const char* name, size_t length) {
  vqjniVM* vm = env->vm;
  std::string key(name, length);
  np_mutex_lock(vm->lock);
  auto it = vm->maps->classes.find(key);
  vqjniRef* hit = it != vm->maps->classes.end() ? vqjniRefRetain(it->second) : nullptr;
  np_mutex_unlock(vm->lock);
  if (hit != nullptr) return hit;
  // Noted now because remote_id is overwritten with the answer.
  bool looked_up = remote_id == 0;
  if (remote_id == 0) {
    vqwlpConn* conn = vqjniEnvConn(env);
    vqwlpValue v = vqwlpValue_text(name, length, true);
    vqwlpResponse* response = nullptr;
    int rc = conn != nullptr ? vqwlpConn_call(conn, "JNIEnv", "FindClass", "\x07", 1, &v, &response) : VQWLP_ERR_STATE;
    if (rc != 0) {
      vqjniRaiseFromCall(env, "FindClass", rc, response);
      return nullptr;
    }
    int count = 0;
    const vqwlpValue* out = nullptr;
    if (vqwlpResponse_parameters(response, &count, &out) == 0 && count == 1 && out[0].present) remote_id = out[0].num;
    vqwlpResponse_destroy(response);
    if (remote_id == 0) {
      vqjniRaise(env, &vqjni_exc_out_of_memory);
      return nullptr;
    }
  }
  auto* c = static_cast<vqjniRef*>(calloc(1, sizeof(vqjniRef)));
  char* copy = c != nullptr ? static_cast<char*>(malloc(length + 1)) : nullptr;
  if (c == nullptr || copy == nullptr) {
    free(c);
    vqjniRaise(env, &vqjni_exc_out_of_memory);
    vqjniDeleteRemote(env, remote_id);
    return nullptr;
  }
  memcpy(copy, name, length);
  copy[length] = '\0';
  c->vm = vm;
  c->remote_id = remote_id;
  c->refs.value = 1;
  c->kind = VQJNI_REF_CLASS;
  c->name = copy;
  c->name_len = length;
  np_mutex_lock(vm->lock);
  // The insertion does nothing if the name is already there. The rival's record is then retained
  // under the same lock, before anyone can take it out.
  auto ins = vm->maps->classes.emplace(key, c);
  vqjniRef* existing = ins.second ? nullptr : vqjniRefRetain(ins.first->second);
  np_mutex_unlock(vm->lock);
  if (existing != nullptr) {
    free_record(c);
    /* Another thread made the record meanwhile. The Java side gives one
    ** object one id, so an equal id is the record's own; an id the caller
    ** was given (a callback, which must not call back) is left alone. */
    if (looked_up && existing->remote_id != remote_id) vqjniDeleteRemote(env, remote_id);
    return existing;
  }
  return c;
}

// Finding and creating happen under one lock, so two threads cannot make two records for one id. A
// new record keeps a count on cls; a found one keeps the class it was first given.
vqjniRef* vqjniObjectFind(vqjniEnv* env, vqjniRef* cls, int64_t remote_id) {
  vqjniVM* vm = env->vm;
  np_mutex_lock(vm->lock);
  auto it = vm->maps->objects.find(remote_id);
  vqjniRef* r = nullptr;
  if (it != vm->maps->objects.end()) {
    r = vqjniRefRetain(it->second);
  } else {
    r = vqjniRefObject(vm, remote_id);
    if (r != nullptr) {
      r->cls = vqjniRefRetain(cls);
      vm->maps->objects.emplace(remote_id, r);
    }
  }
  np_mutex_unlock(vm->lock);
  if (r == nullptr) {
    // No record will ever release this id, so Java is told now. Raising waits until the lock is
    // free, because it may release an older exception, which can need that lock.
    vqjniDeleteRemote(env, remote_id);
    vqjniRaise(env, &vqjni_exc_out_of_memory);
  }
  return r;
}

// Builds an exception from parts sent by Java, with its own count on cls. Null means failure, and
// the caller has to raise something.
vqjniRef* vqjniExceptionCreate(vqjniEnv* env, vqjniRef* cls, const char* message, size_t length, bool present,
                               vqwlpRowSet* trace) {
  auto* r = static_cast<vqjniRef*>(calloc(1, sizeof(vqjniRef)));
  if (r == nullptr) return nullptr;
  r->vm = env->vm;
  r->remote_id = -1;
  r->refs.value = 1;
  r->kind = VQJNI_REF_EXCEPTION;
  r->ex_class = vqjniRefRetain(cls);
  bool ok = true;
  if (present) {
    r->message = string_record(env->vm, message, length);
    ok = r->message != nullptr;
    if (ok) r->message->cls = string_class_of(env->vm);
  }
  if (ok && trace != nullptr && vqwlpRowSet_getRows(trace) > 0) {
    // Describes an array of strings for vqjniRowSetToArray. The new array takes its own count on
    // the class, so the one held here is given back after the conversion.
    vqjniTypeEntry entry{VQWLP_TEXT, {'[', 'L'}, 2, string_class_of(env->vm)};
    r->trace = vqjniRowSetToArray(env, trace, &entry);
    vqjniRefRelease(entry.cls);
    ok = r->trace != nullptr;
  }
  if (!ok) {
    vqjniRefRelease(r);
    return nullptr;
  }
  return r;
}

// Takes over the caller's count on ex and releases the exception it replaces; null just clears.
void vqjniRaise(vqjniEnv* env, vqjniRef* ex) { vqjniRefRelease(env->pending.exchange(ex)); }

// Turns a failed call into a pending exception and destroys the response on each path, so callers
// must not use it again.
void vqjniRaiseFromCall(vqjniEnv* env, const char* operation, int rc, vqwlpResponse* response) {
  vqwlpError* err = vqwlpResponse_error(response);
  // For error code 104 the pending exception is left as it is and nothing new is raised.
  if (rc == VQWLP_ERR_DETAIL && err != nullptr && vqwlpError_code(err) == 104) {
    vqwlpResponse_destroy(response);
    return;
  }
  if (rc == VQWLP_ERR_STATE) {
    /* The connection is closed or lost. */
    vqwlpResponse_destroy(response);
    vqjniRaise(env, &vqjni_exc_connection_lost);
    return;
  }
  const char* text = rc == VQWLP_ERR_DETAIL && err != nullptr ? vqwlpError_text(err) : "";
  if (text == nullptr || text[0] == '\0') {
    // Without a text from the error, one is composed: operation "TestOperation" with rc 6 gives
    // "TestOperation failed with code 6."
    vqjniCompose(env->message, 1354, operation, rc == VQWLP_ERR_DETAIL && err != nullptr ? vqwlpError_code(err) : rc);
    text = env->message;
  }
  // The text may lie inside the response, so it is copied into the exception before the response
  // goes.
  vqjniRef* ex = vqjniRefException(env->vm, nullptr, text);
  vqwlpResponse_destroy(response);
  vqjniRaise(env, ex != nullptr ? ex : &vqjni_exc_out_of_memory);
}

// Handles a throw sent by Java during a call: four values give class id, class name, message and
// trace. The request is answered and destroyed even if they cannot be used.
int vqjniOnThrow(void* context, vqwlpRequest* request) {
  (void)context;
  auto* loss = static_cast<vqjniEnvLoss*>(vqwlpRequest_appctxt_get(request));
  int count = 0;
  const vqwlpValue* values = nullptr;
  if (loss != nullptr && vqwlpRequest_parameters(request, &count, &values) == 0 && count == 4) {
    vqjniEnv* env = loss->env;
    vqjniRef* cls = nullptr;
    if (values[0].present && values[0].num > 0 && values[1].present && values[1].data != nullptr)
      cls = vqjniClassFind(env, values[0].num, values[1].data, values[1].length);
    // Clears what was pending, including anything vqjniClassFind has just raised, before the new
    // exception is built.
    vqjniRaise(env, nullptr);
    bool present = values[2].present && values[2].length > 0;
    vqjniRef* ex = vqjniExceptionCreate(env, cls, present ? values[2].data : "", present ? values[2].length : 0,
                                        present, values[3].present ? values[3].rowset : nullptr);
    vqjniRaise(env, ex != nullptr ? ex : &vqjni_exc_out_of_memory);
    // The exception holds its own count on the class by now.
    vqjniRefRelease(cls);
  }
  int rc = vqwlpRequest_respond(request, 0, nullptr);
  vqwlpRequest_destroy(request);
  return rc;
}
