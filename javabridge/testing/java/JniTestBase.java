/* A class whose method a subclass overrides, for the nonvirtual calls of the JNI tests. */
public class JniTestBase {
  public JniTestBase() {}

  public String name() {
    return "base";
  }

  public static JniTestBase derived() {
    return new JniTestBase() {
      @Override
      public String name() {
        return "derived";
      }
    };
  }
}
