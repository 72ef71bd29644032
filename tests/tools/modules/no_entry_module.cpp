// A loadable module that exports something, but not the effect's entry.
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
