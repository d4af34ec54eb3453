/* A library with eight of the nine functions: PosToID is missing, which the
 * loader must name. Never called. */
#if defined(_WIN32)
#define EXPORT __declspec(dllexport)
#else
#define EXPORT __attribute__((visibility("default")))
#endif

EXPORT unsigned char InsLink(int linkId, int nodeA, int nodeB, double length, int direction) {
    return (unsigned char)(linkId + nodeA + nodeB + direction > 0 && length > 0);
}
EXPORT unsigned char stp(int sourceNode) { return (unsigned char)(sourceNode > 0); }
EXPORT unsigned char stps(int nodeA, int nodeB) { return (unsigned char)(nodeA > nodeB); }
EXPORT int pi(int nodeId, int mode) { return nodeId + mode; }
EXPORT double pv(int nodeId, int mode) { return nodeId * mode; }
EXPORT int LinkID(int nodeA, int nodeB, int direction) { return nodeA + nodeB + direction; }
EXPORT unsigned char ReadTopoFile(const char *path) { return (unsigned char)(path != 0); }
EXPORT unsigned char SaveStpFile(const char *path, int mode) { return (unsigned char)(path && mode); }
