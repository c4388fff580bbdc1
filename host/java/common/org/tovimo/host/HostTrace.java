// The test hosts' window into the trace: emit() is registered by the native
// library when it loads and writes a "host" event.
package org.tovimo.host;

public final class HostTrace {
    private HostTrace() {}

    /** Records that the host method `method` with JNI signature `sig` ran. */
    public static native void emit(String method, String sig);
}
