// make_sortie_reference OUTPUT.txt -- the sortie language's reference for the
// modders' zip: the very text the tools' --help ends with, from the language's
// own table, with CR LF line ends, as modders open it on Windows.
#include <cstdio>
#include <fstream>
#include <string>

#include "sim/language/sortie.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sortie_reference OUTPUT.txt\n");
        return 2;
    }
    std::string text;
    for (char c : sim::SortieReference()) {
        if (c == '\n') text += '\r';
        text += c;
    }
    std::ofstream file(argv[1], std::ios::binary);
    file << text;
    file.close();
    if (!file) {
        std::fprintf(stderr, "make_sortie_reference: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
