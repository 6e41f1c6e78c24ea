/* The member rotation of many angles in groups of LANES lanes, for
 * cordic_format.c alone, which includes it once for each instruction set
 * with LANES, LANES_ATTRIBUTES (the target), ROTATE_LANES and MANY_IN_LANES
 * (the functions' names) defined; it undefines them.  Each lane follows the
 * arithmetic of rotate() exactly; the loops over the lanes, of a fixed
 * count inside the loop over the steps, are what compilers make SIMD
 * instructions of. */

LANES_ATTRIBUTES static void ROTATE_LANES(const CordicFormat* f, const uint32_t* angles, int32_t* sines,
                                          int32_t* cosines)
{
    const int quadrant_shift = f->angle_bits - 2;
    const uint32_t angle_mask = f->angle_mask;
    const uint32_t low_mask = (uint32_t)(f->quarter_turn - 1);
    const int32_t quarter_turn = f->quarter_turn;
    int32_t x[LANES], y[LANES], z[LANES], quadrant[LANES];
    int k, i;
    for (k = 0; k < LANES; ++k) {
        const uint32_t reduced = angles[k] & angle_mask;
        const int32_t low = (int32_t)(reduced & low_mask);
        int32_t mirror;
        quadrant[k] = (int32_t)(reduced >> quadrant_shift);
        mirror = -(quadrant[k] & 1);
        x[k] = f->gain;
        y[k] = 0;
        z[k] = -(((low ^ mirror) - mirror) + (mirror & quarter_turn));
    }
    for (i = 0; i < f->steps; ++i) {
        const int32_t a = f->arc_tan[i];
        for (k = 0; k < LANES; ++k) {
            const int32_t m = -(int32_t)(z[k] < 0);
            const int32_t next_x = (x[k] - m) + shift_right(y[k] ^ m, i);
            const int32_t next_y = (y[k] + m) - shift_right(x[k] ^ m, i);
            x[k] = next_x;
            y[k] = next_y;
            z[k] = z[k] - a + (m & (2 * a));
        }
    }
    for (k = 0; k < LANES; ++k) {
        const int32_t negate_cos = -(((quadrant[k] + 1) >> 1) & 1);
        const int32_t negate_sin = -(quadrant[k] >> 1);
        cosines[k] = (x[k] ^ negate_cos) - negate_cos;
        sines[k] = (y[k] ^ negate_sin) - negate_sin;
    }
}

/* The angles after the last whole group go one at a time. */
LANES_ATTRIBUTES static void MANY_IN_LANES(const CordicFormat* f, const uint32_t* angles, int32_t* sines,
                                           int32_t* cosines, size_t count)
{
    size_t k = 0;
    for (; k + LANES <= count; k += LANES) ROTATE_LANES(f, angles + k, sines + k, cosines + k);
    for (; k < count; ++k) rotate(f, angles[k], &sines[k], &cosines[k]);
}

#undef LANES
#undef LANES_ATTRIBUTES
#undef ROTATE_LANES
#undef MANY_IN_LANES
