`default_nettype none
// cordic_harness: one RTL module in a small design with two pins, to measure
// it on a package with too few pins for the module's own 52 (the UP5K's
// SG48).  A 16-bit LFSR feeds it an angle every clock it takes one; its
// outputs (valid, sine, cosine) are reduced by XOR to one registered pin, so
// that synthesis keeps every bit of the module.  A two-clock power-on reset
// clears the module's valid bits.
//
// Ports: clk, the clock; out, the XOR of the module's outputs, registered.
// ITERATIVE: 0 harnesses cordic_pipelined, 1 cordic_iterative; VALUE_BITS,
// ANGLE_BITS and STEPS: the member (an angle wider than 16 bits repeats the
// LFSR's bits).
module cordic_harness #(
    parameter ITERATIVE  = 0,
    parameter VALUE_BITS = 16,
    parameter ANGLE_BITS = 16,
    parameter STEPS      = 14
) (
    input  wire clk,
    output reg  out
);
    reg  [1:0]  powered = 2'b00;
    wire        rst = ~powered[1];
    // XNOR feedback: all zeros (the power-on state) is a state of the
    // sequence; taps 16, 15, 13, 4 give all 65,535 others but all ones.
    reg  [15:0] lfsr = 16'd0;
    wire        next = ~(lfsr[15] ^ lfsr[14] ^ lfsr[12] ^ lfsr[3]);
    wire [31:0] repeated = {lfsr, lfsr};
    wire [ANGLE_BITS-1:0] angle = repeated[ANGLE_BITS-1:0];
    wire        in_ready;
    wire        out_valid;
    wire [VALUE_BITS-1:0] out_sin;
    wire [VALUE_BITS-1:0] out_cos;

    always @(posedge clk) begin
        powered <= {powered[0], 1'b1};
        if (in_ready) lfsr <= {lfsr[14:0], next};
        out <= ^{out_valid, out_sin, out_cos};
    end

    generate
        if (ITERATIVE != 0) begin : iterative
            cordic_iterative #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS)) core (
                .clk(clk), .rst(rst), .ce(1'b1), .in_valid(1'b1), .in_ready(in_ready), .in_angle(angle),
                .out_valid(out_valid), .out_sin(out_sin), .out_cos(out_cos));
        end else begin : pipelined
            assign in_ready = 1'b1;
            cordic_pipelined #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS)) core (
                .clk(clk), .rst(rst), .ce(1'b1), .in_valid(1'b1), .in_angle(angle),
                .out_valid(out_valid), .out_sin(out_sin), .out_cos(out_cos));
        end
    endgenerate
endmodule
`default_nettype wire
