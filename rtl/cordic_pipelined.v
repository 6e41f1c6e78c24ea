`default_nettype none
// cordic_pipelined: the engine's sine and cosine as a pipeline, one angle a
// clock, for any member of the family whose tables are written in this file
// (the default 16/16/14 and those of rtl_members in rtl/CMakeLists.txt).
// Gives exactly what the engine's member gives (cordic_sin_cos for the
// default), for every angle.  One file, nothing to include.
//
// Parameters (the member; checked when the module is built, which fails on
// a member whose tables are not written here):
//   VALUE_BITS     W: results signed W-bit, in units of 1/2^(W-2)
//   ANGLE_BITS     P: angles unsigned P-bit, 2^P to a full turn
//   STEPS          N: rotation steps, 5 or more
// Ports (all synchronous to the rising edge of clk):
//   rst            synchronous, whatever ce is; clears the valid bits only
//                  (the data registers have no reset, their contents are
//                  ignored)
//   ce             clock enable: while low, every register holds (as if the
//                  clock had stopped) and no angle is taken; tie it high
//                  when the design has no use for it
//   in_valid       in_angle is an angle to turn this clock (taken at an edge
//                  with ce high and rst low)
//   in_angle       the angle (P bits)
//   out_valid      out_sin and out_cos hold the results of an angle
//   out_sin        sine, two's complement (W bits; -16388..16388 for the
//                  default member); changes only with out_valid, held
//                  until the next result
//   out_cos        cosine, the same
// Throughput: one angle every enabled clock, with or without gaps in
// in_valid.
// Latency: N + 1 enabled clocks (15 for the default member).  An angle taken
// with in_valid at rising edge n has its results, with out_valid, on the
// outputs from edge n + N, to be read at edge n + N + 1; angles come out in
// the order they went in.
//
// The remaining angle z runs ahead on its own: stage 1 folds the angle into
// the first quadrant and takes step 0, stages 2 to N - 1 each take one step
// of z (z + a or z - a, the two constants chosen by the direction: one carry
// chain, no carry-in); the direction of each step is the sign of z, exactly
// as the engine decides it.  x and y after the first four steps are one of
// sixteen pairs, picked by those four directions from a table that the
// module works out from the gain when it is built; stages 5 to N then take
// steps 4 to N - 1 of x and y, each an adder in the form
// a + (b ^ {W{d}}) + d, d choosing subtraction, which maps onto one carry
// chain with no multiplexer; the shifts are wiring.  Stage N + 1 unfolds
// (the signs of the quadrant).  No multiplication.
//
// The gains, the arctangents and the fold are the block between the
// cordic-rtl-constants lines, which that program writes from the engine's
// own tables (the same block in cordic_iterative).
module cordic_pipelined #(
    parameter VALUE_BITS = 16,
    parameter ANGLE_BITS = 16,
    parameter STEPS      = 14
) (
    input  wire                  clk,
    input  wire                  rst,
    input  wire                  ce,
    input  wire                  in_valid,
    input  wire [ANGLE_BITS-1:0] in_angle,
    output wire                  out_valid,
    output reg  [VALUE_BITS-1:0] out_sin,
    output reg  [VALUE_BITS-1:0] out_cos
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

    // Steps whose x and y come from the table of their directions.
    localparam TABLE_STEPS = 4;

    // The member must be one of those above, with a step after the table's.
    generate
        if (CORDIC_MEMBER == 0 || STEPS <= TABLE_STEPS) begin : member_check
            cordic_member_not_written_run_cordic_rtl_constants_with_it not_a_member ();
        end
    endgenerate

    localparam V = VALUE_BITS;
    localparam N = STEPS;
    localparam [V-1:0] X1 = CORDIC_GAIN[V-1:0];

    // Bits that hold z after k steps (k from 1 to N - 1), from the range
    // that the arctangents allow: after step 0, z is within -a0 .. a0 - 1 (a0
    // the eighth of a turn, 8192 for the default member); a step turns a z of
    // [lo, hi] by a towards zero, giving at least min(-a, lo + a) and at most
    // max(hi - a, a - 1).  For the default member that is 14 bits after one
    // step, down to 3 after thirteen.
    function integer z_width(input integer k);
        integer lo, hi, a, j, n, bits;
        begin
            a  = CORDIC_ARC_TAN[31:0];
            lo = -a;
            hi = a - 1;
            for (j = 1; j < k; j = j + 1) begin
                a  = CORDIC_ARC_TAN[32*j +: 32];
                lo = lo + a < -a ? lo + a : -a;
                hi = hi - a > a - 1 ? hi - a : a - 1;
            end
            bits = 0;
            for (n = 31; n >= 1; n = n - 1) begin
                if (lo >= -(1 << (n - 1)) && hi <= (1 << (n - 1)) - 1) bits = n;
            end
            z_width = bits;
        end
    endfunction

    // x (in bits 31:0) and y (63:32) after the first TABLE_STEPS steps, when
    // step j turned counter-clockwise for each set bit j of `dirs`: the
    // engine's own steps, from x = the gain and y = 0.
    function [63:0] start_after(input integer dirs);
        integer x, y, next_x, j;
        begin
            x = {{32-V{1'b0}}, X1};
            y = 0;
            for (j = 0; j < TABLE_STEPS; j = j + 1) begin
                if (dirs[j]) begin
                    next_x = x - (y >>> j);
                    y      = y + (x >>> j);
                end else begin
                    next_x = x + (y >>> j);
                    y      = y - (x >>> j);
                end
                x = next_x;
            end
            start_after = {y, x};
        end
    endfunction

    // Stage k (1 to N) holds the rotation after k steps: stage 1's
    // registers here, those of stage k + 1 in block step[k] below: the
    // remaining angle z (negated, as the engine keeps it; up to stage N - 1),
    // the directions of the table's steps while they wait for it (stages 1
    // to 3), x and y (from stage 4 on), and the two signs of the unfold.
    // Stage N + 1 is the output.
    reg  [N:1]   neg_cos;
    reg  [N:1]   neg_sin;
    reg  [N+1:1] valid;

    assign out_valid = valid[N+1];

    // The fold and step 0.
    wire [1:0]            quadrant = in_angle[ANGLE_BITS-1:ANGLE_BITS-2];
    wire [ANGLE_BITS-3:0] z1;
    wire                  ccw0;
    assign {ccw0, z1} = cordic_fold(in_angle[ANGLE_BITS-2:0]);
    localparam W1 = z_width(1);
    reg [W1-1:0] z1_reg;
    reg          ccw0_reg;

    always @(posedge clk) begin
        if (rst)     valid <= {N+1{1'b0}};
        else if (ce) valid <= {valid[N:1], in_valid};
        if (ce) begin
            z1_reg   <= z1[W1-1:0];
            ccw0_reg <= ccw0;
            neg_cos  <= {neg_cos[N-1:1], quadrant[1] ^ quadrant[0]};  // quadrants 1 and 2
            neg_sin  <= {neg_sin[N-1:1], quadrant[1]};                // quadrants 2 and 3
        end
    end

    genvar k, c;
    generate
        for (k = 1; k < N; k = k + 1) begin : step
            // Step k: z (z_width(k) bits) gives the direction, and z after
            // the step.  z < 0 is angle left to turn, counter-clockwise; z = 0
            // turns clockwise, as the engine's sign mask does.
            localparam W = z_width(k);
            wire [W-1:0] zi;
            if (k == 1) begin : from_fold
                assign zi = z1_reg;
            end else begin : from_step
                assign zi = step[k-1].remaining.z;
            end
            wire ccw = zi[W-1];

            if (k + 1 < N) begin : remaining
                localparam          WN    = z_width(k + 1);
                localparam [WN-1:0] a     = CORDIC_ARC_TAN[32*k +: WN];
                localparam [WN-1:0] minus = {WN{1'b0}} - a;
                reg [WN-1:0] z;
                always @(posedge clk) if (ce) z <= zi[WN-1:0] + (ccw ? a : minus);  // z + a counter-clockwise
            end

            if (k < TABLE_STEPS - 1) begin : waiting
                // The directions of steps 0 to k, waiting for the table.
                reg [k:0] dirs;
                if (k == 1) begin : from_fold
                    always @(posedge clk) if (ce) dirs <= {ccw, ccw0_reg};
                end else begin : from_step
                    always @(posedge clk) if (ce) dirs <= {ccw, step[k-1].waiting.dirs};
                end
            end
            if (k == TABLE_STEPS - 1) begin : start
                // x and y after TABLE_STEPS steps, by the four directions:
                // entry c in bits [64*c +: 64] (x in the low half), a
                // power-of-two stride so that picking one is wiring and
                // multiplexers, with no multiplication of the index.
                wire [64*16-1:0] starts;
                for (c = 0; c < 16; c = c + 1) begin : entry
                    localparam [63:0] pair = start_after(c);
                    assign starts[64*c +: 64] = pair;
                end
                wire [3:0] picked = {ccw, step[k-1].waiting.dirs};
                reg  [V-1:0] x;
                reg  [V-1:0] y;
                always @(posedge clk) begin
                    if (ce) begin
                        x <= starts[64*picked +: V];
                        y <= starts[64*picked + 32 +: V];
                    end
                end
            end
            if (k >= TABLE_STEPS) begin : rotate
                wire signed [V-1:0] xi;
                wire signed [V-1:0] yi;
                if (k == TABLE_STEPS) begin : from_start
                    assign xi = step[k-1].start.x;
                    assign yi = step[k-1].start.y;
                end else begin : from_step
                    assign xi = step[k-1].rotate.x;
                    assign yi = step[k-1].rotate.y;
                end
                wire [V-1:0] ys = yi >>> k;
                wire [V-1:0] xs = xi >>> k;
                wire         cw = ~ccw;
                reg  [V-1:0] x;
                reg  [V-1:0] y;
                always @(posedge clk) begin
                    if (ce) begin
                        x <= xi + (ys ^ {V{ccw}}) + {{V-1{1'b0}}, ccw};  // x - (y >> k) counter-clockwise
                        y <= yi + (xs ^ {V{cw}}) + {{V-1{1'b0}}, cw};    // y + (x >> k) counter-clockwise
                    end
                end
            end
        end
    endgenerate

    // The unfold: cosine negative in quadrants 1 and 2, sine in 2 and 3.
    wire [V-1:0] x_last = step[N-1].rotate.x;
    wire [V-1:0] y_last = step[N-1].rotate.y;
    wire         nc     = neg_cos[N];
    wire         ns     = neg_sin[N];
    // Written only for an angle, so that they hold while out_valid is low.
    always @(posedge clk) begin
        if (ce & valid[N] & ~rst) begin
            out_cos <= (x_last ^ {V{nc}}) + {{V-1{1'b0}}, nc};
            out_sin <= (y_last ^ {V{ns}}) + {{V-1{1'b0}}, ns};
        end
    end
endmodule
`default_nettype wire
