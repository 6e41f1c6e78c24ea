// The engine's tables as Verilog constants, included inside the bodies of
// cordic_pipelined and cordic_iterative.  Written by cordic-rtl-constants
// (rtl/constants.cpp) from cordic_init's tables: do not edit; regenerate with
//   cmake --build --preset release --target rtl_constants
// ctest's rtl_constants_current fails when this file and the engine differ.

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
