// A loadable library that exports something other than the entry point.
extern "C" __attribute__((visibility("default"))) int NotTheEntry() { return 1; }
