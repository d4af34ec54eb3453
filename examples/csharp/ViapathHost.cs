// A C# host: the nine functions through DllImport with the cdecl convention;
// every boolean result is one byte (UnmanagedType.U1), never a 4-byte BOOL.
//   Linux (Mono): mcs ViapathHost.cs && LD_LIBRARY_PATH=<dir of libviapath.so> mono ViapathHost.exe
//   Windows:      csc ViapathHost.cs  (32-bit: /platform:x86, viapath.dll next to it)
using System;
using System.Runtime.InteropServices;

static class Viapath {
    const string Lib = "viapath";  // viapath.dll, libviapath.so

    [DllImport(Lib, CallingConvention = CallingConvention.Cdecl)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool InsLink(int linkId, int nodeA, int nodeB, double length, int direction);

    [DllImport(Lib, CallingConvention = CallingConvention.Cdecl)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool stp(int sourceNode);

    [DllImport(Lib, CallingConvention = CallingConvention.Cdecl)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool stps(int nodeA, int nodeB);

    [DllImport(Lib, CallingConvention = CallingConvention.Cdecl)]
    public static extern int pi(int nodeId, int mode);

    [DllImport(Lib, CallingConvention = CallingConvention.Cdecl)]
    public static extern double pv(int nodeId, int mode);

    [DllImport(Lib, CallingConvention = CallingConvention.Cdecl)]
    public static extern int LinkID(int nodeA, int nodeB, int direction);

    [DllImport(Lib, CallingConvention = CallingConvention.Cdecl)]
    public static extern int PosToID(double x, double y);

    [DllImport(Lib, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool ReadTopoFile([MarshalAs(UnmanagedType.LPStr)] string path);

    [DllImport(Lib, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool SaveStpFile([MarshalAs(UnmanagedType.LPStr)] string path, int mode);
}

static class ViapathHost {
    static int Main() {
        // 1 -> 2 -> 3 (length 2) and 1 -> 4 -> 3 (length 4).
        Viapath.InsLink(1, 1, 2, 1.0, 1);
        Viapath.InsLink(2, 2, 3, 1.0, 1);
        Viapath.InsLink(3, 1, 4, 2.0, 1);
        Viapath.InsLink(4, 4, 3, 2.0, 1);
        if (Viapath.InsLink(5, 1, 3, 1.0, 9)) {
            Console.Error.WriteLine("a bad direction was accepted");
            return 1;
        }
        if (!Viapath.stps(1, 3)) return 1;
        Console.WriteLine("route from 1 to 3, length {0}", Viapath.pv(3, 1));
        for (int n = 3; n != 1; n = Viapath.pi(n, 1))
            Console.WriteLine("  {0} <- {1} (link {2})", n, Viapath.pi(n, 1), Viapath.LinkID(Viapath.pi(n, 1), n, 1));
        int count = Viapath.pi(0, 0);
        for (int k = 1; k <= count; ++k)
            Console.WriteLine("  via {0}: node {1}, total {2}", k, Viapath.pi(0, k), Viapath.pv(0, k));
        return Viapath.pv(3, 1) == 2.0 && count == 2 ? 0 : 1;
    }
}
