/* Fields of every type, static and instance, for the JNI tests. */
public class JniTestFields {
  public static boolean sz = true;
  public static byte sb = -8;
  public static char sc = 'q';
  public static short ss = -1600;
  public static int si = 123456;
  public static long sj = -9000000000L;
  public static float sf = 1.5f;
  public static double sd = -2.25;
  public static String sl = "static text";
  public boolean z;
  public byte b = 7;
  public char c = 'x';
  public short s = 300;
  public int i = -42;
  public long j = 1L << 40;
  public float f = 0.5f;
  public double d = 3.75;
  public String l = "instance text";
  public int[] ia = {1, 2, 3};

  public JniTestFields() {}

  public static String describe(JniTestFields o) {
    return o.z + " " + o.b + " " + o.c + " " + o.s + " " + o.i + " " + o.j + " " + o.f + " " + o.d + " " + o.l;
  }
}
