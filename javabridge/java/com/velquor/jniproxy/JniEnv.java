/*
 * The services of class "JNIEnv" on an environment's own connection: the
 * JNI operations of the host, done by reflection in the environment's
 * virtual machine. Classes, members and objects the host holds are kept
 * in the machine's object table under remote ids until "DeleteRef".
 * Classes are named in the JNI's slash form ("java/lang/String") or in
 * binary form; arrays by their descriptor ("[I"). An exception thrown in
 * Java reaches the host through "Throw" of class "JNICallback" before the
 * call answers with error 104.
 *
 * A nonvirtual call runs the named class's own method where its package is
 * open to this module (else the call is virtual).
 *
 * An array argument is three cells of the argument row: '[' , the element
 * character, and the position of the array's own row set among the values
 * after the argument row set.
 */
package com.velquor.jniproxy;

import com.velquor.wlp.Connection;
import com.velquor.wlp.Connection.Answer;
import com.velquor.wlp.RowSet;
import com.velquor.wlp.Value;
import com.velquor.wlp.WireException;
import java.io.IOException;
import java.lang.invoke.MethodHandle;
import java.lang.invoke.MethodHandles;
import java.lang.reflect.Array;
import java.lang.reflect.Constructor;
import java.lang.reflect.Executable;
import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.HashMap;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Map;

final class JniEnv implements Connection.Handler {
  /** Error code of a call whose Java exception was delivered through "Throw". */
  static final int E_THROWN = 104;

  /** The object table of one virtual machine: one id per object. */
  static final class Objects {
    private final Map<Long, Object> byId = new HashMap<>();
    private final IdentityHashMap<Object, Long> ids = new IdentityHashMap<>();
    private long next = 1;

    synchronized long put(Object o) {
      Long id = ids.get(o);
      if (id != null) return id;
      long n = next++;
      ids.put(o, n);
      byId.put(n, o);
      return n;
    }

    synchronized Object get(long id) {
      return byId.get(id);
    }

    synchronized void remove(long id) {
      Object o = byId.remove(id);
      if (o != null) ids.remove(o);
    }
  }

  /** A Java exception to be delivered to the host. */
  private static final class Thrown extends Exception {
    private static final long serialVersionUID = 1L;
    final Throwable cause;

    Thrown(Throwable cause) {
      super(cause);
      this.cause = cause;
    }
  }

  private final Invoke.VM vm;

  JniEnv(Invoke.VM vm) {
    this.vm = vm;
  }

  @Override
  public Answer handle(Connection conn, String cls, String method, List<Value> v) throws WireException {
    try {
      switch (method) {
        case "FindClass": return Answer.ok(Value.int64(vm.objects.put(findClass(text(v, 0)))));
        case "GetSuperClass": return superClass(v);
        case "IsAssignableFrom":
          return Answer.ok(Value.bool(classOf(v, 1).isAssignableFrom(classOf(v, 0))));
        case "GetFieldID": return Answer.ok(Value.int64(vm.objects.put(field(classOf(v, 0), text(v, 1)))));
        case "GetMethodID": return methodId(v);
        case "CallMethod": return callMethod(v);
        case "GetField": return getField(v);
        case "SetField": return setField(v);
        case "NewObject": return newObject(v);
        case "Throw": return throwNew(conn, v);
        case "DeleteRef":
          vm.objects.remove(arg(v, 0, Value.INT64).num);
          return Answer.ok();
        default:
          return Answer.error(Connection.E_UNKNOWN_CLASS, "Method '" + method + "' unknown in class 'JNIEnv'.");
      }
    } catch (Thrown t) {
      return deliver(conn, t.cause);
    } catch (ClassNotFoundException ex) {
      return deliver(conn, new NoClassDefFoundError(ex.getMessage()));
    } catch (NoSuchMethodException ex) {
      return deliver(conn, new NoSuchMethodError(ex.getMessage()));
    } catch (NoSuchFieldException ex) {
      return deliver(conn, new NoSuchFieldError(ex.getMessage()));
    } catch (IllegalArgumentException | IllegalAccessException | ClassCastException | NullPointerException
        | InstantiationException | ArrayStoreException ex) {
      return deliver(conn, ex);
    }
  }

  /** Sends the exception with "Throw" and answers 104. */
  private Answer deliver(Connection conn, Throwable t) {
    Class<?> c = t.getClass();
    long id = vm.objects.put(c);
    RowSet trace = new RowSet(0, Value.TEXT);
    for (StackTraceElement e : t.getStackTrace()) trace.add(Value.text(e.toString()));
    String message = t.getMessage();
    try {
      conn.call("JNICallback", "Throw", Connection.values(Value.int64(id), Value.text(c.getName().replace('.', '/')),
          Value.text(message == null ? "" : message), Value.rows(trace)), this);
    } catch (IOException | WireException ex) {
      return Answer.error(Connection.E_FAILED, "The exception " + t + " could not be delivered: " + ex.getMessage());
    }
    return Answer.error(E_THROWN, t.toString());
  }

  private static Value arg(List<Value> v, int i, int type) throws WireException {
    if (i >= v.size() || v.get(i).type != type) throw new WireException("argument " + (i + 1) + " has not the type " + type);
    return v.get(i);
  }

  private static String text(List<Value> v, int i) throws WireException {
    Value t = arg(v, i, Value.TEXT);
    if (!t.present) throw new WireException("argument " + (i + 1) + " is absent");
    return t.text;
  }

  private Object objectOf(List<Value> v, int i) throws WireException {
    Value id = arg(v, i, Value.INT64);
    if (!id.present) return null;
    Object o = vm.objects.get(id.num);
    if (o == null) throw new IllegalArgumentException("No object has the id " + id.num + ".");
    return o;
  }

  private Class<?> classOf(List<Value> v, int i) throws WireException {
    Object o = objectOf(v, i);
    if (!(o instanceof Class)) throw new IllegalArgumentException("The id " + v.get(i).num + " is no class.");
    return (Class<?>) o;
  }

  /** A class by its JNI name, binary name or array descriptor. */
  Class<?> findClass(String name) throws ClassNotFoundException {
    String binary = name.startsWith("[") ? name.replace('/', '.') : name.replace('/', '.');
    return Class.forName(binary, false, vm.loader);
  }

  private Answer superClass(List<Value> v) throws WireException {
    Class<?> s = classOf(v, 0).getSuperclass();
    if (s == null) return Answer.ok(Value.absent(Value.INT64), Value.absent(Value.TEXT));
    return Answer.ok(Value.int64(vm.objects.put(s)), Value.text(s.getName().replace('.', '/')));
  }

  private static Class<?> primitive(char c) {
    switch (c) {
      case 'Z': return boolean.class;
      case 'B': return byte.class;
      case 'C': return char.class;
      case 'S': return short.class;
      case 'I': return int.class;
      case 'J': return long.class;
      case 'F': return float.class;
      case 'D': return double.class;
      case 'V': return void.class;
      default: return null;
    }
  }

  /** The type of a parameter row: its signature characters and class id. */
  private Class<?> typeOf(Value chars, Value classId) {
    String s = chars.text;
    Class<?> named = classId.present ? (Class<?>) vm.objects.get(classId.num) : null;
    if (s.equals("L")) return named;
    if (s.length() == 2 && s.charAt(0) == '[') {
      Class<?> element = s.charAt(1) == 'L' ? named : primitive(s.charAt(1));
      return element == null ? null : Array.newInstance(element, 0).getClass();
    }
    return s.length() == 1 ? primitive(s.charAt(0)) : null;
  }

  private Answer methodId(List<Value> v) throws WireException, NoSuchMethodException {
    Class<?> c = classOf(v, 0);
    String name = text(v, 1);
    Value rows = v.size() > 2 ? arg(v, 2, Value.ROWSET) : Value.absent(Value.ROWSET);
    java.util.ArrayList<Class<?>> params = new java.util.ArrayList<>();
    Class<?> ret = void.class;
    if (rows.present) {
      List<Value[]> r = rows.rows.rows;
      for (int i = 0; i < r.size(); i++) {
        Value[] row = r.get(i);
        if (!row[0].present) continue;
        Class<?> t = typeOf(row[0], row[1]);
        if (t == null) throw new IllegalArgumentException("The signature of " + name + " names an unknown type.");
        if (i == r.size() - 1) ret = t;
        else params.add(t);
      }
    }
    Class<?>[] types = params.toArray(new Class<?>[0]);
    Executable e;
    if (name.equals("<init>")) {
      Constructor<?> k = c.getDeclaredConstructor(types);
      e = k;
    } else {
      Method m = findMethod(c, name, types);
      if (m == null || m.getReturnType() != ret)
        throw new NoSuchMethodException(name);
      e = m;
    }
    e.setAccessible(true);
    return Answer.ok(Value.bool(Modifier.isStatic(e.getModifiers())), Value.int64(vm.objects.put(e)));
  }

  private static Method findMethod(Class<?> c, String name, Class<?>[] types) {
    for (Class<?> k = c; k != null; k = k.getSuperclass()) {
      try {
        return k.getDeclaredMethod(name, types);
      } catch (NoSuchMethodException ex) {
        /* look further up */
      }
    }
    try {
      return c.getMethod(name, types);
    } catch (NoSuchMethodException ex) {
      return null;
    }
  }

  private static Field field(Class<?> c, String name) throws NoSuchFieldException {
    for (Class<?> k = c; k != null; k = k.getSuperclass()) {
      try {
        Field f = k.getDeclaredField(name);
        f.setAccessible(true);
        return f;
      } catch (NoSuchFieldException ex) {
        /* look further up */
      }
    }
    Field f = c.getField(name);
    f.setAccessible(true);
    return f;
  }

  /** The arguments of a row: per argument its type character, then its value cells. */
  private Object[] arguments(List<Value> v, int rowsAt, Class<?>[] types) throws WireException {
    Value rs = arg(v, rowsAt, Value.ROWSET);
    Object[] out = new Object[types.length];
    if (!rs.present || rs.rows.rows.isEmpty()) {
      if (types.length != 0) throw new IllegalArgumentException("The call has " + types.length + " arguments but none were sent.");
      return out;
    }
    Value[] row = rs.rows.rows.get(0);
    int cell = 0;
    for (int a = 0; a < types.length; a++) {
      if (cell >= row.length) throw new IllegalArgumentException("The call has fewer arguments than its method.");
      char c = (char) row[cell++].num;
      if (c == '[') {
        char element = (char) row[cell++].num;
        Value at = row[cell++];
        out[a] = at.present ? toArray(arg(v, rowsAt + 1 + (int) at.num, Value.ROWSET).rows, element, types[a]) : null;
        continue;
      }
      Value x = row[cell++];
      out[a] = fromValue(x, c, types[a]);
    }
    return out;
  }

  private Object fromValue(Value x, char c, Class<?> type) {
    /* A string record travels as a text, absent when empty; a null reference as an absent id. */
    if (!x.present && x.type == Value.TEXT) return "";
    if (!x.present && c == 'L') return null;
    switch (c) {
      case 'Z': return x.num != 0;
      case 'B': return (byte) x.num;
      case 'C': return (char) x.num;
      case 'S': return (short) x.num;
      case 'I': return (int) x.num;
      case 'J': return x.num;
      case 'F': return (float) x.real();
      case 'D': return x.real();
      default:
        if (x.type == Value.TEXT) return x.present ? x.text : "";
        Object o = vm.objects.get(x.num);
        if (o == null) throw new IllegalArgumentException("No object has the id " + x.num + ".");
        return o;
    }
  }

  private Object toArray(RowSet rs, char element, Class<?> type) {
    Class<?> component = type != null && type.isArray() ? type.getComponentType() : primitive(element);
    if (component == null) component = Object.class;
    Object a = Array.newInstance(component, rs.rows.size());
    for (int i = 0; i < rs.rows.size(); i++) {
      Value x = rs.rows.get(i)[0];
      if (!x.present) continue;
      Array.set(a, i, fromValue(x, element == 'L' || element == '[' ? 'L' : element, component));
    }
    return a;
  }

  /** The answer value of a result of a type. */
  private Value toValue(Object r, Class<?> type) {
    if (type == boolean.class) return Value.bool((Boolean) r);
    if (type == byte.class) return Value.byteValue((Byte) r);
    if (type == char.class) return Value.int16((short) (char) (Character) r);
    if (type == short.class) return Value.int16((Short) r);
    if (type == int.class) return Value.int32((Integer) r);
    if (type == long.class) return Value.int64((Long) r);
    if (type == float.class) return Value.real((Float) r);
    if (type == double.class) return Value.real((Double) r);
    if (r == null) return Value.absent(type != null && type.isArray() ? Value.ROWSET : Value.INT64);
    if (r instanceof String) return Value.text((String) r);
    if (r.getClass().isArray()) return Value.rows(arrayRows(r));
    return Value.int64(vm.objects.put(r));
  }

  private RowSet arrayRows(Object a) {
    Class<?> c = a.getClass().getComponentType();
    int code = c == boolean.class ? Value.BOOLEAN : c == byte.class ? Value.BYTE
        : c == char.class || c == short.class ? Value.INT16 : c == int.class ? Value.INT32
        : c == long.class ? Value.INT64 : c == float.class || c == double.class ? Value.DOUBLE
        : c == String.class ? Value.TEXT : Value.INT64;
    RowSet rs = new RowSet(0, code);
    int n = Array.getLength(a);
    for (int i = 0; i < n; i++) {
      Object e = Array.get(a, i);
      if (code == Value.INT64 && !c.isPrimitive()) rs.add(e == null ? Value.absent(Value.INT64) : Value.int64(vm.objects.put(e)));
      else if (code == Value.TEXT) rs.add(Value.text((String) e));
      else rs.add(toValue(e, c));
    }
    return rs;
  }

  private Answer callMethod(List<Value> v) throws WireException, Thrown, IllegalAccessException {
    Object target = objectOf(v, 1);
    Object m = objectOf(v, 2);
    if (!(m instanceof Method)) throw new IllegalArgumentException("The method id is no method.");
    Method method = (Method) m;
    Object[] args = arguments(v, 5, method.getParameterTypes());
    if (!Modifier.isStatic(method.getModifiers()) && target == null)
      throw new NullPointerException("An instance method was called without an object.");
    Object r;
    Class<?> declared = v.get(0).present ? classOf(v, 0) : null;
    try {
      if (declared != null && target != null && !Modifier.isStatic(method.getModifiers())) {
        r = nonvirtual(declared, method, target, args);
      } else {
        r = method.invoke(Modifier.isStatic(method.getModifiers()) ? null : target, args);
      }
    } catch (InvocationTargetException ex) {
      throw new Thrown(ex.getCause());
    }
    if (method.getReturnType() == void.class) return Answer.ok();
    return Answer.ok(toValue(r, method.getReturnType()));
  }

  /** A nonvirtual call: the method as the class implements it, not as the object's class overrides it.
   *  Where the class's module does not open its package, the call is virtual. */
  private static Object nonvirtual(Class<?> declared, Method method, Object target, Object[] args)
      throws InvocationTargetException, IllegalAccessException {
    MethodHandle h;
    try {
      h = MethodHandles.privateLookupIn(declared, MethodHandles.lookup()).unreflectSpecial(method, declared);
    } catch (IllegalAccessException | IllegalArgumentException ex) {
      return method.invoke(target, args);
    }
    Object[] all = new Object[args.length + 1];
    all[0] = target;
    System.arraycopy(args, 0, all, 1, args.length);
    try {
      return h.invokeWithArguments(all);
    } catch (Throwable t) {
      throw new InvocationTargetException(t);
    }
  }

  private Field fieldOf(List<Value> v) throws WireException {
    Object f = objectOf(v, 2);
    if (!(f instanceof Field)) throw new IllegalArgumentException("The field id is no field.");
    return (Field) f;
  }

  private Answer getField(List<Value> v) throws WireException, IllegalAccessException {
    Field f = fieldOf(v);
    Object target = Modifier.isStatic(f.getModifiers()) ? null : objectOf(v, 1);
    return Answer.ok(toValue(f.get(target), f.getType()));
  }

  private Answer setField(List<Value> v) throws WireException, IllegalAccessException {
    Field f = fieldOf(v);
    Object target = Modifier.isStatic(f.getModifiers()) ? null : objectOf(v, 1);
    Object[] value = arguments(v, 4, new Class<?>[] {f.getType()});
    f.set(target, value[0]);
    return Answer.ok();
  }

  private Answer newObject(List<Value> v) throws WireException, Thrown, IllegalAccessException, InstantiationException {
    Class<?> c = classOf(v, 0);
    Object k = v.size() > 1 ? objectOf(v, 1) : null;
    Object o;
    if (k == null) {
      o = allocate(c);
    } else {
      if (!(k instanceof Constructor)) throw new IllegalArgumentException("The constructor id is no constructor.");
      Constructor<?> ctor = (Constructor<?>) k;
      Object[] args = arguments(v, 3, ctor.getParameterTypes());
      try {
        o = ctor.newInstance(args);
      } catch (InvocationTargetException ex) {
        throw new Thrown(ex.getCause());
      }
    }
    return Answer.ok(Value.int64(vm.objects.put(o)));
  }

  /** An object of a class without running a constructor. */
  private static Object allocate(Class<?> c) throws InstantiationException {
    try {
      Class<?> unsafeClass = Class.forName("sun.misc.Unsafe");
      Field f = unsafeClass.getDeclaredField("theUnsafe");
      f.setAccessible(true);
      Object unsafe = f.get(null);
      return unsafeClass.getMethod("allocateInstance", Class.class).invoke(unsafe, c);
    } catch (InvocationTargetException ex) {
      if (ex.getCause() instanceof InstantiationException) throw (InstantiationException) ex.getCause();
      throw new InstantiationException(String.valueOf(ex.getCause()));
    } catch (ReflectiveOperationException ex) {
      throw new InstantiationException(ex.toString());
    }
  }

  /** The host's Throw and ThrowNew: a new exception of the class, delivered back as pending. */
  private Answer throwNew(Connection conn, List<Value> v) throws WireException, Thrown {
    Class<?> c = classOf(v, 0);
    Value m = arg(v, 2, Value.TEXT);
    Throwable t;
    try {
      if (m.present) {
        t = (Throwable) c.getConstructor(String.class).newInstance(m.text);
      } else {
        t = (Throwable) c.getConstructor().newInstance();
      }
    } catch (ReflectiveOperationException | ClassCastException ex) {
      return Answer.error(Connection.E_FAILED, "The exception class " + c.getName() + " cannot be made: " + ex);
    }
    Answer a = deliver(conn, t);
    return a.code == E_THROWN ? Answer.ok() : a;
  }
}
