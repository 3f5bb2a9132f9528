// The leaks the sanitizer build may not report, for runs outside ctest (which
// passes scripts/lsan.supp, the same list with its reasons): one realpath()
// result the software GL driver keeps from setting up its first screen, and
// fontconfig's configuration, each once a process. Whether anything grows
// with conversions or threads is checked by the Leaks tests, which count the
// allocated bytes.
extern "C" const char* __lsan_default_suppressions() { return "leak:realpath\nleak:libfontconfig.so\n"; }
