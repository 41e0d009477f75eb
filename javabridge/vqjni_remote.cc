/*
** The remote JNI operations the JNIEnv table is built from: signatures
** parsed into type entries, arguments turned into a row set, results
** turned back into JNI values, the class, field and method caches of a
** VM, and the calls "FindClass", "GetFieldID", "GetMethodID",
** "CallMethod", "GetField", "SetField", "NewObject", "GetSuperClass",
** "IsAssignableFrom" and "Throw" of class "JNIEnv".
**
** Row sets carry no row-set columns, so an array argument is three
** columns in the argument row: code 5 '[', code 5 the element character
** and code 6 the position of the array's own row set among the values
** that follow the argument row set (absent for a null array).
**
** Texts cross the wire as standard UTF-8; strings hold the host's
** modified UTF-8 (NUL as C0 80, supplementary characters as surrogate
** pairs), converted here on the way out and in.
**
** Tested by vqjni_jni_test.cc; the signature parser is fuzzed by
** fuzz/fuzz_jni_signature.cc.
*/
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "vqjni_internal.h"

// Carries JNI operations over the environment's connection and keeps the answers as local records.
// A member lookup parses the signature into type entries; later calls use those entries to pack
// the arguments, name the result type and unpack the answer. The helper named call sends most
// requests, frees the packed arguments and turns a failure into a pending exception, so a -1, null
// or false result may come with one pending. The connection is read afresh under the state's
// list_lock, and a null one counts as lost. Member lists are guarded by vm->lock, which is never
// held across a remote call.
vqwlpConn* vqjniEnvConn(vqjniEnv* env) {
  if (env == nullptr || env->vm == nullptr || env->vm->state == nullptr) return nullptr;
  np_mutex_lock(env->vm->state->list_lock);
  vqwlpConn* conn = env->conn;
  np_mutex_unlock(env->vm->state->list_lock);
  return conn;
}

/* ---- modified UTF-8 ------------------------------------------------- */

char* vqjniToModifiedUtf8(const char* text, size_t length, size_t* out_len) {
  auto* s = reinterpret_cast<const unsigned char*>(text);
  // A NUL grows from one byte to two and a four-byte character to six, so twice the length is
  // enough, plus the terminator.
  auto* out = static_cast<unsigned char*>(malloc(length * 2 + 1));
  if (out == nullptr) return nullptr;
  size_t o = 0;
  for (size_t i = 0; i < length;) {
    unsigned char c = s[i];
    // Keeps zero bytes out of the text, so that the host can treat it as a terminated C string.
    if (c == 0) {
      out[o++] = 0xC0;
      out[o++] = 0x80;
      i++;
    } else if (c >= 0xF0 && c <= 0xF4 && i + 3 < length &&
               (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80 && (s[i + 3] & 0xC0) == 0x80) {
      // Splits the character into two surrogates of three bytes each. F0 9F 98 80 is 1F600; less
      // 10000 that is F600, giving D83D and DE00, written as ED A0 BD and ED B8 80.
      uint32_t cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
      cp -= 0x10000;
      uint32_t units[2] = {0xD800 + (cp >> 10), 0xDC00 + (cp & 0x3FF)};
      for (uint32_t u : units) {
        out[o++] = (unsigned char)(0xE0 | (u >> 12));
        out[o++] = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
        out[o++] = (unsigned char)(0x80 | (u & 0x3F));
      }
      i += 4;
    } else {
      // Other bytes are the same in both forms. A four-byte lead without its three continuation
      // bytes also lands here and is copied unchanged.
      out[o++] = c;
      i++;
    }
  }
  // The terminator is not part of *out_len. The caller frees the buffer.
  out[o] = 0;
  *out_len = o;
  return reinterpret_cast<char*>(out);
}

char* vqjniFromModifiedUtf8(const char* text, size_t length, size_t* out_len) {
  auto* s = reinterpret_cast<const unsigned char*>(text);
  // The text can only shrink (two bytes to one, six to four), so the input length plus a
  // terminator is enough.
  auto* out = static_cast<unsigned char*>(malloc(length + 1));
  if (out == nullptr) return nullptr;
  size_t o = 0;
  for (size_t i = 0; i < length;) {
    if (s[i] == 0xC0 && i + 1 < length && s[i + 1] == 0x80) {
      // The result may hold real zero bytes, so callers must use *out_len and not strlen.
      out[o++] = 0;
      i += 2;
    } else if (s[i] == 0xED && i + 5 < length && (s[i + 1] & 0xF0) == 0xA0 && (s[i + 2] & 0xC0) == 0x80 &&
               s[i + 3] == 0xED && (s[i + 4] & 0xF0) == 0xB0 && (s[i + 5] & 0xC0) == 0x80) {
      // Joins a surrogate pair: ED A0 BD gives hi 3D, ED B8 80 gives lo 200, and 10000 + F400 +
      // 200 is 1F600, written back as F0 9F 98 80.
      uint32_t hi = ((s[i + 1] & 0x0Fu) << 6) | (s[i + 2] & 0x3Fu);
      uint32_t lo = ((s[i + 4] & 0x0Fu) << 6) | (s[i + 5] & 0x3Fu);
      uint32_t cp = 0x10000 + (hi << 10) + lo;
      out[o++] = (unsigned char)(0xF0 | (cp >> 18));
      out[o++] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
      out[o++] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
      out[o++] = (unsigned char)(0x80 | (cp & 0x3F));
      i += 6;
    } else {
      // Also takes a surrogate without its partner, which passes unchanged.
      out[o++] = s[i++];
    }
  }
  out[o] = 0;
  *out_len = o;
  return reinterpret_cast<char*>(out);
}

namespace {

/* A new local string of a wire text (standard UTF-8). */
vqjniRef* string_from_wire(vqjniEnv* env, const char* text, size_t length) {
  // A null text becomes the empty string, not a null reference.
  size_t n = 0;
  char* m = vqjniToModifiedUtf8(text != nullptr ? text : "", text != nullptr ? length : 0, &n);
  if (m == nullptr) {
    vqjniRaise(env, &vqjni_exc_out_of_memory);
    return nullptr;
  }
  vqjniRef* r = vqjniStringNew(env, m, n);
  free(m);
  return r;
}

bool is_string_class(vqjniEnv* env, vqjniRef* cls) {
  // The name is compared as well, so the answer does not depend on vm->string_class being set.
  if (cls == nullptr) return false;
  np_mutex_lock(env->vm->lock);
  bool same = env->vm->string_class == cls;
  np_mutex_unlock(env->vm->lock);
  return same || (cls->name_len == 16 && memcmp(cls->name, "java/lang/String", 16) == 0);
}

// Answers -1 for anything that is not a primitive, and callers test for >= 0. It must agree with
// element_code in vqjni_ref.cc, since arrays get their column type there.
int32_t primitive_code(char c) {
  switch (c) {
    case 'Z': return VQWLP_BOOLEAN;
    case 'B': return VQWLP_OBJTYPE;
    case 'C': case 'S': return VQWLP_INT16;
    case 'I': return VQWLP_INT32;
    case 'J': return VQWLP_INT64;
    case 'F': case 'D': return VQWLP_DOUBLE;
    default: return -1;
  }
}

/* One type at *p; advances it. 0, or -1 with an exception pending. */
int parse_one(vqjniEnv* env, const char** p, const char* end, vqjniTypeEntry* e) {
  *e = vqjniTypeEntry{};
  if (*p >= end) {
    vqjniRaise(env, &vqjni_exc_illegal_argument);
    return -1;
  }
  char c = **p;
  // Reads a class name up to its ';' and answers the position after it. An empty or unended name
  // is refused. The class is looked up with id 0, which may call Java, and the count it returns
  // goes into the entry.
  auto class_name = [&](const char* from, vqjniRef** cls) -> const char* {
    const char* semi = static_cast<const char*>(memchr(from, ';', (size_t)(end - from)));
    if (semi == nullptr || semi == from) {
      vqjniRaise(env, &vqjni_exc_illegal_argument);
      return nullptr;
    }
    *cls = vqjniClassFind(env, 0, from, (size_t)(semi - from));
    return *cls != nullptr ? semi + 1 : nullptr;
  };
  // Accepted here in any place; vqjniParseSignature refuses it for fields and parameters.
  if (c == 'V') {
    e->chars[0] = 'V';
    e->count = 1;
    (*p)++;
    return 0;
  }
  if (primitive_code(c) >= 0) {
    e->code = primitive_code(c);
    e->chars[0] = c;
    e->count = 1;
    (*p)++;
    return 0;
  }
  if (c == 'L') {
    const char* next = class_name(*p + 1, &e->cls);
    if (next == nullptr) return -1;
    // Strings travel by content, other objects by their Java id.
    e->code = is_string_class(env, e->cls) ? VQWLP_TEXT : VQWLP_INT64;
    e->chars[0] = 'L';
    e->count = 1;
    *p = next;
    return 0;
  }
  if (c == '[' && *p + 1 < end) {
    char c2 = (*p)[1];
    // An array entry has two characters, '[' and the element type. "[I" gives code VQWLP_INT32,
    // the characters "[I" and no class.
    e->chars[0] = '[';
    e->count = 2;
    if (primitive_code(c2) >= 0) {
      e->code = primitive_code(c2);
      e->chars[1] = c2;
      *p += 2;
      return 0;
    }
    if (c2 == 'L' || c2 == '[') {
      const char* next = nullptr;
      if (c2 == 'L') {
        next = class_name(*p + 2, &e->cls);
      } else {
        /* An array of arrays: its elements are objects of the inner array class. */
        const char* q = *p + 1;
        while (q < end && *q == '[') q++;
        // Finds the end of the innermost type, so that the name of the inner array class can be
        // cut out whole.
        if (q < end && *q == 'L') {
          const char* semi = static_cast<const char*>(memchr(q, ';', (size_t)(end - q)));
          next = semi != nullptr ? semi + 1 : nullptr;
        } else if (q < end && primitive_code(*q) >= 0) {
          next = q + 1;
        }
        if (next == nullptr) {
          vqjniRaise(env, &vqjni_exc_illegal_argument);
          return -1;
        }
        // The class name is all that follows the first '['. For "[[I" that is "[I", so the entry
        // becomes '[' 'L' with elements of class "[I" passed by id.
        e->cls = vqjniClassFind(env, 0, *p + 1, (size_t)(next - (*p + 1)));
        // vqjniClassFind has already raised its exception, so the exit below adds none.
        if (e->cls == nullptr) next = nullptr;
      }
      if (next == nullptr) return -1;
      e->code = is_string_class(env, e->cls) ? VQWLP_TEXT : VQWLP_INT64;
      e->chars[1] = 'L';
      *p = next;
      return 0;
    }
  }
  // Reached for unknown letters and for a '[' with nothing after it.
  vqjniRaise(env, &vqjni_exc_illegal_argument);
  return -1;
}

}  // namespace

// Frees a block from vqjniParseSignature. Entries whose class is keep hold no count on it and are
// skipped; for an owner's own entries pass the owning class.
void vqjniEntriesFree(vqjniEnv* env, vqjniTypeEntry* entries, int32_t count, vqjniRef* keep) {
  if (entries == nullptr) return;
  for (int32_t i = 0; i < count; i++)
    if (entries[i].cls != keep) vqjniRefReleaseIn(env, entries[i].cls, false);
  free(entries);
}

// For a field, fills field_entry with the one type. For a method, allocates a block of parameter
// entries followed by the return type. Each entry with a class holds a count that the caller must
// give back; on failure those taken so far are released and an exception is pending.
int vqjniParseSignature(vqjniEnv* env, const char* sig, size_t length, bool method, int32_t* count,
                        vqjniTypeEntry** entries, vqjniTypeEntry* field_entry) {
  *count = 0;
  if (sig == nullptr) {
    vqjniRaise(env, &vqjni_exc_null_pointer);
    return -1;
  }
  const char* p = sig;
  const char* end = sig + length;
  if (!method) {
    if (parse_one(env, &p, end, field_entry) != 0) return -1;
    // A field signature is exactly one type, so "II" is refused, and so is void.
    if (p != end || field_entry->chars[0] == 'V') {
      vqjniRefRelease(field_entry->cls);
      *field_entry = vqjniTypeEntry{};
      vqjniRaise(env, &vqjni_exc_illegal_argument);
      return -1;
    }
    *count = 1;
    return 0;
  }
  std::vector<vqjniTypeEntry> out;
  // A null ex means that parse_one has already raised the reason.
  auto fail = [&](vqjniRef* ex) {
    for (auto& e : out) vqjniRefRelease(e.cls);
    if (ex != nullptr) vqjniRaise(env, ex);
    return -1;
  };
  if (p >= end || *p != '(') return fail(&vqjni_exc_illegal_argument);
  p++;
  while (p < end && *p != ')') {
    vqjniTypeEntry e;
    if (parse_one(env, &p, end, &e) != 0) return fail(nullptr);
    out.push_back(e);
    if (e.chars[0] == 'V') return fail(&vqjni_exc_illegal_argument);
  }
  if (p >= end) return fail(&vqjni_exc_illegal_argument);
  p++;
  // A method without parameters gets one empty entry, so "()V" has a count of 2 just like "(I)V".
  // vqjniArgsToRowSet stops at the empty entry.
  if (out.empty()) out.push_back(vqjniTypeEntry{});
  // With nothing after ')' the return entry stays empty, and wire_char reads that as void.
  vqjniTypeEntry ret{};
  if (p < end) {
    if (parse_one(env, &p, end, &ret) != 0) return fail(nullptr);
    if (p != end) {
      vqjniRefRelease(ret.cls);
      return fail(&vqjni_exc_illegal_argument);
    }
  }
  // The return type comes last; callers find it at count - 1.
  out.push_back(ret);
  /* Entries are kept in blocks of five, as the records are sized. */
  size_t capacity = (out.size() + 4) / 5 * 5;
  // Two entries take a block of 5 and six take one of 10. The unused rest is zero and not counted.
  auto* block = static_cast<vqjniTypeEntry*>(calloc(capacity, sizeof(vqjniTypeEntry)));
  if (block == nullptr) return fail(&vqjni_exc_out_of_memory);
  // The counts on the classes move to the block with the copy; the vector holds plain structs and
  // releases nothing.
  memcpy(block, out.data(), out.size() * sizeof(vqjniTypeEntry));
  *entries = block;
  *count = (int32_t)out.size();
  return 0;
}

/* ---- arguments and results ------------------------------------------ */

void vqjniArgsFree(vqjniArgs* a) {
  vqwlpRowSet_destroy(a->rows);
  // The sets must live until the call that sends them has returned, which is why call frees them
  // only afterwards.
  for (int i = 0; i < a->n_extra; i++) vqwlpRowSet_destroy(a->extra[i]);
  free(a->extra);
  *a = vqjniArgs{};
}

vqwlpRowSet* vqjniArrayToRowSet(vqjniEnv* env, vqjniRef* array) {
  // Makes a set of one column with a row for each element, owned by the caller. The code chosen by
  // vqjniArrayNew is the column type.
  int type = array->elem_code;
  vqwlpConn* conn = vqjniEnvConn(env);
  vqwlpRowSet* rs = nullptr;
  if (vqwlpRowSet_create(&rs, vqwlpConn_expected_real(conn), 1, &type) != 0) {
    vqjniRaise(env, &vqjni_exc_out_of_memory);
    return nullptr;
  }
  for (uint32_t i = 0; i < array->count; i++) {
    vqwlpValue v{};
    v.type = type;
    v.present = 1;
    char* wire = nullptr;
    switch (array->elem_char) {
      case 'Z': v.num = static_cast<jboolean*>(array->storage)[i]; break;
      case 'B': v.num = static_cast<jbyte*>(array->storage)[i]; break;
      // The column is a signed 16-bit number, so the char 65535 goes out as -1. The cast to jchar
      // on the way back restores it.
      case 'C': v.num = (int16_t) static_cast<jchar*>(array->storage)[i]; break;
      case 'S': v.num = static_cast<jshort*>(array->storage)[i]; break;
      case 'I': v.num = static_cast<jint*>(array->storage)[i]; break;
      case 'J': v.num = static_cast<jlong*>(array->storage)[i]; break;
      case 'F': v.real = static_cast<jfloat*>(array->storage)[i]; break;
      case 'D': v.real = static_cast<jdouble*>(array->storage)[i]; break;
      default: {
        vqjniRef* e = static_cast<vqjniRef**>(array->storage)[i];
        if (e == nullptr) {
          // A null element becomes a row without a value, and vqjniRowSetToArray turns such a row
          // back into null.
          v.present = 0;
        } else if (type == VQWLP_TEXT && e->kind == VQJNI_REF_STRING) {
          size_t n = 0;
          wire = vqjniFromModifiedUtf8(e->text, e->length, &n);
          v.data = wire != nullptr ? wire : "";
          v.length = wire != nullptr ? n : 0;
        } else if (type == VQWLP_TEXT) {
          v.present = 0;
        } else {
          // Only an element with a Java-side id can be named to Java; local records carry -1.
          v.num = e->remote_id;
          v.present = e->remote_id > 0;
        }
      }
    }
    int rc = vqwlpRowSet_addRow(rs, &v);
    // The row points at the converted text, so it is freed only after the row has been added.
    free(wire);
    if (rc != 0) {
      vqwlpRowSet_destroy(rs);
      vqjniRaise(env, &vqjni_exc_out_of_memory);
      return nullptr;
    }
  }
  return rs;
}

bool vqjniArgsToRowSet(vqjniEnv* env, int32_t count, const vqjniTypeEntry* entries, va_list* ap, const jvalue* args,
                       vqjniArgs* out) {
  *out = vqjniArgs{};
  std::vector<int> types;
  std::vector<vqwlpValue> row;
  std::vector<std::string> texts;
  // The row values point into these strings. Without the reserve a growing vector would move short
  // strings and leave the pointers dangling; there is at most one text per entry.
  texts.reserve((size_t)count);
  // Frees the sets packed so far, so a caller that gets false has nothing to clean up.
  auto fail = [&]() {
    vqjniArgsFree(out);
    vqjniRaise(env, &vqjni_exc_out_of_memory);
    return false;
  };
  // Types and values must grow together, as each pair is one column.
  auto add = [&](int type, int64_t num, bool present) {
    types.push_back(type);
    row.push_back(vqwlpValue_number(type, num, present));
  };
  for (int32_t i = 0; i < count; i++) {
    const vqjniTypeEntry& e = entries[i];
    // Ends at the placeholder of a method without parameters.
    if (e.count == 0 || e.chars[0] == 'V') break;
    char c = e.chars[0];
    // Each argument starts with its type character, so an int argument 5 takes two columns: 'I'
    // and 5.
    add(VQWLP_INT16, c, true);
    if (c == 'L' || c == '[') {
      // Reads from the array if there is one, otherwise from the variable arguments. One must be
      // taken for every entry, even a null reference, or those after it would shift.
      jobject o = args != nullptr ? args[i].l : va_arg(*ap, jobject);
      auto* r = reinterpret_cast<vqjniRef*>(o);
      if (c == 'L') {
        // The record decides and not the signature: a string passed for a parameter of class
        // Object also goes as text.
        if (r != nullptr && r->kind == VQJNI_REF_STRING) {
          size_t n = 0;
          char* wire = vqjniFromModifiedUtf8(r->text, r->length, &n);
          if (wire == nullptr) return fail();
          texts.emplace_back(wire, n);
          free(wire);
          types.push_back(VQWLP_TEXT);
          // An empty string is a text column without a value, whereas a null reference below is an
          // id column without one.
          row.push_back(vqwlpValue_text(texts.back().data(), texts.back().size(), n > 0));
        } else {
          add(VQWLP_INT64, r != nullptr ? r->remote_id : 0, r != nullptr);
        }
      } else {
        add(VQWLP_INT16, e.chars[1], true);
        if (r == nullptr || r->kind != VQJNI_REF_ARRAY) {
          add(VQWLP_INT32, 0, false);
        } else {
          vqwlpRowSet* rs = vqjniArrayToRowSet(env, r);
          auto** grown = rs != nullptr ? static_cast<vqwlpRowSet**>(
                                             realloc(out->extra, sizeof(vqwlpRowSet*) * (size_t)(out->n_extra + 1)))
                                       : nullptr;
          if (grown == nullptr) {
            // This set is not in the list yet, so it is destroyed here. A failed realloc leaves
            // the old list intact for vqjniArgsFree.
            vqwlpRowSet_destroy(rs);
            return fail();
          }
          out->extra = grown;
          out->extra[out->n_extra] = rs;
          // The position counts from 0 in the order in which call appends the sets: the first
          // array argument gets 0, the second 1.
          add(VQWLP_INT32, out->n_extra, true);
          out->n_extra++;
        }
      }
      continue;
    }
    int64_t num = 0;
    double real = 0;
    switch (c) {
      // C widens small integers to int and float to double in variable arguments, so they are read
      // in the wide type and narrowed afterwards.
      case 'Z': num = args != nullptr ? args[i].z : (jboolean)va_arg(*ap, int); break;
      case 'B': num = args != nullptr ? args[i].b : (jbyte)va_arg(*ap, int); break;
      case 'C': num = (int16_t)(args != nullptr ? args[i].c : (jchar)va_arg(*ap, int)); break;
      case 'S': num = args != nullptr ? args[i].s : (jshort)va_arg(*ap, int); break;
      case 'I': num = args != nullptr ? args[i].i : va_arg(*ap, jint); break;
      case 'J': num = args != nullptr ? args[i].j : va_arg(*ap, jlong); break;
      case 'F': real = args != nullptr ? args[i].f : (float)va_arg(*ap, double); break;
      case 'D': real = args != nullptr ? args[i].d : va_arg(*ap, double); break;
      default: break;
    }
    vqwlpValue v = vqwlpValue_number(e.code, num, true);
    v.real = real;
    types.push_back(e.code);
    row.push_back(v);
  }
  vqwlpConn* conn = vqjniEnvConn(env);
  // The texts are still alive here, as the row built from them is added just below.
  if (vqwlpRowSet_create(&out->rows, vqwlpConn_expected_real(conn), (int)types.size(), types.data()) != 0) {
    out->rows = nullptr;
    return fail();
  }
  // Without arguments the set has no columns and no row.
  if (!row.empty() && vqwlpRowSet_addRow(out->rows, row.data()) != 0) return fail();
  return true;
}

// Builds a local array from the first column. A missing or empty set answers null without raising
// anything, so null alone does not mean failure.
vqjniRef* vqjniRowSetToArray(vqjniEnv* env, vqwlpRowSet* rows, const vqjniTypeEntry* entry) {
  if (rows == nullptr || vqwlpRowSet_getRows(rows) <= 0) return nullptr;
  char ec = entry->chars[1];
  vqjniRef* a = vqjniArrayNew(env, ec, (uint32_t)vqwlpRowSet_getRows(rows), entry->cls);
  if (a == nullptr) return nullptr;
  int columns = 0;
  const int* types = nullptr;
  bool ok = vqwlpRowSet_getColumns(rows, &columns, &types) == 0 && columns >= 1;
  for (uint32_t i = 0; ok && i < a->count; i++) {
    const vqwlpValue* row = nullptr;
    if (vqwlpRowSet_nextRow(rows, &row) != 0 || row == nullptr) {
      ok = false;
      break;
    }
    const vqwlpValue& v = row[0];
    // The storage starts zeroed, so a row without a value stays 0 or null.
    if (!v.present) continue;
    switch (ec) {
      case 'Z': static_cast<jboolean*>(a->storage)[i] = (jboolean)(v.num != 0); break;
      case 'B': static_cast<jbyte*>(a->storage)[i] = (jbyte)v.num; break;
      case 'C': static_cast<jchar*>(a->storage)[i] = (jchar)v.num; break;
      case 'S': static_cast<jshort*>(a->storage)[i] = (jshort)v.num; break;
      case 'I': static_cast<jint*>(a->storage)[i] = (jint)v.num; break;
      case 'J': static_cast<jlong*>(a->storage)[i] = v.num; break;
      case 'F': static_cast<jfloat*>(a->storage)[i] = (jfloat)v.real; break;
      case 'D': static_cast<jdouble*>(a->storage)[i] = v.real; break;
      default: {
        vqjniRef* e = nullptr;
        // The column type decides: texts become new local strings, ids become object records
        // shared by the VM.
        if (v.type == VQWLP_TEXT) e = string_from_wire(env, v.data, v.length);
        else if (v.type == VQWLP_INT64) e = vqjniObjectFind(env, entry->cls, v.num);
        if (e == nullptr) ok = false;
        else static_cast<vqjniRef**>(a->storage)[i] = e;
      }
    }
  }
  if (!ok) {
    vqjniRaise(env, &vqjni_exc_out_of_memory);
    // Releases the elements converted so far too, and tells Java about objects that nobody else
    // holds.
    vqjniRefReleaseIn(env, a, false);
    return nullptr;
  }
  return a;
}

// Zeroes the whole value first, so an absent result reads as 0, false or null whichever member the
// caller looks at. A reference stored in out is counted and belongs to the caller.
int vqjniResultToValue(vqjniEnv* env, const vqjniTypeEntry* entry, const vqwlpValue* v, jvalue* out) {
  memset(out, 0, sizeof *out);
  if (v == nullptr || !v->present) return 0;
  switch (entry->chars[0]) {
    case 'Z': out->z = (jboolean)(v->num != 0); break;
    case 'B': out->b = (jbyte)v->num; break;
    case 'C': out->c = (jchar)v->num; break;
    case 'S': out->s = (jshort)v->num; break;
    case 'I': out->i = (jint)v->num; break;
    case 'J': out->j = v->num; break;
    case 'F': out->f = (jfloat)v->real; break;
    case 'D': out->d = v->real; break;
    case 'L':
      if (v->type == VQWLP_TEXT) out->l = reinterpret_cast<jobject>(string_from_wire(env, v->data, v->length));
      else if (v->type == VQWLP_INT64) out->l = reinterpret_cast<jobject>(vqjniObjectFind(env, entry->cls, v->num));
      if (out->l == nullptr) return -1;
      break;
    case '[':
      out->l = reinterpret_cast<jobject>(vqjniRowSetToArray(env, v->type == VQWLP_ROWSET ? v->rowset : nullptr, entry));
      // A null array can be a proper result, so the pending exception tells it from a failed
      // conversion.
      if (out->l == nullptr && env->pending.load() != nullptr) return -1;
      break;
    default: break;
  }
  return 0;
}

/* ---- calls ---------------------------------------------------------- */

namespace {

// A null record gives 0, and callers send it marked as absent.
int64_t id_of(const vqjniRef* r) { return r != nullptr ? r->remote_id : 0; }

// The one-character result type for the wire. "I" gives 'I', "[I" gives '[', and an array of a
// class counts as 'L' like an object; an empty entry is void.
char wire_char(const vqjniTypeEntry& e) {
  if (e.count == 0) return 'V';
  if (e.chars[0] == 'L' || e.chars[0] == '[') return e.chars[0] == '[' && e.cls == nullptr ? '[' : 'L';
  return e.chars[0];
}

/* Makes the call; 0 with *response, or -1 with the failure raised. */
int call(vqjniEnv* env, const char* method, const char* types, std::vector<vqwlpValue>& values, vqjniArgs* args,
         vqwlpResponse** response) {
  // The argument row set goes first and the array sets follow at once, which is the order the
  // positions inside the row rely on.
  if (args != nullptr) {
    values.push_back(vqwlpValue_rowset(args->rows));
    for (int i = 0; i < args->n_extra; i++) values.push_back(vqwlpValue_rowset(args->extra[i]));
  }
  vqwlpConn* conn = vqjniEnvConn(env);
  *response = nullptr;
  // A missing connection is reported like a closed one and ends as the connection-lost exception.
  int rc = conn != nullptr ? vqwlpConn_call(conn, "JNIEnv", method, types, (int)values.size(), values.data(), response)
                           : VQWLP_ERR_STATE;
  // The argument sets are given up on success and failure alike; callers must not free them again.
  if (args != nullptr) vqjniArgsFree(args);
  if (rc != 0) {
    vqjniRaiseFromCall(env, method, rc, *response);
    *response = nullptr;
    return -1;
  }
  return 0;
}

// The value lies inside the response, so it has to be converted before the response is destroyed.
const vqwlpValue* first_value(vqwlpResponse* response) {
  int count = 0;
  const vqwlpValue* out = nullptr;
  return vqwlpResponse_parameters(response, &count, &out) == 0 && count >= 1 ? &out[0] : nullptr;
}

}  // namespace

// Calls a method on a class, an object or both; at least one is needed. Arguments come from args
// if given, otherwise from ap. Answers 0 with the result in out, or -1.
int vqjniCallRemote(vqjniEnv* env, vqjniRef* cls, vqjniRef* obj, vqjniMethodID* m, va_list* ap, const jvalue* args,
                    jvalue* out) {
  memset(out, 0, sizeof *out);
  if (m == nullptr || (cls == nullptr && obj == nullptr)) {
    vqjniRaise(env, &vqjni_exc_null_pointer);
    return -1;
  }
  // A local record has no object on the Java side to call. Only toString on a string can be
  // answered here: it is the string itself with one more count.
  if (obj != nullptr && obj->remote_id <= 0) {
    if (obj->kind == VQJNI_REF_STRING && m->name_len == 8 && memcmp(m->name, "toString", 8) == 0) {
      out->l = reinterpret_cast<jobject>(vqjniRefRetain(obj));
      return 0;
    }
    vqjniRaise(env, &vqjni_exc_unsupported);
    return -1;
  }
  vqjniArgs a;
  // The last entry is the return type, hence count - 1. For "(II)V" the count is 3 and two entries
  // are passed; for "()V" the one passed is the placeholder.
  if (!vqjniArgsToRowSet(env, m->count - 1, m->entries, ap, args, &a)) return -1;
  const vqjniTypeEntry& ret = m->entries[m->count - 1];
  std::vector<vqwlpValue> values = {vqwlpValue_number(VQWLP_INT64, id_of(cls), cls != nullptr),
                                    vqwlpValue_number(VQWLP_INT64, id_of(obj), obj != nullptr),
                                    vqwlpValue_number(VQWLP_INT64, m->remote_id, true),
                                    vqwlpValue_number(VQWLP_INT16, wire_char(ret), true),
                                    vqwlpValue_number(VQWLP_INT32, m->count - 1, true)};
  vqwlpResponse* response = nullptr;
  if (call(env, "CallMethod", VQWLP_UNCHECKED, values, &a, &response) != 0) return -1;
  int rc = 0;
  // A void method has no value to read, so its response is not looked at.
  if (wire_char(ret) != 'V') rc = vqjniResultToValue(env, &ret, first_value(response), out);
  vqwlpResponse_destroy(response);
  return rc;
}

// Reads a field by class, object or both. The type character is 'L' as soon as the entry has a
// class, so an array of objects is asked for like an object and an "[I" field by '['.
int vqjniFieldGet(vqjniEnv* env, vqjniRef* cls, vqjniRef* obj, vqjniFieldID* f, jvalue* out) {
  memset(out, 0, sizeof *out);
  if (f == nullptr || (cls == nullptr && obj == nullptr)) {
    vqjniRaise(env, &vqjni_exc_null_pointer);
    return -1;
  }
  std::vector<vqwlpValue> values = {vqwlpValue_number(VQWLP_INT64, id_of(cls), cls != nullptr),
                                    vqwlpValue_number(VQWLP_INT64, id_of(obj), obj != nullptr),
                                    vqwlpValue_number(VQWLP_INT64, f->remote_id, true),
                                    vqwlpValue_number(VQWLP_INT16, f->entry.cls != nullptr ? 'L' : f->entry.chars[0], true)};
  vqwlpResponse* response = nullptr;
  if (call(env, "GetField", VQWLP_UNCHECKED, values, nullptr, &response) != 0) return -1;
  int rc = vqjniResultToValue(env, &f->entry, first_value(response), out);
  vqwlpResponse_destroy(response);
  return rc;
}

int vqjniFieldSet(vqjniEnv* env, vqjniRef* cls, vqjniRef* obj, vqjniFieldID* f, const jvalue* value) {
  if (f == nullptr || (cls == nullptr && obj == nullptr)) {
    vqjniRaise(env, &vqjni_exc_null_pointer);
    return -1;
  }
  vqjniArgs a;
  // The new value is packed like the only argument of a call, with value serving as an array of
  // one.
  if (!vqjniArgsToRowSet(env, 1, &f->entry, nullptr, value, &a)) return -1;
  std::vector<vqwlpValue> values = {vqwlpValue_number(VQWLP_INT64, id_of(cls), cls != nullptr),
                                    vqwlpValue_number(VQWLP_INT64, id_of(obj), obj != nullptr),
                                    vqwlpValue_number(VQWLP_INT64, f->remote_id, true),
                                    vqwlpValue_number(VQWLP_INT16, f->entry.cls != nullptr ? 'L' : f->entry.chars[0], true)};
  vqwlpResponse* response = nullptr;
  if (call(env, "SetField", "", values, &a, &response) != 0) return -1;
  vqwlpResponse_destroy(response);
  return 0;
}

// Creates an object, with the arguments of ctor if there is one. The record answered is counted
// for the caller and has cls as its class.
vqjniRef* vqjniObjectNew(vqjniEnv* env, vqjniRef* cls, vqjniMethodID* ctor, va_list* ap, const jvalue* args) {
  if (cls == nullptr) {
    vqjniRaise(env, &vqjni_exc_null_pointer);
    return nullptr;
  }
  std::vector<vqwlpValue> values = {vqwlpValue_number(VQWLP_INT64, id_of(cls), true)};
  vqjniArgs a{};
  vqjniArgs* pa = nullptr;
  if (ctor != nullptr) {
    if (!vqjniArgsToRowSet(env, ctor->count - 1, ctor->entries, ap, args, &a)) return nullptr;
    values.push_back(vqwlpValue_number(VQWLP_INT64, ctor->remote_id, true));
    values.push_back(vqwlpValue_number(VQWLP_INT32, ctor->count - 1, true));
    pa = &a;
  } else {
    // Without a constructor the same values are sent as absent, so the number of values stays
    // four.
    values.push_back(vqwlpValue_number(VQWLP_INT64, 0, false));
    values.push_back(vqwlpValue_number(VQWLP_INT32, 0, false));
    values.push_back(vqwlpValue_rowset(nullptr));
  }
  vqwlpResponse* response = nullptr;
  if (call(env, "NewObject", "\x07", values, pa, &response) != 0) return nullptr;
  const vqwlpValue* v = first_value(response);
  vqjniRef* r = nullptr;
  if (v != nullptr && v->present) r = vqjniObjectFind(env, cls, v->num);
  else vqjniRaise(env, &vqjni_exc_out_of_memory);
  vqwlpResponse_destroy(response);
  return r;
}

// Answers the field ID from the class's list, or asks Java and adds it. The ID belongs to the
// class and later to the VM, so the caller must not free it.
vqjniFieldID* vqjniFieldLookup(vqjniEnv* env, vqjniRef* cls, const char* name, const char* sig) {
  if (cls == nullptr || name == nullptr || sig == nullptr || cls->kind != VQJNI_REF_CLASS) {
    vqjniRaise(env, &vqjni_exc_null_pointer);
    return nullptr;
  }
  size_t nl = strlen(name), sl = strlen(sig);
  vqjniVM* vm = env->vm;
  // Walks the list and so needs vm->lock. Name and signature must both match.
  auto find = [&]() -> vqjniFieldID* {
    for (vqjniFieldID* f = cls->fields; f != nullptr; f = f->next)
      if (f->name_len == nl && f->sig_len == sl && memcmp(f->name, name, nl) == 0 && memcmp(f->sig, sig, sl) == 0)
        return f;
    return nullptr;
  };
  np_mutex_lock(vm->lock);
  vqjniFieldID* hit = find();
  np_mutex_unlock(vm->lock);
  if (hit != nullptr) return hit;
  vqjniTypeEntry entry{};
  int32_t count = 0;
  // Runs without the lock, since parsing may look up classes, which takes the lock and may call
  // Java.
  if (vqjniParseSignature(env, sig, sl, false, &count, nullptr, &entry) != 0) return nullptr;
  std::vector<vqwlpValue> values = {vqwlpValue_number(VQWLP_INT64, cls->remote_id, true),
                                    vqwlpValue_text(name, nl, true)};
  vqwlpResponse* response = nullptr;
  if (call(env, "GetFieldID", "\x07", values, nullptr, &response) != 0) {
    // At this point the entry still counts its class even if that is cls, so the release needs no
    // exception for it.
    vqjniRefRelease(entry.cls);
    return nullptr;
  }
  const vqwlpValue* v = first_value(response);
  int64_t id = v != nullptr && v->present ? v->num : 0;
  vqwlpResponse_destroy(response);
  auto* f = static_cast<vqjniFieldID*>(calloc(1, sizeof(vqjniFieldID)));
  if (f != nullptr) {
    f->name = strdup(name);
    f->sig = strdup(sig);
  }
  // No id counts as failure too. The partly built record is freed by hand because it is not in the
  // list yet.
  if (f == nullptr || f->name == nullptr || f->sig == nullptr || id == 0) {
    if (f != nullptr) {
      free(f->name);
      free(f->sig);
      free(f);
    }
    vqjniRefRelease(entry.cls);
    vqjniDeleteRemote(env, id);
    vqjniRaise(env, &vqjni_exc_out_of_memory);
    return nullptr;
  }
  // This back pointer holds no count; retire_ids clears it when the class record goes.
  f->cls = cls;
  f->remote_id = id;
  f->entry = entry;
  /* An entry of the class's own type holds no reference (the class would keep itself). */
  if (f->entry.cls == cls) vqjniRefRelease(cls);
  f->name_len = nl;
  f->sig_len = sl;
  np_mutex_lock(vm->lock);
  // Another thread may have added the same field during the remote call. Searching again under the
  // lock that guards the insertion keeps one ID per field.
  vqjniFieldID* raced = find();
  if (raced == nullptr) {
    f->next = cls->fields;
    cls->fields = f;
  }
  np_mutex_unlock(vm->lock);
  if (raced != nullptr) {
    // The count on the class itself was given back above, so only another class is released here.
    if (f->entry.cls != cls) vqjniRefRelease(f->entry.cls);
    vqjniDeleteRemote(env, id);
    free(f->name);
    free(f->sig);
    free(f);
    return raced;
  }
  return f;
}

// Works like vqjniFieldLookup, but also sends Java the parsed types and keeps them in the ID for
// packing later calls.
vqjniMethodID* vqjniMethodLookup(vqjniEnv* env, vqjniRef* cls, const char* name, const char* sig) {
  if (cls == nullptr || name == nullptr || sig == nullptr || cls->kind != VQJNI_REF_CLASS) {
    vqjniRaise(env, &vqjni_exc_null_pointer);
    return nullptr;
  }
  size_t nl = strlen(name), sl = strlen(sig);
  vqjniVM* vm = env->vm;
  auto find = [&]() -> vqjniMethodID* {
    for (vqjniMethodID* m = cls->methods; m != nullptr; m = m->next)
      if (m->name_len == nl && m->sig_len == sl && memcmp(m->name, name, nl) == 0 && memcmp(m->sig, sig, sl) == 0)
        return m;
    return nullptr;
  };
  np_mutex_lock(vm->lock);
  vqjniMethodID* hit = find();
  np_mutex_unlock(vm->lock);
  if (hit != nullptr) return hit;
  int32_t count = 0;
  vqjniTypeEntry* entries = nullptr;
  if (vqjniParseSignature(env, sig, sl, true, &count, &entries, nullptr) != 0) return nullptr;
  // Entries of the class itself give up their count now, or the class would keep itself alive. In
  // class Foo, "(LFoo;)LFoo;" drops two. From here on the entries are freed with cls as the class
  // to skip.
  for (int32_t i = 0; i < count; i++)
    if (entries[i].cls == cls) vqjniRefRelease(cls);
  auto release_entries = [&]() { vqjniEntriesFree(env, entries, count, cls); };
  // One row per entry, return type included: the type characters and the class id. For "(I)V" the
  // rows are "I" and "V", both without an id.
  int types[2] = {VQWLP_TEXT, VQWLP_INT64};
  vqwlpRowSet* params = nullptr;
  if (vqwlpRowSet_create(&params, vqwlpConn_expected_real(vqjniEnvConn(env)), 2, types) != 0) {
    release_entries();
    vqjniRaise(env, &vqjni_exc_out_of_memory);
    return nullptr;
  }
  for (int32_t i = 0; i < count; i++) {
    // The placeholder of an empty parameter list becomes a row with neither value.
    vqwlpValue row[2] = {vqwlpValue_text(entries[i].chars, (size_t)entries[i].count, entries[i].count > 0),
                         vqwlpValue_number(VQWLP_INT64, id_of(entries[i].cls), entries[i].cls != nullptr)};
    if (vqwlpRowSet_addRow(params, row) != 0) {
      vqwlpRowSet_destroy(params);
      release_entries();
      vqjniRaise(env, &vqjni_exc_out_of_memory);
      return nullptr;
    }
  }
  std::vector<vqwlpValue> values = {vqwlpValue_number(VQWLP_INT64, cls->remote_id, true),
                                    vqwlpValue_text(name, nl, true), vqwlpValue_rowset(params)};
  vqwlpResponse* response = nullptr;
  vqwlpConn* conn = vqjniEnvConn(env);
  int rc = conn != nullptr ? vqwlpConn_call(conn, "JNIEnv", "GetMethodID", "\x02\x07", 3, values.data(), &response)
                           : VQWLP_ERR_STATE;
  // This set is not part of a vqjniArgs, so it is destroyed by hand, before the result is checked
  // and on either outcome.
  vqwlpRowSet_destroy(params);
  if (rc != 0) {
    vqjniRaiseFromCall(env, "GetMethodID", rc, response);
    release_entries();
    return nullptr;
  }
  int n = 0;
  const vqwlpValue* out = nullptr;
  // The id is the second of exactly two results; any other answer leaves 0 and is treated as
  // failure below.
  int64_t id = vqwlpResponse_parameters(response, &n, &out) == 0 && n == 2 && out[1].present ? out[1].num : 0;
  vqwlpResponse_destroy(response);
  auto* m = static_cast<vqjniMethodID*>(calloc(1, sizeof(vqjniMethodID)));
  if (m != nullptr) {
    m->name = strdup(name);
    m->sig = strdup(sig);
  }
  if (m == nullptr || m->name == nullptr || m->sig == nullptr || id == 0) {
    if (m != nullptr) {
      free(m->name);
      free(m->sig);
      free(m);
    }
    release_entries();
    vqjniDeleteRemote(env, id);
    vqjniRaise(env, &vqjni_exc_out_of_memory);
    return nullptr;
  }
  m->cls = cls;
  m->remote_id = id;
  m->name_len = nl;
  m->sig_len = sl;
  m->count = count;
  m->entries = entries;
  np_mutex_lock(vm->lock);
  // As for fields, the second search and the insertion share one lock, so a rival's ID is used and
  // this one dropped.
  vqjniMethodID* raced = find();
  if (raced == nullptr) {
    m->next = cls->methods;
    cls->methods = m;
  }
  np_mutex_unlock(vm->lock);
  if (raced != nullptr) {
    release_entries();
    vqjniDeleteRemote(env, id);
    free(m->name);
    free(m->sig);
    free(m);
    return raced;
  }
  return m;
}

// Null without a pending exception means that there is no superclass.
vqjniRef* vqjniSuperclass(vqjniEnv* env, vqjniRef* cls) {
  if (cls == nullptr) {
    vqjniRaise(env, &vqjni_exc_null_pointer);
    return nullptr;
  }
  std::vector<vqwlpValue> values = {vqwlpValue_number(VQWLP_INT64, cls->remote_id, true)};
  vqwlpResponse* response = nullptr;
  if (call(env, "GetSuperClass", "\x07\x0b", values, nullptr, &response) != 0) return nullptr;
  int n = 0;
  const vqwlpValue* out = nullptr;
  vqjniRef* r = nullptr;
  // The id comes with the name, so vqjniClassFind needs no second call to Java.
  if (vqwlpResponse_parameters(response, &n, &out) == 0 && n == 2 && out[0].present && out[1].present)
    r = vqjniClassFind(env, out[0].num, out[1].data, out[1].length);
  vqwlpResponse_destroy(response);
  return r;
}

jboolean vqjniAssignable(vqjniEnv* env, vqjniRef* a, vqjniRef* b) {
  if (a == nullptr || b == nullptr) {
    vqjniRaise(env, &vqjni_exc_null_pointer);
    return JNI_FALSE;
  }
  // Classes have one record per name, so the same pointer is the same class and Java need not be
  // asked.
  if (a == b) return JNI_TRUE;
  std::vector<vqwlpValue> values = {vqwlpValue_number(VQWLP_INT64, a->remote_id, true),
                                    vqwlpValue_number(VQWLP_INT64, b->remote_id, true)};
  vqwlpResponse* response = nullptr;
  // A failed call also reads as false; only the pending exception shows the difference.
  if (call(env, "IsAssignableFrom", "\x02", values, nullptr, &response) != 0) return JNI_FALSE;
  const vqwlpValue* v = first_value(response);
  jboolean r = v != nullptr && v->present && v->num != 0 ? JNI_TRUE : JNI_FALSE;
  vqwlpResponse_destroy(response);
  return r;
}

// Asks Java to throw. Answers 0 if the call went through and -1 with an exception pending if it
// did not.
jint vqjniThrow(vqjniEnv* env, vqjniRef* cls, const char* message) {
  if (cls == nullptr) {
    vqjniRaise(env, &vqjni_exc_null_pointer);
    return -1;
  }
  size_t n = 0;
  // The message is converted to wire form. If it is null or the conversion runs out of memory, n
  // stays 0 and the throw goes out without a message.
  char* wire = message != nullptr ? vqjniFromModifiedUtf8(message, strlen(message), &n) : nullptr;
  std::vector<vqwlpValue> values = {vqwlpValue_number(VQWLP_INT64, cls->remote_id, cls->remote_id > 0),
                                    vqwlpValue_number(VQWLP_INT64, 0, false),
                                    vqwlpValue_text(wire != nullptr ? wire : "", n, n > 0),
                                    vqwlpValue_number(VQWLP_INT64, 0, false)};
  vqwlpResponse* response = nullptr;
  int rc = call(env, "Throw", "", values, nullptr, &response);
  // The values point at the converted text, so it has to outlive the call.
  free(wire);
  vqwlpResponse_destroy(response);
  return rc == 0 ? 0 : -1;
}
