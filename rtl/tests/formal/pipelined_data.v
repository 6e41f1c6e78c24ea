`default_nettype none
// The formal check of cordic_pipelined's data path (the default member):
// whatever state the module starts in and whatever it is given on the
// clocks between, the results it shows N + 1 clocks after taking an angle
// are the rule's (cordic_rule) for that angle.  The registers start free
// (every state, reachable or not) and only the clock counter starts at 0,
// so a check of the first N + 2 clocks covers every window of N + 1 clocks
// of every run: the pipeline holds nothing older than that.  ce high and
// rst low throughout (the protocol check covers both).
module cordic_pipelined_data #(
    parameter VALUE_BITS = 16,
    parameter ANGLE_BITS = 16,
    parameter STEPS      = 14
) (
    input wire                  clk,
    input wire                  in_valid,
    input wire [ANGLE_BITS-1:0] in_angle
);
    localparam N = STEPS;
    wire        out_valid;
    wire [VALUE_BITS-1:0] out_sin, out_cos;
    cordic_pipelined #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS)) dut (
        .clk(clk), .rst(1'b0), .ce(1'b1), .in_valid(in_valid), .in_angle(in_angle),
        .out_valid(out_valid), .out_sin(out_sin), .out_cos(out_cos));

    // The angles of the last N + 1 clocks, the oldest in taken[N+1].
    reg [ANGLE_BITS-1:0] taken [1:N+1];
    integer i;
    always @(posedge clk) begin
        taken[1] <= in_angle;
        for (i = 2; i <= N + 1; i = i + 1) taken[i] <= taken[i-1];
    end
    reg [4:0] clocks = 5'd0;
    always @(posedge clk) if (clocks != N + 1) clocks <= clocks + 5'd1;

    wire [VALUE_BITS-1:0] rule_sin, rule_cos;
    cordic_rule #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS)) rule (.angle(taken[N+1]), .sine(rule_sin), .cosine(rule_cos));

    always @* begin
        if (clocks == N + 1 && out_valid) assert (out_sin == rule_sin && out_cos == rule_cos);
    end
endmodule
`default_nettype wire
