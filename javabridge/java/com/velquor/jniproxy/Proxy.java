/*
 * Calls of the proxy handle: any class of the virtual machine's class path
 * called by name on an environment's connection. The class's public static
 * method of the call's name that takes the call's values
 * (com.velquor.wlp.Value[]) and returns the answer's values (Value[]) is
 * run; an exception it throws answers error 2 with its text.
 */
package com.velquor.jniproxy;

import com.velquor.wlp.Connection;
import com.velquor.wlp.Connection.Answer;
import com.velquor.wlp.Value;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.List;

final class Proxy {
  private Proxy() {}

  static Answer call(Invoke.VM vm, String cls, String method, List<Value> values) {
    Method m;
    try {
      Class<?> c = Class.forName(cls.replace('/', '.'), true, vm.loader);
      m = c.getMethod(method, Value[].class);
    } catch (ClassNotFoundException ex) {
      return Answer.error(Connection.E_UNKNOWN_CLASS, "Class '" + cls + "' unknown.");
    } catch (NoSuchMethodException ex) {
      return Answer.error(Connection.E_UNKNOWN_CLASS, "Method '" + method + "' unknown in class '" + cls + "'.");
    }
    if (!Modifier.isStatic(m.getModifiers()) || m.getReturnType() != Value[].class)
      return Answer.error(Connection.E_UNKNOWN_CLASS, "Method '" + method + "' of class '" + cls + "' cannot be called.");
    try {
      Value[] out = (Value[]) m.invoke(null, (Object) values.toArray(new Value[0]));
      return Answer.ok(out == null ? new Value[0] : out);
    } catch (InvocationTargetException ex) {
      return Answer.error(Connection.E_FAILED, String.valueOf(ex.getCause()));
    } catch (IllegalAccessException ex) {
      return Answer.error(Connection.E_FAILED, ex.toString());
    }
  }
}
