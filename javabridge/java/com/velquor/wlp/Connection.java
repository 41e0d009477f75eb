/*
 * One connection of the wire protocol to a listener of the server side:
 * frames of a 4-byte big-endian length and one JSON object (at most 16 MiB),
 * the first frame the peer's credentials and service, then calls in both
 * directions. A connection is served by one thread: serve() answers the
 * other side's calls with the handler, and call() made from inside a
 * handler sends its call and serves the other side's calls that come
 * before its answer, so callbacks nest on the one thread.
 */
package com.velquor.wlp;

import java.io.BufferedInputStream;
import java.io.DataInputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.OutputStream;
import java.net.InetSocketAddress;
import java.net.Socket;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

public final class Connection implements AutoCloseable {
  /** Bytes of one frame's JSON, at most. */
  public static final int MAX_FRAME = 16 * 1024 * 1024;
  /** Error codes of the protocol itself. */
  public static final int E_FAILED = 2;
  public static final int E_UNKNOWN_CLASS = 3;
  public static final int E_BAD_MESSAGE = 5;

  /** An answer: values, or an error code and text. */
  public static final class Answer {
    public final List<Value> values;
    public final int code;
    public final String text;

    private Answer(List<Value> values, int code, String text) {
      this.values = values;
      this.code = code;
      this.text = text;
    }

    public static Answer ok(Value... values) {
      return new Answer(List.of(values), 0, null);
    }

    public static Answer error(int code, String text) {
      return new Answer(null, code, text);
    }

    public boolean isOk() {
      return values != null;
    }
  }

  /** Answers one call of the other side. */
  public interface Handler {
    Answer handle(Connection conn, String cls, String method, List<Value> values) throws WireException;
  }

  private final Socket socket;
  private final DataInputStream in;
  private final OutputStream out;
  private long nextRid = 1;
  /** Answers that came for an outer call while a nested one waited, by request number. */
  private final Map<Long, Map<?, ?>> early = new java.util.HashMap<>();
  private volatile boolean closing;
  private volatile boolean finishing;

  private Connection(Socket socket) throws IOException {
    this.socket = socket;
    socket.setTcpNoDelay(true);
    this.in = new DataInputStream(new BufferedInputStream(socket.getInputStream()));
    this.out = socket.getOutputStream();
  }

  /** Connects to host:port (within timeoutMs). */
  public static Connection connect(String host, int port, int timeoutMs) throws IOException {
    Socket s = new Socket();
    try {
      s.connect(new InetSocketAddress(host, port), timeoutMs);
      return new Connection(s);
    } catch (IOException ex) {
      s.close();
      throw ex;
    }
  }

  /** The first frame: the peer's name, secret and service; the server's answer. */
  public Answer hello(String name, String secret, String service) throws IOException, WireException {
    Map<String, Object> h = new LinkedHashMap<>();
    h.put("name", name);
    h.put("secret", secret);
    h.put("service", service);
    h.put("format", 0L);
    Map<String, Object> msg = new LinkedHashMap<>();
    msg.put("hello", h);
    send(msg);
    Map<?, ?> answer = readMessage();
    if (answer.get("ok") instanceof Boolean) return Answer.ok();
    return errorOf(answer);
  }

  /** Calls method of class cls and waits for its answer, serving the other side's calls meanwhile. */
  public Answer call(String cls, String method, List<Value> values, Handler handler) throws IOException, WireException {
    long rid = nextRid++;
    Map<String, Object> c = new LinkedHashMap<>();
    c.put("class", cls);
    c.put("method", method);
    c.put("rid", rid);
    c.put("values", Value.listJson(values));
    Map<String, Object> msg = new LinkedHashMap<>();
    msg.put("call", c);
    send(msg);
    for (;;) {
      /* An answer to this call may have come while a call served in between
       * waited for its own. */
      Map<?, ?> m = early.remove(rid);
      if (m == null) m = readMessage();
      Object reply = m.get("reply");
      Object error = m.get("error");
      Map<?, ?> body = reply instanceof Map ? (Map<?, ?>) reply : error instanceof Map ? (Map<?, ?>) error : null;
      if (body != null && Long.valueOf(rid).equals(body.get("rid"))) {
        if (reply instanceof Map) return Answer.ok(Value.listFromJson(body.get("values")).toArray(new Value[0]));
        return errorOf(m);
      }
      if (m.get("call") instanceof Map) serveCall(m, handler);
      else if (body == null) throw new WireException("the server sent a message that is no answer");
      else if (body.get("rid") instanceof Long) early.put((Long) body.get("rid"), m);
    }
  }

  /** Answers the other side's calls until the connection closes. */
  public void serve(Handler handler) throws IOException, WireException {
    for (;;) {
      Map<?, ?> m;
      try {
        m = readMessage();
      } catch (EOFException ex) {
        return;
      }
      if (m.get("call") instanceof Map) serveCall(m, handler);
      else if (!(m.get("error") instanceof Map)) throw new WireException("the server sent a message that is no call");
      if (finishing) return;
    }
  }

  /** Makes serve() return once the call being answered has its answer. */
  public void finish() {
    finishing = true;
  }

  /** Closes the connection; a serving thread then ends. */
  @Override
  public void close() {
    closing = true;
    try {
      socket.close();
    } catch (IOException ex) {
      /* nothing left to do */
    }
  }

  public boolean isClosing() {
    return closing;
  }

  private void serveCall(Map<?, ?> m, Handler handler) throws IOException, WireException {
    Map<?, ?> c = (Map<?, ?>) m.get("call");
    Object rid = c.get("rid");
    if (!(rid instanceof Long) || !(c.get("class") instanceof String) || !(c.get("method") instanceof String)) {
      sendError(E_BAD_MESSAGE, "a call needs a class, a method and a request number", rid);
      throw new WireException("a call without class, method or number");
    }
    List<Value> values;
    try {
      values = Value.listFromJson(c.get("values"));
    } catch (WireException ex) {
      sendError(E_BAD_MESSAGE, ex.getMessage(), rid);
      throw ex;
    }
    Answer a;
    try {
      a = handler.handle(this, (String) c.get("class"), (String) c.get("method"), values);
    } catch (RuntimeException ex) {
      a = Answer.error(E_FAILED, ex.toString());
    }
    if (a.isOk()) {
      Map<String, Object> r = new LinkedHashMap<>();
      r.put("rid", rid);
      r.put("values", Value.listJson(a.values));
      Map<String, Object> msg = new LinkedHashMap<>();
      msg.put("reply", r);
      send(msg);
    } else {
      sendError(a.code, a.text, rid);
    }
  }

  private void sendError(int code, String text, Object rid) throws IOException {
    Map<String, Object> e = new LinkedHashMap<>();
    e.put("code", (long) code);
    e.put("text", text == null ? "" : text);
    if (rid instanceof Long) e.put("rid", rid);
    Map<String, Object> msg = new LinkedHashMap<>();
    msg.put("error", e);
    send(msg);
  }

  private static Answer errorOf(Map<?, ?> m) {
    Object e = m.get("error");
    if (!(e instanceof Map)) return Answer.error(E_BAD_MESSAGE, "the server's answer could not be read");
    Object code = ((Map<?, ?>) e).get("code");
    Object text = ((Map<?, ?>) e).get("text");
    return Answer.error(code instanceof Long ? (int) (long) (Long) code : E_FAILED, text instanceof String ? (String) text : "");
  }

  private synchronized void send(Map<String, Object> msg) throws IOException {
    byte[] body = Json.write(msg).getBytes(StandardCharsets.UTF_8);
    byte[] frame = new byte[4 + body.length];
    frame[0] = (byte) (body.length >>> 24);
    frame[1] = (byte) (body.length >>> 16);
    frame[2] = (byte) (body.length >>> 8);
    frame[3] = (byte) body.length;
    System.arraycopy(body, 0, frame, 4, body.length);
    out.write(frame);
    out.flush();
  }

  private Map<?, ?> readMessage() throws IOException, WireException {
    int length = in.readInt();
    if (length <= 0 || length > MAX_FRAME) throw new WireException("a frame of " + length + " bytes is out of bounds");
    byte[] body = new byte[length];
    in.readFully(body);
    Object msg = Json.parse(new String(body, StandardCharsets.UTF_8));
    if (!(msg instanceof Map)) throw new WireException("a frame is not a JSON object");
    return (Map<?, ?>) msg;
  }

  /** A list of values, for building calls. */
  public static List<Value> values(Value... vs) {
    return new ArrayList<>(List.of(vs));
  }
}
