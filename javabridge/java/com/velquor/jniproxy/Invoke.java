/*
 * The services of class "JNIInvoke" on the main connection: the logical
 * virtual machines (each a class loader over its class path), the runtime
 * report, the host's logger levels, the environments with their own
 * connections, and the end of the process. Lines for the host's log are
 * gathered while a call runs and sent with "LogLines" of class
 * "JNICallback" before its answer.
 */
package com.velquor.jniproxy;

import com.velquor.wlp.Connection;
import com.velquor.wlp.Connection.Answer;
import com.velquor.wlp.RowSet;
import com.velquor.wlp.Value;
import com.velquor.wlp.WireException;
import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Properties;
import java.util.concurrent.ConcurrentHashMap;

final class Invoke implements Connection.Handler {
  /** The logger of the process's own lines, and the level of loggers the host did not name. */
  static final String LOGGER = "VQ.JavaProxy";
  static final int DEFAULT_LEVEL = 3;
  /** Version texts of the Java side's parts. */
  static final String[][] VERSIONS = {
      {"vqx-java-proxy", "VQX Java Proxy 1.0"}, {"vqx-wlp", "VQX Wire Protocol for Java 1.0"}};

  /** One logical virtual machine. */
  static final class VM {
    final long id;
    final URLClassLoader loader;
    final String classPath;
    final JniEnv.Objects objects = new JniEnv.Objects();

    VM(long id, URLClassLoader loader, String classPath) {
      this.id = id;
      this.loader = loader;
      this.classPath = classPath;
    }
  }

  /** One attached environment and its own connection. */
  static final class Env {
    final String name;
    final String key;
    final long objectId;
    final VM vm;
    final Connection conn;

    Env(String name, String key, long objectId, VM vm, Connection conn) {
      this.name = name;
      this.key = key;
      this.objectId = objectId;
      this.vm = vm;
      this.conn = conn;
    }
  }

  private final String host;
  private final int port;
  private final Properties logLevels = new Properties(); /* from -logcfg: logger name = level */
  private final Map<String, Integer> levels = new HashMap<>();
  private final List<Value[]> pendingLines = new ArrayList<>();
  private final Map<Long, VM> vms = new HashMap<>();
  private final Map<String, Env> envs = new ConcurrentHashMap<>();
  private long nextId = 1;

  Invoke(String host, int port, String logcfg) {
    this.host = host;
    this.port = port;
    if (logcfg != null) {
      try (InputStream in = new FileInputStream(logcfg)) {
        logLevels.load(in);
      } catch (IOException ex) {
        System.err.println("The log configuration " + logcfg + " could not be read: " + ex.getMessage());
      }
    }
  }

  @Override
  public Answer handle(Connection conn, String cls, String method, List<Value> values) throws WireException {
    if (!"JNIInvoke".equals(cls)) return Answer.error(Connection.E_UNKNOWN_CLASS, "Class '" + cls + "' unknown.");
    Answer a;
    try {
      a = dispatch(conn, method, values);
    } catch (IOException ex) {
      a = Answer.error(Connection.E_FAILED, ex.toString());
    }
    flushLog(conn);
    return a;
  }

  private Answer dispatch(Connection conn, String method, List<Value> v) throws IOException, WireException {
    switch (method) {
      case "JavaVMCreate": return createVM(v);
      case "JavaVMDestroy": return destroyVM(v);
      case "GetProperties": return properties(v);
      case "GetVersion": return version();
      case "Loggers": return loggers(v);
      case "Attach": return attach(v);
      case "Detach": return detach(v);
      case "Destroy":
        log(LOGGER, 2, "Destroying the Java proxy");
        conn.finish();
        return Answer.ok();
      default:
        return Answer.error(Connection.E_UNKNOWN_CLASS, "Method '" + method + "' unknown in class 'JNIInvoke'.");
    }
  }

  private static Value arg(List<Value> v, int i, int type) throws WireException {
    if (i >= v.size() || v.get(i).type != type) throw new WireException("argument " + (i + 1) + " has not the type " + type);
    return v.get(i);
  }

  private Answer createVM(List<Value> v) throws WireException {
    Value rows = v.isEmpty() ? Value.absent(Value.ROWSET) : arg(v, 0, Value.ROWSET);
    Value parentId = v.size() > 1 ? arg(v, 1, Value.INT64) : Value.absent(Value.INT64);
    ClassLoader parent = ClassLoader.getSystemClassLoader();
    if (parentId.present) {
      VM p = vms.get(parentId.num);
      if (p == null) return Answer.error(Connection.E_FAILED, "No virtual machine " + parentId.num + " exists.");
      parent = p.loader;
    }
    List<URL> urls = new ArrayList<>();
    StringBuilder text = new StringBuilder();
    if (rows.present) {
      for (Value[] row : rows.rows.rows) {
        String element = row.length > 0 && row[0].present ? row[0].text : "";
        if (text.length() > 0) text.append(File.pathSeparatorChar);
        text.append(element);
        if (element.isEmpty()) continue;
        try {
          urls.add(new File(element).toURI().toURL());
        } catch (IOException ex) {
          return Answer.error(Connection.E_FAILED, "The class path element " + element + " is no path: " + ex.getMessage());
        }
      }
    }
    long id = nextId++;
    VM vm = new VM(id, new URLClassLoader(urls.toArray(new URL[0]), parent), text.toString());
    vms.put(id, vm);
    log(LOGGER, 2, "Created JVM " + id + " with class path " + vm.classPath);
    return Answer.ok(Value.int64(id), Value.text(vm.classPath));
  }

  private Answer destroyVM(List<Value> v) throws WireException {
    long id = arg(v, 0, Value.INT64).num;
    VM vm = vms.remove(id);
    if (vm == null) return Answer.error(Connection.E_FAILED, "No virtual machine " + id + " exists.");
    try {
      vm.loader.close();
    } catch (IOException ex) {
      /* its jars stay open until the process ends */
    }
    log(LOGGER, 2, "Destroyed JVM " + id);
    return Answer.ok();
  }

  /** The runtime's version as a number, from its "java.version" text:
   *  "1.4.2_19" is 104, "17.0.9" 1700, a text without a leading number 0. */
  static int versionNumber(String javaVersion) {
    boolean old = javaVersion.startsWith("1.");
    String rest = old ? javaVersion.substring(2) : javaVersion;
    int end = 0;
    while (end < rest.length() && end < 9 && Character.isDigit(rest.charAt(end))) end++;
    if (end == 0) return 0;
    int number = Integer.parseInt(rest.substring(0, end));
    return old ? 100 + number : number * 100;
  }

  private Answer properties(List<Value> v) throws WireException {
    RowSet asked = arg(v, 0, Value.ROWSET).rows;
    RowSet out = new RowSet(0, Value.TEXT);
    for (Value[] row : asked.rows) {
      String name = row.length > 0 && row[0].present ? row[0].text : "";
      String label = row.length > 1 && row[1].present ? row[1].text : "";
      out.add(Value.text(label + System.getProperty(name, "")));
    }
    int version = versionNumber(System.getProperty("java.version", ""));
    return Answer.ok(Value.int32(version), Value.rows(out));
  }

  private Answer version() {
    RowSet out = new RowSet(0, Value.TEXT, Value.TEXT);
    for (String[] row : VERSIONS) out.add(Value.text(row[0]), Value.text(row[1]));
    return Answer.ok(Value.rows(out));
  }

  private Answer loggers(List<Value> v) throws WireException {
    RowSet rows = arg(v, 0, Value.ROWSET).rows;
    if (rows.columns.length < 2 || rows.columns[0] != Value.TEXT || rows.columns[1] != Value.INT16)
      throw new WireException("the logger list needs a name and a level column");
    levels.clear();
    for (Value[] row : rows.rows)
      if (row[0].present && row[1].present) levels.put(row[0].text, (int) row[1].num);
    for (String name : logLevels.stringPropertyNames()) {
      try {
        levels.put(name, Integer.parseInt(logLevels.getProperty(name).trim()));
      } catch (NumberFormatException ex) {
        /* a level that is no number leaves the host's */
      }
    }
    log(LOGGER, 2, "Received " + rows.rows.size() + " loggers");
    return Answer.ok();
  }

  private Answer attach(List<Value> v) throws IOException, WireException {
    String name = arg(v, 0, Value.TEXT).text;
    String key = arg(v, 2, Value.TEXT).text;
    long vmId = arg(v, 4, Value.INT64).num;
    VM vm = vms.get(vmId);
    if (vm == null) return Answer.error(Connection.E_FAILED, "No virtual machine " + vmId + " exists.");
    if (envs.containsKey(key)) return Answer.error(Connection.E_FAILED, "An environment with this key exists.");
    Connection conn = Connection.connect(host, port, 10000);
    Answer hello = conn.hello(name, key, "JNIEnv");
    if (!hello.isOk()) {
      conn.close();
      return Answer.error(hello.code, "The environment's connection was refused: " + hello.text);
    }
    Env env = new Env(name, key, nextId++, vm, conn);
    envs.put(key, env);
    Thread t = new Thread(() -> serveEnv(env), "env-" + name);
    t.setDaemon(true);
    t.start();
    log(LOGGER, 2, "Attached environment " + name + " to JVM " + vmId);
    return Answer.ok(Value.int64(env.objectId));
  }

  private Answer detach(List<Value> v) throws WireException {
    String key = arg(v, 0, Value.TEXT).text;
    Env env = envs.remove(key);
    if (env == null) return Answer.error(Connection.E_FAILED, "No environment has this key.");
    env.conn.close();
    log(LOGGER, 2, "Detached environment " + env.name);
    return Answer.ok();
  }

  /** Serves an environment's connection until it closes. */
  private void serveEnv(Env env) {
    try {
      JniEnv jni = new JniEnv(env.vm);
      env.conn.serve((conn, cls, method, values) -> {
        if ("JNIEnv".equals(cls) && "Close".equals(method)) {
          conn.finish();
          return Answer.ok();
        }
        if ("JNIEnv".equals(cls)) return jni.handle(conn, cls, method, values);
        return Proxy.call(env.vm, cls, method, values);
      });
    } catch (IOException | WireException ex) {
      if (!env.conn.isClosing()) System.err.println("The connection of environment " + env.name + " failed: " + ex);
    }
    env.conn.close();
  }

  /** Closes every environment's connection (the main connection went). */
  void closeAll() {
    for (Env env : envs.values()) env.conn.close();
    envs.clear();
  }

  /** The level of a logger: its own, else its nearest named ancestor's, else the default. */
  private int levelOf(String logger) {
    for (String n = logger; ; ) {
      Integer l = levels.get(n);
      if (l != null) return l;
      int dot = n.lastIndexOf('.');
      if (dot < 0) return DEFAULT_LEVEL;
      n = n.substring(0, dot);
    }
  }

  /** Keeps a line for the host's log when its level reaches the logger's. */
  void log(String logger, int level, String text) {
    if (level < levelOf(logger)) return;
    StackTraceElement where = new Throwable().getStackTrace()[1];
    pendingLines.add(new Value[] {Value.text(logger), Value.int16((short) level), Value.text(where.getFileName()),
        Value.int32(where.getLineNumber()), Value.text(text)});
  }

  /** Sends the kept lines with "LogLines"; a logger is named only where it changes. */
  private void flushLog(Connection conn) {
    if (pendingLines.isEmpty()) return;
    RowSet rows = new RowSet(0, Value.TEXT, Value.INT16, Value.TEXT, Value.INT32, Value.TEXT);
    String current = LOGGER;
    for (Value[] line : pendingLines) {
      String logger = line[0].text;
      line[0] = Value.text(logger.equals(current) ? "" : logger);
      current = logger;
      rows.add(line);
    }
    pendingLines.clear();
    try {
      conn.call("JNICallback", "LogLines", Connection.values(Value.rows(rows)), this);
    } catch (IOException | WireException ex) {
      System.err.println("Log lines could not be sent: " + ex);
    }
  }
}
