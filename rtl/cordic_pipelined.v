`default_nettype none
// cordic_pipelined: the engine's 14-step sine and cosine as a pipeline, one
// angle a clock.  Gives exactly what cordic_sin_cos gives, for every angle.
// One file, nothing to include.
//
// Ports (all synchronous to the rising edge of clk):
//   rst            synchronous; clears the valid bits only (the data
//                  registers have no reset, their contents are ignored)
//   in_valid       in_angle is an angle to turn this clock
//   in_angle       the angle, 65,536 to a full turn
//   out_valid      out_sin and out_cos hold the results of an angle
//   out_sin        sine in units of 1/16384, two's complement (-16388..16388);
//                  changes only with out_valid, held until the next result
//   out_cos        cosine, the same
// Throughput: one angle every clock, with or without gaps in in_valid.
// Latency: 15 clocks.  An angle taken with in_valid at rising edge n has its
// results, with out_valid, on the outputs from edge n + 14, to be read at
// edge n + 15; angles come out in the order they went in.
//
// The remaining angle z runs ahead on its own: stage 1 folds the angle into
// the first quadrant and takes step 0, stages 2 to 13 each take one step of
// z (z + a or z - a, the two constants chosen by the direction: one carry
// chain, no carry-in); the direction of each step is the sign of z, exactly
// as the engine decides it.  x and y after the first four steps are one of
// sixteen pairs, picked by those four directions from a table that the
// module works out from the gain when it is built; stages 5 to 14 then take
// steps 4 to 13 of x and y, each an adder in the form a + (b ^ {16{d}}) + d,
// d choosing subtraction, which maps onto one carry chain with no
// multiplexer; the shifts are wiring.  Stage 15 unfolds (the signs of the
// quadrant).  No multiplication.
//
// The gain, the arctangents and the fold are the block between the
// cordic-rtl-constants lines, which that program writes from the engine's
// own tables (the same block in cordic_iterative).
module cordic_pipelined (
    input  wire        clk,
    input  wire        rst,
    input  wire        in_valid,
    input  wire [15:0] in_angle,
    output wire        out_valid,
    output reg  [15:0] out_sin,
    output reg  [15:0] out_cos
);
    // cordic-rtl-constants: begin
    // The engine's tables and the fold, shared by cordic_pipelined and
    // cordic_iterative.  Written by cordic-rtl-constants (rtl/constants.cpp)
    // from cordic_init's tables: do not edit; regenerate with
    //   cmake --build --preset release --target rtl_constants
    // ctest's rtl_constants_current fails when these lines and the engine
    // differ.

    // Rotation steps.
    localparam CORDIC_STEPS = 14;
    // `one` (16384) over the magnification of the 14 steps: the start of x.
    localparam [15:0] CORDIC_GAIN = 16'd9949;
    // arctan(2^-i) in angle units (65,536 to the turn), step i in bits
    // [16*i+15:16*i].
    localparam [16*CORDIC_STEPS-1:0] CORDIC_ARC_TAN = {
        16'd1,  // step 13
        16'd3,  // step 12
        16'd5,  // step 11
        16'd10,  // step 10
        16'd20,  // step 9
        16'd41,  // step 8
        16'd81,  // step 7
        16'd163,  // step 6
        16'd326,  // step 5
        16'd651,  // step 4
        16'd1297,  // step 3
        16'd2555,  // step 2
        16'd4836,  // step 1
        16'd8192   // step 0
    };

    // The fold into the first quadrant and step 0.  The top two bits of
    // the angle are the quadrant; quadrants 1 and 3 are mirrored,
    // r = 16384 - low, the others keep r = low (low: the angle's 14 low
    // bits).  Step 0 turns by a0 = 8192 (an eighth of a turn) towards r
    // from z = -r, so z after it is 8192 - r, within -8192..8191; in 14
    // bits that is low - 8192 (low with bit 13 flipped) for a mirrored
    // quadrant and its negation otherwise, and the negation of -8192 wraps
    // to -8192, which is exactly the engine's clockwise turn at r = 0.
    // Step 0 turns counter-clockwise (y becomes +gain) unless r = 0.
    //
    // cordic_fold(angle[14:0]) is {counter-clockwise, z after step 0 in 14
    // bits}: bit 14 of the angle says whether the quadrant is mirrored.
    function [14:0] cordic_fold(input [14:0] angle);
        reg        mirror;
        reg [13:0] flipped;
        reg        r_zero;
        begin
            mirror  = angle[14];
            flipped = angle[13:0] ^ 14'h2000;
            r_zero  = ~mirror & (angle[13:0] == 14'd0);
            cordic_fold = {~r_zero, (flipped ^ {14{~mirror}}) + {13'd0, ~mirror}};
        end
    endfunction
    // cordic-rtl-constants: end

    localparam [15:0] X1 = CORDIC_GAIN;
    // Steps whose x and y come from the table of their directions.
    localparam TABLE_STEPS = 4;

    // Bits that hold z after k steps (k from 1 to 13), from the range that
    // the arctangents allow: after step 0, z is within -a0 .. a0 - 1 (a0 is
    // 8192, the eighth of a turn); a step turns a z of [lo, hi] by a towards
    // zero, giving at least min(-a, lo + a) and at most max(hi - a, a - 1).
    // That is 14 bits after one step, down to 3 after thirteen.
    function integer z_width(input integer k);
        integer lo, hi, a, j, n, bits;
        begin
            a  = {16'd0, CORDIC_ARC_TAN[15:0]};
            lo = -a;
            hi = a - 1;
            for (j = 1; j < k; j = j + 1) begin
                a  = {16'd0, CORDIC_ARC_TAN[16*j +: 16]};
                lo = lo + a < -a ? lo + a : -a;
                hi = hi - a > a - 1 ? hi - a : a - 1;
            end
            bits = 0;
            for (n = 16; n >= 1; n = n - 1) begin
                if (lo >= -(1 << (n - 1)) && hi <= (1 << (n - 1)) - 1) bits = n;
            end
            z_width = bits;
        end
    endfunction

    // x (in bits 15:0) and y (31:16) after the first TABLE_STEPS steps, when
    // step j turned counter-clockwise for each set bit j of `dirs`: the
    // engine's own steps, from x = the gain and y = 0.
    function [31:0] start_after(input integer dirs);
        integer x, y, next_x, j;
        begin
            x = {16'd0, X1};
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
            start_after = {y[15:0], x[15:0]};
        end
    endfunction

    // Stage k (1 to 14) holds the rotation after k steps: stage 1's
    // registers here, those of stage k + 1 in block step[k] below: the
    // remaining angle z (negated, as the engine keeps it; up to stage 13),
    // the directions of the table's steps while they wait for it (stages 1
    // to 3), x and y (from stage 4 on), and the two signs of the unfold.
    // Stage 15 is the output.
    reg  [14:1] neg_cos;
    reg  [14:1] neg_sin;
    reg  [15:1] valid;

    assign out_valid = valid[15];

    // The fold and step 0.
    wire [1:0]  quadrant = in_angle[15:14];
    wire [13:0] z1;
    wire        ccw0;
    assign {ccw0, z1} = cordic_fold(in_angle[14:0]);
    localparam  W1       = z_width(1);
    reg [W1-1:0] z1_reg;
    reg          ccw0_reg;

    always @(posedge clk) begin
        if (rst) valid <= 15'd0;
        else     valid <= {valid[14:1], in_valid};
        z1_reg   <= z1[W1-1:0];
        ccw0_reg <= ccw0;
        neg_cos  <= {neg_cos[13:1], quadrant[1] ^ quadrant[0]};  // quadrants 1 and 2
        neg_sin  <= {neg_sin[13:1], quadrant[1]};                // quadrants 2 and 3
    end

    genvar k, c;
    generate
        for (k = 1; k < CORDIC_STEPS; k = k + 1) begin : step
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

            if (k + 1 < CORDIC_STEPS) begin : remaining
                localparam          WN    = z_width(k + 1);
                localparam [WN-1:0] a     = CORDIC_ARC_TAN[16*k +: WN];
                localparam [WN-1:0] minus = {WN{1'b0}} - a;
                reg [WN-1:0] z;
                always @(posedge clk) z <= zi[WN-1:0] + (ccw ? a : minus);  // z + a counter-clockwise
            end

            if (k < TABLE_STEPS - 1) begin : waiting
                // The directions of steps 0 to k, waiting for the table.
                reg [k:0] dirs;
                if (k == 1) begin : from_fold
                    always @(posedge clk) dirs <= {ccw, ccw0_reg};
                end else begin : from_step
                    always @(posedge clk) dirs <= {ccw, step[k-1].waiting.dirs};
                end
            end
            if (k == TABLE_STEPS - 1) begin : start
                // x and y after TABLE_STEPS steps, by the four directions.
                wire [32*16-1:0] starts;
                for (c = 0; c < 16; c = c + 1) begin : entry
                    localparam [31:0] pair = start_after(c);
                    assign starts[32*c +: 32] = pair;
                end
                wire [3:0] picked = {ccw, step[k-1].waiting.dirs};
                reg  [15:0] x;
                reg  [15:0] y;
                always @(posedge clk) begin
                    x <= starts[32*picked +: 16];
                    y <= starts[32*picked + 16 +: 16];
                end
            end
            if (k >= TABLE_STEPS) begin : rotate
                wire signed [15:0] xi;
                wire signed [15:0] yi;
                if (k == TABLE_STEPS) begin : from_start
                    assign xi = step[k-1].start.x;
                    assign yi = step[k-1].start.y;
                end else begin : from_step
                    assign xi = step[k-1].rotate.x;
                    assign yi = step[k-1].rotate.y;
                end
                wire [15:0] ys = yi >>> k;
                wire [15:0] xs = xi >>> k;
                wire        cw = ~ccw;
                reg  [15:0] x;
                reg  [15:0] y;
                always @(posedge clk) begin
                    x <= xi + (ys ^ {16{ccw}}) + {15'd0, ccw};  // x - (y >> k) counter-clockwise
                    y <= yi + (xs ^ {16{cw}}) + {15'd0, cw};    // y + (x >> k) counter-clockwise
                end
            end
        end
    endgenerate

    // The unfold: cosine negative in quadrants 1 and 2, sine in 2 and 3.
    wire [15:0] x14 = step[CORDIC_STEPS-1].rotate.x;
    wire [15:0] y14 = step[CORDIC_STEPS-1].rotate.y;
    wire        nc  = neg_cos[14];
    wire        ns  = neg_sin[14];
    // Written only for an angle, so that they hold while out_valid is low.
    always @(posedge clk) begin
        if (valid[14] & ~rst) begin
            out_cos <= (x14 ^ {16{nc}}) + {15'd0, nc};
            out_sin <= (y14 ^ {16{ns}}) + {15'd0, ns};
        end
    end
endmodule
`default_nettype wire
