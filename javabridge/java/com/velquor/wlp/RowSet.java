/*
 * A row set of the wire protocol: a format number, the column types (no
 * row sets among them) and rows of one value per column.
 */
package com.velquor.wlp;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

public final class RowSet {
  public final int format;
  public final int[] columns;
  public final List<Value[]> rows = new ArrayList<>();

  public RowSet(int format, int... columns) {
    this.format = format;
    this.columns = columns.clone();
  }

  /** Adds a row; its values must have the columns' types. */
  public void add(Value... row) {
    if (row.length != columns.length) throw new IllegalArgumentException("a row needs one value per column");
    for (int i = 0; i < row.length; i++)
      if (row[i].type != columns[i]) throw new IllegalArgumentException("a value does not have its column's type");
    rows.add(row.clone());
  }

  Object toJson() {
    Map<String, Object> out = new LinkedHashMap<>();
    out.put("f", (long) format);
    List<Object> cols = new ArrayList<>();
    for (int c : columns) cols.add((long) c);
    List<Object> rs = new ArrayList<>();
    for (Value[] row : rows) {
      List<Object> r = new ArrayList<>();
      for (Value cell : row) r.add(cell.present ? Value.scalarJson(cell) : null);
      rs.add(r);
    }
    out.put("cols", cols);
    out.put("rows", rs);
    return out;
  }

  static RowSet fromJson(Object j) throws WireException {
    if (!(j instanceof Map)) throw new WireException("a row set is not an object");
    Map<?, ?> m = (Map<?, ?>) j;
    Object cols = m.get("cols");
    Object rows = m.get("rows");
    Object f = m.get("f");
    if (!(cols instanceof List) || !(rows == null || rows instanceof List) || !(f == null || f instanceof Long))
      throw new WireException("a row set needs its columns and rows");
    List<?> cl = (List<?>) cols;
    List<?> rl = rows == null ? new ArrayList<>() : (List<?>) rows;
    if (cl.size() > Value.MAX_COLUMNS || rl.size() > Value.MAX_ROWS) throw new WireException("a row set is past its limits");
    int[] types = new int[cl.size()];
    for (int i = 0; i < types.length; i++) {
      Object c = cl.get(i);
      if (!(c instanceof Long) || !Value.knownType((int) (long) (Long) c) || (Long) c == Value.ROWSET)
        throw new WireException("a row set column has no valid type");
      types[i] = (int) (long) (Long) c;
    }
    RowSet out = new RowSet(f == null ? 0 : (int) (long) (Long) f, types);
    for (Object r : rl) {
      if (!(r instanceof List) || ((List<?>) r).size() != types.length)
        throw new WireException("a row does not have one cell per column");
      List<?> cells = (List<?>) r;
      Value[] row = new Value[types.length];
      for (int i = 0; i < types.length; i++)
        row[i] = cells.get(i) == null ? Value.absent(types[i]) : Value.scalar(types[i], cells.get(i));
      out.rows.add(row);
    }
    return out;
  }
}
