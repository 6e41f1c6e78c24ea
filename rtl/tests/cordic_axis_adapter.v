`default_nettype none
// The Verilator bench's view of cordic_axis: the wrapper (ITERATIVE picks
// the core) behind the port names the bench drives (clk, rst, ce, in_valid,
// in_ready, in_angle, out_valid, out_sin, out_cos).  out_valid is a
// transfer on the master port (m_axis_tvalid and m_axis_tready).  With
// STALLS, m_axis_tready follows a 16-bit LFSR, low about one clock in two,
// so results wait for the receiver; ce is not used (the wrapper has none).
module cordic_axis_adapter #(
    parameter VALUE_BITS = 16,
    parameter ANGLE_BITS = 16,
    parameter STEPS      = 14,
    parameter ITERATIVE  = 0,
    parameter STALLS     = 0
) (
    input  wire                  clk,
    input  wire                  rst,
    /* verilator lint_off UNUSEDSIGNAL */
    input  wire                  ce,
    /* verilator lint_on UNUSEDSIGNAL */
    input  wire                  in_valid,
    output wire                  in_ready,
    input  wire [ANGLE_BITS-1:0] in_angle,
    output wire                  out_valid,
    output wire [VALUE_BITS-1:0] out_sin,
    output wire [VALUE_BITS-1:0] out_cos
);
    // The wrapper's words: each field padded to whole bytes, the sine in
    // the upper half of a result.
    localparam HALF = 8 * ((VALUE_BITS + 7) / 8);
    wire [8*((ANGLE_BITS+7)/8)-1:0] s_axis_tdata = in_angle;
    reg  [15:0] lfsr = 16'hACE1;
    always @(posedge clk) lfsr <= {lfsr[14:0], lfsr[15] ^ lfsr[13] ^ lfsr[12] ^ lfsr[10]};
    wire        m_axis_tready = STALLS == 0 || lfsr[0];
    wire        m_axis_tvalid;
    wire [2*HALF-1:0] m_axis_tdata;
    cordic_axis #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS), .ITERATIVE(ITERATIVE)) dut (
        .aclk(clk), .aresetn(~rst), .s_axis_tvalid(in_valid), .s_axis_tready(in_ready), .s_axis_tdata(s_axis_tdata),
        .m_axis_tvalid(m_axis_tvalid), .m_axis_tready(m_axis_tready), .m_axis_tdata(m_axis_tdata));
    assign out_valid = m_axis_tvalid & m_axis_tready;
    assign out_sin   = m_axis_tdata[HALF+VALUE_BITS-1:HALF];
    assign out_cos   = m_axis_tdata[VALUE_BITS-1:0];
endmodule
`default_nettype wire
