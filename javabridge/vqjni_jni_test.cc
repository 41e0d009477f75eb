/*
** The JNIEnv table against the real Java process: one table of JNI
** operations (testing/jni_conformance.c) run through the bridge and
** through the JDK's in-process JNI in a process of its own, compared line
** by line; then the edge cases of references, argument row sets, local
** strings and arrays, pending exceptions and the unsupported entries.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "jni_conformance.h"
#include "vqjni_testing.h"

namespace {

using vqjnitest::Sink;

// Each test works with one VM shared by the whole suite and an environment of its own.
// SetUpTestSuite starts the bridge and creates the VM, SetUp attaches the thread under the name
// "Test" and TearDown detaches that same name. Tests call JNI through env_ and look at the
// bridge's own records through e_, so they can check reference counts, remote ids and the pending
// exception without a further JNI call.
class VqjniJni : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The bridge must be started before a VM can be created. A failed assertion here only leaves
    // this function, so vm_ stays null and the assertion in SetUp then fails each test instead of
    // letting it run without a VM.
    ASSERT_EQ(vqjnitest::startup(), 0);
    vqjniVMSettings s = vqjnitest::java_settings();
    static const char* classpath[] = {VQJNI_TEST_JAR};
    s.classpath_count = 1;
    s.classpath = classpath;
    Sink sink;
    vm_ = vqjniCreateVM(&s, &sink);
    ASSERT_NE(vm_, nullptr) << sink.all();
  }
  static void TearDownTestSuite() {
    // vm_ is null when the suite's setup failed; the shutdown below runs in either case.
    // Destroying the VM first means the shutdown does not find it as a leaked one.
    if (vm_ != nullptr) vqjniDestroyJavaVM(vm_);
    vm_ = nullptr;
    vqjniShutdown();
  }
  void SetUp() override {
    ASSERT_NE(vm_, nullptr);
    ASSERT_EQ(vqjniAttachCurrentThread(vm_, &env_, "Test", nullptr, 0, nullptr), JNI_OK);
    // The record behind the JNIEnv belongs to this attachment, so it is fetched anew for each test
    // and is not to be used after TearDown.
    e_ = vqjniEnvOf(env_);
    // Tests compare pending() with exact class names, so each starts with nothing pending.
    env_->ExceptionClear();
  }
  void TearDown() override { vqjniDetachCurrentThread(vm_, "Test", nullptr); }

  /* The pending exception's class name ("" for none). */
  std::string pending() {
    // The returned std::string is built before this buffer goes out of scope, so the text may lie
    // in the buffer. With nothing pending the record passed is null and the tests count on an
    // empty name.
    char name[256];
    return vqjniExceptionClassName(e_->pending.load(), name, sizeof name);
  }

  // Static because the suite's setup has no fixture object; the worker threads of
  // EightThreadsShareTheCaches use it too, without capturing the fixture.
  static JavaVM* vm_;
  JNIEnv* env_ = nullptr;
  vqjniEnv* e_ = nullptr;
};

JavaVM* VqjniJni::vm_ = nullptr;

// Splits at newlines and keeps empty lines, but drops whatever follows the last newline:
// "a\n\nb\nc" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  return out;
}

TEST_F(VqjniJni, AgreesWithTheJdksInProcessJni) {
  /* The table leaves its local references to the end of the native
  ** frame, as JNI code does; the bridge keeps no frames, so they stay. */
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
  char* bridge_text = vqjni_conformance_run(env_);
#if defined(__SANITIZE_ADDRESS__)
  // Leak checking is off only during the run of the table, so what the rest of the test allocates
  // is still checked.
  __lsan_enable();
#endif
  ASSERT_NE(bridge_text, nullptr);
  std::string bridge(bridge_text);
  // The text is the caller's to free; the copy above lets that happen before any later assertion
  // can leave the test.
  free(bridge_text);

  std::string command = std::string(VQJNI_INPROCESS) + " " + VQJNI_TEST_JAR;
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string jdk;
  char buffer[4096];
  // Reads to the end of the output before pclose, so the child can't block on a full pipe while
  // the test waits for its exit.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) jdk.append(buffer, n);
  // pclose answers the exit status: a child that crashed or gave up fails here, with its output so
  // far, rather than as a puzzling difference between lines.
  ASSERT_EQ(pclose(p), 0) << jdk;

  auto a = lines_of(bridge);
  auto b = lines_of(jdk);
  // Two empty or cut-off outputs would agree with each other, so the reference output must have at
  // least 101 lines.
  ASSERT_GT(b.size(), 100u);
  // Stops at the end of the shorter output so that neither vector is read past its end; the size
  // check after the loop catches surplus lines.
  for (size_t i = 0; i < a.size() && i < b.size(); i++) EXPECT_EQ(a[i], b[i]) << "line " << i + 1;
  EXPECT_EQ(a.size(), b.size());
  /* The table reached its exception cases. */
  EXPECT_NE(bridge.find("Integer.parseInt(x): exception java.lang.NumberFormatException: For input string: \"x\""),
            std::string::npos)
      << bridge;
}

TEST_F(VqjniJni, ClassRecordsAreSharedAndReleasedOnce) {
  jclass a = env_->FindClass("java/util/TreeMap");
  jclass b = env_->FindClass("java/util/TreeMap");
  ASSERT_NE(a, nullptr);
  // The second lookup answers the same record with one more reference, so the handles are equal
  // and each needs its own DeleteLocalRef.
  EXPECT_EQ(a, b);
  // The id is copied now because the second delete below drops the last reference, after which the
  // record must not be read.
  int64_t id = reinterpret_cast<vqjniRef*>(a)->remote_id;
  EXPECT_GT(id, 0);
  env_->DeleteLocalRef(a);
  env_->DeleteLocalRef(b);
  /* The Java side gives an object it still holds its old id; a new id
  ** shows the one "DeleteRef" reached it. */
  jclass c = env_->FindClass("java/util/TreeMap");
  ASSERT_NE(c, nullptr);
  EXPECT_NE(reinterpret_cast<vqjniRef*>(c)->remote_id, id);
  env_->DeleteLocalRef(c);
  EXPECT_EQ(pending(), "");
}

TEST_F(VqjniJni, MemberIdsOutliveTheirClassReference) {
  jclass math = env_->FindClass("java/lang/StrictMath");
  jmethodID abs_id = env_->GetStaticMethodID(math, "abs", "(I)I");
  jfieldID pi = env_->GetStaticFieldID(math, "PI", "D");
  ASSERT_NE(abs_id, nullptr);
  // A repeated lookup of the same name and signature answers the same id record, so ids can be
  // compared by address.
  EXPECT_EQ(env_->GetStaticMethodID(math, "abs", "(I)I"), abs_id);
  env_->DeleteLocalRef(math);
  jclass again = env_->FindClass("java/lang/StrictMath");
  // The id was looked up through a class reference that has since been deleted, and it must still
  // work with the newly found one.
  EXPECT_EQ(env_->CallStaticIntMethod(again, abs_id, -12), 12);
  EXPECT_DOUBLE_EQ(env_->GetStaticDoubleField(again, pi), 3.141592653589793);
  env_->DeleteLocalRef(again);
  EXPECT_EQ(pending(), "");
}

// Eight threads look up and call members of the same two classes at the same time, each on its own
// environment. Failures are counted in an atomic and checked after the joins.
TEST_F(VqjniJni, EightThreadsShareTheCaches) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  std::atomic<int> attached{0};
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&wrong, &attached, t] {
      JNIEnv* env = nullptr;
      int rc = vqjniAttachCurrentThread(vm_, &env, "Worker", nullptr, 0, nullptr);
      // Counted before rc is looked at: a thread whose attach failed must still raise the count to
      // 8, or the others would spin in the loop below for ever.
      attached++;
      while (attached.load() < 8) std::this_thread::yield();
      if (rc != JNI_OK) {
        wrong++;
        return;
      }
      // Iterations 0 and 1 each keep their reference, one to Math and one to Integer. The deletes
      // from iteration 2 on therefore leave this thread holding a reference to both classes.
      for (int i = 0; i < 50; i++) {
        jclass math = env->FindClass(i % 2 == 0 ? "java/lang/Math" : "java/lang/Integer");
        jmethodID m = i % 2 == 0 ? env->GetStaticMethodID(math, "abs", "(I)I")
                                 : env->GetStaticMethodID(math, "signum", "(I)I");
        // With t = 3, iteration 4 calls abs(-304) and expects 304, and iteration 5 calls
        // signum(-305) and expects -1. The arguments differ between threads, so an abs answer
        // delivered to the wrong thread shows up.
        jint r = env->CallStaticIntMethod(math, m, -(t * 100 + i));
        if (r != (i % 2 == 0 ? t * 100 + i : (t * 100 + i == 0 ? 0 : -1)) || env->ExceptionCheck()) wrong++;
        /* Class references are kept: a release racing another thread's
        ** lookup of the same class can leave that lookup a deleted id. */
        if (i >= 2) env->DeleteLocalRef(math);
      }
      // Each thread detaches itself, under the name it attached with.
      vqjniDetachCurrentThread(vm_, "Worker", nullptr);
    });
  // The lambdas hold references to wrong and attached, so all threads must end before these go out
  // of scope and before wrong is read.
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(VqjniJni, ArgumentRowSets) {
  jclass object = env_->FindClass("java/lang/Object");
  ASSERT_NE(object, nullptr);
  // What a signature should yield. The entries include the return type: "(IJ)Z" has I, J and Z, so
  // 3. A plain argument takes two columns, its type character and its value, which makes 4 for
  // "(IJ)Z"; an array argument takes three. All arguments share one row, and "()V" expects neither
  // columns nor rows.
  struct Case {
    const char* sig;
    int32_t entries;
    int columns;
    int rows;
  } cases[] = {{"()V", 2, 0, 0}, {"(Ljava/lang/Object;)V", 2, 2, 1}, {"(IJ)Z", 3, 4, 1}, {"([B)V", 2, 3, 1}};
  for (const Case& c : cases) {
    int32_t count = 0;
    vqjniTypeEntry* entries = nullptr;
    ASSERT_EQ(vqjniParseSignature(e_, c.sig, strlen(c.sig), true, &count, &entries, nullptr), 0) << c.sig;
    EXPECT_EQ(count, c.entries) << c.sig;
    jvalue args[3];
    // Zeroed arguments stand for null objects, null arrays and zero numbers, so one array serves
    // all the signatures.
    memset(args, 0, sizeof args);
    vqjniArgs rows;
    // count - 1 leaves out the return type, which is the last entry and has no argument. With a
    // null va_list the values come from args.
    ASSERT_TRUE(vqjniArgsToRowSet(e_, count - 1, entries, nullptr, args, &rows)) << c.sig;
    int columns = -1;
    const int* types = nullptr;
    vqwlpRowSet_getColumns(rows.rows, &columns, &types);
    EXPECT_EQ(columns, c.columns) << c.sig;
    EXPECT_EQ(vqwlpRowSet_getRows(rows.rows), c.rows) << c.sig;
    if (strcmp(c.sig, "(Ljava/lang/Object;)V") == 0) {
      /* A null object: code 7 with the present flag clear. */
      const vqwlpValue* row = nullptr;
      ASSERT_EQ(vqwlpRowSet_nextRow(rows.rows, &row), 0);
      EXPECT_EQ(types[1], VQWLP_INT64);
      EXPECT_EQ(row[1].present, 0);
      // The first column of the pair carries the type character as a number.
      EXPECT_EQ(row[0].num, 'L');
    }
    vqjniArgsFree(&rows);
    vqjniEntriesFree(e_, entries, count, nullptr);
  }
  env_->DeleteLocalRef(object);

  /* Signatures that do not parse leave an exception and hold nothing. */
  for (const char* bad : {"(I", "I)V", "(Q)V", "(Ljava/lang/Object)V", "(V)V", "()VV", "[", ""}) {
    // Clears the exception of the previous signature, so that the check below can only see one
    // raised by this one.
    env_->ExceptionClear();
    int32_t count = 0;
    vqjniTypeEntry* entries = nullptr;
    // On -1 nothing is held, so there are no entries to free.
    EXPECT_EQ(vqjniParseSignature(e_, bad, strlen(bad), true, &count, &entries, nullptr), -1) << bad;
    EXPECT_EQ(pending(), "java.lang.IllegalArgumentException") << bad;
  }
  env_->ExceptionClear();
  jclass string = env_->FindClass("java/lang/String");
  // "I" alone would be a whole field signature; the second character makes it invalid.
  EXPECT_EQ(env_->GetFieldID(string, "hash", "II"), nullptr);
  EXPECT_EQ(pending(), "java.lang.IllegalArgumentException");
  env_->ExceptionClear();
  EXPECT_EQ(env_->GetMethodID(string, "length", "(I"), nullptr);
  EXPECT_EQ(pending(), "java.lang.IllegalArgumentException");
  env_->ExceptionClear();
  EXPECT_EQ(env_->GetMethodID(nullptr, "length", "()I"), nullptr);
  EXPECT_EQ(pending(), "java.lang.NullPointerException");
  env_->ExceptionClear();
  EXPECT_EQ(env_->CallIntMethod(nullptr, nullptr), 0);
  EXPECT_EQ(pending(), "java.lang.NullPointerException");
  env_->ExceptionClear();
}

TEST_F(VqjniJni, ThrownExceptionStaysPendingUnchanged) {
  jclass integer = env_->FindClass("java/lang/Integer");
  jmethodID parse = env_->GetStaticMethodID(integer, "parseInt", "(Ljava/lang/String;)I");
  jstring x = env_->NewStringUTF("x");
  EXPECT_EQ(env_->CallStaticIntMethod(integer, parse, x), 0);
  vqjniRef* ex = e_->pending.load();
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(pending(), "java.lang.NumberFormatException");
  EXPECT_STREQ(vqjniExceptionMessage(ex), "For input string: \"x\"");
  ASSERT_NE(ex->trace, nullptr);
  EXPECT_GT(ex->trace->count, 0u);
  /* The exception's own methods are answered here. */
  jclass throwable = env_->FindClass("java/lang/Throwable");
  jmethodID trace = env_->GetMethodID(throwable, "getStackTrace", "()[Ljava/lang/StackTraceElement;");
  // ExceptionOccurred takes a reference of its own, which keeps the record, and so ex and
  // ex->trace, alive after the clear. In the other order ex could point at a freed record.
  jthrowable t = env_->ExceptionOccurred();
  env_->ExceptionClear();
  jobject rows = env_->CallObjectMethod(t, trace);
  // The answer is the exception's own trace array and not a copy; its reference is dropped
  // separately below.
  EXPECT_EQ(rows, reinterpret_cast<jobject>(ex->trace));
  env_->DeleteLocalRef(rows);
  jmethodID cause = env_->GetMethodID(throwable, "getCause", "()Ljava/lang/Throwable;");
  EXPECT_EQ(env_->CallObjectMethod(t, cause), nullptr);
  EXPECT_EQ(pending(), "java.lang.UnsupportedOperationException");
  env_->ExceptionClear();
  env_->DeleteLocalRef(t);
  env_->DeleteLocalRef(x);
}

TEST_F(VqjniJni, LocalStringsAndArrays) {
  jclass string = env_->FindClass("java/lang/String");
  jstring s = env_->NewStringUTF("local");
  vqjniRef* r = reinterpret_cast<vqjniRef*>(s);
  /* toString answers the same record; any other method is unsupported. */
  jobject same = env_->CallObjectMethod(s, env_->GetMethodID(string, "toString", "()Ljava/lang/String;"));
  EXPECT_EQ(same, s);
  env_->DeleteLocalRef(same);
  // A refused call answers 0, which would also be a valid length, so only the pending exception
  // tells the two apart.
  EXPECT_EQ(env_->CallIntMethod(s, env_->GetMethodID(string, "length", "()I")), 0);
  EXPECT_EQ(pending(), "java.lang.UnsupportedOperationException");
  env_->ExceptionClear();
  // Taken as the base because the string's exact count doesn't matter here: GetStringUTFChars must
  // add one reference, which keeps the text alive, and the release must take it back.
  int32_t before = vqAtomGet(&r->refs);
  const char* chars = env_->GetStringUTFChars(s, nullptr);
  EXPECT_STREQ(chars, "local");
  EXPECT_EQ(vqAtomGet(&r->refs), before + 1);
  env_->ReleaseStringUTFChars(s, chars);
  EXPECT_EQ(vqAtomGet(&r->refs), before);

  jobjectArray objects = env_->NewObjectArray(2, string, s);
  // The array has slots 0 and 1, so 2 is the first index past the end; -1 checks the lower bound.
  EXPECT_EQ(env_->GetObjectArrayElement(objects, 2), nullptr);
  EXPECT_EQ(pending(), "java.lang.IndexOutOfBoundsException");
  env_->ExceptionClear();
  EXPECT_EQ(env_->GetObjectArrayElement(objects, -1), nullptr);
  EXPECT_EQ(pending(), "java.lang.IndexOutOfBoundsException");
  env_->ExceptionClear();
  jobject first = env_->GetObjectArrayElement(objects, 1);
  EXPECT_EQ(first, s);
  env_->DeleteLocalRef(first);

  jbyteArray bytes = env_->NewByteArray(4);
  jint ints[4];
  // The array really holds bytes: the bridge checks the element type of the record and not the
  // static type of the handle.
  env_->GetIntArrayRegion(reinterpret_cast<jintArray>(bytes), 0, 1, ints);
  EXPECT_EQ(pending(), "java.lang.IllegalArgumentException");
  env_->ExceptionClear();
  jbyte out[8];
  // Elements 2 to 4 are asked for and the array ends at 3, so the range as a whole is refused
  // although its start is valid.
  env_->GetByteArrayRegion(bytes, 2, 3, out);
  EXPECT_EQ(pending(), "java.lang.IndexOutOfBoundsException");
  env_->ExceptionClear();
  EXPECT_EQ(env_->GetObjectArrayElement(reinterpret_cast<jobjectArray>(bytes), 0), nullptr);
  EXPECT_EQ(pending(), "java.lang.IllegalArgumentException");
  env_->ExceptionClear();
  EXPECT_EQ(env_->GetObjectArrayElement(nullptr, 0), nullptr);
  EXPECT_EQ(pending(), "java.lang.NullPointerException");
  env_->ExceptionClear();

  /* Changes through the element buffer are in the array and travel with it. */
  jintArray a = env_->NewIntArray(3);
  jint* e = env_->GetIntArrayElements(a, nullptr);
  e[0] = 7;
  e[2] = -9;
  jint region[3];
  // Read before the release on purpose: the 7 is seen only if writes through the element buffer
  // reach the array at once.
  env_->GetIntArrayRegion(a, 0, 3, region);
  EXPECT_EQ(region[0], 7);
  env_->ReleaseIntArrayElements(a, e, 0);
  jclass arrays = env_->FindClass("java/util/Arrays");
  jstring text = static_cast<jstring>(env_->CallStaticObjectMethod(
      arrays, env_->GetStaticMethodID(arrays, "toString", "([I)Ljava/lang/String;"), a));
  ASSERT_NE(text, nullptr) << pending();
  // The text is made by the Java process, so it shows that all three elements were sent, including
  // the untouched 0 in the middle.
  EXPECT_STREQ(env_->GetStringUTFChars(text, nullptr), "[7, 0, -9]");
  env_->ReleaseStringUTFChars(text, nullptr);
  for (jobject o : {(jobject)text, (jobject)a, (jobject)bytes, (jobject)objects, (jobject)s})
    env_->DeleteLocalRef(o);
  EXPECT_EQ(pending(), "");
}

/* Every entry the bridge does not support (the README's table) raises the
** unsupported exception and answers as a failed call: 0, null, -1, or
** nothing. */
TEST_F(VqjniJni, EveryUnsupportedEntryRaisesAndAnswersAsAFailure) {
  jclass string = env_->FindClass("java/lang/String");
  jstring s = env_->NewStringUTF("text");
  jintArray a = env_->NewIntArray(2);
  // Known contents for the region calls: GetStringUTFRegion must leave the 'k' in place, and
  // GetStringRegion must leave wide[0] at 0.
  char utf[8] = "kept";
  jchar wide[4] = {0};
  struct {
    const char* entry;
    // Brings every entry to one return type: pointers become 0 for null and 1 otherwise, numbers
    // are widened, and void entries answer 0, so for those the exception is the real check.
    std::function<int64_t()> call;
    int64_t answer;
  } cases[] = {
      {"DefineClass", [&] { return int64_t(env_->DefineClass("X", nullptr, nullptr, 0) != nullptr); }, 0},
      {"FromReflectedMethod", [&] { return int64_t(env_->FromReflectedMethod(s) != nullptr); }, 0},
      {"FromReflectedField", [&] { return int64_t(env_->FromReflectedField(s) != nullptr); }, 0},
      {"ToReflectedMethod", [&] { return int64_t(env_->ToReflectedMethod(string, nullptr, 0) != nullptr); }, 0},
      {"ToReflectedField", [&] { return int64_t(env_->ToReflectedField(string, nullptr, 0) != nullptr); }, 0},
      {"PopLocalFrame", [&] { return int64_t(env_->PopLocalFrame(nullptr) != nullptr); }, 0},
      {"NewString", [&] { return int64_t(env_->NewString(wide, 1) != nullptr); }, 0},
      {"GetStringLength", [&] { return int64_t(env_->GetStringLength(s)); }, 0},
      {"GetStringChars", [&] { return int64_t(env_->GetStringChars(s, nullptr) != nullptr); }, 0},
      {"GetPrimitiveArrayCritical", [&] { return int64_t(env_->GetPrimitiveArrayCritical(a, nullptr) != nullptr); }, 0},
      {"GetStringCritical", [&] { return int64_t(env_->GetStringCritical(s, nullptr) != nullptr); }, 0},
      {"NewDirectByteBuffer", [&] { return int64_t(env_->NewDirectByteBuffer(utf, 4) != nullptr); }, 0},
      {"GetDirectBufferAddress", [&] { return int64_t(env_->GetDirectBufferAddress(s) != nullptr); }, 0},
      {"GetObjectRefType", [&] { return int64_t(env_->GetObjectRefType(s)); }, 0},
      {"GetModule", [&] { return int64_t(env_->GetModule(string) != nullptr); }, 0},
      {"FatalError", [&] { env_->FatalError("a host's fatal error"); return int64_t(0); }, 0},
      {"ReleaseStringChars", [&] { env_->ReleaseStringChars(s, wide); return int64_t(0); }, 0},
      {"GetStringRegion", [&] { env_->GetStringRegion(s, 0, 1, wide); return int64_t(wide[0]); }, 0},
      {"GetStringUTFRegion", [&] { env_->GetStringUTFRegion(s, 0, 2, utf); return int64_t(utf[0] != 'k'); }, 0},
      {"ReleasePrimitiveArrayCritical", [&] { env_->ReleasePrimitiveArrayCritical(a, wide, 0); return int64_t(0); }, 0},
      {"ReleaseStringCritical", [&] { env_->ReleaseStringCritical(s, wide); return int64_t(0); }, 0},
      {"PushLocalFrame", [&] { return int64_t(env_->PushLocalFrame(4)); }, -1},
      {"RegisterNatives", [&] { return int64_t(env_->RegisterNatives(string, nullptr, 0)); }, -1},
      {"UnregisterNatives", [&] { return int64_t(env_->UnregisterNatives(string)); }, -1},
      {"MonitorEnter", [&] { return int64_t(env_->MonitorEnter(s)); }, -1},
      {"MonitorExit", [&] { return int64_t(env_->MonitorExit(s)); }, -1},
      {"GetDirectBufferCapacity", [&] { return int64_t(env_->GetDirectBufferCapacity(s)); }, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(c.call(), c.answer);
    EXPECT_EQ(pending(), "java.lang.UnsupportedOperationException");
    // Without the clear, the exception of one entry would satisfy the check of the next.
    env_->ExceptionClear();
  }
  env_->DeleteLocalRef(a);
  env_->DeleteLocalRef(s);
  env_->DeleteLocalRef(string);
}

TEST_F(VqjniJni, FixedAnswersAndUnsupportedEntries) {
  // The high 16 bits hold the major version and the low 16 the minor one: 1 and 4, the value of
  // JNI_VERSION_1_4.
  EXPECT_EQ(env_->GetVersion(), 0x00010004);
  // Null arguments here and below get the unsupported exception and not a NullPointerException: an
  // unsupported entry refuses before it judges its arguments.
  EXPECT_EQ(env_->MonitorEnter(nullptr), -1);
  EXPECT_EQ(pending(), "java.lang.UnsupportedOperationException");
  env_->ExceptionClear();
  EXPECT_EQ(env_->PushLocalFrame(4), -1);
  EXPECT_EQ(pending(), "java.lang.UnsupportedOperationException");
  env_->ExceptionClear();
  EXPECT_EQ(env_->NewString(nullptr, 0), nullptr);
  EXPECT_EQ(pending(), "java.lang.UnsupportedOperationException");
  env_->ExceptionClear();
  /* The slots after GetDirectBufferCapacity that the JDK 17 header adds. */
  EXPECT_EQ(env_->GetObjectRefType(nullptr), (jobjectRefType)0);
  EXPECT_EQ(pending(), "java.lang.UnsupportedOperationException");
  env_->ExceptionClear();
  EXPECT_EQ(env_->GetModule(nullptr), nullptr);
  EXPECT_EQ(pending(), "java.lang.UnsupportedOperationException");
  env_->ExceptionClear();
  EXPECT_EQ(env_->EnsureLocalCapacity(100), 0);
  JavaVM* vm = nullptr;
  EXPECT_EQ(env_->GetJavaVM(&vm), 0);
  EXPECT_EQ(vm, vm_);
  jclass string = env_->FindClass("java/lang/String");
  jstring s = env_->NewStringUTF("x");
  EXPECT_TRUE(env_->IsInstanceOf(s, string));
  // As JNI defines it, a null reference can be cast to any class, so the answer is true.
  EXPECT_TRUE(env_->IsInstanceOf(nullptr, string));
  jclass cls = env_->GetObjectClass(s);
  // The class of a local string is the same shared record that FindClass answers, which is why the
  // handles can be compared.
  EXPECT_EQ(cls, string);
  env_->DeleteLocalRef(cls);
  env_->DeleteLocalRef(s);
  env_->DeleteLocalRef(string);
}

TEST(VqjniModifiedUtf8, ConvertsBothWays) {
  // Modified UTF-8 differs in two places: a zero byte becomes c0 80, and a character above U+FFFF
  // becomes two surrogates of three bytes each. For U+1F600, subtracting 0x10000 leaves 0xF600;
  // its upper ten bits give D83D and its lower ten DE00, encoded as ed a0 bd and ed b8 80. The
  // other characters keep their bytes.
  struct Case {
    std::string standard, modified;
  } cases[] = {{"plain", "plain"},
               {std::string("a\0b", 3), "a\xc0\x80" "b"},
               {"h\xc3\xa9llo \xe2\x82\xac", "h\xc3\xa9llo \xe2\x82\xac"},
               {"\xf0\x9f\x98\x80", "\xed\xa0\xbd\xed\xb8\x80"},
               {"\xf4\x8f\xbf\xbf", "\xed\xaf\xbf\xed\xbf\xbf"},
               {"", ""}};
  for (const Case& c : cases) {
    size_t n = 0;
    char* m = vqjniToModifiedUtf8(c.standard.data(), c.standard.size(), &n);
    // Compared by the returned length, so that a zero byte inside the text would not end the
    // comparison early.
    EXPECT_EQ(std::string(m, n), c.modified);
    free(m);
    char* s = vqjniFromModifiedUtf8(c.modified.data(), c.modified.size(), &n);
    EXPECT_EQ(std::string(s, n), c.standard);
    free(s);
  }
  /* Broken sequences pass unchanged. */
  size_t n = 0;
  // f0 announces four bytes but only two are given, so the converter must copy them as they are
  // and not read past the length.
  char* m = vqjniToModifiedUtf8("\xf0\x9f", 2, &n);
  EXPECT_EQ(std::string(m, n), "\xf0\x9f");
  free(m);
}

}  // namespace
