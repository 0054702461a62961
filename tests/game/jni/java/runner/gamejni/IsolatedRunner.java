package gamejni;

// Loaded on a class loader of its own. The native side binds run() and
// calls it: while run() executes, the host class lookups made from native
// code go through this class's loader.
public final class IsolatedRunner {
    private static final String HOST_CLASS = "com.plinkar.tamez.template.QNJni";

    private IsolatedRunner() {}

    public static native void run();

    public static boolean seesHostClass() {
        try {
            Class.forName(HOST_CLASS, false, IsolatedRunner.class.getClassLoader());
            return true;
        } catch (ClassNotFoundException e) {
            return false;
        }
    }

    // What this loader's host class recorded; empty when there is none.
    public static String[] hostCalls() throws Exception {
        if (!seesHostClass()) return new String[0];
        Class<?> host = Class.forName(HOST_CLASS, true, IsolatedRunner.class.getClassLoader());
        return (String[]) host.getMethod("takeCalls").invoke(null);
    }
}
