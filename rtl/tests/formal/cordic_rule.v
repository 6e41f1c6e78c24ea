`default_nettype none
// cordic_rule: the rotation as the engine's rule states it, written plainly
// for the formal checks to compare the modules with: fold into the first
// quadrant, x = the gain, y = 0, z = minus the folded angle, then for each
// step i: if z < 0, x -= y >> i, y += x >> i, z += arctan i; otherwise the
// opposite turn; then the signs of the quadrant.  All in 32-bit integers,
// reduced to W bits at the end.  Combinational; the tables are the block
// between the cordic-rtl-constants lines, the same as the modules'.
module cordic_rule #(
    parameter VALUE_BITS = 16,
    parameter ANGLE_BITS = 16,
    parameter STEPS      = 14
) (
    input  wire [ANGLE_BITS-1:0] angle,
    output wire [VALUE_BITS-1:0] sine,
    output wire [VALUE_BITS-1:0] cosine
);
    // cordic-rtl-constants: begin
    // The engine's tables and the fold, shared by the modules.  Written by
    // cordic-rtl-constants (rtl/constants.cpp) from the engine's formats:
    // do not edit; regenerate with
    //   cmake --build --preset release --target rtl_constants
    // (the members are rtl_members in rtl/CMakeLists.txt).  ctest's
    // rtl_constants_current fails when these lines and the engine differ.

    // Which of the members written here the parameters name (1, 2, ...),
    // 0 for none.
    localparam CORDIC_MEMBER =
        VALUE_BITS == 16 && ANGLE_BITS == 16 && STEPS == 14 ? 1 :
        VALUE_BITS == 12 && ANGLE_BITS == 12 && STEPS == 10 ? 2 :
        VALUE_BITS == 18 && ANGLE_BITS == 18 && STEPS == 16 ? 3 :
        VALUE_BITS == 20 && ANGLE_BITS == 20 && STEPS == 18 ? 4 :
        0;
    // `one` (2^(VALUE_BITS-2)) over the magnification of the steps: the
    // start of x.
    localparam [31:0] CORDIC_GAIN =
        CORDIC_MEMBER == 1 ? 32'd9949 :  // 16/16/14
        CORDIC_MEMBER == 2 ? 32'd622 :  // 12/12/10
        CORDIC_MEMBER == 3 ? 32'd39797 :  // 18/18/16
        CORDIC_MEMBER == 4 ? 32'd159188 :  // 20/20/18
        32'd0;
    // arctan(2^-i) in angle units (2^ANGLE_BITS to the turn), step i in
    // bits [32*i+31:32*i]; zero beyond the member's steps.
    localparam [32*18-1:0] CORDIC_ARC_TAN =
        CORDIC_MEMBER == 1 ? {  // 16/16/14, step 13 first
            {4{32'd0}}, 32'd1, 32'd3, 32'd5, 32'd10, 32'd20, 32'd41, 32'd81, 32'd163, 32'd326,
            32'd651, 32'd1297, 32'd2555, 32'd4836, 32'd8192
        } :
        CORDIC_MEMBER == 2 ? {  // 12/12/10, step 9 first
            {8{32'd0}}, 32'd1, 32'd3, 32'd5, 32'd10, 32'd20, 32'd41, 32'd81, 32'd160, 32'd302,
            32'd512
        } :
        CORDIC_MEMBER == 3 ? {  // 18/18/16, step 15 first
            {2{32'd0}}, 32'd1, 32'd3, 32'd5, 32'd10, 32'd20, 32'd41, 32'd81, 32'd163, 32'd326,
            32'd652, 32'd1303, 32'd2604, 32'd5188, 32'd10221, 32'd19344, 32'd32768
        } :
        CORDIC_MEMBER == 4 ? {  // 20/20/18, step 17 first
            32'd1, 32'd3, 32'd5, 32'd10, 32'd20, 32'd41, 32'd81, 32'd163, 32'd326, 32'd652,
            32'd1304, 32'd2607, 32'd5213, 32'd10417, 32'd20753, 32'd40884, 32'd77376, 32'd131072
        } :
        {18{32'd0}};

    // The fold into the first quadrant and step 0.  The top two bits of
    // the angle are the quadrant; quadrants 1 and 3 are mirrored,
    // r = quarter - low, the others keep r = low (low: the angle's
    // ANGLE_BITS - 2 low bits, quarter = 2^(ANGLE_BITS-2)).  Step 0 turns
    // by a0 = quarter / 2 (an eighth of a turn) towards r from z = -r, so z
    // after it is a0 - r, within -a0..a0-1; in ANGLE_BITS - 2 bits that is
    // low - a0 (low with its top bit flipped) for a mirrored quadrant and
    // its negation otherwise, and the negation of -a0 wraps to -a0, which
    // is exactly the engine's clockwise turn at r = 0.  Step 0 turns
    // counter-clockwise (y becomes +gain) unless r = 0.
    //
    // cordic_fold(angle[ANGLE_BITS-2:0]) is {counter-clockwise, z after
    // step 0}: the angle's bit ANGLE_BITS - 2 says whether the quadrant is
    // mirrored.
    function [ANGLE_BITS-2:0] cordic_fold(input [ANGLE_BITS-2:0] angle);
        reg                  mirror;
        reg [ANGLE_BITS-3:0] flipped;
        reg                  r_zero;
        begin
            mirror  = angle[ANGLE_BITS-2];
            flipped = angle[ANGLE_BITS-3:0] ^ {1'b1, {ANGLE_BITS-3{1'b0}}};
            r_zero  = ~mirror & (angle[ANGLE_BITS-3:0] == {ANGLE_BITS-2{1'b0}});
            cordic_fold = {~r_zero, (flipped ^ {ANGLE_BITS-2{~mirror}}) + {{ANGLE_BITS-3{1'b0}}, ~mirror}};
        end
    endfunction
    // cordic-rtl-constants: end

    function [63:0] rule(input [ANGLE_BITS-1:0] a);
        integer quadrant, low, r, x, y, z, next_x, i;
        begin
            quadrant = a >> (ANGLE_BITS - 2);
            low      = a & ((1 << (ANGLE_BITS - 2)) - 1);
            r        = quadrant % 2 == 1 ? (1 << (ANGLE_BITS - 2)) - low : low;
            x        = CORDIC_GAIN;
            y        = 0;
            z        = -r;
            for (i = 0; i < STEPS; i = i + 1) begin
                if (z < 0) begin
                    next_x = x - (y >>> i);
                    y      = y + (x >>> i);
                    z      = z + CORDIC_ARC_TAN[32*i +: 32];
                end else begin
                    next_x = x + (y >>> i);
                    y      = y - (x >>> i);
                    z      = z - CORDIC_ARC_TAN[32*i +: 32];
                end
                x = next_x;
            end
            if (quadrant == 1 || quadrant == 2) x = -x;
            if (quadrant >= 2) y = -y;
            rule = {y, x};
        end
    endfunction

    wire [63:0] turned = rule(angle);
    assign sine   = turned[32 +: VALUE_BITS];
    assign cosine = turned[0 +: VALUE_BITS];
endmodule
`default_nettype wire
