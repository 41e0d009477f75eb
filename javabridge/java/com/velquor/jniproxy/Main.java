/*
 * The Java proxy process: the Java side of the host's Java bridge. The
 * bridge starts it with the address of its listener and a launch key; it
 * connects back as the peer "JNIInvoke", serves the virtual-machine calls
 * of that class on this main connection (Invoke), opens one connection of
 * its own per attached environment, and ends when the main connection
 * goes or the bridge calls "Destroy".
 *
 * Arguments: -h host (default "localhost"), -p port, -logcfg file, -k key.
 * The key "env" means the key is in the environment variable
 * VQJNI_LAUNCH_KEY, which is how the bridge passes it, so that it is never
 * on a command line other users can read.
 */
package com.velquor.jniproxy;

import com.velquor.wlp.Connection;

public final class Main {
  /** The environment variable that holds the launch key for "-k env". */
  static final String KEY_VARIABLE = "VQJNI_LAUNCH_KEY";

  private Main() {}

  public static void main(String[] args) {
    String host = "localhost";
    String logcfg = null;
    String key = null;
    int port = -1;
    for (int i = 0; i + 1 < args.length; i += 2) {
      switch (args[i]) {
        case "-h": host = args[i + 1]; break;
        case "-p":
          try {
            port = Integer.parseInt(args[i + 1]);
          } catch (NumberFormatException ex) {
            port = -1;
          }
          break;
        case "-logcfg": logcfg = args[i + 1]; break;
        case "-k": key = args[i + 1]; break;
        default:
          System.err.println("Unknown argument " + args[i]);
          System.exit(2);
      }
    }
    if ("env".equals(key)) key = System.getenv(KEY_VARIABLE);
    if (port <= 0 || port > 65535 || key == null || key.isEmpty()) {
      System.err.println("Usage: -h host -p port [-logcfg file] -k key");
      System.exit(2);
    }
    try (Connection main = Connection.connect(host, port, 10000)) {
      Connection.Answer hello = main.hello("JNIInvoke", key, "JNIInvoke");
      if (!hello.isOk()) {
        System.err.println("The bridge refused the Java proxy (" + hello.code + "): " + hello.text);
        System.exit(3);
      }
      Invoke invoke = new Invoke(host, port, logcfg);
      main.serve(invoke);
      invoke.closeAll();
    } catch (Exception ex) {
      System.err.println("The Java proxy's main connection failed: " + ex);
      System.exit(4);
    }
    System.exit(0);
  }
}
