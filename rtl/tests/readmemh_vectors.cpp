// cordic-rtl-vectors PREFIX: the engine's results for every angle as the
// memory files that Verilog's $readmemh reads, for the Icarus test bench:
// PREFIX.sin.hex and PREFIX.cos.hex (one 4-digit lower-case hex word a line,
// two's complement, line n is angle n) and PREFIX.result.hex (one 8-digit
// word a line, sine in bits 31:16 and cosine in bits 15:0), each opening
// with // comment lines, which $readmemh skips.
#include <cstdint>
#include <cstdio>
#include <string>

#include "cordic/cordic.h"

namespace {

constexpr uint32_t angle_count = 65536;

// Writes one file: the comment lines, then one word a line from `word`.
template <class Word>
bool write_hex(const std::string& path, const char* what, Word word)
{
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    bool ok = std::fprintf(out,
                           "// cordic_sin_cos of every angle, 65,536 lines: line n is angle n (65,536 to a turn).\n"
                           "// %s, in units of 1/16384, two's complement hex.\n",
                           what) > 0;
    for (uint32_t a = 0; ok && a < angle_count; ++a) {
        int16_t sine, cosine;
        cordic_sin_cos(static_cast<uint16_t>(a), sine, cosine);
        ok = word(out, static_cast<uint16_t>(sine), static_cast<uint16_t>(cosine));
    }
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "cordic-rtl-vectors: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cordic-rtl-vectors PREFIX\n");
        return 2;
    }
    cordic_init();
    const std::string prefix = argv[1];
    const bool ok =
        write_hex(prefix + ".sin.hex", "Sine",
                  [](std::FILE* out, uint16_t s, uint16_t) { return std::fprintf(out, "%04x\n", s) > 0; }) &&
        write_hex(prefix + ".cos.hex", "Cosine",
                  [](std::FILE* out, uint16_t, uint16_t c) { return std::fprintf(out, "%04x\n", c) > 0; }) &&
        write_hex(prefix + ".result.hex", "Sine in bits 31:16, cosine in bits 15:0",
                  [](std::FILE* out, uint16_t s, uint16_t c) {
                      return std::fprintf(out, "%08x\n", static_cast<uint32_t>(s) << 16 | c) > 0;
                  });
    return ok ? 0 : 1;
}
