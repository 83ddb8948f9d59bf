// A module that exports one function and nothing a server would export.
extern "C" __attribute__((visibility("default"))) int KpTestProbeAnswer() { return 42; }
