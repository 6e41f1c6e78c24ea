`default_nettype none
// cordic_axis: cordic_pipelined or cordic_iterative (ITERATIVE = 1) behind
// AXI4-Stream ports: angles in on the slave port, each angle's sine and
// cosine out on the master port, in the order the angles came, with
// back-pressure: while m_axis_tvalid is high and m_axis_tready low the
// module stalls (its clock enable low), so the result on offer stays as it
// is and no angle is taken.  Needs both cores' files beside it
// (cordic_pipelined.v and cordic_iterative.v): only the one ITERATIVE picks
// is built, but Yosys reads the other branch too unless read with -defer.
//
// Parameters: VALUE_BITS, ANGLE_BITS, STEPS (the member, as the cores take
// it) and ITERATIVE (0: cordic_pipelined, one angle a clock; 1:
// cordic_iterative, one angle every STEPS clocks, a third of the cells).
// Ports (all synchronous to the rising edge of aclk):
//   aresetn          synchronous reset, active low: drops every angle in
//                    flight; m_axis_tvalid is low from the first edge with
//                    aresetn low, and s_axis_tready is low while it is low
//   s_axis_tvalid    s_axis_tdata holds an angle
//   s_axis_tready    the module takes it at this edge; depends on
//                    m_axis_tready (a stall), never the other way round
//   s_axis_tdata     the angle in its low ANGLE_BITS bits (the rest, up to a
//                    whole byte, ignored)
//   m_axis_tvalid    m_axis_tdata holds a result; a register, so it never
//                    depends on m_axis_tready in the same clock, and once
//                    high it stays high, with m_axis_tdata unchanged, until
//                    m_axis_tready takes it
//   m_axis_tready    the receiver takes m_axis_tdata at this edge
//   m_axis_tdata     sine in the upper half, cosine in the lower, each
//                    sign-extended to whole bytes (for the default member:
//                    sine in bits 31:16, cosine in 15:0, as the golden
//                    vectors pack them)
// Latency: STEPS + 1 clocks from the transfer of an angle to its result on
// the master port while the receiver keeps m_axis_tready high; each clock
// m_axis_tvalid waits with m_axis_tready low adds one.
module cordic_axis #(
    parameter VALUE_BITS = 16,
    parameter ANGLE_BITS = 16,
    parameter STEPS      = 14,
    parameter ITERATIVE  = 0
) (
    input  wire                                  aclk,
    input  wire                                  aresetn,
    input  wire                                  s_axis_tvalid,
    output wire                                  s_axis_tready,
    /* verilator lint_off UNUSEDSIGNAL */  // the bits above the angle, up to a byte, are ignored
    input  wire [8*((ANGLE_BITS+7)/8)-1:0]       s_axis_tdata,
    /* verilator lint_on UNUSEDSIGNAL */
    output wire                                  m_axis_tvalid,
    input  wire                                  m_axis_tready,
    output wire [2*8*((VALUE_BITS+7)/8)-1:0]     m_axis_tdata
);
    localparam HALF = 8 * ((VALUE_BITS + 7) / 8);

    wire                  rst = ~aresetn;
    // The stall: the core moves on unless a result waits for the receiver.
    wire                  ce  = ~m_axis_tvalid | m_axis_tready;
    wire [VALUE_BITS-1:0] out_sin;
    wire [VALUE_BITS-1:0] out_cos;

    generate
        if (ITERATIVE != 0) begin : iterative
            cordic_iterative #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS)) core (
                .clk(aclk), .rst(rst), .ce(ce), .in_valid(s_axis_tvalid), .in_ready(s_axis_tready),
                .in_angle(s_axis_tdata[ANGLE_BITS-1:0]), .out_valid(m_axis_tvalid), .out_sin(out_sin),
                .out_cos(out_cos));
        end else begin : pipelined
            assign s_axis_tready = ce & ~rst;
            cordic_pipelined #(.VALUE_BITS(VALUE_BITS), .ANGLE_BITS(ANGLE_BITS), .STEPS(STEPS)) core (
                .clk(aclk), .rst(rst), .ce(ce), .in_valid(s_axis_tvalid), .in_angle(s_axis_tdata[ANGLE_BITS-1:0]),
                .out_valid(m_axis_tvalid), .out_sin(out_sin), .out_cos(out_cos));
        end
    endgenerate

    generate
        if (HALF > VALUE_BITS) begin : widened
            assign m_axis_tdata = {{HALF-VALUE_BITS{out_sin[VALUE_BITS-1]}}, out_sin,
                                   {HALF-VALUE_BITS{out_cos[VALUE_BITS-1]}}, out_cos};
        end else begin : whole_bytes
            assign m_axis_tdata = {out_sin, out_cos};
        end
    endgenerate
endmodule
`default_nettype wire
