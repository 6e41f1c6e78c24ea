// The engine's NEON form of the batch (AArch64, where every processor has
// NEON): eight angles per 128-bit register, one per 16-bit lane, four
// registers at a time.  The steps are the portable form's (cordic.c), lane
// by lane: x, y and z in 16 bits, which holds every value they take (x and y
// within +-16388, z within +-24,576), so the bits are the same.  With the
// sign mask m of z (-1 where z < 0) and n = ~m, step i is
//   x' = (x - m) + ((y ^ m) >> i),
//   y' = (y - n) + ((x ^ n) >> i),
//   z' = z + (a where z < 0, else -a),
// the second from the portable (y + m) - ((x ^ m) >> i) by ~v >> i being
// ~(v >> i); each line ends in one shift-right-and-accumulate.
#include "form_table.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t width = 8;
// The shifts that leave only the sign of a value (x, y, z) and of an angle.
constexpr int value_sign_shift = CORDIC_VALUE_BITS - 1;
constexpr int angle_sign_shift = CORDIC_ANGLE_BITS - 1;

template <size_t Group, int I>
inline void turn(int16x8_t (&x)[Group], int16x8_t (&y)[Group], int16x8_t (&z)[Group])
{
    if constexpr (I < cordic_steps) {
        const int16x8_t a = vdupq_n_s16(cordic_tables.arc_tan[I]);
        const int16x8_t minus_a = vdupq_n_s16(static_cast<int16_t>(-cordic_tables.arc_tan[I]));
        for (size_t k = 0; k < Group; ++k) {
            const int16x8_t m = vshrq_n_s16(z[k], value_sign_shift);
            const int16x8_t n = vmvnq_s16(m);
            const int16x8_t x_start = vsubq_s16(x[k], m);
            const int16x8_t y_start = vsubq_s16(y[k], n);
            const int16x8_t y_turned = veorq_s16(y[k], m);
            const int16x8_t x_turned = veorq_s16(x[k], n);
            if constexpr (I == 0) {
                x[k] = vaddq_s16(x_start, y_turned);
                y[k] = vaddq_s16(y_start, x_turned);
            } else {
                x[k] = vsraq_n_s16(x_start, y_turned, I);
                y[k] = vsraq_n_s16(y_start, x_turned, I);
            }
            // After the last step the angle is not needed.
            if constexpr (I + 1 < cordic_steps) z[k] = vaddq_s16(z[k], vbslq_s16(vreinterpretq_u16_s16(m), a, minus_a));
        }
        turn<Group, I + 1>(x, y, z);
    }
}

// Group * 8 angles from `angles` to `sines` and `cosines`.
template <size_t Group>
inline void rotate(const uint16_t* angles, int16_t* sines, int16_t* cosines)
{
    int16x8_t x[Group];
    int16x8_t y[Group];
    int16x8_t z[Group];
    for (size_t k = 0; k < Group; ++k) {
        // The fold: the angle shifted left by one, read as signed, has
        // magnitude 2r in every quadrant (32768 for r = 16384, which the
        // unsigned shift back reads right), and z starts at -r.
        const int16x8_t angle = vreinterpretq_s16_u16(vld1q_u16(angles + k * width));
        const uint16x8_t twice_r = vreinterpretq_u16_s16(vabsq_s16(vshlq_n_s16(angle, 1)));
        z[k] = vnegq_s16(vreinterpretq_s16_u16(vshrq_n_u16(twice_r, 1)));
        x[k] = vdupq_n_s16(cordic_tables.gain);
        y[k] = vdupq_n_s16(0);
    }
    turn<Group, 0>(x, y, z);
    for (size_t k = 0; k < Group; ++k) {
        // The unfold: the cosine negated where bit 15 of angle + 16384 is
        // set (quadrants 1 and 2, counting from 0), the sine where bit 15 of
        // the angle is (quadrants 2 and 3).
        const int16x8_t angle = vreinterpretq_s16_u16(vld1q_u16(angles + k * width));
        const int16x8_t negate_sine = vshrq_n_s16(angle, angle_sign_shift);
        const int16x8_t negate_cosine = vshrq_n_s16(vaddq_s16(angle, vdupq_n_s16(CORDIC_ONE)), angle_sign_shift);
        vst1q_s16(cosines + k * width, vsubq_s16(veorq_s16(x[k], negate_cosine), negate_cosine));
        vst1q_s16(sines + k * width, vsubq_s16(veorq_s16(y[k], negate_sine), negate_sine));
    }
}

}  // namespace

void cordic_sin_cos_many_neon(const uint16_t* angles, int16_t* sines, int16_t* cosines, size_t count)
{
    // Four registers at a time, so that the processor has four independent
    // chains to overlap; then one; then the last few angles through a
    // register-sized buffer.
    constexpr size_t group = 4;
    size_t done = 0;
    for (; count - done >= group * width; done += group * width)
        rotate<group>(angles + done, sines + done, cosines + done);
    for (; count - done >= width; done += width) rotate<1>(angles + done, sines + done, cosines + done);
    const size_t rest = count - done;
    if (rest > 0) {
        uint16_t angle_buffer[width] = {};
        int16_t sine_buffer[width];
        int16_t cosine_buffer[width];
        std::memcpy(angle_buffer, angles + done, rest * sizeof *angles);
        rotate<1>(angle_buffer, sine_buffer, cosine_buffer);
        std::memcpy(sines + done, sine_buffer, rest * sizeof *sines);
        std::memcpy(cosines + done, cosine_buffer, rest * sizeof *cosines);
    }
}

#endif
