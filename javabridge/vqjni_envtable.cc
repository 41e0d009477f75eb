/*
** The JNIEnv function table that every environment's interface points
** at: a static object of the JDK header's own type, so that the compiler
** checks each entry's slot and signature. The entries are remote
** operations (vqjni_remote.cc), local strings and arrays that exist only
** in the bridge, fixed answers, and unsupported entries that raise
** "java.lang.UnsupportedOperationException" and answer 0, null, -1 or
** nothing. GetVersion answers JNI 1.4; the slots the newer header adds
** after GetDirectBufferCapacity (GetObjectRefType, GetModule) hold the
** unsupported entry as well, so a host compiled against that header gets
** an exception rather than a jump into the unknown.
**
** Failures are pending exceptions, as the standard has them: a null class,
** method or array gives "java.lang.NullPointerException", an index out of
** range "java.lang.IndexOutOfBoundsException", a region call on an array
** of another type "java.lang.IllegalArgumentException".
**
** Tested by vqjni_jni_test.cc and vqjni_env_test.cc.
*/
#include <stdarg.h>
#include <string.h>

#include "vqjni_internal.h"

namespace {

/* The unsupported entry of a slot type: deduced from the slot's own
** function type, variadic or not; answers R() or, for the entries whose
** failure is -1, -1. */
template <typename F, int Fail>
struct unsupported;

// Takes a slot's pointer type apart into its result type R and the argument types after JNIEnv*,
// so entry gets exactly the signature of the slot. For MonitorEnter, R is jint and A is jobject.
template <typename R, typename... A, int Fail>
struct unsupported<R(JNICALL*)(JNIEnv*, A...), Fail> {
  // The arguments have no names because they are not looked at. The only effects are the exception
  // on the calling environment and the failure value.
  static R JNICALL entry(JNIEnv* env, A...) {
    vqjniEnv* e = vqjniEnvOf(env);
    if (e != nullptr) vqjniRaise(e, &vqjni_exc_unsupported);
    // The choice is made at compile time. With Fail -1 and R jint the entry answers -1; otherwise
    // R() gives null for a handle, 0 for a number and nothing at all for void.
    if constexpr (Fail != 0) return R(Fail);
    return R();
  }
};

// An ellipsis is part of a function's type, so a variadic slot does not match the form above and
// needs a pattern of its own. The extra arguments are never read, hence no va_list.
template <typename R, typename... A, int Fail>
struct unsupported<R(JNICALL*)(JNIEnv*, A..., ...), Fail> {
  static R JNICALL entry(JNIEnv* env, A..., ...) {
    vqjniEnv* e = vqjniEnvOf(env);
    if (e != nullptr) vqjniRaise(e, &vqjni_exc_unsupported);
    if constexpr (Fail != 0) return R(Fail);
    return R();
  }
};

// Names the slot once and takes its type from the header's struct, so initialiser and signature
// cannot drift apart.
#define VQJNI_UNSUPPORTED(slot) .slot = unsupported<decltype(JNINativeInterface_::slot), 0>::entry
// For slots whose callers test for a negative result, where 0 would read as success (MonitorEnter)
// or as a real size (GetDirectBufferCapacity).
#define VQJNI_UNSUPPORTED_MINUS(slot) .slot = unsupported<decltype(JNINativeInterface_::slot), -1>::entry

// Goes from the host's pointer to the record by the offset arithmetic in vqjniEnvOf, so no list is
// searched and no lock is taken.
inline vqjniEnv* E(JNIEnv* env) { return vqjniEnvOf(env); }
// A JNI handle here is the address of the record itself, so conversion is a plain cast with no
// table behind it and no check. The const void* parameter lets jobject, jclass, jstring and the
// array types pass alike.
inline vqjniRef* R(const void* ref) { return reinterpret_cast<vqjniRef*>(const_cast<void*>(ref)); }
// Undoes the cast made in GetMethodID and GetStaticMethodID: a method ID is the address of a
// method record.
inline vqjniMethodID* M(jmethodID m) { return reinterpret_cast<vqjniMethodID*>(m); }
// The same for field IDs, which come from GetFieldID and GetStaticFieldID.
inline vqjniFieldID* F(jfieldID f) { return reinterpret_cast<vqjniFieldID*>(f); }
// The way back from record to handle. It adds no reference, so an entry that gives the caller a
// reference retains the record before it comes here.
template <typename T>
inline T H(vqjniRef* r) { return reinterpret_cast<T>(r); }

// The one way from the call entries to the Java side. The arguments say which kind of call it is:
// obj without cls is virtual, both together are nonvirtual, cls without obj is static. Of ap and
// args exactly one is non-null, depending on the form the host used.
jvalue call(JNIEnv* env, vqjniRef* cls, vqjniRef* obj, vqjniMethodID* m, va_list* ap, const jvalue* args) {
  // The union is filled by vqjniCallRemote, and the entry then reads the one member that fits its
  // result type.
  jvalue v;
  vqjniCallRemote(E(env), cls, obj, m, ap, args, &v);
  return v;
}

/* Object calls on an exception record answer getMessage and getStackTrace
** here; every other object goes to the Java side. */
jvalue call_object(JNIEnv* env, vqjniRef* cls, vqjniRef* obj, vqjniMethodID* m, va_list* ap, const jvalue* args) {
  // A null method is left to the general path, because the comparisons below read the method
  // record.
  if (obj != nullptr && obj->kind == VQJNI_REF_EXCEPTION && m != nullptr) {
    jvalue v;
    // Zeroed so that the unsupported branch, which sets no result, answers a null object.
    memset(&v, 0, sizeof v);
    // The length is compared first, so memcmp does not run past a shorter name. Only the name
    // decides here, not the signature.
    if (m->name_len == 10 && memcmp(m->name, "getMessage", 10) == 0) {
      // The exception record keeps its own reference to the message, so the caller gets an added
      // one to release.
      v.l = H<jobject>(vqjniRefRetain(obj->message));
    } else if (m->name_len == 13 && memcmp(m->name, "getStackTrace", 13) == 0) {
      v.l = H<jobject>(vqjniRefRetain(obj->trace));
    } else {
      // Null clears what is pending, as in ExceptionClear. A host often asks about an exception
      // while one is still pending, and the clearing makes the unsupported exception the one it
      // finds afterwards.
      vqjniRaise(E(env), nullptr);
      vqjniRaise(E(env), &vqjni_exc_unsupported);
    }
    return v;
  }
  return call(env, cls, obj, m, ap, args);
}

jint JNICALL GetVersion(JNIEnv*) { return JNI_VERSION_1_4; }

jclass JNICALL FindClass(JNIEnv* env, const char* name) {
  // Tested before strlen, which must not be given a null pointer.
  if (name == nullptr) {
    vqjniRaise(E(env), &vqjni_exc_null_pointer);
    return nullptr;
  }
  return H<jclass>(vqjniClassFind(E(env), 0, name, strlen(name)));
}

jclass JNICALL GetSuperclass(JNIEnv* env, jclass cls) { return H<jclass>(vqjniSuperclass(E(env), R(cls))); }

jboolean JNICALL IsAssignableFrom(JNIEnv* env, jclass a, jclass b) { return vqjniAssignable(E(env), R(a), R(b)); }

jclass JNICALL GetObjectClass(JNIEnv* env, jobject obj) {
  vqjniRef* r = R(obj);
  if (r == nullptr) {
    vqjniRaise(E(env), &vqjni_exc_null_pointer);
    return nullptr;
  }
  // Exception records keep their class in ex_class and other records in cls, so the kind decides
  // which field is read. The caller receives a reference of its own.
  return H<jclass>(vqjniRefRetain(r->kind == VQJNI_REF_EXCEPTION ? r->ex_class : r->cls));
}

jboolean JNICALL IsInstanceOf(JNIEnv*, jobject obj, jclass cls) {
  vqjniRef* r = R(obj);
  // JNI lets null be cast to any class, so null answers true and no exception is raised.
  if (r == nullptr) return JNI_TRUE;
  return (r->kind == VQJNI_REF_EXCEPTION ? r->ex_class : r->cls) == R(cls) ? JNI_TRUE : JNI_FALSE;
}

jint JNICALL Throw(JNIEnv* env, jthrowable ex) {
  vqjniRef* r = R(ex);
  // Only an exception record has the class and message needed below. Anything else is refused with
  // -1 and a pending exception.
  if (r == nullptr || r->kind != VQJNI_REF_EXCEPTION) {
    vqjniRaise(E(env), &vqjni_exc_null_pointer);
    return -1;
  }
  // The exception is raised from the class and message of the record, and the record itself is not
  // handed on. Host code should therefore compare class or message afterwards rather than the
  // handle.
  vqjniThrow(E(env), r->ex_class, vqjniExceptionMessage(r));
  return 0;
}

jint JNICALL ThrowNew(JNIEnv* env, jclass cls, const char* message) {
  // The message goes on as given, null included.
  vqjniThrow(E(env), R(cls), message);
  return 0;
}

// The caller gets its own reference, so the record stays usable after ExceptionClear and must be
// given back with a Delete call. The exception remains pending.
jthrowable JNICALL ExceptionOccurred(JNIEnv* env) { return H<jthrowable>(vqjniRefRetain(E(env)->pending.load())); }
// Raising null is how this bridge clears, so setting and clearing go through the same function.
void JNICALL ExceptionClear(JNIEnv* env) { vqjniRaise(E(env), nullptr); }
// An atomic read that takes no reference and asks nothing of the Java side. The answer can turn
// true without a call by the host, since vqjniOnConnectionLost stores its exception in the same
// field.
jboolean JNICALL ExceptionCheck(JNIEnv* env) { return E(env)->pending.load() != nullptr ? JNI_TRUE : JNI_FALSE; }
void JNICALL ExceptionDescribe(JNIEnv*) {}

// Global, local and weak references are one kind here, a count on the record. Each New call
// therefore needs one Delete call, and it makes no difference to the count which of the three
// pairs is used.
jobject JNICALL NewGlobalRef(JNIEnv*, jobject obj) { return H<jobject>(vqjniRefRetain(R(obj))); }
jobject JNICALL NewLocalRef(JNIEnv*, jobject obj) { return H<jobject>(vqjniRefRetain(R(obj))); }
jweak JNICALL NewWeakGlobalRef(JNIEnv*, jobject obj) { return H<jweak>(vqjniRefRetain(R(obj))); }
// The environment goes along with the release, unlike the plain vqjniRefRelease used where no
// environment serves the caller.
void JNICALL DeleteGlobalRef(JNIEnv* env, jobject obj) { vqjniRefReleaseIn(E(env), R(obj), false); }
void JNICALL DeleteLocalRef(JNIEnv* env, jobject obj) { vqjniRefReleaseIn(E(env), R(obj), false); }
void JNICALL DeleteWeakGlobalRef(JNIEnv* env, jweak obj) { vqjniRefReleaseIn(E(env), R(obj), false); }

jboolean JNICALL IsSameObject(JNIEnv*, jobject a, jobject b) {
  vqjniRef* x = R(a);
  vqjniRef* y = R(b);
  // Covers two nulls as well as two handles to one record, including records that have no
  // counterpart on the Java side.
  if (x == y) return JNI_TRUE;
  // Different records can stand for one Java object, and then they share its remote id: 7 and 7
  // are the same. Ids below 1 do not count, so two separate records that both carry 0 stay
  // different.
  return x != nullptr && y != nullptr && x->remote_id >= 1 && x->remote_id == y->remote_id ? JNI_TRUE : JNI_FALSE;
}

// Counted references use no local frame, so there is no capacity to reserve and 0, the success
// value, is always right.
jint JNICALL EnsureLocalCapacity(JNIEnv*, jint) { return 0; }

jobject JNICALL AllocObject(JNIEnv* env, jclass cls) {
  // No constructor and no arguments: the null method marks an allocation without a constructor
  // call.
  return H<jobject>(vqjniObjectNew(E(env), R(cls), nullptr, nullptr, nullptr));
}

jobject JNICALL NewObjectV(JNIEnv* env, jclass cls, jmethodID m, va_list ap) {
  // A null method must stop here. Passed on, it would look like the request AllocObject makes, and
  // the host would get an object whose constructor never ran.
  if (m == nullptr) {
    vqjniRaise(E(env), &vqjni_exc_null_pointer);
    return nullptr;
  }
  // On some platforms va_list is an array type, and a parameter of that type is really a pointer,
  // so &ap would not be a va_list*. The copy is a true va_list whose address can be passed, and
  // the caller's own list is not advanced.
  va_list copy;
  va_copy(copy, ap);
  vqjniRef* r = vqjniObjectNew(E(env), R(cls), M(m), &copy, nullptr);
  va_end(copy);
  return H<jobject>(r);
}

jobject JNICALL NewObjectA(JNIEnv* env, jclass cls, jmethodID m, const jvalue* args) {
  // The same guard as in NewObjectV, for the same reason.
  if (m == nullptr) {
    vqjniRaise(E(env), &vqjni_exc_null_pointer);
    return nullptr;
  }
  return H<jobject>(vqjniObjectNew(E(env), R(cls), M(m), nullptr, args));
}

// Hands over to NewObjectV and so shares its null check. The JDK header's C++ NewObject calls the
// V slot itself, so this slot serves hosts that go through the C table.
jobject JNICALL NewObject(JNIEnv* env, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jobject r = NewObjectV(env, cls, m, ap);
  va_end(ap);
  return r;
}

// The record's address is the ID. It is not a counted reference, so the host has nothing to
// release.
jmethodID JNICALL GetMethodID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  return reinterpret_cast<jmethodID>(vqjniMethodLookup(E(env), R(cls), name, sig));
}
// The same lookup as for instance methods. Whether a call is static is settled later by the entry
// the host uses, which passes a class instead of an object.
jmethodID JNICALL GetStaticMethodID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  return reinterpret_cast<jmethodID>(vqjniMethodLookup(E(env), R(cls), name, sig));
}
jfieldID JNICALL GetFieldID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  return reinterpret_cast<jfieldID>(vqjniFieldLookup(E(env), R(cls), name, sig));
}
// As with methods, the lookup does not separate static from instance fields; the Get or Set entry
// does.
jfieldID JNICALL GetStaticFieldID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  return reinterpret_cast<jfieldID>(vqjniFieldLookup(E(env), R(cls), name, sig));
}

jstring JNICALL NewStringUTF(JNIEnv* env, const char* text) {
  // A null text gives a null string and raises nothing, unlike a null class name in FindClass.
  if (text == nullptr) return nullptr;
  // The length is in bytes, not characters: "é" in UTF-8 counts 2. JNI's modified UTF-8 writes
  // U+0000 as two non-zero bytes, so strlen does not stop at an encoded one.
  return H<jstring>(vqjniStringNew(E(env), text, strlen(text)));
}

/* A string record, or null with the null pointer raised. */
vqjniRef* string_arg(JNIEnv* env, jstring s) {
  vqjniRef* r = R(s);
  if (r == nullptr || r->kind != VQJNI_REF_STRING) {
    // Null and a record of another kind are told apart: the first raises the null pointer
    // exception, the second the illegal argument exception.
    vqjniRaise(E(env), r == nullptr ? &vqjni_exc_null_pointer : &vqjni_exc_illegal_argument);
    return nullptr;
  }
  return r;
}

jsize JNICALL GetStringUTFLength(JNIEnv* env, jstring s) {
  vqjniRef* r = string_arg(env, s);
  // After an exception the answer is 0, the same as for an empty string, so a caller that must
  // tell them apart checks for the exception.
  return r != nullptr ? (jsize)r->length : 0;
}

const char* JNICALL GetStringUTFChars(JNIEnv* env, jstring s, jboolean* is_copy) {
  // The host gets the record's own text, hence "no copy". The flag is written before the string is
  // checked, so it is defined even when the call fails.
  if (is_copy != nullptr) *is_copy = JNI_FALSE;
  vqjniRef* r = string_arg(env, s);
  // The added reference keeps the text alive while the host holds the pointer, even if it deletes
  // its string handle meanwhile. ReleaseStringUTFChars gives this reference back.
  return r != nullptr ? vqjniRefRetain(r)->text : nullptr;
}

// The string handle tells what to release, so the text pointer has no name. One call per
// GetStringUTFChars is needed: an extra one would drop a reference that belongs to somebody else.
void JNICALL ReleaseStringUTFChars(JNIEnv* env, jstring s, const char*) {
  if (s != nullptr) vqjniRefReleaseIn(E(env), R(s), false);
}

jsize JNICALL GetArrayLength(JNIEnv*, jarray a) { return a != nullptr ? (jsize)R(a)->count : 0; }

// Shared by the array constructors. elem is the JVM's descriptor letter of the element type, and
// checked_array compares it on later access.
vqjniRef* new_array(JNIEnv* env, char elem, jsize n, vqjniRef* cls) {
  // The size is tested while it is still signed, since the cast below would turn -1 into
  // 4294967295.
  if (n < 0) {
    vqjniRaise(E(env), &vqjni_exc_index_out_of_bounds);
    return nullptr;
  }
  return vqjniArrayNew(E(env), elem, (uint32_t)n, cls);
}

jobjectArray JNICALL NewObjectArray(JNIEnv* env, jsize n, jclass cls, jobject init) {
  // Letter 'L' marks elements that are references. The class goes along only for these arrays; the
  // primitive constructors pass null.
  vqjniRef* a = new_array(env, 'L', n, R(cls));
  // Each slot owns a reference of its own: with n = 3 the count of init rises by 3. The caller
  // keeps the reference it had.
  if (a != nullptr && init != nullptr)
    for (jsize i = 0; i < n; i++) static_cast<vqjniRef**>(a->storage)[i] = vqjniRefRetain(R(init));
  return H<jobjectArray>(a);
}

/* The array of an element call: null, another element type and an index
** out of range raise. */
vqjniRef* checked_array(JNIEnv* env, jarray a, char elem) {
  vqjniRef* r = R(a);
  // The null test comes first because kind and letter are read from the record.
  if (r == nullptr) {
    vqjniRaise(E(env), &vqjni_exc_null_pointer);
    return nullptr;
  }
  // Kind is tested before the letter, so elem_char is read only from arrays. This check is what
  // makes the callers' casts of storage valid. Indexes and ranges are tested by the callers, each
  // against the record's count.
  if (r->kind != VQJNI_REF_ARRAY || r->elem_char != elem) {
    vqjniRaise(E(env), &vqjni_exc_illegal_argument);
    return nullptr;
  }
  return r;
}

jobject JNICALL GetObjectArrayElement(JNIEnv* env, jobjectArray a, jsize index) {
  vqjniRef* r = checked_array(env, a, 'L');
  if (r == nullptr) return nullptr;
  // Valid indexes run from 0 to count - 1: with a count of 3, index 2 passes and 3 raises. The
  // negative case is settled before the unsigned comparison.
  if (index < 0 || (uint32_t)index >= r->count) {
    vqjniRaise(E(env), &vqjni_exc_index_out_of_bounds);
    return nullptr;
  }
  // The slot keeps its reference and the caller gets another, so the object survives a later
  // overwrite of the slot.
  return H<jobject>(vqjniRefRetain(static_cast<vqjniRef**>(r->storage)[index]));
}

void JNICALL SetObjectArrayElement(JNIEnv* env, jobjectArray a, jsize index, jobject value) {
  vqjniRef* r = checked_array(env, a, 'L');
  if (r == nullptr) return;
  if (index < 0 || (uint32_t)index >= r->count) {
    vqjniRaise(E(env), &vqjni_exc_index_out_of_bounds);
    return;
  }
  vqjniRef** slot = &static_cast<vqjniRef**>(r->storage)[index];
  // The old record is set aside and the new one retained before the old is released. Storing an
  // object into the slot that already holds it, with a count of 1, goes to 2 and back to 1;
  // releasing first could free it.
  vqjniRef* old = *slot;
  *slot = vqjniRefRetain(R(value));
  vqjniRefReleaseIn(E(env), old, false);
}

// Hands out the array's own storage instead of a copy, so what the host writes through the pointer
// is in the array at once.
void* elements(JNIEnv* env, jarray a, char elem, jboolean* is_copy) {
  // Written before the check, so the flag is defined even when null is returned.
  if (is_copy != nullptr) *is_copy = JNI_FALSE;
  vqjniRef* r = checked_array(env, a, elem);
  // The extra reference keeps the storage alive until release_elements, also when the host drops
  // its array handle first.
  return r != nullptr ? vqjniRefRetain(r)->storage : nullptr;
}

// Gives back the reference taken by elements. There was no copy, so there are no values to write
// back.
void release_elements(JNIEnv* env, jarray a) {
  if (a != nullptr) vqjniRefReleaseIn(E(env), R(a), false);
}

// The region entries of the primitive types meet here. elem must agree with the array, size is the
// width of one element, and set gives the direction: true copies from buf into the array, false
// the other way.
void region(JNIEnv* env, jarray a, char elem, jsize start, jsize len, void* buf, size_t size, bool set) {
  vqjniRef* r = checked_array(env, a, elem);
  if (r == nullptr) return;
  // The sum is formed in 64 bits. Start 2147483647 with length 1 gives 2147483648, which exceeds
  // the count as it should, while a 32-bit signed sum would overflow. With a count of 10, start 8
  // and length 3 make 11 and raise.
  if (start < 0 || len < 0 || (uint64_t)start + (uint64_t)len > r->count) {
    vqjniRaise(E(env), &vqjni_exc_index_out_of_bounds);
    return;
  }
  // An empty region at a valid start, even at the very end of the array, is done here, so a null
  // buffer is accepted with it.
  if (len == 0) return;
  if (buf == nullptr) {
    vqjniRaise(E(env), &vqjni_exc_null_pointer);
    return;
  }
  // The start counts elements and the storage is addressed in bytes: element 3 of a jint array
  // lies 12 bytes in.
  char* at = static_cast<char*>(r->storage) + (size_t)start * size;
  // memcpy needs ranges that do not overlap, so buf must not point into the same part of the
  // storage, as a pointer from elements could.
  if (set) memcpy(at, buf, (size_t)len * size);
  else memcpy(buf, at, (size_t)len * size);
}

jint JNICALL GetJavaVM(JNIEnv* env, JavaVM** vm) {
  // Like a JNIEnv*, a JavaVM* is the address of a record's interface field, here that of the VM
  // record. No reference is involved.
  if (vm != nullptr) *vm = reinterpret_cast<JavaVM*>(&E(env)->vm->interface);
  return 0;
}

// The JDK header's C++ wrapper for the "..." call packs its arguments and comes to this slot. The
// copy is made for the reason given in NewObjectV.
jobject JNICALL CallObjectMethodV(JNIEnv* env, jobject obj, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call_object(env, nullptr, R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.l;
}

// The arguments are already laid out as unions, so there is no va_list to copy or end.
jobject JNICALL CallObjectMethodA(JNIEnv* env, jobject obj, jmethodID m, const jvalue* args) {
  jvalue v = call_object(env, nullptr, R(obj), M(m), nullptr, args);
  return v.l;
}

// Here ap is a local object and not a parameter, so its address can be passed directly without a
// copy. It does not go through the V entry, so a change to one form has to be made in the others
// too.
jobject JNICALL CallObjectMethod(JNIEnv* env, jobject obj, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call_object(env, nullptr, R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.l;
}

// With both class and object set, the class says whose version of the method runs. The nonvirtual
// object entries use call and not call_object, so the local answers for exception records belong
// to the virtual entries alone.
jobject JNICALL CallNonvirtualObjectMethodV(JNIEnv* env, jobject obj, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.l;
}

// Class and object change places on the way: JNI puts the object first and call takes the class
// first. Both are records of one type after conversion, so the compiler would not notice a swap.
jobject JNICALL CallNonvirtualObjectMethodA(JNIEnv* env, jobject obj, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), R(obj), M(m), nullptr, args);
  return v.l;
}

// m is the last named parameter, which is what va_start requires; the class stands before it.
jobject JNICALL CallNonvirtualObjectMethod(JNIEnv* env, jobject obj, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.l;
}

// No object takes part, so null is passed in its place, and that is what marks the call as static.
jobject JNICALL CallStaticObjectMethodV(JNIEnv* env, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), nullptr, M(m), &copy, nullptr);
  va_end(copy);
  return v.l;
}

// args may be read only as far as the method's signature reaches, since the array carries no
// length of its own.
jobject JNICALL CallStaticObjectMethodA(JNIEnv* env, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), nullptr, M(m), nullptr, args);
  return v.l;
}

// As in the other variadic forms, va_end comes after the call, because the list is read while the
// call is being put together.
jobject JNICALL CallStaticObjectMethod(JNIEnv* env, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), nullptr, M(m), &ap, nullptr);
  va_end(ap);
  return v.l;
}

// The type in the entry's name only selects the union member, here z. The method ID must belong to
// a method that returns boolean, as nothing in this entry compares the two.
jboolean JNICALL CallBooleanMethodV(JNIEnv* env, jobject obj, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, nullptr, R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.z;
}

// A false answer may be the method's result or the outcome of a failed call, so the host has to
// ask ExceptionCheck.
jboolean JNICALL CallBooleanMethodA(JNIEnv* env, jobject obj, jmethodID m, const jvalue* args) {
  jvalue v = call(env, nullptr, R(obj), M(m), nullptr, args);
  return v.z;
}

// Small integer arguments arrive promoted in a variadic call: a jboolean takes the place of an int
// in the list.
jboolean JNICALL CallBooleanMethod(JNIEnv* env, jobject obj, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, nullptr, R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.z;
}

// The copy is ended here, while the original list is left for the caller to end.
jboolean JNICALL CallNonvirtualBooleanMethodV(JNIEnv* env, jobject obj, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.z;
}

jboolean JNICALL CallNonvirtualBooleanMethodA(JNIEnv* env, jobject obj, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), R(obj), M(m), nullptr, args);
  return v.z;
}

jboolean JNICALL CallNonvirtualBooleanMethod(JNIEnv* env, jobject obj, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.z;
}

// The class goes in the first place and null in the object's, as for the static object calls.
jboolean JNICALL CallStaticBooleanMethodV(JNIEnv* env, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), nullptr, M(m), &copy, nullptr);
  va_end(copy);
  return v.z;
}

jboolean JNICALL CallStaticBooleanMethodA(JNIEnv* env, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), nullptr, M(m), nullptr, args);
  return v.z;
}

jboolean JNICALL CallStaticBooleanMethod(JNIEnv* env, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), nullptr, M(m), &ap, nullptr);
  va_end(ap);
  return v.z;
}

// b is signed where z is not: the same byte 0xFF reads as -1 here and as 255 through z.
jbyte JNICALL CallByteMethodV(JNIEnv* env, jobject obj, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, nullptr, R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.b;
}

jbyte JNICALL CallByteMethodA(JNIEnv* env, jobject obj, jmethodID m, const jvalue* args) {
  jvalue v = call(env, nullptr, R(obj), M(m), nullptr, args);
  return v.b;
}

// In the variadic form a jbyte argument has been widened to int, while in the A form it sits in
// the union's one-byte member.
jbyte JNICALL CallByteMethod(JNIEnv* env, jobject obj, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, nullptr, R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.b;
}

// The nonvirtual pattern again: class and object together, and the result taken from b.
jbyte JNICALL CallNonvirtualByteMethodV(JNIEnv* env, jobject obj, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.b;
}

jbyte JNICALL CallNonvirtualByteMethodA(JNIEnv* env, jobject obj, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), R(obj), M(m), nullptr, args);
  return v.b;
}

jbyte JNICALL CallNonvirtualByteMethod(JNIEnv* env, jobject obj, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.b;
}

// Static form: only the class is set, so an instance method's ID does not belong here.
jbyte JNICALL CallStaticByteMethodV(JNIEnv* env, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), nullptr, M(m), &copy, nullptr);
  va_end(copy);
  return v.b;
}

jbyte JNICALL CallStaticByteMethodA(JNIEnv* env, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), nullptr, M(m), nullptr, args);
  return v.b;
}

jbyte JNICALL CallStaticByteMethod(JNIEnv* env, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), nullptr, M(m), &ap, nullptr);
  va_end(ap);
  return v.b;
}

// c is an unsigned 16-bit unit: 0xFFFF reads as 65535 here and would read as -1 through s.
jchar JNICALL CallCharMethodV(JNIEnv* env, jobject obj, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, nullptr, R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.c;
}

jchar JNICALL CallCharMethodA(JNIEnv* env, jobject obj, jmethodID m, const jvalue* args) {
  jvalue v = call(env, nullptr, R(obj), M(m), nullptr, args);
  return v.c;
}

// Three entries per kind exist because a host may hold its arguments as a plain list, a va_list or
// an array of jvalue. They differ only in which of call's last two arguments is set.
jchar JNICALL CallCharMethod(JNIEnv* env, jobject obj, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, nullptr, R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.c;
}

// The result is one UTF-16 unit, so a character beyond U+FFFF cannot come back through a single
// call.
jchar JNICALL CallNonvirtualCharMethodV(JNIEnv* env, jobject obj, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.c;
}

jchar JNICALL CallNonvirtualCharMethodA(JNIEnv* env, jobject obj, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), R(obj), M(m), nullptr, args);
  return v.c;
}

jchar JNICALL CallNonvirtualCharMethod(JNIEnv* env, jobject obj, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.c;
}

// The same character result for a class method, with no receiver.
jchar JNICALL CallStaticCharMethodV(JNIEnv* env, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), nullptr, M(m), &copy, nullptr);
  va_end(copy);
  return v.c;
}

jchar JNICALL CallStaticCharMethodA(JNIEnv* env, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), nullptr, M(m), nullptr, args);
  return v.c;
}

jchar JNICALL CallStaticCharMethod(JNIEnv* env, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), nullptr, M(m), &ap, nullptr);
  va_end(ap);
  return v.c;
}

// s is the signed 16-bit member, so the range is -32768 to 32767.
jshort JNICALL CallShortMethodV(JNIEnv* env, jobject obj, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, nullptr, R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.s;
}

jshort JNICALL CallShortMethodA(JNIEnv* env, jobject obj, jmethodID m, const jvalue* args) {
  jvalue v = call(env, nullptr, R(obj), M(m), nullptr, args);
  return v.s;
}

jshort JNICALL CallShortMethod(JNIEnv* env, jobject obj, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, nullptr, R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.s;
}

// Naming the class bypasses overriding, as a super call does in Java.
jshort JNICALL CallNonvirtualShortMethodV(JNIEnv* env, jobject obj, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.s;
}

jshort JNICALL CallNonvirtualShortMethodA(JNIEnv* env, jobject obj, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), R(obj), M(m), nullptr, args);
  return v.s;
}

jshort JNICALL CallNonvirtualShortMethod(JNIEnv* env, jobject obj, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.s;
}

// Choosing the wrong member here would still compile, because the narrow types convert into each
// other. When copying this pattern, member and return type must be changed together.
jshort JNICALL CallStaticShortMethodV(JNIEnv* env, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), nullptr, M(m), &copy, nullptr);
  va_end(copy);
  return v.s;
}

jshort JNICALL CallStaticShortMethodA(JNIEnv* env, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), nullptr, M(m), nullptr, args);
  return v.s;
}

jshort JNICALL CallStaticShortMethod(JNIEnv* env, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), nullptr, M(m), &ap, nullptr);
  va_end(ap);
  return v.s;
}

// i holds 32 bits. A method that returns long has to go through the Long entries, or half of its
// value is lost.
jint JNICALL CallIntMethodV(JNIEnv* env, jobject obj, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, nullptr, R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.i;
}

jint JNICALL CallIntMethodA(JNIEnv* env, jobject obj, jmethodID m, const jvalue* args) {
  jvalue v = call(env, nullptr, R(obj), M(m), nullptr, args);
  return v.i;
}

// The argument list carries no types, so it can be read only by the method's signature. A host
// argument of another width shifts every argument after it.
jint JNICALL CallIntMethod(JNIEnv* env, jobject obj, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, nullptr, R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.i;
}

// 0 is a legal result as well, so a failure shows only in the pending exception.
jint JNICALL CallNonvirtualIntMethodV(JNIEnv* env, jobject obj, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.i;
}

jint JNICALL CallNonvirtualIntMethodA(JNIEnv* env, jobject obj, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), R(obj), M(m), nullptr, args);
  return v.i;
}

jint JNICALL CallNonvirtualIntMethod(JNIEnv* env, jobject obj, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.i;
}

// Static calls hand over the class as the host gave it, and no check for null is made at this
// level.
jint JNICALL CallStaticIntMethodV(JNIEnv* env, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), nullptr, M(m), &copy, nullptr);
  va_end(copy);
  return v.i;
}

jint JNICALL CallStaticIntMethodA(JNIEnv* env, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), nullptr, M(m), nullptr, args);
  return v.i;
}

jint JNICALL CallStaticIntMethod(JNIEnv* env, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), nullptr, M(m), &ap, nullptr);
  va_end(ap);
  return v.i;
}

// j is the full 64-bit member: 4294967296, which is 2 to the 32nd, survives here, while its low 32
// bits alone are 0.
jlong JNICALL CallLongMethodV(JNIEnv* env, jobject obj, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, nullptr, R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.j;
}

jlong JNICALL CallLongMethodA(JNIEnv* env, jobject obj, jmethodID m, const jvalue* args) {
  jvalue v = call(env, nullptr, R(obj), M(m), nullptr, args);
  return v.j;
}

// A long argument is not promoted and takes 64 bits in the list. A C host has to cast a plain int
// to jlong when the signature says long.
jlong JNICALL CallLongMethod(JNIEnv* env, jobject obj, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, nullptr, R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.j;
}

// The member is j and not l: l is the object handle in the same union.
jlong JNICALL CallNonvirtualLongMethodV(JNIEnv* env, jobject obj, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.j;
}

jlong JNICALL CallNonvirtualLongMethodA(JNIEnv* env, jobject obj, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), R(obj), M(m), nullptr, args);
  return v.j;
}

jlong JNICALL CallNonvirtualLongMethod(JNIEnv* env, jobject obj, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.j;
}

// The long result of a class method, taken from the same member as in the instance forms.
jlong JNICALL CallStaticLongMethodV(JNIEnv* env, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), nullptr, M(m), &copy, nullptr);
  va_end(copy);
  return v.j;
}

jlong JNICALL CallStaticLongMethodA(JNIEnv* env, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), nullptr, M(m), nullptr, args);
  return v.j;
}

jlong JNICALL CallStaticLongMethod(JNIEnv* env, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), nullptr, M(m), &ap, nullptr);
  va_end(ap);
  return v.j;
}

// f and i overlay the same 4 bytes but are not converted into each other: the float 1.0 read
// through i would be 1065353216.
jfloat JNICALL CallFloatMethodV(JNIEnv* env, jobject obj, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, nullptr, R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.f;
}

// The union keeps a float argument as a 4-byte float in f, so the A form and the variadic form
// deliver the same argument in different widths.
jfloat JNICALL CallFloatMethodA(JNIEnv* env, jobject obj, jmethodID m, const jvalue* args) {
  jvalue v = call(env, nullptr, R(obj), M(m), nullptr, args);
  return v.f;
}

// A float passed through the ellipsis arrives as a double, so the list must be read as double for
// an F in the signature.
jfloat JNICALL CallFloatMethod(JNIEnv* env, jobject obj, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, nullptr, R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.f;
}

// Only the result type differs from the other nonvirtual entries; the argument list is copied in
// the same way.
jfloat JNICALL CallNonvirtualFloatMethodV(JNIEnv* env, jobject obj, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.f;
}

jfloat JNICALL CallNonvirtualFloatMethodA(JNIEnv* env, jobject obj, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), R(obj), M(m), nullptr, args);
  return v.f;
}

jfloat JNICALL CallNonvirtualFloatMethod(JNIEnv* env, jobject obj, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.f;
}

// No object, and the result read from f.
jfloat JNICALL CallStaticFloatMethodV(JNIEnv* env, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), nullptr, M(m), &copy, nullptr);
  va_end(copy);
  return v.f;
}

jfloat JNICALL CallStaticFloatMethodA(JNIEnv* env, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), nullptr, M(m), nullptr, args);
  return v.f;
}

jfloat JNICALL CallStaticFloatMethod(JNIEnv* env, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), nullptr, M(m), &ap, nullptr);
  va_end(ap);
  return v.f;
}

// d is 8 bytes wide. Reading a double through f would take 4 of them as an unrelated float instead
// of rounding the value.
jdouble JNICALL CallDoubleMethodV(JNIEnv* env, jobject obj, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, nullptr, R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.d;
}

jdouble JNICALL CallDoubleMethodA(JNIEnv* env, jobject obj, jmethodID m, const jvalue* args) {
  jvalue v = call(env, nullptr, R(obj), M(m), nullptr, args);
  return v.d;
}

// Doubles pass through the ellipsis unchanged, so the list holds them in their own width.
jdouble JNICALL CallDoubleMethod(JNIEnv* env, jobject obj, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, nullptr, R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.d;
}

// The class must be the one the method ID was looked up in or one that JNI allows for it; this
// entry passes both on unchecked.
jdouble JNICALL CallNonvirtualDoubleMethodV(JNIEnv* env, jobject obj, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), R(obj), M(m), &copy, nullptr);
  va_end(copy);
  return v.d;
}

jdouble JNICALL CallNonvirtualDoubleMethodA(JNIEnv* env, jobject obj, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), R(obj), M(m), nullptr, args);
  return v.d;
}

jdouble JNICALL CallNonvirtualDoubleMethod(JNIEnv* env, jobject obj, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), R(obj), M(m), &ap, nullptr);
  va_end(ap);
  return v.d;
}

// The last of the static forms that bring back a value; those for void follow.
jdouble JNICALL CallStaticDoubleMethodV(JNIEnv* env, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), nullptr, M(m), &copy, nullptr);
  va_end(copy);
  return v.d;
}

jdouble JNICALL CallStaticDoubleMethodA(JNIEnv* env, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), nullptr, M(m), nullptr, args);
  return v.d;
}

jdouble JNICALL CallStaticDoubleMethod(JNIEnv* env, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), nullptr, M(m), &ap, nullptr);
  va_end(ap);
  return v.d;
}

// The void entries use the same path, because arguments and exceptions travel as in other calls.
// The union is received and dropped, so a failure can be seen only in the pending exception.
void JNICALL CallVoidMethodV(JNIEnv* env, jobject obj, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, nullptr, R(obj), M(m), &copy, nullptr);
  va_end(copy);
  (void)v;
}

void JNICALL CallVoidMethodA(JNIEnv* env, jobject obj, jmethodID m, const jvalue* args) {
  jvalue v = call(env, nullptr, R(obj), M(m), nullptr, args);
  (void)v;
}

// The list stays open until the call has returned, also when no result is expected.
void JNICALL CallVoidMethod(JNIEnv* env, jobject obj, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, nullptr, R(obj), M(m), &ap, nullptr);
  va_end(ap);
  (void)v;
}

// A constructor or overridden method of a given class is reached this way, since the class takes
// precedence over the object's own.
void JNICALL CallNonvirtualVoidMethodV(JNIEnv* env, jobject obj, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), R(obj), M(m), &copy, nullptr);
  va_end(copy);
  (void)v;
}

void JNICALL CallNonvirtualVoidMethodA(JNIEnv* env, jobject obj, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), R(obj), M(m), nullptr, args);
  (void)v;
}

void JNICALL CallNonvirtualVoidMethod(JNIEnv* env, jobject obj, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), R(obj), M(m), &ap, nullptr);
  va_end(ap);
  (void)v;
}

// Neither object nor result: the class and the method ID say everything about the target.
void JNICALL CallStaticVoidMethodV(JNIEnv* env, jclass cls, jmethodID m, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  jvalue v = call(env, R(cls), nullptr, M(m), &copy, nullptr);
  va_end(copy);
  (void)v;
}

void JNICALL CallStaticVoidMethodA(JNIEnv* env, jclass cls, jmethodID m, const jvalue* args) {
  jvalue v = call(env, R(cls), nullptr, M(m), nullptr, args);
  (void)v;
}

void JNICALL CallStaticVoidMethod(JNIEnv* env, jclass cls, jmethodID m, ...) {
  va_list ap;
  va_start(ap, m);
  jvalue v = call(env, R(cls), nullptr, M(m), &ap, nullptr);
  va_end(ap);
  (void)v;
}

// Field access marks its kind as calls do: an object without a class is an instance field, a class
// without an object a static one.
jobject JNICALL GetObjectField(JNIEnv* env, jobject obj, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), nullptr, R(obj), F(fid), &v);
  return v.l;
}

void JNICALL SetObjectField(JNIEnv* env, jobject obj, jfieldID fid, jobject value) {
  jvalue v;
  // The union is cleared before one member is set, so the bytes that member does not cover are
  // defined. For a jbyte that is 1 byte of value and 7 of zero.
  memset(&v, 0, sizeof v);
  // The handle is passed on as it is. No reference is added at this level, so the caller's own
  // must last through the call.
  v.l = value;
  vqjniFieldSet(E(env), nullptr, R(obj), F(fid), &v);
}

// The class takes the first place and the object's place is null, which makes this the static form
// of the read.
jobject JNICALL GetStaticObjectField(JNIEnv* env, jclass cls, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), R(cls), nullptr, F(fid), &v);
  return v.l;
}

void JNICALL SetStaticObjectField(JNIEnv* env, jclass cls, jfieldID fid, jobject value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  v.l = value;
  // Writes return nothing, so a refused write shows only as a pending exception.
  vqjniFieldSet(E(env), R(cls), nullptr, F(fid), &v);
}

// As with calls, the name of the entry only picks the union member. The field ID has to belong to
// a boolean field for z to hold its value.
jboolean JNICALL GetBooleanField(JNIEnv* env, jobject obj, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), nullptr, R(obj), F(fid), &v);
  return v.z;
}

void JNICALL SetBooleanField(JNIEnv* env, jobject obj, jfieldID fid, jboolean value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  // z is one byte. The value is passed as given and not reduced to 0 or 1.
  v.z = value;
  vqjniFieldSet(E(env), nullptr, R(obj), F(fid), &v);
}

jboolean JNICALL GetStaticBooleanField(JNIEnv* env, jclass cls, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), R(cls), nullptr, F(fid), &v);
  return v.z;
}

void JNICALL SetStaticBooleanField(JNIEnv* env, jclass cls, jfieldID fid, jboolean value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  v.z = value;
  vqjniFieldSet(E(env), R(cls), nullptr, F(fid), &v);
}

// A byte field is signed, so the bits 0xFF come back as -1.
jbyte JNICALL GetByteField(JNIEnv* env, jobject obj, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), nullptr, R(obj), F(fid), &v);
  return v.b;
}

void JNICALL SetByteField(JNIEnv* env, jobject obj, jfieldID fid, jbyte value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  v.b = value;
  vqjniFieldSet(E(env), nullptr, R(obj), F(fid), &v);
}

jbyte JNICALL GetStaticByteField(JNIEnv* env, jclass cls, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), R(cls), nullptr, F(fid), &v);
  return v.b;
}

void JNICALL SetStaticByteField(JNIEnv* env, jclass cls, jfieldID fid, jbyte value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  // The clearing above and this store must keep their order, or the value would be wiped.
  v.b = value;
  vqjniFieldSet(E(env), R(cls), nullptr, F(fid), &v);
}

// The unsigned 16-bit member, so values from 32768 up stay positive.
jchar JNICALL GetCharField(JNIEnv* env, jobject obj, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), nullptr, R(obj), F(fid), &v);
  return v.c;
}

void JNICALL SetCharField(JNIEnv* env, jobject obj, jfieldID fid, jchar value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  v.c = value;
  vqjniFieldSet(E(env), nullptr, R(obj), F(fid), &v);
}

jchar JNICALL GetStaticCharField(JNIEnv* env, jclass cls, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), R(cls), nullptr, F(fid), &v);
  return v.c;
}

void JNICALL SetStaticCharField(JNIEnv* env, jclass cls, jfieldID fid, jchar value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  v.c = value;
  vqjniFieldSet(E(env), R(cls), nullptr, F(fid), &v);
}

// The signed counterpart of the char entries, equally wide but read through s.
jshort JNICALL GetShortField(JNIEnv* env, jobject obj, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), nullptr, R(obj), F(fid), &v);
  return v.s;
}

void JNICALL SetShortField(JNIEnv* env, jobject obj, jfieldID fid, jshort value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  v.s = value;
  vqjniFieldSet(E(env), nullptr, R(obj), F(fid), &v);
}

jshort JNICALL GetStaticShortField(JNIEnv* env, jclass cls, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), R(cls), nullptr, F(fid), &v);
  return v.s;
}

void JNICALL SetStaticShortField(JNIEnv* env, jclass cls, jfieldID fid, jshort value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  v.s = value;
  vqjniFieldSet(E(env), R(cls), nullptr, F(fid), &v);
}

// A result of 0 may be the field's value or follow a failure, and ExceptionCheck tells which.
jint JNICALL GetIntField(JNIEnv* env, jobject obj, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), nullptr, R(obj), F(fid), &v);
  return v.i;
}

void JNICALL SetIntField(JNIEnv* env, jobject obj, jfieldID fid, jint value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  // Sets 4 of the union's 8 bytes; the other 4 stay zero from the clearing.
  v.i = value;
  vqjniFieldSet(E(env), nullptr, R(obj), F(fid), &v);
}

jint JNICALL GetStaticIntField(JNIEnv* env, jclass cls, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), R(cls), nullptr, F(fid), &v);
  return v.i;
}

void JNICALL SetStaticIntField(JNIEnv* env, jclass cls, jfieldID fid, jint value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  v.i = value;
  vqjniFieldSet(E(env), R(cls), nullptr, F(fid), &v);
}

// A long field needs the 64-bit member; i would deliver only half of it.
jlong JNICALL GetLongField(JNIEnv* env, jobject obj, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), nullptr, R(obj), F(fid), &v);
  return v.j;
}

void JNICALL SetLongField(JNIEnv* env, jobject obj, jfieldID fid, jlong value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  v.j = value;
  vqjniFieldSet(E(env), nullptr, R(obj), F(fid), &v);
}

jlong JNICALL GetStaticLongField(JNIEnv* env, jclass cls, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), R(cls), nullptr, F(fid), &v);
  return v.j;
}

void JNICALL SetStaticLongField(JNIEnv* env, jclass cls, jfieldID fid, jlong value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  // Fills the whole 8-byte union. The clearing is kept here too, so the Set entries share one
  // pattern.
  v.j = value;
  vqjniFieldSet(E(env), R(cls), nullptr, F(fid), &v);
}

// Read through f as a float. The bits are not converted from any other member.
jfloat JNICALL GetFloatField(JNIEnv* env, jobject obj, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), nullptr, R(obj), F(fid), &v);
  return v.f;
}

void JNICALL SetFloatField(JNIEnv* env, jobject obj, jfieldID fid, jfloat value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  v.f = value;
  vqjniFieldSet(E(env), nullptr, R(obj), F(fid), &v);
}

jfloat JNICALL GetStaticFloatField(JNIEnv* env, jclass cls, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), R(cls), nullptr, F(fid), &v);
  return v.f;
}

void JNICALL SetStaticFloatField(JNIEnv* env, jclass cls, jfieldID fid, jfloat value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  // Stores a 4-byte float. There is no promotion to double here, since the parameter is declared
  // and not part of an ellipsis.
  v.f = value;
  vqjniFieldSet(E(env), R(cls), nullptr, F(fid), &v);
}

// Must not be used with a float field's ID: f and d share their first bytes but not their format.
jdouble JNICALL GetDoubleField(JNIEnv* env, jobject obj, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), nullptr, R(obj), F(fid), &v);
  return v.d;
}

void JNICALL SetDoubleField(JNIEnv* env, jobject obj, jfieldID fid, jdouble value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  v.d = value;
  vqjniFieldSet(E(env), nullptr, R(obj), F(fid), &v);
}

jdouble JNICALL GetStaticDoubleField(JNIEnv* env, jclass cls, jfieldID fid) {
  jvalue v;
  vqjniFieldGet(E(env), R(cls), nullptr, F(fid), &v);
  return v.d;
}

void JNICALL SetStaticDoubleField(JNIEnv* env, jclass cls, jfieldID fid, jdouble value) {
  jvalue v;
  memset(&v, 0, sizeof v);
  // The value covers the whole union, so v holds exactly the 8 bytes of the double.
  v.d = value;
  vqjniFieldSet(E(env), R(cls), nullptr, F(fid), &v);
}

// The letters are the JVM's own: boolean is 'Z' because 'B' stands for byte. A negative size gives
// a null array with an exception pending.
jbooleanArray JNICALL NewBooleanArray(JNIEnv* env, jsize n) { return reinterpret_cast<jbooleanArray>(new_array(env, 'Z', n, nullptr)); }

jboolean* JNICALL GetBooleanArrayElements(JNIEnv* env, jbooleanArray a, jboolean* copy) {
  // The cast is sound because elements returns storage only for an array made with the letter 'Z';
  // for any other it returns null.
  return static_cast<jboolean*>(elements(env, a, 'Z', copy));
}

// The array handle tells what to release. The element pointer is not used, as it points into
// storage that the array itself owns.
void JNICALL ReleaseBooleanArrayElements(JNIEnv* env, jbooleanArray a, jboolean*, jint) { release_elements(env, a); }

void JNICALL GetBooleanArrayRegion(JNIEnv* env, jbooleanArray a, jsize start, jsize len, jboolean* buf) {
  region(env, a, 'Z', start, len, buf, sizeof(jboolean), false);
}

void JNICALL SetBooleanArrayRegion(JNIEnv* env, jbooleanArray a, jsize start, jsize len, const jboolean* buf) {
  // region takes one untyped buffer for both directions, so const is cast away here. With set true
  // the buffer is only read, and the host's constant data stays untouched.
  region(env, a, 'Z', start, len, const_cast<jboolean*>(buf), sizeof(jboolean), true);
}

jbyteArray JNICALL NewByteArray(JNIEnv* env, jsize n) { return reinterpret_cast<jbyteArray>(new_array(env, 'B', n, nullptr)); }

// Byte and boolean elements are both 1 byte wide, so a size check could not tell the arrays apart.
// The letter does.
jbyte* JNICALL GetByteArrayElements(JNIEnv* env, jbyteArray a, jboolean* copy) {
  return static_cast<jbyte*>(elements(env, a, 'B', copy));
}

void JNICALL ReleaseByteArrayElements(JNIEnv* env, jbyteArray a, jbyte*, jint) { release_elements(env, a); }

void JNICALL GetByteArrayRegion(JNIEnv* env, jbyteArray a, jsize start, jsize len, jbyte* buf) {
  // With 1-byte elements, the element index and the byte offset are the same number.
  region(env, a, 'B', start, len, buf, sizeof(jbyte), false);
}

void JNICALL SetByteArrayRegion(JNIEnv* env, jbyteArray a, jsize start, jsize len, const jbyte* buf) {
  region(env, a, 'B', start, len, const_cast<jbyte*>(buf), sizeof(jbyte), true);
}

jcharArray JNICALL NewCharArray(JNIEnv* env, jsize n) { return reinterpret_cast<jcharArray>(new_array(env, 'C', n, nullptr)); }

// The pointer leads to 16-bit units with no terminating zero promised, so the host needs
// GetArrayLength.
jchar* JNICALL GetCharArrayElements(JNIEnv* env, jcharArray a, jboolean* copy) {
  return static_cast<jchar*>(elements(env, a, 'C', copy));
}

void JNICALL ReleaseCharArrayElements(JNIEnv* env, jcharArray a, jchar*, jint) { release_elements(env, a); }

void JNICALL GetCharArrayRegion(JNIEnv* env, jcharArray a, jsize start, jsize len, jchar* buf) {
  // Start 2 with length 3 copies 6 bytes from byte offset 4.
  region(env, a, 'C', start, len, buf, sizeof(jchar), false);
}

void JNICALL SetCharArrayRegion(JNIEnv* env, jcharArray a, jsize start, jsize len, const jchar* buf) {
  region(env, a, 'C', start, len, const_cast<jchar*>(buf), sizeof(jchar), true);
}

jshortArray JNICALL NewShortArray(JNIEnv* env, jsize n) { return reinterpret_cast<jshortArray>(new_array(env, 'S', n, nullptr)); }

// The letter 'S' keeps these signed elements apart from 'C', which has the same width.
jshort* JNICALL GetShortArrayElements(JNIEnv* env, jshortArray a, jboolean* copy) {
  return static_cast<jshort*>(elements(env, a, 'S', copy));
}

void JNICALL ReleaseShortArrayElements(JNIEnv* env, jshortArray a, jshort*, jint) { release_elements(env, a); }

void JNICALL GetShortArrayRegion(JNIEnv* env, jshortArray a, jsize start, jsize len, jshort* buf) {
  region(env, a, 'S', start, len, buf, sizeof(jshort), false);
}

void JNICALL SetShortArrayRegion(JNIEnv* env, jshortArray a, jsize start, jsize len, const jshort* buf) {
  // A range that does not fit raises before anything is copied, so the array is never changed in
  // part.
  region(env, a, 'S', start, len, const_cast<jshort*>(buf), sizeof(jshort), true);
}

jintArray JNICALL NewIntArray(JNIEnv* env, jsize n) { return reinterpret_cast<jintArray>(new_array(env, 'I', n, nullptr)); }

// Two calls for one array return the same storage and take two references, so each needs its own
// release.
jint* JNICALL GetIntArrayElements(JNIEnv* env, jintArray a, jboolean* copy) {
  return static_cast<jint*>(elements(env, a, 'I', copy));
}

void JNICALL ReleaseIntArrayElements(JNIEnv* env, jintArray a, jint*, jint) { release_elements(env, a); }

void JNICALL GetIntArrayRegion(JNIEnv* env, jintArray a, jsize start, jsize len, jint* buf) {
  // Start 5 with length 2 copies 8 bytes from byte offset 20.
  region(env, a, 'I', start, len, buf, sizeof(jint), false);
}

void JNICALL SetIntArrayRegion(JNIEnv* env, jintArray a, jsize start, jsize len, const jint* buf) {
  region(env, a, 'I', start, len, const_cast<jint*>(buf), sizeof(jint), true);
}

// The letter for long is 'J', since 'L' marks object arrays. Mixing them up would have numbers
// treated as record pointers.
jlongArray JNICALL NewLongArray(JNIEnv* env, jsize n) { return reinterpret_cast<jlongArray>(new_array(env, 'J', n, nullptr)); }

jlong* JNICALL GetLongArrayElements(JNIEnv* env, jlongArray a, jboolean* copy) {
  return static_cast<jlong*>(elements(env, a, 'J', copy));
}

void JNICALL ReleaseLongArrayElements(JNIEnv* env, jlongArray a, jlong*, jint) { release_elements(env, a); }

void JNICALL GetLongArrayRegion(JNIEnv* env, jlongArray a, jsize start, jsize len, jlong* buf) {
  // 8-byte elements: start 3 with length 2 copies 16 bytes from byte offset 24.
  region(env, a, 'J', start, len, buf, sizeof(jlong), false);
}

void JNICALL SetLongArrayRegion(JNIEnv* env, jlongArray a, jsize start, jsize len, const jlong* buf) {
  region(env, a, 'J', start, len, const_cast<jlong*>(buf), sizeof(jlong), true);
}

jfloatArray JNICALL NewFloatArray(JNIEnv* env, jsize n) { return reinterpret_cast<jfloatArray>(new_array(env, 'F', n, nullptr)); }

// Float and int elements are both 4 bytes wide, and 'F' against 'I' is what stops one from being
// read as the other.
jfloat* JNICALL GetFloatArrayElements(JNIEnv* env, jfloatArray a, jboolean* copy) {
  return static_cast<jfloat*>(elements(env, a, 'F', copy));
}

void JNICALL ReleaseFloatArrayElements(JNIEnv* env, jfloatArray a, jfloat*, jint) { release_elements(env, a); }

void JNICALL GetFloatArrayRegion(JNIEnv* env, jfloatArray a, jsize start, jsize len, jfloat* buf) {
  region(env, a, 'F', start, len, buf, sizeof(jfloat), false);
}

void JNICALL SetFloatArrayRegion(JNIEnv* env, jfloatArray a, jsize start, jsize len, const jfloat* buf) {
  // sizeof must name the element type that belongs to the letter. A larger one would pass the
  // range test, which counts elements, and then copy beyond the storage.
  region(env, a, 'F', start, len, const_cast<jfloat*>(buf), sizeof(jfloat), true);
}

jdoubleArray JNICALL NewDoubleArray(JNIEnv* env, jsize n) { return reinterpret_cast<jdoubleArray>(new_array(env, 'D', n, nullptr)); }

// The pointer stays valid until the matching release, whatever happens to the host's array handle
// meanwhile.
jdouble* JNICALL GetDoubleArrayElements(JNIEnv* env, jdoubleArray a, jboolean* copy) {
  return static_cast<jdouble*>(elements(env, a, 'D', copy));
}

void JNICALL ReleaseDoubleArrayElements(JNIEnv* env, jdoubleArray a, jdouble*, jint) { release_elements(env, a); }

void JNICALL GetDoubleArrayRegion(JNIEnv* env, jdoubleArray a, jsize start, jsize len, jdouble* buf) {
  // Length 4 copies 32 bytes into the host's buffer, which must have room for them, as its size is
  // not passed and cannot be checked.
  region(env, a, 'D', start, len, buf, sizeof(jdouble), false);
}

void JNICALL SetDoubleArrayRegion(JNIEnv* env, jdoubleArray a, jsize start, jsize len, const jdouble* buf) {
  region(env, a, 'D', start, len, const_cast<jdouble*>(buf), sizeof(jdouble), true);
}

}  // namespace

// The designated initialisers follow the order of the header's struct, as C++ requires, and a slot
// left out would silently become null, so a host calling it would jump to address 0. Every
// callable slot therefore gets an entry, unsupported ones included. The table is constant and
// shared by all environments; what differs between them reaches an entry through its JNIEnv*.
const JNINativeInterface_ vqjni_env_table = {
    .reserved0 = nullptr,
    .reserved1 = nullptr,
    .reserved2 = nullptr,
    .reserved3 = nullptr,
    .GetVersion = GetVersion,
    VQJNI_UNSUPPORTED(DefineClass),
    .FindClass = FindClass,
    VQJNI_UNSUPPORTED(FromReflectedMethod),
    VQJNI_UNSUPPORTED(FromReflectedField),
    VQJNI_UNSUPPORTED(ToReflectedMethod),
    .GetSuperclass = GetSuperclass,
    .IsAssignableFrom = IsAssignableFrom,
    VQJNI_UNSUPPORTED(ToReflectedField),
    .Throw = Throw,
    .ThrowNew = ThrowNew,
    .ExceptionOccurred = ExceptionOccurred,
    .ExceptionDescribe = ExceptionDescribe,
    .ExceptionClear = ExceptionClear,
    VQJNI_UNSUPPORTED(FatalError),
    VQJNI_UNSUPPORTED_MINUS(PushLocalFrame),
    VQJNI_UNSUPPORTED(PopLocalFrame),
    .NewGlobalRef = NewGlobalRef,
    .DeleteGlobalRef = DeleteGlobalRef,
    .DeleteLocalRef = DeleteLocalRef,
    .IsSameObject = IsSameObject,
    .NewLocalRef = NewLocalRef,
    .EnsureLocalCapacity = EnsureLocalCapacity,
    .AllocObject = AllocObject,
    .NewObject = NewObject,
    .NewObjectV = NewObjectV,
    .NewObjectA = NewObjectA,
    .GetObjectClass = GetObjectClass,
    .IsInstanceOf = IsInstanceOf,
    .GetMethodID = GetMethodID,
    .CallObjectMethod = CallObjectMethod,
    .CallObjectMethodV = CallObjectMethodV,
    .CallObjectMethodA = CallObjectMethodA,
    .CallBooleanMethod = CallBooleanMethod,
    .CallBooleanMethodV = CallBooleanMethodV,
    .CallBooleanMethodA = CallBooleanMethodA,
    .CallByteMethod = CallByteMethod,
    .CallByteMethodV = CallByteMethodV,
    .CallByteMethodA = CallByteMethodA,
    .CallCharMethod = CallCharMethod,
    .CallCharMethodV = CallCharMethodV,
    .CallCharMethodA = CallCharMethodA,
    .CallShortMethod = CallShortMethod,
    .CallShortMethodV = CallShortMethodV,
    .CallShortMethodA = CallShortMethodA,
    .CallIntMethod = CallIntMethod,
    .CallIntMethodV = CallIntMethodV,
    .CallIntMethodA = CallIntMethodA,
    .CallLongMethod = CallLongMethod,
    .CallLongMethodV = CallLongMethodV,
    .CallLongMethodA = CallLongMethodA,
    .CallFloatMethod = CallFloatMethod,
    .CallFloatMethodV = CallFloatMethodV,
    .CallFloatMethodA = CallFloatMethodA,
    .CallDoubleMethod = CallDoubleMethod,
    .CallDoubleMethodV = CallDoubleMethodV,
    .CallDoubleMethodA = CallDoubleMethodA,
    .CallVoidMethod = CallVoidMethod,
    .CallVoidMethodV = CallVoidMethodV,
    .CallVoidMethodA = CallVoidMethodA,
    .CallNonvirtualObjectMethod = CallNonvirtualObjectMethod,
    .CallNonvirtualObjectMethodV = CallNonvirtualObjectMethodV,
    .CallNonvirtualObjectMethodA = CallNonvirtualObjectMethodA,
    .CallNonvirtualBooleanMethod = CallNonvirtualBooleanMethod,
    .CallNonvirtualBooleanMethodV = CallNonvirtualBooleanMethodV,
    .CallNonvirtualBooleanMethodA = CallNonvirtualBooleanMethodA,
    .CallNonvirtualByteMethod = CallNonvirtualByteMethod,
    .CallNonvirtualByteMethodV = CallNonvirtualByteMethodV,
    .CallNonvirtualByteMethodA = CallNonvirtualByteMethodA,
    .CallNonvirtualCharMethod = CallNonvirtualCharMethod,
    .CallNonvirtualCharMethodV = CallNonvirtualCharMethodV,
    .CallNonvirtualCharMethodA = CallNonvirtualCharMethodA,
    .CallNonvirtualShortMethod = CallNonvirtualShortMethod,
    .CallNonvirtualShortMethodV = CallNonvirtualShortMethodV,
    .CallNonvirtualShortMethodA = CallNonvirtualShortMethodA,
    .CallNonvirtualIntMethod = CallNonvirtualIntMethod,
    .CallNonvirtualIntMethodV = CallNonvirtualIntMethodV,
    .CallNonvirtualIntMethodA = CallNonvirtualIntMethodA,
    .CallNonvirtualLongMethod = CallNonvirtualLongMethod,
    .CallNonvirtualLongMethodV = CallNonvirtualLongMethodV,
    .CallNonvirtualLongMethodA = CallNonvirtualLongMethodA,
    .CallNonvirtualFloatMethod = CallNonvirtualFloatMethod,
    .CallNonvirtualFloatMethodV = CallNonvirtualFloatMethodV,
    .CallNonvirtualFloatMethodA = CallNonvirtualFloatMethodA,
    .CallNonvirtualDoubleMethod = CallNonvirtualDoubleMethod,
    .CallNonvirtualDoubleMethodV = CallNonvirtualDoubleMethodV,
    .CallNonvirtualDoubleMethodA = CallNonvirtualDoubleMethodA,
    .CallNonvirtualVoidMethod = CallNonvirtualVoidMethod,
    .CallNonvirtualVoidMethodV = CallNonvirtualVoidMethodV,
    .CallNonvirtualVoidMethodA = CallNonvirtualVoidMethodA,
    .GetFieldID = GetFieldID,
    .GetObjectField = GetObjectField,
    .GetBooleanField = GetBooleanField,
    .GetByteField = GetByteField,
    .GetCharField = GetCharField,
    .GetShortField = GetShortField,
    .GetIntField = GetIntField,
    .GetLongField = GetLongField,
    .GetFloatField = GetFloatField,
    .GetDoubleField = GetDoubleField,
    .SetObjectField = SetObjectField,
    .SetBooleanField = SetBooleanField,
    .SetByteField = SetByteField,
    .SetCharField = SetCharField,
    .SetShortField = SetShortField,
    .SetIntField = SetIntField,
    .SetLongField = SetLongField,
    .SetFloatField = SetFloatField,
    .SetDoubleField = SetDoubleField,
    .GetStaticMethodID = GetStaticMethodID,
    .CallStaticObjectMethod = CallStaticObjectMethod,
    .CallStaticObjectMethodV = CallStaticObjectMethodV,
    .CallStaticObjectMethodA = CallStaticObjectMethodA,
    .CallStaticBooleanMethod = CallStaticBooleanMethod,
    .CallStaticBooleanMethodV = CallStaticBooleanMethodV,
    .CallStaticBooleanMethodA = CallStaticBooleanMethodA,
    .CallStaticByteMethod = CallStaticByteMethod,
    .CallStaticByteMethodV = CallStaticByteMethodV,
    .CallStaticByteMethodA = CallStaticByteMethodA,
    .CallStaticCharMethod = CallStaticCharMethod,
    .CallStaticCharMethodV = CallStaticCharMethodV,
    .CallStaticCharMethodA = CallStaticCharMethodA,
    .CallStaticShortMethod = CallStaticShortMethod,
    .CallStaticShortMethodV = CallStaticShortMethodV,
    .CallStaticShortMethodA = CallStaticShortMethodA,
    .CallStaticIntMethod = CallStaticIntMethod,
    .CallStaticIntMethodV = CallStaticIntMethodV,
    .CallStaticIntMethodA = CallStaticIntMethodA,
    .CallStaticLongMethod = CallStaticLongMethod,
    .CallStaticLongMethodV = CallStaticLongMethodV,
    .CallStaticLongMethodA = CallStaticLongMethodA,
    .CallStaticFloatMethod = CallStaticFloatMethod,
    .CallStaticFloatMethodV = CallStaticFloatMethodV,
    .CallStaticFloatMethodA = CallStaticFloatMethodA,
    .CallStaticDoubleMethod = CallStaticDoubleMethod,
    .CallStaticDoubleMethodV = CallStaticDoubleMethodV,
    .CallStaticDoubleMethodA = CallStaticDoubleMethodA,
    .CallStaticVoidMethod = CallStaticVoidMethod,
    .CallStaticVoidMethodV = CallStaticVoidMethodV,
    .CallStaticVoidMethodA = CallStaticVoidMethodA,
    .GetStaticFieldID = GetStaticFieldID,
    .GetStaticObjectField = GetStaticObjectField,
    .GetStaticBooleanField = GetStaticBooleanField,
    .GetStaticByteField = GetStaticByteField,
    .GetStaticCharField = GetStaticCharField,
    .GetStaticShortField = GetStaticShortField,
    .GetStaticIntField = GetStaticIntField,
    .GetStaticLongField = GetStaticLongField,
    .GetStaticFloatField = GetStaticFloatField,
    .GetStaticDoubleField = GetStaticDoubleField,
    .SetStaticObjectField = SetStaticObjectField,
    .SetStaticBooleanField = SetStaticBooleanField,
    .SetStaticByteField = SetStaticByteField,
    .SetStaticCharField = SetStaticCharField,
    .SetStaticShortField = SetStaticShortField,
    .SetStaticIntField = SetStaticIntField,
    .SetStaticLongField = SetStaticLongField,
    .SetStaticFloatField = SetStaticFloatField,
    .SetStaticDoubleField = SetStaticDoubleField,
    VQJNI_UNSUPPORTED(NewString),
    VQJNI_UNSUPPORTED(GetStringLength),
    VQJNI_UNSUPPORTED(GetStringChars),
    VQJNI_UNSUPPORTED(ReleaseStringChars),
    .NewStringUTF = NewStringUTF,
    .GetStringUTFLength = GetStringUTFLength,
    .GetStringUTFChars = GetStringUTFChars,
    .ReleaseStringUTFChars = ReleaseStringUTFChars,
    .GetArrayLength = GetArrayLength,
    .NewObjectArray = NewObjectArray,
    .GetObjectArrayElement = GetObjectArrayElement,
    .SetObjectArrayElement = SetObjectArrayElement,
    .NewBooleanArray = NewBooleanArray,
    .NewByteArray = NewByteArray,
    .NewCharArray = NewCharArray,
    .NewShortArray = NewShortArray,
    .NewIntArray = NewIntArray,
    .NewLongArray = NewLongArray,
    .NewFloatArray = NewFloatArray,
    .NewDoubleArray = NewDoubleArray,
    .GetBooleanArrayElements = GetBooleanArrayElements,
    .GetByteArrayElements = GetByteArrayElements,
    .GetCharArrayElements = GetCharArrayElements,
    .GetShortArrayElements = GetShortArrayElements,
    .GetIntArrayElements = GetIntArrayElements,
    .GetLongArrayElements = GetLongArrayElements,
    .GetFloatArrayElements = GetFloatArrayElements,
    .GetDoubleArrayElements = GetDoubleArrayElements,
    .ReleaseBooleanArrayElements = ReleaseBooleanArrayElements,
    .ReleaseByteArrayElements = ReleaseByteArrayElements,
    .ReleaseCharArrayElements = ReleaseCharArrayElements,
    .ReleaseShortArrayElements = ReleaseShortArrayElements,
    .ReleaseIntArrayElements = ReleaseIntArrayElements,
    .ReleaseLongArrayElements = ReleaseLongArrayElements,
    .ReleaseFloatArrayElements = ReleaseFloatArrayElements,
    .ReleaseDoubleArrayElements = ReleaseDoubleArrayElements,
    .GetBooleanArrayRegion = GetBooleanArrayRegion,
    .GetByteArrayRegion = GetByteArrayRegion,
    .GetCharArrayRegion = GetCharArrayRegion,
    .GetShortArrayRegion = GetShortArrayRegion,
    .GetIntArrayRegion = GetIntArrayRegion,
    .GetLongArrayRegion = GetLongArrayRegion,
    .GetFloatArrayRegion = GetFloatArrayRegion,
    .GetDoubleArrayRegion = GetDoubleArrayRegion,
    .SetBooleanArrayRegion = SetBooleanArrayRegion,
    .SetByteArrayRegion = SetByteArrayRegion,
    .SetCharArrayRegion = SetCharArrayRegion,
    .SetShortArrayRegion = SetShortArrayRegion,
    .SetIntArrayRegion = SetIntArrayRegion,
    .SetLongArrayRegion = SetLongArrayRegion,
    .SetFloatArrayRegion = SetFloatArrayRegion,
    .SetDoubleArrayRegion = SetDoubleArrayRegion,
    VQJNI_UNSUPPORTED_MINUS(RegisterNatives),
    VQJNI_UNSUPPORTED_MINUS(UnregisterNatives),
    VQJNI_UNSUPPORTED_MINUS(MonitorEnter),
    VQJNI_UNSUPPORTED_MINUS(MonitorExit),
    .GetJavaVM = GetJavaVM,
    VQJNI_UNSUPPORTED(GetStringRegion),
    VQJNI_UNSUPPORTED(GetStringUTFRegion),
    VQJNI_UNSUPPORTED(GetPrimitiveArrayCritical),
    VQJNI_UNSUPPORTED(ReleasePrimitiveArrayCritical),
    VQJNI_UNSUPPORTED(GetStringCritical),
    VQJNI_UNSUPPORTED(ReleaseStringCritical),
    .NewWeakGlobalRef = NewWeakGlobalRef,
    .DeleteWeakGlobalRef = DeleteWeakGlobalRef,
    .ExceptionCheck = ExceptionCheck,
    VQJNI_UNSUPPORTED(NewDirectByteBuffer),
    VQJNI_UNSUPPORTED(GetDirectBufferAddress),
    VQJNI_UNSUPPORTED_MINUS(GetDirectBufferCapacity),
    VQJNI_UNSUPPORTED(GetObjectRefType),
    VQJNI_UNSUPPORTED(GetModule),
};
