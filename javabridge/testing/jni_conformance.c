/*
** The JNI conformance table (see jni_conformance.h).
*/
#include "jni_conformance.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Drives a JNI environment through lookups, calls, fields, strings and arrays and turns the
   outcomes into lines of text, so that two environments can be compared by comparing their texts.
   vqjni_conformance_run passes one Out through the groups in a fixed order, and put appends a line
   to it. Strings go through text_of, which adds their bytes in hex; exceptions go through check,
   which writes a line and clears them. Clearing matters for the order of calls: most JNI functions
   must not be called while an exception is pending, so a group has to leave none behind for the
   next. */
typedef struct Out {
  /* Heap block grown by put; NULL until the first line is stored, and NUL-terminated from then on. */
  char* text;
  /* Bytes in use, without the terminating NUL. */
  size_t length;
  /* Bytes allocated; stays at least length + 1 once text is set. */
  size_t capacity;
} Out;

/* Formats one line, adds the newline itself and appends it, so callers pass no newline. A line
   that cannot be formatted or stored is dropped whole, and the text gathered before it stays
   valid. */
static void put(Out* o, const char* format, ...) {
  char line[4096];
  va_list ap;
  va_start(ap, format);
  /* The size is one less than the array to keep a byte free for the newline. */
  int n = vsnprintf(line, sizeof line - 1, format, ap);
  va_end(ap);
  if (n < 0) return;
  /* vsnprintf returns the length the full text would have had, not what it wrote. A longer line is
     cut to 4094 characters, so the newline lands at index 4094 and stays inside the array. */
  if ((size_t)n > sizeof line - 2) n = (int)sizeof line - 2;
  line[n++] = '\n';
  if (o->length + (size_t)n + 1 > o->capacity) {
    /* Doubling keeps the number of reallocations low. For a first line of 10 characters n is 11
       with the newline, so the capacity becomes (0 + 11 + 1) * 2 = 24. */
    size_t cap = (o->capacity + (size_t)n + 1) * 2;
    /* The result goes to a separate pointer because a failed realloc leaves the old block
       allocated, and o->text must still point to it. */
    char* grown = (char*)realloc(o->text, cap);
    if (grown == NULL) return;
    o->text = grown;
    o->capacity = cap;
  }
  memcpy(o->text + o->length, line, (size_t)n);
  o->length += (size_t)n;
  /* The new line has overwritten the former terminator, so it is written again after each append. */
  o->text[o->length] = '\0';
}

/* The name of a class object through Class.getName, or "null". */
static void class_name(JNIEnv* env, jclass c, char* out, size_t size) {
  /* Set first, so that out holds a terminated string on the early return and when getName gives no
     string. */
  snprintf(out, size, "null");
  if (c == NULL) return;
  jclass k = (*env)->FindClass(env, "java/lang/Class");
  jmethodID getName = (*env)->GetMethodID(env, k, "getName", "()Ljava/lang/String;");
  /* The class object is itself the receiver here, an instance of java.lang.Class. getName answers
     with dots, so java/lang/String is printed as java.lang.String. */
  jstring s = (jstring)(*env)->CallObjectMethod(env, c, getName);
  if (s != NULL) {
    const char* t = (*env)->GetStringUTFChars(env, s, NULL);
    snprintf(out, size, "%s", t);
    (*env)->ReleaseStringUTFChars(env, s, t);
    (*env)->DeleteLocalRef(env, s);
  }
  (*env)->DeleteLocalRef(env, k);
}

/* Reports and clears a pending exception: its class and message. */
static void check(JNIEnv* env, Out* o, const char* what) {
  if (!(*env)->ExceptionCheck(env)) return;
  /* The local reference keeps the throwable reachable after ExceptionClear, so its class and
     message can still be read. */
  jthrowable ex = (*env)->ExceptionOccurred(env);
  (*env)->ExceptionClear(env);
  char name[256];
  jclass c = (*env)->GetObjectClass(env, ex);
  class_name(env, c, name, sizeof name);
  jclass t = (*env)->FindClass(env, "java/lang/Throwable");
  jmethodID getMessage = (*env)->GetMethodID(env, t, "getMessage", "()Ljava/lang/String;");
  jstring m = (jstring)(*env)->CallObjectMethod(env, ex, getMessage);
  /* getMessage may return null, for instance for an exception made without a message; then there
     are no characters to fetch or release. */
  const char* text = m != NULL ? (*env)->GetStringUTFChars(env, m, NULL) : NULL;
  put(o, "%s: exception %s: %s", what, name, text != NULL ? text : "(no message)");
  if (text != NULL) (*env)->ReleaseStringUTFChars(env, m, text);
  (*env)->DeleteLocalRef(env, m);
  (*env)->DeleteLocalRef(env, t);
  (*env)->DeleteLocalRef(env, c);
  (*env)->DeleteLocalRef(env, ex);
}

/* Prints a string both as characters and as bytes of modified UTF-8, so that encoding differences
   show even where a terminal would hide them. "one" gives "one" (3 bytes 6f6e65). The reference s
   stays with the caller. */
static void text_of(JNIEnv* env, Out* o, const char* what, jstring s) {
  if (s == NULL) {
    put(o, "%s: null", what);
    return;
  }
  const char* t = (*env)->GetStringUTFChars(env, s, NULL);
  /* The length counts bytes of modified UTF-8, not characters: a string of the single letter é has
     length 2. */
  jsize n = (*env)->GetStringUTFLength(env, s);
  char hex[1024] = "";
  /* The limit of 300 bytes gives at most 600 hex digits, which fits hex with its terminator. The
     cast to unsigned char stops a byte such as c3 from being sign-extended and printed as
     ffffffc3. */
  for (jsize i = 0; i < n && i < 300; i++) snprintf(hex + strlen(hex), sizeof hex - strlen(hex), "%02x", (unsigned char)t[i]);
  put(o, "%s: \"%s\" (%d bytes %s)", what, t, (int)n, hex);
  (*env)->ReleaseStringUTFChars(env, s, t);
}

static void classes(JNIEnv* env, Out* o) {
  /* Two concrete classes, the root class and an interface, so that the superclass and
     assignability answers cover the special cases. */
  const char* names[] = {"java/lang/String", "java/lang/Object", "java/util/ArrayList", "java/util/List"};
  jclass c[4];
  char name[256];
  for (int i = 0; i < 4; i++) {
    c[i] = (*env)->FindClass(env, names[i]);
    class_name(env, c[i], name, sizeof name);
    put(o, "FindClass %s: %s", names[i], name);
    /* NULL for java/lang/Object, which has no superclass, and also for the interface
       java/util/List; class_name prints both as "null". */
    jclass s = (*env)->GetSuperclass(env, c[i]);
    class_name(env, s, name, sizeof name);
    put(o, "GetSuperclass %s: %s", names[i], name);
    if (s != NULL) (*env)->DeleteLocalRef(env, s);
  }
  /* Covers all 16 ordered pairs, since the direction counts: ArrayList to List is 1, List to
     ArrayList is 0. The class references are therefore kept until after this loop. */
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) put(o, "IsAssignableFrom %s %s: %d", names[i], names[j], (*env)->IsAssignableFrom(env, c[i], c[j]));
  /* A failed lookup returns NULL and also leaves an exception pending, which has to be cleared
     below before the next JNI call. */
  jclass missing = (*env)->FindClass(env, "no/such/Klass");
  put(o, "FindClass no/such/Klass: %s", missing == NULL ? "null" : "found");
  /* The message names the class differently from one runtime to the other; the class is compared. */
  if ((*env)->ExceptionCheck(env)) {
    jthrowable ex = (*env)->ExceptionOccurred(env);
    (*env)->ExceptionClear(env);
    jclass k = (*env)->GetObjectClass(env, ex);
    class_name(env, k, name, sizeof name);
    put(o, "FindClass no/such/Klass: exception %s", name);
    (*env)->DeleteLocalRef(env, k);
    (*env)->DeleteLocalRef(env, ex);
  }
  for (int i = 0; i < 4; i++) (*env)->DeleteLocalRef(env, c[i]);
}

static void static_calls(JNIEnv* env, Out* o) {
  jclass math = (*env)->FindClass(env, "java/lang/Math");
  put(o, "Math.abs(I): %d", (*env)->CallStaticIntMethod(env, math, (*env)->GetStaticMethodID(env, math, "abs", "(I)I"), -17));
  /* The cast makes the variadic argument 64 bits wide, as the J in the signature demands. The
     value does not fit 32 bits, so a truncated argument or result would show. */
  put(o, "Math.abs(J): %lld", (long long)(*env)->CallStaticLongMethod(env, math, (*env)->GetStaticMethodID(env, math, "abs", "(J)J"), (jlong)-9000000000LL));
  /* C promotes the float to double in a variadic call; the F in the signature tells the callee to
     narrow it again. */
  put(o, "Math.abs(F): %g", (double)(*env)->CallStaticFloatMethod(env, math, (*env)->GetStaticMethodID(env, math, "abs", "(F)F"), -2.5f));
  /* 17 significant digits identify a double exactly, so 0.1 prints as 0.10000000000000001 and a
     changed last bit is visible. */
  put(o, "Math.abs(D): %.17g", (*env)->CallStaticDoubleMethod(env, math, (*env)->GetStaticMethodID(env, math, "abs", "(D)D"), -0.1));
  /* The A form takes its arguments from a jvalue array instead of variadic ones. The member set
     must match the signature, d for D; 2 to the power 10 gives 1024. */
  jvalue a[2];
  a[0].d = 2.0;
  a[1].d = 10.0;
  put(o, "Math.pow A: %g", (*env)->CallStaticDoubleMethodA(env, math, (*env)->GetStaticMethodID(env, math, "pow", "(DD)D"), a));
  put(o, "Math.max(JJ): %lld", (long long)(*env)->CallStaticLongMethod(env, math, (*env)->GetStaticMethodID(env, math, "max", "(JJ)J"), (jlong)5, (jlong)-7));
  jclass boolean = (*env)->FindClass(env, "java/lang/Boolean");
  jstring t = (*env)->NewStringUTF(env, "TRUE");
  put(o, "Boolean.parseBoolean: %d", (*env)->CallStaticBooleanMethod(env, boolean, (*env)->GetStaticMethodID(env, boolean, "parseBoolean", "(Ljava/lang/String;)Z"), t));
  jclass byte_class = (*env)->FindClass(env, "java/lang/Byte");
  jstring b = (*env)->NewStringUTF(env, "-100");
  put(o, "Byte.parseByte: %d", (*env)->CallStaticByteMethod(env, byte_class, (*env)->GetStaticMethodID(env, byte_class, "parseByte", "(Ljava/lang/String;)B"), b));
  jclass character = (*env)->FindClass(env, "java/lang/Character");
  /* 0xe9 is é and its capital is 0xc9, so the line shows 201. */
  put(o, "Character.toUpperCase: %d", (*env)->CallStaticCharMethod(env, character, (*env)->GetStaticMethodID(env, character, "toUpperCase", "(C)C"), (jchar)0xe9));
  jclass short_class = (*env)->FindClass(env, "java/lang/Short");
  jstring s = (*env)->NewStringUTF(env, "-32000");
  put(o, "Short.parseShort: %d", (*env)->CallStaticShortMethod(env, short_class, (*env)->GetStaticMethodID(env, short_class, "parseShort", "(Ljava/lang/String;)S"), s));
  jclass string = (*env)->FindClass(env, "java/lang/String");
  text_of(env, o, "String.valueOf(I)", (jstring)(*env)->CallStaticObjectMethod(env, string, (*env)->GetStaticMethodID(env, string, "valueOf", "(I)Ljava/lang/String;"), 4711));
  text_of(env, o, "String.valueOf(Z)", (jstring)(*env)->CallStaticObjectMethod(env, string, (*env)->GetStaticMethodID(env, string, "valueOf", "(Z)Ljava/lang/String;"), JNI_TRUE));
  text_of(env, o, "String.valueOf(C)", (jstring)(*env)->CallStaticObjectMethod(env, string, (*env)->GetStaticMethodID(env, string, "valueOf", "(C)Ljava/lang/String;"), (jchar)'Z'));
  jclass thread = (*env)->FindClass(env, "java/lang/Thread");
  (*env)->CallStaticVoidMethod(env, thread, (*env)->GetStaticMethodID(env, thread, "yield", "()V"));
  put(o, "Thread.yield: done");
  /* Adds a line only if one of the calls above threw; it also makes sure the parseInt case below
     starts with nothing pending. */
  check(env, o, "static calls");
  jclass integer = (*env)->FindClass(env, "java/lang/Integer");
  jstring x = (*env)->NewStringUTF(env, "x");
  /* "x" is no number, so this throws NumberFormatException in Java. The exception does not unwind
     the C code; it stays pending until it is cleared. */
  jint r = (*env)->CallStaticIntMethod(env, integer, (*env)->GetStaticMethodID(env, integer, "parseInt", "(Ljava/lang/String;)I"), x);
  put(o, "Integer.parseInt(x): %d, pending %d", r, (*env)->ExceptionCheck(env));
  /* Asking for the exception does not clear it, and deleting this reference does not either, so
     check still finds it a few lines further on. */
  jthrowable ex = (*env)->ExceptionOccurred(env);
  put(o, "ExceptionOccurred: %s", ex != NULL ? "an exception" : "null");
  (*env)->DeleteLocalRef(env, ex);
  check(env, o, "Integer.parseInt(x)");
  put(o, "after ExceptionClear: pending %d", (*env)->ExceptionCheck(env));
  /* The class exists but the method does not, so the ID is NULL and an error is pending. Only the
     class name of the error goes into the text. */
  jmethodID nope = (*env)->GetStaticMethodID(env, math, "noSuchMethod", "()V");
  put(o, "GetStaticMethodID noSuchMethod: %s", nope == NULL ? "null" : "found");
  if ((*env)->ExceptionCheck(env)) {
    jthrowable e = (*env)->ExceptionOccurred(env);
    (*env)->ExceptionClear(env);
    char name[256];
    jclass k = (*env)->GetObjectClass(env, e);
    class_name(env, k, name, sizeof name);
    put(o, "GetStaticMethodID noSuchMethod: exception %s", name);
    (*env)->DeleteLocalRef(env, k);
    (*env)->DeleteLocalRef(env, e);
  }
  jclass rt = (*env)->FindClass(env, "java/lang/IllegalStateException");
  /* ThrowNew returns 0 when the exception was raised. It only marks it as pending, and check then
     reports the class with this message. */
  put(o, "ThrowNew: %d", (*env)->ThrowNew(env, rt, "thrown by the host"));
  check(env, o, "ThrowNew");
}

static void instance_calls(JNIEnv* env, Out* o) {
  jclass integer = (*env)->FindClass(env, "java/lang/Integer");
  /* 1000 is chosen wide enough to show narrowing: it fits a short, but as a byte only the low
     eight bits 0xe8 remain, which is -24. */
  jobject n = (*env)->CallStaticObjectMethod(env, integer, (*env)->GetStaticMethodID(env, integer, "valueOf", "(I)Ljava/lang/Integer;"), 1000);
  put(o, "intValue: %d", (*env)->CallIntMethod(env, n, (*env)->GetMethodID(env, integer, "intValue", "()I")));
  put(o, "byteValue: %d", (*env)->CallByteMethod(env, n, (*env)->GetMethodID(env, integer, "byteValue", "()B")));
  put(o, "shortValue: %d", (*env)->CallShortMethod(env, n, (*env)->GetMethodID(env, integer, "shortValue", "()S")));
  put(o, "longValue: %lld", (long long)(*env)->CallLongMethod(env, n, (*env)->GetMethodID(env, integer, "longValue", "()J")));
  put(o, "floatValue: %g", (double)(*env)->CallFloatMethod(env, n, (*env)->GetMethodID(env, integer, "floatValue", "()F")));
  put(o, "doubleValue: %g", (*env)->CallDoubleMethod(env, n, (*env)->GetMethodID(env, integer, "doubleValue", "()D")));
  jclass object = (*env)->FindClass(env, "java/lang/Object");
  /* A second boxing of the same number. equals compares values, so it answers 1 whether or not
     this is the same object as n. */
  jobject other = (*env)->CallStaticObjectMethod(env, integer, (*env)->GetStaticMethodID(env, integer, "valueOf", "(I)Ljava/lang/Integer;"), 1000);
  put(o, "equals: %d", (*env)->CallBooleanMethod(env, n, (*env)->GetMethodID(env, object, "equals", "(Ljava/lang/Object;)Z"), other));
  /* Names the class whose hashCode is to run. For an Integer the hash is the value itself, 1000. */
  put(o, "nonvirtual hashCode: %d", (*env)->CallNonvirtualIntMethod(env, n, integer, (*env)->GetMethodID(env, integer, "hashCode", "()I")));
  text_of(env, o, "toString", (jstring)(*env)->CallObjectMethod(env, n, (*env)->GetMethodID(env, integer, "toString", "()Ljava/lang/String;")));
  jclass list_class = (*env)->FindClass(env, "java/util/ArrayList");
  jobject list = (*env)->NewObject(env, list_class, (*env)->GetMethodID(env, list_class, "<init>", "()V"));
  jmethodID add = (*env)->GetMethodID(env, list_class, "add", "(Ljava/lang/Object;)Z");
  put(o, "ArrayList.add: %d", (*env)->CallBooleanMethod(env, list, add, n));
  /* The cast passes a real pointer through the variadic call; a bare NULL may be a plain integer.
     ArrayList accepts null, so the size becomes 2. */
  put(o, "ArrayList.add null: %d", (*env)->CallBooleanMethod(env, list, add, (jobject)NULL));
  put(o, "ArrayList.size: %d", (*env)->CallIntMethod(env, list, (*env)->GetMethodID(env, list_class, "size", "()I")));
  jobject first = (*env)->CallObjectMethod(env, list, (*env)->GetMethodID(env, list_class, "get", "(I)Ljava/lang/Object;"), 0);
  /* Two references to one object need not be equal as C pointers, so identity is asked through
     IsSameObject. */
  put(o, "ArrayList.get(0) is the same object: %d", (*env)->IsSameObject(env, first, n));
  jobject second = (*env)->CallObjectMethod(env, list, (*env)->GetMethodID(env, list_class, "get", "(I)Ljava/lang/Object;"), 1);
  /* The stored Java null has to arrive as a NULL reference, not as a reference to something. */
  put(o, "ArrayList.get(1): %s", second == NULL ? "null" : "an object");
  (*env)->CallVoidMethod(env, list, (*env)->GetMethodID(env, list_class, "clear", "()V"));
  put(o, "ArrayList.size after clear: %d", (*env)->CallIntMethod(env, list, (*env)->GetMethodID(env, list_class, "size", "()I")));
  (*env)->CallObjectMethod(env, list, (*env)->GetMethodID(env, list_class, "get", "(I)Ljava/lang/Object;"), 5);
  /* The list was emptied just before, so get(5) is out of range and its exception is reported and
     cleared here. */
  check(env, o, "ArrayList.get(5)");
  jclass builder = (*env)->FindClass(env, "java/lang/StringBuilder");
  jstring start = (*env)->NewStringUTF(env, "start");
  jobject sb = (*env)->NewObject(env, builder, (*env)->GetMethodID(env, builder, "<init>", "(Ljava/lang/String;)V"), start);
  /* The return type belongs to the signature: append must be looked up as returning StringBuilder,
     or the method is not found. */
  jobject same = (*env)->CallObjectMethod(env, sb, (*env)->GetMethodID(env, builder, "append", "(Ljava/lang/String;)Ljava/lang/StringBuilder;"), (*env)->NewStringUTF(env, "-more"));
  put(o, "append returns the builder: %d", (*env)->IsSameObject(env, same, sb));
  (*env)->CallObjectMethod(env, sb, (*env)->GetMethodID(env, builder, "append", "(I)Ljava/lang/StringBuilder;"), 42);
  (*env)->CallObjectMethod(env, sb, (*env)->GetMethodID(env, builder, "append", "(C)Ljava/lang/StringBuilder;"), (jchar)'!');
  (*env)->CallObjectMethod(env, sb, (*env)->GetMethodID(env, builder, "append", "(D)Ljava/lang/StringBuilder;"), 0.25);
  /* The appends overloaded for String, int, char and double build up "start-more42!0.25", 17
     bytes. */
  text_of(env, o, "StringBuilder.toString", (jstring)(*env)->CallObjectMethod(env, sb, (*env)->GetMethodID(env, builder, "toString", "()Ljava/lang/String;")));
  jclass base = (*env)->FindClass(env, "JniTestBase");
  jobject derived = (*env)->CallStaticObjectMethod(env, base, (*env)->GetStaticMethodID(env, base, "derived", "()LJniTestBase;"));
  /* The method ID comes from the base class and serves both kinds of call. CallObjectMethod picks
     the override by the object's own class, while the nonvirtual call runs the version of the
     class it is given. */
  jmethodID name = (*env)->GetMethodID(env, base, "name", "()Ljava/lang/String;");
  text_of(env, o, "virtual name", (jstring)(*env)->CallObjectMethod(env, derived, name));
  text_of(env, o, "nonvirtual name", (jstring)(*env)->CallNonvirtualObjectMethod(env, derived, base, name));
  /* The method takes no arguments, so the array is never read; it has one element because standard
     C has no arrays of length zero. */
  jvalue none[1];
  text_of(env, o, "nonvirtual name A", (jstring)(*env)->CallNonvirtualObjectMethodA(env, derived, base, name, none));
  check(env, o, "instance calls");
}

static void fields(JNIEnv* env, Out* o) {
  jclass k = (*env)->FindClass(env, "JniTestFields");
  /* Called before the NULL test so that a class missing from the class path leaves a line in the
     text and no pending exception. */
  check(env, o, "FindClass JniTestFields");
  if (k == NULL) return;
  /* The static fields are read before the writes below. Written values stay in the class, so a
     later run in the same virtual machine would start from them. */
  put(o, "static Z %d", (*env)->GetStaticBooleanField(env, k, (*env)->GetStaticFieldID(env, k, "sz", "Z")));
  put(o, "static B %d", (*env)->GetStaticByteField(env, k, (*env)->GetStaticFieldID(env, k, "sb", "B")));
  put(o, "static C %d", (*env)->GetStaticCharField(env, k, (*env)->GetStaticFieldID(env, k, "sc", "C")));
  put(o, "static S %d", (*env)->GetStaticShortField(env, k, (*env)->GetStaticFieldID(env, k, "ss", "S")));
  put(o, "static I %d", (*env)->GetStaticIntField(env, k, (*env)->GetStaticFieldID(env, k, "si", "I")));
  /* jlong may be long or long long depending on the platform; the cast makes it fit %lld. */
  put(o, "static J %lld", (long long)(*env)->GetStaticLongField(env, k, (*env)->GetStaticFieldID(env, k, "sj", "J")));
  put(o, "static F %g", (double)(*env)->GetStaticFloatField(env, k, (*env)->GetStaticFieldID(env, k, "sf", "F")));
  put(o, "static D %g", (*env)->GetStaticDoubleField(env, k, (*env)->GetStaticFieldID(env, k, "sd", "D")));
  text_of(env, o, "static L", (jstring)(*env)->GetStaticObjectField(env, k, (*env)->GetStaticFieldID(env, k, "sl", "Ljava/lang/String;")));
  jfieldID si = (*env)->GetStaticFieldID(env, k, "si", "I");
  (*env)->SetStaticIntField(env, k, si, -5);
  put(o, "static I after set %d", (*env)->GetStaticIntField(env, k, si));
  jfieldID sd = (*env)->GetStaticFieldID(env, k, "sd", "D");
  (*env)->SetStaticDoubleField(env, k, sd, 1e100);
  /* 1e100 is far beyond the range of a float, so a value narrowed on the way would not come back. */
  put(o, "static D after set %g", (*env)->GetStaticDoubleField(env, k, sd));
  jobject obj = (*env)->NewObject(env, k, (*env)->GetMethodID(env, k, "<init>", "()V"));
  (*env)->SetBooleanField(env, obj, (*env)->GetFieldID(env, k, "z", "Z"), JNI_TRUE);
  (*env)->SetByteField(env, obj, (*env)->GetFieldID(env, k, "b", "B"), (jbyte)-128);
  (*env)->SetCharField(env, obj, (*env)->GetFieldID(env, k, "c", "C"), (jchar)0x263a);
  (*env)->SetShortField(env, obj, (*env)->GetFieldID(env, k, "s", "S"), (jshort)-32768);
  (*env)->SetIntField(env, obj, (*env)->GetFieldID(env, k, "i", "I"), 2147483647);
  (*env)->SetLongField(env, obj, (*env)->GetFieldID(env, k, "j", "J"), (jlong)-1);
  (*env)->SetFloatField(env, obj, (*env)->GetFieldID(env, k, "f", "F"), 0.125f);
  (*env)->SetDoubleField(env, obj, (*env)->GetFieldID(env, k, "d", "D"), -1e-300);
  (*env)->SetObjectField(env, obj, (*env)->GetFieldID(env, k, "l", "Ljava/lang/String;"), (*env)->NewStringUTF(env, "set by the host"));
  /* Reads back the limits set above: 1, -128, 9786 (0x263a), -32768 and 2147483647. A wrong width
     or sign in the transfer changes at least one of them. */
  put(o, "Z %d B %d C %d S %d I %d", (*env)->GetBooleanField(env, obj, (*env)->GetFieldID(env, k, "z", "Z")),
      (*env)->GetByteField(env, obj, (*env)->GetFieldID(env, k, "b", "B")), (*env)->GetCharField(env, obj, (*env)->GetFieldID(env, k, "c", "C")),
      (*env)->GetShortField(env, obj, (*env)->GetFieldID(env, k, "s", "S")), (*env)->GetIntField(env, obj, (*env)->GetFieldID(env, k, "i", "I")));
  /* 0.125 is exact in binary, and -1e-300 is too small for a float, so it would become zero if it
     passed through one. */
  put(o, "J %lld F %g D %g", (long long)(*env)->GetLongField(env, obj, (*env)->GetFieldID(env, k, "j", "J")),
      (double)(*env)->GetFloatField(env, obj, (*env)->GetFieldID(env, k, "f", "F")), (*env)->GetDoubleField(env, obj, (*env)->GetFieldID(env, k, "d", "D")));
  /* Hands the object to Java code, so the written fields are also seen from that side and not just
     through the getters. */
  text_of(env, o, "describe", (jstring)(*env)->CallStaticObjectMethod(env, k, (*env)->GetStaticMethodID(env, k, "describe", "(LJniTestFields;)Ljava/lang/String;"), obj));
  jintArray ia = (jintArray)(*env)->GetObjectField(env, obj, (*env)->GetFieldID(env, k, "ia", "[I"));
  /* Zeroed so that the line below prints defined values even if the region copy fails. */
  jint three[3] = {0, 0, 0};
  (*env)->GetIntArrayRegion(env, ia, 0, 3, three);
  put(o, "int array field %d %d %d (length %d)", three[0], three[1], three[2], (*env)->GetArrayLength(env, ia));
  /* The third lookup failure after class and method: NULL with an exception pending, reported by
     class name only. */
  jfieldID none = (*env)->GetFieldID(env, k, "none", "I");
  put(o, "GetFieldID none: %s", none == NULL ? "null" : "found");
  if ((*env)->ExceptionCheck(env)) {
    jthrowable e = (*env)->ExceptionOccurred(env);
    (*env)->ExceptionClear(env);
    char name[256];
    jclass c = (*env)->GetObjectClass(env, e);
    class_name(env, c, name, sizeof name);
    put(o, "GetFieldID none: exception %s", name);
    (*env)->DeleteLocalRef(env, c);
    (*env)->DeleteLocalRef(env, e);
  }
  check(env, o, "fields");
}

static void strings(JNIEnv* env, Out* o) {
  /* "héllo €", U+1F600 as a surrogate pair, and a NUL, in modified UTF-8. */
  const char* texts[] = {"plain", "h\xc3\xa9llo \xe2\x82\xac", "smile \xed\xa0\xbd\xed\xb8\x80!", "a\xc0\x80" "b", ""};
  /* Strings the bridge holds are local: they are passed to static methods. */
  jclass string = (*env)->FindClass(env, "java/lang/String");
  /* valueOf returns the string's own text, so the round trip must give the same bytes as the line
     before it. */
  jmethodID valueOf = (*env)->GetStaticMethodID(env, string, "valueOf", "(Ljava/lang/Object;)Ljava/lang/String;");
  jclass objects = (*env)->FindClass(env, "java/util/Objects");
  /* The hash is computed from the UTF-16 units in Java and proves what arrived there. For the text
     with the NUL it is 97 * 961 + 0 * 31 + 98 = 93315; without the NUL it would be 3105. */
  jmethodID hash = (*env)->GetStaticMethodID(env, objects, "hashCode", "(Ljava/lang/Object;)I");
  jclass character = (*env)->FindClass(env, "java/lang/Character");
  jmethodID count = (*env)->GetStaticMethodID(env, character, "codePointCount", "(Ljava/lang/CharSequence;II)I");
  for (int i = 0; i < 5; i++) {
    jstring s = (*env)->NewStringUTF(env, texts[i]);
    /* Lengths are in bytes: the NUL takes two, c0 80, so "a", NUL, "b" is shown as 4 bytes
       61c08062 and the text is not cut short. */
    text_of(env, o, "NewStringUTF", s);
    put(o, "hashCode in Java: %d", (*env)->CallStaticIntMethod(env, objects, hash, s));
    /* The empty string needs an end index of 0, since 2 would lie past its end and throw. The
       other four hold at least two units, none of the first two being a surrogate, so they give 2. */
    put(o, "code points of the first two units: %d", (*env)->CallStaticIntMethod(env, character, count, s, 0, i == 4 ? 0 : 2));
    text_of(env, o, "back from Java", (jstring)(*env)->CallStaticObjectMethod(env, string, valueOf, s));
    (*env)->DeleteLocalRef(env, s);
  }
  check(env, o, "strings");
}

static void arrays(JNIEnv* env, Out* o) {
  jclass arrays_class = (*env)->FindClass(env, "java/util/Arrays");
  char sig[64];
/* One round trip for a primitive type: fill an array, let Java print it, let Java copy it one
   element longer, and read the copy both by region and by elements. Prim, ctype and ch must name
   the same type, since they form the function names and the signature; 'I' gives
   ([I)Ljava/lang/String; and ([II)[I. At most seven values fit, as back holds eight with the extra
   one. Values are compared byte for byte, and the added element must be zero. */
#define ARRAY_CASE(Prim, ctype, ch, ...)                                                                        \
  do {                                                                                                          \
    ctype values[] = {__VA_ARGS__};                                                                             \
    jsize n = (jsize)(sizeof values / sizeof values[0]);                                                        \
    ctype##Array a = (*env)->New##Prim##Array(env, n);                                                          \
    (*env)->Set##Prim##ArrayRegion(env, a, 0, n, values);                                                       \
    snprintf(sig, sizeof sig, "([%c)Ljava/lang/String;", ch);                                                   \
    text_of(env, o, "Arrays.toString " #Prim,                                                                  \
            (jstring)(*env)->CallStaticObjectMethod(env, arrays_class,                                          \
                                                    (*env)->GetStaticMethodID(env, arrays_class, "toString", sig), a)); \
    snprintf(sig, sizeof sig, "([%cI)[%c", ch, ch);                                                             \
    ctype##Array b = (ctype##Array)(*env)->CallStaticObjectMethod(                                              \
        env, arrays_class, (*env)->GetStaticMethodID(env, arrays_class, "copyOf", sig), a, n + 1);              \
    ctype back[8];                                                                                              \
    memset(back, 0, sizeof back);                                                                               \
    (*env)->Get##Prim##ArrayRegion(env, b, 0, n + 1, back);                                                     \
    ctype* e = (*env)->Get##Prim##ArrayElements(env, b, NULL);                                                  \
    put(o, #Prim " copyOf: length %d, equal %d, last zero %d", (*env)->GetArrayLength(env, b),                  \
        memcmp(back, values, sizeof values) == 0 && memcmp(e, values, sizeof values) == 0,                      \
        back[n] == 0);                                                                                          \
    (*env)->Release##Prim##ArrayElements(env, b, e, 0);                                                         \
    check(env, o, "arrays " #Prim);                                                                             \
  } while (0)
  /* The expected line is length 4, equal 1, last zero 1: three values and the element added by
     copyOf. */
  ARRAY_CASE(Boolean, jboolean, 'Z', JNI_TRUE, JNI_FALSE, JNI_TRUE);
  ARRAY_CASE(Byte, jbyte, 'B', -128, 0, 127);
  /* Covers one, two and three bytes of modified UTF-8: 61, c3a9 and efbfbf in the hex of the
     printed array. */
  ARRAY_CASE(Char, jchar, 'C', 'a', 0xe9, 0xffff);
  ARRAY_CASE(Short, jshort, 'S', -32768, 1, 32767);
  /* The smallest int is written as a subtraction because 2147483648 does not fit an int, so its
     negation would have a wider type. */
  ARRAY_CASE(Int, jint, 'I', -2147483647 - 1, 0, 2147483647, 5);
  /* The cast comes before the shift; shifting a 32-bit 1 by 62 would be undefined. */
  ARRAY_CASE(Long, jlong, 'J', -1, (jlong)1 << 62, 3);
  ARRAY_CASE(Float, jfloat, 'F', 0.5f, -1.25f, 1e30f);
  ARRAY_CASE(Double, jdouble, 'D', 0.1, -1e300, 4.0);
#undef ARRAY_CASE
  jclass string = (*env)->FindClass(env, "java/lang/String");
  /* The elements start as null and index 1 is never set, so Java prints [one, null, three]. */
  jobjectArray sa = (*env)->NewObjectArray(env, 3, string, NULL);
  (*env)->SetObjectArrayElement(env, sa, 0, (*env)->NewStringUTF(env, "one"));
  (*env)->SetObjectArrayElement(env, sa, 2, (*env)->NewStringUTF(env, "three"));
  text_of(env, o, "Arrays.toString Object[]",
          (jstring)(*env)->CallStaticObjectMethod(env, arrays_class, (*env)->GetStaticMethodID(env, arrays_class, "toString", "([Ljava/lang/Object;)Ljava/lang/String;"), sa));
  jclass pattern = (*env)->FindClass(env, "java/util/regex/Pattern");
  jobject comma = (*env)->CallStaticObjectMethod(env, pattern, (*env)->GetStaticMethodID(env, pattern, "compile", "(Ljava/lang/String;)Ljava/util/regex/Pattern;"), (*env)->NewStringUTF(env, ","));
  /* Brings an array made by Java back to C: "x,y,z" splits into three strings, and element 1 is
     "y". */
  jobjectArray parts = (jobjectArray)(*env)->CallObjectMethod(env, comma, (*env)->GetMethodID(env, pattern, "split", "(Ljava/lang/CharSequence;)[Ljava/lang/String;"), (*env)->NewStringUTF(env, "x,y,z"));
  put(o, "split length %d", (*env)->GetArrayLength(env, parts));
  text_of(env, o, "split[1]", (jstring)(*env)->GetObjectArrayElement(env, parts, 1));
  check(env, o, "object arrays");
}

/* Returns the gathered text, which the caller owns and releases with free. It is NULL if no line
   could be stored. */
char* vqjni_conformance_run(JNIEnv* env) {
  Out o = {NULL, 0, 0};
  /* Prints a yes or no instead of the number, so environments of different versions give the same
     line. */
  put(&o, "GetVersion at least 1.4: %d", (*env)->GetVersion(env) >= JNI_VERSION_1_4);
  classes(env, &o);
  static_calls(env, &o);
  instance_calls(env, &o);
  fields(env, &o);
  strings(env, &o);
  arrays(env, &o);
  return o.text;
}
