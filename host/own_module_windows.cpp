// The linker places __ImageBase at the start of our own image, which is the
// module handle Windows gives the DLL: the holder of the release sound.
extern "C" char __ImageBase;

void* OwnModule() { return &__ImageBase; }
