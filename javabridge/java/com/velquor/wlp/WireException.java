/*
 * A frame or value that breaks the wire format, or a connection that went.
 */
package com.velquor.wlp;

public class WireException extends Exception {
  private static final long serialVersionUID = 1L;

  public WireException(String message) {
    super(message);
  }
}
