// The routine's RTL modules, one file each, nothing to include: the list
// for a tool's file-list option (verilator -F rtl/files.f reads the names
// relative to this file).  Add the core you instantiate, or both; the
// AXI4-Stream wrapper cordic_axis.v needs both cores beside it.
cordic_pipelined.v
cordic_iterative.v
cordic_axis.v
