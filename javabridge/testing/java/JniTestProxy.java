/* A class the proxy handle's tests call: each method takes and answers wire values. */
import com.velquor.wlp.RowSet;
import com.velquor.wlp.Value;

public class JniTestProxy {
  private JniTestProxy() {}

  /** Answers the rows of its row-set argument with the text column upper-cased and the number doubled. */
  public static Value[] rows(Value[] in) {
    RowSet rs = new RowSet(0, Value.TEXT, Value.INT32);
    for (Value[] row : in[0].rows.rows) rs.add(Value.text(row[0].text.toUpperCase()), Value.int32((int) row[1].num * 2));
    return new Value[] {Value.int32(in[0].rows.rows.size()), Value.rows(rs)};
  }

  /** Waits the given milliseconds, then answers. */
  public static Value[] sleep(Value[] in) throws InterruptedException {
    Thread.sleep(in[0].num);
    return new Value[] {Value.text("slept")};
  }

  /** The version rows of "JAVA_PROXY/HAS_GETVERSION". */
  public static Value[] GetVersion(Value[] in) {
    RowSet rs = new RowSet(0, Value.TEXT, Value.TEXT);
    rs.add(Value.text("test"), Value.text("JNI test proxy 2.0"));
    return new Value[] {Value.rows(rs)};
  }
}
