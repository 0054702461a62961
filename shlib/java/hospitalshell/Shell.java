package hospitalshell;

import com.plinkar.tamez.template.HospitalNative;
import com.plinkar.tamez.template.PubShareService;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

// A headless stand-in for the phone's Java shell. It loads libhospital.so
// with System.loadLibrary, starts the game on a surface of the given size,
// and then plays a script the way the phone's activity would drive the game:
// frames, touches in view pixels, the back and menu keys, tilt samples,
// pause and resume, and the host's callbacks. It answers the game's calls on
// the bridge class (QNJni) and logs both directions, one line each:
//
//   host <method> <args...>      the game called the host
//   call <what>                  the shell called the game
//   scene <name>                 the running screen changed
//   shot <file> ok|failed        a screenshot
//
// Script lines ("#" starts a comment):
//   frames N | tap X Y | drag X1 Y1 X2 Y2 STEPS | key back|menu | tilt X Y Z
//   pause | resume | callback <name> [int] | shot FILE
//
// usage: Shell --resources DIR --writable DIR --album DIR --script FILE
//              [--width W] [--height H] [--shots DIR]
public final class Shell {
    private static final class Pending {
        int frames;
        final Runnable task;
        final String name;
        Pending(int frames, Runnable task, String name) {
            this.frames = frames;
            this.task = task;
            this.name = name;
        }
    }

    private static final List<Pending> pending = new ArrayList<>();
    private static String album = "";
    private static String lastScene = "";
    private static int frame = 0;

    private Shell() {}

    static String join(Object... args) {
        StringBuilder b = new StringBuilder();
        for (Object a : args) b.append(' ').append(a);
        return b.toString();
    }

    // The game called the host (from QNJni, on the game's thread).
    public static void hostCall(String method, Object... args) { System.out.println("host " + method + join(args)); }

    // A host answer that arrives a few frames later, as the phone's would.
    public static void afterFrames(int frames, Runnable task, String name) {
        pending.add(new Pending(frames, task, name));
    }

    public static String albumPath() { return album; }

    private static void render(int count) {
        for (int i = 0; i < count; ++i) {
            HospitalNative.nativeRender();
            ++frame;
            for (Pending p : new ArrayList<>(pending)) {
                if (--p.frames > 0) continue;
                pending.remove(p);
                System.out.println("call " + p.name);
                p.task.run();
            }
            String scene = HospitalNative.nativeRunningSceneName();
            if (!scene.equals(lastScene)) {
                lastScene = scene;
                System.out.println("scene " + scene + " frame " + frame);
            }
        }
    }

    private static void callback(String name, String arg) {
        PubShareService service = new PubShareService();
        System.out.println("call " + name);
        switch (name) {
            case "showWarnVideo": service.showWarnVideo(); break;
            case "removeWarnVideo": service.removeWarnVideo(); break;
            case "didCompleteVideo": service.didCompleteVideo(); break;
            case "didFailToReceiveRewardResponse": service.didFailToReceiveRewardResponse(); break;
            case "didReceiveRewardResponse":
                service.didReceiveRewardResponse(null, "icon.png", "A free app", "link-a", "link-b", "link-c");
                break;
            case "pictureDidSave": service.pictureDidSave(arg == null ? 1 : Integer.parseInt(arg)); break;
            case "changeTotalMoney": service.changeTotalMoney(); break;
            default: throw new IllegalArgumentException("unknown callback " + name);
        }
    }

    public static void main(String[] argv) throws IOException {
        String resources = "", writable = "", script = "", shots = ".";
        int width = 640, height = 960;
        for (int i = 0; i + 1 < argv.length; i += 2) {
            switch (argv[i]) {
                case "--resources": resources = argv[i + 1]; break;
                case "--writable": writable = argv[i + 1]; break;
                case "--album": album = argv[i + 1]; break;
                case "--script": script = argv[i + 1]; break;
                case "--shots": shots = argv[i + 1]; break;
                case "--width": width = Integer.parseInt(argv[i + 1]); break;
                case "--height": height = Integer.parseInt(argv[i + 1]); break;
                default: throw new IllegalArgumentException("unknown option " + argv[i]);
            }
        }
        System.out.println("call nativeInit " + width + " " + height);
        if (!HospitalNative.nativeInit(width, height, resources, writable)) {
            System.out.println("shell: the game did not start");
            System.exit(1);
        }
        HospitalNative.nativeSetFixedFrameTime(1.0 / 60);
        int lineNo = 0;
        for (String raw : Files.readAllLines(Paths.get(script), StandardCharsets.UTF_8)) {
            ++lineNo;
            String line = raw.trim();
            if (line.isEmpty() || line.startsWith("#")) continue;
            String[] w = line.split("\\s+");
            switch (w[0]) {
                case "frames": render(Integer.parseInt(w[1])); break;
                case "tap": {
                    float x = Float.parseFloat(w[1]), y = Float.parseFloat(w[2]);
                    System.out.println("call tap " + w[1] + " " + w[2]);
                    HospitalNative.nativeTouchesBegin(0, x, y);
                    render(1);
                    HospitalNative.nativeTouchesEnd(0, x, y);
                    render(1);
                    break;
                }
                case "drag": {
                    float x1 = Float.parseFloat(w[1]), y1 = Float.parseFloat(w[2]);
                    float x2 = Float.parseFloat(w[3]), y2 = Float.parseFloat(w[4]);
                    int steps = Math.max(1, Integer.parseInt(w[5]));
                    System.out.println("call drag " + line.substring(5));
                    HospitalNative.nativeTouchesBegin(0, x1, y1);
                    render(1);
                    for (int s = 1; s <= steps; ++s) {
                        float t = (float) s / steps;
                        HospitalNative.nativeTouchesMove(new int[] {0}, new float[] {x1 + (x2 - x1) * t},
                                                         new float[] {y1 + (y2 - y1) * t});
                        render(1);
                    }
                    HospitalNative.nativeTouchesEnd(0, x2, y2);
                    render(1);
                    break;
                }
                case "key": {
                    int code = w[1].equals("back") ? 4 : w[1].equals("menu") ? 82 : Integer.parseInt(w[1]);
                    boolean taken = HospitalNative.nativeKeyDown(code);
                    System.out.println("call key " + w[1] + (taken ? " taken" : " not taken"));
                    render(1);
                    break;
                }
                case "tilt":
                    System.out.println("call tilt " + w[1] + " " + w[2] + " " + w[3]);
                    HospitalNative.nativeAccelerometer(Float.parseFloat(w[1]), Float.parseFloat(w[2]),
                                                       Float.parseFloat(w[3]), frame * 16666667L);
                    render(1);
                    break;
                case "pause":
                    System.out.println("call pause");
                    HospitalNative.nativeOnPause();
                    break;
                case "resume":
                    System.out.println("call resume");
                    HospitalNative.nativeOnResume();
                    render(1);
                    break;
                case "callback":
                    callback(w[1], w.length > 2 ? w[2] : null);
                    render(1);
                    break;
                case "shot": {
                    Path file = Paths.get(shots, w[1]);
                    boolean ok = HospitalNative.nativeSaveScreenshot(file.toString());
                    System.out.println("shot " + file + (ok ? " ok" : " failed"));
                    break;
                }
                default:
                    System.out.println("shell: line " + lineNo + ": unknown command " + w[0]);
                    System.exit(2);
            }
        }
        System.out.println("shell: done after " + frame + " frames");
    }
}
