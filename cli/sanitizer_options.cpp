// Mesa's off-screen library keeps a small buffer record per pixel format for
// the life of the process (a few hundred bytes, not per render); the leak
// checker is told so here, which also covers runs outside ctest.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }
