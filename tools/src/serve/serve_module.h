// The one entry point of the server's module (Linux): the tool loads the
// module only for viapath serve, so that the HTTP server's libraries (and the
// TLS and compression libraries under them) cost the other commands nothing.
// Plain C types cross between the two: each side keeps its own copy of the
// tool's code and the library, and no C++ object or exception passes.
#pragma once

extern "C" {

// Runs viapath serve on the arguments after "serve" (argv[argc] is null) and
// returns its exit status, having reported any failure itself; -1, having done
// nothing, when `toolVersion` is not the module's own version.
typedef int ViapathServeMain(const char* toolVersion, int argc, char** argv);
}

// The entry point's symbol in the module.
inline constexpr const char* kServeMainSymbol = "viapath_serve_main";
