/*
 * A typed value of the wire protocol and its JSON form, the same table of
 * type codes as the server's: 1 bytes (base64), 2 boolean, 4 double (the
 * 64-bit integer of its IEEE 754 bits, so every value comes back exactly),
 * 5 16-bit integer, 6 32-bit integer, 7 64-bit integer, 8 byte (-128..127),
 * 10 row set, 11 text. Each value has a present flag; an absent value has
 * its type alone.
 */
package com.velquor.wlp;

import java.util.ArrayList;
import java.util.Base64;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

public final class Value {
  public static final int BYTES = 1;
  public static final int BOOLEAN = 2;
  public static final int DOUBLE = 4;
  public static final int INT16 = 5;
  public static final int INT32 = 6;
  public static final int INT64 = 7;
  public static final int BYTE = 8;
  public static final int ROWSET = 10;
  public static final int TEXT = 11;

  /** Values in one list and rows in one row set, at most (as the server). */
  public static final int MAX_VALUES = 1024;
  public static final int MAX_ROWS = 100000;
  public static final int MAX_COLUMNS = 1024;

  public final int type;
  public final boolean present;
  public final long num;       /* booleans, integers, the bits of doubles */
  public final String text;    /* texts */
  public final byte[] bytes;   /* byte strings */
  public final RowSet rows;    /* row sets */

  private Value(int type, boolean present, long num, String text, byte[] bytes, RowSet rows) {
    this.type = type;
    this.present = present;
    this.num = num;
    this.text = text;
    this.bytes = bytes;
    this.rows = rows;
  }

  public static Value absent(int type) { return new Value(type, false, 0, null, null, null); }
  public static Value text(String s) { return s == null ? absent(TEXT) : new Value(TEXT, true, 0, s, null, null); }
  public static Value bool(boolean b) { return new Value(BOOLEAN, true, b ? 1 : 0, null, null, null); }
  public static Value int16(short n) { return new Value(INT16, true, n, null, null, null); }
  public static Value int32(int n) { return new Value(INT32, true, n, null, null, null); }
  public static Value int64(long n) { return new Value(INT64, true, n, null, null, null); }
  public static Value byteValue(byte n) { return new Value(BYTE, true, n, null, null, null); }
  public static Value real(double d) { return new Value(DOUBLE, true, Double.doubleToRawLongBits(d), null, null, null); }
  public static Value rows(RowSet r) { return r == null ? absent(ROWSET) : new Value(ROWSET, true, 0, null, null, r); }
  public static Value bytes(byte[] b) { return b == null ? absent(BYTES) : new Value(BYTES, true, 0, null, b, null); }

  public double real() { return Double.longBitsToDouble(num); }

  static boolean knownType(int t) {
    return t == BYTES || t == BOOLEAN || t == DOUBLE || t == INT16 || t == INT32 || t == INT64 || t == BYTE
        || t == ROWSET || t == TEXT;
  }

  /** The JSON of a scalar's content. */
  static Object scalarJson(Value v) {
    switch (v.type) {
      case BOOLEAN: return v.num != 0;
      case TEXT: return v.text;
      case BYTES: return Base64.getEncoder().encodeToString(v.bytes);
      default: return v.num;
    }
  }

  /** A scalar of a type from its JSON content. */
  static Value scalar(int type, Object j) throws WireException {
    switch (type) {
      case BOOLEAN:
        if (j instanceof Boolean) return bool((Boolean) j);
        break;
      case TEXT:
        if (j instanceof String) return text((String) j);
        break;
      case BYTES:
        if (j instanceof String) {
          try {
            return bytes(Base64.getDecoder().decode((String) j));
          } catch (IllegalArgumentException ex) {
            throw new WireException("a byte string is not base64");
          }
        }
        break;
      default:
        if (j instanceof Long) {
          long n = (Long) j;
          boolean fits = type == DOUBLE || type == INT64
              || (type == INT32 && n >= Integer.MIN_VALUE && n <= Integer.MAX_VALUE)
              || (type == INT16 && n >= Short.MIN_VALUE && n <= Short.MAX_VALUE)
              || (type == BYTE && n >= Byte.MIN_VALUE && n <= Byte.MAX_VALUE);
          if (fits) return new Value(type, true, n, null, null, null);
        }
    }
    throw new WireException("a value does not match its type " + type);
  }

  /** The JSON form: {"t": type, "p": present, "v": content}. */
  public Object toJson() {
    Map<String, Object> out = new LinkedHashMap<>();
    out.put("t", (long) type);
    out.put("p", present);
    if (!present) return out;
    if (type != ROWSET) {
      out.put("v", scalarJson(this));
      return out;
    }
    out.put("v", rows.toJson());
    return out;
  }

  public static Value fromJson(Object j) throws WireException {
    if (!(j instanceof Map)) throw new WireException("a value is not an object");
    Map<?, ?> m = (Map<?, ?>) j;
    Object t = m.get("t");
    Object p = m.get("p");
    if (!(t instanceof Long) || !knownType((int) (long) (Long) t) || !(p == null || p instanceof Boolean))
      throw new WireException("a value needs a known type");
    int type = (int) (long) (Long) t;
    if (!Boolean.TRUE.equals(p)) return absent(type);
    if (type == ROWSET) return rows(RowSet.fromJson(m.get("v")));
    return scalar(type, m.get("v"));
  }

  public static List<Object> listJson(List<Value> values) {
    List<Object> out = new ArrayList<>();
    for (Value v : values) out.add(v.toJson());
    return out;
  }

  public static List<Value> listFromJson(Object j) throws WireException {
    if (j == null) return new ArrayList<>();
    if (!(j instanceof List)) throw new WireException("the values are not a list");
    List<?> l = (List<?>) j;
    if (l.size() > MAX_VALUES) throw new WireException("too many values");
    List<Value> out = new ArrayList<>();
    for (Object item : l) out.add(fromJson(item));
    return out;
  }
}
