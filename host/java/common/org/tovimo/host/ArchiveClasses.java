// Loads the classes named on the command line without initialising them,
// so that a run with -XX:ArchiveClassesAtExit writes them into the
// class-data archive the shell's VM maps when it starts (host/CMakeLists.txt).
package org.tovimo.host;

public final class ArchiveClasses {
    private ArchiveClasses() {}

    public static void main(String[] names) throws ClassNotFoundException {
        ClassLoader loader = ClassLoader.getSystemClassLoader();
        for (String name : names) Class.forName(name, false, loader);
    }
}
