`default_nettype none
// cordic_harness: one RTL module in a small design with two pins, to measure
// it on a package with too few pins for the module's own 52 (the UP5K's
// SG48).  A 16-bit LFSR feeds it an angle every clock it takes one; its
// outputs (valid, sine, cosine) are reduced by XOR to one registered pin, so
// that synthesis keeps every bit of the module.  A two-clock power-on reset
// clears the module's valid bits.
//
// Ports: clk, the clock; out, the XOR of the module's outputs, registered.
// ITERATIVE: 0 harnesses cordic_pipelined, 1 cordic_iterative.
module cordic_harness #(
    parameter ITERATIVE = 0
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
    wire        in_ready;
    wire        out_valid;
    wire [15:0] out_sin;
    wire [15:0] out_cos;

    always @(posedge clk) begin
        powered <= {powered[0], 1'b1};
        if (in_ready) lfsr <= {lfsr[14:0], next};
        out <= ^{out_valid, out_sin, out_cos};
    end

    generate
        if (ITERATIVE) begin : iterative
            cordic_iterative core (
                .clk(clk), .rst(rst), .ce(1'b1), .in_valid(1'b1), .in_ready(in_ready), .in_angle(lfsr),
                .out_valid(out_valid), .out_sin(out_sin), .out_cos(out_cos));
        end else begin : pipelined
            assign in_ready = 1'b1;
            cordic_pipelined core (
                .clk(clk), .rst(rst), .ce(1'b1), .in_valid(1'b1), .in_angle(lfsr),
                .out_valid(out_valid), .out_sin(out_sin), .out_cos(out_cos));
        end
    endgenerate
endmodule
`default_nettype wire
