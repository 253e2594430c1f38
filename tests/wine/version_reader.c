/* version_reader FILE [WAVE_OUT]: what Windows reads from FILE's version
 * resource, with the functions of version.dll that Explorer's Details tab
 * relies on, one "name: value" line each; with WAVE_OUT, also writes the
 * bytes of FILE's resource WAVE 101 there, as the plug-in's module holds them.
 * The plug-in itself never reads its version. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static const char* const kStrings[] = {
    "Comments",       "FileDescription",  "FileVersion", "InternalName",
    "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion",
};

static int WriteWave(const char* file, const char* out) {
    /* Mapped as a data file, the module is not started: its DllMain does not run and the DLLs it
       imports are not loaded. Each step below passes a NULL on to the next, so the one check after
       them covers a failure at any point. */
    HMODULE module = LoadLibraryExA(file, NULL, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC resource = module != NULL ? FindResourceA(module, MAKEINTRESOURCEA(101), "WAVE") : NULL;
    HGLOBAL loaded = resource != NULL ? LoadResource(module, resource) : NULL;
    const void* bytes = loaded != NULL ? LockResource(loaded) : NULL;
    DWORD size = resource != NULL ? SizeofResource(module, resource) : 0;
    FILE* wave;
    if (bytes == NULL || size == 0) {
        printf("WAVE 101: not found\n");
        return 1;
    }
    /* Binary mode matters, since text mode would put a CR before each byte of value 10 and change
       the data. */
    wave = fopen(out, "wb");
    /* The result of fclose counts too, because buffered bytes may fail to reach the disk only
       then. */
    if (wave == NULL || fwrite(bytes, 1, size, wave) != size || fclose(wave) != 0) {
        printf("WAVE 101: %s cannot be written\n", out);
        return 1;
    }
    printf("WAVE 101: %lu bytes\n", (unsigned long)size);
    return 0;
}

int main(int argc, char** argv) {
    DWORD handle = 0;
    DWORD size;
    char* data;
    VS_FIXEDFILEINFO* fixed = NULL;
    WORD* translation = NULL;
    UINT length = 0;
    size_t i;
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: version_reader FILE [WAVE_OUT]\n");
        return 2;
    }
    size = GetFileVersionInfoSizeA(argv[1], &handle);
    if (size == 0) {
        printf("no version resource (error %lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    /* The pointers fixed, translation and value are later set to places inside this block, so it
       has to live until the last string is printed. */
    data = (char*)malloc(size);
    if (data == NULL || !GetFileVersionInfoA(argv[1], 0, size, data)) {
        printf("GetFileVersionInfoA failed (error %lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    /* The order of the tests matters: the length is checked before the signature is read through
       the pointer. */
    if (!VerQueryValueA(data, "\\", (void**)&fixed, &length) || length < sizeof *fixed ||
        fixed->dwSignature != 0xFEEF04BD) {
        printf("no fixed file info\n");
        return 1;
    }
    /* Each DWORD packs two 16-bit parts, the high one first: 0x00010002 in the MS half prints as
       1.2. */
    printf("file version: %lu.%lu.%lu.%lu\n", (unsigned long)HIWORD(fixed->dwFileVersionMS),
           (unsigned long)LOWORD(fixed->dwFileVersionMS), (unsigned long)HIWORD(fixed->dwFileVersionLS),
           (unsigned long)LOWORD(fixed->dwFileVersionLS));
    printf("product version: %lu.%lu.%lu.%lu\n", (unsigned long)HIWORD(fixed->dwProductVersionMS),
           (unsigned long)LOWORD(fixed->dwProductVersionMS), (unsigned long)HIWORD(fixed->dwProductVersionLS),
           (unsigned long)LOWORD(fixed->dwProductVersionLS));
    /* The mask says which flag bits are valid, so the others are cleared before printing. */
    printf("file type: %lu, os: 0x%lX, flags: 0x%lX\n", (unsigned long)fixed->dwFileType,
           (unsigned long)fixed->dwFileOS, (unsigned long)(fixed->dwFileFlags & fixed->dwFileFlagsMask));
    /* The strings are looked up under the language and code page the
     * resource itself names, as Explorer does. */
    if (!VerQueryValueA(data, "\\VarFileInfo\\Translation", (void**)&translation, &length) || length < 4) {
        printf("no translation\n");
        return 1;
    }
    printf("translation: %04X %04X\n", translation[0], translation[1]);
    for (i = 0; i < sizeof kStrings / sizeof kStrings[0]; ++i) {
        char path[96];
        char* value = NULL;
        /* The string table is named by language and code page as eight hex digits, so both are
           padded to four: 0x409 and 0x4B0 give \StringFileInfo\040904B0\FileVersion. */
        snprintf(path, sizeof path, "\\StringFileInfo\\%04X%04X\\%s", translation[0], translation[1], kStrings[i]);
        /* A missing string is reported and the loop goes on; unlike the failures above, it does
           not change the exit status. */
        if (VerQueryValueA(data, path, (void**)&value, &length) && length > 0) {
            printf("%s: %s\n", kStrings[i], value);
        } else {
            printf("%s: (none)\n", kStrings[i]);
        }
    }
    free(data);
    return argc == 3 ? WriteWave(argv[1], argv[2]) : 0;
}
