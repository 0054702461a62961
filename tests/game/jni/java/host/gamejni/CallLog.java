package gamejni;

import java.util.ArrayList;
import java.util.List;

// What the stand-in host class was asked to do, one line per call: the
// method name followed by its arguments. Strings are quoted, and every
// character outside printable ASCII is written as its code point
// (\\u{e9}), so the native side can check the exact characters Java got
// without converting them back itself.
public final class CallLog {
    private static final List<String> calls = new ArrayList<>();

    private CallLog() {}

    public static synchronized void record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method);
        for (Object arg : args) {
            line.append(' ');
            if (arg instanceof String || arg == null) line.append(quote((String) arg));
            else line.append(arg);
        }
        calls.add(line.toString());
    }

    public static synchronized String[] take() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public static String quote(String text) {
        if (text == null) return "null";
        StringBuilder out = new StringBuilder("\"");
        text.codePoints().forEach(cp -> {
            if (cp == '"' || cp == '\\') out.append('\\').appendCodePoint(cp);
            else if (cp >= 0x20 && cp < 0x7F) out.appendCodePoint(cp);
            else out.append("\\u{").append(Integer.toHexString(cp)).append('}');
        });
        return out.append('"').toString();
    }
}
