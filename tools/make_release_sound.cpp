// make_release_sound OUTPUT.wav -- the sound of a bomb leaving the rack: a
// mechanical "clunk" (damped low thump, noisy body, metallic click) and then a
// falling "whoosh" (noise through a band-pass whose centre glides down).
//
// It is generated at build time and shipped, so it must be byte-identical on
// every machine: integer noise, no libm (sin/exp rounding differs between C
// libraries), only + - * / on doubles in a fixed order (built with
// -ffp-contract=off so no FMA changes the rounding), explicit rounding.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr std::size_t kSamples = 72089;  // ~1.63 s; the file size is fixed
constexpr double kPi = 3.14159265358979323846;

// Sine of an angle given in turns, t in [0, 1). Folding to a quarter wave keeps
// the Taylor series short; at pi/2 the x^13 term is below 1e-7.
double sine_turns(double t) {
    double sign = 1.0;
    if (t >= 0.5) { t -= 0.5; sign = -1.0; }
    if (t > 0.25) t = 0.5 - t;
    const double x = 2.0 * kPi * t, x2 = x * x;
    // Horner form of x - x^3/3! + x^5/5! - ... - x^11/11!
    return sign * x * (1.0 - x2 / 6.0 * (1.0 - x2 / 20.0 * (1.0 - x2 / 42.0 *
                      (1.0 - x2 / 72.0 * (1.0 - x2 / 110.0)))));
}

// Per-sample factor of an exponential decay with time constant tau seconds.
// 1 - 1/n is exp(-1/n) within 1/(2n^2): inaudible for the n >= 100 used here.
double decay(double tau) { return 1.0 - 1.0 / (tau * kRate); }

// Phase accumulator: the wrap keeps the phase small so rounding never builds up.
double osc(double& phase, double hz) {
    const double v = sine_turns(phase);
    phase += hz / kRate;
    if (phase >= 1.0) phase -= 1.0;
    return v;
}

// Smooth 0 -> 1 ramp without the corner a linear ramp would click on.
double smoothstep(double u) {
    u = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
    return u * u * (3.0 - 2.0 * u);
}

// Fixed-seed xorshift32, read as two's complement in [-1, 1) by arithmetic
// rather than an implementation-defined unsigned-to-signed cast.
struct Noise {
    std::uint32_t s = 0x9E3779B9u;
    double next() {
        s ^= s << 13; s ^= s >> 17; s ^= s << 5;
        return (s >= 0x80000000u ? s - 4294967296.0 : s) / 2147483648.0;
    }
};

// Chamberlin state-variable filter: cheap, and retunable every sample (sweeps).
struct Svf {
    double low = 0.0, band = 0.0;
    void step(double in, double fc, double damping) {
        const double f = 2.0 * sine_turns(fc / (2.0 * kRate));
        low += f * band;
        band += f * (in - low - damping * band);
    }
};

std::vector<double> synthesise() {
    std::vector<double> out(kSamples);
    Noise noise;

    // Thump: pitch drops from ~120 Hz towards 48 Hz, like a latch plate ringing
    // as it swings free; a low-passed noise burst gives it a "wooden" grain.
    double thump_phase = 0.0, thump_glide = 1.0, thump_env = 1.0, body_env = 1.0;
    const double thump_glide_k = decay(0.030), thump_k = decay(0.055), body_k = decay(0.018);
    Svf body;

    // Click: inharmonic partials read as metal rather than as a tone.
    const double click_hz[4] = {1870.0, 3130.0, 4710.0, 6290.0};
    const double click_amp[4] = {0.45, 0.30, 0.20, 0.12};
    double click_phase[4] = {0.0, 0.0, 0.0, 0.0}, click_env = 1.0;
    const double click_k = decay(0.006);
    const std::size_t click_start = static_cast<std::size_t>(0.004 * kRate);

    // Whoosh: band centre glides exponentially from 2800 Hz towards 170 Hz.
    // Two band-passes in series, because one alone has 6 dB/octave skirts that
    // let through so much hiss the glide is barely heard.
    Svf air, air2;
    double air_glide = 1.0, air_env = 1.0;
    const double air_glide_k = decay(0.45), air_k = decay(0.42), air_start = 0.07, air_rise = 0.22;

    for (std::size_t i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double n = noise.next();

        // 0.6 ms attack: a loud low sine starting abruptly would pop.
        const double attack = smoothstep(t / 0.0006);
        double v = 0.9 * attack * thump_env *
                   osc(thump_phase, 48.0 + 72.0 * thump_glide);
        thump_glide *= thump_glide_k;
        thump_env *= thump_k;
        body.step(n, 400.0, 1.2);
        v += 0.5 * attack * body_env * body.low;
        body_env *= body_k;

        if (i >= click_start) {
            double c = 0.0;
            for (int k = 0; k < 4; ++k) c += click_amp[k] * osc(click_phase[k], click_hz[k]);
            const double click_t = static_cast<double>(i - click_start) / kRate;
            v += 0.5 * smoothstep(click_t / 0.0003) * click_env * c;
            click_env *= click_k;
        }

        if (t >= air_start) {
            const double air_hz = 170.0 + 2630.0 * air_glide;
            air.step(n, air_hz, 0.9);
            air2.step(air.band, air_hz, 0.9);
            // A lower centre means a narrower band and less noise through it;
            // lifting the gain as it falls keeps the tail from vanishing early.
            const double lift = 1.0 + 1.5 * (1.0 - air_glide);
            v += 0.55 * smoothstep((t - air_start) / air_rise) * air_env *
                 lift * air2.band;
            air_glide *= air_glide_k;
            if (t >= air_start + air_rise) air_env *= air_k;
        }
        out[i] = v;
    }
    return out;
}

// Remove DC (the damped sine and the low-passed body are not zero-mean), fade
// the tail to exact silence, and scale so the loudest sample sits at 0.7 of
// full scale: headroom for the game's mixer and no clipping anywhere.
std::vector<double> finish(std::vector<double> x) {
    double prev_in = 0.0, prev_out = 0.0;
    for (double& s : x) {  // one-pole DC blocker, corner ~14 Hz
        prev_out = s - prev_in + 0.998 * prev_out;
        prev_in = s;
        s = prev_out;
    }
    const std::size_t fade = static_cast<std::size_t>(0.030 * kRate);
    for (std::size_t j = 0; j < fade; ++j)  // gain reaches 0 on the last sample
        x[kSamples - fade + j] *= 1.0 - smoothstep(double(j) / double(fade - 1));
    double peak = 0.0;
    for (double s : x) peak = s > peak ? s : (-s > peak ? -s : peak);
    const double scale = peak > 0.0 ? 0.7 * 32767.0 / peak : 0.0;
    for (double& s : x) s *= scale;
    return x;
}

// Little-endian by construction, whatever the host's byte order.
void put(std::vector<unsigned char>& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put_tag(std::vector<unsigned char>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(tag[i]));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
        return 2;
    }
    const auto data_bytes = static_cast<std::uint32_t>(kSamples * 2);
    // Canonical 44-byte header, mono 16-bit PCM at 44.1 kHz and nothing else:
    // the minimal layout every loader accepts.
    std::vector<unsigned char> b;
    put_tag(b, "RIFF"); put(b, 36 + data_bytes, 4); put_tag(b, "WAVE");
    put_tag(b, "fmt "); put(b, 16, 4);
    put(b, 1, 2); put(b, 1, 2);          // PCM, mono
    put(b, 44100, 4); put(b, 88200, 4);  // sample rate, byte rate
    put(b, 2, 2); put(b, 16, 2);         // block align, bits per sample
    put_tag(b, "data"); put(b, data_bytes, 4);
    for (double v : finish(synthesise())) {
        // Round half away from zero by truncation, exact on every platform;
        // |v| <= 22937, so the 16-bit range is never approached.
        const long r = v >= 0.0 ? static_cast<long>(v + 0.5) : -static_cast<long>(-v + 0.5);
        put(b, static_cast<std::uint16_t>(r), 2);
    }

    std::ofstream f(argv[1], std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    f.close();
    if (!f) {
        std::fprintf(stderr, "make_release_sound: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
