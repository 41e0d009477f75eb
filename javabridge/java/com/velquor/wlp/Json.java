/*
 * The JSON of the wire protocol's frames: a small reader and writer of its
 * own (the process has no JSON library). Objects are LinkedHashMaps, arrays
 * Lists, numbers Longs (Doubles when they hold a fraction or exponent),
 * texts Strings, true and false Booleans, null the JSON null. Nesting is
 * bounded at 64 levels, as the server's reader bounds it.
 */
package com.velquor.wlp;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

public final class Json {
  private static final int MAX_DEPTH = 64;

  private final String text;
  private int pos;

  private Json(String text) {
    this.text = text;
  }

  /** Parses one JSON value that fills the whole text. */
  public static Object parse(String text) throws WireException {
    Json j = new Json(text);
    j.skipSpace();
    Object v = j.value(0);
    j.skipSpace();
    if (j.pos != text.length()) throw new WireException("extra text after the JSON value");
    return v;
  }

  /** The compact JSON text of a value. */
  public static String write(Object v) {
    StringBuilder out = new StringBuilder();
    write(out, v);
    return out.toString();
  }

  private static void write(StringBuilder out, Object v) {
    if (v == null) {
      out.append("null");
    } else if (v instanceof String) {
      quote(out, (String) v);
    } else if (v instanceof Boolean || v instanceof Long || v instanceof Integer) {
      out.append(v.toString());
    } else if (v instanceof Map) {
      out.append('{');
      boolean first = true;
      for (Map.Entry<?, ?> e : ((Map<?, ?>) v).entrySet()) {
        if (!first) out.append(',');
        first = false;
        quote(out, e.getKey().toString());
        out.append(':');
        write(out, e.getValue());
      }
      out.append('}');
    } else if (v instanceof List) {
      out.append('[');
      boolean first = true;
      for (Object item : (List<?>) v) {
        if (!first) out.append(',');
        first = false;
        write(out, item);
      }
      out.append(']');
    } else {
      throw new IllegalArgumentException("no JSON form for " + v.getClass().getName());
    }
  }

  private static void quote(StringBuilder out, String s) {
    out.append('"');
    for (int i = 0; i < s.length(); i++) {
      char c = s.charAt(i);
      switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
          if (c < 0x20) out.append(String.format("\\u%04x", (int) c));
          else out.append(c);
      }
    }
    out.append('"');
  }

  private void skipSpace() {
    while (pos < text.length()) {
      char c = text.charAt(pos);
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      pos++;
    }
  }

  private char peek() throws WireException {
    if (pos >= text.length()) throw new WireException("the JSON text ends early");
    return text.charAt(pos);
  }

  private Object value(int depth) throws WireException {
    if (depth > MAX_DEPTH) throw new WireException("the JSON text nests too deeply");
    char c = peek();
    if (c == '{') return object(depth);
    if (c == '[') return array(depth);
    if (c == '"') return string();
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    if (text.startsWith("true", pos)) { pos += 4; return Boolean.TRUE; }
    if (text.startsWith("false", pos)) { pos += 5; return Boolean.FALSE; }
    if (text.startsWith("null", pos)) { pos += 4; return null; }
    throw new WireException("unexpected character in the JSON text");
  }

  private Map<String, Object> object(int depth) throws WireException {
    Map<String, Object> out = new LinkedHashMap<>();
    pos++;
    skipSpace();
    if (peek() == '}') { pos++; return out; }
    for (;;) {
      skipSpace();
      if (peek() != '"') throw new WireException("an object key is not a text");
      String key = string();
      skipSpace();
      if (peek() != ':') throw new WireException("an object key has no value");
      pos++;
      skipSpace();
      out.put(key, value(depth + 1));
      skipSpace();
      char c = peek();
      pos++;
      if (c == '}') return out;
      if (c != ',') throw new WireException("an object is not separated by commas");
    }
  }

  private List<Object> array(int depth) throws WireException {
    List<Object> out = new ArrayList<>();
    pos++;
    skipSpace();
    if (peek() == ']') { pos++; return out; }
    for (;;) {
      skipSpace();
      out.add(value(depth + 1));
      skipSpace();
      char c = peek();
      pos++;
      if (c == ']') return out;
      if (c != ',') throw new WireException("an array is not separated by commas");
    }
  }

  private String string() throws WireException {
    StringBuilder out = new StringBuilder();
    pos++;
    for (;;) {
      char c = peek();
      pos++;
      if (c == '"') return out.toString();
      if (c != '\\') { out.append(c); continue; }
      char e = peek();
      pos++;
      switch (e) {
        case '"': out.append('"'); break;
        case '\\': out.append('\\'); break;
        case '/': out.append('/'); break;
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'u':
          if (pos + 4 > text.length()) throw new WireException("a \\u escape ends early");
          try {
            out.append((char) Integer.parseInt(text.substring(pos, pos + 4), 16));
          } catch (NumberFormatException ex) {
            throw new WireException("a \\u escape is not hexadecimal");
          }
          pos += 4;
          break;
        default:
          throw new WireException("unknown escape in a JSON text");
      }
    }
  }

  private Object number() throws WireException {
    int start = pos;
    boolean real = false;
    while (pos < text.length()) {
      char c = text.charAt(pos);
      if (c == '.' || c == 'e' || c == 'E') real = true;
      else if (!(c == '-' || c == '+' || (c >= '0' && c <= '9'))) break;
      pos++;
    }
    String n = text.substring(start, pos);
    try {
      return real ? (Object) Double.valueOf(n) : (Object) Long.valueOf(n);
    } catch (NumberFormatException ex) {
      throw new WireException("a number does not fit: " + n);
    }
  }
}
