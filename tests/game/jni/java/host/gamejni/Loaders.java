package gamejni;

import java.io.File;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.List;

// Test helpers on the system class path.
public final class Loaders {
    private static final List<ClassLoader> kept = new ArrayList<>();

    private Loaders() {}

    // gamejni.IsolatedRunner from `jar`, on a class loader of its own whose
    // parent is the boot loader: it does not see the system class path, so
    // the host class it finds (if any) is the one in `jar`.
    public static synchronized Class<?> isolatedRunner(String jar) throws Exception {
        URLClassLoader loader = new URLClassLoader(new URL[] {new File(jar).toURI().toURL()}, null);
        kept.add(loader);
        return Class.forName("gamejni.IsolatedRunner", true, loader);
    }

    // The names of the host methods the stand-in offers (its public static
    // methods), sorted.
    public static String[] hostMethods() throws Exception {
        List<String> names = new ArrayList<>();
        for (Method method : Class.forName("com.plinkar.tamez.template.QNJni").getDeclaredMethods()) {
            final int modifiers = method.getModifiers();
            if (Modifier.isStatic(modifiers) && Modifier.isPublic(modifiers) && !method.isSynthetic())
                names.add(method.getName());
        }
        names.sort(null);
        return names.toArray(new String[0]);
    }
}
