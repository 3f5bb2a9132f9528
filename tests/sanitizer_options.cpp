// Mesa's libraries keep allocations the leak checker cannot see freed (an
// OSMesa context left about 190 bytes behind each time one was made and
// destroyed; the off-screen contexts no longer come from OSMesa). Whether
// anything grows with the number of conversions is checked by
// Leaks.TwoHundredConversionsAddNothing, which counts allocated bytes
// rather than relying on this list; runs outside ctest are told here.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }
