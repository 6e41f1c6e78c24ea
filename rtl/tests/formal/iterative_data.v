`default_nettype none
// The formal check of cordic_iterative's data path (the default member):
// an angle taken from any state has, N + 1 clocks later, the rule's results
// (cordic_rule) on the outputs with out_valid.  The registers start free
// (every state, reachable or not); the check resets the module in its
// first clock and offers the free angle in its second, so the angle is
// taken from the state a reset leaves, with every data register still free.
// That covers an angle taken in any run: the edge that takes an angle
// writes every register the later steps read (x, y, z, the step and the
// signs) from the angle alone; what it leaves (out_valid and the outputs,
// still the previous angle's) the steps never read.  ce high; rst only in
// the first clock.
module cordic_iterative_data #(
    parameter VALUE_BITS = 16,
    parameter ANGLE_BITS = 16,
    parameter STEPS      = 14
) (
    input wire                  clk,
    input wire [ANGLE_BITS-1:0] in_angle
);
    localparam N = STEPS;
    reg  [4:0]  clocks = 5'd0;
    always @(posedge clk) if (clocks != N + 2) clocks <= clocks + 5'd1;

    wire        in_ready;
    wire        out_valid;
    wire [VALUE_BITS-1:0] out_sin, out_cos;
    cordic_iterative #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS)) dut (
        .clk(clk), .rst(clocks == 5'd0), .ce(1'b1), .in_valid(clocks == 5'd1), .in_ready(in_ready),
        .in_angle(in_angle), .out_valid(out_valid), .out_sin(out_sin), .out_cos(out_cos));

    reg  [ANGLE_BITS-1:0] taken;
    always @(posedge clk) if (clocks == 5'd1) taken <= in_angle;

    wire [VALUE_BITS-1:0] rule_sin, rule_cos;
    cordic_rule #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS)) rule (.angle(taken), .sine(rule_sin), .cosine(rule_cos));

    always @* begin
        if (clocks == 5'd1) assert (in_ready);
        if (clocks == N + 2) assert (out_valid && out_sin == rule_sin && out_cos == rule_cos);
    end
endmodule
`default_nettype wire
